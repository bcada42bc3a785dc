#include "engine/render/LinePatterns.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"

#include "PointLists.h"
#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kScreen = 254.0 / 96.0;
constexpr double kPrinter = 254.0 / 600.0;

std::vector<tagPOINTF> Densify(std::initializer_list<tagPOINTF> points) {
    CList<tagPOINTF> source, dense;
    FillList(&source, points);
    DensifyPath(&source, &dense);
    return ToVector(dense);
}

void ExpectPoints(const std::vector<tagPOINTF>& got, std::initializer_list<tagPOINTF> want) {
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    for (const tagPOINTF& p : want) {
        EXPECT_EQ(got[i].x, p.x) << i;
        EXPECT_EQ(got[i].y, p.y) << i;
        ++i;
    }
}

} // namespace

TEST(LinePatterns, RunLengthsOfEveryStyleAndForm) {
    struct Case {
        uint8_t style;
        double t;
        int points;
        LinePattern want;
    } cases[] = {
        // Thin dashed: solid below 4.2 mm, short form up to 9.45 mm, then whole periods.
        {2, kScreen, 15, {15, 0, 0, 2}},
        {2, kScreen, 30, {13, 4, 0, 2}},
        {2, kScreen, 100, {16, 3, 0, 2}},
        {2, kPrinter, 99, {99, 0, 0, 2}},
        {2, kPrinter, 200, {88, 24, 0, 2}},
        {2, kPrinter, 625, {105, 24, 0, 2}},
        // Thick dashed: the 0.6 mm unit.
        {3, kScreen, 27, {27, 0, 0, 2}},
        {3, kScreen, 28, {12, 4, 0, 2}},
        {3, kScreen, 100, {28, 6, 0, 2}},
        {3, kPrinter, 100, {100, 0, 0, 2}},
        {3, kPrinter, 300, {133, 34, 0, 2}},
        {3, kPrinter, 1000, {218, 42, 0, 2}},
        // Thin dash-dot: solid below 12.425 mm, short form up to 19 mm.
        {4, kScreen, 40, {40, 0, 0, 4}},
        {4, kScreen, 60, {25, 3, 2, 4}},
        {4, kScreen, 190, {41, 3, 2, 4}},
        {4, kPrinter, 250, {250, 0, 0, 4}},
        {4, kPrinter, 400, {160, 24, 16, 4}},
        {4, kPrinter, 1200, {262, 24, 16, 4}},
        // Thick dash-dot: short form up to 32 mm.
        {5, kScreen, 80, {80, 0, 0, 4}},
        {5, kScreen, 100, {40, 6, 4, 4}},
        {5, kScreen, 200, {57, 6, 4, 4}},
        {5, kPrinter, 400, {400, 0, 0, 4}},
        {5, kPrinter, 700, {280, 42, 28, 4}},
        {5, kPrinter, 1500, {443, 42, 28, 4}},
        // Double-dot dash: the thin unit, short form up to 20 mm.
        {6, kScreen, 40, {40, 0, 0, 6}},
        {6, kScreen, 70, {28, 3, 2, 6}},
        {6, kScreen, 200, {40, 3, 2, 6}},
        {6, kPrinter, 250, {250, 0, 0, 6}},
        {6, kPrinter, 450, {173, 24, 16, 6}},
        {6, kPrinter, 1200, {237, 24, 16, 6}},
    };
    for (auto c : cases) {
        const LinePattern got = FitLinePattern(c.style, c.t, c.points);
        const std::string where = "style " + std::to_string(c.style) + " t " + std::to_string(c.t) + " n " +
                                  std::to_string(c.points);
        EXPECT_EQ(got.dash, c.want.dash) << where;
        EXPECT_EQ(got.gap, c.want.gap) << where;
        EXPECT_EQ(got.dot, c.want.dot) << where;
        EXPECT_EQ(got.cycleRuns, c.want.cycleRuns) << where;
    }
}

