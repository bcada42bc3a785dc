/*
 * Checks the fill search stage by stage and then as a whole. StreamBounds gives the box round the
 * visible elements, ChooseFillWindow cuts a grid from it, RasterizeRecords inks the elements into
 * that grid, and flooding from the click leaves rim cells that TraceContours turns into closed
 * point lists. The helpers build one record each, run a stage on an in-memory stream and return
 * its result as plain vectors. At the end a slow, step by step version of flood and trace is
 * compared with FindFillRegion on random drawings.
 */
#include "engine/interact/FillRaster.h"
#include "engine/interact/FillRegion.h"
#include "engine/interact/StreamBounds.h"
#include "engine/interact/ToolState.h"
#include "engine/store/Compaction.h"
#include "support/StreamBuilder.h"

#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A DC to measure texts on, as the view hands its own.
class MeasuringDC {
public:
    MeasuringDC() {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap_.CreateBitmap(8, 8, 1, 32, nullptr));
        previous_ = dc.SelectObject(&bitmap_);
    }
    // The bitmap member is destroyed before the DC, and GDI does not delete a bitmap that is still
    // selected, so the old one has to go back in first.
    ~MeasuringDC() { dc.SelectObject(previous_); }
    CDC dc;

private:
    CBitmap bitmap_;
    CBitmap* previous_ = nullptr;
};

using Points = std::vector<tagPOINTF>;

// Fields not set here stay zero, so labels in these tests differ in their text alone and their
// measured widths can be compared.
FontBlock Font() {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 120;
    return font;
}

// The radius is the distance from centre to rim: (100, 100) and (130, 140) give 50.
Bytes Circle(tagPOINTF centre, tagPOINTF rim, uint8_t pattern) {
    CircleRecord r{};
    r.fill = {pattern, 0};
    r.centre = centre;
    r.rim = rim;
    return RecordBytes(ElementCircle, r);
}

// Corners run round the shape from (x0, y0) by way of (x0, y1), and one radius serves each corner.
// The default radius of 0 gives square corners.
Bytes Rectangle(float x0, float y0, float x1, float y1, float radius = 0, uint8_t pattern = FillNone) {
    RectangleRecord r{};
    r.fill = {pattern, 0};
    r.corners[0] = {x0, y0};
    r.corners[1] = {x0, y1};
    r.corners[2] = {x1, y1};
    r.corners[3] = {x1, y0};
    for (float& v : r.radii) {
        v = radius;
    }
    return RecordBytes(ElementRectangle, r);
}

// Copies as many points as it is given, so a caller must not pass more than the record's array
// holds; the callers here pass four.
Bytes Bezier(Points p) {
    BezierRecord r{};
    std::copy(p.begin(), p.end(), r.points);
    return RecordBytes(ElementBezier, r);
}

Bytes PointElement(tagPOINTF p) {
    PointRecord r{};
    r.point = p;
    return RecordBytes(ElementPoint, r);
}

Bytes Picture(float x0, float y0, float x1, float y1) {
    PictureRecord r{};
    r.corners[0] = {x0, y0};
    r.corners[1] = {x0, y1};
    r.corners[2] = {x1, y1};
    r.corners[3] = {x1, y0};
    return RecordBytes(ElementPicture, r);
}

Bytes RayFigure(uint8_t subtype, tagPOINTF centre, tagPOINTF radius1) {
    RayFigureRecord r{};
    r.subtype = subtype;
    r.rayCount = 8;
    r.centre = centre;
    r.radius1 = radius1;
    return RecordBytes(ElementRayFigure, r);
}

Bytes NumberedPoint(tagPOINTF p, const char* label, uint32_t number) {
    NumberedPointRecord r{};
    r.font = Font();
    r.point = p;
    r.displayNumber = number;
    std::strcpy(r.label, label);
    return RecordBytes(ElementNumberedPoint, r);
}

// The leader points follow the fixed record, and pointCount has to match their number. An empty
// leader leaves the label as the record's sole extent.
Bytes Annotation(tagPOINTF anchor, const char* label, uint32_t number, const Points& leader) {
    AnnotationRecord r{};
    r.font = Font();
    r.labelAnchor = anchor;
    r.displayNumber = number;
    r.pointCount = static_cast<uint32_t>(leader.size());
    std::strcpy(r.label, label);
    return RecordBytes(ElementAnnotation, r, PointBytes(leader));
}

// The six points lie on the row y = 100, from x = 100 to 150, so an anchor at another height lets
// a test tell the label's extent from theirs.
Bytes Dimension(tagPOINTF anchor, const char* label) {
    DimensionRecord r{};
    r.font = Font();
    r.labelAnchor = anchor;
    for (int i = 0; i < 6; ++i) {
        r.points[i] = {100.0f + 10 * i, 100.0f};
    }
    std::strcpy(r.label, label);
    return RecordBytes(ElementDimension, r);
}

// Four lines round the box, as a user draws a closed outline with the line tool.
void AddBox(StreamBuilder& stream, float x0, float y0, float x1, float y1) {
    stream.Add(LineBytes({x0, y0}, {x1, y0}));
    stream.Add(LineBytes({x1, y0}, {x1, y1}));
    stream.Add(LineBytes({x1, y1}, {x0, y1}));
    stream.Add(LineBytes({x0, y1}, {x0, y0}));
}

// The start values are an inverted box, minimum above maximum, so the first visible point sets the
// minimum. If nothing is visible the box stays inverted, and ChooseFillWindow refuses it.
struct Box {
    tagPOINTF min{900000.0f, 900000.0f};
    tagPOINTF max{0.0f, 0.0f};
};

