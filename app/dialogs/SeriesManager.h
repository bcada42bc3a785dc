#pragma once
// The series manager of the current drawing and the properties dialog of one series. Both edit
// the caller's copy of the DrawingSetBlock in place; deleting a series also marks its numbered
// points and annotation lines deleted in the store.

#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"

enum : UINT { IDD_ARRAY_MANAGE = 197, IDD_ARRAY_ATTRIB = 198 };

class CZpArrayManageDlg : public CDialog {
public:
    explicit CZpArrayManageDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    DrawingSetBlock* Block = nullptr;
    CFile* Store = nullptr;
    BYTE ElementsDeleted = 0;
    BYTE BlockEdited = 0;
    CListCtrl List;
    CButton PropertiesButton;
    CButton DeleteButton;

protected:
    void FillSeriesList();
    void OnSeriesListChanged();
    void OnSeriesProperties();
    void OnNewSeries();
    void OnDeleteSeries();
    // The two series the current drawing's record names: its numbered points and annotations.
    bool IsDrawingsOwnSeries(int slot) const;
    DECLARE_MESSAGE_MAP()
};

class CZpArrayManageAttrib : public CDialog {
public:
    explicit CZpArrayManageAttrib(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int TypeEditable = 1;
    BYTE SeriesIndex = 100;
    int SeriesType = 0;
    int DecimalPlaces = 0;
    DrawingSetBlock* Block = nullptr;
    CString SeriesName;
    CComboBox TypeCombo;
    CString SeriesTemplate;
    UINT CurrentNumber = 0;
    CEdit NumberEdit;
    CComboBox DecimalsCombo;

protected:
    void NormalizeNumberText();
    CEdit NameEdit;
    CEdit TemplateEdit;
    DECLARE_MESSAGE_MAP()
};

void RegisterSeriesManagerTemplates();
