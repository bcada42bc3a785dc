#include "app/dialogs/PropertyDialog.h"

#include "engine/Delvane.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/WinApp.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {
enum : UINT { IDC_GRID = 1353, IDC_RESTORE = 1354 };

constexpr DWORD Tab = WS_TABSTOP;

const DLGITEMTEMPLATE PropertyItems[] = {
    {"LISTBOX", "", IDC_GRID, 7, 7, 226, 246,
     DWORD{LBS_NOTIFY} | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | Tab},
    {"BUTTON", "恢复初始值", IDC_RESTORE, 7, 260, 60, 14, Tab},
    {"BUTTON", "确定", IDOK, 126, 260, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 183, 260, 50, 14, Tab},
};
const DLGTEMPLATE PropertyTemplate = {"", 240, 281, PropertyItems, std::size(PropertyItems)};

// A row for the y axis says so by the last letter of its label.
bool IsYRow(const CString& label) {
    return !label.IsEmpty() && label[label.GetLength() - 1] == 'Y';
}
} // namespace

void RegisterPropertyDialogTemplate() {
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_PROPERTY, &PropertyTemplate);
}

BEGIN_MESSAGE_MAP(CZpPropertyDlg, CDialog)
ON_BN_CLICKED(IDC_RESTORE, &CZpPropertyDlg::OnRestoreValues)
ON_LBN_SELCHANGE(IDC_GRID, &CZpPropertyDlg::OnGridSelectionChanged)
END_MESSAGE_MAP()

CZpPropertyDlg::CZpPropertyDlg(CWnd* parent) : CDialog(IDD_PROPERTY, parent) {}

void CZpPropertyDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRID, Grid);
}

BOOL CZpPropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!Grid.CreateRowEditors()) {
        MessageBox(GbkFromUtf8("系统错误."));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CString caption;
    if (!zp7127(Store, &caption, &RecordPosition, Rows)) {
        MessageBox(GbkFromUtf8("读图元数据错误."));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetWindowText(caption);
    for (PropertyItem& row : Rows) {
        if (row.Used != 1) {
            continue;
        }
        // The view's own coordinate display converts y with the y values; so does the grid.
        const bool y = IsYRow(row.Label);
        const double perPixel = y ? Grid.TenthsPerPixelY : Grid.TenthsPerPixelX;
        const double factor = y ? Grid.FactorY : Grid.FactorX;
        if (row.RowKind == RowCoordinate) {
            row.RealValue =
                static_cast<float>(row.RealValue * perPixel / factor + (y ? Grid.OriginY : Grid.OriginX));
        } else if (row.RowKind == RowLength) {
            row.RealValue = static_cast<float>(row.RealValue * perPixel / factor);
        }
        Grid.FormatPropertyRow(row);
        if (Grid.AddRow(row) < 0) {
            break;
        }
    }
    return TRUE;
}

void CZpPropertyDlg::OnGridSelectionChanged() {
    Grid.OnSelectionChanged();
}

void CZpPropertyDlg::OnRestoreValues() {
    Grid.HideEditors();
    for (PropertyItem& row : Rows) {
        if (row.Used == 1) {
            Grid.FormatPropertyRow(row);
        }
    }
    Grid.Invalidate();
}

void CZpPropertyDlg::OnOK() {
    Grid.SetFocus();
    Grid.HideEditors();
    for (const PropertyItem& row : Rows) {
        if (row.Used == 1 && (row.ShownText.IsEmpty() || row.ShownText == "-")) {
            CString message;
            message.Format("\"%s\" %s", row.Label.GetString(), GbkFromUtf8("不能是空值.").GetString());
            MessageBox(message);
            return;
        }
        // A coordinate keeps what follows its minus as typed, so "-nan" and "-1e999" reach here.
        const bool real =
            row.RowKind == RowCoordinate || row.RowKind == RowLength || row.RowKind == RowRadians;
        if (row.Used == 1 && real && !std::isfinite(std::atof(row.ShownText.GetString()))) {
            CString message;
            message.Format("\"%s\" %s", row.Label.GetString(), GbkFromUtf8("请输入一个数字。").GetString());
            MessageBox(message);
            return;
        }
    }
    for (PropertyItem& row : Rows) {
        if (row.Used == 1) {
            Grid.ParsePropertyRow(row);
        }
    }
    EndDialog(IDOK);
}
