/*
 * Checks how undo entries are written, walked and cut, and how a stream position turns into a
 * record ordinal. An entry starts with its type and ends with its own length in four bytes, which
 * is what allows stepping backwards as well as forwards. The journal position separates steps to
 * undo, before it, from steps to redo, behind it. Writing an entry drops the redo steps, and a
 * failed write removes its partial bytes and switches the writer off.
 */
#include "engine/store/UndoJournal.h"

#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A journal whose writes fail once `budget` bytes have been written.
class FailingFile : public CMemFile {
public:
    // The budget covers all writes to the file together, not each single one.
    explicit FailingFile(ULONGLONG budget) : budget_(budget) {}
    void Write(const void* buffer, UINT count) override {
        // A write that uses up the budget exactly still succeeds; only one that goes beyond it
        // fails.
        if (count > budget_) {
            CMemFile::Write(buffer, static_cast<UINT>(budget_)); // part of it lands, as on a full disk
            // With nothing left, every later write of at least one byte fails too, like a disk
            // that stays full.
            budget_ = 0;
            throw CFileException(CFileException::diskFull);
        }
        budget_ -= count;
        CMemFile::Write(buffer, count);
    }

private:
    ULONGLONG budget_;
};

// One entry of every type, written by the writer, with the length each must have.
struct Written {
    uint32_t type;
    ULONGLONG length;
};

// Writes the entries one behind another and returns the expected types and lengths in the same
// order, so the caller can compare a walk with them. The lengths are written out as numbers
// instead of being taken from the structs, so a changed layout shows up.
std::vector<Written> WriteOneOfEach(JournalWriter& writer) {
    std::vector<Written> written;
    auto add = [&](bool ok, uint32_t type, ULONGLONG length) {
        EXPECT_TRUE(ok) << type;
        written.push_back({type, length});
    };
    add(writer.ElementAdded(4), UndoElementAdded, 12);
    // Ordinal lists take 12 + 4 * n bytes: type, count and trailing length, then the ordinals.
    // Three ordinals give 24.
    add(writer.OrdinalList(UndoElementsDeleted, {1, 2, 5}), UndoElementsDeleted, 24);
    add(writer.OrdinalList(UndoElementsCut, {7}), UndoElementsCut, 16);
    add(writer.OrdinalList(UndoElementsPasted, {9}), UndoElementsPasted, 16);
    add(writer.Transformed(UndoTransformHead{}, {}, {}), UndoElementTransformed, 152);
    // Ten points before and ten after add 2 * 10 * 8 = 160 bytes to the 152 of an entry without
    // points.
    add(writer.Transformed(UndoTransformHead{}, std::vector<tagPOINTF>(10), std::vector<tagPOINTF>(10)),
        UndoElementTransformed, 312);
    add(writer.AttributeChanged(UndoAttributeHead{}), UndoAttributeChanged, 184);
    add(writer.SelectionChanged(SelectionSet, {0, 3}), UndoSelectionChanged, 20);
    add(writer.TextChanged(UndoTextHead{}, "old", "new text"), UndoTextChanged, 180 + 3 + 8);
    add(writer.PictureChanged(UndoPictureHead{}, std::string(7, '\0'), "xy"), UndoPictureChanged, 20 + 7 + 2);
    // Each pair takes eight bytes, so two pairs give 12 + 16 = 28.
    add(writer.OrderChanged({{0, 2}, {1, 3}}), UndoOrderChanged, 28);
    add(writer.LabelChanged(UndoLabelHead{}), UndoLabelChanged, 388);
    return written;
}

// The sum of the lengths must equal the file size, so there are no gaps between entries. The
// forward walk ends behind the last entry, which is just where the backward walk has to begin.
TEST(UndoJournal, EveryTypeHasItsLengthAndWalksBothWays) {
    CMemFile journal;
    JournalWriter writer(&journal);
    const auto written = WriteOneOfEach(writer);

    ULONGLONG total = 0;
    for (const Written& w : written) {
        total += w.length;
    }
    EXPECT_EQ(journal.GetLength(), total);

    journal.SeekToBegin();
    for (const Written& w : written) {
        UndoEntryExtent extent;
        ASSERT_TRUE(StepUndoEntryForward(journal, &extent)) << w.type;
        EXPECT_EQ(extent.type, w.type);
        EXPECT_EQ(extent.length, w.length) << w.type;
    }
    EXPECT_FALSE(StepUndoEntryForward(journal)) << "nothing behind the last entry";
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        UndoEntryExtent extent;
        ASSERT_TRUE(StepUndoEntryBack(journal, &extent)) << it->type;
        EXPECT_EQ(extent.type, it->type);
    }
    EXPECT_EQ(journal.GetPosition(), 0u);
    EXPECT_FALSE(StepUndoEntryBack(journal));
}

