#pragma once
// Names and texts of the DrawingSetBlock as the dialogs read and write them: a field without its
// zero ends at the field's end, and a written text never passes its field.

#include "engine/store/ElementRecords.h"
#include "platform/base/CString.h"

#include <algorithm>
#include <cstring>

// Writes up to N bytes of text (the zero only when it fits), zeroing the rest of the field.
template <size_t N> void StoreFieldText(char (&field)[N], const CString& text) {
    const size_t length = std::min<size_t>(static_cast<size_t>(text.GetLength()), N);
    std::memset(field, 0, N);
    std::memcpy(field, text.GetString(), length);
}
