#include "engine/render/StyledPrimitives.h"
#include "engine/render/Arrowheads.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/LinePatterns.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/TextOutline.h"
#include "platform/base/Numbers.h"

#include "PointLists.h"
#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr double kScreen = 254.0 / 96.0;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

std::vector<int> Range(int from, int to) {
    std::vector<int> values;
    for (int x = from; x <= to; ++x) {
        values.push_back(x);
    }
    return values;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Every primitive that strokes an outline, in the given style.
struct Primitive {
    const char* name;
    std::function<void(uint8_t style, CDC*)> draw;
};

std::vector<Primitive> StrokedPrimitives() {
    return {
        {"segment",
         [](uint8_t s, CDC* dc) { DrawStyledSegment(10.5f, 20, 180, 150, s, kScreen, kScreen, dc); }},
        {"leader", [](uint8_t s, CDC* dc) { DrawLeaderSegment(190, 10, 15, 30, s, kScreen, kScreen, dc); }},
        {"polyline",
         [](uint8_t s, CDC* dc) {
             CList<tagPOINTF> points;
             FillList(&points, {{5, 5}, {150, 5}, {150, 150}, {20, 190}, {5, 5}});
             DrawStyledPolyline(&points, s, kScreen, kScreen, dc);
         }},
        {"arc", [](uint8_t s, CDC* dc) { DrawStyledArc(100, 100, 60, 0.3f, 4.0f, s, kScreen, kScreen, dc); }},
        {"circle",
         [](uint8_t s, CDC* dc) {
             DrawStyledArc(100, 100, 80, 0, static_cast<float>(2 * PI), s, kScreen, kScreen, dc);
         }},
        {"ellipse",
         [](uint8_t s, CDC* dc) {
             DrawStyledEllipse(20, 100, 180, 120, 100, 60, 1, s, kScreen, kScreen, dc);
         }},
        {"half ellipse",
         [](uint8_t s, CDC* dc) {
             DrawStyledEllipse(20, 100, 180, 100, 100, 170, 0, s, kScreen, kScreen, dc);
         }},
        {"bezier",
         [](uint8_t s, CDC* dc) {
             DrawStyledBezier(10, 190, 40, 0, 160, 0, 190, 190, s, kScreen, kScreen, dc);
         }},
        {"spline",
         [](uint8_t s, CDC* dc) {
             CList<tagPOINTF> points;
             FillList(&points, {{10, 10}, {60, 120}, {120, 30}, {190, 180}});
             DrawStyledSpline(&points, s, kScreen, kScreen, dc);
         }},
        {"ray figure",
         [](uint8_t s, CDC* dc) {
             DrawRayCircleFigure(100, 100, 170, 100, 130, 100, 2, 7, s, kScreen, kScreen, dc);
         }},
        {"teeth",
         [](uint8_t s, CDC* dc) {
             DrawRayCircleFigure(100, 100, 160, 80, 130, 100, 5, 8, s, kScreen, kScreen, dc);
         }},
        {"dimension",
         [](uint8_t s, CDC* dc) {
             const float points[12] = {20, 150, 20, 60, 180, 150, 180, 60, 20, 70, 180, 70};
             DrawDimensionLine(points, s, kScreen, kScreen, dc);
         }},
    };
}

} // namespace

TEST(StyledPrimitives, ThinSegmentLeavesOutItsEndPixel) {
    RasterCanvas canvas(40, 12);
    ScopedPen pen(canvas.dc, 1, kBlack);
    DrawStyledSegment(10.7f, 5.2f, 20.9f, 5.9f, 0, kScreen, kScreen, &canvas.dc);
    EXPECT_EQ(canvas.InkInRow(5), Range(10, 19));
    EXPECT_EQ(canvas.CountNot(kWhite), 10);
    EXPECT_EQ(canvas.dc.GetCurrentPosition().x, 20);
}

TEST(StyledPrimitives, DashedLineOfHundredPointsInksExactPixels) {
    // At 96 pixels per inch: dash 16, gap 3. Each dash of 16 points paints 15 pixels (the last LineTo
    // leaves out its end); the closing walk back from the last point paints the final pixels.
    RasterCanvas canvas(120, 5);
    ScopedPen pen(canvas.dc, 1, kBlack);
    DrawStyledSegment(0, 2, 99, 2, 2, kScreen, kScreen, &canvas.dc);
    const std::vector<int> expected =
        Concat({Range(0, 14), Range(19, 33), Range(38, 52), Range(57, 71), Range(76, 90), Range(95, 99)});
    EXPECT_EQ(canvas.InkInRow(2), expected);
    EXPECT_EQ(canvas.CountNot(kWhite), static_cast<int>(expected.size()));
}

