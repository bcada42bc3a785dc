#pragma once
// Appending records from another file (the element clipboard, the mirror commit's scratch copy) to
// a drawing stream as new selected elements of one drawing, journalled as one paste entry.

#include "engine/interact/ToolState.h"
#include "platform/base/Files.h"

#include <cstdint>

// Writes the records of `source`, from its start up to its EndRecord or its end, over the store's
// EndRecord (its last 16 bytes) through CopyPartRecords, then a new EndRecord, and journals the new
// ordinals in one type-33 entry. A record that cannot be copied ends the copy: what was copied
// stays, the EndRecord follows it, nothing is journalled. A store that is not whole (its walk does
// not end at an EndRecord that is its last 16 bytes) gets nothing, since writing there would
// overwrite a record or go where no walk reaches: false.
bool InsertRecordsFromStream(uint32_t drawingBit, CFile* store, CFile* source, CFile* journal,
                             ToolState* state);
