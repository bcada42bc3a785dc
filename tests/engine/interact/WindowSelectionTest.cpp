#include "engine/interact/WindowSelection.h"
#include "Delvane.h"
#include "JournalEntries.h"
#include "RandomElements.h"
#include "engine/interact/SelectionState.h"
#include "engine/render/BoundsIndex.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/render/TextOutline.h"
#include "platform/base/Numbers.h"
#include "support/DamagedStreams.h"
#include "support/FeedbackFixture.h"
#include "support/RenderedStream.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct Box {
    int32_t left, top, right, bottom;
    Box Grown(int32_t by) const { return {left - by, top - by, right + by, bottom + by}; }
    Box Shifted(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// Which records of the stream a window around `box` selects, as their states after the call.
std::vector<uint8_t> SelectIn(const StreamBuilder& builder, size_t records, Box box,
                              CMemFile* journal = nullptr, CDC* dc = nullptr) {
    auto store = builder.File();
    FeedbackSurface surface(8, 8);
    SelectElementsInRect(store.get(), journal, TenthsMmPerPixel96, TenthsMmPerPixel96, box.left, box.top,
                         box.right, box.bottom, dc ? dc : surface.Dc());
    std::vector<uint8_t> states;
    for (size_t i = 0; i < records; ++i) {
        states.push_back(StateOf(*store, builder, i));
    }
    return states;
}

bool Selects(const Bytes& record, Box box) {
    StreamBuilder builder;
    builder.Add(record);
    return SelectIn(builder, 1, box)[0] == StateSelected;
}

Bytes Line(tagPOINTF a, tagPOINTF b) {
    return LineBytes(a, b);
}

Bytes ThreePoint(uint32_t kind, tagPOINTF a, tagPOINTF b, tagPOINTF c) {
    ThreePointRecord r{};
    r.points[0] = a;
    r.points[1] = b;
    r.points[2] = c;
    return RecordBytes(kind, r);
}

Bytes Circle(tagPOINTF centre, tagPOINTF rim) {
    CircleRecord r{};
    r.centre = centre;
    r.rim = rim;
    return RecordBytes(ElementCircle, r);
}

Bytes Bezier(tagPOINTF a, tagPOINTF b, tagPOINTF c, tagPOINTF d) {
    BezierRecord r{};
    r.points[0] = a;
    r.points[1] = b;
    r.points[2] = c;
    r.points[3] = d;
    return RecordBytes(ElementBezier, r);
}

Bytes RayFigure(uint8_t subtype, uint8_t rays, tagPOINTF centre, tagPOINTF q1, tagPOINTF q2 = {0, 0}) {
    RayFigureRecord r{};
    r.subtype = subtype;
    r.rayCount = rays;
    r.centre = centre;
    r.radius1 = q1;
    r.radius2 = q2;
    return RecordBytes(ElementRayFigure, r);
}

Bytes Annotation(const std::vector<tagPOINTF>& leader, tagPOINTF labelAnchor) {
    AnnotationRecord r{};
    std::strcpy(r.font.face, "Sans");
    r.font.size = 120;
    r.pointCount = static_cast<uint32_t>(leader.size());
    r.labelAnchor = labelAnchor;
    std::strcpy(r.label, "A$");
    return RecordBytes(ElementAnnotation, r, PointBytes(leader));
}

Bytes Text(tagPOINTF anchor, std::string_view text, int32_t angle, uint8_t flip) {
    Bytes record = TextBytes(anchor, text);
    WriteAt<int32_t>(record, offsetof(TextRecord, font) + offsetof(FontBlock, angle), angle);
    WriteAt<uint8_t>(record, offsetof(TextRecord, flip), flip);
    return record;
}

// The truncated extent of the text's plain (unflipped) line boxes.
Box PlainTextBox(tagPOINTF anchor, const std::string& text, int32_t angle, CDC* dc) {
    FontBlock font = ReadAt<TextRecord>(TextBytes(anchor, text), 0).font;
    font.angle = angle;
    CList<tagPOINTF> outline;
    float far[2] = {anchor.x, anchor.y};
    BuildTextOutline(anchor.x, anchor.y, text.c_str(), int32_t(text.size() + 1), 1, far, &font, &outline, 1.0,
                     TenthsMmPerPixel96, dc);
    EXPECT_FALSE(outline.IsEmpty());
    Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (POSITION pos = outline.GetHeadPosition(); pos;) {
        const tagPOINTF p = outline.GetNext(pos);
        box.left = std::min(box.left, TruncateToInt(p.x));
        box.top = std::min(box.top, TruncateToInt(p.y));
        box.right = std::max(box.right, TruncateToInt(p.x));
        box.bottom = std::max(box.bottom, TruncateToInt(p.y));
    }
    return box;
}

} // namespace

