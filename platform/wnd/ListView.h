#pragma once
// The report view of the list control as a window: its extended styles, the notification of the
// user's selection change that it sends to its parent (WM_NOTIFY with an NMLISTVIEW), owner-drawn
// fixed rows, cell rectangles and hit tests in client coordinates, and what it tells its own
// window: the header's divider-drag start (WM_NOTIFY, HDN_BEGINTRACK, from id 0), the user's
// scroll requests (WM_VSCROLL / WM_HSCROLL) and the wheel (WM_MOUSEWHEEL). The mouse over the rows
// reaches the window as its own button and move messages; the control selects only what reaches
// its default procedure.

#include "platform/wnd/Wnd.h"

class QWidget;

// Window style of the list control. With LVS_OWNERDRAWFIXED the parent paints every row through
// WM_DRAWITEM (ODT_LISTVIEW, rcItem the row's bounds, the DC in client coordinates with the list's
// font) and gives the rows' height through WM_MEASUREITEM, asked again whenever the font changes.
enum : DWORD {
    LVS_REPORT = 0x0001,
    LVS_SINGLESEL = 0x0004,
    LVS_SHOWSELALWAYS = 0x0008,
    LVS_OWNERDRAWFIXED = 0x0400,
};
enum : UINT { ODT_LISTVIEW = 102 };

// What GetItemRect and GetSubItemRect measure: a row's (or cell's) bounds, or its label.
enum : int { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2 };

// HitTest's flags.
enum : UINT { LVHT_NOWHERE = 0x0001, LVHT_ONITEMLABEL = 0x0004 };

// Extended styles.
enum : DWORD {
    LVS_EX_GRIDLINES = 0x00000001,
    LVS_EX_FULLROWSELECT = 0x00000020,
    LVS_EX_TWOCLICKACTIVATE = 0x00000080,
};

enum : UINT { LVN_ITEMCHANGED = static_cast<UINT>(-101) };
enum : UINT { LVIF_STATE = 0x0008 };

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{};
    LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// The header starts a divider drag: iItem is the column left of the divider. A non-zero result
// refuses the drag.
constexpr UINT HDN_BEGINTRACK = static_cast<UINT>(-306);
struct NMHEADER {
    NMHDR hdr;
    int iItem = -1;
    int iButton = 0;
    void* pitem = nullptr;
};
using LPNMHEADER = NMHEADER*;

// The widget of a list control, for the dialog templates' "SysListView32" controls.
QWidget* CreateReportViewWidget(QWidget* parent);
