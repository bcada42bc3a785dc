#include "engine/store/RecordInsertion.h"

#include "engine/store/PartFiles.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/StreamHead.h"
#include "engine/store/UndoJournal.h"

#include <vector>

void InsertRecordsFromStream(uint32_t drawingBit, CFile* store, CFile* source, CFile* journal,
                             ToolState* state) {
    if (!store || !source) {
        return;
    }
    try {
        const ULONGLONG length = store->GetLength();
        if (length < ULONGLONG(HeadSize) + sizeof(EndRecord)) {
            return;
        }
        const ULONGLONG endPosition = length - sizeof(EndRecord);
        store->Seek(static_cast<LONGLONG>(endPosition), CFile::begin);
        ElementHeader last{};
        if (store->Read(&last, sizeof(last)) != sizeof(last) || last.kind != ElementEnd) {
            return;
        }
        uint32_t ordinal = 0;
        const bool counted = RecordIndexAtPosition(store, endPosition, &ordinal);
        // A failed count leaves the store wherever its walk stopped; the records go over the
        // EndRecord all the same.
        store->Seek(static_cast<LONGLONG>(endPosition), CFile::begin);
        source->SeekToBegin();
        std::vector<uint32_t> ordinals;
        const uint8_t damaged = CopyPartRecords(drawingBit, source, store, counted ? journal : nullptr,
                                                &ordinal, &ordinals, state);
        WriteEndRecord(*store);
        if (damaged != 0 || ordinals.empty()) {
            return;
        }
        JournalWriter(journal).OrdinalList(UndoElementsPasted, ordinals);
    } catch (const CFileException&) {
    }
}