TEST(LinePatterns, DensifyStepsOnePixelAtATime) {
    // The first point is kept as given; level and upright runs end on the target.
    ExpectPoints(Densify({{0.5f, 0.5f}, {3.7f, 0.2f}}), {{0.5f, 0.5f}, {1, 0}, {2, 0}, {3, 0}});
    ExpectPoints(Densify({{3, 3}, {3, 0}}), {{3, 3}, {3, 2}, {3, 1}, {3, 0}});
    // Steep: one point per row; flat: one per column, the cross coordinate truncated.
    ExpectPoints(Densify({{0, 0}, {2, 5}}), {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}});
    ExpectPoints(Densify({{0, 0}, {5, -2}}), {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {4, -1}, {5, -2}});
    ExpectPoints(Densify({{0, 0}, {-2, -2}}), {{0, 0}, {-1, -1}, {-2, -2}});
    // A point in the same pixel as the last adds nothing; the path goes on from there.
    ExpectPoints(Densify({{0, 0}, {0.9f, 0.4f}, {2, 0}}), {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_TRUE(Densify({}).empty());

    // Absurd coordinates stop at the point cap instead of filling memory.
    std::vector<tagPOINTF> far = Densify({{0, 0}, {3e9f, 0}, {0, 3e9f}});
    EXPECT_EQ(far.size(), static_cast<size_t>(kMaxPrimitivePoints));
}

TEST(LinePatterns, EachStrokerLaysItsOwnPatternWhateverTheStyle) {
    // The style only picks the unit: thin for 2 (dashed) and 4 (dash-dot), thick for any other value,
    // so a stroker never falls back to a solid line or to another stroker's pattern.
    using Stroker = void (*)(double, double, uint8_t, uint8_t, const CList<tagPOINTF>*, CDC*);
    auto inkOf = [](Stroker stroke, uint8_t style) {
        CList<tagPOINTF> ends, path;
        FillList(&ends, {{0, 2}, {99, 2}});
        DensifyPath(&ends, &path);
        RasterCanvas canvas(110, 5);
        ScopedPen pen(canvas.dc, 1, RGB(0, 0, 0));
        stroke(kScreen, kScreen, style, 0, &path, &canvas.dc);
        return canvas.InkInRow(2);
    };
    struct Case {
        Stroker stroke;
        uint8_t style;
        uint8_t sameAs;
    } cases[] = {
        {StrokeDashed, 0, 3},  {StrokeDashed, 6, 3},     {StrokeDashDot, 0, 5},
        {StrokeDashDot, 6, 5}, {StrokeDashDotDot, 2, 6}, {StrokeDashDotDot, 5, 6},
    };
    for (const Case& c : cases) {
        const std::vector<int> got = inkOf(c.stroke, c.style);
        EXPECT_EQ(got, inkOf(c.stroke, c.sameAs)) << int(c.style) << " as " << int(c.sameAs);
        EXPECT_LT(got.size(), 99u) << int(c.style);
    }
    EXPECT_NE(inkOf(StrokeDashed, 2), inkOf(StrokeDashed, 3));
    EXPECT_NE(inkOf(StrokeDashDot, 4), inkOf(StrokeDashDot, 5));
}

// A long curve in and out of the clip, drawn in XOR with a thin pen, solid and dotted: the runs near
// the clip ink exactly the pixels of the whole polyline, crossings included. A wide pen, whose
// segments are stroked together, draws the whole polyline.
TEST(LinePatterns, PolylineNearTheClipInksThePixelsOfTheWholeOne) {
    std::vector<POINT> curve;
    for (int i = 0; i < 4000; ++i) {
        const double t = i * 0.01;
        curve.push_back({static_cast<LONG>(60 + 140 * std::cos(t) + 3 * std::sin(7 * t)),
                         static_cast<LONG>(50 + 90 * std::sin(1.7 * t) + (i % 97 == 0 ? 400 : 0))});
    }
    for (int style : {PS_SOLID, PS_DOT}) {
        for (int width : {1, 3}) {
            std::vector<COLORREF> pixels[2];
            for (int near = 0; near < 2; ++near) {
                RasterCanvas canvas(120, 100);
                canvas.dc.IntersectClipRect(20, 15, 100, 80);
                CPen pen(style, width, RGB(0, 90, 200));
                CPen* previous = canvas.dc.SelectObject(&pen);
                canvas.dc.SetROP2(R2_XORPEN);
                if (near) {
                    DrawPolylineNearClip(curve.data(), static_cast<int>(curve.size()), &canvas.dc);
                } else {
                    canvas.dc.Polyline(curve.data(), static_cast<int>(curve.size()));
                }
                canvas.dc.SelectObject(previous);
                pixels[near] = canvas.Snapshot();
            }
            EXPECT_EQ(pixels[1], pixels[0]) << style << " " << width;
            EXPECT_NE(std::count(pixels[0].begin(), pixels[0].end(), RGB(255, 255, 255)), 120 * 100);
        }
    }
}

// A part figure's frame comes from a recording that keeps only the bounds of what it draws, where
// a pattern's dashes go as chains and whole stretches of a line: its bounds and the count of lines
// asked for are those of the same strokes drawn into a recording that keeps every line.
TEST(LinePatterns, ABoundsOnlyRecordingGetsTheBoundsAndLinesOfEveryDashDrawnAlone) {
    struct Figure {
        const char* name;
        void (*draw)(uint8_t style, double pixel, CDC* dc);
        bool leavesOutItsInside = false; // its count is of the lines walked, the inside left out
    } figures[] = {
        {"shallow", [](uint8_t s, double t, CDC* dc) { DrawStyledSegment(3, 7, 997, 320, s, t, t, dc); }},
        {"steep-backwards", [](uint8_t s, double t, CDC* dc) { DrawStyledSegment(505, 900, -111, 3, s, t, t, dc); }},
        {"level-and-upright",
         [](uint8_t s, double t, CDC* dc) {
             DrawStyledSegment(-50, 40, 700, 40, s, t, t, dc);
             DrawStyledSegment(66, 800, 66, -30, s, t, t, dc);
         }},
        {"polyline-with-corners",
         [](uint8_t s, double t, CDC* dc) {
             CList<tagPOINTF> points;
             FillList(&points, {{10, 10}, {610, 33}, {590, 700}, {-80, 420}, {300, 300}});
             DrawStyledPolyline(&points, s, t, t, dc);
         }},
        {"circle-and-arc",
         [](uint8_t s, double t, CDC* dc) {
             DrawStyledArc(300, 280, 260, 0, float(2 * PI), s, t, t, dc);
             DrawStyledArc(100, 500, 333, 0.3f, 2.2f, s, t, t, dc);
         }},
        // Coarse steps, whose stretches well inside the positions' box are left out of the walk.
        {"large-circle-and-arcs",
         [](uint8_t s, double t, CDC* dc) {
             DrawStyledArc(9000, 8000, 7400, 0, float(2 * PI), s, t, t, dc);
             DrawStyledArc(-3000, 12000, 12500.5f, 0.2f, 1.37f, s, t, t, dc);
             DrawStyledArc(20000, -900, 9100, 3.0f, 0.4f, s, t, t, dc);
             DrawStyledArc(-4000, -3000, 1500, 0, float(2 * PI), s, t, t, dc);
             DrawStyledArc(-4000, 5000, 1111, 0.1f, 5.9f, s, t, t, dc);
         },
         true},
    };
    const RECT reach{-40, -60, 560, 610}; // through most of the figures
    RasterCanvas reference(8, 8);
    for (const Figure& f : figures) {
        for (uint8_t style = 2; style <= 6; ++style) {
            for (double pixel : {kScreen, kPrinter}) {
                for (bool limited : {false, true}) {
                    const auto record = [&](size_t linesKept) {
                        CMetaFileDC recorder;
                        EXPECT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
                        if (limited) {
                            recorder.KeepOnlyReaching(reach, nullptr);
                        }
                        recorder.KeepBoundsOnlyBeyond(linesKept);
                        CPen pen(PS_SOLID, style % 2 == 0 ? 1 : 3, RGB(0, 0, 0));
                        recorder.SelectObject(&pen);
                        recorder.MoveTo(200, 200); // past it the recording keeps bounds only
                        recorder.LineTo(201, 200);

                        f.draw(style, pixel, &recorder);
                        HENHMETAFILE recording = recorder.CloseEnhanced();
                        RECT box{};
                        EXPECT_TRUE(GetEnhMetaFileBounds(recording, &box));
                        const std::vector<LONG> result{box.left, box.top, box.right, box.bottom,
                                                       LONG(EnhMetaFileLineCount(recording))};
                        DeleteEnhMetaFile(recording);
                        return result;
                    };
                    const std::vector<LONG> kept = record(SIZE_MAX);
                    const std::vector<LONG> bounded = record(0);
                    const std::string name = std::string(f.name) + " style " + std::to_string(style) +
                                             " pixel " + std::to_string(pixel) + (limited ? " within the reach" : "");
                    if (f.leavesOutItsInside) {
                        EXPECT_EQ(std::vector<LONG>(bounded.begin(), bounded.end() - 1),
                                  std::vector<LONG>(kept.begin(), kept.end() - 1))
                            << name;
                        if (!limited) {
                            EXPECT_LT(bounded.back(), kept.back()) << name;
                        }
                    } else {
                        // Beyond the reach the walk is the one a recording keeping its lines gets.
                        EXPECT_EQ(bounded, kept) << name;
                    }
                    EXPECT_GT(kept.back(), 100) << f.name;
                }
            }
        }
    }
}
