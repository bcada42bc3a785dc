#pragma once
// The scratch copy that the snap search and the fill search read instead of the store: every record,
// deleted ones included, topmost (last written) first, so a walk meets what is drawn on top first.
// Two forms give the same records: a real copy in a memory file, and a view that reads the store's
// records in that order without copying them.

#include "engine/store/ElementRecords.h"
#include "platform/base/Files.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// CopyCompactedDocument into the emptied copy, then every record scaled by the zoom in both axes,
// font sizes kept, so that distances in the copy are screen pixels. False, with the copy's content
// undefined, for a store that the copy refuses (damaged, cut short, bytes after its EndRecord).
bool BuildWorkingCopy(CFile* store, double zoom, CMemFile* copy);

// Where the record that starts at `copyPosition` of a working copy lies in the store it was made
// from; `headAndBlock` is the DrawingSetBlock plus the TrailingBlock, `storeLength` the store's
// length (the copy's too).
uint64_t StorePositionOfCopyRecord(uint64_t copyPosition, uint32_t recordLength, uint64_t headAndBlock,
                                   uint64_t storeLength);

// Puts [from, to) in place of `removed` items at `at`: written over where the counts agree, as an
// edit in place does, so that the items behind are not moved twice.
template <class T, class It>
void ReplaceRange(std::vector<T>& items, size_t at, size_t removed, It from, It to) {
    const auto added = static_cast<size_t>(std::distance(from, to));
    const auto where = items.begin() + static_cast<std::ptrdiff_t>(at);
    if (added == removed) {
        std::copy(from, to, where);
        return;
    }
    items.erase(where, where + static_cast<std::ptrdiff_t>(removed));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), from, to);
}

// The working copy's records read from the store itself, scaled as they are read. Load accepts
// exactly the stores that CopyCompactedDocument accepts.
class ReversedRecords {
public:
    struct Record {
        uint64_t copyPosition; // where the record would lie in the working copy
        ElementHeader header;
        const BYTE* fixed; // FixedRecordSize(kind) bytes, header first, as stored (not scaled)
        uint32_t variableCount;
        uint64_t variableAt; // in the store; its points are not scaled yet
    };

    bool Load(CFile* store, float zoom);
    // Load for a store whose first `keep` records are those that were loaded before (the bytes up
    // to their end unchanged): only the records behind them are walked.
    bool Reload(CFile* store, float zoom, size_t keep);
    // Load for a store of which only the bytes [from, to) changed since the last Load (the bytes
    // from `to` on are those that stood `shift` bytes earlier): the records before and behind the
    // change are kept, the first of those behind it found where the walk over the changed ones
    // meets a record start of the earlier walk again. *first is the first record (in the store's
    // order) walked again, *removed how many of the earlier ones it replaces, *added how many it
    // found in their place; a walk that does not meet the earlier one again walks to the end.
    bool Patch(CFile* store, float zoom, uint64_t from, uint64_t to, int64_t shift, size_t* first,
               size_t* removed, size_t* added);
    // Where record i in the store's order ends.
    uint64_t EndOfStoreRecord(size_t i) const { return extents_[i].position + extents_[i].length; }
    uint64_t HeadAndBlock() const { return headAndBlock_; }
    uint32_t VisibilityMask() const { return visibilityMask_; }
    uint64_t StoreLength() const { return storeLength_; }
    float Zoom() const { return zoom_; }

    // Record i in copy order (0 = the store's last record); false when it cannot be read. The fixed
    // part stays valid until the next Read; of a memory file it is read in place.
    bool Read(size_t index, Record* record);
    // The kind's point list behind the record, scaled.
    bool ReadPoints(const Record& record, tagPOINTF* points, uint32_t count);
    size_t Count() const { return extents_.size(); }
    CFile* Store() const { return store_; }

private:
    struct Extent {
        uint64_t position;
        uint32_t length;
        uint64_t copyPosition;
    };
    CFile* store_ = nullptr;
    const BYTE* memory_ = nullptr; // the bytes of a memory file store, read without a copy
    std::vector<Extent> extents_;
    uint64_t headAndBlock_ = 0;
    uint64_t storeLength_ = 0;
    uint32_t visibilityMask_ = 0;
    float zoom_ = 1.0f;
    alignas(8) BYTE fixed_[LargestFixedRecordSize]{};
};