Box BoundsOf(const StreamBuilder& stream) {
    MeasuringDC measure;
    auto file = stream.File();
    Box box;
    StreamBounds(&box.min, &box.max, Scale96, Scale96, file.get(), &measure.dc);
    return box;
}

Box BoundsOf(const Bytes& record) {
    StreamBuilder stream;
    stream.Add(record);
    return BoundsOf(stream);
}

// Breaks between contours are copied along with the points, so sizes and indices in the tests
// count them too.
std::vector<tagPOINTF> PointsOf(const ToolState& state) {
    std::vector<tagPOINTF> points;
    for (POSITION pos = state.pointList.GetHeadPosition(); pos;) {
        points.push_back(state.pointList.GetNext(pos));
    }
    return points;
}

// Runs the whole search on a fresh store and returns the point list it leaves in the state. Pass a
// state to look at the phase afterwards; without one a local is used. The store's bytes are
// compared before and after, because the search must work without altering the drawing.
std::vector<tagPOINTF> Search(const StreamBuilder& stream, float x, float y, ToolState* state = nullptr) {
    MeasuringDC measure;
    auto file = stream.File();
    const Bytes before = ContentOf(*file);
    ToolState local;
    ToolState& s = state ? *state : local;
    FindFillRegion(x, y, Scale96, Scale96, file.get(), &s, &measure.dc);
    EXPECT_EQ(ContentOf(*file), before) << "the search changed the store";
    return PointsOf(s);
}

void ExpectPoint(const std::vector<tagPOINTF>& points, size_t index, float x, float y) {
    // A failed ASSERT leaves this helper alone, not the calling test, which then carries on with
    // its next check.
    ASSERT_LT(index, points.size());
    EXPECT_EQ(points[index].x, x) << "point " << index;
    EXPECT_EQ(points[index].y, y) << "point " << index;
}

std::vector<size_t> BreaksOf(const std::vector<tagPOINTF>& points) {
    std::vector<size_t> breaks;
    for (size_t i = 0; i < points.size(); ++i) {
        if (IsFillContourBreak(points[i])) {
            breaks.push_back(i);
        }
    }
    return breaks;
}

// Inks a stream into a w by h grid whose cell (0, 0) stands for the drawing point (x0, y0). The
// click is given in drawing units, not cells, since it is tested against filled shapes. Without a
// result pointer a failure goes unreported.
FillSearchGrid GridOf(const StreamBuilder& stream, int32_t clickX, int32_t clickY, int64_t x0, int64_t y0,
                      int w, int h, bool* result = nullptr) {
    MeasuringDC measure;
    auto file = stream.File();
    FillSearchGrid grid(w, h);
    const bool ok =
        RasterizeRecords(clickX, clickY, x0, y0, &grid, Scale96, Scale96, &measure.dc, file.get());
    if (result) {
        *result = ok;
    }
    return grid;
}

// Lists ink column by column, and top row first within a column. Expected cell lists have to be
// written in this order, as they are compared index by index.
std::vector<ZPPOINT> InkOf(const FillSearchGrid& grid) {
    std::vector<ZPPOINT> ink;
    for (int32_t i = 0; i < grid.Width(); ++i) {
        for (int32_t j = 0; j < grid.Height(); ++j) {
            if (grid.At(i, j) == CellInk) {
                ink.push_back({i, j});
            }
        }
    }
    return ink;
}

} // namespace

TEST(StreamBounds, EachKindGrowsTheBoxByItsOwnPoints) {
    // The expected boxes fix what counts for each kind. The ray figure's radius of 30.7 is cut to
    // 30, giving 70..130. The Bezier curve counts its control points even where the curve does not
    // reach them, hence -50 and 300. Corner radii do not shrink a rectangle's box.
    struct Case {
        const char* name;
        Bytes record;
        tagPOINTF min, max;
    } cases[] = {
        {"point", PointElement({10, 20}), {10, 20}, {10, 20}},
        {"circle", Circle({100, 100}, {130, 140}, FillNone), {50, 50}, {150, 150}},
        {"ray figure with circle",
         RayFigure(RaysWithCircle, {100, 100}, {130.7f, 100}),
         {70, 70},
         {130, 130}},
        {"Bezier control points", Bezier({{0, 0}, {-50, 300}, {400, -20}, {100, 0}}), {-50, -20}, {400, 300}},
        {"rounded rectangle", Rectangle(10, 20, 110, 70, 30), {10, 20}, {110, 70}},
        {"fill without its breaks",
         PointListBytes(
             ElementFill,
             {{10, 10}, {20, 10}, {20, 20}, {10, 10}, FillContourBreak, {15, 15}, FillContourBreak}),
         {10, 10},
         {20, 20}},
    };
    for (const Case& c : cases) {
        const Box box = BoundsOf(c.record);
        EXPECT_EQ(box.min.x, c.min.x) << c.name;
        EXPECT_EQ(box.min.y, c.min.y) << c.name;
        EXPECT_EQ(box.max.x, c.max.x) << c.name;
        EXPECT_EQ(box.max.y, c.max.y) << c.name;
    }
}

TEST(StreamBounds, NothingVisibleKeepsTheStartValues) {
    StreamBuilder stream;
    stream.Add(LineBytes({1, 1}, {5, 5}, StateDeleted));
    stream.Add(LineBytes({1, 1}, {5, 5}, StateNormal, 2)); // another drawing's
    const Box box = BoundsOf(stream);
    EXPECT_EQ(box.min.x, 900000.0f);
    EXPECT_EQ(box.min.y, 900000.0f);
    EXPECT_EQ(box.max.x, 0.0f);
    EXPECT_EQ(box.max.y, 0.0f);
}

