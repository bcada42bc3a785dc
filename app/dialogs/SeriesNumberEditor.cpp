/*
 * Edits the numbers, texts and decimal places of a series' elements in an owner-drawn table, with
 * one edit control laid over the active cell. OnInitDialog builds the columns, hands the list to
 * zp7104 and opens the editor on the active cell. Typing goes through OnCellEditChange, which
 * normalizes the text, writes it into the cell and works out the result column. OnOK then passes
 * the list to zp7117, while OnCancel calls zp7119 instead. EditRow and EditColumn name the active
 * cell throughout, and Updating mutes the change handler while code sets the editor's text.
 */
#include "app/dialogs/SeriesNumberEditor.h"

#include "SeriesEditorRow.h"
#include "app/shell/velmoraView.h"
#include "engine/Delvane.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/base/WholeCharacters.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/WinApp.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

namespace {
constexpr DWORD Tab = WS_TABSTOP;
constexpr DWORD Table =
    DWORD{LVS_REPORT} | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | Tab;

const DLGITEMTEMPLATE OrderEditItems[] = {
    {"SysListView32", "", IDC_ORDER_LIST, 7, 7, 316, 140, Table},
    {"STATIC", "* 显示序号只能输入自然数、↑↓更改编辑项。", 0xFFFF, 7, 152, 316, 8, 0},
    {"BUTTON", "序号最小值显示为粗体并带下划线。", IDC_MARK_LOWEST, 7, 165, 150, 10,
     DWORD{BS_AUTOCHECKBOX} | Tab},
    {"BUTTON", "只编辑序号。", IDC_NUMBERS_ONLY, 7, 180, 70, 10, DWORD{BS_AUTOCHECKBOX} | Tab},
    {"BUTTON", "删除", IDC_ORDER_DELETE, 164, 178, 50, 14, Tab},
    {"BUTTON", "确认", IDOK, 219, 178, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 274, 178, 50, 14, Tab},
};
const DLGTEMPLATE OrderEditTemplate = {"系列编辑", 330, 199, OrderEditItems, std::size(OrderEditItems)};

constexpr COLORREF EditRowMarker = RGB(100, 100, 100);
constexpr COLORREF EditableCell = RGB(220, 220, 220);
constexpr COLORREF TableGround = RGB(200, 200, 200);
constexpr int NumberColumn = 1;
constexpr int TextColumn = 2;
constexpr int PlacesColumn = 3;
constexpr int ResultColumn = 4;
constexpr int MaxPlaces = 6;
// The label template field holds 99 bytes and its terminating zero.
constexpr int MaxTextBytes = 99;

// A cell's number: the leading digits after an optional sign, 0 without any.
long long CellNumber(const CString& text) {
    return ParseIntegerCLocale(text.GetString());
}

long CellLong(const CString& text) {
    return static_cast<long>(std::clamp<long long>(CellNumber(text), LONG_MIN, LONG_MAX));
}

SeriesEditorRow* RowDataOf(const CListCtrl& list, int row) {
    return reinterpret_cast<SeriesEditorRow*>(list.GetItemData(row));
}
} // namespace

// Shifts the decimal point left by the given places: 1234 with 2 places becomes about 12.34, is
// printed as 12.340000 and cut behind the second decimal to 12.34. Printing six decimals first
// rounds away the small error that the repeated multiplication by 0.1 leaves; more than 6 places
// would find no further digits. With 0 places the number is printed as it is, without a point.
CString FormatSeriesNumber(long value, int places) {
    CString text;
    if (places == 0) {
        text.Format("%ld", value);
        return text;
    }
    double number = static_cast<double>(static_cast<uint32_t>(value));
    for (int i = 0; i < places; ++i) {
        number *= 0.1;
    }
    std::string shown = FormatCLocale("%f", number);
    const size_t point = shown.find('.');
    if (point != std::string::npos && shown.size() > point + 1 + static_cast<size_t>(places)) {
        shown.resize(point + 1 + static_cast<size_t>(places));
    }
    return CString(shown.data(), static_cast<int>(shown.size()));
}

void RegisterSeriesNumberEditorTemplate() {
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_ORDER_EDIT, &OrderEditTemplate);
}

// ---- the cell editor

void CCellEditor::OnKillFocus(CWnd* newWnd) {
    CEdit::OnKillFocus(newWnd);
    if (auto* list = dynamic_cast<CinputEditList*>(GetParent())) {
        list->HideCellEditor();
    }
}

