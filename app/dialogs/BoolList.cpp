/*
 * Draws a multiple-selection list box as a column of check boxes, with a row's selection state
 * itself serving as the tick. RegisterCheckIcons paints the two icons into memory bitmaps and must
 * run before a list is constructed, since the constructor loads them by id. DrawItem then picks
 * one of the loaded handles for each row it paints.
 */
#include "app/dialogs/BoolList.h"

#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"

namespace {
void RegisterCheckIcon(HINSTANCE module, UINT id, bool ticked) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 19, 19);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 19, 19, GetSysColor(COLOR_BTNFACE));
    // A sunken white box of 13 x 13 in the middle, as a check box shows it.
    dc.FillSolidRect(3, 3, 13, 13, RGB(128, 128, 128));
    // The white starts one pixel further right and down but ends on the same pixel 15 as the grey,
    // which leaves a grey line along the top and left only.
    dc.FillSolidRect(4, 4, 12, 12, RGB(255, 255, 255));
    if (ticked) {
        CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = dc.SelectObject(&pen);
        for (int row = 0; row < 3; ++row) {
            dc.MoveTo(6, 8 + row);
            dc.LineTo(8, 10 + row);
            dc.LineTo(13, 5 + row);
        }
        dc.SelectObject(oldPen);
    }
    dc.SelectObject(old);
    AfxRegisterIconResource(module, id, &bitmap);
}
} // namespace

void RegisterCheckIcons() {
    RegisterCheckIcon(AfxGetResourceHandle(), IDI_CHECK_EMPTY, false);
    RegisterCheckIcon(AfxGetResourceHandle(), IDI_CHECK_TICKED, true);
}

CBoolList::CBoolList() : TickIcon(AfxLoadIcon(IDI_CHECK_TICKED)), EmptyIcon(AfxLoadIcon(IDI_CHECK_EMPTY)) {}

CBoolList::~CBoolList() {
    if (TickIcon) {
        DestroyIcon(TickIcon);
    }
    if (EmptyIcon) {
        DestroyIcon(EmptyIcon);
    }
}

void CBoolList::PreSubclassWindow() {
    ModifyStyle(0, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
    CListBox::PreSubclassWindow();
}

void CBoolList::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = 20;
}

void CBoolList::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    // An empty list can still ask for its focus to be drawn with itemID -1, which has no text to
    // fetch.
    if (!dc || static_cast<int>(item->itemID) < 0) {
        return;
    }
    GetText(static_cast<int>(item->itemID), TextBuffer);
    const RECT& r = item->rcItem;
    HICON icon = (item->itemState & ODS_SELECTED) ? TickIcon : EmptyIcon;
    if (icon) {
        DrawState(dc, CPoint(r.left, r.top), CSize(IconWidth, IconHeight), icon, DST_ICON | DSS_NORMAL);
    }
    // 21 is the icon width of 19 plus a gap of 2.
    dc->TextOut(r.left + 21, r.top + 2, TextBuffer);
}
