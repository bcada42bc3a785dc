#pragma once
// Streams whose records end other than at an EndRecord: a file cut short, damaged on its way, or
// written by something else. A stream is whole when its record walk ends at an EndRecord that is
// its last 16 bytes. Every writer that appends records asks first, because over anything else it
// would write into a record or behind bytes no walk reaches, and the document open makes a stream
// whole before anything edits it.

#include "platform/base/Files.h"

#include <cstdint>

// Whether the walk of `stream` ends at an EndRecord that is its last 16 bytes; `endRecord` and
// `records`, when given, receive that EndRecord's position and the number of records before it
// (the ordinal the next appended record gets).
bool FindClosingEndRecord(CFile& stream, ULONGLONG* endRecord = nullptr, uint32_t* records = nullptr);

enum class StreamRepair : uint8_t {
    NotAStream, // the head cannot be read whole or is not a drawing stream's head: nothing written
    Whole,      // nothing to do, nothing written
    MadeWhole,  // cut behind its last whole record and ended with an EndRecord
};

// Keeps every record the walk accepts whole, in place, and cuts the stream behind the last of
// them: at a header that cannot be read whole, at a kind outside the element kinds, at a frame
// that does not hold, and behind the EndRecord when bytes follow it; an EndRecord is written at
// the cut. A TrailingBlock that runs past the end of the stream is dropped (trailingLength 0).
// `keptElements`, when given, receives the number of kept records that are not deleted.
StreamRepair MakeStreamWhole(CFile& stream, uint32_t* keptElements);