TEST(WindowRectangle, DrawnOnTheScrolledZoomedPageAndErasedByASecondDraw) {
    FeedbackSurface surface(200, 150, {-20, 10});
    FeedbackSurface reference(200, 150, {-20, 10});
    const float p0[2] = {10.5f, 40.0f};
    const float p1[2] = {50.0f, 12.25f};
    DrawSelectionRect(surface.Dc(), p0, p1, 30, 5, 2.0);
    // (10.5, 40) * 2 + (30, 5) = (51, 85); (50, 12.25) * 2 + (30, 5) = (130, 29.5)
    DrawPlainSegment(51, 85, 51, 29, reference.Dc());
    DrawPlainSegment(51, 29, 130, 29, reference.Dc());
    DrawPlainSegment(130, 29, 130, 85, reference.Dc());
    DrawPlainSegment(130, 85, 51, 85, reference.Dc());
    EXPECT_TRUE(surface.SameAs(reference)) << surface.InkedList();
    DrawSelectionRect(surface.Dc(), p0, p1, 30, 5, 2.0);
    EXPECT_TRUE(surface.IsBlank()) << surface.InkedList();
}

TEST(WindowFinish, AReleaseBelowThreeUnitsClearsAndFromThreeOnSelects) {
    struct Case {
        tagPOINTF p0, p1;
        uint8_t clickMode;
        std::vector<uint8_t> states;
        std::vector<SelectionEntry> entries;
    };
    // Record 0 selected beforehand; record 1 a point at (10, 10).
    const Case cases[] = {
        {{10, 10}, {11, 11}, 1, {0, 0}, {Entry(SelectionCleared, {0})}}, // sum 2: a click
        {{10, 10}, {12, 11}, 1, {1, 1}, {Entry(SelectionSet, {1})}},     // sum 3: a window
        {{11.9f, 10.5f}, {10.2f, 11.9f}, 1, {0, 0}, {Entry(SelectionCleared, {0})}},
        {{10, 10}, {10, 10}, 0, {1, 1}, {Entry(SelectionSet, {1})}}, // ended by a press or OK
    };
    for (const Case& c : cases) {
        PointRecord point{};
        point.point = {10, 10};
        StreamBuilder builder;
        builder.Add(SampleRecord(ElementLine, StateSelected)).Add(RecordBytes(ElementPoint, point));
        auto store = builder.File();
        CMemFile journal;
        FeedbackSurface surface(100, 100);
        ToolState ts;
        ts.toolCode = ToolWindowSelecting;
        ts.actionPhase = PhaseRunning;
        ts.selectedCount = 1;
        ts.points[0] = c.p0;
        ts.points[1] = c.p1;
        DrawSelectionRect(surface.Dc(), &c.p0.x, &c.p1.x, 3, 4, 1.5);

        const bool changed = FinishWindowSelection(surface.Dc(), &ts, 3, 4, 1.5, TenthsMmPerPixel96,
                                                   TenthsMmPerPixel96, c.clickMode, store.get(), &journal);
        EXPECT_TRUE(surface.IsBlank()) << surface.InkedList();
        EXPECT_EQ(StateOf(*store, builder, 0), c.states[0]);
        EXPECT_EQ(StateOf(*store, builder, 1), c.states[1]);
        EXPECT_EQ(SelectionEntries(journal), c.entries);
        EXPECT_EQ(ts.selectedCount, uint64_t(c.states[0] + c.states[1]));
        EXPECT_TRUE(changed);
        EXPECT_EQ(ts.toolCode, ToolIdle);
        EXPECT_EQ(ts.actionPhase, PhaseNone);
    }
}

