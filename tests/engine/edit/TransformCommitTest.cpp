/*
 * Runs TransformSelectedElements over small in-memory element streams with a hand-filled tool
 * state, then checks the rewritten records and the journal entries. Commit owns stream, journal,
 * state and canvas; its gesture methods fill in the state first and then run the commit, which
 * reads it. Stream and journal outlive a gesture, so a second one in the same test starts from the
 * records the first left and adds its entry behind. Points are read back at raw byte offsets,
 * which ties the tests to the record layout.
 */
#include "engine/edit/TransformCommit.h"
#include "EditTestSupport.h"
#include "engine/render/GeometryKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Commit : BuiltStream {
    CMemFile journal;
    ToolState state;
    RasterCanvas canvas{8, 8};

    explicit Commit(const std::vector<Bytes>& records) : BuiltStream(records) {}
    // Shifts the whole selection by to minus from: (10, 10) to (13, 15) gives the offset (3, 5).
    void Move(tagPOINTF from, tagPOINTF to) {
        state.toolCode = ToolDragging;
        // An earlier Drag leaves 1 here, which would make this a handle drag.
        state.stepCount = 0;
        state.points[0] = from;
        state.points[1] = to;
        Run();
    }
    void Rotate(tagPOINTF centre, tagPOINTF to) {
        state.toolCode = ToolRotateCentreTaken;
        state.points[0] = centre;
        state.points[1] = to;
        Run();
    }
    // Step 1 drags one handle of the record at a byte position. That position comes from the
    // builder's layout, so repeated drags rely on record sizes staying the same.
    void Drag(size_t record, uint32_t handle, tagPOINTF from, tagPOINTF to) {
        state.toolCode = ToolDragging;
        state.stepCount = 1;
        state.pressHandle = handle;
        state.pressRecordPos = builder.RecordOffset(record);
        state.points[0] = from;
        state.points[1] = to;
        Run();
    }
    void Run() { TransformSelectedElements(store.get(), &journal, &state, Scale96, &canvas.dc); }
    std::vector<Bytes> Entries() { return JournalEntries(journal); }
};

TEST(TransformCommit, MoveWritesOneExactEntryPerKindAndMovesEveryPoint) {
    for (const SlotSource& s : SlotSources()) {
        SCOPED_TRACE(s.kind);
        // An unselected record first, so the ordinal counts it.
        Commit c({SampleRecord(ElementLine), SampleRecord(s.kind, StateSelected)});
        const Bytes before = c.Record(1);
        c.Move({10, 10}, {13, 15});
        const Bytes after = c.Record(1);
        const auto entries = c.Entries();
        ASSERT_EQ(entries.size(), 1u);
        // Ordinal 1 is the place among all records; counting selected ones alone would give 0.
        EXPECT_EQ(entries[0], ExpectedEntry(s, TransformMove, 1, before, after));
        EXPECT_EQ(c.Record(0), SampleRecord(ElementLine));

        for (size_t offset : s.geometry) {
            const tagPOINTF p = PointIn(before, offset), q = PointIn(after, offset);
            EXPECT_EQ(q.x, p.x + 3) << offset;
            EXPECT_EQ(q.y, p.y + 5) << offset;
        }
        // The point list follows the fixed part, 8 bytes a point, so point 2 lies at fixed size +
        // 16.
        for (uint32_t i = 0; i < ListCount(s, before); ++i) {
            const size_t offset = FixedRecordSize(s.kind) + 8 * i;
            const tagPOINTF p = PointIn(before, offset), q = PointIn(after, offset);
            // A contour break is a marker stored among the points. Shifted by (3, 5) it could no
            // longer be told from an ordinary point, so it must come through unchanged.
            const bool isBreak = s.kind == ElementFill && IsFillContourBreak(p);
            EXPECT_EQ(q.x, isBreak ? p.x : p.x + 3);
            EXPECT_EQ(q.y, isBreak ? p.y : p.y + 5);
        }
        // A negative font offset means that the kind has no font block to check.
        if (s.font >= 0) {
            EXPECT_EQ(ReadAt<int32_t>(after, size_t(s.font) + 72),
                      ReadAt<int32_t>(before, size_t(s.font) + 72));
        }
    }
}

