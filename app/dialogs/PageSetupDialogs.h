#pragma once
// The new-document dialog (title and page setup of a document about to be created) and the
// page-setup dialog of the current drawing. Neither touches a document: the caller reads the
// members after OK.

#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"

enum : UINT { IDD_PAPER_SET = 168, IDD_NEW_FILE = 170 };

class CZpNewFileDlg : public CDialog {
public:
    explicit CZpNewFileDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    CString Title;
    CComboBox PaperCombo;
    CComboBox PresetCombo;
    int MarginTop = 254;
    int MarginBottom = 254;
    int MarginLeft = 191;
    int MarginRight = 191;
    CEdit TitleEdit;
    int16_t PaperCode = 9;
    int Landscape = 0;
    int Frame = 1;

protected:
    void OnPresetChanged();
    DECLARE_MESSAGE_MAP()
};

class CZpPaperSetDlg : public CDialog {
public:
    explicit CZpPaperSetDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    CComboBox PaperCombo;
    CComboBox PresetCombo;
    int MarginTop = 254;
    int MarginBottom = 254;
    int MarginLeft = 191;
    int MarginRight = 191;
    int16_t PaperCode = 9;
    int Landscape = 0;
    int Frame = 0;

protected:
    void OnPresetChanged();
    void OnOrientation();
    DECLARE_MESSAGE_MAP()
};

void RegisterPageSetupDialogTemplates();
