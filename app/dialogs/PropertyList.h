#pragma once
// The property grid of the element property dialog: owner-drawn rows of a label and a value,
// grouped under header rows, each value changed with an editor laid over its cell. Every list
// item carries the address of its PropertyItem.

#include "PropertyItem.h"
#include "app/shell/ComboBoxes.h"
#include "platform/wnd/Controls.h"

enum : UINT {
    IDC_GRID_COLOR = 1060,
    IDC_GRID_FILL = 1061,
    IDC_GRID_LINE = 1062,
    IDC_GRID_FACE = 1063,
    IDC_GRID_VALUE = 1064,
    IDC_GRID_SIZE = 1065,
    IDC_GRID_CHOICE = 1066,
};

// The value edit of the grid: it goes away when it loses the focus.
class CRowEdit : public CEdit {
public:
    void OnKillFocus(CWnd* newWnd) override;
};

class CPropertyList : public CListBox {
public:
    CPropertyList();
    CPropertyList(const CPropertyList&) = delete;
    CPropertyList& operator=(const CPropertyList&) = delete;

    // The seven editors, hidden; false when one cannot be made.
    bool CreateRowEditors();
    void FormatPropertyRow(PropertyItem& row);
    void ParsePropertyRow(PropertyItem& row);
    int AddRow(PropertyItem& row);
    void ShowRowEditor(int index);
    void HideEditors();
    // The list's selection changed: the editor of the active row comes up.
    void OnSelectionChanged();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

    CString Scratch;
    CString ScratchValue;
    BYTE Updating = 0;
    UINT UnitKind = 1;
    float OriginX = 0;
    float OriginY = 0;
    float FactorX = 10;
    float FactorY = 10;
    double TenthsPerPixelX = 2.6458333;
    double TenthsPerPixelY = 2.6458333;
    CString UnitName;
    CFlatComboBox ChoiceCombo;
    CFlatComboBox FaceCombo;
    CFlatComboBox SizeCombo;
    CColorComboBox ColorCombo;
    CFillComboBox FillCombo;
    CLineComboBox LineCombo;
    CRowEdit ValueEdit;
    int ActiveRow = 1;
    int LabelWidth = 0;
    int DragTop = 0;
    int DragBottom = 0;
    int DragX = 0;
    bool Dragging = false;
    HCURSOR ResizeCursor = nullptr;

protected:
    PropertyItem* RowAt(int index) const;
    bool NearDivider(CPoint point) const;
    void OnRowEditChange();
    void OnChoiceChanged();
    void OnFaceChanged();
    void OnSizeChanged();
    void OnColorChanged();
    void OnFillChanged();
    void OnLineChanged();
    DECLARE_MESSAGE_MAP()
};
