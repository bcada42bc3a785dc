#pragma once
// The rebuild of a whole stream into a scratch file, for the steps that change a record's length
// (text and picture writes and their undo). The head and TrailingBlock are copied as they stand,
// then every record, each either copied or replaced by the caller, then the EndRecord. The store
// itself is not touched: the caller replaces it only once the rebuild is complete.

#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "platform/base/Files.h"

#include <cstdint>
#include <cstring>
#include <limits>

enum class RecordChange { Copy, Replaced, Fail };

// `change(walker)` is called for every record; Copy lets the rebuild copy it, Replaced means the
// caller has written its replacement to the scratch file, Fail stops the rebuild. False for a
// damaged stream (a record whose frame does not hold, one that runs past the end of the stream, a
// head that cannot be read), a record that cannot be copied whole or a Fail. File errors pass
// through.
template <class Change> bool RebuildStream(CFile& store, CFile& scratch, Change change) {
    RecordWalker walker(store);
    if (!walker.HasHead() || walker.Last() == WalkStep::Damaged) {
        return false;
    }
    store.SeekToBegin();
    if (CopyFileBytes(store, scratch, walker.FirstRecordPosition()) != walker.FirstRecordPosition()) {
        return false;
    }
    for (;;) {
        switch (walker.Next()) {
        case WalkStep::Record:
            switch (change(walker)) {
            case RecordChange::Copy:
                if (!CopyWalkedRecord(walker, store, scratch, walker.Header())) {
                    return false;
                }
                break;
            case RecordChange::Replaced:
                break;
            case RecordChange::Fail:
                return false;
            }
            break;
        case WalkStep::End:
            WriteEndRecord(scratch);
            return true;
        case WalkStep::EndOfData:
            return true;
        case WalkStep::Damaged:
            return false;
        }
    }
}

// Writes the walked record's fixed part (`fixed`, FixedSize() bytes, header included) with `count`
// bytes of variable data announced: the count field and the header length are set here. False,
// nothing written, when the length would not fit the header.
inline bool WriteResizedFixedPart(const RecordWalker& walker, CFile& target, BYTE* fixed, ULONGLONG count) {
    const RecordShape shape = ShapeOfKind(walker.Kind());
    if (shape.variable != VariableData::Bytes ||
        count > std::numeric_limits<uint32_t>::max() - ULONGLONG(shape.fixedSize)) {
        return false;
    }
    const auto stored = static_cast<uint32_t>(count);
    const uint32_t length = shape.fixedSize + stored;
    std::memcpy(fixed + shape.countOffset, &stored, sizeof(stored));
    std::memcpy(fixed + offsetof(ElementHeader, length), &length, sizeof(length));
    std::memcpy(fixed, &walker.Header().kind, sizeof(uint32_t));
    target.Write(fixed, shape.fixedSize);
    return true;
}
