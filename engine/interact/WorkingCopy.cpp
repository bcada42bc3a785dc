#include "engine/interact/WorkingCopy.h"

#include "engine/interact/SnapShortcuts.h"
#include "engine/store/Compaction.h"
#include "engine/store/RecordScaling.h"
#include "engine/store/RecordWalker.h"

#include <algorithm>
#include <cstring>

bool BuildWorkingCopy(CFile* store, double zoom, CMemFile* copy) {
    if (!store || !copy || !CopyCompactedDocument(store, copy)) {
        return false;
    }
    const auto factor = static_cast<float>(zoom);
    // At zoom 1 every product would be its own factor again.
    if (factor == 1.0f && SnapShortcutsOn()) {
        return true;
    }
    try {
        RecordWalker walker(*copy);
        while (walker.Next() == WalkStep::Record) {
            if (!ScaleWalkedRecord(walker, *copy, factor, factor, true)) {
                return false;
            }
        }
        return walker.Last() == WalkStep::End;
    } catch (const CFileException&) {
        return false;
    }
}

uint64_t StorePositionOfCopyRecord(uint64_t copyPosition, uint32_t recordLength, uint64_t headAndBlock,
                                   uint64_t storeLength) {
    // The records behind this one in the copy lie before it in the store.
    return headAndBlock + storeLength - sizeof(ElementHeader) - recordLength - copyPosition;
}

bool ReversedRecords::Load(CFile* store, float zoom) {
    return Reload(store, zoom, 0);
}

bool ReversedRecords::Reload(CFile* store, float zoom, size_t keep) {
    store_ = store;
    memory_ = nullptr;
    zoom_ = zoom;
    extents_.resize(std::min(keep, extents_.size()));
    if (!store) {
        extents_.clear();
        return false;
    }
    try {
        // The same walk and the same length test as the copy makes.
        RecordWalker walker(*store);
        uint64_t total = walker.FirstRecordPosition();
        if (extents_.empty()) {
            // Most records are a few dozen bytes long.
            extents_.reserve(static_cast<size_t>(store->GetLength() / 64));
        } else {
            walker.SkipTo(EndOfStoreRecord(extents_.size() - 1), static_cast<uint32_t>(extents_.size()));
            total = EndOfStoreRecord(extents_.size() - 1);
        }
        for (;;) {
            const WalkStep step = walker.Next();
            if (step == WalkStep::Damaged) {
                extents_.clear();
                return false;
            }
            if (step != WalkStep::Record) {
                break;
            }
            extents_.push_back({walker.Position(), walker.Header().length, 0});
            total += walker.Header().length;
        }
        storeLength_ = store->GetLength();
        if (!walker.HasHead() || total + sizeof(EndRecord) != storeLength_) {
            extents_.clear();
            return false;
        }
        headAndBlock_ = walker.FirstRecordPosition();
        visibilityMask_ = CurrentVisibilityMask(walker.Head());
        if (const auto* memory = dynamic_cast<const CMemFile*>(store)) {
            memory_ = memory->Data();
        }
    } catch (const CFileException&) {
        extents_.clear();
        return false;
    }
    uint64_t at = headAndBlock_;
    for (auto it = extents_.rbegin(); it != extents_.rend(); ++it) {
        it->copyPosition = at;
        at += it->length;
    }
    return true;
}

