#include "engine/interact/WorkingCopy.h"

#include "engine/store/Compaction.h"
#include "engine/store/RecordScaling.h"
#include "engine/store/RecordWalker.h"

bool BuildWorkingCopy(CFile* store, double zoom, CMemFile* copy) {
    if (!store || !copy || !CopyCompactedDocument(store, copy)) {
        return false;
    }
    const auto factor = static_cast<float>(zoom);
    // At zoom 1 every product would be its own factor again.
    if (factor == 1.0f) {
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
