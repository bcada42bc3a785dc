/*
 * Checks how selecting elements changes the stored state bytes, the journal and the tool state.
 * Each test builds a stream of sample records, takes a store in memory from it, runs a toggle, a
 * selection of all or of one kind, or a recount, and reads the results back. Records are named by
 * their ordinal, the order in which they were added, both in the state lists and in the journal
 * entries. In the literal lists 0 is normal, 1 selected and 2 deleted. Nothing is shared between
 * tests, and a store that a call has changed is replaced by a new one where a fresh start is
 * needed.
 */
#include "engine/interact/SelectionState.h"
#include "Delvane.h"
#include "JournalEntries.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gathers the states of the first count records in the order they were added, so that one
// comparison also shows which records were left alone.
std::vector<uint8_t> States(CFile& store, const StreamBuilder& builder, size_t count) {
    std::vector<uint8_t> states;
    for (size_t i = 0; i < count; ++i) {
        states.push_back(StateOf(store, builder, i));
    }
    return states;
}

} // namespace

TEST(SelectionToggle, TwoClicksSelectThenClearWithOneEntryEachAndRestoreTheCount) {
    StreamBuilder builder;
    // The leading block moves the records away from the start of the stream, so an offset and an
    // ordinal cannot be confused; the block itself takes no ordinal.
    builder.Trailing("a trailing block before the first record")
        .Add(SampleRecord(ElementLine, StateDeleted))
        .Add(SampleRecord(ElementCircle))
        .Add(SampleRecord(ElementText));
    auto store = builder.File();
    CMemFile journal;
    ToolState ts;
    // Starting from 4 shows that the toggle adjusts the count by one, 4 to 5 and back to 4. A
    // recount of this stream would give 1 after the first click.
    ts.selectedCount = 4; // other selected elements the view already counted
    // The toggle finds its record through this position alone, and both clicks use it unchanged.
    ts.snapRecordPos = builder.RecordOffset(1);

    ASSERT_EQ(ToggleElementSelection(store.get(), &journal, &ts), 1);
    EXPECT_EQ(StateOf(*store, builder, 1), StateSelected);
    EXPECT_EQ(ts.selectedCount, 5u);
    ASSERT_EQ(ToggleElementSelection(store.get(), &journal, &ts), 1);
    EXPECT_EQ(StateOf(*store, builder, 1), StateNormal);
    EXPECT_EQ(ts.selectedCount, 4u);
    // The deleted first record still counts in the ordinal.
    EXPECT_EQ(SelectionEntries(journal),
              (std::vector{Entry(SelectionSet, {1}), Entry(SelectionCleared, {1})}));
    // An entry with one ordinal takes 16 bytes and each further ordinal 4 more, which is why the
    // two-element entry in the cut journal test takes 20.
    EXPECT_EQ(SelectionEntries(journal)[0].length, 16u);
}

TEST(SelectionToggle, AnUnreadableRecordChangesNothingButTheSingleKind) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine));
    // The last position has only the top bit set, so it turns negative once it is taken as a
    // signed file offset.
    for (ULONGLONG position : {builder.EndOffset() + 4, builder.EndOffset(), ULONGLONG(1) << 63}) {
        auto store = builder.File();
        // The whole content is compared, so a stray write anywhere in the store would show, not
        // only one to a state byte.
        const Bytes before = ContentOf(*store);
        CMemFile journal;
        ToolState ts;
        ts.singleSelectionKind = ElementLine;
        ts.selectedCount = 1;
        ts.snapRecordPos = position;
        EXPECT_EQ(ToggleElementSelection(store.get(), &journal, &ts), 0) << position;
        // The kind is reset even though the toggle fails, while the count keeps its value.
        EXPECT_EQ(ts.singleSelectionKind, 0u);
        EXPECT_EQ(ts.selectedCount, 1u);
        EXPECT_EQ(ContentOf(*store), before);
        EXPECT_EQ(journal.GetLength(), 0u);
    }
}

TEST(SelectionToggle, APositionInsideARecordTogglesButIsNotJournalled) {
    // The ordinal names records by their start; a position that names none gets no entry.
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine)).Add(SampleRecord(ElementLine));
    Bytes bytes = builder.Build();
    // A copy of the second record's header 16 bytes into the first, where its point data lies.
    std::memcpy(bytes.data() + builder.RecordOffset(0) + 16, bytes.data() + builder.RecordOffset(1), 16);
    auto store = MemFileOf(bytes);
    CMemFile journal;
    ToolState ts;
    ts.snapRecordPos = builder.RecordOffset(0) + 16;
    // The toggle accepts the position because a valid header can be read there; success therefore
    // does not imply that an entry was written.
    EXPECT_EQ(ToggleElementSelection(store.get(), &journal, &ts), 1);
    EXPECT_EQ(journal.GetLength(), 0u);
}

