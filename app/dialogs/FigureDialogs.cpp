#include "app/dialogs/FigureDialogs.h"

#include "app/dialogs/DialogResources.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"

#include <iterator>

namespace {
enum : UINT {
    IDC_FIRST_PICTURE = 1274,
    IDC_RAY_COUNT = 1282,
    IDC_RAY_LABEL = 1283,
    IDC_RAY_SPIN = 1284,
    IDC_ORIGIN_X = 1093,
    IDC_ORIGIN_Y = 1094,
    IDC_SCALE_X = 1095,
    IDC_SCALE_Y = 1096,
    IDC_UNIT = 1000,
};

constexpr DWORD Frame = DWORD{SS_SUNKEN} | WS_BORDER;
constexpr DWORD Picture = WS_TABSTOP;
constexpr DWORD Tab = WS_TABSTOP;

const DLGITEMTEMPLATE FigureItems[] = {
    {"STATIC", "", 0xFFFF, 2, 0, 100, 209, Frame},
    {"BUTTON", "", 1274, 5, 3, 44, 49, Picture},
    {"BUTTON", "", 1275, 53, 3, 44, 49, Picture},
    {"BUTTON", "", 1276, 5, 54, 44, 49, Picture},
    {"BUTTON", "", 1277, 53, 54, 44, 49, Picture},
    {"BUTTON", "", 1278, 5, 105, 44, 49, Picture},
    {"BUTTON", "", 1279, 53, 105, 44, 49, Picture},
    {"BUTTON", "", 1280, 5, 156, 44, 49, Picture},
    {"BUTTON", "", 1281, 53, 156, 44, 49, Picture},
    {"EDIT", "", IDC_RAY_COUNT, 46, 214, 43, 14, DWORD{ES_NUMBER} | Tab},
    {"msctls_updown32", "", IDC_RAY_SPIN, 89, 214, 11, 14,
     DWORD{UDS_AUTOBUDDY} | DWORD{UDS_SETBUDDYINT} | DWORD{UDS_ARROWKEYS}},
    {"BUTTON", "确定", IDOK, 6, 239, 45, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 57, 239, 45, 14, Tab},
    {"STATIC", "射线数：", IDC_RAY_LABEL, 7, 217, 33, 8, 0},
    {"STATIC", "", 0xFFFF, 5, 233, 94, 1, DWORD{SS_ETCHEDHORZ}},
};
const DLGTEMPLATE FigureTemplate = {"射线与圆衍生图形", 104, 265, FigureItems, std::size(FigureItems)};

const DLGITEMTEMPLATE ScaleItems[] = {
    {"EDIT", "", IDC_ORIGIN_X, 44, 30, 51, 14, Tab},
    {"EDIT", "", IDC_ORIGIN_Y, 44, 46, 51, 14, Tab},
    {"EDIT", "", IDC_SCALE_X, 171, 30, 56, 14, Tab},
    {"EDIT", "", IDC_SCALE_Y, 171, 46, 56, 14, Tab},
    {"BUTTON", "确定(&E)", IDOK, 127, 102, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消(&C)", IDCANCEL, 187, 102, 50, 14, Tab},
    {"BUTTON", "原点", 0xFFFF, 16, 17, 101, 54, DWORD{BS_GROUPBOX}},
    {"STATIC", "X =", 0xFFFF, 26, 33, 12, 8, 0},
    {"STATIC", "Y =", 0xFFFF, 26, 47, 12, 8, 0},
    {"BUTTON", "比例", 0xFFFF, 136, 17, 101, 54, DWORD{BS_GROUPBOX}},
    {"STATIC", "X:    1:", 0xFFFF, 146, 33, 22, 8, 0},
    {"STATIC", "Y:    1:", 0xFFFF, 146, 47, 22, 8, 0},
    {"STATIC", "单位:", 0xFFFF, 17, 81, 20, 8, 0},
    {"COMBOBOX", "", IDC_UNIT, 40, 79, 70, 76, DWORD{CBS_DROPDOWNLIST} | WS_VSCROLL | Tab},
};
const DLGTEMPLATE ScaleTemplate = {"设置比例尺", 268, 138, ScaleItems, std::size(ScaleItems)};

struct FigureKind {
    int subtype;
    const char* caption;
    UINT picture;
};
constexpr FigureKind FigureKinds[] = {
    {0, "射线", IDP_RAY},       {1, "射线圆", IDP_RAY_CIRCLE},     {2, "射线双圆", IDP_RAYS_BETWEEN_CIRCLES},
    {3, "多边形", IDP_POLYGON}, {4, "多边星形", IDP_STAR_POLYGON}, {5, "釜齿", IDP_SAW_TEETH},
};

constexpr const char* UnitNames[] = {"像素", "mm", "cm", "dm", "m", "km"};

HENHMETAFILE LoadPicture(UINT id) {
    HINSTANCE module = AfxFindResourceHandle(id, "EMF");
    HRSRC resource = FindResource(module, id, "EMF");
    if (!resource) {
        return nullptr;
    }
    const void* bytes = LockResource(LoadResource(module, resource));
    DWORD size = SizeofResource(module, resource);
    return bytes && size ? SetEnhMetaFileBits(size, static_cast<const BYTE*>(bytes)) : nullptr;
}
} // namespace

void RegisterFigureDialogTemplates() {
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_FIGURE, &FigureTemplate);
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_SCALE, &ScaleTemplate);
}

