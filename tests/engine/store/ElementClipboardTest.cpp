#include "engine/store/ElementClipboard.h"
#include "engine/store/RecordInsertion.h"

#include "engine/store/UndoRecords.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

namespace {

// An ordinal-list entry as the journal must hold it.
Bytes OrdinalEntry(uint32_t type, const std::vector<uint32_t>& ordinals) {
    Bytes bytes;
    auto put = [&](uint32_t value) {
        bytes.resize(bytes.size() + 4);
        WriteAt(bytes, bytes.size() - 4, value);
    };
    put(type);
    put(static_cast<uint32_t>(ordinals.size())); // u16 count, u16 high count 0
    for (uint32_t ordinal : ordinals) {
        put(ordinal);
    }
    put(static_cast<uint32_t>(8 + 4 * ordinals.size() + 4));
    return bytes;
}

std::vector<uint8_t> StatesOf(CFile& store, size_t first) {
    std::vector<uint8_t> states;
    for (const Bytes& record : SplitRecords(ContentOf(store), first)) {
        if (HeaderOf(record).kind != ElementEnd) {
            states.push_back(HeaderOf(record).state);
        }
    }
    return states;
}

// Records 0..5 in drawing 0, 1 (not visible in drawing 0) and 0 again; 1, 4 and 5 selected.
StreamBuilder SelectionFixture() {
    StreamBuilder builder(ThreeDrawingHead(0));
    builder.Add(TaggedLine(0))
        .Add(TaggedLine(1, StateSelected, 2))
        .Add(TaggedLine(2, StateDeleted))
        .Add(SampleRecord(ElementText))
        .Add(SampleRecord(ElementFill, StateSelected, 1))
        .Add(TaggedLine(5, StateSelected, 1));
    return builder;
}

TEST(DeleteSelection, DeletesSelectedRecordsOfEveryDrawingInOneEntry) {
    const StreamBuilder builder = SelectionFixture();
    auto store = builder.File();
    CMemFile journal;
    DeleteSelectedRecords(store.get(), &journal);
    const size_t first = static_cast<size_t>(builder.RecordOffset(0));
    EXPECT_EQ(StatesOf(*store, first), (std::vector<uint8_t>{0, 2, 2, 0, 2, 2}));
    EXPECT_EQ(ContentOf(journal), OrdinalEntry(UndoElementsDeleted, {1, 4, 5}));
    EXPECT_EQ(journal.GetLength(), 24u);
}

TEST(DeleteSelection, NothingSelectedLeavesStoreAndRedoEntries) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0)).Add(TaggedLine(1, StateDeleted));
    auto store = builder.File();
    CMemFile journal;
    journal.Write("redo", 4);
    journal.SeekToBegin();
    DeleteSelectedRecords(store.get(), &journal);
    EXPECT_EQ(ContentOf(*store), builder.Build());
    EXPECT_EQ(journal.GetLength(), 4u);
}

TEST(DeleteSelection, DamagedRecordKeepsDeletionsWithoutEntry) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0, StateSelected)).Add(TaggedLine(1, StateSelected));
    Bytes bytes = builder.Build();
    WriteAt<uint32_t>(bytes, builder.RecordOffset(1), 40000);
    auto store = MemFileOf(bytes);
    CMemFile journal;
    DeleteSelectedRecords(store.get(), &journal);
    EXPECT_EQ(ReadAt<uint8_t>(ContentOf(*store), builder.RecordOffset(0) + 8), StateDeleted);
    EXPECT_EQ(journal.GetLength(), 0u);
}

TEST(CopySelection, CopyTakesSelectedRecordsVisibleInTheCurrentDrawing) {
    const StreamBuilder builder = SelectionFixture();
    auto store = builder.File();
    CMemFile clipboard;
    clipboard.Write("earlier clipboard content", 25);
    CMemFile journal;
    CopySelectionToStream(store.get(), &clipboard, &journal, 0);
    EXPECT_EQ(ContentOf(*store), builder.Build());
    EXPECT_EQ(journal.GetLength(), 0u);
    Bytes expected = SampleRecord(ElementFill, StateSelected, 1);
    for (const Bytes& more : {TaggedLine(5, StateSelected, 1), EndRecordBytes()}) {
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(ContentOf(clipboard), expected);
}

TEST(CopySelection, CutDeletesWhatItCopiesInOneEntry) {
    StreamBuilder builder(ThreeDrawingHead(1));
    builder.Add(TaggedLine(0, StateSelected, 1)).Add(TaggedLine(1)).Add(TaggedLine(2, StateSelected, 2));
    builder.Add(TaggedLine(3, StateSelected, 4));
    auto store = builder.File();
    CMemFile clipboard;
    CMemFile journal;
    CopySelectionToStream(store.get(), &clipboard, &journal, 1);
    EXPECT_EQ(StatesOf(*store, static_cast<size_t>(builder.RecordOffset(0))),
              (std::vector<uint8_t>{2, 0, 2, 1}));
    const auto copied = SplitRecords(ContentOf(clipboard), 0);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[0], TaggedLine(0, StateSelected, 1));
    EXPECT_EQ(copied[1], TaggedLine(2, StateSelected, 2));
    EXPECT_EQ(copied[2], EndRecordBytes());
    EXPECT_EQ(ContentOf(journal), OrdinalEntry(UndoElementsCut, {0, 2}));
}

