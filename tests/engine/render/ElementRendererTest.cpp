#include "engine/render/ElementRenderer.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/RenderFixture.h"
#include "platform/base/Numbers.h"
#include "support/DamagedStreams.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kFuchsia = RGB(255, 0, 255);

std::unique_ptr<RenderPage> Render(const Bytes& stream, double zoom, bool white, uint64_t count,
                                   const std::string& name, int width = 820, int height = 520) {
    auto page = std::make_unique<RenderPage>(int(width * zoom), int(height * zoom), white);
    auto store = MemFileOf(stream);
    page->Draw(*store, zoom, count);
    if (!name.empty()) {
        page->SavePng(TestOutputPath(name + ".png"));
    }
    return page;
}

// Probes in document units on a page drawn at a zoom.
class Probe {
public:
    Probe(const RenderPage& page, double zoom) : page_(page), zoom_(zoom) {}
    int X(double x) const { return int(x * zoom_); }
    COLORREF At(double x, double y) const { return page_.At(X(x), X(y)); }
    // Pixels off the background: glyphs are smoothed, so their exact colours vary.
    int Ink(double left, double top, double right, double bottom) const {
        const int all = (X(right) - X(left)) * (X(bottom) - X(top));
        return all - page_.Count(page_.Background(), X(left), X(top), X(right), X(bottom));
    }
    int Count(COLORREF colour, double left, double top, double right, double bottom) const {
        return page_.Count(colour, X(left), X(top), X(right), X(bottom));
    }
    bool HandleSquareAt(double x, double y) const {
        // The left and right sides of the 13 x 13 square, 6 and 7 pixels from the centre.
        const int cx = X(x), cy = X(y);
        return page_.At(cx - 6, cy + 3) == kBlue && page_.At(cx + 7, cy + 3) == kBlue &&
               page_.At(cx + 3, cy - 6) == kBlue && page_.At(cx + 3, cy + 7) == kBlue;
    }

private:
    const RenderPage& page_;
    double zoom_;
};

struct Scene {
    double zoom;
    bool white;
    std::vector<size_t> selected;
    const char* name;
};

class FixtureScenes : public testing::TestWithParam<Scene> {};

