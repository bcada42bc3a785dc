#include "app/shell/FontNames.h"

#include "platform/wnd/SystemServices.h"

const char* const FontSizeTexts[23] = {
    "5    八号", "5.5  七号", "6.5  小六", "7.5  六号", "8",         "9    小五", "10", "10.5 五号",
    "11",        "12   小四", "14   四号", "15   小三", "16   三号", "18   小二", "20", "22   二号",
    "24   小一", "26   一号", "28",        "36   小初", "42   初号", "48",        "72",
};

int EnumFontNameProc(const LOGFONT* font, const TEXTMETRIC*, DWORD, LPARAM list) {
    auto* combo = reinterpret_cast<CComboBox*>(list);
    if (!font || !combo || font->lfFaceName[0] == 0 || font->lfFaceName[0] == '@') {
        return 1;
    }
    if (combo->FindString(-1, font->lfFaceName) == CB_ERR) {
        combo->AddString(font->lfFaceName);
    }
    return 1;
}

void FillFaceList(CComboBox& list, CDC* dc) {
    LOGFONT all;
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesEx(dc ? dc->GetSafeHdc() : nullptr, &all, &EnumFontNameProc,
                       reinterpret_cast<LPARAM>(&list), 0);
}