// ---- the table

BEGIN_MESSAGE_MAP(CinputEditList, CListCtrl)
ON_EN_CHANGE(IDC_CELL_EDITOR, &CinputEditList::OnCellEditChange)
ON_NOTIFY(HDN_BEGINTRACK, 0, &CinputEditList::OnHeaderBeginTrack)
END_MESSAGE_MAP()

CinputEditList::CinputEditList() = default;

CinputEditList::~CinputEditList() {
    FreeRowData();
}

// Needs the list's window. The edit is made its child, so it is placed in the list's client
// coordinates and its change notification reaches the list's message map.
bool CinputEditList::CreateCellEditor() {
    if (!CellEditor.Create(DWORD{WS_CHILD} | ES_AUTOHSCROLL, RECT{0, 0, 0, 0}, this, IDC_CELL_EDITOR)) {
        return false;
    }
    CellEditor.ShowWindow(SW_HIDE);
    EditorShown = 0;
    return true;
}

bool CinputEditList::IsEditableColumn(int column) const {
    return NumbersOnly ? column == NumberColumn : column >= NumberColumn && column <= PlacesColumn;
}

// The list owns the SeriesEditorRow held in a row's item data. Setting the data to 0 leaves a
// second pass nothing but null pointers to delete, as OnDestroy and the destructor both come here.
void CinputEditList::FreeRowData() {
    for (int row = 0; row < GetItemCount(); ++row) {
        delete RowDataOf(*this, row);
        SetItemData(row, 0);
    }
}

// The rows have to be freed while the control still holds them, so this comes before the base
// handler.
void CinputEditList::OnDestroy() {
    FreeRowData();
    CListCtrl::OnDestroy();
}

// A negative lfHeight is the character height and a positive one the cell height; the row gets one
// pixel more than either, so -13 gives 14 and 16 gives 17.
void CinputEditList::MeasureItem(MEASUREITEMSTRUCT* item) {
    LOGFONT lf{};
    if (GetFont() && GetFont()->GetLogFont(&lf)) {
        item->itemHeight = static_cast<UINT>(lf.lfHeight < 0 ? 1 - lf.lfHeight : lf.lfHeight + 1);
    }
}

void CinputEditList::DrawItem(DRAWITEMSTRUCT* item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc) {
        return;
    }
    const int row = static_cast<int>(item->itemID);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (int column = 0; column < ColumnCount; ++column) {
        CRect cell;
        if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) {
            continue;
        }
        if (column == 0 && row == EditRow) {
            dc->FillSolidRect(&cell, EditRowMarker);
        } else if (IsEditableColumn(column)) {
            dc->FillSolidRect(&cell, EditableCell);
        }
        CRect text = cell;
        text.left += 1;
        text.bottom -= 1;
        dc->DrawText(GetItemText(row, column), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    dc->SetBkMode(oldMode);
}

// SetWindowText raises a change notification, and Updating keeps OnCellEditChange from taking it
// for typing. Selecting the whole text lets the first key replace it.
void CinputEditList::LoadCellText() {
    Updating = 1;
    EditorText = GetItemText(EditRow, EditColumn);
    CellEditor.SetWindowText(EditorText);
    CellEditor.SetSel(0, -1);
    Updating = 0;
}

// Lays the editor over the active cell and gives it the focus. CellRect remembers the place so
// that it can be repainted once the editor leaves.
void CinputEditList::PlaceCellEditor() {
    CRect cell;
    if (!GetSubItemRect(EditRow, EditColumn, LVIR_LABEL, cell)) {
        return;
    }
    CellRect = cell;
    CellEditor.MoveWindow(cell.left + 1, cell.top, cell.Width() - 1, cell.Height() - 1);
    if (!EditorShown) {
        CellEditor.ShowWindow(SW_SHOW);
        EditorShown = 1;
    }
    CellEditor.SetFocus();
    ItemData = GetItemData(EditRow);
    if (const auto* data = reinterpret_cast<const SeriesEditorRow*>(ItemData); data && View) {
        View->SetHighlightPoint(static_cast<DWORD>(data->recordPosition),
                                static_cast<DWORD>(data->recordPosition >> 32));
    }
}

void CinputEditList::HideCellEditor() {
    if (!CellEditor.GetSafeHwnd() || !CellEditor.IsWindowVisible()) {
        EditorShown = 0;
        return;
    }
    CellEditor.ShowWindow(SW_HIDE);
    EditorShown = 0;
    InvalidateRect(&CellRect);
}

