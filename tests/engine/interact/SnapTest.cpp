/*
 * Checks which point a mouse position snaps to, and how that point is marked on screen. Most tests
 * put records into a Snapper, move the cursor and compare the kind, point and record identity left
 * in its ToolState. The curve tests call the SnapTest functions directly with a CurveProbe, to
 * reach cases that key points would otherwise hide. The last tests draw the marker on a blank
 * surface and compare LineDDARange with the full LineDDA walk.
 */
#include "SnapFixtures.h"

#include "support/FeedbackFixture.h"

#include "engine/render/GeometryKernel.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The wanted outcome of one search. With SnapNothing the coordinates are placeholders and are not
// compared.
struct Expected {
    uint32_t kind;
    float x;
    float y;
};

void ExpectResult(const ToolState& ts, Expected e, const char* what) {
    EXPECT_EQ(ts.snapKind, e.kind) << what;
    // The point is compared only when the kind is right and something was hit, so a wrong kind
    // gives one failure instead of three.
    if (ts.snapKind == e.kind && e.kind != SnapNothing) {
        EXPECT_FLOAT_EQ(ts.snapPoint.x, e.x) << what;
        EXPECT_FLOAT_EQ(ts.snapPoint.y, e.y) << what;
    }
}

TEST(ObjectSnap, KeyPointToleranceAndSnapSwitch) {
    struct Case {
        const char* what;
        uint8_t snapOn;
        uint32_t armedTool;
        tagPOINTF cursor;
        Expected expected;
    } cases[] = {
        {"2 px right is exact", 1, 0, {102, 100}, {SnapKeyPoint, 100, 100}},
        {"2 px below is only near, reported at the point", 1, 0, {100, 102}, {SnapKeyPoint, 100, 100}},
        {"beyond the tolerance", 1, 0, {100, 109}, {SnapNothing, 0, 0}},
        {"snap off: the exact pixel", 0, 0, {100.7f, 100.2f}, {SnapKeyPoint, 100, 100}},
        {"snap off: one pixel off", 0, 0, {101, 100}, {SnapNothing, 0, 0}},
        {"fill tool: no tolerance, only the guides", 1, ElementFill, {102, 100}, {SnapAlignedBoth, 100, 100}},
    };
    // A fresh Snapper per case keeps a tolerance lowered by one search from affecting the next.
    for (const Case& c : cases) {
        Snapper s;
        s.Add(PointAt({100, 100}));
        s.ts.snapOn = c.snapOn;
        s.ts.armedTool = c.armedTool;
        s.Move(c.cursor.x, c.cursor.y);
        ExpectResult(s.ts, c.expected, c.what);
        // Only a key point hit is checked for its record here; the test of the alignment guides
        // covers what those leave in the same fields.
        if (c.expected.kind == SnapKeyPoint) {
            EXPECT_EQ(s.ts.snapElementKind, ElementPoint) << c.what;
            EXPECT_EQ(s.ts.snapHandle, 1u) << c.what;
            EXPECT_EQ(s.ts.snapRecordPos, s.stream.RecordOffset(0)) << c.what;
            EXPECT_EQ(s.ts.snapRecordLength, sizeof(PointRecord)) << c.what;
        }
    }
}

TEST(ObjectSnap, NearCandidateLowersTheToleranceToWholePixels) {
    // The later record is examined first: 5.6 sets the tolerance to 5, so 5.2 is no longer nearer.
    Snapper s;
    s.Add(PointAt({105.2f, 100})).Add(PointAt({105.6f, 100}));
    // The distances are 5.2 to record 0 and 5.6 to record 1, so a search that kept fractions would
    // end on record 0.
    s.Move(100, 100);
    ExpectResult(s.ts, {SnapKeyPoint, 105.6f, 100}, "first near candidate");
    EXPECT_EQ(s.ts.snapTolerance, 5u);
    EXPECT_EQ(s.ts.snapRecordPos, s.stream.RecordOffset(1));
}

TEST(ObjectSnap, TopmostRecordWinsAnExactTie) {
    Snapper s;
    // The third record lies far away. Without it, a search that simply named the last record would
    // pass as well.
    s.Add(PointAt({100, 100})).Add(PointAt({100, 100})).Add(PointAt({300, 300}));
    s.Move(101, 100);
    EXPECT_EQ(s.ts.snapRecordPos, s.stream.RecordOffset(1));
}

