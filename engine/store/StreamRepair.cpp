#include "engine/store/StreamRepair.h"

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"

bool FindClosingEndRecord(CFile& stream, ULONGLONG* endRecord, uint32_t* records) {
    try {
        RecordWalker walker(stream);
        WalkStep step;
        while ((step = walker.Next()) == WalkStep::Record) {
        }
        if (step != WalkStep::End || walker.Position() + sizeof(EndRecord) != stream.GetLength()) {
            return false;
        }
        if (endRecord) {
            *endRecord = walker.Position();
        }
        if (records) {
            *records = walker.Ordinal();
        }
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

StreamRepair MakeStreamWhole(CFile& stream, uint32_t* keptElements) {
    if (keptElements) {
        *keptElements = 0;
    }
    RecordWalker walker(stream);
    if (!walker.HasHead() || !IsUsableHead(walker.Head())) {
        return StreamRepair::NotAStream;
    }
    const ULONGLONG length = stream.GetLength();
    ULONGLONG cut = 0;
    if (walker.FirstRecordPosition() > length) {
        // No record can be told from the block's bytes: the head keeps no block and no records.
        walker.Head().trailingLength = 0;
        stream.SeekToBegin();
        stream.Write(&walker.Head(), sizeof(DrawingSetBlock));
        cut = HeadSize;
    } else {
        uint32_t kept = 0;
        WalkStep step;
        while ((step = walker.Next()) == WalkStep::Record) {
            kept += walker.Header().state != StateDeleted;
        }
        if (keptElements) {
            *keptElements = kept;
        }
        if (step == WalkStep::End && walker.Position() + sizeof(EndRecord) == length) {
            return StreamRepair::Whole;
        }
        // Behind an EndRecord that bytes follow, or where the walk stopped: the first byte that no
        // whole record holds.
        cut = walker.Position();
    }
    stream.SetLength(cut);
    stream.Seek(static_cast<LONGLONG>(cut), CFile::begin);
    WriteEndRecord(stream);
    return StreamRepair::MadeWhole;
}

extern "C" DELVANE_API BYTE zp7195(CFile* store, UINT* keptElements) {
    EngineModuleScope scope;
    if (keptElements) {
        *keptElements = 0;
    }
    if (!store) {
        return 0;
    }
    try {
        uint32_t kept = 0;
        const StreamRepair repair = MakeStreamWhole(*store, &kept);
        if (keptElements) {
            *keptElements = kept;
        }
        return static_cast<BYTE>(repair);
    } catch (const CFileException&) {
        return 0;
    }
}
