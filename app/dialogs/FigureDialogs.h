#pragma once
// The ray/circle figure dialog (the figure kind and the number of rays) and the scale dialog
// (origin, scale 1:n and unit of the user coordinate system).

#include "app/dialogs/ZpPictBtn.h"
#include "platform/wnd/Dialogs.h"

class CZpDeriveFromDlg : public CDialog {
public:
    explicit CZpDeriveFromDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

    CBrush* StaticBrush;
    CString RayCountText;
    CSpinButtonCtrl RayCountSpin;
    CEdit RayCountEdit;
    CFont* ButtonFont = nullptr;
    int ChosenIndex = -1;
    CButton OkButton;
    CZpPictBtn* ChosenButton = nullptr;
    CZpPictBtn Buttons[8];
};

class CZpScaleDlg : public CDialog {
public:
    explicit CZpScaleDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int UnitIndex = 0;
    float OriginX = 0;
    float OriginY = 0;
    float ScaleX = 0;
    float ScaleY = 0;
    CComboBox UnitList;
};
