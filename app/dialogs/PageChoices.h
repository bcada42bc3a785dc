#pragma once
// The paper sizes and margin presets that the attached-drawing, new-document and page-setup
// dialogs offer, and the margin check they share.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CComboBox;

struct PaperSize {
    const char* text; // UTF-8, as the combo shows it
    int16_t code;     // PaperCode
    int width;        // mm, portrait
    int height;
};
extern const PaperSize PaperList[12];

struct MarginPreset {
    const char* text; // UTF-8
    int topBottom;    // tenths of a millimetre
    int left;
    int right;
};
extern const MarginPreset MarginPresets[8];

// The PaperList row of a code, -1 for a code outside the list.
int PaperRow(int16_t code);
// Fills the combos: the papers with their codes as item data, the presets in their order.
void FillPaperCombo(CComboBox& combo);
void FillPresetCombo(CComboBox& combo);

// The message that refuses the margins on the paper (a code outside the list counts as a 0 x 0
// paper), or an empty string; `warn` is set when a margin is below 3.5 mm.
CString CheckMargins(int16_t paper, bool landscape, int top, int bottom, int left, int right, bool* warn);
// Shows the margin warning as a message box of the dialog.
void WarnSmallMargins(class CWnd& dialog);