TEST(WindowFinish, NothingInsideLeavesTheCountAndAnswersNoChange) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine, StateSelected));
    auto store = builder.File();
    ToolState ts;
    ts.selectedCount = 1;
    ts.points[0] = {500, 500};
    ts.points[1] = {600, 600};
    EXPECT_FALSE(FinishWindowSelection(nullptr, &ts, 0, 0, 1.0, TenthsMmPerPixel96, TenthsMmPerPixel96, 1,
                                       store.get(), nullptr));
    EXPECT_EQ(ts.selectedCount, 1u);
    EXPECT_EQ(ts.singleSelectionKind, uint32_t(ElementLine));
}

TEST(WindowSelect, EdgesBelongAndAPartlyInsideLineStaysOut) {
    const Box window{10, 20, 60, 70};
    struct Case {
        tagPOINTF a, b;
        bool selected;
    };
    const Case cases[] = {
        {{10, 20}, {60, 70}, true},             // corner to corner
        {{10.9f, 20.9f}, {60.9f, 70.9f}, true}, // truncated onto the edges
        {{10, 20}, {61, 70}, false},            // one unit past the right edge
        {{9.9f, 30}, {30, 30}, false},          // truncates to 9
        {{30, 40}, {30, 200}, false},           // only partly inside
        {{30, 40}, {31, 41}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Selects(Line(c.a, c.b), window), c.selected) << c.a.x << "," << c.a.y << " " << c.b.x;
    }
}

TEST(WindowSelect, SelectedDeletedAndOtherDrawingsAreNotTouchedAndOrdinalsCountThem) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine, StateDeleted))
        .Add(SampleRecord(ElementLine))
        .Add(SampleRecord(ElementLine, StateSelected))
        .Add(SampleRecord(ElementLine, StateNormal, 2))
        .Add(SampleRecord(ElementPoint));
    CMemFile journal;
    EXPECT_EQ(SelectIn(builder, 5, {0, 0, 100, 100}, &journal), (std::vector<uint8_t>{2, 1, 1, 0, 1}));
    EXPECT_EQ(SelectionEntries(journal), std::vector{Entry(SelectionSet, {1, 4})});
}

TEST(WindowSelect, ADamagedRecordKeepsEarlierSelectionsAndJournalsNothing) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementPoint)).Add(SampleRecord(ElementPoint)).Add(SampleRecord(ElementPoint));
    Bytes bytes = builder.Build();
    WriteAt<uint32_t>(bytes, builder.RecordOffset(1), 1234);
    auto store = MemFileOf(bytes);
    CMemFile journal;
    SelectElementsInRect(store.get(), &journal, 1, 1, 0, 0, 100, 100, nullptr);
    EXPECT_EQ(StateOf(*store, builder, 0), StateSelected);
    EXPECT_EQ(StateOf(*store, builder, 2), StateNormal);
    EXPECT_EQ(journal.GetLength(), 0u);
}

