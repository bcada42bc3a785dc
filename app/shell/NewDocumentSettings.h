#pragma once
// The new-document dialog's choices, held program-wide while File New creates the document and
// its view, which read them.

#include "platform/base/Types.h"

struct NewDocumentChoices {
    int16_t paper = 9;       // PaperCode
    int16_t orientation = 1; // 1 portrait, 2 landscape
    int16_t frame = 1;       // 0 or 1
    int32_t marginTop = 254; // tenths of a millimetre
    int32_t marginBottom = 254;
    int32_t marginLeft = 191;
    int32_t marginRight = 191;
};

// With NewDocumentTitle and NewDocumentFromDialog of the application.
extern NewDocumentChoices NewDocumentSettings;