TEST(StyledPrimitives, CirclesRunOnWithoutTheEndStretchHalfEllipsesGetIt) {
    // The same flattened outline stroked with and without the close end: a circle takes the open
    // form, a half ellipse the closed one. The shapes are chosen so that the two forms differ.
    struct Case {
        const char* name;
        std::function<void(CList<tagPOINTF>*)> flatten;
        std::function<void(CDC*)> draw;
        uint8_t closeEnd;
    } cases[] = {
        {"circle",
         [](CList<tagPOINTF>* out) { FlattenArc(100, 100, 40, 0, static_cast<float>(2 * PI), out); },
         [](CDC* dc) { DrawStyledArc(100, 100, 40, 0, static_cast<float>(2 * PI), 2, kScreen, kScreen, dc); },
         0},
        {"half ellipse", [](CList<tagPOINTF>* out) { FlattenEllipse(20, 100, 180, 100, 100, 170, 0, out); },
         [](CDC* dc) { DrawStyledEllipse(20, 100, 180, 100, 100, 170, 0, 2, kScreen, kScreen, dc); }, 1},
    };
    for (const Case& c : cases) {
        CList<tagPOINTF> outline, dense;
        c.flatten(&outline);
        DensifyPath(&outline, &dense);
        auto stroked = [&](uint8_t closeEnd) {
            RasterCanvas canvas(200, 200);
            ScopedPen pen(canvas.dc, 1, kBlack);
            StrokeDashed(kScreen, kScreen, 2, closeEnd, &dense, &canvas.dc);
            return canvas.Snapshot();
        };
        ASSERT_NE(stroked(0), stroked(1)) << c.name;
        RasterCanvas canvas(200, 200);
        ScopedPen pen(canvas.dc, 1, kBlack);
        c.draw(&canvas.dc);
        EXPECT_EQ(canvas.Snapshot(), stroked(c.closeEnd)) << c.name;
    }

    // The circle's pattern starts at angle 0 and runs anticlockwise: its first dash climbs from the
    // rightmost point.
    RasterCanvas canvas(200, 200);
    ScopedPen pen(canvas.dc, 1, kBlack);
    DrawStyledArc(100, 100, 40, 0, static_cast<float>(2 * PI), 2, kScreen, kScreen, &canvas.dc);
    EXPECT_EQ(canvas.At(140, 100), kBlack);
    for (int y = 92; y < 100; ++y) {
        EXPECT_EQ(canvas.At(139, y), kBlack) << y;
    }
}

TEST(StyledPrimitives, DrawingTwiceInXorRestoresTheImage) {
    for (const Primitive& primitive : StrokedPrimitives()) {
        for (uint8_t style = 0; style <= 6; ++style) {
            RasterCanvas canvas(200, 200, RGB(204, 232, 207));
            canvas.dc.FillSolidRect(30, 30, 80, 50, RGB(12, 34, 56));
            const std::vector<COLORREF> before = canvas.Snapshot();
            ScopedPen pen(canvas.dc, style % 2 == 1 ? 2 : 1, RGB(0, 128, 225));
            canvas.dc.SetROP2(R2_XORPEN);
            primitive.draw(style, &canvas.dc);
            const std::string where = std::string(primitive.name) + " style " + std::to_string(style);
            EXPECT_NE(canvas.Snapshot(), before) << where;
            primitive.draw(style, &canvas.dc);
            EXPECT_EQ(canvas.Snapshot(), before) << where;
        }
    }
}

TEST(StyledPrimitives, StylesAboveSixAndDegenerateShapesDrawNothing) {
    for (const Primitive& primitive : StrokedPrimitives()) {
        RasterCanvas canvas(200, 200);
        ScopedPen pen(canvas.dc, 1, kBlack);
        primitive.draw(7, &canvas.dc);
        primitive.draw(200, &canvas.dc);
        EXPECT_EQ(canvas.CountNot(kWhite), 0) << primitive.name;
    }

    RasterCanvas canvas(200, 200);
    ScopedPen pen(canvas.dc, 1, kBlack);
    CDC* dc = &canvas.dc;
    DrawStyledArc(50, 50, 0, 0, 1, 0, kScreen, kScreen, dc);
    DrawStyledEllipse(50, 50, 50.5f, 50.5f, 90, 90, 1, 0, kScreen, kScreen, dc);
    DrawStyledEllipse(10, 50, 90, 50, 50, 50, 1, 2, kScreen, kScreen, dc);
    DrawStyledBezier(40, 40, 90, 0, 0, 90, 40, 40, 2, kScreen, kScreen, dc);
    CList<tagPOINTF> none;
    DrawStyledPolyline(&none, 2, kScreen, kScreen, dc);
    DrawStyledSpline(&none, 0, kScreen, kScreen, dc);
    CList<tagPOINTF> one;
    FillList(&one, {{30, 30}, {30, 30}});
    DrawStyledSpline(&one, 2, kScreen, kScreen, dc);
    // No rays, no figure: not even its circles.
    DrawRayCircleFigure(100, 100, 150, 100, 120, 100, 2, 0, 0, kScreen, kScreen, dc);
    // A pixel factor that is not finite and positive draws no pattern.
    DrawStyledSegment(0, 10, 150, 10, 2, std::nan(""), kScreen, dc);
    DrawStyledSegment(0, 10, 150, 10, 4, 0.0, kScreen, dc);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
}