TEST(WindowSelect, EveryKindIsInsideOnlyWithItsWholeOutline) {
    // Each element with the smallest window that holds it (grown by one for float rounding) and a
    // window that cuts a few units off one side; only the first selects it.
    struct Case {
        const char* name;
        Bytes record;
        Box holds;
        Box cuts;
    };
    FillRecord fill{};
    fill.pointCount = 10;
    const std::vector<tagPOINTF> holed{{10, 10}, {90, 10}, {90, 90}, {10, 90}, FillContourBreak,
                                       {40, 40}, {60, 40}, {60, 60}, {40, 60}, FillContourBreak};
    DimensionRecord dimension{};
    for (int i = 0; i < 6; ++i) {
        dimension.points[i] = {float(10 + 10 * i), float(50 - 5 * i)};
    }
    dimension.labelAnchor = {500, 500};
    RectangleRecord rectangle{};
    const tagPOINTF corners[4] = {{10, 10}, {10, 50}, {80, 50}, {80, 10}};
    std::copy(corners, corners + 4, rectangle.corners);
    rectangle.radii[0] = 15;
    PictureRecord picture{};
    std::copy(corners, corners + 4, picture.corners);
    NumberedPointRecord numbered{};
    numbered.point = {30, 40};
    std::strcpy(numbered.label, "a long label far past the window $");
    const Case cases[] = {
        {"circle", Circle({100, 100}, {120, 100}), {80, 80, 120, 120}, {80, 80, 117, 120}},
        {"arc, upper half",
         ThreePoint(ElementArc, {120, 100}, {100, 80}, {80, 100}),
         {80, 80, 120, 100},
         {80, 83, 120, 100}},
        {"ellipse",
         ThreePoint(ElementEllipse, {60, 100}, {140, 100}, {100, 80}),
         {60, 80, 140, 120},
         {60, 80, 140, 117}},
        {"half ellipse, P2's side",
         ThreePoint(ElementHalfEllipse, {60, 100}, {140, 100}, {100, 80}),
         {60, 80, 140, 100},
         {63, 80, 140, 100}},
        {"bezier", Bezier({0, 0}, {10, 30}, {20, 30}, {30, 0}), {0, 0, 30, 23}, {0, 0, 30, 20}},
        {"rays only, three",
         RayFigure(RaysOnly, 3, {100, 100}, {120, 100}),
         {90, 82, 120, 118},
         {90, 82, 117, 118}},
        {"rays with their circle",
         RayFigure(RaysWithCircle, 3, {100, 100}, {120, 100}),
         {80, 80, 120, 120},
         {90, 82, 120, 118}},
        {"rays between circles",
         RayFigure(RaysBetweenCircles, 3, {100, 100}, {120, 100}, {90, 100}),
         {80, 80, 120, 120},
         {80, 80, 120, 117}},
        {"polygon",
         RayFigure(RegularPolygon, 4, {100, 100}, {120, 100}),
         {80, 80, 120, 120},
         {80, 80, 117, 120}},
        {"fill with a hole",
         RecordBytes(ElementFill, fill, PointBytes(holed)),
         {10, 10, 90, 90},
         {10, 10, 89, 90}},
        {"rectangle by its corners",
         RecordBytes(ElementRectangle, rectangle),
         {10, 10, 80, 50},
         {10, 10, 79, 50}},
        {"picture", RecordBytes(ElementPicture, picture), {10, 10, 80, 50}, {11, 10, 80, 50}},
        {"dimension, label not tested",
         RecordBytes(ElementDimension, dimension),
         {10, 25, 60, 50},
         {10, 26, 60, 50}},
        {"numbered point, label not tested",
         RecordBytes(ElementNumberedPoint, numbered),
         {30, 40, 30, 40},
         {31, 40, 31, 40}},
        {"leader only",
         Annotation({{10, 10}, {40, 30}, {60, 30}}, {600, 600}),
         {10, 10, 60, 30},
         {10, 10, 59, 30}},
        {"spline",
         PointListBytes(ElementSpline, {{10, 50}, {50, 20}, {90, 50}}),
         {10, 10, 90, 60},
         {10, 30, 90, 60}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Selects(c.record, c.holds.Grown(1))) << c.name;
        EXPECT_FALSE(Selects(c.record, c.cuts)) << c.name;
    }
}

