#pragma once
// The boxes of a text block as the fill search takes them: on the page, with the record's mirror
// state applied.

#include "engine/store/ElementRecords.h"
#include "platform/base/CString.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDC;

// The line boxes of a text block at zoom 1, four corners per line, mirrored about the block's own
// middle the way the renderer mirrors the text.
void FlippedTextOutline(const char* text, uint32_t length, uint8_t flip, float anchorX, float anchorY,
                        const FontBlock& font, double tenthsMmPerPixelY, CDC* dc, CList<tagPOINTF>* out);