TEST(StyledPrimitives, AbsurdCoordinatesFinish) {
    RasterCanvas canvas(64, 64);
    ScopedPen pen(canvas.dc, 1, kBlack);
    DrawStyledSegment(-3e38f, 5, 3e38f, 5e37f, 2, kScreen, kScreen, &canvas.dc);
    DrawStyledArc(10, 10, 1e30f, 0, 0, 4, kScreen, kScreen, &canvas.dc);
    DrawStyledBezier(0, 0, 1e30f, -1e30f, -1e30f, 1e30f, 5, 5, 6, kScreen, kScreen, &canvas.dc);
    DrawRayCircleFigure(10, 10, 1e30f, 10, 20, 10, 5, 1000000, 2, kScreen, kScreen, &canvas.dc);
    CBrush red;
    red.CreateSolidBrush(RGB(255, 0, 0));
    FillEllipseRegion(-1e30f, 0, 1e30f, 0, 0, 1e30f, 1, 6, &canvas.dc, &red, 1);
    FillArcRegion(0, 0, 1e9f, 0, 0, 0, &canvas.dc, &red, 0);
    const float dimension[12] = {0, 0, 0, 3e38f, 3e38f, 0, 3e38f, 3e38f, -3e38f, 1, 3e38f, 1};
    DrawDimensionLine(dimension, 3, kScreen, kScreen, &canvas.dc);
    SUCCEED();
}

TEST(StyledPrimitives, DashedDimensionLineStrokesEachPieceOnItsOwn) {
    // The arrow strokes, shorter than 4.2 mm, come out solid; the long dimension segment is dashed.
    RasterCanvas canvas(200, 160);
    ScopedPen pen(canvas.dc, 1, kBlack);
    const float points[12] = {20, 150, 20, 60, 180, 150, 180, 60, 20, 70, 180, 70};
    DrawDimensionLine(points, 2, kScreen, kScreen, &canvas.dc);
    const std::vector<int> barbRow = canvas.InkInRow(69);
    for (int x = 21; x <= 29; ++x) {
        EXPECT_TRUE(std::find(barbRow.begin(), barbRow.end(), x) != barbRow.end()) << x;
    }
    const std::vector<int> lineRow = canvas.InkInRow(70);
    EXPECT_LT(std::count_if(lineRow.begin(), lineRow.end(), [](int x) { return x >= 30 && x <= 170; }), 141);
    EXPECT_GT(lineRow.size(), 100u);
}

TEST(StyledPrimitives, FillErasesUnlessSolid) {
    // A null brush leaves what the erase painted: the page colour on the screen, white on a white
    // page, and nothing before a solid fill.
    struct Case {
        uint8_t pattern;
        uint8_t whitePage;
        COLORREF inside;
    } cases[] = {{0, 0, RGB(204, 232, 207)}, {0, 1, RGB(255, 255, 255)}, {6, 0, RGB(90, 90, 90)}};
    for (auto c : cases) {
        RasterCanvas canvas(100, 100, RGB(90, 90, 90));
        CBrush* hollow = static_cast<CBrush*>(CGdiObject::FromHandle(GetStockObject(NULL_BRUSH)));
        FillArcRegion(50, 50, 30, 0, 0, c.pattern, &canvas.dc, hollow, c.whitePage);
        EXPECT_EQ(canvas.At(50, 50), c.inside) << int(c.pattern);
        EXPECT_EQ(canvas.At(5, 5), RGB(90, 90, 90));

        RasterCanvas ellipse(100, 100, RGB(90, 90, 90));
        FillEllipseRegion(10, 50, 90, 50, 50, 30, 1, c.pattern, &ellipse.dc, hollow, c.whitePage);
        EXPECT_EQ(ellipse.At(50, 50), c.inside) << int(c.pattern);
    }

    RasterCanvas canvas(100, 100);
    CBrush red;
    red.CreateSolidBrush(RGB(255, 0, 0));
    FillArcRegion(50, 50, 30, 0, 0, 6, &canvas.dc, &red, 1);
    EXPECT_EQ(canvas.At(50, 50), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(50, 85), kWhite);
}

// Inside a fill nothing of what was drawn before shows, whether the brush covers every pixel (a
// pattern, in either format) or leaves some to the erase under it (a hatch, more so without its
// background); outside it nothing changes.
TEST(StyledPrimitives, NothingDrawnBeforeShowsThroughAFill) {
    WORD rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = WORD(~(0x81 >> (r % 4)) & 0xFF);
    }
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(8, 8, 1, 1, rows));
    CBitmap colour;
    ASSERT_TRUE(colour.CreateBitmap(8, 8, 1, 32, nullptr));
    {
        CDC painter;
        ASSERT_TRUE(painter.CreateCompatibleDC(nullptr));
        CBitmap* previous = painter.SelectObject(&colour);
        painter.FillSolidRect(0, 0, 8, 8, RGB(10, 200, 30));
        painter.FillSolidRect(0, 0, 3, 8, RGB(250, 5, 5));
        painter.SelectObject(previous);
    }
    enum class Brush { Mono, Colour, HatchOpaque, HatchTransparent };
    constexpr COLORREF kDrawn = RGB(90, 90, 90);
    constexpr COLORREF kPage = RGB(204, 232, 207);
    for (Brush kind : {Brush::Mono, Brush::Colour, Brush::HatchOpaque, Brush::HatchTransparent}) {
        auto fill = [&](CDC& dc, uint8_t pattern, bool black) {
            CBrush brush;
            if (black) {
                brush.CreateSolidBrush(kBlack);
            } else if (kind == Brush::Mono) {
                brush.CreatePatternBrush(&mono);
            } else if (kind == Brush::Colour) {
                ASSERT_TRUE(brush.CreatePatternBrush(&colour));
            } else {
                brush.CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
            }
            dc.SetTextColor(RGB(0, 128, 0));
            dc.SetBkColor(kWhite);
            dc.SetBkMode(kind == Brush::HatchTransparent ? TRANSPARENT : OPAQUE);
            FillArcRegion(47.3f, 51.8f, 33.4f, 0.3f, 5.1f, pattern, &dc, &brush, 0);
            FillArcRegion(80.6f, 20.2f, 9.7f, 0, 0, pattern, &dc, &brush, 0);
        };
        RasterCanvas overDrawing(100, 100, kDrawn), overPage(100, 100, kPage), region(100, 100);
        fill(overDrawing.dc, 0, false);
        fill(overPage.dc, 0, false);
        fill(region.dc, 6, true);
        int inside = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (region.At(x, y) == kBlack) {
                    ++inside;
                    ASSERT_EQ(overDrawing.At(x, y), overPage.At(x, y)) << int(kind) << " at " << x << "," << y;
                } else {
                    ASSERT_EQ(overDrawing.At(x, y), kDrawn) << int(kind) << " at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, 2000) << int(kind);
    }
}

