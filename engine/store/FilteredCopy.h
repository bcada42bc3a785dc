#pragma once
// The copy of the current drawing's records for picture export (mode 0: a drawing stream) and for
// make-part (mode 1: a part file written to a path). Only records visible in the current drawing
// and in an accepted state are copied, as state 0 with drawing bit 0xFFFFFFFF; the box their
// drawn extents cover is measured (curves flattened, texts measured in their fonts on the given
// DC) and the copies are moved so that the box starts at (1, 1).

#include "platform/base/CString.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;
struct FontBlock;

enum FilteredCopyMode : uint8_t {
    CopyForPictureExport = 0,
    CopyForPart = 1,
};

// The box measuring starts from: left and top high, right and bottom low.
constexpr RECT EmptyMeasuredBox{900000, 900000, 0, 0};

// Grows `box` by a point, each coordinate truncated toward zero.
void GrowBox(RECT* box, float x, float y);

// Grows `box` by the outline of a text block at its anchor, measured at zoom 1 with the y factor
// on `dc`, turned by the font's angle and mirrored as its FlipState says. `count` is the text
// length plus one. Nothing without a DC or a font that cannot be made.
void TextOutlineBounds(float anchorX, float anchorY, const char* text, int32_t count, const FontBlock* font,
                       uint8_t flip, double tenthsMmPerPixelY, CDC* dc, RECT* box);

// states 0 accepts state 0, 1 state 1, anything else both. Mode 0 always answers 1 once the source
// head was read; `box` gets the measured box with right and bottom grown by 2, and the copied head
// the orientation the box suggests. Mode 1 answers 1 when the part file at `path` was written
// whole; 0 when nothing was copied, when the walk ended at a damaged record (the part would lack
// some of the selection), or when the file could not be written, in which case a file that was
// there before is left as it was. `target` holds the copy in both modes.
uint8_t CopyFilteredRecords(uint8_t mode, CFile* source, CFile* target, double tenthsMmPerPixelX,
                            double tenthsMmPerPixelY, CDC* dc, const CString* path, RECT* box,
                            uint8_t states);