// A guide takes one coordinate from a key point and leaves the other to the cursor. For (98, 200),
// x is 2 pixels from 100 and becomes 100, while y is 100 away from both points and stays 200. For
// (101, 299), x comes from the first point and y from the second.
TEST(ObjectSnap, AlignmentGuidesWhileADrawingToolIsArmed) {
    struct Case {
        const char* what;
        uint8_t snapOn;
        uint32_t armedTool;
        tagPOINTF cursor;
        Expected expected;
    } cases[] = {
        {"x of a key point", 1, ElementLine, {98, 200}, {SnapAlignedVertical, 100, 200}},
        {"y of a key point, cursor x untruncated",
         1,
         ElementLine,
         {200.5f, 301.5f},
         {SnapAlignedHorizontal, 200.5f, 300}},
        {"both ways", 1, ElementLine, {101, 299}, {SnapAlignedBoth, 100, 300}},
        {"snap off still aligns", 0, ElementLine, {98, 200}, {SnapAlignedVertical, 100, 200}},
        {"no tool, no guides", 1, 0, {98, 200}, {SnapNothing, 0, 0}},
        {"3 px is not aligned", 1, ElementLine, {97, 200}, {SnapNothing, 0, 0}},
    };
    for (const Case& c : cases) {
        Snapper s;
        s.Add(PointAt({100, 100})).Add(PointAt({300, 300}));
        s.ts.snapOn = c.snapOn;
        s.ts.armedTool = c.armedTool;
        // A planted value: neither a guide nor a miss belongs to a record, so the search must
        // leave this position untouched. Element kind and handle, by contrast, must read 0.
        s.ts.snapRecordPos = 12345;
        s.Move(c.cursor.x, c.cursor.y);
        ExpectResult(s.ts, c.expected, c.what);
        EXPECT_EQ(s.ts.snapElementKind, 0u) << c.what;
        EXPECT_EQ(s.ts.snapHandle, 0u) << c.what;
        EXPECT_EQ(s.ts.snapRecordPos, 12345u) << c.what;
    }
}

TEST(ObjectSnap, SelectedElementBeneathAFilledCircleWinsOnlyWhenExact) {
    Snapper s;
    s.Add(PointAt({100, 100}, StateSelected)).Add(CircleAt({120, 100}, {170, 100}, FillSolid));
    // The count of selected elements is kept apart from the state byte in the record, so the test
    // has to set both.
    s.ts.selectedCount = 1;
    // The cursor is 19 units from the circle's centre and well within its radius of 50. The circle
    // lies on top and would answer SnapInside, yet the selected point only 1 pixel away takes
    // precedence.
    s.Move(101, 100);
    ExpectResult(s.ts, {SnapKeyPoint, 100, 100}, "exact on the selected point");
    EXPECT_EQ(s.ts.snapRecordPos, s.stream.RecordOffset(0));
    EXPECT_EQ(s.ts.snapElementKind, ElementPoint);

    // At 4 pixels the point is still within reach but no longer exact, so the filled circle above
    // it keeps the hit.
    s.Move(100, 104);
    ExpectResult(s.ts, {SnapInside, 100, 104}, "near the selected point stays inside the circle");
    EXPECT_EQ(s.ts.snapRecordPos, s.stream.RecordOffset(1));
    EXPECT_EQ(s.ts.snapElementKind, ElementCircle);
}

TEST(ObjectSnap, BasePointOfAMoveIsNotOffered) {
    struct Case {
        tagPOINTF cursor;
        Expected expected;
    } cases[] = {
        {{101, 100}, {SnapNothing, 0, 0}},
        {{92, 107}, {SnapNothing, 0, 0}},
        {{108, 100}, {SnapKeyPoint, 112, 100}}, // right edge of the square left out
        {{110, 100}, {SnapKeyPoint, 112, 100}},
    };
    for (const Case& c : cases) {
        Snapper s;
        s.Add(PointAt({100, 100})).Add(PointAt({112, 100}));
        s.ts.transformCommand = TransformMoveByPoints;
        s.ts.actionPhase = PhaseRunning;
        // The base point coincides with the first record. At (101, 100) that record is 1 pixel
        // away and still nothing is reported; at (110, 100) the other record, 2 pixels away, is
        // offered as usual.
        s.ts.points[0] = {100, 100};
        s.Move(c.cursor.x, c.cursor.y);
        ExpectResult(s.ts, c.expected, "move base point");
    }
}

// Distances are judged in screen pixels, but the answer must carry the record's own coordinates. A
// result left in pixels would read (200, 100) at zoom 2 instead of (100, 50).
TEST(ObjectSnap, ResultIsInDocumentUnitsAtAnyZoom) {
    Snapper s;
    s.Add(PointAt({100, 50}));
    s.Move(101, 50, 2.0); // screen (202, 100), two pixels from (200, 100)
    ExpectResult(s.ts, {SnapKeyPoint, 100, 50}, "zoom 2");
    s.Move(101, 50, 1.0 / 3.0); // a third of a pixel at this zoom
    ExpectResult(s.ts, {SnapKeyPoint, 100, 50}, "zoom 1/3");
}

TEST(ObjectSnap, StreamWithBytesAfterItsEndRecordGetsNoSnap) {
    Snapper s;
    s.Add(PointAt({100, 100}));
    // Move would build a well-formed stream, so the bytes are assembled here by hand and the
    // search is called directly.
    Bytes bytes = s.stream.Build();
    bytes.push_back(0);
    auto store = MemFileOf(bytes);
    // A planted value that no search would leave behind by itself. Finding it unchanged shows that
    // the stream was refused before the tolerance was set up.
    s.ts.snapTolerance = 77;
    UpdateSnapPoint(100, 100, 1.0, Scale96, Scale96, store.get(), &s.dc, &s.ts);
    EXPECT_EQ(s.ts.snapKind, SnapNothing);
    EXPECT_EQ(s.ts.snapTolerance, 77u);
}

