/*
 * Runs zp7150 over in-memory streams and compares the store byte for byte with what an undo or a
 * redo should leave. StreamBuilder lays out a store, JournalWriter writes the entry, and zp7150
 * takes store, journal, entry type and direction: 1 applies the "before" side, 2 the "after" side.
 * It returns 1 for success and 0 for refusal. The journal has to stand at the start of the entry.
 * After success on a known type it stands four bytes short of the entry's end, in front of the
 * trailing length. A refused entry leaves the store as it was, except that state entries keep the
 * states already set.
 */
#include "engine/store/UndoApplier.h"

#include "engine/Delvane.h"
#include "engine/store/UndoJournal.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using WriteFn = std::function<void(JournalWriter&)>;

// A journal holding the entries that `write` writes, positioned at its start.
std::unique_ptr<CMemFile> JournalOf(const WriteFn& write) {
    // 1024 is the step by which the memory file grows, not its size, so GetLength still counts
    // only the bytes written. The tests rely on that when they derive entry lengths from it.
    auto journal = std::make_unique<CMemFile>(1024);
    JournalWriter writer(journal.get());
    write(writer);
    journal->SeekToBegin();
    return journal;
}

// Rewinds first, so one journal can be applied for undo and then for redo. It therefore reaches
// only the first entry; tests with several entries seek themselves and call zp7150 directly.
uint8_t Apply(CFile& store, CFile& journal, uint32_t type, int direction) {
    journal.SeekToBegin();
    return zp7150(&store, &journal, type, direction);
}

// Reads the state byte straight from the stream. The offsets come from the builder, so they hold
// only while no earlier record has been resized or moved.
uint8_t StateOf(CFile& store, const StreamBuilder& builder, size_t index) {
    return ContentOf(store)[builder.RecordOffset(index) + offsetof(ElementHeader, state)];
}

// The two trailing bytes push the first record to HeadSize + 2, so code that assumed records start
// right behind the head would hit the wrong bytes.
StreamBuilder FourLines() {
    StreamBuilder builder;
    builder.Trailing("TB");
    for (int i = 0; i < 4; ++i) {
        builder.Add(TaggedLine(i));
    }
    return builder;
}

// Gives the order of the line records by their tags. The + 2 matches a store built with
// Trailing("TB") and no other. The kind check drops the end record, which SplitRecords returns as
// well.
std::vector<int> TagsOf(CFile& store) {
    std::vector<int> tags;
    for (const Bytes& record : SplitRecords(ContentOf(store), HeadSize + 2)) {
        if (HeaderOf(record).kind == ElementLine) {
            tags.push_back(TagOf(record));
        }
    }
    return tags;
}