TEST(StyledPrimitives, TextLinesSplitAndMoveDown) {
    RasterCanvas canvas(200, 100);
    CFont font;
    ASSERT_TRUE(font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "Arial"));
    CFont* previous = canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kBlack);
    const int lineHeight = canvas.dc.GetTextExtent(" ", 1).cy;
    ASSERT_GT(lineHeight, 0);

    DrawTextLines(10, 10, "", 1, 0, &canvas.dc);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);

    // Two CR LF in a row: an empty middle line, one line height down; "A" on the third line.
    const char text[] = "I\r\n\r\nI";
    DrawTextLines(10, 10, text, sizeof(text), 0, &canvas.dc);
    auto inkInRows = [&](int from, int to) {
        int ink = 0;
        for (int y = from; y < to; ++y) {
            ink += static_cast<int>(canvas.InkInRow(y).size());
        }
        return ink;
    };
    EXPECT_GT(inkInRows(10, 10 + lineHeight), 0);
    EXPECT_EQ(inkInRows(10 + lineHeight, 10 + 2 * lineHeight), 0);
    EXPECT_GT(inkInRows(10 + 2 * lineHeight, 10 + 3 * lineHeight), 0);
    canvas.dc.SelectObject(previous);
}

// Lines far from the clip are passed over unmeasured; the lines near it are drawn as the whole walk
// draws them: each line measured, its top turned about the anchor, drawn at the truncated point.
TEST(StyledPrimitives, ClippedTextLinesAreTheLinesOfTheWholeWalk) {
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        text += i == 5 ? "" : "Line " + std::to_string(i * 37);
        text += "\r\n";
    }
    const int32_t count = static_cast<int32_t>(text.size()) + 1;
    auto wholeWalk = [&](float ax, float ay, int32_t angle, CDC* dc) {
        const float turn = TextTurnAngle(angle);
        double top = ay;
        for (const TextLine& line : SplitTextLines(text.data(), count)) {
            const int length = static_cast<int>(line.bytes.size());
            const CSize extent = dc->GetTextExtent(line.bytes.data(), length);
            float x = ax;
            float y = static_cast<float>(top);
            RotatePoint(ax, ay, turn, &x, &y);
            dc->TextOut(TruncateToInt(x), TruncateToInt(y), line.bytes.data(), length);
            top += extent.cy;
        }
    };
    auto draw = [&](int32_t angle, const RECT* clip, bool literal) {
        RasterCanvas canvas(420, 420);
        CFont font;
        EXPECT_TRUE(font.CreateFont(-14, 0, angle, angle, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "Sans"));
        CFont* previous = canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextColor(kBlack);
        if (clip) {
            canvas.dc.IntersectClipRect(clip);
        }
        if (literal) {
            wholeWalk(210.5f, 210.25f, angle, &canvas.dc);
        } else {
            DrawTextLines(210.5f, 210.25f, text.data(), count, angle, &canvas.dc);
        }
        canvas.dc.SelectObject(previous);
        return canvas.Snapshot();
    };
    for (int32_t angle : {0, 300, -450, 900, 1234, 1800, 2700}) {
        const std::vector<COLORREF> whole = draw(angle, nullptr, true);
        std::vector<size_t> ink;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (whole[i] != kWhite) {
                ink.push_back(i);
            }
        }
        ASSERT_GT(ink.size(), 300u) << angle;
        EXPECT_EQ(draw(angle, nullptr, false), whole) << angle;
        // Clips of a few lines about inked pixels from the first to the last, and one on empty paper.
        for (size_t k = 0; k <= 5; ++k) {
            const int x = k < 5 ? static_cast<int>(ink[k * (ink.size() - 1) / 4] % 420) : 5;
            const int y = k < 5 ? static_cast<int>(ink[k * (ink.size() - 1) / 4] / 420) : 5;
            const RECT clip{x - 40, y - 15, x + 40, y + 15};
            EXPECT_EQ(draw(angle, &clip, false), draw(angle, &clip, true)) << angle << " at " << x << "," << y;
        }
    }
}