TEST(ObjectSnap, RecordPositionIsTheStoreOffsetBehindATrailingBlock) {
    Snapper s;
    s.stream.Trailing("trailing block bytes");
    s.Add(PointAt({100, 100}))
        .Add(CircleAt({200, 100}, {210, 100}, FillNone, StateSelected))
        .Add(PointAt({300, 100}));
    s.Move(201, 100);
    ASSERT_EQ(s.ts.snapKind, SnapKeyPoint);
    EXPECT_EQ(s.ts.snapRecordPos, s.stream.RecordOffset(1));
    EXPECT_EQ(s.ts.snapRecordLength, sizeof(CircleRecord));

    // The store used by Move is gone by now. A second one built from the same stream has the same
    // layout, so the offsets kept in ts still fit it.
    std::unique_ptr<CMemFile> store = s.stream.File();
    EXPECT_EQ(GetSnappedElementStatus(store.get(), &s.ts), SnapStatusSelected);
    // The status query leaves the file positioned at the start of the record, not behind what it
    // has read.
    EXPECT_EQ(store->GetPosition(), s.stream.RecordOffset(1));
    // Offset of the state byte within the store: the start of the record plus the place of the
    // field in its header.
    const ULONGLONG stateAt = s.stream.RecordOffset(1) + offsetof(ElementHeader, state);
    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the second one follows it.
    for (auto [state, status] :
         {std::pair{StateNormal, SnapStatusUnselected}, {StateDeleted, SnapStatusNone}}) {
        store->Seek(static_cast<LONGLONG>(stateAt), CFile::begin);
        // Overwrites just the state byte in place. The status has to change with it, which shows
        // that it is read from the store on each call and not remembered from the search.
        store->Write(&state, 1);
        EXPECT_EQ(GetSnappedElementStatus(store.get(), &s.ts), status);
    }
    // Only 8 bytes remain behind this position, while the two points of a circle alone take 16. A
    // position that no longer fits the store must give no status rather than a partly read record.
    s.ts.snapRecordPos = store->GetLength() - 8;
    EXPECT_EQ(GetSnappedElementStatus(store.get(), &s.ts), SnapStatusNone);
}

// With the distance taken as |dx| + |dy|, the pixels (6, 2) and (7, 3) are both 2 away from the
// cursor (6, 4): 0 + 2 and 1 + 1. The pixel reached first wins, so swapping the ends of the line
// changes the answer. Straight-line distance would give (7, 3) both times, 1.41 against 2.
TEST(ObjectSnap, LineWalkOrderDecidesTies) {
    struct Case {
        tagPOINTF from, to;
        Expected expected;
    } cases[] = {
        {{0, 0}, {50, 20}, {SnapOutline, 6, 2}},
        {{50, 20}, {0, 0}, {SnapOutline, 7, 3}},
    };
    for (const Case& c : cases) {
        Snapper s;
        s.Add(LineBytes(c.from, c.to));
        s.Move(6, 4);
        ExpectResult(s.ts, c.expected, "tie on a line");
        EXPECT_EQ(s.ts.snapElementKind, ElementLine);
    }
}

// The end (100, 0) is also a pixel of the outline, yet the cursor beside it gets the key point
// with its handle, 2 for the second end. Outline hits carry handle 0. Five pixels off the line is
// still a hit, nine is not.
TEST(ObjectSnap, LineKeyPointsAndOutline) {
    struct Case {
        tagPOINTF cursor;
        Expected expected;
        uint32_t handle;
    } cases[] = {
        {{100, 1}, {SnapKeyPoint, 100, 0}, 2},
        {{50, 1}, {SnapOutline, 50, 0}, 0},
        {{50, 5}, {SnapOutline, 50, 0}, 0},
        {{50, 9}, {SnapNothing, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Snapper s;
        s.Add(LineBytes({0, 0}, {100, 0}));
        s.Move(c.cursor.x, c.cursor.y);
        ExpectResult(s.ts, c.expected, "line");
        EXPECT_EQ(s.ts.snapHandle, c.handle);
    }
}

TEST(ObjectSnap, OutlineOfAnAbsurdLineIsSearchedWhereTheCursorIs) {
    Snapper s;
    // Each end fits a 32-bit integer, but their distance of 4.0e9 does not, so step counts need 64
    // bits. Visiting each of those steps for one mouse move would also take far too long, so the
    // walk must be confined to the stretch near the cursor.
    s.Add(LineBytes({-2.0e9f, 0}, {2.0e9f, 0}));
    s.Move(100, 3);
    ExpectResult(s.ts, {SnapOutline, 100, 0}, "line across the coordinate range");
}

// The cursors sit where a hit would appear if the bad coordinate were quietly replaced by a
// plausible number. With 0 for NaN the first line would pass through (50, 50), and with 100 for
// NaN the fill would be a square with its middle there.
TEST(ObjectSnap, ShapesWithoutFiniteCoordinatesOfferNothing) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* what;
        Bytes record;
        tagPOINTF cursor;
    } cases[] = {
        {"line from NaN", LineBytes({nan, nan}, {100, 100}), {50, 50}},
        {"line to infinity", LineBytes({0, 0}, {inf, 0}), {50, 0}},
        {"filled circle of NaN radius", CircleAt({100, 100}, {nan, 100}, FillSolid), {100, 120}},
        {"Bezier with a NaN control point", BezierOf({0, 0}, {nan, 5}, {100, 5}, {100, 0}), {50, 1}},
        {"fill with a NaN corner",
         FillOf({{0, 0}, {0, 100}, {nan, 100}, {100, 0}, FillContourBreak}, FillSolid),
         {50, 50}},
    };
    for (const Case& c : cases) {
        Snapper s;
        s.Add(c.record);
        s.Move(c.cursor.x, c.cursor.y);
        EXPECT_EQ(s.ts.snapKind, SnapNothing) << c.what;
    }
}

