#pragma once
// What the fill search needs of text-bearing records: the label a record shows, and the boxes of a
// text block as they lie on the page once the record's mirror state is applied.

#include "engine/store/ElementRecords.h"
#include "platform/base/CString.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDC;

// A label field ends at its first zero byte or, without one, at the field's end.
template <size_t N> CString StoredLabel(const char (&field)[N]) {
    return CString(field, static_cast<int>(strnlen(field, N)));
}

// The label of an annotation line or numbered point, "$" replaced by the displayed number.
CString LabelShowingNumber(const CString& label, uint32_t displayNumber, uint8_t decimals);

// The line boxes of a text block at zoom 1, four corners per line, mirrored about the block's own
// middle the way the renderer mirrors the text.
void FlippedTextOutline(const char* text, uint32_t length, uint8_t flip, float anchorX, float anchorY,
                        const FontBlock& font, double tenthsMmPerPixelY, CDC* dc, CList<tagPOINTF>* out);