TEST(TransformCommit, MoveDropsOffsetsBelowOneAndReachesEveryDrawing) {
    Commit c({LineBytes({0, 0}, {10, 0}, StateSelected, 1), LineBytes({0, 0}, {10, 0}, StateSelected, 4),
              LineBytes({0, 0}, {10, 0}, StateNormal, 1)});
    // Each axis is cut on its own: 0.7 in x becomes 0, while 5 in y is kept.
    c.Move({10, 10}, {10.7f, 15});
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(PointIn(c.Record(i), 32).x, 0.0f);
        EXPECT_EQ(PointIn(c.Record(i), 32).y, 5.0f);
    }
    // The third line has the same last argument as the first, but without the selection it neither
    // moves nor gets an entry.
    EXPECT_EQ(PointIn(c.Record(2), 32).y, 0.0f);
    EXPECT_EQ(c.Entries().size(), 2u);

    // Below one unit on both axes: rewritten unchanged, journalled all the same.
    Commit small({LineBytes({1, 2}, {3, 4}, StateSelected)});
    small.Move({0, 0}, {0.9f, -0.9f});
    EXPECT_EQ(small.Record(0), LineBytes({1, 2}, {3, 4}, StateSelected));
    ASSERT_EQ(small.Entries().size(), 1u);
    EXPECT_EQ(small.Entries()[0][4], TransformMove);
}

TEST(TransformCommit, NothingSelectedStillDropsTheRedoTail) {
    Commit c({SampleRecord(ElementLine)});
    const Bytes stale(40, 7);
    c.journal.Write(stale.data(), 40);
    // Position 12 of 40 is the state after an undo: the 28 bytes behind it are the redo tail.
    c.journal.Seek(12, CFile::begin);
    c.Move({0, 0}, {5, 5});
    EXPECT_EQ(c.journal.GetLength(), 12u);
}

// Patches angle and flip into a finished record anchored at (40, 50). A size of 0 gives a text
// without a usable font.
Bytes TextAt(int32_t angle, uint8_t flip, std::string_view text = "AB", uint32_t size = 120) {
    Bytes bytes = TextBytes({40, 50}, text, size, StateSelected);
    WriteAt<int32_t>(bytes, offsetof(TextRecord, font) + offsetof(FontBlock, angle), angle);
    bytes[offsetof(TextRecord, flip)] = flip;
    return bytes;
}

int32_t TextAngle(const Bytes& record) {
    return ReadAt<int32_t>(record, offsetof(TextRecord, font) + offsetof(FontBlock, angle));
}

TEST(TransformCommit, RotationTurnsUnflippedTextAnglesAsTheProgramAlwaysHas) {
    // Angles are tenths of a degree. A quarter turn adds 899, so 3590 becomes 4489 and, less 3600,
    // 889. INT32_MAX leaves 847 when divided by 3600, and 847 + 899 = 1746; that sum passes 32
    // bits before it is reduced, so it needs a wider type.
    const struct {
        int32_t angle;
        tagPOINTF to; // seen from the centre (100, 100)
        int32_t expected;
    } cases[] = {
        {0, {200, 100}, 3599},    // rho 0 still adds 3599
        {450, {200, 100}, 449},   //
        {3590, {100, 0}, 889},    // end point above: a quarter turn anticlockwise on the screen
        {3590, {100, 200}, 2689}, // below: 2699 added
        {INT32_MAX, {100, 0}, 1746},
    };
    for (const auto& k : cases) {
        // A text flipped both ways must follow the same angle rule as an unflipped one.
        Commit c({TextAt(k.angle, FlipNone), TextAt(k.angle, FlipBoth)});
        c.Rotate({100, 100}, k.to);
        EXPECT_EQ(TextAngle(c.Record(0)), k.expected) << k.angle;
        EXPECT_EQ(TextAngle(c.Record(1)), k.expected) << k.angle;
        EXPECT_EQ(c.Record(1)[offsetof(TextRecord, flip)], FlipBoth);
    }
}

TEST(TransformCommit, RotationTurnsFlippedTextsWithTheirBoxAndUnmeasurableOnesByTheAnchorOnly) {
    for (uint8_t flip : {FlipVertical, FlipHorizontal}) {
        Commit c({TextAt(0, flip), TextAt(300, flip, "AB", 0)});
        c.Rotate({40, 50}, {40, 150}); // a quarter turn clockwise on the screen about the anchor
        const Bytes turned = c.Record(0);
        EXPECT_EQ(turned[offsetof(TextRecord, flip)], flip);
        // The new angle of a flipped text is not pinned to a value here, just required to be in
        // range and changed.
        EXPECT_GE(TextAngle(turned), 0);
        EXPECT_LT(TextAngle(turned), 3600);
        EXPECT_NE(TextAngle(turned), 0);
        // No font for a size of 0: the anchor turns about the centre (here it is the centre), the
        // angle and the flip stay.
        const Bytes unmeasured = c.Record(1);
        EXPECT_EQ(TextAngle(unmeasured), 300);
        EXPECT_EQ(unmeasured[offsetof(TextRecord, flip)], flip);
        EXPECT_EQ(PointIn(unmeasured, offsetof(TextRecord, anchor)).x, 40.0f);
    }
    // Rotated twice by a half turn a flipped text is back at its angle.
    Commit twice({TextAt(200, FlipVertical)});
    twice.Rotate({0, 0}, {-10, 0});
    twice.Rotate({0, 0}, {-10, 0});
    // Stored angles are whole tenths, so one tenth of rounding drift is allowed.
    EXPECT_NEAR(TextAngle(twice.Record(0)), 200, 1);
}