TEST(ObjectSnap, AbsurdCurvesEndAtTheFlatteningsCaps) {
    ToolState ts;
    // No UpdateSnapPoint runs before these direct calls, so the tolerance they read has to be set
    // here.
    ts.snapTolerance = SnapToleranceOn;
    uint64_t pos = 0;
    // The control points are finite but so far apart that subdividing down to pixel accuracy would
    // hardly end. The call must give up and report a miss.
    EXPECT_FALSE(SnapTestBezier(0, 0, 1.0e30f, -1.0e30f, -1.0e30f, 1.0e30f, 100, 0, 500, 500, &ts, &pos,
                                ElementBezier, 64));
    // Equal start and end angles mean a full circle, here with a radius of 1.0e9 around the
    // origin. Its outline is nowhere near the cursor at (5, 5), so a miss is also the right answer
    // geometrically.
    EXPECT_FALSE(SnapTestArc(0, 0, 1.0e9f, 0, 0, 5, 5, &ts, &pos, ElementCircle, 48));
    EXPECT_EQ(ts.snapKind, SnapNothing);
}

// ---- candidates by kind

struct HandleCase {
    // One cursor position with the kind and handle it should give. Handles number the key points
    // of an element from 1; 0 goes with hits that are not key points.
    const char* what;
    tagPOINTF cursor;
    uint32_t kind;
    uint32_t handle;
};

// Runs each case on its own Snapper holding just the one record, and checks kind and handle but
// not the snapped point. A record built with StateSelected needs a selectedCount of 1 to match.
void ExpectHandles(const Bytes& record, const std::vector<HandleCase>& cases, uint64_t selectedCount = 0) {
    for (const HandleCase& c : cases) {
        Snapper s;
        s.Add(record);
        s.ts.selectedCount = selectedCount;
        s.Move(c.cursor.x, c.cursor.y);
        EXPECT_EQ(s.ts.snapKind, c.kind) << c.what;
        EXPECT_EQ(s.ts.snapHandle, c.handle) << c.what;
    }
}

TEST(SnapCandidates, RectangleCornersAndRadiusHandles) {
    // Corners are numbered in stored order. The last two cursors are places where a selected
    // rectangle has radius handles, 20 units right of a corner: unselected, the one at (120, 100)
    // merely lies on the top edge and the one at (320, 200) is off the shape.
    ExpectHandles(RectangleOf(100, 100, 300, 200, FillNone),
                  {{"corner 1", {101, 100}, SnapKeyPoint, 1},
                   {"corner 2", {101, 200}, SnapKeyPoint, 2},
                   {"corner 3", {301, 200}, SnapKeyPoint, 3},
                   {"corner 4", {301, 100}, SnapKeyPoint, 4},
                   {"unselected: no radius handle", {120, 100}, SnapOutline, 0},
                   {"unselected: nothing right of corner 3", {320, 200}, SnapNothing, 0}});
    ExpectHandles(RectangleOf(100, 100, 300, 200, FillNone, StateSelected),
                  {{"radius handle 1", {120, 100}, SnapKeyPoint, 5},
                   {"radius handle 2", {120, 200}, SnapKeyPoint, 6},
                   {"radius handle 3", {320, 200}, SnapKeyPoint, 7},
                   {"radius handle 4", {320, 100}, SnapKeyPoint, 8},
                   {"corner 1 radius drag", {140, 100}, SnapKeyPoint, 9}},
                  1);
    // Corner 2 cannot be rounded: it has no radius handle, and corner 3's is still number 7.
    ExpectHandles(RectangleOf(100, 100, 300, 200, FillNone, StateSelected, {0, 0.5f, 0, 0}),
                  {{"no handle 6", {120, 200}, SnapOutline, 0}, {"handle 7", {320, 200}, SnapKeyPoint, 7}},
                  1);
}

TEST(SnapCandidates, RoundedCornerCentreOfASelectedRectangle) {
    Snapper s;
    s.Add(RectangleOf(100, 100, 300, 200, FillNone, StateSelected, {20, 0, 0, 0}));
    CornerRounding rounding{};
    // The expected centre comes from the geometry kernel itself, given corner 1 and its two
    // neighbours, corners 2 and 4. The search and the rounding must agree on it.
    ASSERT_EQ(RoundCorner(20, 100, 100, 100, 200, 300, 100, &rounding), 1);
    s.Move(rounding.centre.x + 1, rounding.centre.y);
    ExpectResult(s.ts, {SnapCornerCentre, rounding.centre.x, rounding.centre.y}, "centre of corner 1");
}