TEST(CopySelection, NothingSelectedLeavesTheEndRecordAlone) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0)).Add(TaggedLine(1, StateSelected, 2));
    CMemFile clipboard;
    clipboard.Write("earlier clipboard content", 25);
    CopySelectionToStream(builder.File().get(), &clipboard, nullptr, 1);
    EXPECT_EQ(ContentOf(clipboard), EndRecordBytes());
}

TEST(CopySelection, StreamEndingEarlyLeavesClipboardWithoutEnd) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0, StateSelected)).Add(TaggedLine(1, StateSelected));
    Bytes damaged = builder.Build();
    WriteAt<uint32_t>(damaged, builder.RecordOffset(1), 32810);
    Bytes unended = builder.WithoutEnd().Build();
    struct Case {
        const char* name;
        Bytes stream;
        size_t copied;
        ULONGLONG journalLength;
    } cases[] = {{"damaged", damaged, 1, 0}, {"without end", unended, 2, 20}};
    for (const Case& c : cases) {
        auto store = MemFileOf(c.stream);
        CMemFile clipboard;
        CMemFile journal;
        CopySelectionToStream(store.get(), &clipboard, &journal, 1);
        EXPECT_EQ(clipboard.GetLength(), c.copied * sizeof(LineRecord)) << c.name;
        EXPECT_EQ(journal.GetLength(), c.journalLength) << c.name;
    }
}

// Paste as the edit command does it: the selection cleared, then the clipboard inserted.
struct Paste {
    DrawingSetBlock view = ThreeDrawingHead(1);
    ToolState state;
    CMemFile journal;
    Paste() { PointToolStateAt(state, view, 1); }
    void Into(CFile& store, CFile& clipboard, CFile* journalOrNone) {
        InsertRecordsFromStream(state.pointSeries->ownerBit, &store, &clipboard, journalOrNone, &state);
    }
};

TEST(PasteRecords, CopiesLandOverTheEndAsSelectedRecordsOfTheCurrentDrawing) {
    StreamBuilder builder(ThreeDrawingHead(1));
    builder.Add(TaggedLine(0))
        .Add(TaggedLine(1, StateSelected, 1))
        .Add(NumberedPointBytes(3, 4, "P$", StateSelected, 1));
    auto store = builder.File();
    CMemFile clipboard;
    CopySelectionToStream(store.get(), &clipboard, nullptr, 0);
    Paste paste;
    paste.Into(*store, clipboard, &paste.journal);

    const auto records = SplitRecords(ContentOf(*store), static_cast<size_t>(builder.RecordOffset(0)));
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[3], TaggedLine(1, StateSelected, 2));
    auto point = ReadAt<NumberedPointRecord>(records[4], 0);
    EXPECT_EQ(point.start.header.drawingBit, 2u);
    EXPECT_EQ(point.seriesIndex, 2);
    EXPECT_EQ(point.systemNumber, 40u);
    EXPECT_EQ(point.displayNumber, 41u);
    EXPECT_EQ(point.decimals, 2);
    EXPECT_STREQ(point.label, "P$");
    EXPECT_EQ(point.point.x, 15);
    EXPECT_EQ(records[5], EndRecordBytes());
    EXPECT_EQ(paste.view.series[2].nextSystemNumber, 41u);
    EXPECT_EQ(ContentOf(paste.journal), OrdinalEntry(UndoElementsPasted, {3, 4}));
    EXPECT_EQ(paste.journal.GetLength(), 20u);

    // A second paste gives a second, independently numbered set; without a journal, no entry.
    paste.Into(*store, clipboard, nullptr);
    const auto twice = SplitRecords(ContentOf(*store), static_cast<size_t>(builder.RecordOffset(0)));
    ASSERT_EQ(twice.size(), 8u);
    EXPECT_EQ(ReadAt<NumberedPointRecord>(twice[6], 0).systemNumber, 41u);
    EXPECT_EQ(paste.journal.GetLength(), 20u);
}