void CinputEditList::HideCellEditorForScroll() {
    // Hiding a focused edit would hand the focus to the next control of the dialog; the list keeps
    // it, so that the arrow keys bring the editor back.
    if (CWnd::GetFocus() == &CellEditor) {
        SetFocus();
    }
    HideCellEditor();
}

void CinputEditList::RedrawMarker(int row) {
    RedrawItems(row, row);
}

void CinputEditList::OnLButtonDown(UINT, CPoint point) {
    OnListClick(point);
}

void CinputEditList::OnRButtonDown(UINT, CPoint) {}
void CinputEditList::OnMButtonDown(UINT, CPoint) {}

// Finds the row and then the cell under the point by comparing rectangles, so a click below the
// last row does nothing. The old and the new row are both redrawn because the marker in column 0
// moves with EditRow.
void CinputEditList::OnListClick(CPoint point) {
    int row = -1;
    for (int i = 0; i < GetItemCount() && row < 0; ++i) {
        CRect bounds;
        if (GetItemRect(i, &bounds, LVIR_BOUNDS) && bounds.PtInRect(point)) {
            row = i;
        }
    }
    if (row < 0) {
        return;
    }
    int column = -1;
    for (int c = 0; c < ColumnCount && column < 0; ++c) {
        CRect cell;
        if (GetSubItemRect(row, c, LVIR_LABEL, cell) && cell.PtInRect(point)) {
            column = c;
        }
    }
    const int oldRow = EditRow;
    EditRow = row;
    // A click beside every column, on the marker column or on the result edits the number.
    EditColumn = NumbersOnly || column <= 0 || column == ResultColumn ? NumberColumn : column;
    RedrawMarker(oldRow);
    RedrawMarker(EditRow);
    // Scrolling has to come first: PlaceCellEditor reads the cell's rectangle, which scrolling
    // would shift.
    EnsureVisible(EditRow, FALSE);
    LoadCellText();
    PlaceCellEditor();
}

// Enter is caught here because the dialog would otherwise take it for the default button and
// close. The list's own window counts too, since it holds the focus after scrolling has hidden the
// editor.
BOOL CinputEditList::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN &&
        (msg->hwnd == GetSafeHwnd() || (msg->hwnd && msg->hwnd == CellEditor.GetSafeHwnd()))) {
        switch (msg->wParam) {
        case VK_RETURN:
        case VK_DOWN:
            MoveToNextCell();
            return TRUE;
        case VK_UP:
            MoveToPreviousCell();
            return TRUE;
        default:
            break;
        }
    }
    return CListCtrl::PreTranslateMessage(msg);
}

// Steps through number, text and places, then on to the number of the next row; with NumbersOnly
// it goes straight down. In a table of 3 rows, row 0 column 3 leads to row 1 column 1, and row 2
// column 3 stays where it is.
void CinputEditList::MoveToNextCell() {
    if (RowCount <= 0) {
        return;
    }
    if (NumbersOnly) {
        if (EditRow + 1 < RowCount) {
            EditCellAfterMove(EditRow + 1, EditColumn);
        }
    } else if (EditColumn < PlacesColumn) {
        EditCellAfterMove(EditRow, EditColumn + 1);
    } else if (EditRow + 1 < RowCount) {
        EditCellAfterMove(EditRow + 1, NumberColumn);
    }
}

void CinputEditList::MoveToPreviousCell() {
    if (RowCount <= 0) {
        return;
    }
    if (NumbersOnly) {
        if (EditRow > 0) {
            EditCellAfterMove(EditRow - 1, EditColumn);
        }
    } else if (EditColumn > NumberColumn) {
        EditCellAfterMove(EditRow, EditColumn - 1);
    } else if (EditRow > 0) {
        EditCellAfterMove(EditRow - 1, PlacesColumn);
    }
}

void CinputEditList::EditCellAfterMove(int row, int column) {
    const int oldRow = EditRow;
    EditRow = row;
    EditColumn = column;
    if (oldRow != EditRow) {
        RedrawMarker(oldRow);
        RedrawMarker(EditRow);
    }
    // CellRect still names the old place here; PlaceCellEditor overwrites it, so the repaint is
    // asked for first.
    if (EditorShown) {
        InvalidateRect(&CellRect);
    }
    EnsureVisible(EditRow, FALSE);
    LoadCellText();
    PlaceCellEditor();
}

