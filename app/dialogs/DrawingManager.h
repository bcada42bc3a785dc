/*
 * Declares two modal dialogs that work on one block: the manager passes its Block pointer to the
 * attribute dialog it opens. The caller sets Block, Store and CurrentBit before DoModal and reads
 * BlockEdited and CurrentDeleted afterwards. Neither dialog frees the block.
 */
#pragma once
// The attached-drawing manager and the properties dialog of one drawing. Both edit the caller's
// copy of the DrawingSetBlock in place; deleting a drawing also marks its element records deleted
// in the store.

#include "app/dialogs/BoolList.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"

enum : UINT { IDD_MAPS_MANAGE = 187, IDD_MAPS_ATTRIB = 188 };

class CZpMapsManageDlg : public CDialog {
public:
    explicit CZpMapsManageDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    DrawingSetBlock* Block = nullptr;
    CFile* Store = nullptr;
    // Owner bit of the drawing the caller wants watched; deleting that drawing sets
    // CurrentDeleted.
    UINT CurrentBit = 0;
    BYTE CurrentDeleted = 0;
    // Set once a change has been confirmed, and not cleared again by the dialog.
    BYTE BlockEdited = 0;
    CListCtrl List;
    CButton PropertiesButton;
    CButton DeleteButton;

protected:
    void FillDrawingList();
    void OnNewDrawing();
    void OnDrawingProperties();
    void OnDeleteDrawing();
    void OnListChanged();
    // The display-order position of the selected row, -1 without one.
    int SelectedOrder() const;
    DECLARE_MESSAGE_MAP()
};

class CZpMapsManageAttrib : public CDialog {
public:
    explicit CZpMapsManageAttrib(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // A value outside the table, such as this 100, means a new drawing; OnOK replaces it with the
    // slot it chose.
    BYTE DrawingIndex = 100;
    DrawingSetBlock* Block = nullptr;
    int MarginTop = 254;
    int MarginBottom = 254;
    int MarginLeft = 191;
    int MarginRight = 191;
    int16_t PaperCode = 9;
    // 1 for landscape and 0 for portrait, matching the radio button's place in its group.
    int Landscape = 0;
    int Frame = 1;
    CComboBox PaperCombo;
    CComboBox PresetCombo;
    CButton PortraitButton;
    CButton LandscapeButton;
    CButton FrameButton;
    CString NameText;
    CComboBox PageParentCombo;
    CComboBox TitleParentCombo;
    CBoolList ElementList;
    CComboBox NameCombo;

protected:
    void LoadParentPageSetup(int parent);
    void ShowPageFields();
    void EnablePageControls(BOOL enable);
    void OnPageParentChanged();
    void ApplyMarginPreset();
    void OnOrientation();
    void OnFrame();
    bool Exists() const { return DrawingIndex < MaxDrawings; }
    DECLARE_MESSAGE_MAP()
};

void RegisterDrawingManagerTemplates();