// Each row names the state that record 1, and record 3 where listed, must have after undo and
// after redo. Both selection rows share one type, so only the mode stored in the entry decides
// which direction selects and which returns to normal.
TEST(UndoApplier, StateEntriesSetTheStatesOfTheirTable) {
    struct Case {
        const char* name;
        WriteFn write;
        uint32_t type;
        uint8_t undo;
        uint8_t redo;
    } cases[] = {
        {"added", [](JournalWriter& w) { w.ElementAdded(1); }, UndoElementAdded, StateDeleted, StateSelected},
        {"deleted",
         [](JournalWriter& w) {
             w.OrdinalList(UndoElementsDeleted, {1, 3});
         },
         UndoElementsDeleted, StateSelected, StateDeleted},
        {"cut",
         [](JournalWriter& w) {
             w.OrdinalList(UndoElementsCut, {1, 3});
         },
         UndoElementsCut, StateSelected, StateDeleted},
        {"pasted",
         [](JournalWriter& w) {
             w.OrdinalList(UndoElementsPasted, {1, 3});
         },
         UndoElementsPasted, StateDeleted, StateSelected},
        {"selected",
         [](JournalWriter& w) {
             w.SelectionChanged(SelectionSet, {1, 3});
         },
         UndoSelectionChanged, StateNormal, StateSelected},
        {"cleared",
         [](JournalWriter& w) {
             w.SelectionChanged(SelectionCleared, {1, 3});
         },
         UndoSelectionChanged, StateSelected, StateNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StreamBuilder builder = FourLines();
        auto store = builder.File();
        auto journal = JournalOf(c.write);
        // The last four bytes of an entry hold its own length, and the applier stops in front of
        // them. Two ordinals make 4 + 4 + 8 + 4 = 20 bytes, so the expected position is 16.
        const ULONGLONG entryLength = journal->GetLength() - 4;
        // The redo runs on the store that the undo has just changed, so it must set its state
        // whatever the undo left there.
        for (int direction : {1, 2}) {
            ASSERT_EQ(Apply(*store, *journal, c.type, direction), 1);
            EXPECT_EQ(journal->GetPosition(), entryLength);
            const uint8_t want = direction == 1 ? c.undo : c.redo;
            EXPECT_EQ(StateOf(*store, builder, 1), want);
            EXPECT_EQ(StateOf(*store, builder, 0), StateNormal);
            EXPECT_EQ(StateOf(*store, builder, 2), StateNormal);
            // The "added" entry names record 1 alone, while the other rows list 1 and 3.
            if (c.type != UndoElementAdded) {
                EXPECT_EQ(StateOf(*store, builder, 3), want);
            }
        }
    }
}

// State entries are not all-or-nothing. The ordinals are worked through in order: record 2 is
// marked deleted, then ordinal 5 finds no record among 0 to 3 and the call returns 0 without
// taking the first change back. A caller can't read 0 as "store unchanged" for these types.
TEST(UndoApplier, AStateEntryPastTheLastRecordKeepsWhatItSetAndFails) {
    const StreamBuilder builder = FourLines();
    auto store = builder.File();
    auto journal = JournalOf([](JournalWriter& w) { w.OrdinalList(UndoElementsDeleted, {2, 5}); });
    EXPECT_EQ(Apply(*store, *journal, UndoElementsDeleted, 2), 0);
    EXPECT_EQ(StateOf(*store, builder, 2), StateDeleted);
    EXPECT_EQ(StateOf(*store, builder, 3), StateNormal);
}

// For a type that the applier does not handle, the call is a successful no-op. The journal starts
// at 4 rather than 0, so an unwanted rewind would show as well as an unwanted read.
TEST(UndoApplier, TypesOutsideTheJournalReadNothingAndSucceed) {
    auto store = FourLines().File();
    const Bytes before = ContentOf(*store);
    CMemFile journal(1024);
    const uint32_t junk[3] = {99, 1, 2};
    journal.Write(junk, sizeof(junk));
    for (uint32_t type : {0u, 1u, 14u, 29u, 41u, 0xFFFFFFFFu}) {
        journal.Seek(4, CFile::begin);
        EXPECT_EQ(zp7150(store.get(), &journal, type, 1), 1) << type;
        EXPECT_EQ(journal.GetPosition(), 4u);
    }
    // The type is judged before the journal is looked at: an unhandled type succeeds even with a
    // null journal, while the next test expects 0 for a known type without one.
    EXPECT_EQ(zp7150(store.get(), nullptr, 12, 1), 1);
    EXPECT_EQ(ContentOf(*store), before);
}

// An entry has to agree with itself and with the given type before the store is touched. Each case
// breaks one of these conditions, and the single store is compared with its first content after
// every call.
TEST(UndoApplier, AJournalThatIsMissingOrDoesNotHoldChangesNothing) {
    const StreamBuilder builder = FourLines();
    auto store = builder.File();
    const Bytes before = ContentOf(*store);
    EXPECT_EQ(zp7150(store.get(), nullptr, UndoElementAdded, 1), 0);
    EXPECT_EQ(zp7150(nullptr, nullptr, UndoElementAdded, 1), 0);

    // Three ordinals give 24 bytes: type at 0, count at 4, ordinals at 8, 12 and 16, trailing
    // length at 20. The cases below damage copies of these bytes.
    auto full = JournalOf([](JournalWriter& w) { w.OrdinalList(UndoElementsDeleted, {0, 1, 2}); });
    const Bytes entry = ContentOf(*full);
    struct Case {
        const char* name;
        Bytes journal;
        uint32_t type;
        ULONGLONG at;
    } cases[] = {
        {"cut short", Bytes(entry.begin(), entry.end() - 1), UndoElementsDeleted, 0},
        {"a trailing length that disagrees with the count",
         [&] {
             Bytes bytes = entry;
             // 16 is the length that one ordinal would give, while the count still says three,
             // which needs 24.
             WriteAt<uint32_t>(bytes, bytes.size() - 4, 16);
             return bytes;
         }(),
         UndoElementsDeleted, 0},
        {"a count that the trailing length does not cover",
         [&] {
             Bytes bytes = entry;
             // With a count of 2 the entry would be 20 bytes long and its trailing length would
             // sit at offset 16. The value there is the third ordinal, 2, which does not match 20.
             WriteAt<uint16_t>(bytes, 4, 2);
             return bytes;
         }(),
         UndoElementsDeleted, 0},
        {"head only", Bytes(entry.begin(), entry.begin() + 8), UndoElementsDeleted, 0},
        {"another type than the one given", entry, UndoElementsCut, 0},
        {"positioned inside the entry", entry, UndoElementsDeleted, 4},
        {"positioned at the end", entry, UndoElementsDeleted, entry.size()},
        {"empty", {}, UndoElementsDeleted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto journal = MemFileOf(c.journal);
        // Apply would rewind and undo this seek, so zp7150 is called directly. At 4 the next value
        // is the count, 3, where the type should be; at the end there is nothing left to read.
        journal->Seek(static_cast<LONGLONG>(c.at), CFile::begin);
        EXPECT_EQ(zp7150(store.get(), journal.get(), c.type, 1), 0);
        EXPECT_EQ(ContentOf(*store), before);
    }
}

// A count from the journal must be checked against the bytes present before it is used. For an
// ordinal list, 12 + 4 * 0xFFFFFFFF wraps to 8 in 32 bits, so a length worked out in that width
// could look small enough.
TEST(UndoApplier, HugeCountsWithoutTheirDataAreRefusedBeforeAnythingIsRead) {
    auto store = FourLines().File();
    const Bytes before = ContentOf(*store);
    struct Case {
        uint32_t type;
        size_t countOffset;
    } cases[] = {
        {UndoElementsDeleted, 4}, {UndoSelectionChanged, 6}, {UndoElementTransformed, 12},
        {UndoTextChanged, 8},     {UndoPictureChanged, 12},  {UndoOrderChanged, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A head of the type whose count says 0xFFFF... (or as much as the field holds), with a
        // trailing length that claims the whole entry is there.
        Bytes bytes(UndoHeadSize(c.type) + 4, 0);
        WriteAt<uint32_t>(bytes, 0, c.type);
        // The selection count is two bytes wide and ends the eight-byte head. Its 65535 ordinals
        // would need 12 + 4 * 65535 = 262152 bytes, and the journal has 12.
        if (c.type == UndoSelectionChanged) {
            WriteAt<uint16_t>(bytes, c.countOffset, 0xFFFF);
        } else {
            WriteAt<uint32_t>(bytes, c.countOffset, 0xFFFFFFFF);
        }
        // The trailing length is true for the bytes in the file, so a check of that value against
        // the journal size alone would pass. Only the count gives the entry away.
        WriteAt<uint32_t>(bytes, bytes.size() - 4, static_cast<uint32_t>(bytes.size()));
        auto journal = MemFileOf(bytes);
        for (int direction : {1, 2}) {
            EXPECT_EQ(Apply(*store, *journal, c.type, direction), 0);
        }
        EXPECT_EQ(ContentOf(*store), before);
    }
}

// Slots, extras and flips start at zero, and each test sets just what it needs. The type and the
// point counts can stay zero because the writer fills them in from the call.
UndoTransformHead TransformHead(uint32_t ordinal) {
    UndoTransformHead head{};
    head.transformCode = TransformMove;
    head.ordinal = ordinal;
    return head;
}

// The same slot array means different fields for different kinds of record. One store takes three
// entries, one per record, so a write through the wrong ordinal or offset would spoil a
// neighbour's expected values.
TEST(UndoApplier, TransformEntriesPutTheSlotsBackIntoTheirFields) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0)).Add(SampleRecord(ElementText)).Add(SampleRecord(ElementDimension));
    auto store = builder.File();
    UndoTransformHead line = TransformHead(0);
    const float lineBefore[4] = {5, 6, 7, 8}, lineAfter[4] = {15, 16, 17, 18};
    std::memcpy(line.slotsBefore, lineBefore, sizeof(lineBefore));
    std::memcpy(line.slotsAfter, lineAfter, sizeof(lineAfter));
    UndoTransformHead text = TransformHead(1);
    text.slotsBefore[0] = 1.5f;
    text.slotsBefore[1] = 2.5f;
    // For a text the first extra slot lands in a whole-number field at offset 100. The undo value
    // 1234.0 is exact, while the redo value -0.5 must become 0.
    text.extraBefore[0] = 1234.0f;
    text.extraAfter[0] = -0.5f;
    text.flipBefore = FlipHorizontal;
    text.flipAfter = FlipBoth;
    UndoTransformHead dimension = TransformHead(2);
    // A dimension line uses twelve slots in a row from offset 112: slot i goes to 112 + 4 * i, so
    // slot 11, with the value 111, ends up at 156.
    for (int i = 0; i < 12; ++i) {
        dimension.slotsBefore[i] = float(100 + i);
    }
    // The first extra becomes a whole number at 104 by truncation, so 450.9 gives 450 and not 451.
    // The other two stay floats, at 164 and 168.
    dimension.extraBefore[0] = 450.9f;
    dimension.extraBefore[1] = 71;
    dimension.extraBefore[2] = 72;
    // Converting NaN to an integer is undefined in C++, so a bare cast would give no dependable
    // value. The redo below expects exactly 0.
    dimension.extraAfter[0] = std::nanf("");
    dimension.flipBefore = FlipVertical;

    auto lineJournal = JournalOf([&](JournalWriter& w) { w.Transformed(line, {}, {}); });
    auto textJournal = JournalOf([&](JournalWriter& w) { w.Transformed(text, {}, {}); });
    auto dimensionJournal = JournalOf([&](JournalWriter& w) { w.Transformed(dimension, {}, {}); });
    ASSERT_EQ(Apply(*store, *lineJournal, UndoElementTransformed, 1), 1);
    ASSERT_EQ(Apply(*store, *textJournal, UndoElementTransformed, 1), 1);
    ASSERT_EQ(Apply(*store, *dimensionJournal, UndoElementTransformed, 1), 1);
    Bytes after = ContentOf(*store);
    const size_t l = builder.RecordOffset(0), t = builder.RecordOffset(1), d = builder.RecordOffset(2);
    EXPECT_EQ(ReadAt<float>(after, l + 32), 5);
    EXPECT_EQ(ReadAt<float>(after, l + 44), 8);
    EXPECT_EQ(ReadAt<float>(after, t + 112), 1.5f);
    EXPECT_EQ(ReadAt<float>(after, t + 116), 2.5f);
    EXPECT_EQ(ReadAt<int32_t>(after, t + 100), 1234);
    EXPECT_EQ(after[t + 108], FlipHorizontal);
    EXPECT_EQ(ReadAt<float>(after, d + 112), 100);
    EXPECT_EQ(ReadAt<float>(after, d + 156), 111);
    EXPECT_EQ(ReadAt<int32_t>(after, d + 104), 450);
    EXPECT_EQ(ReadAt<float>(after, d + 164), 71);
    EXPECT_EQ(ReadAt<float>(after, d + 168), 72);
    EXPECT_EQ(after[d + 160], FlipVertical);
    // The rest of each record is left alone: the text keeps its words and its size.
    EXPECT_EQ(ReadAt<uint32_t>(after, t + 92), 120u);

    // Extra slots that no whole angle names give 0 by truncation.
    ASSERT_EQ(Apply(*store, *textJournal, UndoElementTransformed, 2), 1);
    ASSERT_EQ(Apply(*store, *dimensionJournal, UndoElementTransformed, 2), 1);
    after = ContentOf(*store);
    EXPECT_EQ(ReadAt<int32_t>(after, t + 100), 0);
    EXPECT_EQ(after[t + 108], FlipBoth);
    EXPECT_EQ(ReadAt<int32_t>(after, d + 104), 0);
}