bool ReversedRecords::Patch(CFile* store, float zoom, uint64_t from, uint64_t to, int64_t shift,
                            size_t* first, size_t* removed, size_t* added) {
    const size_t count = extents_.size();
    const auto endsBelow = [&](uint64_t at) {
        return static_cast<size_t>(
            std::partition_point(extents_.begin(), extents_.end(),
                                 [&](const Extent& e) { return e.position + e.length <= at; }) -
            extents_.begin());
    };
    const auto fallBack = [&](size_t keep) {
        *first = std::min(keep, count);
        *removed = count - *first;
        const bool loaded = Reload(store, zoom, keep);
        *added = loaded ? extents_.size() - *first : 0;
        return loaded;
    };
    if (!store || store != store_ || zoom != zoom_ || count == 0 || from > to || to > store->GetLength() ||
        static_cast<int64_t>(storeLength_) + shift != static_cast<int64_t>(store->GetLength())) {
        return fallBack(0);
    }
    const size_t keep = endsBelow(from);
    std::vector<Extent> walked;
    size_t resumeAt = count;
    bool resumed = false;
    uint64_t endAt = 0;
    try {
        RecordWalker walker(*store);
        // A head whose blocks moved the first record moves them all.
        if (!walker.HasHead() || walker.FirstRecordPosition() != headAndBlock_) {
            return fallBack(0);
        }
        visibilityMask_ = CurrentVisibilityMask(walker.Head());
        if (keep > 0) {
            walker.SkipTo(EndOfStoreRecord(keep - 1), static_cast<uint32_t>(keep));
        }
        const uint64_t oldEnd = EndOfStoreRecord(count - 1);
        for (;;) {
            const WalkStep step = walker.Next();
            if (step == WalkStep::Damaged || step == WalkStep::EndOfData) {
                extents_.clear();
                *first = 0;
                *removed = count;
                *added = 0;
                return false;
            }
            const uint64_t at = walker.Position();
            if (at >= to && static_cast<int64_t>(at) - shift >= 0) {
                // Behind the change the bytes are the earlier ones, so from an earlier record start
                // on the walk is the earlier walk.
                const auto before = static_cast<uint64_t>(static_cast<int64_t>(at) - shift);
                if (before == oldEnd) {
                    resumed = true;
                    break;
                }
                const auto it = std::lower_bound(
                    extents_.begin() + static_cast<ptrdiff_t>(keep), extents_.end(), before,
                    [](const Extent& e, uint64_t p) { return e.position < p; });
                if (it != extents_.end() && it->position == before) {
                    resumeAt = static_cast<size_t>(it - extents_.begin());
                    resumed = true;
                    break;
                }
            }
            if (step == WalkStep::End) {
                endAt = at;
                break;
            }
            walked.push_back({at, walker.Header().length, 0});
        }
    } catch (const CFileException&) {
        extents_.clear();
        *first = 0;
        *removed = count;
        *added = 0;
        return false;
    }
    *first = keep;
    *removed = resumeAt - keep;
    *added = walked.size();
    if (resumed && shift != 0) {
        for (auto it = extents_.begin() + static_cast<ptrdiff_t>(resumeAt); it != extents_.end(); ++it) {
            it->position = static_cast<uint64_t>(static_cast<int64_t>(it->position) + shift);
        }
    }
    // The copy holds the records in reverse: those behind the change keep their places in it, those
    // before it move by what the change added to the records' lengths.
    int64_t grown = 0;
    for (size_t i = keep; i < resumeAt; ++i) {
        grown -= extents_[i].length;
    }
    for (const Extent& e : walked) {
        grown += e.length;
    }
    ReplaceRange(extents_, keep, resumeAt - keep, walked.begin(), walked.end());
    store_ = store;
    storeLength_ = store->GetLength();
    const uint64_t last = extents_.empty() ? headAndBlock_ : EndOfStoreRecord(extents_.size() - 1);
    if ((!resumed && endAt != last) || last + sizeof(EndRecord) != storeLength_) {
        extents_.clear();
        *first = 0;
        *removed = count;
        *added = 0;
        return false;
    }
    if (const auto* memory = dynamic_cast<const CMemFile*>(store)) {
        memory_ = memory->Data();
    }
    const size_t behind = keep + walked.size();
    uint64_t at = behind < extents_.size() ? extents_[behind].copyPosition + extents_[behind].length : headAndBlock_;
    for (size_t i = behind; i-- > keep;) {
        extents_[i].copyPosition = at;
        at += extents_[i].length;
    }
    if (grown != 0) {
        for (size_t i = 0; i < keep; ++i) {
            extents_[i].copyPosition = static_cast<uint64_t>(static_cast<int64_t>(extents_[i].copyPosition) + grown);
        }
    }
    return true;
}

bool ReversedRecords::Read(size_t index, Record* record) {
    const Extent& extent = extents_[extents_.size() - 1 - index];
    ElementHeader header{};
    const BYTE* fixed = fixed_;
    if (memory_) {
        // The records are read backwards, which the processor does not foresee.
        constexpr size_t kLookAhead = 8;
        if (index + kLookAhead < extents_.size()) {
            const BYTE* ahead = memory_ + extents_[extents_.size() - 1 - index - kLookAhead].position;
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        if (extent.position + sizeof(header) > storeLength_) {
            return false;
        }
        std::memcpy(&header, memory_ + extent.position, sizeof(header));
        fixed = memory_ + extent.position;
    } else {
        store_->Seek(static_cast<LONGLONG>(extent.position), CFile::begin);
        if (store_->Read(&header, sizeof(header)) != sizeof(header)) {
            return false;
        }
    }
    if (!IsElementKind(header.kind)) {
        return false;
    }
    // The frame was checked by Load, so the fixed part lies within the record.
    const RecordShape shape = ShapeOfKind(header.kind);
    if (memory_) {
        if (extent.position + shape.fixedSize > storeLength_) {
            return false;
        }
    } else {
        std::memcpy(fixed_, &header, sizeof(header));
        const UINT rest = shape.fixedSize - sizeof(header);
        if (store_->Read(fixed_ + sizeof(header), rest) != rest) {
            return false;
        }
    }
    uint32_t count = 0;
    if (shape.variable != VariableData::None) {
        std::memcpy(&count, fixed + shape.countOffset, sizeof(count));
    }
    *record = Record{extent.copyPosition, header, fixed, count, extent.position + shape.fixedSize};
    return true;
}

bool ReversedRecords::ReadPoints(const Record& record, tagPOINTF* points, uint32_t count) {
    store_->Seek(static_cast<LONGLONG>(record.variableAt), CFile::begin);
    const UINT bytes = count * static_cast<UINT>(sizeof(tagPOINTF));
    if (store_->Read(points, bytes) != bytes) {
        return false;
    }
    if (zoom_ != 1.0f) {
        ScalePointList(points, count, record.header.kind, zoom_, zoom_);
    }
    return true;
}