// A 200 by 100 rectangle; corners run from (0, 0) down, across and back up, and radii[i] belongs
// to corners[i].
Bytes RectangleWithRadii(float r1, float r2, float r3, float r4) {
    RectangleRecord r{};
    r.corners[0] = {0, 0};
    r.corners[1] = {0, 100};
    r.corners[2] = {200, 100};
    r.corners[3] = {200, 0};
    r.radii[0] = r1;
    r.radii[1] = r2;
    r.radii[2] = r3;
    r.radii[3] = r4;
    return RecordBytes(ElementRectangle, r, {}, StateSelected);
}

std::array<float, 4> Radii(const Bytes& record) {
    return ReadAt<std::array<float, 4>>(record, offsetof(RectangleRecord, radii));
}

TEST(TransformCommit, RectangleHandlesMoveOneCornerOrSetRadii) {
    {
        Commit c({RectangleWithRadii(10, 0, 0, 0)});
        c.Drag(0, 5, {3, 3}, {10, 10}); // onto the centre of corner 1's arc
        // Radius 10 at corner (0, 0) puts the arc centre at (10, 10). The new radius is the
        // distance of the release point from there, here 0.
        EXPECT_EQ(Radii(c.Record(0))[0], 0.0f);
        EXPECT_EQ(c.Entries().at(0)[4], TransformHandleDrag);
    }
    {
        Commit c({RectangleWithRadii(10, 0, 0, 0)});
        c.Drag(0, 5, {3, 3}, {30, 10}); // 20 from the arc centre
        // The drag itself is about 27.9 long, so this tells the distance from the arc centre apart
        // from the drag's length.
        EXPECT_EQ(Radii(c.Record(0))[0], 20.0f);
        c.Drag(0, 6, {0, 100}, {3.5f, 104.9f}); // a sharp corner takes the drag's length
        // sqrt(12.25 + 24.01) is about 6.02, stored as 6.
        EXPECT_EQ(Radii(c.Record(0))[1], 6.0f); // the length of (3.5, 4.9), truncated
    }
    {
        Commit c({RectangleWithRadii(10, 20, 30, 40)});
        c.Drag(0, 9, {50, 50}, {50, 50}); // a click on key point 9
        // Press and release coincide, so the drag has no length and four different radii all
        // become 0. It is journalled even so.
        EXPECT_EQ(Radii(c.Record(0)), (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_EQ(c.Entries().at(0)[4], TransformHandleDrag);
    }
    {
        Commit c({RectangleWithRadii(0, 0, 0, 0)});
        c.Drag(0, 2, {0, 100}, {10, 120});
        const Bytes r = c.Record(0);
        // The corners start at byte 36 with 8 bytes each, so 44 is corners[1], the one handle 2
        // moves.
        EXPECT_EQ(PointIn(r, 44).x, 10.0f);
        EXPECT_EQ(PointIn(r, 36).x, 0.0f); // its neighbours stay: no longer a rectangle
        EXPECT_EQ(PointIn(r, 52).y, 100.0f);
    }
}

TEST(TransformCommit, PictureCornerDragKeepsARectangle) {
    PictureRecord p{};
    p.imageLength = 3;
    p.corners[0] = {0, 0};
    p.corners[1] = {0, 10};
    p.corners[2] = {20, 10};
    p.corners[3] = {20, 0};
    Commit c({RecordBytes(ElementPicture, p, std::string_view("abc", 3), StateSelected)});
    c.Drag(0, 2, {0, 10}, {-5, 30});
    const Bytes r = c.Record(0);
    // Unlike in a rectangle the neighbours follow: corners[0] takes the new x and corners[2] the
    // new y, while the opposite corner (20, 0) stays fixed.
    EXPECT_EQ(PointIn(r, 44).x, -5.0f);
    EXPECT_EQ(PointIn(r, 36).x, -5.0f);
    EXPECT_EQ(PointIn(r, 52).y, 30.0f);
    EXPECT_EQ(PointIn(r, 60).x, 20.0f);
    EXPECT_EQ(PointIn(r, 60).y, 0.0f);
    EXPECT_EQ(r.size(), 71u);
}

TEST(TransformCommit, HandleDragsPutTheKeyPointOnTheReleasePoint) {
    {
        Commit c({LineBytes({0, 0}, {10, 0}, StateSelected),
                  PointListBytes(ElementFreehand, {{0, 0}, {5, 5}}, StateSelected)});
        // A handle drag keeps offsets below one, so the half unit that a whole move would drop is
        // stored.
        c.Drag(0, 2, {10, 0}, {10.5f, 0.5f});
        EXPECT_EQ(PointIn(c.Record(0), 40).x, 10.5f);
        EXPECT_EQ(PointIn(c.Record(0), 40).y, 0.5f);
        // A freehand point is not dragged alone: the offset (0.5, 0.5) goes to the whole element,
        // where it is cut to zero, and the entry is a move.
        c.Drag(1, 2, {5, 5}, {5.5f, 5.5f}); // moved whole by the zeroed offset
        EXPECT_EQ(PointIn(c.Record(1), 36 + 8).x, 5.0f);
        const auto entries = c.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0][4], TransformHandleDrag);
        EXPECT_EQ(entries[1][4], TransformMove);
        EXPECT_EQ(ReadAt<uint32_t>(entries[1], 8), 1u);
    }
    {
        // The spline point dropped exactly on its neighbour stays.
        Commit c({PointListBytes(ElementSpline, {{0, 0}, {10, 0}, {20, 0}}, StateSelected)});
        // Landing on (20, 0) would make two neighbouring points equal, so x stays 10, yet the drag
        // still writes an entry.
        c.Drag(0, 2, {10, 0}, {20, 0});
        EXPECT_EQ(PointIn(c.Record(0), 44).x, 10.0f);
        c.Drag(0, 2, {10, 0}, {12, 3});
        EXPECT_EQ(PointIn(c.Record(0), 44).x, 12.0f);
        const auto entries = c.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0][4], TransformHandleDrag);
    }
    {
        // Handle 3 of a figure that has no second radius changes nothing; handle 1 moves it whole.
        RayFigureRecord r{};
        r.subtype = RaysOnly;
        r.centre = {50, 50};
        r.radius1 = {60, 50};
        Commit c({RecordBytes(ElementRayFigure, r, {}, StateSelected)});
        const Bytes before = c.Record(0);
        c.Drag(0, 3, {0, 0}, {7, 7});
        EXPECT_EQ(c.Record(0), before);
        c.Drag(0, 1, {50, 50}, {55, 52});
        EXPECT_EQ(PointIn(c.Record(0), 40).x, 65.0f);
        // Index 1, because the drag of handle 3 wrote an entry too although it changed nothing.
        EXPECT_EQ(c.Entries().at(1)[4], TransformMove);
    }
}

