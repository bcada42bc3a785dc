#pragma once
// Part files: a PartHeader, element records and an EndRecord. The library dialog tests their
// heads, the part tool inserts them into a drawing (one part-figure record embedding the whole
// file, or the part's own records fitted into the clicked rectangle), and the same record copier
// appends pasted and mirrored records to a stream.

#include "engine/interact/ToolState.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <vector>

// Reads the 24-byte head from the start of `part`; true when it was read whole and carries the
// magic and the format byte. The file stands behind the bytes read.
bool ReadPartHeader(CFile& part, PartHeader* header);

// A box that can be fitted: right and bottom (the width and height + 2) above 0. The engine never
// writes other heads, and fitting divides by both.
constexpr bool HasPartSize(const PartHeader& header) {
    return header.right > 0 && header.bottom > 0;
}

// Scales the records behind the head so that the head's right and bottom map onto the target's
// width and height, about the part's origin (text sizes follow the x factor). A head without a
// size (HasPartSize) scales nothing. Always 1.
uint8_t FitPartRecords(RECT target, CFile* part);

// Copies the records of `source` from its position to `target` at its position, as selected
// records of `drawingBit`; numbered points and annotation lines take the next numbers of the
// ToolState's series, which advance. With a journal every written record's ordinal, counted on
// from *nextOrdinal, is appended to `ordinals`. 0 when the copy ended at the EndRecord or at the
// end of the source, 1 when it stopped at a record it could not copy (nothing of that record is
// written).
uint8_t CopyPartRecords(uint32_t drawingBit, CFile* source, CFile* target, CFile* journal,
                        uint32_t* nextOrdinal, std::vector<uint32_t>* ordinals, ToolState* state);

// The bit of the drawing new records belong to: the owner bit of the view's numbered-point series,
// or, when the view has none, the own bit of the current drawing of the store's head (0 when that
// cannot be read). The store keeps its position.
uint32_t InsertionDrawingBit(CFile& store, const ToolState& state);

// The part tool's insertion of the part file at `partPath`, written at the store's position (its
// EndRecord): exploded (toolOption 1) or as one part-figure record over the rectangle P0, P1.
// With a journal every written record's ordinal is listed as for CopyPartRecords; the caller
// journals them and writes the EndRecord behind the new records. A file that cannot be read or
// whose head fails the test writes nothing.
void InsertPartFile(CFile* store, CFile* journal, uint32_t* nextOrdinal, std::vector<uint32_t>* ordinals,
                    ToolState* state);
