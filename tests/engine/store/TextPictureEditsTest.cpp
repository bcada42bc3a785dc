#include "engine/store/TextPictureEdits.h"

#include "engine/Delvane.h"
#include "engine/store/UndoApplier.h"
#include "engine/store/UndoJournal.h"
#include "platform/base/WholeCharacters.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

FontBlock CallerFont(uint32_t index) {
    FontBlock font{};
    std::strcpy(font.face, "Serif");
    font.size = index;
    font.colour = 3;
    font.angle = 450;
    font.bold = 1;
    return font;
}

Bytes TextWithSize(std::string_view text, uint32_t size, uint8_t state = StateSelected) {
    return TextBytes({10, 20}, text, size, state);
}

// The entries of a journal from its start, each as (type, whole entry bytes).
std::vector<Bytes> EntriesOf(CFile& journal) {
    std::vector<Bytes> entries;
    const Bytes bytes = ContentOf(journal);
    ULONGLONG at = 0;
    UndoEntryExtent extent;
    while (ReadUndoEntryExtent(journal, at, &extent)) {
        entries.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                             bytes.begin() + static_cast<ptrdiff_t>(at + extent.length));
        at += extent.length;
    }
    EXPECT_EQ(at, bytes.size());
    return entries;
}

// Undoes (or redoes) the journal's entries one at a time, walking as the view does.
void UndoAll(CFile& store, CFile& journal) {
    journal.SeekToEnd();
    UndoEntryExtent extent;
    while (journal.GetPosition() > 0) {
        ASSERT_TRUE(StepUndoEntryBack(journal, &extent));
        const ULONGLONG start = journal.GetPosition();
        ASSERT_EQ(zp7150(&store, &journal, extent.type, 1), 1);
        journal.Seek(static_cast<LONGLONG>(start), CFile::begin);
    }
}

void RedoAll(CFile& store, CFile& journal) {
    journal.SeekToBegin();
    UndoEntryExtent extent;
    while (journal.GetPosition() < journal.GetLength()) {
        const ULONGLONG start = journal.GetPosition();
        ASSERT_TRUE(ReadUndoEntryExtent(journal, start, &extent));
        journal.Seek(static_cast<LONGLONG>(start), CFile::begin);
        ASSERT_EQ(zp7150(&store, &journal, extent.type, 2), 1);
        journal.Seek(4, CFile::current);
    }
}

TEST(TextPictureEdits, PicturesAreReadWholeZeroBytesIncluded) {
    const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\0\0\xFF\xD9", 16);
    PictureRecord picture{};
    picture.imageLength = static_cast<uint32_t>(jpeg.size());
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementPicture)).Add(RecordBytes(ElementPicture, picture, jpeg, StateSelected));
    auto store = builder.File();
    ToolState state;
    state.pictureBytes = "stale";
    ASSERT_EQ(zp7180(0, store.get(), nullptr, &state), 1);
    EXPECT_EQ(std::string(state.pictureBytes.View()), jpeg);

    // Nothing to read: no selected picture, or an empty one.
    PictureRecord empty{};
    StreamBuilder none;
    none.Add(SampleRecord(ElementPicture)).Add(RecordBytes(ElementPicture, empty, {}, StateSelected));
    auto other = none.File();
    EXPECT_EQ(zp7180(0, other.get(), nullptr, &state), 0);
    EXPECT_TRUE(state.pictureBytes.IsEmpty());
}

TEST(TextPictureEdits, ATextEditResizesItsRecordAndUndoesToTheOldOne) {
    StreamBuilder builder;
    builder.Trailing("TB");
    builder.Add(TaggedLine(0)).Add(TextWithSize("old", 120)).Add(TaggedLine(2)).Add(TaggedLine(3));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile journal(1024);
    ToolState state;
    FontBlock font{};
    ASSERT_EQ(zp7183(0, store.get(), &journal, &state, &font), 1);
    EXPECT_EQ(std::string(state.text.View()), "old");
    EXPECT_EQ(state.deleteSources, ElementText);
    EXPECT_EQ(font.size, 9u);

    state.text = "a longer text\r\nover two lines";
    font = CallerFont(13);
    ASSERT_EQ(zp7183(1, store.get(), &journal, &state, &font), 1);
    const Bytes edited = ContentOf(*store);
    const std::vector<Bytes> records = SplitRecords(edited, HeadSize + 2);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(HeaderOf(records[1]).length, 124u + 29);
    EXPECT_EQ(HeaderOf(records[1]).state, StateSelected);
    EXPECT_EQ(ReadAt<uint32_t>(records[1], 92), 180u);
    EXPECT_EQ(ReadAt<int32_t>(records[1], 100), 450);
    EXPECT_EQ(std::string(records[1].begin() + 124, records[1].end()), "a longer text\r\nover two lines");
    EXPECT_EQ(ReadAt<float>(records[1], 112), 10); // the anchor stays
    EXPECT_EQ(TagOf(records[2]), 2);
    EXPECT_EQ(TagOf(records[3]), 3);

    ASSERT_EQ(EntriesOf(journal).size(), 1u);
    UndoAll(*store, journal);
    EXPECT_EQ(ContentOf(*store), original);
    RedoAll(*store, journal);
    EXPECT_EQ(ContentOf(*store), edited);

    // An empty text leaves the bare fixed part.
    state.text.Empty();
    ASSERT_EQ(zp7183(1, store.get(), nullptr, &state, &font), 1);
    EXPECT_EQ(HeaderOf(SplitRecords(ContentOf(*store), HeadSize + 2)[1]).length, 124u);
}