TEST(WindowSelect, ElementsWithNothingToTestNeedTheirStoredPointsAndWithNoneAreNeverInside) {
    // A vacuous test used to hold for every window, so any window anywhere selected these and a
    // delete then removed them unseen.
    FillRecord emptyFill{};
    struct Case {
        const char* name;
        Bytes record;
        Box around; // the stored points; empty when the element stores none
        bool hasPoints;
    };
    const Case cases[] = {
        {"freehand of one point", PointListBytes(ElementFreehand, {{30, 40}}), {30, 40, 30, 40}, true},
        {"annotation of one point", Annotation({{30, 40}}, {30, 40}), {30, 40, 30, 40}, true},
        {"spline of one point", PointListBytes(ElementSpline, {{30, 40}}), {30, 40, 30, 40}, true},
        {"spline of one point twice",
         PointListBytes(ElementSpline, {{30, 40}, {30, 40}}),
         {30, 40, 30, 40},
         true},
        {"ray figure of subtype 9", RayFigure(9, 5, {30, 40}, {35, 40}, {32, 41}), {30, 40, 35, 41}, true},
        {"ray figure without rays",
         RayFigure(RaysOnly, 0, {30, 40}, {35, 40}, {32, 41}),
         {30, 40, 35, 41},
         true},
        {"empty text", Text({30, 40}, "", 0, FlipNone), {30, 40, 30, 40}, true},
        {"fill without points", RecordBytes(ElementFill, emptyFill), {}, false},
        {"fill of contour breaks only",
         PointListBytes(ElementFill, {FillContourBreak, FillContourBreak}),
         {},
         false},
        {"freehand without points", PointListBytes(ElementFreehand, {}), {}, false},
        {"annotation without points", Annotation({}, {30, 40}), {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Selects(c.record, {500, 500, 900, 900})) << c.name;
        EXPECT_FALSE(Selects(c.record, {-100000, -100000, 100000, 100000}) && !c.hasPoints) << c.name;
        if (c.hasPoints) {
            EXPECT_TRUE(Selects(c.record, c.around)) << c.name;
            EXPECT_FALSE(Selects(c.record, c.around.Shifted(1, 0))) << c.name;
        }
    }
}

TEST(WindowSelect, CurvesWithoutOutlineOrWithoutFiniteShapeAreNeverInside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Box everywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    struct Case {
        const char* name;
        Bytes record;
    };
    const Case cases[] = {
        {"circle of radius 0", Circle({10, 10}, {10, 10})},
        {"bezier ending at its start", Bezier({10, 10}, {50, 90}, {90, 50}, {10, 10})},
        {"bezier with a NaN control point", Bezier({10, 10}, {nan, 20}, {30, 30}, {40, 10})},
        {"line with a NaN end", Line({10, 10}, {nan, 0})},
        {"circle with an infinite rim", Circle({10, 10}, {inf, 10})},
        {"ellipse with a NaN point", ThreePoint(ElementEllipse, {10, 10}, {50, 10}, {30, nan})},
        {"rays with a NaN centre", RayFigure(RaysOnly, 3, {nan, 10}, {20, 10})},
        {"point at NaN",
         [] {
             PointRecord r{};
             r.point = {std::numeric_limits<float>::quiet_NaN(), 0};
             return RecordBytes(ElementPoint, r);
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Selects(c.record, everywhere)) << c.name;
    }
    // A bulge far beyond any page halves only to the flattening's depth and is then outside.
    EXPECT_FALSE(Selects(Bezier({10, 10}, {1e30f, 20}, {30, 30}, {40, 10}), {0, 0, 100, 100}));
    EXPECT_TRUE(Selects(Bezier({10, 10}, {1e30f, 20}, {30, 30}, {40, 10}), everywhere));
}

TEST(WindowSelect, ALineAcrossTheWholeCoordinateRangeIsAnsweredFromItsEnds) {
    // The line walk would visit four billion points here.
    const POINT a{-2000000000, 0}, b{2000000000, 0};
    const POINT tl{-2000000000, -1}, br{2000000000, 1};
    EXPECT_TRUE(SegmentInRect(&a, &b, &tl, &br));
    const POINT narrow{1999999999, 1};
    EXPECT_FALSE(SegmentInRect(&a, &b, &tl, &narrow));
    EXPECT_TRUE(Selects(Line({-2e9f, 0}, {2e9f, 0}), {-2000000000, -1, 2000000000, 1}));
    EXPECT_FALSE(Selects(Line({-2e9f, 0}, {2e9f, 0}), {-2000000000, -1, 1999999000, 1}));
}

TEST(WindowPoints, NullPointsAreIgnoredAndEdgesBelong) {
    const POINT tl{0, 0}, br{10, 10};
    const POINT in{10, 0}, out{11, 5};
    EXPECT_TRUE(PointsInRect(&in, nullptr, nullptr, nullptr, &tl, &br));
    EXPECT_TRUE(PointsInRect(nullptr, nullptr, nullptr, nullptr, &tl, &br));
    EXPECT_FALSE(PointsInRect(&in, nullptr, &out, nullptr, &tl, &br));
    EXPECT_FALSE(PointsInRect(nullptr, nullptr, nullptr, &out, &tl, &br));
}

TEST(WindowSelect, TextNeedsItsPaddedTurnedAndMirroredLineBoxes) {
    FeedbackSurface surface(8, 8);
    const tagPOINTF anchor{200, 200};
    const std::string text = "AB\r\nWide line";
    const Box plain = PlainTextBox(anchor, text, 0, surface.Dc());
    const Box turned = PlainTextBox(anchor, text, 900, surface.Dc());
    // The boxes reach 5 units left of the anchor: a window from the anchor on misses the padding.
    EXPECT_EQ(plain.left, 195);
    struct Case {
        const char* name;
        int32_t angle;
        uint8_t flip;
        Box lies;  // where the element's boxes lie
        Box other; // where they would lie without the flip or turn
    };
    const Case cases[] = {
        // Mirrored left to right about the anchor and the far corner, the block moves by the
        // 5-unit margin.
        {"mirrored", 0, FlipHorizontal, plain.Shifted(5, 0), plain},
        {"turned", 900, FlipNone, turned, plain},
        {"turned and mirrored top to bottom", 900, FlipVertical, turned.Shifted(0, -5), turned},
    };
    EXPECT_TRUE(Selects(Text(anchor, text, 0, FlipNone), plain.Grown(1)));
    EXPECT_FALSE(
        Selects(Text(anchor, text, 0, FlipNone), {200, plain.top - 1, plain.right + 1, plain.bottom + 1}));
    for (const Case& c : cases) {
        const Bytes record = Text(anchor, text, c.angle, c.flip);
        EXPECT_TRUE(Selects(record, c.lies.Grown(1))) << c.name;
        EXPECT_FALSE(Selects(record, c.other.Grown(1))) << c.name;
    }
}

TEST(WindowSelect, EverySelectionWalkEndsCleanlyOnDamagedStreams) {
    // Only state bytes may change, whatever the damage; a walk that met it journals nothing.
    FeedbackSurface surface(8, 8);
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        SCOPED_TRACE(damaged.name);
        auto store = MemFileOf(damaged.bytes);
        CMemFile journal;
        SelectElementsInRect(store.get(), &journal, 1, 1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
                             surface.Dc());
        const uint8_t all = SetAllSelection(store.get(), &journal, 0);
        const uint8_t kind = SelectElementsOfKind(store.get(), &journal, 1, ElementText);
        ToolState ts;
        UpdateSelectionInfo(store.get(), &ts);
        zp7119(store.get());
        ts.snapRecordPos = HeadSize;
        ToggleElementSelection(store.get(), nullptr, &ts);
        EXPECT_EQ(store->GetLength(), damaged.bytes.size());
        if (all == 0 && kind == 0) {
            EXPECT_EQ(journal.GetLength(), 0u);
        }
    }
}

// Through the store's bounds index a window selection reads only the records that may lie in the
// window: on random drawings of every kind, turned texts among them, the states it leaves and the
// journal it writes are those of the walk of every record, and a second window over the changed
// store too (the index brought up to date).
TEST(WindowSelect, TheIndexedSelectionTakesWhatTheFullWalkTakes) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    int taken = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        RandomElements random(300 + seed, 200.0f);
        std::mt19937 rng(seed);
        StreamBuilder builder;
        std::vector<tagPOINTF> keyPoints;
        for (int i = 0; i < 40; ++i) {
            builder.Add(i % 8 == 7 ? TurnedText(random, rng) : random.Element(&keyPoints));
        }
        auto indexed = builder.File();
        auto walked = builder.File();
        CMemFile indexedJournal, walkedJournal;
        for (int window = 0; window < 6; ++window) {
            const tagPOINTF a = random.Point(), b = random.Near(a, 150.0f);
            const auto left = static_cast<int32_t>(std::min(a.x, b.x)),
                       right = static_cast<int32_t>(std::max(a.x, b.x));
            const auto top = static_cast<int32_t>(std::min(a.y, b.y)),
                       bottom = static_cast<int32_t>(std::max(a.y, b.y));
            SelectElementsInRect(indexed.get(), &indexedJournal, Scale96, Scale96, left, top, right, bottom,
                                 &dc);
            UseBoundsIndex(false);
            SelectElementsInRect(walked.get(), &walkedJournal, Scale96, Scale96, left, top, right, bottom,
                                 &dc);
            UseBoundsIndex(true);
            ASSERT_EQ(ContentOf(*indexed), ContentOf(*walked)) << "seed " << seed << " window " << window;
            ASSERT_EQ(ContentOf(indexedJournal), ContentOf(walkedJournal)) << "seed " << seed;
            if (window % 2 == 1) {
                // Deselect all, as a click on empty paper does, so the next window starts afresh.
                SetAllSelection(indexed.get(), nullptr, 0);
                SetAllSelection(walked.get(), nullptr, 0);
            }
        }
        taken += static_cast<int>(SelectionEntries(walkedJournal).size());
    }
    EXPECT_GT(taken, 20) << "the windows must take something";
}
