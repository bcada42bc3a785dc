#include "app/dialogs/PageSetupDialogs.h"

#include "app/dialogs/PageChoices.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/WinApp.h"

#include <iterator>

namespace {
enum : UINT {
    IDC_PAPER = 1000,
    IDC_PRESET = 1001,
    IDC_TOP = 1002,
    IDC_BOTTOM = 1003,
    IDC_LEFT = 1004,
    IDC_RIGHT = 1005,
    IDC_TITLE = 1006,
    IDC_PORTRAIT = 1350,
    IDC_LANDSCAPE = 1351,
    IDC_FRAME = 1365,
};

constexpr DWORD Tab = WS_TABSTOP;
constexpr DWORD Combo = DWORD{CBS_DROPDOWN} | WS_VSCROLL | Tab;
constexpr DWORD Margin = DWORD{ES_NUMBER} | Tab;

// The page controls below the title row, shifted down by `y`.
#define PAGE_CONTROLS(y)                                                                                     \
    {"BUTTON", "页面设置", 0xFFFF, 7, (y), 246, 50, DWORD{BS_GROUPBOX}},                                     \
        {"STATIC", "纸张：", 0xFFFF, 14, (y) + 14, 28, 8, 0},                                                \
        {"COMBOBOX", "", IDC_PAPER, 44, (y) + 12, 150, 120, Combo},                                          \
        {"BUTTON", "纵向", IDC_PORTRAIT, 44, (y) + 32, 40, 10, DWORD{BS_AUTORADIOBUTTON} | WS_GROUP | Tab},  \
        {"BUTTON", "横向", IDC_LANDSCAPE, 90, (y) + 32, 40, 10, DWORD{BS_AUTORADIOBUTTON}},                  \
        {"BUTTON", "边框", IDC_FRAME, 150, (y) + 32, 40, 10, DWORD{BS_AUTOCHECKBOX} | WS_GROUP | Tab},       \
        {"BUTTON", "页边距（0.1mm）", 0xFFFF, 7, (y) + 54, 246, 54, DWORD{BS_GROUPBOX}},                     \
        {"STATIC", "参考页边距:", 0xFFFF, 14, (y) + 68, 44, 8, 0},                                           \
        {"COMBOBOX", "", IDC_PRESET, 60, (y) + 66, 186, 120, Combo},                                         \
        {"STATIC", "上：", 0xFFFF, 14, (y) + 88, 14, 8, 0},                                                  \
        {"EDIT", "", IDC_TOP, 28, (y) + 86, 34, 14, Margin},                                                 \
        {"STATIC", "下：", 0xFFFF, 72, (y) + 88, 14, 8, 0},                                                  \
        {"EDIT", "", IDC_BOTTOM, 86, (y) + 86, 34, 14, Margin},                                              \
        {"STATIC", "左：", 0xFFFF, 130, (y) + 88, 14, 8, 0},                                                 \
        {"EDIT", "", IDC_LEFT, 144, (y) + 86, 34, 14, Margin},                                               \
        {"STATIC", "右：", 0xFFFF, 188, (y) + 88, 14, 8, 0}, {                                               \
        "EDIT", "", IDC_RIGHT, 202, (y) + 86, 34, 14, Margin                                                 \
    }

const DLGITEMTEMPLATE NewFileItems[] = {
    {"STATIC", "名称：", 0xFFFF, 10, 10, 30, 8, 0},
    {"EDIT", "", IDC_TITLE, 44, 8, 209, 14, DWORD{ES_AUTOHSCROLL} | Tab},
    PAGE_CONTROLS(28),
    {"BUTTON", "好", IDOK, 146, 146, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 203, 146, 50, 14, Tab},
};
const DLGTEMPLATE NewFileTemplate = {"新建", 260, 166, NewFileItems, std::size(NewFileItems)};

const DLGITEMTEMPLATE PaperSetItems[] = {
    PAGE_CONTROLS(7),
    {"BUTTON", "确定", IDOK, 146, 124, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 203, 124, 50, 14, Tab},
};
const DLGTEMPLATE PaperSetTemplate = {"页面设置", 260, 144, PaperSetItems, std::size(PaperSetItems)};
#undef PAGE_CONTROLS

void ExchangeMargins(CDataExchange* dx, int& top, int& bottom, int& left, int& right) {
    DDX_Text(dx, IDC_TOP, top);
    DDV_MinMaxInt(dx, top, 0, 10000);
    DDX_Text(dx, IDC_BOTTOM, bottom);
    DDV_MinMaxInt(dx, bottom, 0, 10000);
    DDX_Text(dx, IDC_LEFT, left);
    DDV_MinMaxInt(dx, left, 0, 10000);
    DDX_Text(dx, IDC_RIGHT, right);
    DDV_MinMaxInt(dx, right, 0, 10000);
}

// The code of the selected paper row; a text typed into the box selects none and gives a code
// that no paper has.
int16_t ChosenPaper(const CComboBox& combo) {
    int row = combo.GetCurSel();
    return row < 0 ? int16_t{-1} : static_cast<int16_t>(combo.GetItemData(row));
}

// The margin check of OK: false with the refusal shown; the warning does not stop it.
bool AcceptMargins(CWnd& dialog, int16_t paper, int landscape, int top, int bottom, int left, int right) {
    bool warn = false;
    CString refusal = CheckMargins(paper, landscape == 1, top, bottom, left, right, &warn);
    if (!refusal.IsEmpty()) {
        dialog.MessageBox(refusal);
        return false;
    }
    if (warn) {
        WarnSmallMargins(dialog);
    }
    return true;
}

// The fields, the paper of the selected row and the margin check of OK.
template <class Dialog> bool TakePageSetup(Dialog& dialog) {
    if (!dialog.UpdateData(TRUE)) {
        return false;
    }
    int16_t paper = ChosenPaper(dialog.PaperCombo);
    if (!AcceptMargins(dialog, paper, dialog.Landscape, dialog.MarginTop, dialog.MarginBottom,
                       dialog.MarginLeft, dialog.MarginRight)) {
        return false;
    }
    dialog.PaperCode = paper;
    return true;
}

template <class Dialog> void ApplyPreset(Dialog& dialog) {
    int row = dialog.PresetCombo.GetCurSel();
    if (row < 0 || row >= static_cast<int>(std::size(MarginPresets))) {
        return;
    }
    dialog.MarginTop = dialog.MarginBottom = MarginPresets[row].topBottom;
    dialog.MarginLeft = MarginPresets[row].left;
    dialog.MarginRight = MarginPresets[row].right;
    dialog.UpdateData(FALSE);
}
} // namespace