// Records that hold a point list take their geometry from the points behind the entry's head and
// ignore the slots. The undo writes all points in place, so the record keeps its length.
TEST(UndoApplier, TransformOfAPointListRewritesOnlyItsPoints) {
    StreamBuilder builder;
    builder.Add(PointListBytes(ElementFreehand, {{1, 1}, {2, 2}, {3, 3}})).Add(TaggedLine(7));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    // The "after" points equal those the record was built with, so the redo can be checked against
    // the whole original stream.
    const std::vector<tagPOINTF> before{{10, 11}, {12, 13}, {14, 15}}, after{{1, 1}, {2, 2}, {3, 3}};
    UndoTransformHead head = TransformHead(0);
    head.slotsBefore[0] = 999; // a freehand line has no geometry slots
    auto journal = JournalOf([&](JournalWriter& w) { w.Transformed(head, before, after); });
    ASSERT_EQ(Apply(*store, *journal, UndoElementTransformed, 1), 1);
    EXPECT_EQ(journal->GetPosition(), journal->GetLength() - 4);
    Bytes undone = ContentOf(*store);
    // The points start 36 bytes into the record and take eight bytes each. The last y is therefore
    // at 36 + 2 * 8 + 4, which is points + 20, and the list ends at points + 24.
    const size_t points = builder.RecordOffset(0) + 36;
    EXPECT_EQ(ReadAt<float>(undone, points), 10);
    EXPECT_EQ(ReadAt<float>(undone, points + 20), 15);
    EXPECT_TRUE(std::equal(undone.begin(), undone.begin() + points, original.begin()));
    // Together with the check above, this covers every byte outside the 24 bytes of points, so the
    // 999 in the unused slot must not turn up anywhere, nor may the next record change.
    EXPECT_TRUE(std::equal(undone.begin() + points + 24, undone.end(), original.begin() + points + 24));
    ASSERT_EQ(Apply(*store, *journal, UndoElementTransformed, 2), 1);
    EXPECT_EQ(ContentOf(*store), original);
}