TEST(SnapCandidates, RectangleInsideDependsOnItsFill) {
    for (auto [pattern, kind] :
         {std::pair{FillNone, SnapNothing}, {FillSolid, SnapInside}, {FillGrid, SnapInside}}) {
        Snapper s;
        s.Add(RectangleOf(100, 100, 300, 200, pattern));
        // The middle is 50 pixels from the nearest edge, so neither outline nor corners can answer
        // and the fill pattern alone decides.
        s.Move(200, 150);
        ExpectResult(s.ts, {kind, 200, 150}, "rectangle inside");
    }
}

TEST(SnapCandidates, PointListKinds) {
    const std::vector<tagPOINTF> five{{100, 100}, {150, 120}, {200, 100}, {250, 120}, {300, 100}};
    // A freehand line offers only its two ends, so the fifth point has handle 2, not 5. A spline
    // offers each of its points, numbered as stored.
    ExpectHandles(PointListBytes(ElementFreehand, five),
                  {{"first", {101, 100}, SnapKeyPoint, 1},
                   {"last", {301, 100}, SnapKeyPoint, 2},
                   {"middle point is outline", {150, 120}, SnapOutline, 0}});
    ExpectHandles(PointListBytes(ElementSpline, {{100, 100}, {200, 150}, {300, 100}}),
                  {{"spline 1", {101, 100}, SnapKeyPoint, 1},
                   {"spline 2", {201, 150}, SnapKeyPoint, 2},
                   {"spline 3", {301, 100}, SnapKeyPoint, 3}});
    // The label anchor takes handle 1, which shifts the leader points to 2 and up. The empty label
    // keeps a text box from covering other hits.
    ExpectHandles(AnnotationOf({400, 100}, {{100, 300}, {200, 300}, {300, 350}}, ""),
                  {{"label anchor", {401, 100}, SnapKeyPoint, 1},
                   {"arrow point", {101, 300}, SnapKeyPoint, 2},
                   {"leader 2", {201, 300}, SnapKeyPoint, 3},
                   {"leader 3", {301, 350}, SnapKeyPoint, 4},
                   {"leader segment", {150, 301}, SnapOutline, 0}});
}

TEST(SnapCandidates, DimensionAndRayFigureKeyPoints) {
    const std::array<tagPOINTF, 6> dims{{{100, 100}, {100, 60}, {400, 100}, {400, 60}, {100, 70}, {400, 70}}};
    // Handles do not follow the stored order. After the label anchor come points[0] and points[2],
    // the measured points, then points[4] and points[5], the ends of the dimension line. points[1]
    // and points[3] end the extension lines and count only as outline.
    ExpectHandles(DimensionOf(dims, {250, 40}, ""),
                  {{"label anchor", {251, 40}, SnapKeyPoint, 1},
                   {"first measured point", {101, 100}, SnapKeyPoint, 2},
                   {"second measured point", {401, 100}, SnapKeyPoint, 3},
                   {"line start", {101, 70}, SnapKeyPoint, 4},
                   {"line end", {401, 70}, SnapKeyPoint, 5},
                   {"extension end is outline", {101, 60}, SnapOutline, 0}});
    ExpectHandles(RayFigureOf(StarPolygon, {200, 200}, {260, 200}, {230, 200}, 6),
                  {{"centre", {201, 200}, SnapKeyPoint, 1},
                   {"first radius", {261, 200}, SnapKeyPoint, 2},
                   {"second radius", {231, 200}, SnapKeyPoint, 3}});
    // Same points as before, but this subtype does not use the second radius. The spot at (230,
    // 200) lies on the ray from the centre to (260, 200), so it answers as outline.
    ExpectHandles(RayFigureOf(RaysOnly, {200, 200}, {260, 200}, {230, 200}, 6),
                  {{"rays: second radius point is only on a ray", {231, 200}, SnapOutline, 0}});
}

// CornersOf sets no fill, yet the middle counts as inside, where an unfilled rectangle gives
// nothing. Corners still take precedence over the inside.
TEST(SnapCandidates, PicturesAndPartFiguresAreAlwaysInside) {
    for (uint32_t kind : {ElementPicture, ElementPartFigure}) {
        ExpectHandles(CornersOf(kind, 100, 100, 300, 200),
                      {{"corner 3", {301, 200}, SnapKeyPoint, 3}, {"inside", {200, 150}, SnapInside, 0}});
    }
}

