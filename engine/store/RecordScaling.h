#pragma once
// Scaling and translation of single element records in place. They are the only way the engine
// changes the geometry of whole streams (rescale to another pixel size, enlarge and shrink, the
// zoomed snap copy, fitting and placing parts, moving exported records to the origin).
//
// Contract of both: the file stands at the first byte of the record's header and `kind` is the
// kind just read from it. Kind 2 (the EndRecord): result 1, nothing read or moved. Any other kind
// that is not an element kind: result 0, nothing read. An element record whose frame does not
// hold (the record walker's checks) or that is not of `kind`: result 0 and nothing written, the
// position unchanged. Otherwise result 1 and the file stands behind the record.

#include "engine/store/RecordWalker.h"
#include "platform/base/Files.h"

#include <cstdint>

// Multiplies every coordinate by (sx, sy); rectangle corner radii by sx; font sizes (tenths of a
// point) by sx, truncated and clamped to 10..9999, unless keepFontSize is set.
uint8_t ScaleRecord(CFile* file, float sx, float sy, uint32_t kind, uint8_t keepFontSize);
// Adds (dx, dy) to every coordinate; corner radii and font sizes stay.
uint8_t OffsetRecord(CFile* file, float dx, float dy, uint32_t kind);

// The same on the record a walk stands on; false when its variable data could not be read whole.
// The file stands behind the record afterwards.
bool ScaleWalkedRecord(RecordWalker& walker, CFile& file, float sx, float sy, bool keepFontSize);

// The same scaling on a record held in memory, for readers that scale what they read instead of
// a copy: the fixed part (header included, FixedRecordSize(kind) bytes) and the kind's point list
// (a fill's contour breaks stay).
void ScaleFixedPart(BYTE* fixed, uint32_t kind, float sx, float sy, bool keepFontSize);
void ScalePointList(tagPOINTF* points, uint32_t count, uint32_t kind, float sx, float sy);
bool OffsetWalkedRecord(RecordWalker& walker, CFile& file, float dx, float dy);
