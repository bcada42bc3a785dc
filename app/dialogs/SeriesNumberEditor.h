#pragma once
// The series number editor: one row per numbered point or annotation line of a series, whose
// display number, label template and decimal places are edited in place in the table. The engine
// lists the rows and selects their elements; OK writes the rows back, renumbering, relabelling and
// deleting the elements whose rows were removed; Cancel only clears the selection.

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/ListView.h"

class CvelmoraView;

enum : UINT {
    IDD_ORDER_EDIT = 200,
    IDC_ORDER_LIST = 1353,
    IDC_ORDER_DELETE = 1354,
    IDC_MARK_LOWEST = 1365,
    IDC_NUMBERS_ONLY = 1366,
    IDC_CELL_EDITOR = 33221,
};

// The shown label number: for 0 places the value itself; otherwise the value as an unsigned
// 32-bit number times 0.1 per place, with that many digits after the point (1234, 2 -> "12.34").
CString FormatSeriesNumber(long value, int places);

// The edit laid over the edited cell: it goes away when it loses the focus.
class CCellEditor : public CEdit {
public:
    void OnKillFocus(CWnd* newWnd) override;
};

class CinputEditList : public CListCtrl {
public:
    CinputEditList();
    ~CinputEditList() override;
    CinputEditList(const CinputEditList&) = delete;
    CinputEditList& operator=(const CinputEditList&) = delete;

    BYTE Series = 0;
    CvelmoraView* View = nullptr;
    DWORD_PTR ItemData = 0;
    int ColumnCount = 0;
    int RowCount = 0;
    int EditRow = 0;
    int EditColumn = 1;
    CRect CellRect;
    CString EditorText;
    CString ScratchText;
    CCellEditor CellEditor;
    int EditorShown = 0;
    int NumbersOnly = 0;
    int Updating = 0;

    // The editor over an empty rectangle, hidden; false when it cannot be made.
    bool CreateCellEditor();
    void LoadCellText();
    void PlaceCellEditor();
    void HideCellEditor();
    void DeleteEditRow();
    // Columns 1 to 3, or only the number column while numbers alone are edited.
    bool IsEditableColumn(int column) const;

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnDestroy() override;

protected:
    void OnListClick(CPoint point);
    void OnCellEditChange();
    void OnHeaderBeginTrack(NMHDR* header, LRESULT* result);
    void MoveToNextCell();
    void MoveToPreviousCell();
    // Editing goes on at (row, column): markers, the editor's old area, the row in view.
    void EditCellAfterMove(int row, int column);
    void RedrawMarker(int row);
    // Hides the editor for a scroll or a divider drag; the list keeps the keys.
    void HideCellEditorForScroll();
    void FreeRowData();
    DECLARE_MESSAGE_MAP()
};

class CZpOrderEditDlg : public CDialog {
public:
    explicit CZpOrderEditDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    CinputEditList EditList;
    CFont ListFont;
    int MarkLowest = 1;
    int NumbersOnly = 0;

protected:
    // Shows the numbered start-up message and ends the dialog with cancel.
    void FailStartUp(int number);
    void OnDeleteRow();
    void OnMarkLowestClicked();
    void OnNumbersOnlyClicked();
    DECLARE_MESSAGE_MAP()
};

void RegisterSeriesNumberEditorTemplate();