TEST(SnapCandidates, FillHoleIsOutside) {
    // Both contours run in the same direction, so a winding count would treat the inner square as
    // filled. It is a hole only when crossings are counted as odd or even: (120, 200) lies in one
    // contour, (200, 200) in two.
    const std::vector<tagPOINTF> contours{{100, 100}, {100, 300}, {300, 300}, {300, 100}, FillContourBreak,
                                          {150, 150}, {150, 250}, {250, 250}, {250, 150}, FillContourBreak};
    Snapper s;
    s.Add(FillOf(contours, FillSolid));
    s.Move(120, 200);
    ExpectResult(s.ts, {SnapInside, 120, 200}, "between the contours");
    s.Move(200, 200);
    EXPECT_EQ(s.ts.snapKind, SnapNothing) << "in the hole";
    Snapper unfilled;
    unfilled.Add(FillOf(contours, FillNone));
    unfilled.Move(120, 200);
    EXPECT_EQ(unfilled.ts.snapKind, SnapNothing) << "pattern 7";
}

// The right end of a label's line box on the DC, found by walking along the given row.
int32_t RightEndOfLabel(CDC& dc, const char* text, float anchorX, float anchorY, int32_t row) {
    // Must be the font the record builders store, and the DC must be the one the search measures
    // with; otherwise the box found here would differ from the one being tested.
    FontBlock font = LabelFont();
    // Stays -1 when the row never meets the text. The loop does not stop at the first miss, so the
    // result is the last hit within 400 pixels of the anchor.
    int32_t last = -1;
    for (int32_t x = TruncateToInt(anchorX); x < TruncateToInt(anchorX) + 400; ++x) {
        POINT cursor{x, row};
        if (HitTestText(&cursor, text, static_cast<uint32_t>(strlen(text)), FlipNone, anchorX, anchorY, &font,
                        1.0, Scale96, &dc)) {
            last = x;
        }
    }
    return last;
}

// The $ in the label is replaced by the number, so "A$" with 7 is measured as "A7". A box measured
// from the raw label would have another right end and fail at the edge pixels probed below.
TEST(SnapCandidates, NumberedPointLabelIsTheFormattedNumberRightOfThePoint) {
    for (auto [number, shown] : {std::pair{7u, "A7"}, {1234u, "A1234"}}) {
        Snapper s;
        s.Add(NumberedPointOf({100, 100}, "A$", number, 0));
        const int32_t row = 106;
        // The text is anchored at 104, 4 pixels right of the point at 100.
        const int32_t right = RightEndOfLabel(s.dc, shown, 104, 100, row);
        // Ensures that the probed edge is more than 20 pixels from the point, where the key point
        // cannot take the hit.
        ASSERT_GT(right, 120) << shown;
        s.Move(static_cast<float>(right), row);
        ExpectResult(s.ts, {SnapInside, static_cast<float>(right), row}, shown);
        EXPECT_EQ(s.ts.snapElementKind, ElementNumberedPoint);
        s.Move(static_cast<float>(right + 1), row);
        EXPECT_EQ(s.ts.snapKind, SnapNothing) << shown;
        // The box starts 5 pixels left of 104, so 98 is outside it.
        s.Move(97, row);
        EXPECT_EQ(s.ts.snapKind, SnapNothing) << shown;
    }
}

TEST(SnapCandidates, LabelOverALeaderPointTurnsItsHitIntoInside) {
    Snapper s;
    // The second leader point, (310, 108), lies within the box of the label anchored at (300,
    // 100). There the label wins and the hit becomes SnapInside, although the cursor is exactly on
    // a key point.
    s.Add(AnnotationOf({300, 100}, {{100, 300}, {310, 108}}, "Label"));
    s.Move(310, 108);
    ExpectResult(s.ts, {SnapInside, 310, 108}, "leader point in the label");
    s.Move(101, 300);
    ExpectResult(s.ts, {SnapKeyPoint, 100, 300}, "arrow point outside the label");
    EXPECT_EQ(s.ts.snapHandle, 2u);
}

TEST(SnapCandidates, DimensionLabelAndEmptyLabel) {
    const std::array<tagPOINTF, 6> dims{{{100, 100}, {100, 60}, {400, 100}, {400, 60}, {100, 70}, {400, 70}}};
    Snapper labelled;
    labelled.Add(DimensionOf(dims, {250, 140}, "300"));
    // The cursor is 5 right of and 8 below the anchor, too far for its key point, and well below
    // the dimension's lines. Only the text box can answer, which the same move over an empty label
    // confirms.
    labelled.Move(255, 148);
    ExpectResult(labelled.ts, {SnapInside, 255, 148}, "dimension label");
    Snapper empty;
    empty.Add(DimensionOf(dims, {250, 140}, ""));
    empty.Move(255, 148);
    EXPECT_EQ(empty.ts.snapKind, SnapNothing);
}

// ---- curve walks

struct CurveProbe {
    ToolState ts;
    uint64_t pos = 99;
    // The curve functions take their tolerance from ts, so it has to be set before they are called
    // directly.
    CurveProbe() { ts.snapTolerance = SnapToleranceOn; }
};