TEST(TextPictureEdits, EverySelectedTextIsEditedWithAnEntryOfItsOwn) {
    StreamBuilder builder;
    builder.Add(TextWithSize("one", 120)).Add(TextWithSize("not me", 120, StateNormal));
    builder.Add(TextWithSize("three", 120, StateDeleted)).Add(TextWithSize("four", 200));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile journal(1024);
    ToolState state;
    state.text = "new";
    FontBlock font = CallerFont(9);
    ASSERT_TRUE(SetTextRecord(store.get(), &journal, &state, &font));
    const std::vector<Bytes> entries = EntriesOf(journal);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(ReadAt<uint32_t>(entries[0], 4), 0u);
    EXPECT_EQ(ReadAt<uint32_t>(entries[1], 4), 3u);
    EXPECT_EQ(ReadAt<uint32_t>(entries[1], offsetof(UndoTextHead, oldLength)), 4u);
    const std::vector<Bytes> records = SplitRecords(ContentOf(*store), HeadSize);
    for (size_t i : {0, 3}) {
        EXPECT_EQ(std::string(records[i].begin() + 124, records[i].end()), "new");
        EXPECT_EQ(ReadAt<uint32_t>(records[i], 92), 120u);
    }
    EXPECT_EQ(std::string(records[1].begin() + 124, records[1].end()), "not me");
    UndoAll(*store, journal);
    EXPECT_EQ(ContentOf(*store), original);
}

TEST(TextPictureEdits, FontSizesPassAsIndexesAndAScaledSizeSurvivesAnEditOfTheWords) {
    struct Case {
        uint32_t recordSize;
        uint32_t indexRead;
        uint32_t indexWritten;
        uint32_t sizeStored;
    } cases[] = {
        {120, 9, 9, 120},   {132, 13, 13, 132}, // 13.2 pt from one enlargement: no index names it
        {132, 13, 14, 200}, {300, 30, 30, 300}, {120, 9, 22, 720}, {45, 0, 0, 45}, {45, 0, 1, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordSize);
        for (uint32_t kind : {ElementText, ElementNumberedPoint}) {
            StreamBuilder builder;
            if (kind == ElementText) {
                builder.Add(TextWithSize("words", c.recordSize));
            } else {
                Bytes point = NumberedPointBytes(1, 2, "P", StateSelected);
                WriteAt<uint32_t>(point, 32 + 64, c.recordSize);
                builder.Add(point);
            }
            auto store = builder.File();
            ToolState state;
            FontBlock font{};
            ASSERT_EQ(zp7183(0, store.get(), nullptr, &state, &font), 1);
            EXPECT_EQ(font.size, c.indexRead);
            font.size = c.indexWritten;
            state.text = "other words";
            ASSERT_EQ(zp7183(1, store.get(), nullptr, &state, &font), 1);
            const size_t sizeOffset = (kind == ElementText ? 28 : 32) + 64;
            EXPECT_EQ(ReadAt<uint32_t>(ContentOf(*store), builder.RecordOffset(0) + sizeOffset),
                      c.sizeStored);
        }
    }
}

