#pragma once
// The face and size lists of the attribute bar, the text dialogs and the property grid.

#include "platform/gdi/GdiTypes.h"
#include "platform/wnd/Controls.h"

// The font-enumeration callback that adds one face to the combo box passed as data: none that is
// empty or begins with "@" (vertical writing), none that an entry already begins with.
int EnumFontNameProc(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD type, LPARAM list);
// Fills the list with every installed family through EnumFontNameProc.
void FillFaceList(CComboBox& list, CDC* dc);

// The texts of the 23 font sizes, in index order (UTF-8).
extern const char* const FontSizeTexts[23];