// Pins the byte offsets of the stored fields, so that journals stay readable when the structs are
// edited.
TEST(UndoJournal, HeadsCarryTheDocumentedFields) {
    CMemFile journal;
    JournalWriter writer(&journal);
    writer.SelectionChanged(SelectionCleared, {9, 11, 12});
    UndoTextHead text{};
    text.ordinal = 6;
    writer.TextChanged(text, "AB", "CDE");
    UndoLabelHead label{};
    label.displayNumberBefore = 70000;
    label.displayNumberAfter = 5;
    writer.LabelChanged(label);
    const Bytes bytes = ContentOf(journal);

    // The selection entry has its mode at 4, a 16-bit count at 6 and ordinals from 8 on. The third
    // ordinal is at 16 and the length, 24, at 20.
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 0), 36u);
    EXPECT_EQ(bytes[4], SelectionCleared);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 6), 3u);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 16), 12u);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 20), 24u) << "entryLength";

    // The text entry follows at 24. Its two text lengths were left zero in the head, so the 2 and
    // 3 read here come from the writer.
    const size_t t = 24;
    EXPECT_EQ(ReadAt<uint32_t>(bytes, t + 4), 6u);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, t + 8), 2u);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, t + 12), 3u);
    EXPECT_EQ(std::string(bytes.begin() + t + 176, bytes.begin() + t + 181), "ABCDE");

    // The text entry takes 176 + 5 + 4 = 185 bytes.
    const size_t l = t + 185;
    // The 16-bit field keeps only the low part of 70000, which is 4464; the full number is stored
    // separately at 376.
    EXPECT_EQ(ReadAt<uint16_t>(bytes, l + 208), uint16_t(70000 & 0xFFFF));
    EXPECT_EQ(ReadAt<uint32_t>(bytes, l + 376), 70000u) << "the whole number survives";
    EXPECT_EQ(ReadAt<uint32_t>(bytes, l + 384), 388u);
}

// Cut to 16 bits, 70000 would read as 4464 and the step would end after 12 + 4 * 4464 = 17868
// bytes, in the middle of the ordinals. The second step succeeds only if the first covered its
// whole entry.
TEST(UndoJournal, OrdinalCountsAbove65535KeepTheirHighBits) {
    CMemFile journal;
    JournalWriter writer(&journal);
    std::vector<uint32_t> ordinals(70000);
    for (uint32_t i = 0; i < ordinals.size(); ++i) {
        ordinals[i] = i;
    }
    writer.OrdinalList(UndoElementsDeleted, ordinals);
    writer.SelectionChanged(SelectionSet, ordinals);
    journal.SeekToBegin();
    UndoEntryExtent extent;
    ASSERT_TRUE(StepUndoEntryForward(journal, &extent));
    EXPECT_EQ(extent.length, 12u + 4 * 70000);
    ASSERT_TRUE(StepUndoEntryForward(journal, &extent));
    EXPECT_EQ(extent.type, uint32_t(UndoSelectionChanged));
    EXPECT_EQ(extent.length, 12u + 4 * 70000);
}

// Each of the two entries is 12 + 5 * 4 = 32 bytes long. After two steps back the position is 0,
// and the new 12-byte entry must not leave 52 old bytes behind it.
TEST(UndoJournal, TruncateDropsTheRedoStepsOnlyOnce) {
    EXPECT_FALSE(TruncateJournal(nullptr));
    CMemFile journal;
    JournalWriter first(&journal);
    first.OrdinalList(UndoElementsDeleted, {1, 2, 3, 4, 5});
    first.OrdinalList(UndoElementsDeleted, {1, 2, 3, 4, 5});
    // Two undos, then a shorter entry: both redo steps go.
    StepUndoEntryBack(journal);
    StepUndoEntryBack(journal);
    JournalWriter second(&journal);
    second.ElementAdded(0);
    EXPECT_EQ(journal.GetLength(), 12u);

    // A writer without a journal may be used; its calls just return false.
    JournalWriter none(nullptr);
    EXPECT_FALSE(none.Cut());
    EXPECT_FALSE(none.ElementAdded(1));
}

// A step that concerned no record is no step: it must neither appear in the undo list nor cost
// the redo steps.
TEST(UndoJournal, ListWritersGivenNoRecordWriteNothingAndKeepTheRedoSteps) {
    CMemFile journal;
    {
        JournalWriter writer(&journal);
        writer.OrdinalList(UndoElementsDeleted, {1, 2});
    }
    // The entry is now a redo step: still in the file, but behind the position.
    StepUndoEntryBack(journal);
    const ULONGLONG length = journal.GetLength();
    JournalWriter writer(&journal);
    // True means that nothing went wrong, not that something was written. Creating the writer has
    // not cut anything either, since the length is unchanged below.
    EXPECT_TRUE(writer.OrdinalList(UndoElementsDeleted, {}));
    EXPECT_TRUE(writer.OrdinalList(UndoElementsCut, {}));
    EXPECT_TRUE(writer.OrdinalList(UndoElementsPasted, {}));
    EXPECT_TRUE(writer.SelectionChanged(SelectionSet, {}));
    EXPECT_TRUE(writer.OrderChanged({}));
    EXPECT_EQ(journal.GetLength(), length);
    EXPECT_EQ(journal.GetPosition(), 0u);

    // A writer that cuts at its start still cuts.
    EXPECT_TRUE(writer.Cut());
    EXPECT_EQ(journal.GetLength(), 0u);
}