// q holds the first measured point and its extension end, the same pair for the second, then both
// ends of the dimension line.
Bytes Dimension(const tagPOINTF (&q)[6], tagPOINTF label) {
    DimensionRecord r{};
    std::strcpy(r.font.face, "Sans");
    r.font.size = 120;
    std::copy(q, q + 6, r.points);
    r.labelAnchor = label;
    std::strcpy(r.label, "100");
    return RecordBytes(ElementDimension, r, {}, StateSelected);
}

TEST(TransformCommit, DimensionHandlesCarryTheLabelWithTheMiddle) {
    const tagPOINTF q[6] = {{0, 0}, {0, 35}, {100, 0}, {100, 35}, {0, 30}, {100, 30}};
    Commit c({Dimension(q, {50, 20})});
    c.Drag(0, 4, {0, 30}, {0, 50}); // the dimension line's first end, 20 lower
    const auto r = ReadAt<DimensionRecord>(c.Record(0), 0);
    EXPECT_FLOAT_EQ(r.points[5].y, 50);
    // The middle of the dimension line goes from (50, 30) to (50, 50), and the label's y follows
    // by the same 20.
    EXPECT_FLOAT_EQ(r.labelAnchor.y, 40);
    EXPECT_FLOAT_EQ(r.labelAnchor.x, 50);
    c.Drag(0, 1, {50, 40}, {70, 70});
    EXPECT_EQ(ReadAt<DimensionRecord>(c.Record(0), 0).labelAnchor.x, 70.0f);
}

