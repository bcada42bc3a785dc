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