TEST(StyledPrimitives, ClippedStrokesInkTheSamePixelsAsWholeOnes) {
    // Only the part of an outline near the clip box is walked, in the phase the whole walk has
    // there: inside the box every pixel matches the unclipped drawing, for every style and pen.
    const RECT windows[] = {{37, 41, 121, 133}, {0, 150, 200, 200}, {140, 0, 200, 90}, {99, 99, 102, 103}};
    for (const Primitive& primitive : StrokedPrimitives()) {
        for (uint8_t style = 0; style <= 6; ++style) {
            for (int width : {1, 3}) {
                RasterCanvas whole(200, 200);
                {
                    ScopedPen pen(whole.dc, width, kBlack);
                    primitive.draw(style, &whole.dc);
                }
                for (const RECT& w : windows) {
                    RasterCanvas clipped(200, 200);
                    clipped.dc.IntersectClipRect(&w);
                    ScopedPen pen(clipped.dc, width, kBlack);
                    primitive.draw(style, &clipped.dc);
                    int differing = 0;
                    for (int y = w.top; y < w.bottom; ++y) {
                        for (int x = w.left; x < w.right; ++x) {
                            differing += whole.At(x, y) != clipped.At(x, y) ? 1 : 0;
                        }
                    }
                    EXPECT_EQ(differing, 0) << primitive.name << " style " << int(style) << " width " << width
                                            << " window " << w.left << "," << w.top;
                }
            }
        }
    }
}

// Arcs from fifty pixels to three million round, and filled circles up to the largest fill, make
// only what their outline shows near the clip (solid ones only its runs there): each clip shows the
// pixels of the whole outline, stroked in its style or filled as it stands (ArcToPixelPoints whole
// with every step computed, its polygon filled over the clip), however far the runs' steps jump over
// those that stay in one pixel.
TEST(StyledPrimitives, HugeArcsAndCirclesMakeOnlyTheRunsNearTheClip) {
    auto wholeFill = [](float cx, float cy, float radius, CDC* dc, CBrush* brush) {
        CList<tagPOINTF> outline;
        SetEveryArcStepComputed(true);
        const bool made = ArcToPixelPoints(cx, cy, radius, 0.0f, static_cast<float>(2.0 * PI), &outline);
        SetEveryArcStepComputed(false);
        ASSERT_TRUE(made);
        std::vector<POINT> polygon;
        for (POSITION pos = outline.GetHeadPosition(); pos;) {
            const tagPOINTF& p = outline.GetNext(pos);
            polygon.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
        }
        CRgn region;
        ASSERT_TRUE(region.CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), ALTERNATE));
        dc->FillRgn(&region, brush);
    };
    const RECT clips[] = {{0, 0, 160, 120}, {30, 20, 70, 110}, {100, 0, 160, 15}, {0, 90, 160, 120}};
    struct Case {
        float radius;
        double angle; // where the rim crosses (80, 60), seen from the centre
        float start, end;
    } cases[] = {
        {50, 0.5, 0.0f, 6.2831855f},       {700, 2.0, 1.0f, 3.5f},           {3.0e4f, 4.2, 0.0f, 6.2831855f},
        {1.0e6f, 1.5707963, 0.0f, 6.2831855f}, {1.0e6f, 5.9, 5.0f, 0.5f},   {3.0e6f, 3.3, 0.0f, 6.2831855f},
        {2.0e5f, 0.8, 0.5f, 0.8f},         {1.25e5f, 2.6, 0.0f, 6.2831855f},
    };
    for (const Case& c : cases) {
        const float cx = static_cast<float>(80.0 - c.radius * std::cos(c.angle));
        const float cy = static_cast<float>(60.0 + c.radius * std::sin(c.angle));
        for (const RECT& clip : clips) {
            for (int width : {1, 4}) {
                for (uint8_t style = 0; style <= 6; ++style) {
                    std::vector<COLORREF> pixels[2];
                    for (int literal = 0; literal < 2; ++literal) {
                        RasterCanvas canvas(160, 120);
                        canvas.dc.IntersectClipRect(&clip);
                        ScopedPen pen(canvas.dc, width, kBlack);
                        if (literal) {
                            CList<tagPOINTF> points;
                            SetEveryArcStepComputed(true);
                            const bool made = ArcToPixelPoints(cx, cy, c.radius, c.start, c.end, &points);
                            SetEveryArcStepComputed(false);
                            ASSERT_TRUE(made);
                            StrokeStyledPath(&points, style, kScreen, kScreen, 0, &canvas.dc);
                        } else {
                            DrawStyledArc(cx, cy, c.radius, c.start, c.end, style, kScreen, kScreen, &canvas.dc);
                        }
                        pixels[literal] = canvas.Snapshot();
                    }
                    EXPECT_EQ(pixels[0], pixels[1]) << c.radius << " clip " << clip.left << "," << clip.top
                                                    << " width " << width << " style " << int(style);
                }
            }
            // Fills reaching beyond 2^18 pixels are refused whole, as before.
            if (c.start != 0.0f || c.radius > 1.3e5f) {
                continue;
            }
            std::vector<COLORREF> filled[2];
            for (int literal = 0; literal < 2; ++literal) {
                RasterCanvas canvas(160, 120);
                canvas.dc.IntersectClipRect(&clip);
                CBrush red;
                red.CreateSolidBrush(RGB(255, 0, 0));
                if (literal) {
                    wholeFill(cx, cy, c.radius, &canvas.dc, &red);
                } else {
                    FillArcRegion(cx, cy, c.radius, c.start, c.end, 6, &canvas.dc, &red, 1);
                }
                filled[literal] = canvas.Snapshot();
            }
            int differing = 0;
            for (size_t i = 0; i < filled[0].size(); ++i) {
                differing += filled[0][i] != filled[1][i] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << c.radius << " fill, clip " << clip.left << "," << clip.top << " red "
                                    << std::count(filled[1].begin(), filled[1].end(), RGB(255, 0, 0)) << " vs "
                                    << std::count(filled[0].begin(), filled[0].end(), RGB(255, 0, 0));
        }
    }
}

