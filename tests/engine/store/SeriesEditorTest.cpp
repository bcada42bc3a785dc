#include "Delvane.h"
#include "SeriesEditorRow.h"
#include "engine/interact/ToolState.h"
#include "engine/store/UndoRecords.h"
#include "support/StreamBuilder.h"

#include "platform/wnd/Wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

Bytes Numbered(uint16_t series, uint32_t system, uint32_t shown, uint8_t decimals, const char* label,
               uint8_t state = StateNormal) {
    NumberedPointRecord r{};
    std::strcpy(r.font.face, "Sans");
    r.font.size = 120;
    r.font.bold = 1;
    r.font.underline = 1;
    r.point = {float(10 * system), 20};
    r.seriesIndex = series;
    r.systemNumber = system;
    r.displayNumber = shown;
    r.decimals = decimals;
    std::strcpy(r.label, label);
    return RecordBytes(ElementNumberedPoint, r, {}, state);
}

Bytes Annotated(uint16_t series, uint32_t system, uint32_t shown, const char* label) {
    AnnotationRecord r{};
    r.seriesIndex = series;
    r.systemNumber = system;
    r.displayNumber = shown;
    r.labelAnchor = {40, 42};
    r.pointCount = 1;
    std::strcpy(r.label, label);
    const std::vector<tagPOINTF> leader{{40, 60}};
    return RecordBytes(ElementAnnotation, r, PointBytes(leader));
}

// The editor's list as the dialog owns it: it deletes every row's block.
class EditorList {
public:
    ~EditorList() {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            delete reinterpret_cast<SeriesEditorRow*>(list.GetItemData(i));
        }
    }
    std::vector<std::string> Row(int i) const {
        std::vector<std::string> texts;
        for (int c = 0; c < 5; ++c) {
            texts.emplace_back(list.GetItemText(i, c).GetString());
        }
        return texts;
    }
    void Remove(int i) {
        delete reinterpret_cast<SeriesEditorRow*>(list.GetItemData(i));
        list.DeleteItem(i);
        --count;
    }
    CListCtrl list;
    int count = 0;
};

template <class T> T Field(const CFile& store, ULONGLONG record, size_t offset) {
    const Bytes bytes = ContentOf(const_cast<CFile&>(store));
    return ReadAt<T>(bytes, static_cast<size_t>(record + offset));
}

std::string LabelAt(CFile& store, ULONGLONG record, size_t offset) {
    const Bytes bytes = ContentOf(store);
    return std::string(reinterpret_cast<const char*>(bytes.data() + record + offset));
}

} // namespace

TEST(SeriesEditor, ListsTheSeriesInStreamOrderAndSelectsIt) {
    StreamBuilder stream;
    stream.Add(Numbered(2, 3, 7, 1, "P$"));
    stream.Add(Numbered(2, 4, 8, 0, "P$", StateDeleted));
    stream.Add(Numbered(5, 5, 9, 0, "Q$"));
    stream.Add(Annotated(2, 6, 12, "A$"));
    auto store = stream.File();
    EditorList editor;
    ToolState state;
    ASSERT_EQ(zp7104(2, store.get(), &editor.list, &editor.count, &state), 0);
    ASSERT_EQ(editor.count, 2);
    EXPECT_EQ(editor.Row(0), (std::vector<std::string>{"(3)", "7", "P$", "1", "P0.7"}));
    EXPECT_EQ(editor.Row(1), (std::vector<std::string>{"(6)", "12", "A$", "0", "A12"}));
    const auto* first = reinterpret_cast<const SeriesEditorRow*>(editor.list.GetItemData(0));
    const auto* second = reinterpret_cast<const SeriesEditorRow*>(editor.list.GetItemData(1));
    EXPECT_EQ(first->recordPosition, stream.RecordOffset(0));
    EXPECT_EQ(first->x, 30.0f);
    EXPECT_EQ(second->x, 40.0f); // the label anchor of an annotation line
    EXPECT_EQ(second->y, 42.0f);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(0), 8), StateSelected);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(1), 8), StateDeleted);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(2), 8), StateNormal);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(3), 8), StateSelected);
    EXPECT_EQ(state.selectedCount, 2u);
}

