#pragma once
// Reads back the selection entries a call wrote, so tests say "flag 1, ordinals {1, 3}".

#include "engine/store/UndoRecords.h"
#include "support/StreamBuilder.h"

#include <vector>

struct SelectionEntry {
    uint32_t type = 0;
    uint8_t flag = 0;
    std::vector<uint32_t> ordinals;
    uint32_t length = 0;
    bool operator==(const SelectionEntry&) const = default;
};

// Every entry of the journal from its start, read as type-36 entries; an entry of another type or
// one that does not add up ends the list with a type-0 entry.
inline std::vector<SelectionEntry> SelectionEntries(CFile& journal) {
    const Bytes bytes = ContentOf(journal);
    std::vector<SelectionEntry> entries;
    size_t at = 0;
    while (at + sizeof(UndoSelectionHead) + 4 <= bytes.size()) {
        const auto head = ReadAt<UndoSelectionHead>(bytes, at);
        SelectionEntry entry;
        const size_t end = at + sizeof(head) + 4 * size_t(head.FullCount());
        if (head.entryType != UndoSelectionChanged || end + 4 > bytes.size()) {
            entries.push_back({});
            break;
        }
        entry.type = head.entryType;
        entry.flag = head.selectFlag;
        for (size_t i = 0; i < head.FullCount(); ++i) {
            entry.ordinals.push_back(ReadAt<uint32_t>(bytes, at + sizeof(head) + 4 * i));
        }
        entry.length = ReadAt<uint32_t>(bytes, end);
        entries.push_back(entry);
        at = end + 4;
    }
    return entries;
}

inline SelectionEntry Entry(uint8_t flag, std::vector<uint32_t> ordinals) {
    const auto length = static_cast<uint32_t>(sizeof(UndoSelectionHead) + 4 * ordinals.size() + 4);
    return {UndoSelectionChanged, flag, std::move(ordinals), length};
}

// The state byte of record `index` of a built stream.
inline uint8_t StateOf(CFile& store, const StreamBuilder& builder, size_t index) {
    return ContentOf(store)[builder.RecordOffset(index) + offsetof(ElementHeader, state)];
}
