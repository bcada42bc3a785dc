#include "app/shell/TabToolBar.h"

#include "app/shell/velmoraApp.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>

DWORD CEnTabCtrl::TabLookFlags = 0;

namespace {
uint8_t ScaleChannel(uint8_t channel, double factor) {
    return static_cast<uint8_t>(std::min(static_cast<int>(channel * factor), 255));
}

void HorizontalLine(CDC* dc, int left, int right, int y, COLORREF colour) {
    if (right > left) {
        dc->FillSolidRect(left, y, right - left, 1, colour);
    }
}

void VerticalLine(CDC* dc, int x, int top, int bottom, COLORREF colour) {
    if (bottom > top) {
        dc->FillSolidRect(x, top, 1, bottom - top, colour);
    }
}
} // namespace

COLORREF DarkenColor(COLORREF colour, double factor) {
    factor = std::clamp(factor, 0.0, 1.0);
    return RGB(ScaleChannel(GetRValue(colour), factor), ScaleChannel(GetGValue(colour), factor),
               ScaleChannel(GetBValue(colour), factor));
}

COLORREF LightenColor(COLORREF colour, double factor) {
    factor = std::max(factor, 1.0);
    return RGB(ScaleChannel(GetRValue(colour), factor), ScaleChannel(GetGValue(colour), factor),
               ScaleChannel(GetBValue(colour), factor));
}

void FitTextToWidth(CDC* dc, CString& text, int width) {
    CRect box(0, 0, width, 20);
    dc->DrawText(text, &box, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
}

// ---- flat scroll arrows

void ZpFlatSpinBtn::OnPaint() {
    Default();
    CWindowDC dc(this);
    CRect client;
    GetClientRect(&client);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    dc.Draw3dRect(&client, light, light);
    CRect left = client;
    left.right = client.left + client.Width() / 2;
    dc.Draw3dRect(&left, light, light);
}

// ---- base tab control

CBaseTabCtrl::CBaseTabCtrl(UINT drawMode) {
    if (drawMode <= 2) {
        TabDrawMode = drawMode;
    }
}

bool CBaseTabCtrl::SetTabDrawMode(UINT mode) {
    if (mode > 2) {
        return false;
    }
    TabDrawMode = mode;
    if (GetSafeHwnd()) {
        if (mode == 0) {
            ModifyStyle(TCS_OWNERDRAWFIXED, 0);
        } else {
            ModifyStyle(0, TCS_OWNERDRAWFIXED);
        }
        Invalidate();
    }
    return true;
}

void CBaseTabCtrl::DrawTabItem(LPDRAWITEMSTRUCT) {}
void CBaseTabCtrl::DrawTabBackground(LPDRAWITEMSTRUCT) {}
void CBaseTabCtrl::DrawTabFrame(LPDRAWITEMSTRUCT, int, int, int, int) {}
void CBaseTabCtrl::DrawTabItemBorder(LPDRAWITEMSTRUCT) {}

COLORREF CBaseTabCtrl::TabBackgroundColor(BOOL) const {
    return GetSysColor(COLOR_BTNFACE);
}

COLORREF CBaseTabCtrl::TabTextColor(BOOL) const {
    return GetSysColor(COLOR_WINDOWTEXT);
}

void CBaseTabCtrl::PreSubclassWindow() {
    CTabCtrl::PreSubclassWindow();
    if (TabDrawMode != 0) {
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
    }
}

BOOL CBaseTabCtrl::OnEraseBkgnd(CDC* dc) {
    CTabCtrl::OnEraseBkgnd(dc);
    if (!dc) {
        return TRUE;
    }
    CRect client;
    GetClientRect(&client);
    CRect row;
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        row = i == 0 ? r
                     : CRect(std::min(row.left, r.left), std::min(row.top, r.top),
                             std::max(row.right, r.right), std::max(row.bottom, r.bottom));
    }
    const COLORREF colour = TabBackColor == NoTabBackColor ? GetSysColor(COLOR_BTNFACE) : TabBackColor;
    const int rowHeight = row.Height() + 2;
    dc->FillSolidRect(client.left, client.top, client.Width(), row.top - client.top, colour);
    dc->FillSolidRect(client.left, row.top, 2, rowHeight, colour);
    dc->FillSolidRect(row.right, row.top, client.right - row.right, rowHeight, colour);
    return TRUE;
}

