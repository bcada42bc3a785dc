#pragma once
// The element property dialog: the rows of the first selected element, in the user's unit, in a
// property grid. Its OK checks and parses the edited rows; nothing writes them back.

#include "PropertyItem.h"
#include "app/dialogs/PropertyList.h"
#include "platform/base/Files.h"
#include "platform/wnd/Dialogs.h"

enum : UINT { IDD_PROPERTY = 194 };

class CZpPropertyDlg : public CDialog {
public:
    explicit CZpPropertyDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    PropertyItem Rows[PropertyRowCapacity];
    CFile* Store = nullptr;
    ULONGLONG RecordPosition = 0;
    CPropertyList Grid;

protected:
    void OnRestoreValues();
    void OnGridSelectionChanged();
    DECLARE_MESSAGE_MAP()
};

void RegisterPropertyDialogTemplate();