// The point count in the entry must be exactly the record's own; too few is refused just like too
// many, since a partial write would mix two shapes. A plain line takes no points at all, and the
// last case is refused for its ordinal, 3, in a store with records 0 to 2.
TEST(UndoApplier, ATransformEntryThatDoesNotFitItsRecordWritesNothing) {
    StreamBuilder builder;
    builder.Add(PointListBytes(ElementSpline, {{1, 1}, {2, 2}})).Add(TaggedLine(7)).Add(TaggedLine(8));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    const std::vector<tagPOINTF> five(5, tagPOINTF{50, 50});
    struct Case {
        const char* name;
        UndoTransformHead head;
        std::vector<tagPOINTF> points;
    } cases[] = {
        {"more points than the spline holds", TransformHead(0), five},
        {"fewer points than the spline holds", TransformHead(0), {{50, 50}}},
        {"points for a line", TransformHead(1), five},
        {"an ordinal past the last record", TransformHead(3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same points serve as both sides, so each direction meets the mismatch.
        auto journal = JournalOf([&](JournalWriter& w) { w.Transformed(c.head, c.points, c.points); });
        for (int direction : {1, 2}) {
            EXPECT_EQ(Apply(*store, *journal, UndoElementTransformed, direction), 0);
            EXPECT_EQ(ContentOf(*store), original);
        }
    }
}

// Where a group is written depends on the kind of record: the fill pair goes to offset 34 in a
// rectangle but to 28 in a fill. A kind without that group, or a group number that is not known,
// makes the call return 0 and leaves the stream alone.
TEST(UndoApplier, AttributeEntriesWriteTheirGroupsFieldOrNothing) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0)).Add(SampleRecord(ElementRectangle)).Add(SampleRecord(ElementFill));
    builder.Add(SampleRecord(ElementText));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    // All three "before" blocks are filled whatever the group is, so writing the wrong one, or
    // more than one, shows up in the comparison. The "after" blocks stay zero because only the
    // undo is tried.
    auto headOf = [](uint32_t ordinal, uint8_t group) {
        UndoAttributeHead head{};
        head.ordinal = ordinal;
        head.group = group;
        head.penBefore = {LineDashed, 9};
        head.fillBefore = {FillGrid, 4};
        std::strcpy(head.fontBefore.face, "Mono");
        head.fontBefore.size = 333;
        return head;
    };
    struct Case {
        const char* name;
        UndoAttributeHead head;
        bool fits;
        size_t offset;
        size_t size;
    } cases[] = {
        {"font of a line", headOf(0, AttributeFont), false, 0, 0},
        {"pen of a text", headOf(3, AttributePen), false, 0, 0},
        {"fill of a line", headOf(0, AttributeFill), false, 0, 0},
        {"unknown group", headOf(0, 7), false, 0, 0},
        {"pen of a rectangle", headOf(1, AttributePen), true, builder.RecordOffset(1) + 32, 2},
        {"fill of a rectangle", headOf(1, AttributeFill), true, builder.RecordOffset(1) + 34, 2},
        {"fill of a fill", headOf(2, AttributeFill), true, builder.RecordOffset(2) + 28, 2},
        {"font of a text", headOf(3, AttributeFont), true, builder.RecordOffset(3) + 28, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh copy, because the successful ones change the store and would
        // otherwise shift the expectation of those that follow.
        auto copy = MemFileOf(original);
        auto journal = JournalOf([&](JournalWriter& w) { w.AttributeChanged(c.head); });
        ASSERT_EQ(Apply(*copy, *journal, UndoAttributeChanged, 1), c.fits ? 1 : 0);
        const Bytes after = ContentOf(*copy);
        // The expected stream is the original with just the group's field patched in. Comparing
        // all bytes also catches a write that runs over the field's end.
        Bytes want = original;
        if (c.fits) {
            const BYTE* field =
                c.head.group == AttributePen    ? reinterpret_cast<const BYTE*>(&c.head.penBefore)
                : c.head.group == AttributeFill ? reinterpret_cast<const BYTE*>(&c.head.fillBefore)
                                                : reinterpret_cast<const BYTE*>(&c.head.fontBefore);
            std::copy(field, field + c.size, want.begin() + static_cast<ptrdiff_t>(c.offset));
        }
        EXPECT_EQ(after, want);
    }
}

