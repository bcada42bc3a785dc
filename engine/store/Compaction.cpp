#include "engine/store/Compaction.h"

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"

#include <vector>

uint8_t CompactStream(CFile* source, CFile* target, uint8_t skipState) {
    if (!source || !target) {
        return 0;
    }
    try {
        target->SetLength(0);
        target->SeekToBegin();
        // The head and the block are copied as far as the source holds them, so a damaged length
        // cannot make the copy read or allocate beyond the source.
        source->SeekToBegin();
        if (CopyFileBytes(*source, *target, HeadSize) < HeadSize) {
            return 0;
        }
        RecordWalker walker(*source);
        if (!walker.HasHead()) {
            return 0;
        }
        source->Seek(HeadSize, CFile::begin);
        const ULONGLONG trailing = walker.Head().trailingLength;
        if (CopyFileBytes(*source, *target, trailing) < trailing) {
            return 0;
        }
        // Kept records that need no change are moved in runs, each with one copy; the walker has
        // checked every frame of a run before it is copied.
        const auto* memory = dynamic_cast<const CMemFile*>(source);
        ULONGLONG runStart = 0, runEnd = 0;
        auto flushRun = [&] {
            const ULONGLONG length = runEnd - runStart;
            if (length == 0) {
                return true;
            }
            bool copied = true;
            if (memory) {
                target->Write(memory->Data() + runStart, static_cast<UINT>(length));
            } else {
                source->Seek(static_cast<LONGLONG>(runStart), CFile::begin);
                copied = CopyFileBytes(*source, *target, length) == length;
            }
            runStart = runEnd = 0;
            return copied;
        };
        // A run stays below what one Write takes.
        constexpr ULONGLONG kLongestRun = ULONGLONG{1} << 30;
        for (;;) {
            switch (walker.Next()) {
            case WalkStep::Record: {
                const ElementHeader& header = walker.Header();
                if (header.state == StateNormal && runEnd == walker.Position() &&
                    runEnd - runStart + header.length <= kLongestRun) {
                    runEnd = walker.EndPosition();
                    break;
                }
                if (!flushRun()) {
                    return 0;
                }
                if (header.state == skipState) {
                    break;
                }
                if (header.state == StateNormal) {
                    runStart = walker.Position();
                    runEnd = walker.EndPosition();
                    break;
                }
                ElementHeader written = header;
                written.state = StateNormal;
                if (!CopyWalkedRecord(walker, *source, *target, written)) {
                    return 0;
                }
                break;
            }
            case WalkStep::End:
                if (!flushRun()) {
                    return 0;
                }
                WriteEndRecord(*target);
                return 1;
            case WalkStep::EndOfData:
                return flushRun() ? 1 : 0;
            case WalkStep::Damaged:
                flushRun();
                return 0;
            }
        }
    } catch (const CFileException&) {
        return 0;
    }
}

bool CopyCompactedDocument(CFile* source, CFile* target) {
    if (!source || !target) {
        return false;
    }
    try {
        struct Extent {
            ULONGLONG position;
            ULONGLONG length;
        };
        // One entry per record actually present, each at least 16 bytes of the source.
        std::vector<Extent> records;
        RecordWalker walker(*source);
        ULONGLONG total = walker.FirstRecordPosition();
        for (;;) {
            const WalkStep step = walker.Next();
            if (step == WalkStep::Record) {
                records.push_back({walker.Position(), walker.Header().length});
                total += walker.Header().length;
                continue;
            }
            if (step == WalkStep::Damaged) {
                return false;
            }
            break;
        }
        const ULONGLONG length = source->GetLength();
        if (total + sizeof(EndRecord) != length) {
            return false;
        }
        target->SetLength(0);
        target->SeekToBegin();
        source->SeekToBegin();
        const ULONGLONG headAndBlock = walker.FirstRecordPosition();
        if (CopyFileBytes(*source, *target, headAndBlock) != headAndBlock) {
            return false;
        }
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            source->Seek(static_cast<LONGLONG>(it->position), CFile::begin);
            if (CopyFileBytes(*source, *target, it->length) != it->length) {
                return false;
            }
        }
        WriteEndRecord(*target);
        return target->GetLength() == length;
    } catch (const CFileException&) {
        return false;
    }
}

extern "C" DELVANE_API BYTE zp7108(CFile* store, CFile* saveBuffer) {
    EngineModuleScope scope;
    return CompactStream(store, saveBuffer, StateDeleted);
}
