#include "engine/store/StreamCopy.h"

#include <algorithm>
#include <cstring>

ULONGLONG CopyFileBytes(CFile& source, CFile& target, ULONGLONG count) {
    BYTE chunk[CopyChunkSize];
    ULONGLONG copied = 0;
    while (copied < count) {
        const auto wanted = static_cast<UINT>(std::min<ULONGLONG>(CopyChunkSize, count - copied));
        const UINT got = source.Read(chunk, wanted);
        if (got > 0) {
            target.Write(chunk, got);
            copied += got;
        }
        if (got < wanted) {
            break;
        }
    }
    return copied;
}

ULONGLONG CopyWholeFile(CFile& source, CFile& target) {
    source.SeekToBegin();
    BYTE chunk[CopyChunkSize];
    ULONGLONG copied = 0;
    for (;;) {
        const UINT got = source.Read(chunk, CopyChunkSize);
        if (got > 0) {
            target.Write(chunk, got);
            copied += got;
        }
        if (got < CopyChunkSize) {
            return copied;
        }
    }
}

namespace {

// `written` holds the fixed part behind its header; `header` goes in front of it with the walker's
// kind and length, so the written record keeps its frame whatever the caller put there.
bool WriteWalkedRecord(const RecordWalker& walker, CFile& source, CFile& target, BYTE* written,
                       ElementHeader header) {
    header.kind = walker.Header().kind;
    header.length = walker.Header().length;
    std::memcpy(written, &header, sizeof(header));
    target.Write(written, walker.FixedSize());
    const ULONGLONG variable = walker.VariableLength();
    if (variable == 0) {
        return true;
    }
    walker.SeekToVariableData();
    return CopyFileBytes(source, target, variable) == variable;
}

} // namespace

bool CopyWalkedRecordWithFixed(const RecordWalker& walker, CFile& source, CFile& target, const BYTE* fixed) {
    BYTE written[LargestFixedRecordSize];
    std::memcpy(written, fixed, walker.FixedSize());
    ElementHeader header;
    std::memcpy(&header, fixed, sizeof(header));
    return WriteWalkedRecord(walker, source, target, written, header);
}

bool CopyWalkedRecord(const RecordWalker& walker, CFile& source, CFile& target, ElementHeader header) {
    BYTE written[LargestFixedRecordSize];
    std::memcpy(written + sizeof(header), walker.Fixed() + sizeof(header),
                walker.FixedSize() - sizeof(header));
    return WriteWalkedRecord(walker, source, target, written, header);
}

void WriteEndRecord(CFile& target) {
    const EndRecord end;
    target.Write(&end, sizeof(end));
}