// Text and image data vary in length, so replacing them moves everything behind the record. The
// test checks the new lengths, the neighbours on both sides, the end record and the bytes between
// head and first record, and then redoes both steps to get the original stream back.
TEST(UndoApplier, TextAndPictureEntriesRebuildTheStreamAroundTheRecord) {
    StreamBuilder builder;
    builder.Trailing("TRAIL");
    builder.Add(TaggedLine(0)).Add(TextBytes({5, 5}, "new")).Add(TaggedLine(2));
    builder.Add(SampleRecord(ElementPicture)).Add(TaggedLine(4));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    UndoTextHead text{};
    text.ordinal = 1;
    text.fontBefore = TextRecord{}.font;
    std::strcpy(text.fontBefore.face, "Old");
    text.fontBefore.size = 200;
    // The redo must give the original bytes, so the "after" font is copied out of the stream
    // instead of being put together by hand.
    std::memcpy(&text.fontAfter, original.data() + builder.RecordOffset(1) + 28, sizeof(FontBlock));
    // The explicit length is needed because the data contains zero bytes; built from the literal
    // alone, the string would stop after four characters.
    const std::string oldImage("\x89PNG\0\0\x01", 7);
    // This has to equal the image data that SampleRecord gives a picture, or the redo could not
    // end in the original stream.
    const std::string newImage("\xFF\xD8\0\x01\x02", 5);
    auto journal = JournalOf([&](JournalWriter& w) {
        w.TextChanged(text, "old words", "new");
        w.PictureChanged(UndoPictureHead{0, 3, 0, 0}, oldImage, newImage);
    });
    // The text entry is a 176-byte head, 9 and 3 bytes of text and the 4-byte length, so the
    // picture entry starts at 192. After the text undo the journal stands at 188.
    const ULONGLONG pictureEntry = 176 + 9 + 3 + 4;

    ASSERT_EQ(Apply(*store, *journal, UndoTextChanged, 1), 1);
    EXPECT_EQ(journal->GetPosition(), pictureEntry - 4);
    journal->Seek(static_cast<LONGLONG>(pictureEntry), CFile::begin);
    ASSERT_EQ(zp7150(store.get(), journal.get(), UndoPictureChanged, 1), 1);
    EXPECT_EQ(journal->GetPosition(), journal->GetLength() - 4);

    // The five trailing bytes shift the first record to HeadSize + 5. Six records are the five
    // added ones and the end record.
    const std::vector<Bytes> records = SplitRecords(ContentOf(*store), HeadSize + 5);
    ASSERT_EQ(records.size(), 6u);
    // A text record is 124 bytes plus its words, so 127 grows to 133. Both the record length and
    // the byte count at offset 120 have to follow the new text.
    EXPECT_EQ(HeaderOf(records[1]).length, 124u + 9);
    EXPECT_EQ(std::string(records[1].begin() + 124, records[1].end()), "old words");
    EXPECT_EQ(ReadAt<uint32_t>(records[1], 120), 9u);
    EXPECT_EQ(ReadAt<uint32_t>(records[1], 92), 200u);
    EXPECT_EQ(std::string(records[1].begin() + 28, records[1].begin() + 31), "Old");
    EXPECT_EQ(HeaderOf(records[3]).length, 68u + 7);
    EXPECT_EQ(std::string(records[3].begin() + 68, records[3].end()), oldImage);
    EXPECT_EQ(TagOf(records[2]), 2);
    EXPECT_EQ(TagOf(records[4]), 4);
    EXPECT_EQ(HeaderOf(records[5]).kind, ElementEnd);
    const Bytes undone = ContentOf(*store);
    EXPECT_EQ(std::string(undone.begin() + HeadSize, undone.begin() + HeadSize + 5), "TRAIL");

    // The steps are redone in the reverse order of the undo. Entries name records by ordinal, so
    // the resized text does not upset the picture entry.
    journal->Seek(static_cast<LONGLONG>(pictureEntry), CFile::begin);
    ASSERT_EQ(zp7150(store.get(), journal.get(), UndoPictureChanged, 2), 1);
    ASSERT_EQ(Apply(*store, *journal, UndoTextChanged, 2), 1);
    EXPECT_EQ(ContentOf(*store), original);
}

