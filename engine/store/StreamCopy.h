#pragma once
// Moving bytes between files in pieces. A length read from a stream never sizes an allocation:
// every copy goes through one fixed buffer and ends where the source ends, whatever was stored.

#include "engine/store/RecordWalker.h"
#include "platform/base/Files.h"

constexpr UINT CopyChunkSize = 2000;

// Copies up to `count` bytes from the source's position to the target's position and answers how
// many were copied: fewer when the source ends first. File errors pass through.
ULONGLONG CopyFileBytes(CFile& source, CFile& target, ULONGLONG count);

// Copies the whole source, from its start, to the target's position, until a chunk comes back
// short.
ULONGLONG CopyWholeFile(CFile& source, CFile& target);

// Writes the record the walker stands on to the target's position: the fixed part as the walker
// read it, with `header` in place of its own header, then the variable data from the source.
// False when the variable data could not be read whole. The record's kind and length are the
// checked ones whatever `header` says, so the written record keeps its frame.
bool CopyWalkedRecord(const RecordWalker& walker, CFile& source, CFile& target, ElementHeader header);
// The same with the fixed part given whole (FixedSize() bytes, header included).
bool CopyWalkedRecordWithFixed(const RecordWalker& walker, CFile& source, CFile& target, const BYTE* fixed);

void WriteEndRecord(CFile& target);