TEST(TransformCommit, DegenerateDimensionDragsStoreOnlyFiniteCoordinates) {
    // Three clicks on one level line, and an aligned dimension whose third click lay on it.
    const tagPOINTF flat[6] = {{0, 0}, {0, 0}, {100, 0}, {100, 0}, {0, 0}, {100, 0}};
    // All six points lie on y = x, so the measured points have distance 0 to the dimension line;
    // dividing by it would give NaN or infinity.
    const tagPOINTF aligned[6] = {{0, 0}, {3, 3}, {100, 100}, {103, 103}, {0, 0}, {100, 100}};
    for (const auto* q : {&flat, &aligned}) {
        for (uint32_t handle = 2; handle <= 5; ++handle) {
            Commit c({Dimension(*q, {50, 0})});
            c.Drag(0, handle, {0, 0}, {30, 7});
            const Bytes r = c.Record(0);
            for (size_t offset = 112; offset < 172; offset += 4) {
                EXPECT_TRUE(std::isfinite(ReadAt<float>(r, offset))) << "handle " << handle << " +" << offset;
            }
            for (const Bytes& entry : c.Entries()) {
                // Entries carry coordinates too, and a bad one here would not show in the record
                // check above.
                for (size_t offset = 16; offset < 144; offset += 4) {
                    EXPECT_TRUE(std::isfinite(ReadAt<float>(entry, offset)));
                }
            }
        }
    }
}

TEST(TransformCommit, HandleDragNeedsASelectedRecordFrameAtThePressPosition) {
    Commit c({LineBytes({0, 0}, {10, 0}, StateSelected), LineBytes({0, 0}, {10, 0}, StateNormal)});
    const Bytes before = ContentOf(*c.store);
    c.state.toolCode = ToolDragging;
    c.state.stepCount = 1;
    c.state.pressHandle = 1;
    c.state.points[1] = {5, 5};
    // Inside the first record, at the unselected one, at the stream's end and far past it. The
    // cast matters: 1 << 40 does not fit an int.
    for (ULONGLONG position : {c.builder.RecordOffset(0) + 8, c.builder.RecordOffset(1),
                               c.builder.EndOffset(), ULONGLONG(1) << 40}) {
        c.state.pressRecordPos = position;
        c.Run();
        EXPECT_EQ(ContentOf(*c.store), before) << position;
    }
    EXPECT_TRUE(c.Entries().empty());
}

TEST(TransformCommit, AJournalThatFailsStopsJournallingButNotTheMove) {
    StreamBuilder builder;
    for (int i = 0; i < 3; ++i) {
        builder.Add(LineBytes({0, 0}, {10, 0}, StateSelected));
    }
    auto store = builder.File();
    // With this limit the first entry can be read back whole and the journal fails in a later one.
    FailingJournal journal(152 + 60);
    ToolState state;
    state.toolCode = ToolDragging;
    state.points[1] = {0, 5};
    TransformSelectedElements(store.get(), &journal, &state, Scale96, nullptr);
    const Bytes all = ContentOf(*store);
    for (int i = 0; i < 3; ++i) {
        // The records left without an entry must have moved as well.
        EXPECT_EQ(PointIn(all, builder.RecordOffset(size_t(i)) + 32).y, 5.0f);
    }
    EXPECT_EQ(JournalEntries(journal).size(), 1u);
}

TEST(TransformCommit, DamagedStreamsEndTheWalkCleanly) {
    for (const DamagedStream& damaged : SelectedDamagedCorpus()) {
        SCOPED_TRACE(damaged.name);
        for (uint8_t code : {ToolDragging, ToolRotateCentreTaken}) {
            for (uint32_t step : {0u, 1u}) {
                // A fresh store for each round, since the commit writes into it.
                auto store = MemFileOf(damaged.bytes);
                CMemFile journal;
                ToolState state;
                RasterCanvas canvas(8, 8);
                state.toolCode = code;
                state.stepCount = step;
                state.pressHandle = 2;
                state.pressRecordPos = HeadSize;
                state.points[1] = {30, 7};
                TransformSelectedElements(store.get(), &journal, &state, Scale96, &canvas.dc);
                // Bytes may be rewritten in place, but the stream must neither grow nor shrink.
                EXPECT_EQ(store->GetLength(), damaged.bytes.size());
                JournalEntries(journal);
            }
        }
    }
}

} // namespace