// Draws a curve the near way and its whole walk through StrokeStyledPath in every style and pen
// under a few clips, and compares the pictures; answers whether a solid stroke under the full page
// clip inked anything.
namespace {
bool ExpectNearDrawingIsTheWholeWalks(const std::string& name, const std::function<void(uint8_t, CDC*)>& near,
                                      const std::function<void(uint8_t, CDC*)>& whole) {
    const RECT clips[] = {{0, 0, 160, 120}, {40, 30, 90, 80}, {120, 0, 160, 50}};
    bool inked = false;
    for (const RECT& clip : clips) {
        for (uint8_t style = 0; style <= 6; ++style) {
            // A wide pen in XOR paints each of its lines on its own: lines drawn twice cancel.
            for (auto [width, rop] :
                 {std::pair{1, R2_COPYPEN}, std::pair{3, R2_COPYPEN}, std::pair{3, R2_XORPEN}}) {
                std::vector<COLORREF> pixels[2];
                for (int literal = 0; literal < 2; ++literal) {
                    RasterCanvas canvas(160, 120);
                    canvas.dc.IntersectClipRect(&clip);
                    canvas.dc.SetROP2(rop);
                    ScopedPen pen(canvas.dc, width, kBlack);
                    (literal ? whole : near)(style, &canvas.dc);
                    pixels[literal] = canvas.Snapshot();
                }
                EXPECT_EQ(pixels[0], pixels[1])
                    << name << " clip " << clip.left << "," << clip.top << " style " << int(style)
                    << " width " << width << " rop " << rop;
                if (style <= 1 && clip.left == 0 && rop == R2_COPYPEN) {
                    inked = inked || std::count(pixels[1].begin(), pixels[1].end(), kWhite) != 160 * 120;
                }
            }
        }
    }
    return inked;
}
} // namespace

// A spline whose curve runs far off the page, across it or along the clip's edge: only the steps
// near the clip are emitted, with the pixels of the whole curve stroked as it stands, in every style
// (a pattern in the phase the whole count gives it).
TEST(StyledPrimitives, SplineFarOffThePageEmitsOnlyItsStepsNearTheClip) {
    const std::vector<tagPOINTF> curves[] = {
        {{10, 10}, {150, 40}, {90, 20000}, {-30000, 60}, {60, 110}, {140, 70}, {4.0e5f, -2.0e5f}, {20, 100}},
        {{-1e5f, 30}, {1e5f, 90}},
        {{70, -1e5f}, {75, 1e5f}, {-3e4f, 60}},
        {{-1e5f, 30}, {1e5f, 30}},
        {{300, 300}, {5000, 4000}},
        {{50, 50}, {51, 52}, {50.5f, 50.2f}},
        {{40, -2e5f}, {40.5f, 2e5f}, {39.6f, -1e5f}},
        {{-6e5f, 50}, {6e5f, 70}, {5e3f, -3e3f}, {60, 60}},
        {{20, 20}, {140, 100}, {20, 100}, {140, 20}},
        // A chord past the float range makes every tangent undefined: the inner steps of the
        // segments within the point cap all truncate to one pixel, the origin, whether the segment
        // starts there or away from it.
        {{0, 0}, {400, 0}, {3e38f, 0}, {-3e38f, 0}},
        {{30, 40}, {30, 4000}, {3e38f, 3e38f}, {-3e38f, -3e38f}},
    };
    for (size_t c = 0; c < std::size(curves); ++c) {
        CList<tagPOINTF> knots;
        for (const tagPOINTF p : curves[c]) {
            knots.AddTail(p);
        }
        const bool inked = ExpectNearDrawingIsTheWholeWalks(
            "curve " + std::to_string(c),
            [&](uint8_t style, CDC* dc) { DrawStyledSpline(&knots, style, kScreen, kScreen, dc); },
            [&](uint8_t style, CDC* dc) {
                SplineCurve curve(nullptr, &knots, knots.GetCount());
                curve.Build();
                std::vector<POINT> emitted(static_cast<size_t>(curve.CountPoints()));
                int index = 0;
                curve.EmitPoints(emitted.data(), &index);
                CList<tagPOINTF> path;
                for (const POINT& p : emitted) {
                    path.AddTail({static_cast<float>(p.x), static_cast<float>(p.y)});
                }
                StrokeStyledPath(&path, style, kScreen, kScreen, 0, dc, false);
            });
        if (c == 0) {
            EXPECT_TRUE(inked);
        }
    }
}

