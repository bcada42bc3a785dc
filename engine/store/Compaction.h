#pragma once
// Clean copies of a whole drawing stream: the file image written at save time, and the reversed
// working copy that the snap search and the fill search read instead of the store.

#include "platform/base/Files.h"

#include <cstdint>

// Writes the head, the TrailingBlock and every record whose state is not `skipState` (with state
// 0) into the emptied target, then the EndRecord. 1 done, also for a source that ends without an
// EndRecord (the copy then has none either); 0 for a damaged source, whose partial image stays in
// the target.
uint8_t CompactStream(CFile* source, CFile* target, uint8_t skipState);

// The head and TrailingBlock, then every record, deleted ones included, from the last to the first,
// then an EndRecord. False for a damaged source and for one whose length is not exactly the head,
// the block, its records and one EndRecord (cut short, or bytes after the EndRecord).
bool CopyCompactedDocument(CFile* source, CFile* target);