TEST(SeriesEditor, OkWritesTheRowsBackAndDeletesRemovedRows) {
    StreamBuilder stream;
    stream.Add(Numbered(2, 3, 7, 1, "P$"));
    stream.Add(Numbered(2, 4, 8, 0, "P$"));
    stream.Add(Numbered(2, 5, 9, 0, "P$"));
    stream.Add(Numbered(6, 1, 1, 0, "X$", StateSelected)); // selected, of another series
    auto store = stream.File();
    const Bytes before = ContentOf(*store);
    EditorList editor;
    ToolState state;
    ASSERT_EQ(zp7104(2, store.get(), &editor.list, &editor.count, &state), 0);
    editor.list.SetItemText(0, 1, "70000");
    editor.list.SetItemText(0, 2, "Q$");
    editor.list.SetItemText(0, 3, "9");
    editor.list.SetItemText(1, 1, "-0012");
    editor.list.SetItemText(1, 3, "-1");
    editor.Remove(2);

    CMemFile journal;
    ASSERT_EQ(zp7117(2, 0, 0, store.get(), &journal, &editor.list, &editor.count, &state), 0);
    const ULONGLONG r0 = stream.RecordOffset(0), r1 = stream.RecordOffset(1), r2 = stream.RecordOffset(2);
    EXPECT_EQ(Field<uint32_t>(*store, r0, offsetof(NumberedPointRecord, displayNumber)), 70000u);
    EXPECT_EQ(LabelAt(*store, r0, offsetof(NumberedPointRecord, label)), "Q$");
    EXPECT_EQ(Field<uint8_t>(*store, r0, offsetof(NumberedPointRecord, decimals)), 6);
    EXPECT_EQ(Field<int32_t>(*store, r1, offsetof(NumberedPointRecord, displayNumber)), -12);
    EXPECT_EQ(Field<uint8_t>(*store, r1, offsetof(NumberedPointRecord, decimals)), 0);
    const size_t bold = offsetof(NumberedPointRecord, font) + offsetof(FontBlock, bold);
    const size_t underline = offsetof(NumberedPointRecord, font) + offsetof(FontBlock, underline);
    EXPECT_EQ(Field<uint8_t>(*store, r0, bold), 0); // the box was not checked: marks go
    EXPECT_EQ(Field<uint8_t>(*store, r0, underline), 0);
    EXPECT_EQ(Field<uint8_t>(*store, r0, 8), StateNormal);
    EXPECT_EQ(Field<uint8_t>(*store, r2, 8), StateDeleted);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(3), 8), StateSelected);

    // Two label entries of 388 bytes, then the deletion.
    const Bytes entries = ContentOf(journal);
    ASSERT_EQ(entries.size(), 388u * 2 + 16u);
    EXPECT_EQ(ReadAt<uint32_t>(entries, 0), uint32_t(UndoLabelChanged));
    EXPECT_EQ(ReadAt<uint16_t>(entries, 208), 7);
    EXPECT_EQ(ReadAt<uint16_t>(entries, 210), 4464); // 70000 in 16 bits
    EXPECT_EQ(ReadAt<uint32_t>(entries, 380), 70000u);
    EXPECT_EQ(ReadAt<uint8_t>(entries, 212), 1);
    EXPECT_EQ(ReadAt<uint8_t>(entries, 213), 6);
    EXPECT_EQ(ReadAt<uint32_t>(entries, 776), uint32_t(UndoElementsDeleted));
    EXPECT_EQ(ReadAt<uint32_t>(entries, 776 + 12), 16u);

    // Undone entry by entry, newest first: numbers, labels, decimals and fonts are back, and the
    // removed row's element comes back selected.
    const std::vector<std::pair<ULONGLONG, uint32_t>> walk{
        {776, UndoElementsDeleted}, {388, UndoLabelChanged}, {0, UndoLabelChanged}};
    for (const auto& [at, type] : walk) {
        journal.Seek(static_cast<LONGLONG>(at), CFile::begin);
        ASSERT_EQ(zp7150(store.get(), &journal, type, 1), 1) << at;
    }
    Bytes listed = before;
    listed[static_cast<size_t>(r2) + 8] = StateSelected;
    const Bytes after = ContentOf(*store);
    ASSERT_EQ(after.size(), listed.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(int(after[i]), int(listed[i])) << "byte " << i;
    }
}

TEST(SeriesEditor, TheLowestNumberIsMarkedAndLongLabelsKeepWholeCharacters) {
    StreamBuilder stream;
    stream.Add(Numbered(0, 1, 5, 0, "$"));
    stream.Add(Numbered(0, 2, 6, 0, "$"));
    auto store = stream.File();
    EditorList editor;
    ToolState state;
    zp7104(0, store.get(), &editor.list, &editor.count, &state);
    // 98 single bytes and a double-byte character: the character does not fit in 99 bytes.
    const std::string label = std::string(98, 'a') + "\xB2\xE2";
    editor.list.SetItemText(1, 2, label.c_str());
    ASSERT_EQ(zp7117(0, 1, 5, store.get(), nullptr, &editor.list, &editor.count, &state), 0);
    const size_t bold = offsetof(NumberedPointRecord, font) + offsetof(FontBlock, bold);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(0), bold), 1);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(1), bold), 0);
    EXPECT_EQ(LabelAt(*store, stream.RecordOffset(1), offsetof(NumberedPointRecord, label)),
              std::string(98, 'a'));
}