TEST(TextPictureEdits, LabelEditsChangeLabelNumberAndFontInPlace) {
    StreamBuilder builder;
    builder.Add(TextWithSize("a text first", 120)).Add(TaggedLine(1, StateSelected));
    builder.Add(NumberedPointBytes(7, 70000, "P$", StateSelected));
    Bytes dimension = SampleRecord(ElementDimension, StateSelected);
    builder.Add(dimension);
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile journal(1024);
    ToolState state;
    state.deleteSources = ElementNumberedPoint; // the view read a label before
    state.text = "No. $";
    state.labelNumber = 12;
    FontBlock font = CallerFont(9);
    ASSERT_EQ(zp7183(1, store.get(), &journal, &state, &font), 1);
    Bytes edited = ContentOf(*store);
    ASSERT_EQ(edited.size(), original.size());
    const size_t p = builder.RecordOffset(2);
    EXPECT_STREQ(reinterpret_cast<const char*>(&edited[p + offsetof(NumberedPointRecord, label)]), "No. $");
    EXPECT_EQ(ReadAt<uint32_t>(edited, p + offsetof(NumberedPointRecord, displayNumber)), 12u);
    EXPECT_EQ(edited[p + offsetof(NumberedPointRecord, decimals)], 2);
    EXPECT_EQ(ReadAt<uint32_t>(edited, p + 32 + 64), 120u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&edited[p + 32]), "Serif");
    // The text before it is left alone: the path follows the kind the read reported.
    EXPECT_TRUE(std::equal(edited.begin(), edited.begin() + static_cast<ptrdiff_t>(p), original.begin()));

    const std::vector<Bytes> entries = EntriesOf(journal);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].size(), sizeof(UndoLabelHead) + 4);
    UndoLabelHead head;
    std::memcpy(&head, entries[0].data(), sizeof(head));
    EXPECT_EQ(head.ordinal, 2u);
    EXPECT_EQ(head.displayNumberBefore, 70000u);
    EXPECT_EQ(head.numberBefore, 70000 & 0xFFFF);
    EXPECT_EQ(head.decimalsBefore, 2);
    EXPECT_EQ(head.decimalsAfter, 2);
    UndoAll(*store, journal);
    EXPECT_EQ(ContentOf(*store), original);
    RedoAll(*store, journal);
    EXPECT_EQ(ContentOf(*store), edited);

    // A dimension line takes label and font and ignores the number.
    StreamBuilder dimensionOnly;
    dimensionOnly.Add(dimension);
    auto dimensionStore = dimensionOnly.File();
    state.deleteSources = ElementDimension;
    state.text = "250";
    state.labelNumber = 99;
    ASSERT_EQ(zp7183(1, dimensionStore.get(), nullptr, &state, &font), 1);
    const Bytes changed = ContentOf(*dimensionStore);
    Bytes want = dimensionOnly.Build();
    const size_t d = dimensionOnly.RecordOffset(0);
    FontBlock stored = font;
    stored.size = 120;
    std::memcpy(want.data() + d + 32, &stored, sizeof(stored));
    std::memset(want.data() + d + offsetof(DimensionRecord, label), 0, 100);
    std::memcpy(want.data() + d + offsetof(DimensionRecord, label), "250", 3);
    EXPECT_EQ(changed, want);
}

TEST(TextPictureEdits, LabelsAreCutToWholeCharactersWithinNinetyNineBytes) {
    const std::string gbk = "\xB5\xE3"; // one double-byte character
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    } cases[] = {
        {"120 single bytes", std::string(120, 'x'), std::string(99, 'x')},
        {"a character across byte 99", std::string(98, 'x') + gbk + "y", std::string(98, 'x')},
        {"a character ending at byte 99", std::string(97, 'x') + gbk + "y", std::string(97, 'x') + gbk},
        {"only characters",
         [&] {
             std::string s;
             for (int i = 0; i < 60; ++i)
                 s += gbk;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 49; ++i)
                 s += gbk;
             return s;
         }()},
        {"short", "ab", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBuilder builder;
        builder.Add(SampleRecord(ElementAnnotation, StateSelected));
        auto store = builder.File();
        ToolState state;
        state.text = CString(std::string_view(c.text));
        FontBlock font = CallerFont(9);
        ASSERT_TRUE(SetLabelText(store.get(), nullptr, &state, &font));
        const Bytes after = ContentOf(*store);
        const size_t label = builder.RecordOffset(0) + offsetof(AnnotationRecord, label);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[label])), c.stored);
        EXPECT_TRUE(std::all_of(after.begin() + static_cast<ptrdiff_t>(label + c.stored.size()),
                                after.begin() + static_cast<ptrdiff_t>(label + 100),
                                [](BYTE b) { return b == 0; }));
    }
    // A lead byte that ends the text counts alone.
    EXPECT_EQ(WholeCharacterPrefix("ab\xB5", 3, 99), 3u);
    EXPECT_EQ(WholeCharacterPrefix("\xB5\xE3", 2, 1), 0u);
}