TEST_P(FixtureScenes, EveryKindShowsWhereItsRecordPutsIt) {
    const Scene& s = GetParam();
    StreamBuilder builder = FixtureStream({});
    Bytes stream = builder.Build();
    for (size_t index : s.selected) {
        stream[builder.RecordOffset(index) + offsetof(ElementHeader, state)] = StateSelected;
    }
    const auto page = Render(stream, s.zoom, s.white, s.selected.size(), s.name);
    // The stream beside its picture, for the render_stream tool.
    if (const std::string path = TestOutputPath(std::string(s.name) + ".zpd"); !path.empty()) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    }
    const Probe p(*page, s.zoom);
    const COLORREF background = page->Background();
    const bool multi = s.selected.size() > 1;

    // Line: red from its start, not past its end; a band only in a multi-selection.
    EXPECT_EQ(p.At(70, 30), kRed);
    EXPECT_EQ(p.At(20, 30), kRed);
    EXPECT_EQ(page->At(p.X(120) + 3, p.X(30)), background);
    EXPECT_EQ(p.Count(HighlightColour, 15, 20, 125, 40) > 100, multi);
    // The dashed line has ink and gaps along its row.
    EXPECT_GT(p.Count(kBlue, 20, 60, 120, 61), 30);
    EXPECT_GT(p.Count(background, 20, 60, 120, 61), 10);
    // Circle filled solid yellow inside its black rim.
    EXPECT_EQ(p.At(200, 60), kYellow);
    EXPECT_EQ(p.At(200, 120), background);
    // Arc: its upper half only.
    EXPECT_GT(p.Count(StandardColors[4], 300, 15, 380, 40), 20);
    EXPECT_EQ(p.Count(StandardColors[4], 300, 70, 380, 110), 0);
    // Hatched ellipse: navy ink with white between.
    EXPECT_GT(p.Count(StandardColors[4], 440, 45, 500, 75), 50);
    EXPECT_GT(p.Count(kWhite, 440, 45, 500, 75), 50);
    // The fill with a hole: red ring, background in the hole.
    EXPECT_EQ(p.At(30, 290), kRed);
    EXPECT_EQ(p.At(70, 330), background);
    // Horizontal-line hatch: black rows.
    EXPECT_GT(p.Count(kBlack, 170, 290, 230, 350), 100);
    // Text glyphs in blue within the text box.
    EXPECT_GT(p.Ink(560, 170, 620, 210), 30);
    // Annotation label with its number, arrowhead at the first point.
    EXPECT_GT(p.Ink(400, 300, 440, 318), 20);
    // The arrowheads keep their size in millimetres at every zoom, so they are probed in pixels from
    // the points they mark: the annotation's arrow doubles the ink of the leader near its tip.
    const int tipX = p.X(300), tipY = p.X(380);
    EXPECT_GT(page->Count(kBlack, tipX, tipY - 8, tipX + 9, tipY), 12);
    // Dimension label drawn as stored ("100$") above the dimension line.
    EXPECT_GT(p.Ink(500, 296, 540, 314), 20);
    // Its end marks stand off the dimension line's row next to each extension line.
    const int dimensionRow = p.X(320);
    EXPECT_GT(page->Count(kBlack, p.X(440) + 3, dimensionRow - 1, p.X(440) + 11, dimensionRow), 2);
    EXPECT_GT(page->Count(kBlack, p.X(440) + 3, dimensionRow + 1, p.X(440) + 11, dimensionRow + 2), 1);
    EXPECT_GT(page->Count(kBlack, p.X(600) - 11, dimensionRow - 1, p.X(600) - 3, dimensionRow), 2);
    // Point disc and numbered-point label.
    EXPECT_EQ(p.At(650, 300), kRed);
    EXPECT_GT(p.Ink(654, 350, 680, 370), 10);
    // Picture upright: red left, blue right.
    EXPECT_EQ(p.At(40, 460), kRed);
    EXPECT_EQ(p.At(120, 460), kBlue);
    // Part figure: its red line along the top.
    EXPECT_GT(p.Count(kRed, 300, 420, 360, 432), 10);
    // Colour 15 is white; colour 16 gives a white brush, and a pen in the page's own colour.
    EXPECT_EQ(p.At(740, 30), kWhite);
    EXPECT_EQ(p.At(740, 170), kWhite);
    EXPECT_EQ(p.At(740, 200), s.white ? kWhite : PageColour);
    // Deleted and hidden records do not show.
    EXPECT_EQ(p.Count(kFuchsia, 690, 50, 790, 100), 0);

    // Handles of the selected records, none without a selection.
    EXPECT_EQ(p.HandleSquareAt(20, 30), !s.selected.empty());
    EXPECT_EQ(p.HandleSquareAt(120, 30), !s.selected.empty());
    const bool circleSelected =
        std::find(s.selected.begin(), s.selected.end(), FixCircle) != s.selected.end();
    EXPECT_EQ(p.HandleSquareAt(200, 60), circleSelected);
    EXPECT_FALSE(p.HandleSquareAt(650, 300));
}

INSTANTIATE_TEST_SUITE_P(
    ElementRenderer, FixtureScenes,
    testing::Values(Scene{1, false, {}, "fixture-z1-page"}, Scene{2, false, {}, "fixture-z2-page"},
                    Scene{1, true, {}, "fixture-z1-white"}, Scene{2, true, {}, "fixture-z2-white"},
                    Scene{1, false, {FixLine}, "fixture-z1-one-selected"},
                    Scene{2, false, {FixLine}, "fixture-z2-one-selected"},
                    Scene{1, false, {FixLine, FixCircle}, "fixture-z1-two-selected"},
                    Scene{2, true, {FixLine, FixCircle}, "fixture-z2-white-two-selected"}));

TEST(ElementRenderer, MultiSelectionFramesLabelsFillsFiguresAndPoints) {
    const StreamBuilder builder =
        FixtureStream({FixRoundedRectangle, FixText, FixAnnotation, FixDimension, FixPoint, FixNumberedPoint,
                       FixPicture, FixPartFigure, FixFillWithHole});
    const auto page = Render(builder.Build(), 1.0, false, 9, "fixture-z1-many-selected");
    const Probe p(*page, 1.0);
    // Line boxes of texts and labels in the band colour.
    EXPECT_GT(p.Count(HighlightColour, 550, 165, 620, 215), 60);
    EXPECT_GT(p.Count(HighlightColour, 390, 295, 450, 320), 40);
    EXPECT_GT(p.Count(HighlightColour, 490, 290, 550, 318), 40);
    // The fill's region framed two pixels wide, the hole's edge too.
    EXPECT_EQ(p.At(21, 330), HighlightColour);
    EXPECT_EQ(p.At(49, 330), HighlightColour);
    // Frames of the picture and the part figure.
    EXPECT_EQ(p.At(20, 460), HighlightColour);
    EXPECT_EQ(p.At(300, 470), HighlightColour);
    // A selected point gets a ring in a multi-selection, a numbered point does not.
    EXPECT_GT(p.Count(HighlightColour, 644, 294, 657, 307), 8);
    EXPECT_EQ(p.Count(HighlightColour, 644, 344, 648, 357), 0);
    // The rounded rectangle's corner guides.
    EXPECT_GT(p.Count(RGB(150, 150, 150), 160, 160, 185, 185), 10);
}