void CBaseTabCtrl::OnPaint() {
    CWnd* arrows = FindChildWindowOfClass(this, "msctls_updown32");
    if (!SpinSubclassed) {
        // The arrows appear only once the row overflows; they are taken over when they first show.
        if (arrows && arrows != &TabArrows) {
            SpinSubclassed =
                TabArrows.SubclassDlgItem(static_cast<UINT>(arrows->GetDlgCtrlID()), this) ? 1 : 0;
        }
    } else if (TabArrows.GetSafeHwnd() && TabArrows.IsWindowVisible()) {
        CRect r, client;
        TabArrows.GetWindowRect(&r);
        ScreenToClient(&r);
        GetClientRect(&client);
        if (r.right == client.right) {
            TabArrows.MoveWindow(r.left - 1, r.top, r.Width(), r.Height());
        }
    }
    if (TabDrawMode != 2) {
        CTabCtrl::OnPaint();
        return;
    }
    CPaintDC dc(this);
    // As BeginPaint erases first.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_TAB;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.hwndItem = GetSafeHwnd();
    item.hDC = dc.GetSafeHdc();
    item.itemAction = ODA_DRAWENTIRE;
    CRect client;
    GetClientRect(&client);
    item.rcItem = client;
    DrawTabBackground(&item);
    const int selected = GetCurSel();
    for (int i = GetItemCount() - 1; i >= 1; --i) {
        if (i == selected) {
            continue;
        }
        CRect r;
        GetItemRect(i, &r);
        r.top += 3;
        r.bottom -= 1;
        item.itemID = static_cast<UINT>(i);
        item.itemState = 0;
        item.rcItem = r;
        DrawTabItem(&item);
        DrawTabItemBorder(&item);
    }
    // Tab 0 is the empty icon tab of minimum width: it is never painted.
    if (selected > 0) {
        CRect r;
        GetItemRect(selected, &r);
        r.InflateRect(0, 1);
        item.itemID = static_cast<UINT>(selected);
        item.itemState = ODS_SELECTED;
        item.rcItem = r;
        DrawTabItem(&item);
        DrawTabItemBorder(&item);
    }
    CRect arrowsRect;
    if (CWnd* shown = FindChildWindowOfClass(this, "msctls_updown32"); shown && shown->IsWindowVisible()) {
        shown->GetWindowRect(&arrowsRect);
        ScreenToClient(&arrowsRect);
    }
    item.rcItem = client;
    DrawTabFrame(&item, arrowsRect.left, arrowsRect.top, arrowsRect.right, arrowsRect.bottom);
    if (old) {
        dc.SelectObject(old);
    }
}

// ---- the program's tab control

void CEnTabCtrl::SetTabLookFlags(bool enable, DWORD flags) {
    TabLookFlags = enable ? flags : 0;
}

void CEnTabCtrl::PreSubclassWindow() {
    CBaseTabCtrl::PreSubclassWindow();
    if (TabLookFlags != 0) {
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
    }
}

COLORREF CEnTabCtrl::TabBackgroundColor(BOOL selected) const {
    const bool own = TabBackColor != NoTabBackColor;
    const COLORREF base = (TabLookFlags & TabLookOwnColour) && own ? TabBackColor : DefaultTabGrey;
    if (selected) {
        return (TabLookFlags & TabLookLighterSelection) ? LightenColor(base, 1.4) : DefaultTabGrey;
    }
    if ((TabLookFlags & TabLookRaisedUnselected) || !(TabLookFlags & TabLookFlat)) {
        return DarkenColor(base, 0.9);
    }
    return own ? TabBackColor : DefaultTabGrey;
}

COLORREF CEnTabCtrl::TabTextColor(BOOL selected) const {
    if (selected) {
        return GetSysColor(COLOR_WINDOWTEXT);
    }
    const bool own = TabBackColor != NoTabBackColor && (TabLookFlags & (TabLookOwnColour | TabLookFlat));
    return DarkenColor(own ? TabBackColor : DefaultTabGrey, 0.5);
}