TEST(CurveSnap, ArcsAndCircles) {
    const auto fullTurn = static_cast<float>(2.0 * PI);
    struct Case {
        const char* what;
        float radius, start, end;
        tagPOINTF cursor;
        bool hit;
    } cases[] = {
        {"equal angles walk the full circle", 50, 1.0f, 1.0f, {150, 200}, true},
        {"a short arc does not reach the far side", 50, 1.0f, 1.5f, {150, 200}, false},
        {"the short arc itself",
         50,
         1.0f,
         1.5f,
         {200 + 50 * std::cos(1.2f), 200 - 50 * std::sin(1.2f)},
         true},
        {"radius 0 has no outline", 0, 0, fullTurn, {200, 200}, false},
        {"negative radius has no outline", -50, 0, fullTurn, {250, 200}, false},
    };
    for (const Case& c : cases) {
        CurveProbe p;
        EXPECT_EQ(SnapTestArc(200, 200, c.radius, c.start, c.end, TruncateToInt(c.cursor.x),
                              TruncateToInt(c.cursor.y), &p.ts, &p.pos, ElementArc, 56),
                  c.hit)
            << c.what;
        // A miss must also leave the kind alone, not just return false.
        if (!c.hit) {
            EXPECT_EQ(p.ts.snapKind, SnapNothing) << c.what;
        }
    }
    // The circle element keeps its centre as a key point.
    ExpectHandles(CircleAt({100, 100}, {100, 100}, FillNone),
                  {{"centre of radius 0", {100, 100}, SnapKeyPoint, 1}});
}

TEST(CurveSnap, BezierCurves) {
    CurveProbe closed;
    // The cursor is exactly on the curve: at its middle, x is (100 + 3 * 150 + 3 * 250 + 100) / 8
    // = 175 and y is (100 + 3 * 200 + 3 * 200 + 100) / 8 = 175. The miss therefore comes from the
    // equal ends, not from distance.
    EXPECT_FALSE(SnapTestBezier(100, 100, 150, 200, 250, 200, 100, 100, 175, 175, &closed.ts, &closed.pos,
                                ElementBezier, 64));
    EXPECT_EQ(closed.ts.snapKind, SnapNothing) << "a curve ending at its start offers no outline";
    CurveProbe straight;
    EXPECT_TRUE(
        SnapTestBezier(0, 0, 33, 0, 66, 0, 100, 0, 50, 1, &straight.ts, &straight.pos, ElementBezier, 64));
    EXPECT_EQ(straight.ts.snapKind, SnapOutline);
    EXPECT_FLOAT_EQ(straight.ts.snapPoint.x, 50);
    EXPECT_FLOAT_EQ(straight.ts.snapPoint.y, 0);
    // The key points of the closed curve remain.
    ExpectHandles(
        BezierOf({100, 100}, {150, 200}, {250, 200}, {100, 100}),
        {{"end equals start", {175, 175}, SnapNothing, 0}, {"control 2", {251, 200}, SnapKeyPoint, 3}});
}

// The first two points span the long axis from (100, 200) to (300, 200), and the third, (200,
// 150), picks the upper side. The mirrored spot (200, 250) belongs to the outline only when the
// full flag is set.
TEST(CurveSnap, HalfEllipseOffersOnlyItsSide) {
    struct Case {
        uint8_t full;
        tagPOINTF cursor;
        bool hit;
    } cases[] = {{0, {200, 150}, true}, {0, {200, 250}, false}, {1, {200, 250}, true}};
    for (const Case& c : cases) {
        CurveProbe p;
        EXPECT_EQ(SnapTestEllipse(100, 200, 300, 200, 200, 150, c.full, TruncateToInt(c.cursor.x),
                                  TruncateToInt(c.cursor.y), &p.ts, &p.pos, ElementHalfEllipse, 56),
                  c.hit)
            << int(c.full) << " at " << c.cursor.y;
    }
}

TEST(CurveSnap, SplineOfOnePointHasNoOutline) {
    CurveProbe p;
    CList<tagPOINTF> one;
    one.AddTail({100, 100});
    // The cursor is right on the point, so a distance test would succeed; a single point simply
    // has no curve to walk.
    EXPECT_FALSE(SnapTestSpline(&one, 100, 100, &p.ts, &p.pos, ElementSpline, 44));
    EXPECT_EQ(p.ts.snapKind, SnapNothing);
}

TEST(CurveSnap, RayFigureCircles) {
    // With four rays, the 45 degree direction lies midway between two of them, so a hit there can
    // only come from a circle. Truncated, the spots are (235, 164) on the radius of 50 and (214,
    // 185) on the radius of 20.
    const int32_t diagonal = TruncateToInt(200 + 50 * std::cos(PI / 4));
    const int32_t diagonalUp = TruncateToInt(200 - 50 * std::sin(PI / 4));
    const int32_t inner = TruncateToInt(200 + 20 * std::cos(PI / 4));
    const int32_t innerUp = TruncateToInt(200 - 20 * std::sin(PI / 4));
    struct Case {
        const char* what;
        uint8_t subtype;
        int32_t x, y;
        bool hit;
    } cases[] = {
        {"rays only miss the diagonal", RaysOnly, diagonal, diagonalUp, false},
        {"rays with a circle: on the circle", RaysWithCircle, diagonal, diagonalUp, true},
        {"between circles: outer circle", RaysBetweenCircles, diagonal, diagonalUp, true},
        {"between circles: inner circle", RaysBetweenCircles, inner, innerUp, true},
        {"unknown subtype", 6, 250, 200, false},
    };
    for (const Case& c : cases) {
        CurveProbe p;
        EXPECT_EQ(SnapTestRayCircleFigure(200, 200, 250, 200, 220, 200, c.subtype, 4, c.x, c.y, &p.ts, &p.pos,
                                          ElementRayFigure, 56),
                  c.hit)
            << c.what;
    }
}

