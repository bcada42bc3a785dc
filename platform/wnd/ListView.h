#pragma once
// The report view of the list control as a window: its extended styles and the notification of
// the user's selection change that it sends to its parent (WM_NOTIFY with an NMLISTVIEW).

#include "platform/wnd/Wnd.h"

class QWidget;

// Window style of the list control.
enum : DWORD { LVS_REPORT = 0x0001, LVS_SINGLESEL = 0x0004, LVS_SHOWSELALWAYS = 0x0008 };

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

// The widget of a list control, for the dialog templates' "SysListView32" controls.
QWidget* CreateReportViewWidget(QWidget* parent);