void RegisterPageSetupDialogTemplates() {
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_NEW_FILE, &NewFileTemplate);
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_PAPER_SET, &PaperSetTemplate);
}

BEGIN_MESSAGE_MAP(CZpNewFileDlg, CDialog)
ON_CBN_SELCHANGE(IDC_PRESET, &CZpNewFileDlg::OnPresetChanged)
END_MESSAGE_MAP()

CZpNewFileDlg::CZpNewFileDlg(CWnd* parent) : CDialog(IDD_NEW_FILE, parent) {}

void CZpNewFileDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAPER, PaperCombo);
    DDX_Control(dx, IDC_PRESET, PresetCombo);
    DDX_Control(dx, IDC_TITLE, TitleEdit);
    DDX_Text(dx, IDC_TITLE, Title);
    DDV_MaxChars(dx, Title, 100);
    ExchangeMargins(dx, MarginTop, MarginBottom, MarginLeft, MarginRight);
    DDX_Radio(dx, IDC_PORTRAIT, Landscape);
    DDX_Check(dx, IDC_FRAME, Frame);
}

BOOL CZpNewFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillPaperCombo(PaperCombo);
    PaperCombo.SetCurSel(PaperRow(9));
    PaperCode = 9;
    FillPresetCombo(PresetCombo);
    PresetCombo.SetCurSel(0);
    UpdateData(FALSE);
    return TRUE;
}

void CZpNewFileDlg::OnPresetChanged() {
    // The other fields first, so that a title typed meanwhile survives the refill.
    if (!UpdateData(TRUE)) {
        return;
    }
    ApplyPreset(*this);
}

void CZpNewFileDlg::OnOK() {
    if (TakePageSetup(*this)) {
        EndDialog(IDOK);
    }
}

BEGIN_MESSAGE_MAP(CZpPaperSetDlg, CDialog)
ON_CBN_SELCHANGE(IDC_PRESET, &CZpPaperSetDlg::OnPresetChanged)
ON_BN_CLICKED(IDC_PORTRAIT, &CZpPaperSetDlg::OnOrientation)
ON_BN_CLICKED(IDC_LANDSCAPE, &CZpPaperSetDlg::OnOrientation)
END_MESSAGE_MAP()

CZpPaperSetDlg::CZpPaperSetDlg(CWnd* parent) : CDialog(IDD_PAPER_SET, parent) {}

void CZpPaperSetDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAPER, PaperCombo);
    DDX_Control(dx, IDC_PRESET, PresetCombo);
    ExchangeMargins(dx, MarginTop, MarginBottom, MarginLeft, MarginRight);
    DDX_Radio(dx, IDC_PORTRAIT, Landscape);
    DDX_Check(dx, IDC_FRAME, Frame);
}

BOOL CZpPaperSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillPaperCombo(PaperCombo);
    PaperCombo.SetCurSel(PaperRow(PaperCode));
    FillPresetCombo(PresetCombo);
    PresetCombo.SetCurSel(-1);
    UpdateData(FALSE);
    return TRUE;
}

void CZpPaperSetDlg::OnPresetChanged() {
    ApplyPreset(*this);
}

void CZpPaperSetDlg::OnOrientation() {
    UpdateData(TRUE);
}

void CZpPaperSetDlg::OnOK() {
    if (TakePageSetup(*this)) {
        EndDialog(IDOK);
    }
}
