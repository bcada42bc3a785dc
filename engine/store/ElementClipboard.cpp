#include "engine/store/ElementClipboard.h"

#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/UndoJournal.h"

#include <vector>

void DeleteSelectedRecords(CFile* store, CFile* journal) {
    if (!store) {
        return;
    }
    std::vector<uint32_t> ordinals;
    try {
        RecordWalker walker(*store);
        while (walker.Next() == WalkStep::Record) {
            if (walker.Header().state == StateSelected) {
                walker.WriteState(StateDeleted);
                if (journal) {
                    ordinals.push_back(walker.Ordinal());
                }
            }
        }
        if (walker.Last() == WalkStep::Damaged || ordinals.empty()) {
            return;
        }
    } catch (const CFileException&) {
        return;
    }
    JournalWriter(journal).OrdinalList(UndoElementsDeleted, ordinals);
}

void CopySelectionToStream(CFile* store, CFile* clipboard, CFile* journal, uint8_t cut) {
    if (!store || !clipboard) {
        return;
    }
    std::vector<uint32_t> ordinals;
    try {
        clipboard->SetLength(0);
        clipboard->SeekToBegin();
        RecordWalker walker(*store);
        const uint32_t mask = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
        while (walker.Next() == WalkStep::Record) {
            const ElementHeader header = walker.Header();
            if (header.state != StateSelected || !IsVisibleIn(header.drawingBit, mask)) {
                continue;
            }
            if (!CopyWalkedRecord(walker, *store, *clipboard, header)) {
                return;
            }
            if (cut == 1) {
                walker.WriteState(StateDeleted);
                if (journal) {
                    ordinals.push_back(walker.Ordinal());
                }
            }
        }
        if (walker.Last() == WalkStep::End) {
            WriteEndRecord(*clipboard);
        }
        if (walker.Last() == WalkStep::Damaged || ordinals.empty()) {
            return;
        }
    } catch (const CFileException&) {
        return;
    }
    JournalWriter(journal).OrdinalList(UndoElementsCut, ordinals);
}