TEST(StreamBounds, LabelsAreMeasuredAsShown) {
    // An annotation's "$" is measured as its number, a dimension's as it stands.
    const auto width = [](const Bytes& record) {
        const Box box = BoundsOf(record);
        return box.max.x - box.min.x;
    };
    // With no leader the box is the label alone. The "$" stands for 123456, so its width must
    // equal that of the same digits written out with no "$" to replace.
    const float number = width(Annotation({100, 100}, "$", 123456, {}));
    const float dollar = width(Dimension({100, 300}, "$"));
    const float sameDigits = width(Annotation({100, 100}, "123456", 0, {}));
    EXPECT_EQ(number, sameDigits);
    EXPECT_GT(number, 0.0f);
    // The dimension's box also holds its points 100..150; its label alone is a short box.
    const Box dim = BoundsOf(Dimension({100, 300}, "$"));
    // The dimension's points are at y = 100, so a maximum beyond 300 can come from the label
    // alone.
    EXPECT_GT(dim.max.y, 300.0f);
    EXPECT_GT(dollar, 0.0f);
}

TEST(StreamBounds, DamagedRecordEndsTheWalk) {
    StreamBuilder stream;
    stream.Add(PointElement({10, 20}));
    Bytes bad = PointElement({500, 500});
    // The first field of a record is its kind, and 40000 is outside the element kinds. The sound
    // point at 900 behind it must not count, which shows that the walk stops instead of skipping
    // the record.
    WriteAt<uint32_t>(bad, 0, 40000);
    stream.Add(bad);
    stream.Add(PointElement({900, 900}));
    const Box box = BoundsOf(stream);
    EXPECT_EQ(box.max.x, 10.0f);
    EXPECT_EQ(box.max.y, 20.0f);
}

TEST(RasterLine, MarksTheSameCellsFromEitherEnd) {
    // The row is cut, not rounded: with a slope of 0.3, column 3 gives 0.9 and stays in row 0,
    // while column 4 gives 1.2 and goes to row 1. Swapping the ends must mark the same cells, or
    // an outline would depend on the direction it was drawn in.
    struct Case {
        GridCell a, b;
        std::vector<ZPPOINT> cells;
    } cases[] = {
        {{0, 0},
         {10, 3},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 3}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{2, 1}, {2, 4}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            FillSearchGrid grid(30, 20);
            RasterLine(reversed ? c.b : c.a, reversed ? c.a : c.b, &grid);
            const std::vector<ZPPOINT> ink = InkOf(grid);
            ASSERT_EQ(ink.size(), c.cells.size());
            for (size_t k = 0; k < ink.size(); ++k) {
                EXPECT_EQ(ink[k].x, c.cells[k].x);
                EXPECT_EQ(ink[k].y, c.cells[k].y);
            }
        }
    }
}

TEST(RasterLine, SlopeIsRoundedToAFloatBeforeTheProduct) {
    // 0.7f lies just below 0.7, so ten columns along the row has not yet reached 7.
    FillSearchGrid grid(30, 20);
    // The slope is 14 / 20. Ten times 0.7f is about 6.9999999, which is cut to 6; a product
    // rounded to float would become 7 and move the cell down a row.
    RasterLine({0, 0}, {20, 14}, &grid);
    EXPECT_EQ(grid.At(10, 6), CellInk);
    EXPECT_EQ(grid.At(10, 7), CellEmpty);
}

TEST(RasterLine, ClipsToTheGridWithoutWalkingFarCells) {
    FillSearchGrid grid(10, 10);
    RasterLine({-5, -5}, {-5, -5}, &grid);
    EXPECT_TRUE(InkOf(grid).empty());
    // Two thousand million columns, of which ten lie in the grid: the walk visits only those.
    RasterLine({-1000000000, 5}, {1000000000, 5}, &grid);
    // The differences reach 4,000,000,001, more than a signed 32-bit integer holds, so they have
    // to be taken in a wider type.
    RasterLine({-2000000000, -2000000000}, {2000000000, 2000000001}, &grid);
    EXPECT_EQ(grid.At(0, 5), CellInk);
    EXPECT_EQ(grid.At(9, 5), CellInk);
    EXPECT_EQ(grid.At(3, 3), CellInk);
    // Ten cells of row 5 and ten of the diagonal share (5, 5), which makes 19.
    EXPECT_EQ(InkOf(grid).size(), 19u);
}

TEST(RasterizeRecords, PointsAndFillsMarkSingleCells) {
    StreamBuilder stream;
    stream.Add(PointElement({100, 100}));
    stream.Add(PointListBytes(ElementFill, {{110, 110}, {111, 110}, FillContourBreak}));
    const FillSearchGrid grid = GridOf(stream, 0, 0, 0, 0, 120, 120);
    const std::vector<ZPPOINT> ink = InkOf(grid);
    // A point inks its four side neighbours and leaves its own cell empty, while a fill inks the
    // cells of its contour points. The break in the fill's list adds no cell.
    const std::vector<std::pair<int, int>> expected{{99, 100},  {100, 99},  {100, 101},
                                                    {101, 100}, {110, 110}, {111, 110}};
    ASSERT_EQ(ink.size(), expected.size());
    for (size_t k = 0; k < ink.size(); ++k) {
        EXPECT_EQ(ink[k].x, expected[k].first);
        EXPECT_EQ(ink[k].y, expected[k].second);
    }
    EXPECT_EQ(grid.At(55555 % 120, 0), CellEmpty);
}