TEST(PasteRecords, SourcesThatHoldNothingToCopyLeaveTheStore) {
    const Bytes part = PartFileBytes(ValidPartHeader(10, 10), {TaggedLine(1)});
    struct Case {
        const char* name;
        Bytes source;
    } cases[] = {{"empty", {}}, {"end record only", EndRecordBytes()}, {"part image", part}};
    for (const Case& c : cases) {
        StreamBuilder builder;
        builder.Add(TaggedLine(0));
        auto store = builder.File();
        auto source = MemFileOf(c.source);
        Paste paste;
        paste.Into(*store, *source, &paste.journal);
        EXPECT_EQ(ContentOf(*store), builder.Build()) << c.name;
        EXPECT_EQ(paste.journal.GetLength(), 0u) << c.name;
    }
}

TEST(PasteRecords, UnknownKindAfterGoodRecordsKeepsThemWithoutEntry) {
    Bytes bad = TaggedLine(2);
    WriteAt<uint32_t>(bad, 0, 40000);
    Bytes source = TaggedLine(1, StateSelected);
    source.insert(source.end(), bad.begin(), bad.end());
    StreamBuilder builder;
    auto store = builder.File();
    Paste paste;
    paste.Into(*store, *MemFileOf(source), &paste.journal);
    StreamBuilder expected;
    expected.Add(TaggedLine(1, StateSelected, 2));
    EXPECT_EQ(ContentOf(*store), expected.Build());
    EXPECT_EQ(paste.journal.GetLength(), 0u);
}

// Sixteen bytes of kind 2 at the end that no walk reaches may be anything: a damaged store takes
// nothing over them.
TEST(PasteRecords, DamagedStoreTakesNothingOverItsLastSixteenBytes) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0)).Add(TaggedLine(1));
    Bytes bytes = builder.Build();
    WriteAt<uint32_t>(bytes, builder.RecordOffset(0), 40000);
    auto store = MemFileOf(bytes);
    Paste paste;
    paste.Into(*store, *MemFileOf(TaggedLine(7)), &paste.journal);
    EXPECT_EQ(ContentOf(*store), bytes);
    EXPECT_EQ(paste.journal.GetLength(), 0u);
}

TEST(PasteRecords, StoreNotEndingInAnEndRecordIsLeftAlone) {
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        if (damaged.bytes.size() >= 16 &&
            ReadAt<uint32_t>(damaged.bytes, damaged.bytes.size() - 16) == ElementEnd) {
            continue;
        }
        auto store = MemFileOf(damaged.bytes);
        Paste paste;
        paste.Into(*store, *MemFileOf(TaggedLine(7)), &paste.journal);
        EXPECT_EQ(ContentOf(*store), damaged.bytes) << damaged.name;
    }
}

TEST(SelectionEdits, DamagedCorpusEndsCleanly) {
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        auto store = MemFileOf(damaged.bytes);
        CMemFile clipboard;
        CMemFile journal;
        CopySelectionToStream(store.get(), &clipboard, &journal, 1);
        EXPECT_LE(clipboard.GetLength(), damaged.bytes.size()) << damaged.name;
        DeleteSelectedRecords(store.get(), &journal);
        EXPECT_EQ(store->GetLength(), damaged.bytes.size()) << damaged.name;
        Paste paste;
        paste.Into(*store, *MemFileOf(TaggedLine(7)), &paste.journal);
        const ULONGLONG grown = store->GetLength() - damaged.bytes.size();
        EXPECT_TRUE(grown == 0 || grown == sizeof(LineRecord)) << damaged.name;
    }
}

// A journal on a full disk: every write fails.
class FullJournal : public CMemFile {
public:
    void Write(const void*, UINT) override { throw CFileException(CFileException::diskFull); }
};

TEST(SelectionEdits, JournalWriteFailureKeepsTheChanges) {
    StreamBuilder builder(ThreeDrawingHead(1));
    builder.Add(TaggedLine(0, StateSelected)).Add(TaggedLine(1));
    auto store = builder.File();
    FullJournal journal;
    CMemFile clipboard;
    CopySelectionToStream(store.get(), &clipboard, &journal, 0);
    Paste paste;
    paste.Into(*store, clipboard, &journal);
    DeleteSelectedRecords(store.get(), &journal);
    EXPECT_EQ(StatesOf(*store, static_cast<size_t>(builder.RecordOffset(0))),
              (std::vector<uint8_t>{2, 0, 2}));
    EXPECT_EQ(journal.GetLength(), 0u);
}

} // namespace