void CEnTabCtrl::DrawTabItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc) {
        return;
    }
    const BOOL selected = static_cast<int>(item->itemID) == GetCurSel();
    CRect rect = item->rcItem;
    rect.bottom += selected ? -1 : 2;
    const COLORREF background = TabBackgroundColor(selected);
    if ((TabLookFlags & TabLookGradient) && dc->GetDeviceCaps(BITSPIXEL) > 15) {
        COLORREF end = GetSysColor(COLOR_BTNFACE);
        if (!selected) {
            end = DarkenColor(
                (TabLookFlags & TabLookOwnColour) && TabBackColor != NoTabBackColor ? TabBackColor : end,
                0.8);
        }
        const int height = std::max(rect.Height(), 1);
        for (int y = 0; y < rect.Height(); y += 2) {
            auto mix = [&](uint8_t from, uint8_t to) {
                return static_cast<uint8_t>(from + (to - from) * y / height);
            };
            dc->FillSolidRect(rect.left, rect.top + y, rect.Width(), std::min(2, rect.Height() - y),
                              RGB(mix(GetRValue(background), GetRValue(end)),
                                  mix(GetGValue(background), GetGValue(end)),
                                  mix(GetBValue(background), GetBValue(end))));
        }
    } else {
        dc->FillSolidRect(&rect, background);
    }
    CRect text = rect;
    text.left += 3;
    text.top += 3 + (selected ? 1 : 0);
    dc->SetBkMode(TRANSPARENT);
    char caption[100] = {};
    TCITEM tab;
    tab.mask = TCIF_TEXT;
    tab.pszText = caption;
    tab.cchTextMax = sizeof caption;
    GetItem(static_cast<int>(item->itemID), &tab);
    // The row has no image list in this program, so no image goes before the caption.
    text.right -= 3;
    CString shown = caption;
    FitTextToWidth(dc, shown, text.Width());
    dc->SetTextColor(TabTextColor(selected));
    dc->DrawText(static_cast<const CString&>(shown), &text, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE);
}

void CEnTabCtrl::DrawTabItemBorder(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc) {
        return;
    }
    const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF background = TabBackgroundColor(selected);
    const COLORREF light = LightenColor(background, 1.5);
    const COLORREF dark = DarkenColor(background, 0.75);
    const CRect r = item->rcItem;
    if (selected || (TabLookFlags & TabLookRaisedUnselected)) {
        VerticalLine(dc, r.left, r.top, r.bottom - (selected ? 2 : 0) + 1, light);
        HorizontalLine(dc, r.left, r.right, r.top, light);
    } else {
        VerticalLine(dc, r.left - 1, r.top - 1, r.bottom + 1, dark);
    }
    VerticalLine(dc, r.right - 1, r.top, r.bottom, dark);
}

void CEnTabCtrl::DrawTabBackground(LPDRAWITEMSTRUCT item) {
    if (CDC* dc = CDC::FromHandle(item->hDC)) {
        dc->FillSolidRect(&item->rcItem, TabBackgroundColor(FALSE));
    }
}

void CEnTabCtrl::DrawTabFrame(LPDRAWITEMSTRUCT item, int, int top, int right, int bottom) {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc) {
        return;
    }
    const CRect client = item->rcItem;
    // The strip that moving the arrows 1 pixel in left uncovered.
    if (right > 0 && client.right - right > 0) {
        dc->FillSolidRect(right, top, client.right - right, bottom - top, TabBackgroundColor(FALSE));
    }
    const COLORREF outline = DarkenColor(TabBackgroundColor(FALSE), 0.75);
    dc->Draw3dRect(&client, outline, outline);
}

// ---- the bar

void CZpHideBtn::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

int CZpTabToolBar::CreateTabs() {
    for (UINT id : {UINT{ID_EDIT_UNDO}, UINT{ID_EDIT_REDO}}) {
        const int index = CommandToIndex(id);
        if (index >= 0) {
            SetButtonInfo(index, id, GetButtonStyle(index) | TBBS_DROPDOWN, index);
        }
    }
    const struct {
        int slot;
        UINT id;
        int width;
        CEnTabCtrl* tabs;
    } rows[] = {{15, IDC_DRAWING_TABS, 600, &DrawingTabs}, {17, IDC_PAGE_TABS, 500, &SeriesTabs}};
    for (const auto& row : rows) {
        SetButtonInfo(row.slot, row.id, TBBS_SEPARATOR, row.width);
    }
    for (const auto& row : rows) {
        CRect r;
        GetItemRect(row.slot, &r);
        if (!row.tabs->Create(WS_CHILD | WS_VISIBLE, r, this, row.id)) {
            return -1;
        }
    }
    for (const auto& row : rows) {
        if (GuiFontCreated) {
            row.tabs->SetFont(&GuiFont);
        }
        row.tabs->SetMinTabWidth(1);
        row.tabs->SetTabDrawMode(2);
    }
    CEnTabCtrl::SetTabLookFlags(true, TabLookFlat | TabLookOwnColour);
    return 0;
}