TEST(SelectAll, ListsOrdinalsOfEveryRecordAndSkipsDeletedAndOtherDrawings) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine, StateDeleted))
        .Add(SampleRecord(ElementCircle))
        .Add(SampleRecord(ElementText, StateNormal, 2)) // another drawing
        .Add(SampleRecord(ElementPoint, StateSelected))
        .Add(SampleRecord(ElementFill));
    auto store = builder.File();
    CMemFile journal;

    ASSERT_EQ(SetAllSelection(store.get(), &journal, 1), 1);
    // The last argument is the wanted state, 1 to select and 0 to clear. Record 2 belongs to
    // another drawing and stays 0, and record 0 stays deleted.
    EXPECT_EQ(States(*store, builder, 5), (std::vector<uint8_t>{2, 1, 0, 1, 1}));
    // Only records whose state changed are listed. Record 3 was selected before, so it is missing,
    // yet it still takes its ordinal and the fill behind it is 4.
    EXPECT_EQ(SelectionEntries(journal), std::vector{Entry(SelectionSet, {1, 4})});

    // Everything is selected now: nothing changes, nothing is written, and it still succeeds.
    const Bytes before = ContentOf(*store);
    CMemFile second;
    EXPECT_EQ(SetAllSelection(store.get(), &second, 1), 1);
    EXPECT_EQ(ContentOf(*store), before);
    EXPECT_EQ(second.GetLength(), 0u);

    CMemFile cleared;
    ASSERT_EQ(SetAllSelection(store.get(), &cleared, 0), 1);
    EXPECT_EQ(States(*store, builder, 5), (std::vector<uint8_t>{2, 0, 0, 0, 0}));
    // Record 3 appears here although the earlier entry left it out, because this time its state
    // does change.
    EXPECT_EQ(SelectionEntries(cleared), std::vector{Entry(SelectionCleared, {1, 3, 4})});
}

TEST(SelectAll, JournalCutAtItsCursorAndNullJournalChangesStatesAlone) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine)).Add(SampleRecord(ElementCircle));
    auto store = builder.File();
    CMemFile journal;
    // The 46 bytes are the 45 characters and the terminating zero.
    journal.Write("later entries the undo walk stepped back over", 46);
    // The entry must start at the cursor and everything behind it must go: 10 bytes kept and 20
    // written make 30. Had the old tail survived, the length would still be 46.
    journal.Seek(10, CFile::begin);
    ASSERT_EQ(SetAllSelection(store.get(), &journal, 1), 1);
    EXPECT_EQ(journal.GetLength(), 10u + 20u);

    // A second store from the same builder starts with both records normal again, so the null
    // journal is tested on real changes.
    auto plain = builder.File();
    EXPECT_EQ(SetAllSelection(plain.get(), nullptr, 1), 1);
    EXPECT_EQ(States(*plain, builder, 2), (std::vector<uint8_t>{1, 1}));
}

TEST(SelectByKind, ClearingTextsKeepsOtherKindsAndSelectingPicksOneKind) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementText, StateSelected))
        .Add(SampleRecord(ElementLine, StateSelected))
        .Add(SampleRecord(ElementText, StateSelected))
        .Add(SampleRecord(ElementText, StateNormal))
        .Add(SampleRecord(ElementCircle, StateNormal));
    auto store = builder.File();
    CMemFile journal;
    ASSERT_EQ(SelectElementsOfKind(store.get(), &journal, 0, ElementText), 1);
    EXPECT_EQ(States(*store, builder, 5), (std::vector<uint8_t>{0, 1, 0, 0, 0}));
    // The text at ordinal 3 was already normal, so clearing texts does not list it.
    EXPECT_EQ(SelectionEntries(journal), std::vector{Entry(SelectionCleared, {0, 2})});

    CMemFile selected;
    ASSERT_EQ(SelectElementsOfKind(store.get(), &selected, 1, ElementCircle), 1);
    EXPECT_EQ(States(*store, builder, 5), (std::vector<uint8_t>{0, 1, 0, 0, 1}));
    EXPECT_EQ(SelectionEntries(selected), std::vector{Entry(SelectionSet, {4})});

    // Kind 0 is no element kind: it must not mean "all".
    EXPECT_EQ(SelectElementsOfKind(store.get(), nullptr, 1, 0), 1);
    EXPECT_EQ(States(*store, builder, 5), (std::vector<uint8_t>{0, 1, 0, 0, 1}));
}