// A Bezier curve crossing the clip, along its edge, wholly outside or far larger than the page
// draws the pixels of its whole flattening, in every style and pen.
TEST(StyledPrimitives, BezierNearTheClipInksWhatItsWholeFlatteningInks) {
    const std::vector<tagPOINTF> curves[] = {
        {{-500, 60}, {40, -900}, {120, 900}, {700, 40}},
        {{40, -300}, {39.5f, 40}, {40.9f, 80}, {40, 400}},
        {{-500, 130}, {40, 900}, {120, 300}, {700, 140}},
        {{-3e7f, 50}, {1e8f, -4e7f}, {-1e8f, 4e7f}, {3e7f, 70}},
        {{60, 60}, {90, 2e5f}, {-4e5f, 70}, {-9e5f, 3e5f}},
    };
    for (size_t c = 0; c < std::size(curves); ++c) {
        const std::vector<tagPOINTF>& p = curves[c];
        const bool inked = ExpectNearDrawingIsTheWholeWalks(
            "curve " + std::to_string(c),
            [&](uint8_t style, CDC* dc) {
                DrawStyledBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, style, kScreen,
                                 kScreen, dc);
            },
            [&](uint8_t style, CDC* dc) {
                CList<tagPOINTF> points;
                FlattenBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, &points);
                StrokeStyledPath(&points, style, kScreen, kScreen, 1, dc);
            });
        EXPECT_EQ(inked, c != 2) << c;
    }
}

TEST(StyledPrimitives, HugeOutlinesDrawTheirPartOnThePage) {
    // Patterns and figures far larger than the page are fitted as a whole and drawn where they
    // cross it, however many pixel steps lie outside.
    RasterCanvas line(400, 20);
    {
        ScopedPen pen(line.dc, 3, kBlack);
        DrawStyledSegment(-1e9f, 10, 1e9f, 10, 3, kScreen, kScreen, &line.dc);
    }
    const size_t dashed = line.InkInRow(10).size();
    EXPECT_GT(dashed, 250u);
    EXPECT_LT(dashed, 390u);

    // 254 rays of 5400 pixels: what a radius of 900 shows at zoom 6.
    RasterCanvas rays(1200, 1200);
    {
        ScopedPen pen(rays.dc, 1, kBlack);
        DrawRayCircleFigure(600, 600, 6000, 600, 0, 0, 0, 254, 0, kScreen, kScreen, &rays.dc);
    }
    for (POINT edge : {POINT{1199, 600}, POINT{0, 600}, POINT{600, 0}, POINT{600, 1199}}) {
        const int left = std::max(0, int(edge.x) - 40), top = std::max(0, int(edge.y) - 40);
        int ink = 0;
        for (int y = top; y < std::min(1200, top + 80); ++y) {
            for (int x = left; x < std::min(1200, left + 80); ++x) {
                ink += rays.At(x, y) != kWhite ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 0) << edge.x << "," << edge.y;
    }
}

// Arcs and circles whose filled outline would reach beyond 2^18 pixels are refused from their box,
// before a point is made; those just within it fill as their whole outline does.
TEST(StyledPrimitives, FilledArcsBeyondTheFillExtentAreRefusedFromTheirBox) {
    struct Case {
        float radius, start, end;
        bool refused;
    } cases[] = {
        {1.4e5f, 1.50f, 1.60f, false}, // a sliver far taller than wide, but both within the extent
        {1.4e5f, 0.2f, 2.9f, true},    // over the top: wider than the extent
        {1.32e5f, 0.0f, 6.2831855f, true}, // a whole circle too large for the runs, and for the fill
        {1.3e5f, 4.0f, 5.5f, false},       // under the bottom, within the extent
        {1.4e5f, 0.5f, 2.9f, false},       // over the top, just within the extent
        {2.0e6f, 1.0f, 1.001f, false},     // a chord's worth of a huge circle
        {1.7e38f, 0.0f, 0.0f, true},       // more steps than the walk takes, each far from the last
    };
    // Arcs that are not whole circles fill from the runs of their outline near the clip's rows too.
    const RECT clips[] = {{0, 0, 160, 120}, {30, 20, 70, 110}, {100, 0, 160, 15}, {0, 90, 160, 120}};
    for (const Case& c : cases) {
      for (const RECT& clip : clips) {
        // The rim passes through (80, 60) at the middle of the sweep.
        const double middle = (double(c.start) + c.end) / 2.0;
        const float cx = static_cast<float>(80.0 - c.radius * std::cos(middle));
        const float cy = static_cast<float>(60.0 + c.radius * std::sin(middle));
        std::vector<COLORREF> filled[2];
        for (int literal = 0; literal < 2; ++literal) {
            RasterCanvas canvas(160, 120);
            canvas.dc.IntersectClipRect(&clip);
            CBrush red;
            red.CreateSolidBrush(RGB(255, 0, 0));
            if (literal) {
                CList<tagPOINTF> outline;
                ASSERT_TRUE(ArcToPixelPoints(cx, cy, c.radius, c.start, c.end, &outline));
                std::vector<POINT> polygon;
                int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
                for (POSITION pos = outline.GetHeadPosition(); pos;) {
                    const tagPOINTF& p = outline.GetNext(pos);
                    polygon.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
                    left = std::min<int64_t>(left, polygon.back().x);
                    right = std::max<int64_t>(right, polygon.back().x);
                    top = std::min<int64_t>(top, polygon.back().y);
                    bottom = std::max<int64_t>(bottom, polygon.back().y);
                }
                EXPECT_EQ(right - left > (1 << 18) || bottom - top > (1 << 18), c.refused) << c.radius;
                if (!c.refused) {
                    CRgn region;
                    ASSERT_TRUE(region.CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), ALTERNATE));
                    canvas.dc.FillRgn(&region, &red);
                }
            } else {
                FillArcRegion(cx, cy, c.radius, c.start, c.end, 6, &canvas.dc, &red, 1);
            }
            filled[literal] = canvas.Snapshot();
        }
        EXPECT_EQ(filled[0], filled[1]) << c.radius << " from " << c.start << " red " << std::count(filled[0].begin(), filled[0].end(), RGB(255, 0, 0)) << " vs " << std::count(filled[1].begin(), filled[1].end(), RGB(255, 0, 0));
        if (clip.left == 0 && clip.top == 0) {
            EXPECT_EQ(std::count(filled[1].begin(), filled[1].end(), RGB(255, 0, 0)) == 0, c.refused) << c.radius;
        }
      }
    }
}