// Runs when the editor's text changes. The text is put into its normal form, written back to the
// editor only when that differs, and stored in the cell, and the result column is worked out anew.
// Updating is held meanwhile, because SetWindowText would otherwise start this again. An empty
// text is stored as it is.
void CinputEditList::OnCellEditChange() {
    if (Updating) {
        return;
    }
    Updating = 1;
    CellEditor.GetWindowText(EditorText);
    if (!EditorText.IsEmpty()) {
        switch (EditColumn) {
        case NumberColumn: {
            // Seven bytes at most are read and the sign is dropped, so 12345678 becomes 1234567
            // and -12 becomes 12.
            const long long number = CellNumber(EditorText.Left(7));
            ScratchText.Format("%ld", static_cast<long>(number < 0 ? -number : number));
            break;
        }
        case TextColumn: {
            // Cut behind the last whole character: a lead byte never stands alone at the end.
            const size_t kept = WholeCharacterPrefix(
                EditorText.GetString(), static_cast<size_t>(EditorText.GetLength()), MaxTextBytes);
            ScratchText = EditorText.Left(static_cast<int>(kept));
            break;
        }
        case PlacesColumn:
            ScratchText.Format("%d",
                               static_cast<int>(std::clamp<long long>(CellNumber(EditorText), 0, MaxPlaces)));
            break;
        default:
            ScratchText = EditorText;
            break;
        }
        if (ScratchText != EditorText) {
            EditorText = ScratchText;
            CellEditor.SetWindowText(EditorText);
        }
    }
    SetItemText(EditRow, EditColumn, EditorText);
    CString shown = GetItemText(EditRow, TextColumn);
    // With the text P$, the number 1234 and 2 places the result is P12.34; a text without $ is
    // shown unchanged. An empty number or places cell counts as 0.
    if (shown.Find('$') >= 0) {
        const long number = CellLong(GetItemText(EditRow, NumberColumn));
        const int places = static_cast<int>(
            std::clamp<long long>(CellNumber(GetItemText(EditRow, PlacesColumn)), 0, MaxPlaces));
        shown.Replace("$", FormatSeriesNumber(number, places));
    }
    SetItemText(EditRow, ResultColumn, shown);
    Updating = 0;
}

// The row's data is freed before DeleteItem, which would take the pointer with it. The following
// row moves up into the same index; past the last row the editor goes to row 0, so deleting row 2
// of 3 leaves EditRow 0. An emptied table just hides the editor.
void CinputEditList::DeleteEditRow() {
    if (RowCount <= 0 || EditRow < 0 || EditRow >= GetItemCount()) {
        return;
    }
    delete RowDataOf(*this, EditRow);
    DeleteItem(EditRow);
    --RowCount;
    if (RowCount <= 0) {
        HideCellEditor();
        return;
    }
    if (EditRow >= RowCount) {
        EditRow = 0;
    }
    RedrawMarker(EditRow);
    LoadCellText();
    PlaceCellEditor();
}

// The cells are about to move, so the editor is put away first instead of being left over the
// wrong cell; the wheel and dragging a header divider are treated alike.
void CinputEditList::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    HideCellEditorForScroll();
    CListCtrl::OnVScroll(code, pos, bar);
}

void CinputEditList::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    HideCellEditorForScroll();
    CListCtrl::OnHScroll(code, pos, bar);
}

BOOL CinputEditList::OnMouseWheel(UINT flags, short delta, CPoint point) {
    HideCellEditorForScroll();
    return CListCtrl::OnMouseWheel(flags, delta, point);
}

void CinputEditList::OnHeaderBeginTrack(NMHDR*, LRESULT* result) {
    HideCellEditorForScroll();
    *result = 0;
}

// ---- the dialog

BEGIN_MESSAGE_MAP(CZpOrderEditDlg, CDialog)
ON_BN_CLICKED(IDC_ORDER_DELETE, &CZpOrderEditDlg::OnDeleteRow)
ON_BN_CLICKED(IDC_MARK_LOWEST, &CZpOrderEditDlg::OnMarkLowestClicked)
ON_BN_CLICKED(IDC_NUMBERS_ONLY, &CZpOrderEditDlg::OnNumbersOnlyClicked)
END_MESSAGE_MAP()

CZpOrderEditDlg::CZpOrderEditDlg(CWnd* parent) : CDialog(IDD_ORDER_EDIT, parent) {}

void CZpOrderEditDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ORDER_LIST, EditList);
    DDX_Check(dx, IDC_MARK_LOWEST, MarkLowest);
    DDX_Check(dx, IDC_NUMBERS_ONLY, NumbersOnly);
}