TEST(SelectAll, ADamagedRecordKeepsEarlierStatesWritesNoEntryAndFails) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine)).Add(SampleRecord(ElementCircle)).Add(SampleRecord(ElementPoint));
    Bytes bytes = builder.Build();
    // The kind is the first field of a record, so writing at the record's start replaces it and
    // leaves the rest intact.
    WriteAt<uint32_t>(bytes, builder.RecordOffset(1), 40000); // no such kind
    // The plus turns the lambda into a plain function pointer. Without it the two items would have
    // different types and the braced list could not be deduced.
    for (auto select : {SetAllSelection, +[](CFile*s, CFile*j, uint8_t v) {
                            return SelectElementsOfKind(s, j, v, ElementLine);
                        }}) {
        // Each pass needs its own store, because the call before it has left record 0 selected.
        auto store = MemFileOf(bytes);
        CMemFile journal;
        EXPECT_EQ(select(store.get(), &journal, 1), 0);
        // A failure is not rolled back: the walk changes states as it goes, so record 0 stays
        // selected without a journal entry that tells of it.
        EXPECT_EQ(StateOf(*store, builder, 0), StateSelected);
        EXPECT_EQ(StateOf(*store, builder, 2), StateNormal);
        EXPECT_EQ(journal.GetLength(), 0u);

        ToolState ts;
        UpdateSelectionInfo(store.get(), &ts);
        EXPECT_EQ(ts.selectedCount, 1u); // counted up to the damaged record
    }
}

TEST(SelectionInfo, CountsVisibleSelectedRecordsAndClearsTheSingleKindForNone) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine, StateSelected))
        .Add(SampleRecord(ElementLine, StateSelected, 2))
        .Add(SampleRecord(ElementLine, StateDeleted))
        .Add(SampleRecord(ElementCircle, StateSelected));
    auto store = builder.File();
    ToolState ts;
    zp7151(store.get(), &ts);
    // Records 0 and 3 count; the line of drawing 2 and the deleted one do not. With two selected
    // there is no single kind.
    EXPECT_EQ(ts.selectedCount, 2u);
    EXPECT_EQ(ts.singleSelectionKind, 0u);

    SetAllSelection(store.get(), nullptr, 0);
    // Stale values are planted so that the zeros below must come from the call.
    ts.singleSelectionKind = ElementCircle;
    ts.selectedCount = 9;
    zp7151(store.get(), &ts);
    // The other drawing's record is not visible, so it is not cleared and not counted.
    EXPECT_EQ(ts.selectedCount, 0u);
    EXPECT_EQ(ts.singleSelectionKind, 0u);
}