TEST(TextPictureEdits, PictureChangesRebuildAndJournalEachSelectedPicture) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementPicture, StateSelected)).Add(TaggedLine(1));
    builder.Add(SampleRecord(ElementPicture, StateSelected));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile journal(1024);
    ToolState state;
    state.pictureBytes = CString(std::string_view("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    ASSERT_EQ(zp7180(1, store.get(), &journal, &state), 1);
    const std::vector<Bytes> records = SplitRecords(ContentOf(*store), HeadSize);
    EXPECT_EQ(HeaderOf(records[0]).length, 68u + 16);
    EXPECT_EQ(ReadAt<uint32_t>(records[2], 28), 16u);
    EXPECT_EQ(std::string(records[2].begin() + 68, records[2].end()), std::string(state.pictureBytes.View()));
    EXPECT_EQ(ReadAt<float>(records[2], 52), 20); // corners stay
    EXPECT_EQ(EntriesOf(journal).size(), 2u);
    UndoAll(*store, journal);
    EXPECT_EQ(ContentOf(*store), original);
}

TEST(TextPictureEdits, NothingSelectedOfTheKind) {
    StreamBuilder builder;
    builder.Add(TextWithSize("t", 120, StateNormal)).Add(SampleRecord(ElementPicture));
    builder.Add(SampleRecord(ElementAnnotation));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile journal(1024);
    const uint32_t redoStep[3] = {UndoElementAdded, 0, 12};
    journal.Write(redoStep, sizeof(redoStep));
    journal.SeekToBegin();
    ToolState state;
    state.text = "x";
    state.pictureBytes = "y";
    FontBlock font = CallerFont(9);
    EXPECT_FALSE(GetElementText(store.get(), &state, &font));
    EXPECT_FALSE(GetPictureData(store.get(), &state));
    EXPECT_TRUE(SetTextRecord(store.get(), &journal, &state, &font));
    EXPECT_TRUE(SetPictureData(store.get(), &journal, &state));
    EXPECT_EQ(journal.GetLength(), 12u); // nothing written, nothing cut
    EXPECT_FALSE(SetLabelText(store.get(), &journal, &state, &font));
    EXPECT_EQ(journal.GetLength(), 0u); // the label edit cuts at once
    EXPECT_EQ(ContentOf(*store), original);
}

TEST(TextPictureEdits, ADamagedRecordBehindTheEditLeavesStoreAndJournalAlone) {
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        SCOPED_TRACE(damaged.name);
        // Every corpus stream carries a text as its second record; select it.
        Bytes bytes = damaged.bytes;
        const size_t text = HeadSize + 48 + offsetof(ElementHeader, state);
        if (bytes.size() > text) {
            bytes[text] = StateSelected;
        }
        for (int edit = 0; edit < 5; ++edit) {
            const Bytes& input = bytes;
            auto store = MemFileOf(input);
            CMemFile journal(1024);
            ToolState state;
            state.text = "edited";
            state.pictureBytes = "image";
            state.deleteSources = edit == 0 ? ElementText : ElementAnnotation;
            FontBlock font = CallerFont(9);
            bool result = false;
            switch (edit) {
            case 0:
            case 1:
                result = zp7183(1, store.get(), &journal, &state, &font) == 1;
                break;
            case 2:
                result = zp7183(0, store.get(), &journal, &state, &font) == 1;
                break;
            case 3:
                result = zp7180(0, store.get(), &journal, &state) == 1;
                break;
            default:
                result = zp7180(1, store.get(), &journal, &state) == 1;
                break;
            }
            if (!result || edit == 2 || edit == 3) {
                EXPECT_EQ(ContentOf(*store), input);
                if (!result) {
                    EXPECT_EQ(journal.GetLength(), 0u);
                }
            } else if (journal.GetLength() > 0) {
                // Whatever was journalled undoes to the input.
                UndoAll(*store, journal);
                EXPECT_EQ(ContentOf(*store), input);
            }
        }
    }
    ToolState state;
    FontBlock font{};
    EXPECT_EQ(zp7183(0, nullptr, nullptr, &state, &font), 0);
    EXPECT_EQ(zp7183(1, nullptr, nullptr, &state, &font), 0);
    EXPECT_EQ(zp7180(1, nullptr, nullptr, &state), 0);
    EXPECT_EQ(zp7180(0, nullptr, nullptr, nullptr), 0);
}

TEST(TextPictureEdits, ARecordRunningPastTheEndAfterTheTextFailsTheRebuild) {
    StreamBuilder builder;
    builder.Add(TextWithSize("keep", 120));
    Bytes runaway = TaggedLine(1);
    WriteAt<uint32_t>(runaway, offsetof(ElementHeader, length), 5000);
    builder.Add(runaway);
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile journal(1024);
    ToolState state;
    state.text = "changed";
    FontBlock font = CallerFont(9);
    EXPECT_FALSE(SetTextRecord(store.get(), &journal, &state, &font));
    EXPECT_EQ(ContentOf(*store), original);
    EXPECT_EQ(journal.GetLength(), 0u);
}

} // namespace