TEST(RasterizeRecords, TheTopmostFilledShapeHoldingTheClickEndsTheWalk) {
    // Records are walked from the last added to the first, that is from the top down. Once a
    // filled shape or a picture holds the click, whatever lies beneath is hidden and must not cut
    // the region. Ending the walk this way is a success, so the result is still true.
    struct Case {
        const char* name;
        Bytes shape;
        bool stops;
    } cases[] = {
        {"solid circle", Circle({50, 50}, {50, 80}, FillSolid), true},
        {"unfilled circle", Circle({50, 50}, {50, 80}, FillNone), false},
        {"hatched rectangle", Rectangle(20, 20, 80, 80, 0, FillGrid), true},
        {"picture", Picture(20, 20, 80, 80), true},
    };
    for (const Case& c : cases) {
        StreamBuilder stream;
        stream.Add(c.shape);
        stream.Add(LineBytes({0, 50}, {99, 50})); // beneath the shape
        bool ok = false;
        // Cell (5, 50) is on the line but outside each of the shapes, which start at column 20, so
        // ink there proves that the walk went on to the line.
        const FillSearchGrid grid = GridOf(stream, 50, 50, 0, 0, 100, 100, &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(grid.At(5, 50) == CellInk, !c.stops) << c.name;
    }
    // A click outside the shape lets the walk go on.
    StreamBuilder stream;
    stream.Add(Circle({50, 50}, {50, 60}, FillSolid));
    stream.Add(LineBytes({0, 90}, {99, 90}));
    EXPECT_EQ(GridOf(stream, 50, 5, 0, 0, 100, 100).At(5, 90), CellInk);
}

TEST(RasterizeRecords, LabelBoxesStartFiveUnitsLeftOfTheirAnchor) {
    // A numbered point's label sits 4 right of it, so its box begins one unit left of the point.
    StreamBuilder stream;
    stream.Add(NumberedPoint({100, 100}, "P$", 7));
    const FillSearchGrid grid = GridOf(stream, 0, 0, 0, 0, 200, 200);
    EXPECT_EQ(grid.At(99, 100), CellInk); // the point's own left neighbour
    bool boxLeftEdge = false;
    // Starts below row 100, because the point itself already inks (99, 100) and would hide a
    // missing label box.
    for (int j = 101; j < 200; ++j) {
        boxLeftEdge |= grid.At(99, j) == CellInk;
    }
    EXPECT_TRUE(boxLeftEdge);
    // The label begins at 104 and its box five units before that, at 99, so column 98 has to stay
    // free.
    for (int j = 0; j < 200; ++j) {
        EXPECT_NE(grid.At(98, j), CellInk) << j;
    }
}

TEST(RasterizeRecords, DamagedVisibleRecordFails) {
    StreamBuilder stream;
    Bytes bad = PointElement({10, 10});
    WriteAt<uint32_t>(bad, 0, 40000);
    stream.Add(bad);
    // Starts as true so that the false must come from the call. Unlike the bounds walk, which just
    // stops at a damaged record, rasterizing reports failure.
    bool ok = true;
    GridOf(stream, 0, 0, 0, 0, 20, 20, &ok);
    EXPECT_FALSE(ok);
}

TEST(FillRegion, ClickInsideFourLinesTracesTheInsideOfTheBox) {
    StreamBuilder stream;
    AddBox(stream, 10, 10, 60, 40);
    ToolState state;
    const std::vector<tagPOINTF> points = Search(stream, 30, 25, &state);
    EXPECT_EQ(state.actionPhase, PhaseRunning);
    // The free cells run from 11 to 59 and from 11 to 39, so the border has 2 * (49 + 29) - 4 =
    // 152 cells, then the first point again and a break. From (11, 11) the trace goes 48 cells
    // along the row, 28 down to index 76, 48 back to 124 and 27 up to 151.
    ASSERT_EQ(points.size(), 154u);
    ExpectPoint(points, 0, 11, 11);
    ExpectPoint(points, 48, 59, 11);
    ExpectPoint(points, 76, 59, 39);
    ExpectPoint(points, 124, 11, 39);
    ExpectPoint(points, 151, 11, 12);
    ExpectPoint(points, 152, 11, 11);
    EXPECT_TRUE(IsFillContourBreak(points[153]));
    for (size_t i = 1; i < 152; ++i) {
        // A sum of 2 allows a diagonal step but no jump along the contour.
        EXPECT_LE(std::abs(points[i].x - points[i - 1].x) + std::abs(points[i].y - points[i - 1].y), 2.0f);
    }
}

TEST(FillRegion, ARingGivesTheOuterContourThenTheInnerOne) {
    StreamBuilder stream;
    AddBox(stream, 10, 10, 60, 40);
    AddBox(stream, 25, 20, 45, 30);
    const std::vector<tagPOINTF> points = Search(stream, 15, 25);
    // The outer contour takes 154 entries as in the plain box. Round the inner box, only cells
    // touching ink with a side belong to the rim: 2 * (21 + 11) = 64, plus the repeated point and
    // the break, gives 66 and a total of 220.
    ASSERT_EQ(points.size(), 220u);
    EXPECT_EQ(BreaksOf(points), (std::vector<size_t>{153, 219}));
    // The scan goes by columns, and (24, 19) touches the inner box at a corner only, so the
    // contour starts at (24, 20).
    ExpectPoint(points, 154, 24, 20);
}

TEST(FillRegion, OpenOrEmptyAreasGiveNothing) {
    StreamBuilder open;
    open.Add(LineBytes({10, 10}, {60, 10}));
    open.Add(LineBytes({60, 10}, {60, 40}));
    open.Add(LineBytes({60, 40}, {10, 40}));
    StreamBuilder closed;
    AddBox(closed, 10, 10, 60, 40);
    StreamBuilder level;
    level.Add(LineBytes({10, 10}, {60, 10}));
    // These cases end at different steps: the open side lets the flood reach the grid's edge, no
    // element and a level line give no window, and the last three clicks fall outside the grid
    // made from the box.
    struct Case {
        const char* name;
        const StreamBuilder* stream;
        float x, y;
    } cases[] = {
        {"open side", &open, 30, 25},        {"no element", nullptr, 30, 25},
        {"one level line", &level, 30, 10},  {"above the box", &closed, 30, 5},
        {"left of the box", &closed, 5, 25}, {"outside the closed box", &closed, 70, 25},
    };
    const StreamBuilder empty;
    for (const Case& c : cases) {
        ToolState state;
        // Set beforehand, so that a search which finds nothing can be seen to leave the phase
        // alone.
        state.actionPhase = PhaseNone;
        EXPECT_TRUE(Search(c.stream ? *c.stream : empty, c.x, c.y, &state).empty()) << c.name;
        EXPECT_EQ(state.actionPhase, PhaseNone) << c.name;
    }
}

TEST(FillRegion, LargeDrawingsAreSearchedInAWindowAroundTheClick) {
    // An axis is cut when it is longer than 1500 and the box is too large; the window then spans
    // 1500 with the click in the middle, moved to stay within the box. For a box of 3000, a click
    // at 1500 starts at 750, one at 100 is held at 0, and one at 2950 at 3000 - 1500 = 1500. Two
    // more cells are added to the span, hence 1502.
    struct Case {
        tagPOINTF min, max;
        int32_t cx, cy;
        int64_t x0, y0;
        int32_t w, h;
    } cases[] = {
        {{0, 0}, {3000, 3000}, 1500, 1500, 750, 750, 1502, 1502},
        {{0, 0}, {3000, 3000}, 100, 1500, 0, 750, 1502, 1502},
        {{0, 0}, {3000, 3000}, 2950, 2950, 1500, 1500, 1502, 1502},
        {{0, 0}, {1500, 1500}, 10, 10, 0, 0, 1502, 1502},      // area exactly 2,250,000: whole
        {{0, 0}, {2200, 900}, 10, 10, 0, 0, 2202, 902},        // area below it: whole
        {{0, 0}, {3000, 1000}, 1500, 500, 750, 0, 1502, 1002}, // only the long axis windowed
        {{0, 0}, {1000, 3000}, 500, 1500, 0, 750, 1002, 1502},
        // A thin box millions of units long would need millions of cells: its long axis is windowed.
        {{0, 0}, {100000000, 0.01f}, 50, 1, 0, 0, 1502, 2},
    };
    for (const Case& c : cases) {
        const std::optional<FillWindow> w = ChooseFillWindow(c.min, c.max, c.cx, c.cy);
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(w->x0, c.x0) << c.max.x << " " << c.cx;
        EXPECT_EQ(w->y0, c.y0) << c.max.y << " " << c.cy;
        EXPECT_EQ(w->width, c.w) << c.max.x;
        EXPECT_EQ(w->height, c.h) << c.max.y;
    }
    // The inverted start box and a box without height both give no window.
    EXPECT_FALSE(ChooseFillWindow({900000, 900000}, {0, 0}, 0, 0).has_value());
    EXPECT_FALSE(ChooseFillWindow({10, 10}, {60, 10}, 0, 0).has_value());
}

TEST(FillRegion, AShapeFillsOnlyWhenItLiesInsideTheWindow) {
    StreamBuilder inside;
    AddBox(inside, 0, 0, 3000, 3000);
    AddBox(inside, 1400, 1400, 1600, 1600);
    const std::vector<tagPOINTF> points = Search(inside, 1500, 1500);
    // The small box lies inside the window, which starts at 750. It leaves 199 by 199 free cells:
    // 4 * 199 - 4 = 792 border cells, and two more entries.
    ASSERT_EQ(points.size(), 794u);
    ExpectPoint(points, 0, 1401, 1401);

    StreamBuilder beyond;
    AddBox(beyond, 0, 0, 3000, 3000);
    AddBox(beyond, 700, 700, 2300, 2300);
    // The sides at 700 and 2300 are beyond the window, so the flood meets the grid's edge and the
    // area counts as open although the shape is closed.
    EXPECT_TRUE(Search(beyond, 1500, 1500).empty());

    StreamBuilder whole;
    AddBox(whole, 0, 0, 2200, 900);
    whole.Add(Rectangle(100, 100, 2100, 800));
    // An area of 2200 * 900 = 1,980,000 is searched whole, so a shape wider than 1500 still fills:
    // 2 * (1999 + 699) - 4 + 2 = 5394.
    EXPECT_EQ(Search(whole, 1000, 400).size(), 5394u);
}

TEST(FillRegion, TheSmallestAcceptedContourHasTenPoints) {
    StreamBuilder square;
    AddBox(square, 0, 0, 4, 4);
    // Three by three free cells have a border of 8, and with the repeated point and the break that
    // is 10. The next smaller box has 4 + 2 = 6 and is refused.
    EXPECT_EQ(Search(square, 2, 2).size(), 10u);
    StreamBuilder smaller;
    AddBox(smaller, 0, 0, 3, 3);
    EXPECT_TRUE(Search(smaller, 1, 1).empty());
}

TEST(FillRegion, AFilledCircleIsCutOnlyByTheLinesDrawnAfterIt) {
    // Record order matters here: the horizontal line is added before the circle and so lies
    // beneath it, the vertical one after it. The pattern is the one thing the two drawings differ
    // in.
    const auto build = [](uint8_t pattern) {
        StreamBuilder stream;
        stream.Add(LineBytes({0, 100}, {200, 100})); // beneath the circle
        stream.Add(Circle({100, 100}, {100, 160}, pattern));
        stream.Add(LineBytes({100, 0}, {100, 200})); // on top of it
        return stream;
    };
    const std::vector<tagPOINTF> solid = Search(build(FillSolid), 120, 120);
    const std::vector<tagPOINTF> hollow = Search(build(FillNone), 120, 120);
    ASSERT_FALSE(solid.empty());
    ASSERT_FALSE(hollow.empty());
    // Cut by the vertical line only, the solid circle's right half runs from row 41 to row 159; the
    // hollow one is also cut by the horizontal line.
    const auto maxY = [](const std::vector<tagPOINTF>& points) {
        float y = 0;
        for (const tagPOINTF& p : points) {
            // A break is a marker and not a place in the drawing, so it must stay out of the
            // extremes.
            if (!IsFillContourBreak(p)) {
                y = std::max(y, p.y);
            }
        }
        return y;
    };
    const auto minY = [](const std::vector<tagPOINTF>& points) {
        float y = 1e9f;
        for (const tagPOINTF& p : points) {
            if (!IsFillContourBreak(p)) {
                y = std::min(y, p.y);
            }
        }
        return y;
    };
    EXPECT_LT(minY(solid), 100.0f);
    EXPECT_GT(minY(hollow), 100.0f);
    EXPECT_GT(maxY(solid), 150.0f);
}

TEST(FillRegion, OneCellContourClosesOnItself) {
    // Rim cells by hand: an isolated rim cell with ink on its sides qualifies by a rim neighbour, and
    // a contour that cannot step closes at once.
    FillSearchGrid grid(7, 7);
    grid.Set(3, 3, CellRim);
    grid.Set(4, 3, CellRim);
    CList<ZPPOINT> output(10);
    // Called on hand-set cells, without flood or thinning before it, to reach a case that is hard
    // to draw.
    TraceContours(&grid, &output);
    // (3, 3) has a rim neighbour but no ink along the step: it closes alone as s, s, marker, and
    // (4, 3), with no rim neighbour left, is dropped.
    ASSERT_EQ(output.GetCount(), 3);
    POSITION pos = output.GetHeadPosition();
    const ZPPOINT a = output.GetNext(pos), b = output.GetNext(pos), m = output.GetNext(pos);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(b.x, 3);
    EXPECT_EQ(m.x, ContourBreakCell.x);
}

TEST(FillRegion, DiagonalSidesAreTracedAlongTheirInk) {
    StreamBuilder triangle;
    triangle.Add(LineBytes({10, 10}, {60, 10}));
    triangle.Add(LineBytes({60, 10}, {10, 60}));
    triangle.Add(LineBytes({10, 60}, {10, 10}));
    const std::vector<tagPOINTF> points = Search(triangle, 20, 20);
    ASSERT_GE(points.size(), 10u);
    const std::vector<size_t> breaks = BreaksOf(points);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0], points.size() - 1);
    // The last entry is the break, so the loop stops before it. One unit on each axis allows
    // diagonal steps, which a sloping side needs.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_LE(std::abs(points[i].x - points[i - 1].x), 1.0f) << i;
        EXPECT_LE(std::abs(points[i].y - points[i - 1].y), 1.0f) << i;
    }
}