TEST(ElementRenderer, SingleSelectionFramesInTheHairlineAndMarksTheTextAnchor) {
    StreamBuilder builder(ExampleHead());
    TextRecord empty{};
    empty.font.size = 120;
    empty.anchor = {40, 40};
    builder.Add(RecordBytes(ElementText, empty, {}, StateSelected));
    const auto page = Render(builder.Build(), 1.0, true, 1, "empty-text-selected", 100, 100);
    // The anchor dot, black inside its hairline, and its handle square.
    EXPECT_EQ(page->At(40, 40), kBlack);
    EXPECT_EQ(page->At(38, 40), HighlightColour);
    EXPECT_EQ(page->At(34, 42), kBlue);
    const auto unselected = Render(builder.Build(), 1.0, true, 0, "", 100, 100);
    EXPECT_EQ(unselected->Count(HighlightColour, 0, 0, 100, 100), 0);
}

TEST(ElementRenderer, LabelNumbersReplaceEveryDollarWithTheDisplayedNumber) {
    auto annotation = [](const char* label, uint32_t number, uint8_t decimals) {
        StreamBuilder builder(ExampleHead());
        Bytes record = SampleRecord(ElementAnnotation);
        char field[100] = {};
        std::strncpy(field, label, sizeof(field) - 1);
        std::memcpy(record.data() + offsetof(AnnotationRecord, label), field, sizeof(field));
        WriteAt<uint32_t>(record, offsetof(AnnotationRecord, displayNumber), number);
        WriteAt<uint8_t>(record, offsetof(AnnotationRecord, decimals), decimals);
        builder.Add(record);
        return builder.Build();
    };
    const auto replaced = Render(annotation("$-$", 125, 1), 1.0, true, 0, "label-dollars", 300, 200);
    const auto written = Render(annotation("12.5-12.5", 0, 0), 1.0, true, 0, "", 300, 200);
    const auto other = Render(annotation("12.5-12.6", 0, 0), 1.0, true, 0, "", 300, 200);
    int same = 0, differentFromOther = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            same += replaced->At(x, y) == written->At(x, y) ? 1 : 0;
            differentFromOther += replaced->At(x, y) != other->At(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(same, 300 * 200);
    EXPECT_GT(differentFromOther, 0);
}

// Three points on one line draw the same nearly straight arc whatever the line's direction: the
// upright triple is the level one turned anticlockwise by 90 degrees about (50, 50), and so is its
// drawing, pixel for pixel up to the raster's own one-pixel asymmetry.
TEST(ElementRenderer, CollinearArcIsTheSameFigureUprightAsLevel) {
    auto draw = [](tagPOINTF p0, tagPOINTF p1, tagPOINTF p2) {
        StreamBuilder stream(ExampleHead());
        ThreePointRecord arc{};
        arc.pen = {LineThinSolid, 0};
        arc.points[0] = p0;
        arc.points[1] = p1;
        arc.points[2] = p2;
        stream.Add(RecordBytes(ElementArc, arc));
        return Render(stream.Build(), 1.0, true, 0, "", 100, 100);
    };
    struct Case {
        tagPOINTF level[3];
    } cases[] = {
        {{{20, 50}, {50, 50}, {80, 50}}},
        {{{80, 50}, {50, 50}, {20, 50}}},
        {{{20, 50}, {50, 50.05f}, {80, 50}}},
        {{{20, 50}, {60, 49.95f}, {70, 50}}},
    };
    for (const Case& c : cases) {
        auto turned = [](tagPOINTF p) { return tagPOINTF{p.y, 100.0f - p.x}; };
        const auto level = draw(c.level[0], c.level[1], c.level[2]);
        const auto upright = draw(turned(c.level[0]), turned(c.level[1]), turned(c.level[2]));
        const int levelInk = 100 * 100 - level->Count(kWhite, 0, 0, 100, 100);
        const int uprightInk = 100 * 100 - upright->Count(kWhite, 0, 0, 100, 100);
        EXPECT_GT(levelInk, 40) << c.level[1].x;
        EXPECT_NEAR(uprightInk, levelInk, 1) << c.level[1].x;
        // Every upright pixel is the turned image of a level pixel, within one pixel.
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                if (upright->At(x, y) == kWhite) {
                    continue;
                }
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy) {
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int lx = 99 - y + dx, ly = x + dy;
                        near = lx >= 0 && lx < 100 && ly >= 0 && ly < 100 && level->At(lx, ly) != kWhite;
                    }
                }
                EXPECT_TRUE(near) << c.level[1].x << ": " << x << "," << y;
            }
        }
    }
}

