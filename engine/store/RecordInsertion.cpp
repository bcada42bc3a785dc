#include "engine/store/RecordInsertion.h"

#include "engine/store/PartFiles.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/StreamHead.h"
#include "engine/store/StreamRepair.h"
#include "engine/store/UndoJournal.h"

#include <vector>

bool InsertRecordsFromStream(uint32_t drawingBit, CFile* store, CFile* source, CFile* journal,
                             ToolState* state) {
    if (!store || !source) {
        return false;
    }
    try {
        ULONGLONG endPosition = 0;
        uint32_t ordinal = 0;
        if (!FindClosingEndRecord(*store, &endPosition, &ordinal)) {
            return false;
        }
        store->Seek(static_cast<LONGLONG>(endPosition), CFile::begin);
        source->SeekToBegin();
        std::vector<uint32_t> ordinals;
        const uint8_t damaged =
            CopyPartRecords(drawingBit, source, store, journal, &ordinal, &ordinals, state);
        WriteEndRecord(*store);
        if (damaged == 0 && !ordinals.empty()) {
            JournalWriter(journal).OrdinalList(UndoElementsPasted, ordinals);
        }
        return true;
    } catch (const CFileException&) {
        return false;
    }
}