TEST(FillRegion, FarOffCoordinatesStayBounded) {
    // A line 10^8 units long beside a click: a grid of 1502 by 2, found empty.
    StreamBuilder thin;
    thin.Add(LineBytes({0, 0}, {100000000, 0.01f}));
    EXPECT_TRUE(Search(thin, 50, 1.5f).empty());
    StreamBuilder far;
    // These coordinates lie beyond the 32-bit integer range, so neither the click nor the window
    // may rely on plain int arithmetic.
    far.Add(LineBytes({3e9f, 0}, {3.1e9f, 0.01f}));
    EXPECT_TRUE(Search(far, 3.05e9f, 0).empty());
    // A square next to a line two thousand million units long on both sides.
    StreamBuilder wide;
    AddBox(wide, 0, 0, 40, 40);
    // The line crosses the square at row 5, and the click at (20, 20) is in the part below it. The
    // box is 2,000,000,000 wide, so the square is found only because the window is placed round
    // the click.
    wide.Add(LineBytes({-1e9f, 5}, {1e9f, 5}));
    ToolState state;
    Search(wide, 20, 20, &state);
    EXPECT_EQ(state.actionPhase, PhaseRunning);
}

// The search as written out step by step: the linked work-list flood that returns to the head of
// its list, and a fresh scan from cell (0, 0) for every contour's start. The search proper may
// flood in any order and resume its scan; its answer must be the same.
namespace literal {

// Floods through side neighbours from start and collects the flooded cells that touch ink. Returns
// false as soon as a cell on the grid's outer ring is reached, since the area is then open; the
// grid is left partly flooded and the caller drops it. The start cell's own content is not tested.
bool Flood(FillSearchGrid* g, ZPPOINT start, std::vector<ZPPOINT>* rim) {
    std::list<ZPPOINT> work{start};
    const auto ring = [&](ZPPOINT c) {
        return c.x == 0 || c.y == 0 || c.x == g->Width() - 1 || c.y == g->Height() - 1;
    };
    const auto inkBeside = [&](ZPPOINT c) {
        return g->At(c.x + 1, c.y) == CellInk || g->At(c.x - 1, c.y) == CellInk ||
               g->At(c.x, c.y + 1) == CellInk || g->At(c.x, c.y - 1) == CellInk;
    };
    auto pos = work.begin();
    while (pos != work.end()) {
        const ZPPOINT c = *pos;
        auto entry = pos++;
        // Second visit to a cell. It can be listed twice when two neighbours append it before it
        // is flooded, so rim may hold duplicates; they do no harm, as marking a cell twice changes
        // nothing.
        if (g->At(c.x, c.y) == CellFlooded) {
            if (inkBeside(c)) {
                rim->push_back(c);
            }
            work.erase(entry);
            pos = work.begin();
            continue;
        }
        // Tested before the neighbours are read, which keeps the four reads below inside the grid.
        if (ring(c)) {
            return false;
        }
        g->Set(c.x, c.y, CellFlooded);
        int counted = 0;
        bool appended = false;
        const ZPPOINT around[4] = {{c.x - 1, c.y}, {c.x, c.y - 1}, {c.x + 1, c.y}, {c.x, c.y + 1}};
        for (const ZPPOINT n : around) {
            const uint8_t v = g->At(n.x, n.y);
            if (v == CellEmpty) {
                work.push_back(n);
                appended = true;
            }
            counted += v == CellEmpty || v == CellFlooded ? 1 : 0;
        }
        // Four open neighbours mean there is no ink beside the cell, so it cannot be rim and
        // leaves the list at once.
        if (counted == 4) {
            work.erase(entry);
            pos = work.begin();
        } else if (appended) {
            // Visits the same cell again; it now counts as flooded, so the branch above files it
            // as rim if it touches ink and goes back to the head.
            pos = entry;
        }
    }
    // Cells that had ink beside them and nothing to append stayed in the list; those not visited a
    // second time are collected here.
    for (const ZPPOINT c : work) {
        if (inkBeside(c)) {
            rim->push_back(c);
        }
    }
    return true;
}

// Side steps come before diagonal ones, and the first that passes is taken, so the order decides
// the contour's direction. In a box, tracing from the corner with the smallest x and y, left and
// up are barred and the walk sets off to the right.
constexpr ZPPOINT kSteps[8] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

bool Rim(const FillSearchGrid& g, int x, int y) {
    return g.Contains(x, y) && g.At(x, y) == CellRim;
}
bool Ink(const FillSearchGrid& g, int x, int y) {
    return g.Contains(x, y) && g.At(x, y) == CellInk;
}
// Tells whether the trace may step from c. The target has to be a rim cell, and a diagonal step is
// barred when both cells beside it are ink, as it would slip through a closed corner. The inkTest
// flag adds the stricter check that is used while walking but not when choosing a start.
bool Passes(const FillSearchGrid& g, ZPPOINT c, ZPPOINT step, bool inkTest) {
    const ZPPOINT n{c.x + step.x, c.y + step.y};
    if (!Rim(g, n.x, n.y)) {
        return false;
    }
    if (step.x != 0 && step.y != 0 && Ink(g, c.x + step.x, c.y) && Ink(g, c.x, c.y + step.y)) {
        return false;
    }
    return !inkTest || IsDiagonalGap(c, n, g);
}

// Turns the rim cells into closed contours, each followed by its first point and a break. Visited
// cells are emptied, and each round clears at least its start cell, so the loop ends once no rim
// is left. Contours that cannot be closed are dropped, and their cells stay cleared.
void Trace(FillSearchGrid* g, std::vector<ZPPOINT>* out) {
    for (;;) {
        std::optional<ZPPOINT> s;
        for (int i = 0; i < g->Width() && !s; ++i) {
            for (int j = 0; j < g->Height() && !s; ++j) {
                if (g->At(i, j) == CellRim) {
                    s = ZPPOINT{i, j};
                }
            }
        }
        if (!s) {
            return;
        }
        bool qualifies = false;
        for (const ZPPOINT step : kSteps) {
            qualifies |= Passes(*g, *s, step, false);
        }
        // Cleared even when the start does not qualify; otherwise the next scan would find the
        // same cell for ever.
        g->Set(s->x, s->y, CellEmpty);
        if (!qualifies) {
            continue;
        }
        std::vector<ZPPOINT> contour{*s};
        ZPPOINT c = *s;
        const auto near = [](ZPPOINT a, ZPPOINT b) {
            return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
        };
        bool closed = false;
        while (!contour.empty()) {
            // Walks greedily until no step passes, then restarts the step list from each new cell
            // so that side steps keep their precedence.
            for (bool stepped = true; stepped;) {
                stepped = false;
                for (const ZPPOINT step : kSteps) {
                    if (Passes(*g, c, step, true)) {
                        c = {c.x + step.x, c.y + step.y};
                        contour.push_back(c);
                        g->Set(c.x, c.y, CellEmpty);
                        stepped = true;
                        break;
                    }
                }
            }
            const ZPPOINT f = contour.front();
            closed = near(c, f);
            // The end may also meet the run of opening points that are still next to the first
            // one, since the walk can pass close by its start without touching it. A contour of
            // one cell is near itself and closes at once.
            for (size_t k = 1; !closed && k < contour.size() && near(contour[k], f); ++k) {
                closed = near(c, contour[k]);
            }
            if (closed) {
                break;
            }
            bool resumed = false;
            // Dead end: points are taken back until one has another step to offer, and the walk
            // goes on from there. If none has, the contour becomes empty and nothing is written.
            while (!contour.empty() && !resumed) {
                for (const ZPPOINT step : kSteps) {
                    resumed |= Passes(*g, contour.back(), step, true);
                }
                if (resumed) {
                    c = contour.back();
                } else {
                    contour.pop_back();
                }
            }
        }
        if (closed) {
            out->insert(out->end(), contour.begin(), contour.end());
            out->push_back(contour.front());
            out->push_back(ContourBreakCell);
        }
    }
}

// Follows the same stages as the search under test, with its window, raster and thinning
// functions; flood and trace alone are written anew, so a difference points to those two. An empty
// result stands for no region.
std::vector<tagPOINTF> Search(const StreamBuilder& stream, float x, float y) {
    MeasuringDC measure;
    auto store = stream.File();
    CMemFile copy(1024);
    if (!CopyCompactedDocument(store.get(), &copy)) {
        return {};
    }
    tagPOINTF min{900000.0f, 900000.0f}, max{0.0f, 0.0f};
    StreamBounds(&min, &max, Scale96, Scale96, &copy, &measure.dc);
    const int32_t cx = TruncateToInt(x), cy = TruncateToInt(y);
    const std::optional<FillWindow> w = ChooseFillWindow(min, max, cx, cy);
    if (!w) {
        return {};
    }
    FillSearchGrid grid(w->width, w->height);
    // The origin is 64-bit, so the difference is taken wide and narrowed afterwards; the Contains
    // test below must come before the flood reads the cell.
    const ZPPOINT click{static_cast<int32_t>(cx - w->x0), static_cast<int32_t>(cy - w->y0)};
    if (!grid.Contains(click.x, click.y) ||
        !RasterizeRecords(cx, cy, w->x0, w->y0, &grid, Scale96, Scale96, &measure.dc, &copy)) {
        return {};
    }
    std::vector<ZPPOINT> rim;
    if (!Flood(&grid, click, &rim)) {
        return {};
    }
    // Marked once the flood is over, because the flood recognises its own cells by CellFlooded and
    // a rim mark set earlier would look like a barrier.
    for (const ZPPOINT c : rim) {
        grid.Set(c.x, c.y, CellRim);
    }
    ThinBoundary(&grid);
    std::vector<ZPPOINT> out;
    Trace(&grid, &out);
    if (out.size() < 10) {
        return {};
    }
    std::vector<tagPOINTF> points;
    for (const ZPPOINT c : out) {
        // Cells go back to drawing units by adding the window's origin; a break is replaced by its
        // point form and must not be shifted.
        points.push_back(c.x == ContourBreakCell.x && c.y == ContourBreakCell.y
                             ? FillContourBreak
                             : tagPOINTF{static_cast<float>(w->x0 + c.x), static_cast<float>(w->y0 + c.y)});
    }
    return points;
}

} // namespace literal

