#pragma once
// Cutting a GBK text to a byte limit without splitting a double-byte character. Label fields,
// the text dialogs and the series editor all cut through here, so a label reads the same
// wherever it was shortened.

#include "platform/base/CodePage.h"

#include <cstddef>

// The length of the longest prefix of text[0, length) that is at most maxBytes long and ends
// behind a whole character: a lead byte and the byte after it are one character; a lead byte
// that ends the text counts alone.
inline size_t WholeCharacterPrefix(const char* text, size_t length, size_t maxBytes) {
    size_t cut = 0;
    while (cut < length) {
        const size_t step = IsGbkLeadByte(static_cast<unsigned char>(text[cut])) && cut + 1 < length ? 2 : 1;
        if (cut + step > maxBytes) {
            break;
        }
        cut += step;
    }
    return cut;
}