// A filled rectangle with corners of large radii, turned, builds its outline only near the rows of
// the clip: clipped to windows it shows the pixels of the whole drawing there.
TEST(ElementRenderer, RoundedRectangleClippedShowsThePixelsOfTheWhole) {
    StreamBuilder stream(ExampleHead());
    RectangleRecord r{};
    r.pen = {LineThickSolid, 4};
    r.fill = {FillBackslashHatch, 12};
    r.corners[0] = {120, 40};
    r.corners[1] = {40, 600};
    r.corners[2] = {820, 700};
    r.corners[3] = {900, 140};
    const float radii[4] = {380, 150, 600, 90};
    std::copy(std::begin(radii), std::end(radii), r.radii);
    stream.Add(RecordBytes(ElementRectangle, r));
    const Bytes bytes = stream.Build();
    const auto whole = Render(bytes, 1.0, true, 0, "", 960, 760);
    const RECT windows[] = {{0, 0, 300, 200}, {100, 300, 140, 700}, {500, 650, 960, 760}, {400, 300, 700, 420}};
    for (const RECT& w : windows) {
        RenderPage page(960, 760, true);
        page.dc.IntersectClipRect(&w);
        auto store = MemFileOf(bytes);
        page.Draw(*store, 1.0, 0);
        int differing = 0;
        for (int y = w.top; y < w.bottom; ++y) {
            for (int x = w.left; x < w.right; ++x) {
                differing += page.At(x, y) != whole->At(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << w.left << "," << w.top;
    }
    EXPECT_GT(whole->Count(kBlue, 0, 0, 960, 760), 1000);
}

TEST(ElementRenderer, DegenerateArcsAndSharpRectangles) {
    StreamBuilder arcs(ExampleHead());
    ThreePointRecord arc{};
    arc.pen = {LineThickSolid, 0};
    arc.points[0] = {10.2f, 10.1f};
    arc.points[1] = {10.7f, 10.9f};
    arc.points[2] = {60, 60};
    arcs.Add(RecordBytes(ElementArc, arc, {}, StateSelected));
    const auto nothing = Render(arcs.Build(), 1.0, true, 0, "arc-degenerate", 100, 100);
    EXPECT_EQ(nothing->Count(kWhite, 0, 0, 100, 100), 100 * 100);

    // Radii 0: four segments meeting at the corners.
    StreamBuilder rectangle(ExampleHead());
    RectangleRecord r{};
    r.pen = {LineThinSolid, 0};
    r.fill = {FillNone, 0};
    r.corners[0] = {10, 10};
    r.corners[1] = {10, 60};
    r.corners[2] = {80, 60};
    r.corners[3] = {80, 10};
    rectangle.Add(RecordBytes(ElementRectangle, r));
    const auto sharp = Render(rectangle.Build(), 1.0, true, 0, "rectangle-sharp", 100, 100);
    for (POINT corner : {POINT{10, 10}, POINT{10, 60}, POINT{80, 60}, POINT{80, 10}}) {
        EXPECT_EQ(sharp->At(corner.x, corner.y), kBlack) << corner.x << "," << corner.y;
    }
    EXPECT_EQ(sharp->Count(kBlack, 0, 0, 100, 100), 2 * (70 + 50));
}

// Markers around points at the end of the coordinate range stay saturated there (a crafted file):
// the page shows the markers that do fall on it and nothing wraps round to the other side.
TEST(ElementRenderer, MarkersOfPointsBeyondTheCoordinateRangeStayAtItsEnd) {
    NumberedPointRecord numbered{};
    numbered.pen = {LineThinSolid, 0};
    numbered.point = {3e9f, 50};
    std::memcpy(numbered.label, "$", 2);
    TextRecord text{};
    text.anchor = {-3e9f, 40};
    struct Case {
        const char* name;
        Bytes record;
    } cases[] = {
        {"selected line below the range", LineBytes({10, 20}, {60, 1e10f}, StateSelected)},
        {"selected line above the range", LineBytes({1e10f, -1e10f}, {60, 20}, StateSelected)},
        {"numbered point far right", RecordBytes(ElementNumberedPoint, numbered, {}, StateSelected)},
        {"empty text far left", RecordBytes(ElementText, text, {}, StateSelected)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBuilder stream(ExampleHead());
        stream.Add(c.record);
        const auto page = Render(stream.Build(), 1.0, true, 1, "", 100, 100);
        // Only the handle at the point inside the page may show; a marker that wrapped would land
        // at the opposite edge.
        EXPECT_EQ(page->Count(kBlue, 0, 80, 100, 100), 0);
        EXPECT_EQ(page->Count(kBlue, 80, 0, 100, 100), 0);
    }
}

TEST(ElementRenderer, ThickDashedLineOneBillionLongDrawsItsDashesAcrossThePage) {
    LineRecord r{};
    r.pen = {LineThickDashed, 9};
    r.from = {0, 10};
    r.to = {1e9f, 10};
    StreamBuilder stream(ExampleHead());
    stream.Add(RecordBytes(ElementLine, r));
    const auto page = Render(stream.Build(), 1.0, true, 0, "", 300, 20);
    const int dashes = page->Count(kRed, 0, 10, 300, 11);
    EXPECT_GT(dashes, 150);
    EXPECT_LT(dashes, 290);
}

// Which pixel centres a set of contours covers by the exclusive-or rule, each contour filled
// odd-even on its own: the definition the renderer's one-pass region has to meet.
bool InsideByExclusiveOr(const std::vector<std::vector<POINT>>& contours, double x, double y) {
    bool inside = false;
    for (const std::vector<POINT>& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            POINT a = contour[i], b = contour[(i + 1) % contour.size()];
            if (a.y > b.y) {
                std::swap(a, b);
            }
            if (a.y <= y && y < b.y && a.x + (y - a.y) * (b.x - a.x) / double(b.y - a.y) <= x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

TEST(ElementRenderer, FillsOfManyContoursShowTheirExclusiveOr) {
    struct Case {
        int contours;
        int spread; // how far corners may reach beyond the 48-pixel page
        double zoom;
    } cases[] = {{200, 100000, 1.0}, {200, 3000000, 1.0}, {200, 40, 3.0}, {4000, 20, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.contours) + " contours reaching " + std::to_string(c.spread));
        uint32_t seed = 12345;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(2 * range + 1)) - range;
        };
        std::vector<tagPOINTF> points;
        std::vector<std::vector<POINT>> device;
        for (int k = 0; k < c.contours; ++k) {
            std::vector<POINT> contour;
            const int corners = 3 + k % 3;
            for (int i = 0; i < corners; ++i) {
                // Most corners near the page, some of each contour far beyond it.
                const int reach = i == 0 ? c.spread : 30;
                const float x = float(24 + next(reach)), y = float(24 + next(reach));
                points.push_back({x, y});
                contour.push_back({TruncateToInt(x * c.zoom), TruncateToInt(y * c.zoom)});
            }
            points.push_back(FillContourBreak);
            device.push_back(contour);
        }
        FillRecord r{};
        r.fill = {FillSolid, 9};
        r.pointCount = static_cast<uint32_t>(points.size());
        std::string bytes(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(tagPOINTF));
        StreamBuilder stream(ExampleHead());
        stream.Add(RecordBytes(ElementFill, r, bytes));
        const auto page = Render(stream.Build(), c.zoom, true, 0, "", 48, 48);
        int wrong = 0, filled = 0;
        for (int y = 0; y < page->Height(); ++y) {
            for (int x = 0; x < page->Width(); ++x) {
                const bool want = InsideByExclusiveOr(device, x + 0.5, y + 0.5);
                filled += want ? 1 : 0;
                wrong += want != (page->At(x, y) == kRed) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(filled, page->Width() * page->Height() / 10);
    }
}

} // namespace