// A strip repaint after a scroll fills and strokes the circles across its edges from their runs near
// it alone: its rows must show the pixels of the whole page's paint, for tiny to huge radii at the
// zooms a user works at, every kind of brush (solid, hatched, a pattern erased first), thin and wide
// pens, whole circles and arcs, with and without a world transform that scales.
TEST(StyledPrimitives, CirclesAcrossAStripEdgeFillAndStrokeAsOnTheWholePage) {
    constexpr int kWidth = 240, kHeight = 140;
    const RECT strips[] = {{0, 60, kWidth, 72}, {0, 66, kWidth, 67}};
    WORD rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = WORD(~(0x81 >> (r % 4)) & 0xFF);
    }
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, rows));
    enum class Brush { Solid, Hatch, Pattern };
    struct Arc {
        float start, end;
    };
    const Arc arcs[] = {{0.0f, static_cast<float>(2.0 * PI)}, {0.4f, 2.9f}};
    // Where the centre stands from the strip's edge, in radii: beyond it, across it, on it.
    const double offsets[] = {-1.08, -0.55, 0.0, 0.45, 1.03};
    int inked = 0, cases = 0;
    for (bool scaled : {false, true}) {
        for (double zoom : {1.0, 3.0, 6.1}) {
            for (double documentRadius : {0.3, 1.1, 2.6, 7.3, 15.0, 41.0, 330.0, 4100.0}) {
                const auto radius = static_cast<float>(documentRadius * zoom);
                for (const RECT& strip : strips) {
                    for (int edge : {int(strip.top), int(strip.bottom)}) {
                        for (double offset : offsets) {
                            const float cx = 117.37f;
                            const auto cy = static_cast<float>(edge + offset * radius + 0.29);
                            for (const Arc& arc : arcs) {
                                for (Brush kind : {Brush::Solid, Brush::Hatch, Brush::Pattern}) {
                                    for (int width : {1, 4}) {
                                        auto paint = [&](CDC& dc) {
                                            if (scaled) {
                                                XFORM scale{1.25f, 0.0f, 0.0f, 1.25f, 0.0f, 0.0f};
                                                dc.SetWorldTransform(&scale);
                                            }
                                            CBrush brush;
                                            if (kind == Brush::Solid) {
                                                brush.CreateSolidBrush(RGB(255, 0, 0));
                                            } else if (kind == Brush::Hatch) {
                                                brush.CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
                                            } else {
                                                brush.CreatePatternBrush(&pattern);
                                                dc.SetTextColor(RGB(0, 128, 0));
                                                dc.SetBkColor(kWhite);
                                            }
                                            const uint8_t fillPattern = kind == Brush::Solid ? 6 : 0;
                                            FillArcRegion(cx, cy, radius, arc.start, arc.end, fillPattern, &dc,
                                                          &brush, 0);
                                            ScopedPen pen(dc, width, kBlack);
                                            DrawStyledArc(cx, cy, radius, arc.start, arc.end, 0, kScreen, kScreen,
                                                          &dc);
                                            dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
                                        };
                                        RasterCanvas whole(kWidth, kHeight, RGB(90, 90, 90));
                                        paint(whole.dc);
                                        RasterCanvas shown(kWidth, kHeight, RGB(90, 90, 90));
                                        // The clip is the device strip, as the view's after a scroll.
                                        shown.dc.IntersectClipRect(&strip);
                                        paint(shown.dc);
                                        int differing = 0;
                                        for (int y = strip.top; y < strip.bottom; ++y) {
                                            for (int x = 0; x < kWidth; ++x) {
                                                differing += whole.At(x, y) != shown.At(x, y) ? 1 : 0;
                                                inked += whole.At(x, y) != RGB(90, 90, 90) ? 1 : 0;
                                            }
                                        }
                                        ++cases;
                                        EXPECT_EQ(differing, 0)
                                            << "radius " << radius << " zoom " << zoom << " strip " << strip.top
                                            << " edge " << edge << " offset " << offset << " arc " << arc.start
                                            << " brush " << int(kind) << " width " << width << " scaled " << scaled;
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Most cases show something in the strip: the comparison is of drawn pixels, not of paper.
    EXPECT_GT(inked, cases * 20);
}