// The budgets stop the writing at different places: before the first byte, inside the first entry,
// inside the head of the second, and with three of the four bytes of its trailing length written.
TEST(UndoJournal, FailedWriteLeavesNoHalfEntryAndStopsTheCall) {
    for (ULONGLONG budget : {0ull, 4ull, 12ull + 100, 12ull + 180 + 3}) {
        FailingFile journal(budget);
        JournalWriter writer(&journal);
        const bool first = writer.ElementAdded(1);
        // With budgets 0 and 4 even the first entry fails and the journal must be empty again.
        // With the larger ones the first 12 bytes are a complete entry and have to survive.
        const ULONGLONG goodLength = first ? 12 : 0;
        EXPECT_FALSE(writer.AttributeChanged(UndoAttributeHead{})) << budget;
        EXPECT_EQ(journal.GetLength(), goodLength) << budget;
        EXPECT_EQ(journal.GetPosition(), goodLength) << budget;
        EXPECT_FALSE(writer.Active());
        EXPECT_FALSE(writer.ElementAdded(2)) << "journalling stays off for the call";
        EXPECT_EQ(journal.GetLength(), goodLength);
    }
}

// The undamaged entry is 20 bytes long, with its trailing length at 16. A length of 21 is off by
// one and 1000 points back before the start of the file. Both directions must refuse each case and
// leave the position where it was, so a caller can stop there.
TEST(UndoJournal, DamagedEntriesAreNotStepped) {
    CMemFile journal;
    JournalWriter writer(&journal);
    writer.OrdinalList(UndoElementsCut, {1, 2});
    Bytes bytes = ContentOf(journal);
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"unknown type", 0, 99},
        {"count past the journal", 4, 0xFFFF},
        {"trailing length disagrees", 16, 21},
        {"trailing length larger than the journal", 16, 1000},
    };
    for (const Case& c : cases) {
        Bytes broken = bytes;
        WriteAt<uint32_t>(broken, c.offset, c.value);
        if (c.offset == 4) {
            WriteAt<uint16_t>(broken, 4, 0xFFFF);
        }
        auto file = MemFileOf(broken);
        EXPECT_FALSE(StepUndoEntryForward(*file)) << c.name;
        EXPECT_EQ(file->GetPosition(), 0u);
        file->Seek(0, CFile::end);
        EXPECT_FALSE(StepUndoEntryBack(*file)) << c.name;
        EXPECT_EQ(file->GetPosition(), broken.size());
    }
}

// An ordinal is the number of records in front of a position, so the end position gives 3. Deleted
// records count, because they still occupy the stream: the fill is ordinal 2 although the text
// before it is deleted.
TEST(RecordIndexAtPosition, CountsRecordsBeforeAPositionDeletedOnesIncluded) {
    StreamBuilder builder;
    builder.Trailing("xyz")
        .Add(SampleRecord(ElementLine))
        .Add(SampleRecord(ElementText, StateDeleted))
        .Add(SampleRecord(ElementFill));
    auto file = builder.File();
    uint32_t ordinal = 99;
    EXPECT_TRUE(RecordIndexAtPosition(file.get(), builder.EndOffset(), &ordinal));
    EXPECT_EQ(ordinal, 3u);
    // The file is left at the position that was asked about.
    EXPECT_EQ(file->GetPosition(), builder.EndOffset());
    EXPECT_TRUE(RecordIndexAtPosition(file.get(), builder.RecordOffset(0), &ordinal));
    EXPECT_EQ(ordinal, 0u);
    EXPECT_TRUE(RecordIndexAtPosition(file.get(), builder.RecordOffset(2), &ordinal));
    EXPECT_EQ(ordinal, 2u);
    EXPECT_FALSE(RecordIndexAtPosition(file.get(), builder.RecordOffset(1) + 4, &ordinal))
        << "inside a record";
    EXPECT_FALSE(RecordIndexAtPosition(file.get(), builder.EndOffset() + 16, &ordinal)) << "beyond the end";
    EXPECT_FALSE(RecordIndexAtPosition(file.get(), 100, &ordinal)) << "inside the head";

    Bytes damaged = builder.Build();
    // Overwrites the first four bytes of record 1. The count can only be found by passing that
    // record, so the call must fail rather than return a guess.
    WriteAt<uint32_t>(damaged, builder.RecordOffset(1), 40000);
    auto bad = MemFileOf(damaged);
    EXPECT_FALSE(RecordIndexAtPosition(bad.get(), builder.EndOffset(), &ordinal));
}

} // namespace