TEST(SeriesEditor, DamagedStreamsStopBothWalks) {
    StreamBuilder stream;
    stream.Add(Numbered(0, 1, 5, 0, "$"));
    Bytes bad = Numbered(0, 2, 6, 0, "$");
    WriteAt<uint32_t>(bad, 0, 40000);
    stream.Add(bad);
    stream.Add(Numbered(0, 3, 7, 0, "$"));
    auto store = stream.File();
    EditorList editor;
    ToolState state;
    EXPECT_EQ(zp7104(0, store.get(), &editor.list, &editor.count, &state), 1);
    EXPECT_EQ(editor.count, 1);
    CMemFile journal;
    const Bytes listed = ContentOf(*store);
    EXPECT_EQ(zp7117(0, 0, 0, store.get(), &journal, &editor.list, &editor.count, &state), 1);
    EXPECT_EQ(Field<uint8_t>(*store, stream.RecordOffset(0), 8), StateNormal);
    // The record changed before the damage keeps its entry, and undoing it gives its fields back.
    ASSERT_EQ(journal.GetLength(), 388u);
    journal.SeekToBegin();
    ASSERT_EQ(zp7150(store.get(), &journal, UndoLabelChanged, 1), 1);
    Bytes undone = listed;
    undone[static_cast<size_t>(stream.RecordOffset(0)) + 8] = StateNormal;
    EXPECT_EQ(ContentOf(*store), undone);
}

// The OK journals each record as the walk meets it: an edited row as a label entry, a removed one as
// a deletion, so undo and redo retrace the walk.
TEST(SeriesEditor, OkJournalsInStreamOrderAndUndoRedoRetraceIt) {
    StreamBuilder stream;
    for (uint32_t n = 1; n <= 5; ++n) {
        stream.Add(Numbered(0, n, n, 0, "P$"));
    }
    auto store = stream.File();
    const Bytes original = ContentOf(*store);
    EditorList editor;
    ToolState state;
    ASSERT_EQ(zp7104(0, store.get(), &editor.list, &editor.count, &state), 0);
    editor.list.SetItemText(1, 1, "20");
    editor.list.SetItemText(3, 2, "Q$");
    editor.Remove(2);
    CMemFile journal;
    ASSERT_EQ(zp7117(0, 0, 0, store.get(), &journal, &editor.list, &editor.count, &state), 0);
    const Bytes done = ContentOf(*store);

    // Every entry built from the record's fixed part before and after the OK.
    auto labelEntry = [&](uint32_t ordinal) {
        const size_t at = static_cast<size_t>(stream.RecordOffset(ordinal));
        NumberedPointRecord was, now;
        std::memcpy(&was, original.data() + at, sizeof was);
        std::memcpy(&now, done.data() + at, sizeof now);
        UndoLabelHead head{};
        head.entryType = UndoLabelChanged;
        head.ordinal = ordinal;
        std::memcpy(head.labelBefore, was.label, sizeof head.labelBefore);
        std::memcpy(head.labelAfter, now.label, sizeof head.labelAfter);
        head.numberBefore = static_cast<uint16_t>(was.displayNumber);
        head.numberAfter = static_cast<uint16_t>(now.displayNumber);
        head.decimalsBefore = was.decimals;
        head.decimalsAfter = now.decimals;
        head.fontBefore = was.font;
        head.fontAfter = now.font;
        head.displayNumberBefore = was.displayNumber;
        head.displayNumberAfter = now.displayNumber;
        Bytes entry(sizeof head + 4);
        std::memcpy(entry.data(), &head, sizeof head);
        WriteAt<uint32_t>(entry, sizeof head, sizeof head + 4);
        return entry;
    };
    Bytes deletion(16);
    WriteAt<uint32_t>(deletion, 0, UndoElementsDeleted);
    WriteAt<uint16_t>(deletion, 4, 1);
    WriteAt<uint32_t>(deletion, 8, 2);
    WriteAt<uint32_t>(deletion, 12, 16);
    std::vector<Bytes> expected{labelEntry(0), labelEntry(1), deletion, labelEntry(3), labelEntry(4)};
    Bytes joined;
    std::vector<std::pair<ULONGLONG, uint32_t>> entries;
    for (const Bytes& e : expected) {
        entries.emplace_back(joined.size(), ReadAt<uint32_t>(e, 0));
        joined.insert(joined.end(), e.begin(), e.end());
    }
    EXPECT_EQ(ContentOf(journal), joined);
    EXPECT_EQ(Field<uint32_t>(*store, stream.RecordOffset(1), offsetof(NumberedPointRecord, displayNumber)),
              20u);
    EXPECT_EQ(LabelAt(*store, stream.RecordOffset(3), offsetof(NumberedPointRecord, label)), "Q$");

    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        journal.Seek(static_cast<LONGLONG>(it->first), CFile::begin);
        ASSERT_EQ(zp7150(store.get(), &journal, it->second, 1), 1) << it->first;
    }
    // Label entries leave the state as the OK set it; the deleted row's element comes back selected.
    Bytes undone = original;
    undone[static_cast<size_t>(stream.RecordOffset(2)) + 8] = StateSelected;
    EXPECT_EQ(ContentOf(*store), undone);
    for (const auto& [at, type] : entries) {
        journal.Seek(static_cast<LONGLONG>(at), CFile::begin);
        ASSERT_EQ(zp7150(store.get(), &journal, type, 2), 1) << at;
    }
    EXPECT_EQ(ContentOf(*store), done);
}
