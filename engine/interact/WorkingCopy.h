#pragma once
// The scratch copy that the snap search and the fill search read instead of the store: every record,
// deleted ones included, topmost (last written) first, so a walk meets what is drawn on top first.

#include "platform/base/Files.h"

#include <cstdint>

// CopyCompactedDocument into the emptied copy, then every record scaled by the zoom in both axes,
// font sizes kept, so that distances in the copy are screen pixels. False, with the copy's content
// undefined, for a store that the copy refuses (damaged, cut short, bytes after its EndRecord).
bool BuildWorkingCopy(CFile* store, double zoom, CMemFile* copy);

// Where the record that starts at `copyPosition` of a working copy lies in the store it was made
// from; `headAndBlock` is the DrawingSetBlock plus the TrailingBlock, `storeLength` the store's
// length (the copy's too).
uint64_t StorePositionOfCopyRecord(uint64_t copyPosition, uint32_t recordLength, uint64_t headAndBlock,
                                   uint64_t storeLength);
