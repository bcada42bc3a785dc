#pragma once
// What the drawing and series managers share: their layout (a report list over New, Properties,
// Delete and Exit) and the set-up of the list.

#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Wnd.h"

#include <cstddef>

enum : UINT {
    IDC_MANAGER_LIST = 1353,
    IDC_MANAGER_NEW = 1354,
    IDC_MANAGER_DELETE = 1356,
    IDC_MANAGER_PROPERTIES = 1359
};

extern const DLGITEMTEMPLATE ManagerItems[5];

struct ReportColumn {
    const char* heading; // UTF-8
    int format;
    int width; // the last column: the list's client width less this
};

// Grid lines, full-row selection, two-click activation and the columns; false after
// "系统错误(CListCtrl)." when a column cannot be inserted.
bool SetUpManagerList(CWnd& dialog, CListCtrl& list, const ReportColumn* columns, size_t count);

// Whether a WM_NOTIFY is the manager list's selection change.
bool IsManagerListChange(LPARAM lParam);
