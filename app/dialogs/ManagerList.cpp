#include "app/dialogs/ManagerList.h"

#include "platform/base/CodePage.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/ListView.h"

namespace {
constexpr DWORD Tab = WS_TABSTOP;
constexpr DWORD Report = DWORD{LVS_REPORT} | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | Tab;
} // namespace

const DLGITEMTEMPLATE ManagerItems[5] = {
    {"SysListView32", "", IDC_MANAGER_LIST, 7, 7, 316, 134, Report},
    {"BUTTON", "新建", IDC_MANAGER_NEW, 109, 149, 50, 14, Tab},
    {"BUTTON", "属性", IDC_MANAGER_PROPERTIES, 164, 149, 50, 14, Tab},
    {"BUTTON", "删除", IDC_MANAGER_DELETE, 219, 149, 50, 14, Tab},
    {"BUTTON", "退出", IDCANCEL, 274, 149, 50, 14, Tab},
};

bool SetUpManagerList(CWnd& dialog, CListCtrl& list, const ReportColumn* columns, size_t count) {
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE);
    RECT client;
    list.GetClientRect(&client);
    for (size_t i = 0; i < count; ++i) {
        const int width = i + 1 == count ? client.right - client.left - columns[i].width : columns[i].width;
        if (list.InsertColumn(static_cast<int>(i), GbkFromUtf8(columns[i].heading), columns[i].format,
                              width) < 0) {
            dialog.MessageBox(GbkFromUtf8("系统错误(CListCtrl)."));
            return false;
        }
    }
    return true;
}

bool IsManagerListChange(LPARAM lParam) {
    auto* header = reinterpret_cast<const NMHDR*>(lParam);
    return header && header->idFrom == IDC_MANAGER_LIST && header->code == LVN_ITEMCHANGED;
}