// ---- markers

TEST(SnapMarker, FiguresAtTheSnapPointAndErasedByASecondDraw) {
    // For each kind, pixels that must be drawn and pixels that must stay blank around a snap point
    // at (100, 100). The blank ones tell the figures apart, for instance a hollow key point mark
    // from the diagonal cross of an outline.
    struct Case {
        uint8_t kind;
        std::vector<POINT> inked;
        std::vector<POINT> clear;
    } cases[] = {
        {SnapKeyPoint, {{91, 100}, {110, 100}, {100, 91}, {100, 110}}, {{100, 100}, {95, 95}}},
        {SnapCornerCentre, {{91, 100}, {110, 100}}, {{100, 100}}},
        // The crossing is drawn twice, so XOR clears it again.
        {SnapOutline, {{95, 95}, {105, 105}, {105, 95}, {95, 105}}, {{100, 95}, {91, 100}}},
        {SnapInside, {{83, 100}, {117, 100}, {100, 83}, {100, 117}}, {{110, 110}, {80, 100}}},
        {SnapAlignedVertical, {{100, 1}, {100, 199}}, {{101, 50}, {50, 100}}},
        {SnapAlignedHorizontal, {{1, 100}, {199, 100}}, {{50, 101}, {100, 50}}},
        {SnapAlignedBoth, {{100, 1}, {1, 100}}, {{50, 50}}},
        {SnapNearKeyPoint, {}, {{100, 100}, {91, 100}}},
        {SnapNothing, {}, {{100, 100}}},
    };
    for (const Case& c : cases) {
        FeedbackSurface canvas(200, 200);
        CPen* before = canvas.dc.GetCurrentPen();
        DrawSnapMarker(c.kind, 100, 100, canvas.Dc());
        // A pen left selected would stay tied to the DC after the drawing. The cast to int prints
        // the kind as a number, since a uint8_t would be streamed as a character.
        EXPECT_EQ(canvas.dc.GetCurrentPen(), before) << int(c.kind);
        for (POINT p : c.inked) {
            EXPECT_TRUE(canvas.Inked(p.x, p.y)) << int(c.kind) << " at " << p.x << "," << p.y;
        }
        for (POINT p : c.clear) {
            EXPECT_FALSE(canvas.Inked(p.x, p.y)) << int(c.kind) << " at " << p.x << "," << p.y;
        }
        // The marker is removed by drawing it again, so the second call must touch exactly the
        // pixels of the first. One pixel more or less would remain as a trace on the canvas.
        DrawSnapMarker(c.kind, 100, 100, canvas.Dc());
        EXPECT_TRUE(canvas.IsBlank()) << int(c.kind) << ": " << canvas.InkedList();
    }
}

// ---- the platform's walk over a range of steps

TEST(LineWalk, RangeVisitsTheSameStepsAsTheWholeWalk) {
    struct Line {
        int x0, y0, x1, y1;
    } lines[] = {{0, 0, 50, 20}, {50, 20, 0, 0}, {3, 9, -4, -30}, {0, 0, 0, 0}, {-5, 7, 12, 7}};
    struct Range {
        int64_t first, last;
    } ranges[] = {{0, 5}, {3, 11}, {-4, 2}, {30, 1000}, {7, 7}};
    using Points = std::vector<std::pair<int, int>>;
    // The lambda captures nothing, so it converts to a plain callback pointer; the vector it fills
    // travels through the LPARAM.
    auto collect = [](int x, int y, LPARAM data) { reinterpret_cast<Points*>(data)->push_back({x, y}); };
    for (const Line& l : lines) {
        Points all;
        ASSERT_TRUE(LineDDA(l.x0, l.y0, l.x1, l.y1, collect, reinterpret_cast<LPARAM>(&all)));
        for (const Range& r : ranges) {
            Points part;
            ASSERT_TRUE(LineDDARange(l.x0, l.y0, l.x1, l.y1, r.first, r.last, collect,
                                     reinterpret_cast<LPARAM>(&part)));
            const auto size = static_cast<int64_t>(all.size());
            const int64_t from = std::clamp<int64_t>(r.first, 0, size);
            // Using from as the lower limit keeps the two iterators in order. On a walk of 17
            // steps, {30, 1000} makes both 17, which gives an empty list.
            const int64_t to = std::clamp<int64_t>(r.last, from, size);
            EXPECT_EQ(part, Points(all.begin() + from, all.begin() + to))
                << l.x0 << "," << l.y0 << " " << r.first;
        }
    }
    // Without a callback the call must report failure instead of walking.
    EXPECT_FALSE(LineDDARange(0, 0, 5, 5, 0, 5, nullptr, 0));
}

} // namespace