TEST(SingleSelection, EveryKindCopiesItsAttributesIntoTheToolState) {
    FontBlock font{};
    std::strcpy(font.face, "Serif");
    font.size = 120;
    font.colour = 6;
    font.angle = -300;
    font.bold = 0;
    font.italic = 1;
    font.underline = 1;
    const PenStyle pen{LineDashDot, 9};
    const FillStyle fill{FillVerticalLines, 12};
    // The three flags serve twice: they decide which attributes are written into the record, and
    // they are the values expected in attrValid.
    struct Case {
        uint32_t kind;
        uint8_t line, fill, font;
    };
    const Case cases[] = {
        {ElementLine, 1, 0, 0},      {ElementFreehand, 1, 0, 0},  {ElementCircle, 1, 1, 0},
        {ElementArc, 1, 0, 0},       {ElementEllipse, 1, 1, 0},   {ElementHalfEllipse, 1, 0, 0},
        {ElementRectangle, 1, 1, 0}, {ElementBezier, 1, 0, 0},    {ElementSpline, 1, 0, 0},
        {ElementText, 0, 0, 1},      {ElementFill, 0, 1, 0},      {ElementAnnotation, 1, 0, 1},
        {ElementDimension, 1, 0, 1}, {ElementPoint, 1, 0, 0},     {ElementNumberedPoint, 1, 0, 1},
        {ElementPicture, 1, 0, 0},   {ElementRayFigure, 1, 0, 0}, {ElementPartFigure, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes record = SampleRecord(c.kind, StateSelected);
        // Each kind keeps its pen, fill and font at its own offsets.
        const size_t penAt = (c.kind == ElementPicture || c.kind == ElementRectangle) ? 32 : 28;
        const size_t fillAt = c.kind == ElementRectangle ? 34 : c.kind == ElementFill ? 28 : 30;
        const size_t fontAt = c.kind == ElementText ? 28 : 32;
        if (c.line) {
            WriteAt(record, penAt, pen);
        }
        if (c.fill) {
            WriteAt(record, fillAt, fill);
        }
        if (c.font) {
            WriteAt(record, fontAt, font);
        }
        StreamBuilder builder;
        // This store, with another drawing's selected line in front, is used only for the last
        // check of the loop.
        builder.Add(SampleRecord(ElementLine, StateSelected, 2)).Add(record);
        auto store = builder.File();

        ToolState ts;
        // The marker values tell a field that was left alone from one that was written: 77 must
        // survive where the kind lacks the attribute, while every 5 in attrValid must become 0 or
        // 1.
        ts.lineStyle = 77;
        ts.fillPattern = 77;
        ts.font.size = 77;
        std::memset(ts.attrValid, 5, sizeof(ts.attrValid));
        // Only the first selected record of the stream is examined, whatever its drawing: take the
        // other drawing's line out of the way.
        StreamBuilder single;
        single.Add(record);
        auto singleStore = single.File();
        UpdateSelectionInfo(singleStore.get(), &ts);
        ASSERT_EQ(ts.selectedCount, 1u) << c.kind;
        EXPECT_EQ(ts.singleSelectionKind, c.kind);
        EXPECT_EQ(ts.attrValid[0], c.line) << c.kind;
        EXPECT_EQ(ts.attrValid[1], c.fill) << c.kind;
        EXPECT_EQ(ts.attrValid[2], c.font) << c.kind;
        EXPECT_EQ(ts.attrValid[3], 0) << c.kind;
        EXPECT_EQ(ts.lineStyle, c.line ? pen.lineStyle : 77) << c.kind;
        // The colours get no marker, so for a kind without the attribute they are expected at the
        // 0 they start with.
        EXPECT_EQ(ts.lineColour, c.line ? pen.colour : 0) << c.kind;
        EXPECT_EQ(ts.fillPattern, c.fill ? fill.pattern : 77) << c.kind;
        EXPECT_EQ(ts.fillColour, c.fill ? fill.colour : 0) << c.kind;
        if (c.font) {
            EXPECT_STREQ(ts.font.face, "Serif");
            EXPECT_EQ(ts.font.size, 9u); // 120 tenths is list index 9
            EXPECT_EQ(ts.font.colour, 6u);
            // The angle is taken over as stored, sign included, unlike the size, which is
            // translated into a list index.
            EXPECT_EQ(ts.font.angle, -300);
            EXPECT_EQ(ts.font.bold, 0);
            EXPECT_EQ(ts.font.italic, 1);
            EXPECT_EQ(ts.font.underline, 1);
        } else {
            EXPECT_EQ(ts.font.size, 77u) << c.kind;
        }

        // The first selected record of the stream wins even when another drawing owns it.
        ToolState first;
        // The count is set by hand because UpdateSingleSelection is called here without the
        // recount that normally comes before it.
        first.selectedCount = 1;
        UpdateSingleSelection(store.get(), &first);
        EXPECT_EQ(first.singleSelectionKind, uint32_t(ElementLine));
    }
}

TEST(SingleSelection, ASecondSelectionClearsTheKindButKeepsTheAttributes) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementCircle)).Add(SampleRecord(ElementLine));
    auto store = builder.File();
    ToolState ts;
    ts.snapRecordPos = builder.RecordOffset(0);
    ASSERT_EQ(ToggleElementSelection(store.get(), nullptr, &ts), 1);
    EXPECT_EQ(ts.singleSelectionKind, uint32_t(ElementCircle));
    // The flags stand for pen, fill and font in that order; a circle has the first two.
    EXPECT_EQ(std::vector<uint8_t>(ts.attrValid, ts.attrValid + 4), (std::vector<uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(ts.fillPattern, FillSolid);
    EXPECT_EQ(ts.fillColour, 5);

    ts.snapRecordPos = builder.RecordOffset(1);
    ASSERT_EQ(ToggleElementSelection(store.get(), nullptr, &ts), 1);
    EXPECT_EQ(ts.selectedCount, 2u);
    EXPECT_EQ(ts.singleSelectionKind, 0u);
    // Had the line's attributes been read, the second flag would now be 0, as a line has no fill.
    // The values of the circle selected first remain instead.
    EXPECT_EQ(std::vector<uint8_t>(ts.attrValid, ts.attrValid + 4), (std::vector<uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(ts.fillPattern, FillSolid);
}

TEST(ClearAllDrawings, Zp7119ClearsSelectedRecordsOfEveryDrawingAndLeavesDeletedOnes) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine, StateSelected))
        .Add(SampleRecord(ElementLine, StateSelected, 4))
        .Add(SampleRecord(ElementLine, StateDeleted))
        .Add(SampleRecord(ElementText, StateSelected, 8));
    auto store = builder.File();
    // Only the store is passed, so neither a journal nor a count is involved. Unlike
    // SetAllSelection, the call also reaches the records of drawings 4 and 8.
    zp7119(store.get());
    EXPECT_EQ(States(*store, builder, 4), (std::vector<uint8_t>{0, 0, 2, 0}));
}
