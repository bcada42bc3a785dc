#include "app/shell/AttribBar.h"

#include "app/shell/FontNames.h"
#include "app/shell/velmoraApp.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/WndDC.h"

#include <iterator>

const FontSizeEntry FontSizeEntries[23] = {
    {"5    八号", 50},  {"5.5  七号", 55},  {"6.5  小六", 65},  {"7.5  六号", 75},  {"8", 80},
    {"9    小五", 90},  {"10", 100},        {"10.5 五号", 105}, {"11", 110},        {"12   小四", 120},
    {"14   四号", 140}, {"15   小三", 150}, {"16   三号", 160}, {"18   小二", 180}, {"20", 200},
    {"22   二号", 220}, {"24   小一", 240}, {"26   一号", 260}, {"28", 280},        {"36   小初", 360},
    {"42   初号", 420}, {"48", 480},        {"72", 720},
};

namespace {
// The up-down controls sit inside the right end of their edit, as the platform's right-aligned
// buddy does.
constexpr int SpinWidth = 16;
constexpr int DropHeight = 300;
constexpr int FaceDropHeight = 500;
constexpr DWORD ListStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
constexpr DWORD SpinStyle =
    WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS;

bool CreateList(CComboBox& list, DWORD extra, CRect slot, int drop, CWnd* bar, UINT id) {
    slot.bottom += drop;
    return list.Create(ListStyle | extra, slot, bar, id) != FALSE;
}

bool CreateNumberEdit(CEdit& edit, CSpinButtonCtrl& spin, CRect box, int digits, LPCTSTR text, int lower,
                      int upper, CWnd* bar, UINT editId, UINT spinId) {
    CRect editBox = box;
    editBox.right -= SpinWidth;
    if (!edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_CENTER, editBox, bar, editId)) {
        return false;
    }
    edit.LimitText(digits);
    edit.SetWindowText(text);
    const CRect spinBox(editBox.right, box.top, box.right, box.bottom);
    if (!spin.Create(SpinStyle, spinBox, bar, spinId)) {
        return false;
    }
    spin.SetBase(10);
    // The lower bound above the upper one: the up arrow decreases the number.
    spin.SetRange32(lower, upper);
    return true;
}
} // namespace

int CPictAttribBar::CreateControls() {
    const struct {
        int slot;
        UINT id;
        int width;
    } slots[] = {
        {1, IDC_FONT_FACE, 120},     {2, IDC_FONT_SIZE, 78},    {3, IDC_TEXT_COLOUR, 78},
        {4, IDC_TEXT_ANGLE, 60},     {10, IDC_LINE_STYLE, 115}, {11, IDC_LINE_COLOUR, 78},
        {14, IDC_FILL_PATTERN, 115}, {15, IDC_FILL_COLOUR, 78}, {18, IDC_START_NUMBER, 90},
        {19, IDC_LABEL_TEXT, 100},   {20, IDC_SERIES_LIST, 65},
    };
    for (const auto& s : slots) {
        SetButtonInfo(s.slot, s.id, TBBS_SEPARATOR, s.width);
    }
    auto slotRect = [this](int slot) {
        CRect r;
        GetItemRect(slot, &r);
        return r;
    };
    auto labelRect = [&](int slot) {
        CRect r = slotRect(slot);
        r.top += 1;
        r.left += 2;
        r.right -= 2;
        r.bottom -= 2;
        return r;
    };
    CRect angleBox = slotRect(4);
    angleBox.DeflateRect(2, 2);
    const bool created =
        CreateList(FaceList, 0, slotRect(1), FaceDropHeight, this, IDC_FONT_FACE) &&
        CreateList(SizeList, 0, slotRect(2), DropHeight, this, IDC_FONT_SIZE) &&
        CreateList(TextColourList, DWORD{CBS_OWNERDRAWFIXED} | WS_BORDER, slotRect(3), DropHeight, this,
                   IDC_TEXT_COLOUR) &&
        CreateNumberEdit(AngleEdit, AngleSpin, angleBox, 3, "0", 360, 0, this, IDC_TEXT_ANGLE,
                         IDC_TEXT_ANGLE_SPIN) &&
        CreateList(LineStyleList, CBS_OWNERDRAWFIXED, slotRect(10), DropHeight, this, IDC_LINE_STYLE) &&
        CreateList(LineColourList, CBS_OWNERDRAWFIXED, slotRect(11), DropHeight, this, IDC_LINE_COLOUR) &&
        CreateList(FillList, CBS_OWNERDRAWFIXED, slotRect(14), DropHeight, this, IDC_FILL_PATTERN) &&
        CreateList(FillColourList, CBS_OWNERDRAWFIXED, slotRect(15), DropHeight, this, IDC_FILL_COLOUR) &&
        CreateList(SeriesList, 0, slotRect(18), DropHeight, this, IDC_SERIES_LIST) &&
        LabelEdit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, labelRect(19), this,
                         IDC_LABEL_TEXT) &&
        CreateNumberEdit(NumberEdit, NumberSpin, labelRect(20), 4, "1", 10000, 1, this, IDC_START_NUMBER,
                         IDC_START_NUMBER_SPIN);
    if (!created) {
        return -1;
    }
    if (GuiFontCreated) {
        for (CWnd* control : std::initializer_list<CWnd*>{&AngleEdit, &AngleSpin, &SeriesList, &LabelEdit,
                                                          &NumberEdit, &NumberSpin}) {
            control->SetFont(&GuiFont);
        }
    }
    {
        CClientDC dc(this);
        FillFaceList(FaceList, &dc);
    }
    for (const FontSizeEntry& entry : FontSizeEntries) {
        const int index = SizeList.AddString(GbkFromUtf8(entry.text));
        if (index < 0) {
            return -1;
        }
        SizeList.SetItemData(index, entry.tenths);
    }
    const int song = FaceList.FindStringExact(-1, GbkFromUtf8("宋体"));
    if (song >= 0) {
        FaceList.SetCurSel(song);
    } else if (FaceList.GetCount() > 0) {
        FaceList.SetCurSel(0);
    }
    SizeList.SetCurSel(9);
    for (CComboBox* list : std::initializer_list<CComboBox*>{&TextColourList, &LineStyleList, &LineColourList,
                                                             &FillList, &FillColourList}) {
        list->SetCurSel(0);
    }
    SeriesList.AddString(GbkFromUtf8("无"));
    SeriesList.SetCurSel(0);
    // Only the numbered-point and annotation-line tools use them.
    SeriesList.EnableWindow(FALSE);
    LabelEdit.EnableWindow(FALSE);
    NumberEdit.EnableWindow(FALSE);
    return 0;
}