// A rebuild has to check the whole stream before it writes. In the last case the record named by
// the entry is fine and only a later one is damaged, yet nothing may change.
TEST(UndoApplier, ARebuildThatCannotFindItsRecordOrMeetsADamagedOneChangesNothing) {
    auto textEntry = [](uint32_t ordinal) {
        return JournalOf([=](JournalWriter& w) {
            w.TextChanged(UndoTextHead{0, ordinal, 0, 0, {}, {}}, "a", "bb");
        });
    };
    StreamBuilder good;
    good.Add(TextBytes({1, 1}, "bb")).Add(TaggedLine(1));
    StreamBuilder runsPast = good;
    Bytes longLine = TaggedLine(2);
    // The stream is far shorter than 4000 bytes, so a walk that follows this length leaves the
    // file.
    WriteAt<uint32_t>(longLine, offsetof(ElementHeader, length), 4000);
    runsPast.Add(longLine);
    struct Case {
        const char* name;
        Bytes stream;
        uint32_t ordinal;
    } cases[] = {
        {"ordinal names a line", good.Build(), 1},
        {"ordinal past the end", good.Build(), 5},
        {"a record behind runs past the end", runsPast.Build(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = MemFileOf(c.stream);
        auto journal = textEntry(c.ordinal);
        EXPECT_EQ(Apply(*store, *journal, UndoTextChanged, 1), 0);
        EXPECT_EQ(ContentOf(*store), c.stream);
    }
}

// An order pair holds the index a record had and the index it gets. Redo follows the pair and undo
// reverses it, so the two must cancel out exactly.
TEST(UndoApplier, OrderEntriesMoveTheListedRecords) {
    StreamBuilder builder;
    builder.Trailing("TB");
    builder.Add(TaggedLine(0)).Add(TaggedLine(1)).Add(TaggedLine(2));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    // The pair {0, 2} takes record 0 to index 2 and lets the others close up, so tags 0, 1, 2
    // become 1, 2, 0.
    auto journal = JournalOf([](JournalWriter& w) { w.OrderChanged({{0, 2}}); });
    ASSERT_EQ(Apply(*store, *journal, UndoOrderChanged, 2), 1);
    EXPECT_EQ(TagsOf(*store), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(journal->GetPosition(), journal->GetLength() - 4);
    ASSERT_EQ(Apply(*store, *journal, UndoOrderChanged, 1), 1);
    EXPECT_EQ(ContentOf(*store), original);

    struct Case {
        const char* name;
        std::vector<UndoOrderPair> pairs;
    } refused[] = {
        {"target past the last record", {{0, 3}}},
        {"source past the last record", {{3, 0}}},
        {"no pairs", {}},
        {"sources out of order", {{2, 0}, {1, 1}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // For the case without pairs the writer writes nothing, so the applier meets an empty
        // journal. In the other cases the entry is complete, and it is the indexes (valid ones are
        // 0 to 2) or the falling sources that get it refused.
        auto bad = JournalOf([&](JournalWriter& w) { w.OrderChanged(c.pairs); });
        EXPECT_EQ(Apply(*store, *bad, UndoOrderChanged, 2), 0);
        EXPECT_EQ(ContentOf(*store), original);
    }
}

// Label entries overwrite fields of fixed size in place, so record offsets stay valid throughout.
// A numbered point takes number, decimals, label and font; a dimension line must ignore the number
// given for it; a plain line has no label and is refused.
TEST(UndoApplier, LabelEntriesRestoreTheWholeNumberDecimalsLabelAndFont) {
    StreamBuilder builder;
    builder.Add(NumberedPointBytes(1, 5, "new")).Add(SampleRecord(ElementDimension)).Add(TaggedLine(2));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    UndoLabelHead point{};
    point.ordinal = 0;
    std::strcpy(point.labelBefore, "N$");
    std::strcpy(point.labelAfter, "new");
    // 70000 does not fit into 16 bits. Had the applier used a 16-bit copy of the number, the store
    // would show 70000 - 65536 = 4464.
    point.displayNumberBefore = 70000;
    point.displayNumberAfter = 5;
    point.decimalsBefore = 0;
    point.decimalsAfter = 2;
    std::strcpy(point.fontBefore.face, "Before");
    point.fontBefore.size = 360;
    // The "after" values repeat what the record was built with, font bytes included, so that the
    // redo can be compared with the original stream.
    std::memcpy(&point.fontAfter, original.data() + builder.RecordOffset(0) + 32, sizeof(FontBlock));
    UndoLabelHead dimension{};
    dimension.ordinal = 1;
    std::strcpy(dimension.labelBefore, "200");
    dimension.displayNumberBefore = 9; // a dimension line has no number
    dimension.decimalsBefore = 3;
    std::strcpy(dimension.labelAfter, "100");
    std::memcpy(&dimension.fontBefore, original.data() + builder.RecordOffset(1) + 32, sizeof(FontBlock));
    dimension.fontAfter = dimension.fontBefore;
    UndoLabelHead line{};
    line.ordinal = 2;
    auto journal = JournalOf([&](JournalWriter& w) {
        w.LabelChanged(point);
        w.LabelChanged(dimension);
        w.LabelChanged(line);
    });
    // Label entries all have the same length, so entry i starts at i * entry.
    const auto entry = static_cast<LONGLONG>(sizeof(UndoLabelHead) + 4);

    ASSERT_EQ(Apply(*store, *journal, UndoLabelChanged, 1), 1);
    journal->Seek(entry, CFile::begin);
    ASSERT_EQ(zp7150(store.get(), journal.get(), UndoLabelChanged, 1), 1);
    const Bytes undone = ContentOf(*store);
    const size_t p = builder.RecordOffset(0), d = builder.RecordOffset(1);
    EXPECT_EQ(ReadAt<uint32_t>(undone, p + offsetof(NumberedPointRecord, displayNumber)), 70000u);
    EXPECT_EQ(undone[p + offsetof(NumberedPointRecord, decimals)], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&undone[p + offsetof(NumberedPointRecord, label)]), "N$");
    EXPECT_EQ(ReadAt<uint32_t>(undone, p + 32 + 64), 360u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&undone[d + offsetof(DimensionRecord, label)]), "200");
    // Everything of the dimension line but its label stays.
    Bytes want = original;
    // The full 100 bytes are copied, not just the text: the zeros behind "200" belong to the
    // expected field, and leftovers of a longer old label would fail the comparison.
    std::memcpy(want.data() + d + offsetof(DimensionRecord, label), dimension.labelBefore, 100);
    EXPECT_TRUE(std::equal(undone.begin() + static_cast<ptrdiff_t>(d), undone.end(),
                           want.begin() + static_cast<ptrdiff_t>(d)));

    // The third entry names the plain line. It is well formed, so the refusal comes from the kind
    // of record and must leave the two earlier undos in place.
    journal->Seek(2 * entry, CFile::begin);
    EXPECT_EQ(zp7150(store.get(), journal.get(), UndoLabelChanged, 1), 0);
    EXPECT_EQ(ContentOf(*store), undone);
    journal->Seek(entry, CFile::begin);
    ASSERT_EQ(zp7150(store.get(), journal.get(), UndoLabelChanged, 2), 1);
    ASSERT_EQ(Apply(*store, *journal, UndoLabelChanged, 2), 1);
    EXPECT_EQ(ContentOf(*store), original);
}

// Runs each entry against each damaged stream in both directions. What counts is that the call
// returns and that a 0 means an untouched store; what a 1 leaves behind is not checked here.
TEST(UndoApplier, DamagedStreamsGiveNoResultButZeroOrALeftAloneStore) {
    // One entry of each type, naming the corpus stream's records (line, text, fill, annotation).
    UndoTransformHead fill = TransformHead(2);
    UndoAttributeHead attribute{};
    attribute.ordinal = 3;
    attribute.group = AttributeFont;
    UndoLabelHead label{};
    label.ordinal = 3;
    const std::vector<tagPOINTF> fillPoints(4, tagPOINTF{1, 1});
    struct Entry {
        uint32_t type;
        WriteFn write;
    } entries[] = {
        {UndoElementAdded, [](JournalWriter& w) { w.ElementAdded(3); }},
        {UndoElementsDeleted,
         [](JournalWriter& w) {
             w.OrdinalList(UndoElementsDeleted, {0, 3});
         }},
        {UndoSelectionChanged,
         [](JournalWriter& w) {
             w.SelectionChanged(SelectionSet, {1, 2});
         }},
        {UndoElementTransformed, [&](JournalWriter& w) { w.Transformed(fill, fillPoints, fillPoints); }},
        {UndoAttributeChanged, [&](JournalWriter& w) { w.AttributeChanged(attribute); }},
        {UndoTextChanged,
         [](JournalWriter& w) {
             w.TextChanged(UndoTextHead{0, 1, 0, 0, {}, {}}, "x", "yy");
         }},
        {UndoPictureChanged,
         [](JournalWriter& w) {
             w.PictureChanged(UndoPictureHead{0, 1, 0, 0}, "x", "y");
         }},
        {UndoOrderChanged,
         [](JournalWriter& w) {
             w.OrderChanged({{0, 3}});
         }},
        {UndoLabelChanged, [&](JournalWriter& w) { w.LabelChanged(label); }},
    };
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        for (const Entry& entry : entries) {
            SCOPED_TRACE(damaged.name + " type " + std::to_string(entry.type));
            auto journal = JournalOf(entry.write);
            for (int direction : {1, 2}) {
                // The store is built anew for each direction, so the comparison with the damaged
                // bytes always starts from an unchanged stream. The journal can be shared because
                // Apply rewinds it.
                auto store = MemFileOf(damaged.bytes);
                const uint8_t result = Apply(*store, *journal, entry.type, direction);
                // State entries may fail after some states are set, so they are exempt from the
                // check below. The comparison relies on the types for added, deleted, cut and
                // pasted being numbered up to UndoElementsPasted; the selection type lies above
                // them and is named separately.
                const bool setsStates =
                    entry.type <= UndoElementsPasted || entry.type == UndoSelectionChanged;
                if (result == 0 && !setsStates) {
                    EXPECT_EQ(ContentOf(*store), damaged.bytes);
                }
            }
        }
    }
}

} // namespace