// Reports which step of OnInitDialog failed and closes the dialog as cancelled. The caller still
// has to return, since EndDialog does not leave the function.
void CZpOrderEditDlg::FailStartUp(int number) {
    CString text;
    text.Format("%s%d  \n\n   %s", GbkFromUtf8("错误号: ").GetString(), number,
                GbkFromUtf8("用户数据初始化错误.").GetString());
    MessageBox(text);
    EndDialog(IDCANCEL);
}

BOOL CZpOrderEditDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!EditList.GetSafeHwnd() || !EditList.CreateCellEditor()) {
        FailStartUp(8001);
        return TRUE;
    }
    CDC* dc = GetDC();
    const int pixelsPerInch = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    ReleaseDC(dc);
    // 10 points at 96 pixels per inch give MulDiv(10, 96, 72) = 13, passed as -13 to ask for the
    // character height.
    if (!ListFont.CreateFont(-MulDiv(10, pixelsPerInch, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                             OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             "Font Creator Program")) {
        FailStartUp(8000);
        return TRUE;
    }
    EditList.CellEditor.SetFont(&ListFont);
    EditList.SetFont(&ListFont);

    EditList.SetExtendedStyle(EditList.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    RECT client;
    EditList.GetClientRect(&client);
    const struct {
        const char* heading;
        int format;
        int width;
        int failure;
    } columns[] = {
        {"系统编号", LVCFMT_CENTER, 35, 8005},
        {"序号", LVCFMT_LEFT, 80, 8002},
        {"文本", LVCFMT_LEFT, 100, 8003},
        {"小数点后位数", LVCFMT_LEFT, 35, 8004},
        {"显示结果", LVCFMT_LEFT, client.right - client.left - 215, 8005},
    };
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        if (EditList.InsertColumn(i, GbkFromUtf8(columns[i].heading), columns[i].format, columns[i].width) <
            0) {
            FailStartUp(columns[i].failure);
            return TRUE;
        }
    }

    // Drawing and the click test loop over ColumnCount, so it has to follow the columns table
    // above.
    EditList.ColumnCount = 5;
    CvelmoraView* view = EditList.View;
    zp7104(EditList.Series, view ? view->StoreFile : nullptr, &EditList, &EditList.RowCount,
           view ? &view->State : nullptr);
    EditList.SetFocus();
    EditList.SetBkColor(TableGround);

    EditList.NumbersOnly = NumbersOnly;
    if (EditList.RowCount > 0) {
        EditList.LoadCellText();
        EditList.PlaceCellEditor();
    }
    return TRUE;
}

void CZpOrderEditDlg::OnDeleteRow() {
    EditList.DeleteEditRow();
}

void CZpOrderEditDlg::OnMarkLowestClicked() {
    UpdateData(TRUE);
    EditList.SetFocus();
}

void CZpOrderEditDlg::OnNumbersOnlyClicked() {
    UpdateData(TRUE);
    EditList.NumbersOnly = NumbersOnly;
    // Text and places stop being editable, so the active cell moves back to the number column; the
    // repaint below updates the shading of the editable cells.
    if (NumbersOnly) {
        EditList.EditColumn = NumberColumn;
    }
    EditList.Invalidate();
    EditList.SetFocus();
}

void CZpOrderEditDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    // Stays 0 when the lowest number is not to be marked or no row is left. Otherwise 7, 3 and 12
    // give 3, and an empty cell counts as 0.
    long lowest = 0;
    if (MarkLowest == 1 && EditList.RowCount > 0) {
        lowest = LONG_MAX;
        for (int row = 0; row < EditList.GetItemCount(); ++row) {
            lowest = std::min(lowest, CellLong(EditList.GetItemText(row, NumberColumn)));
        }
    }
    CvelmoraView* view = EditList.View;
    if (view) {
        zp7117(EditList.Series, static_cast<BYTE>(MarkLowest), static_cast<int>(lowest), view->StoreFile,
               view->Journal, &EditList, &EditList.RowCount, &view->State);
    }
    EndDialog(IDOK);
}

// What was typed into the table is dropped with it, as zp7117 is called only from OnOK.
void CZpOrderEditDlg::OnCancel() {
    if (CvelmoraView* view = EditList.View) {
        zp7119(view->StoreFile);
        view->State.selectedCount = 0;
    }
    EndDialog(IDCANCEL);
}