CZpDeriveFromDlg::CZpDeriveFromDlg(CWnd* parent)
    : CDialog(IDD_FIGURE, parent),
      StaticBrush(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)))) {}

void CZpDeriveFromDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RAY_SPIN, RayCountSpin);
    DDX_Control(dx, IDC_RAY_COUNT, RayCountEdit);
    DDX_Control(dx, IDOK, OkButton);
    for (int i = 0; i < 8; ++i) {
        DDX_Control(dx, static_cast<int>(IDC_FIRST_PICTURE) + i, Buttons[i]);
    }
    DDX_Text(dx, IDC_RAY_COUNT, RayCountText);
    DDV_MaxChars(dx, RayCountText, 3);
}

BOOL CZpDeriveFromDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CWaitCursor wait;
    for (const FigureKind& kind : FigureKinds) {
        CZpPictBtn& button = Buttons[kind.subtype];
        button.Picture = LoadPicture(kind.picture);
        button.ItemIndex = kind.subtype;
        if (button.Picture) {
            button.Caption = GbkFromUtf8(kind.caption);
        } else {
            button.Caption.Empty();
            button.EnableWindow(FALSE);
        }
    }
    Buttons[6].EnableWindow(FALSE);
    Buttons[7].EnableWindow(FALSE);
    for (CZpPictBtn& button : Buttons) {
        button.SharedButton = &ChosenButton;
        button.SharedIndex = &ChosenIndex;
        button.OkButton = &OkButton;
        button.CaptionFont = ButtonFont;
        button.LibraryMode = 0;
    }
    OkButton.EnableWindow(FALSE);
    RayCountSpin.SetBase(10);
    RayCountSpin.SetRange(3, 200);
    RayCountText = "8";
    UpdateData(FALSE);
    return TRUE;
}

void CZpDeriveFromDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (RayCountText.IsEmpty()) {
        MessageBox(GbkFromUtf8("请选择射线条数."));
        return;
    }
    EndDialog(IDOK);
}

HBRUSH CZpDeriveFromDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (ctlColor == CTLCOLOR_STATIC && wnd && wnd->GetDlgCtrlID() != static_cast<int>(IDC_RAY_LABEL)) {
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(StaticBrush->GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

CZpScaleDlg::CZpScaleDlg(CWnd* parent) : CDialog(IDD_SCALE, parent) {}

void CZpScaleDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_UNIT, UnitList);
    // The origin is taken when its whole part is in range, so 10000.9 passes and 10001 does not.
    DDX_Text(dx, IDC_ORIGIN_X, OriginX);
    DDV_MinMaxInt(dx, TruncateToInt(OriginX), -10000, 10000);
    DDX_Text(dx, IDC_ORIGIN_Y, OriginY);
    DDV_MinMaxInt(dx, TruncateToInt(OriginY), -10000, 10000);
    DDX_Text(dx, IDC_SCALE_X, ScaleX);
    DDV_MinMaxFloat(dx, ScaleX, 0.0001f, 10000.f);
    DDX_Text(dx, IDC_SCALE_Y, ScaleY);
    DDV_MinMaxFloat(dx, ScaleY, 0.0001f, 10000.f);
}

BOOL CZpScaleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const char* unit : UnitNames) {
        UnitList.AddString(GbkFromUtf8(unit));
    }
    UnitList.SetCurSel(UnitIndex);
    return TRUE;
}

void CZpScaleDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    UnitIndex = UnitList.GetCurSel();
    EndDialog(IDOK);
}