// Random drawings of lines, circles, rounded rectangles, Bezier curves, points and freehand lines
// inside a frame; `width` beyond 1500 makes the search window its drawing, leaving elements outside.
int CompareWithLiteralSearch(float width, float height, int drawings, int elements, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> atX(0.0f, width), atY(0.0f, height);
    std::uniform_int_distribution<int> kind(0, 5);
    int found = 0;
    for (int drawing = 0; drawing < drawings; ++drawing) {
        StreamBuilder stream;
        AddBox(stream, 0, 0, width, height);
        for (int e = 0; e < elements; ++e) {
            const float x = atX(random), y = atY(random);
            // Second corners lie at most a quarter of the drawing away and are held inside the
            // frame, which keeps elements small enough to leave closed areas between them.
            const float x2 = std::min(width, x + atX(random) / 4), y2 = std::min(height, y + atY(random) / 4);
            switch (kind(random)) {
            case 0:
                stream.Add(LineBytes({x, y}, {x2, y2}));
                break;
            case 1:
                stream.Add(Circle({x, y}, {x + 20 + e, y}, e % 3 == 0 ? FillSolid : FillNone));
                break;
            case 2:
                stream.Add(Rectangle(x, y, x2, y2, 8, e % 2 ? FillNone : FillGrid));
                break;
            case 3:
                stream.Add(Bezier({{x, y}, {x2, y}, {x, y2}, {x2, y2}}));
                break;
            case 4:
                stream.Add(PointElement({x, y}));
                break;
            default:
                stream.Add(PointListBytes(ElementFreehand, {{x, y}, {x2, y}, {x2, y2}, {x, y}}));
                break;
            }
        }
        for (int click = 0; click < 4; ++click) {
            const float x = atX(random), y = atY(random);
            const std::vector<tagPOINTF> expected = literal::Search(stream, x, y);
            const std::vector<tagPOINTF> got = Search(stream, x, y);
            EXPECT_EQ(got.size(), expected.size()) << drawing << " " << x << " " << y;
            for (size_t k = 0; k < std::min(got.size(), expected.size()); ++k) {
                EXPECT_EQ(got[k].x, expected[k].x) << drawing << " point " << k;
                EXPECT_EQ(got[k].y, expected[k].y) << drawing << " point " << k;
                if (got[k].x != expected[k].x || got[k].y != expected[k].y) {
                    // Stops at the first differing point, since the rest of that contour would
                    // only repeat the failure.
                    return found;
                }
            }
            found += got.empty() ? 0 : 1;
        }
    }
    return found;
}

TEST(FillRegion, EqualsTheLiteralSearchOnRandomDrawings) {
    // The drawings are dense enough that most clicks find an area.
    EXPECT_GT(CompareWithLiteralSearch(300, 300, 60, 12, 20261219), 40);
    // An area of 2400 * 1200 is over the limit of 2,250,000, so here the long axis is windowed and
    // elements are cut at the grid's edge.
    EXPECT_GT(CompareWithLiteralSearch(2400, 1200, 6, 150, 7), 4);
}
