/*
 * Lists the series of the current drawing and lets the user add, change or delete them. The
 * manager opens the properties dialog on one slot of Block->series, or on an index past the last
 * slot for a new series, and the properties dialog writes the slot itself when its OK handler
 * accepts the input. The manager then sets BlockEdited and rebuilds the list. A slot belongs to a
 * drawing through ownerBit, and ownerBit 0 marks it free. Block has to be set before the manager
 * opens, since without it the list stays empty and the commands return at once.
 */
#include "app/dialogs/SeriesManager.h"

#include "app/dialogs/DialogBlockText.h"
#include "app/dialogs/ManagerList.h"
#include "engine/Delvane.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/ListView.h"
#include "platform/wnd/WinApp.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace {
enum : UINT {
    IDC_TYPE = 1000,
    IDC_DECIMALS = 1001,
    IDC_SERIES_NAME = 1002,
    IDC_TEMPLATE = 1003,
    IDC_NUMBER = 1004,
    IDC_LIST = 1353,
    IDC_NEW = 1354,
    IDC_DELETE = 1356,
    IDC_PROPERTIES = 1359,
};

constexpr DWORD Tab = WS_TABSTOP;

const DLGTEMPLATE ManageTemplate = {"序列管理", 330, 170, ManagerItems, std::size(ManagerItems)};

const DLGITEMTEMPLATE AttribItems[] = {
    {"BUTTON", "属性值", 0xFFFF, 7, 7, 246, 100, DWORD{BS_GROUPBOX}},
    {"STATIC", "系列类型", 0xFFFF, 14, 22, 90, 8, 0},
    {"COMBOBOX", "", IDC_TYPE, 108, 20, 138, 60, DWORD{CBS_DROPDOWNLIST} | WS_VSCROLL | Tab},
    {"STATIC", "系列名称", 0xFFFF, 14, 40, 90, 8, 0},
    {"EDIT", "", IDC_SERIES_NAME, 108, 38, 138, 14, DWORD{ES_AUTOHSCROLL} | Tab},
    {"STATIC", "显示文本", 0xFFFF, 14, 58, 90, 8, 0},
    {"EDIT", "", IDC_TEMPLATE, 108, 56, 138, 14, DWORD{ES_AUTOHSCROLL} | Tab},
    {"STATIC", "当前序号", 0xFFFF, 14, 76, 90, 8, 0},
    {"EDIT", "", IDC_NUMBER, 108, 74, 138, 14, DWORD{ES_AUTOHSCROLL} | Tab},
    {"STATIC", "当前序号小数点后位数", 0xFFFF, 14, 93, 90, 8, 0},
    {"COMBOBOX", "", IDC_DECIMALS, 108, 91, 138, 80, DWORD{CBS_DROPDOWN} | WS_VSCROLL | Tab},
    {"STATIC", "提示：1. 如果不显示文本请将文本输入栏清空。", 0xFFFF, 7, 114, 246, 8, 0},
    {"STATIC",
     "2. 文本中所有的 $ 会被当前序号替代。\n3. 如果小数点后位数为0，则当前序号表达为自然数。\n"
     "4. 如果小数点后位数为2，则当前序号将被除以100后显示。",
     0xFFFF, 31, 124, 222, 26, 0},
    {"BUTTON", "确定", IDOK, 146, 156, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 203, 156, 50, 14, Tab},
};
const DLGTEMPLATE AttribTemplate = {"系列属性", 260, 177, AttribItems, std::size(AttribItems)};

CString Message(const char* utf8) {
    return GbkFromUtf8(utf8);
}

const char* const TooMany = "系统最多允许100个不同的系列,现在创建的系列过多,请删除一些系列后再试.";

// An index outside the drawing table gives 0, the same value that marks a free slot, so
// FillSeriesList has to test for it before comparing.
uint32_t CurrentOwnBit(const DrawingSetBlock& block) {
    return block.currentDrawing < MaxDrawings ? block.drawings[block.currentDrawing].ownBit : 0;
}

// The leading number of a text: an optional sign and the digits after it, 0 without digits,
// held in the range of a 32-bit long.
int64_t LeadingNumber(const CString& text) {
    const char* p = text.GetString();
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Capping at 2^31 after each digit keeps the next multiplication far inside 64 bits
        // however long the text is. The cap is one past INT32_MAX so that -2147483648 still comes
        // out whole, while 2147483648 without a sign is brought down to 2147483647 below.
        value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t{1} << 31);
    }
    value = negative ? -value : value;
    return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}
} // namespace

void RegisterSeriesManagerTemplates() {
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_ARRAY_MANAGE, &ManageTemplate);
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_ARRAY_ATTRIB, &AttribTemplate);
}

// ---- the manager

BEGIN_MESSAGE_MAP(CZpArrayManageDlg, CDialog)
ON_BN_CLICKED(IDC_NEW, &CZpArrayManageDlg::OnNewSeries)
ON_BN_CLICKED(IDC_PROPERTIES, &CZpArrayManageDlg::OnSeriesProperties)
ON_BN_CLICKED(IDC_DELETE, &CZpArrayManageDlg::OnDeleteSeries)
END_MESSAGE_MAP()

CZpArrayManageDlg::CZpArrayManageDlg(CWnd* parent) : CDialog(IDD_ARRAY_MANAGE, parent) {}

void CZpArrayManageDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, List);
    DDX_Control(dx, IDC_PROPERTIES, PropertiesButton);
    DDX_Control(dx, IDC_DELETE, DeleteButton);
}

// The base call runs DoDataExchange, which binds List to its control, so the columns can be set up
// only after it. When the setup fails, the dialog closes as cancelled before any rows are filled
// in.
BOOL CZpArrayManageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const ReportColumn columns[] = {
        {"系统编号", LVCFMT_CENTER, 30}, {"系列名称", LVCFMT_LEFT, 100}, {"类型", LVCFMT_CENTER, 60},
        {"文本", LVCFMT_CENTER, 60},     {"当前序号", LVCFMT_LEFT, 250},
    };
    if (!SetUpManagerList(*this, List, columns, std::size(columns))) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillSeriesList();
    return TRUE;
}

// Rows and slots differ: the list skips slots of other drawings, so slots 0, 1 and 5 give rows 0,
// 1 and 2, the last shown as (6). The slot index travels in the item data, and the handlers read
// it back from there instead of using the row number.
void CZpArrayManageDlg::FillSeriesList() {
    List.DeleteAllItems();
    const uint32_t own = Block ? CurrentOwnBit(*Block) : 0;
    for (int j = 0; Block && own != 0 && j < MaxSeries; ++j) {
        const SeriesRecord& series = Block->series[j];
        if (series.ownerBit != own) {
            continue;
        }
        CString text;
        text.Format("(%d)", j + 1);
        int row = List.InsertItem(List.GetItemCount(), text);
        if (row < 0) {
            break;
        }
        List.SetItemText(row, 1, StoredLabel(series.name));
        List.SetItemText(row, 2,
                         series.seriesKind == SeriesNumberedPoints ? Message("点序")
                         : series.seriesKind == SeriesAnnotations  ? Message("注释")
                                                                   : CString());
        List.SetItemText(row, 3, StoredLabel(series.labelTemplate));
        text.Format("%ld", static_cast<long>(static_cast<int32_t>(series.nextDisplayNumber)));
        List.SetItemText(row, 4, text);
        List.SetItemData(row, static_cast<DWORD_PTR>(j));
    }
    // Rebuilding the list drops the selection, so both buttons stay off until a row is chosen
    // again.
    PropertiesButton.EnableWindow(FALSE);
    DeleteButton.EnableWindow(FALSE);
}

BOOL CZpArrayManageDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (IsManagerListChange(lParam)) {
        OnSeriesListChanged();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

bool CZpArrayManageDlg::IsDrawingsOwnSeries(int slot) const {
    if (!Block || Block->currentDrawing >= MaxDrawings) {
        return false;
    }
    const DrawingRecord& drawing = Block->drawings[Block->currentDrawing];
    return slot == drawing.pointSeriesIndex || slot == drawing.annotationSeriesIndex;
}

void CZpArrayManageDlg::OnSeriesListChanged() {
    int row = List.GetNextItem(-1, LVNI_SELECTED);
    PropertiesButton.EnableWindow(row >= 0);
    // The first two rows stay, and so do the two series the drawing's record names wherever they
    // lie: new elements take their drawing bit from its numbered-point series.
    DeleteButton.EnableWindow(row >= 2 && !IsDrawingsOwnSeries(static_cast<int>(List.GetItemData(row))));
}

void CZpArrayManageDlg::OnSeriesProperties() {
    int row = List.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || !Block) {
        return;
    }
    const int j = static_cast<int>(List.GetItemData(row));
    const SeriesRecord& series = Block->series[j];
    CZpArrayManageAttrib attrib;
    attrib.SeriesName = StoredLabel(series.name);
    attrib.SeriesType = series.seriesKind == SeriesNumberedPoints ? 0 : 1;
    attrib.SeriesTemplate = StoredLabel(series.labelTemplate);
    attrib.CurrentNumber = series.nextDisplayNumber;
    attrib.DecimalPlaces = series.decimals;
    attrib.SeriesIndex = static_cast<BYTE>(j);
    attrib.Block = Block;
    // The type is locked on the first two rows, on the two series named by the drawing's record,
    // and on a series for which zp7106 answers 1. That test runs only where the first two
    // conditions leave the type open.
    attrib.TypeEditable = row >= 2 && !IsDrawingsOwnSeries(j) ? 1 : 0;
    if (attrib.TypeEditable && zp7106(Store, static_cast<BYTE>(j), 0) == 1) {
        attrib.TypeEditable = 0;
    }
    if (attrib.DoModal() == IDOK) {
        BlockEdited = 1;
        FillSeriesList();
    }
}

void CZpArrayManageDlg::OnNewSeries() {
    if (!Block) {
        return;
    }
    if (Block->seriesCount >= MaxSeries) {
        MessageBox(Message(TooMany));
        return;
    }
    CZpArrayManageAttrib attrib;
    attrib.SeriesType = 0;
    attrib.CurrentNumber = 1;
    attrib.DecimalPlaces = 0;
    attrib.SeriesTemplate = "$";
    attrib.TypeEditable = 1;
    // An index at or past MaxSeries tells OnOK to look for a free slot; it is not a slot number.
    attrib.SeriesIndex = 100;
    attrib.Block = Block;
    if (attrib.DoModal() == IDOK) {
        BlockEdited = 1;
        FillSeriesList();
    }
}

void CZpArrayManageDlg::OnDeleteSeries() {
    int row = List.GetNextItem(-1, LVNI_SELECTED);
    if (row <= 0 || !Block) {
        return;
    }
    const int j = static_cast<int>(List.GetItemData(row));
    SeriesRecord& series = Block->series[j];
    // The third argument is 0 for this query and 1 for the deletion below. Answer 2 stops the
    // command before the user is asked, and answer 1 makes ElementsDeleted tell the caller that
    // elements went with the series.
    const BYTE test = zp7106(Store, static_cast<BYTE>(j), 0);
    if (test == 2) {
        MessageBox(Message("文件测试错误，不能执行操作。"));
        return;
    }
    CString question;
    question.Format(static_cast<const char*>(Message("是否删除 %s ?")),
                    static_cast<const char*>(StoredLabel(series.name)));
    if (MessageBox(question, Message("操作提示"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    if (test == 1) {
        ElementsDeleted = 1;
    }
    BlockEdited = 1;
    zp7106(Store, static_cast<BYTE>(j), 1);
    // Clearing ownerBit is what frees the slot: the list passes over it and a later new series may
    // take it. The name and template stay in the record until they are overwritten.
    series.ownerBit = 0;
    if (Block->seriesCount > 0) {
        --Block->seriesCount;
    }
    FillSeriesList();
}

// ---- the properties of one series

BEGIN_MESSAGE_MAP(CZpArrayManageAttrib, CDialog)
ON_EN_CHANGE(IDC_NUMBER, &CZpArrayManageAttrib::NormalizeNumberText)
END_MESSAGE_MAP()

CZpArrayManageAttrib::CZpArrayManageAttrib(CWnd* parent) : CDialog(IDD_ARRAY_ATTRIB, parent) {}

// DDX_Text carries three values both ways: into the edits when the dialog opens and back when OnOK
// calls UpdateData(TRUE). The type and the decimals are not among them, so OnInitDialog and OnOK
// move those by hand.
void CZpArrayManageAttrib::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TYPE, TypeCombo);
    DDX_Control(dx, IDC_NUMBER, NumberEdit);
    DDX_Control(dx, IDC_DECIMALS, DecimalsCombo);
    DDX_Control(dx, IDC_SERIES_NAME, NameEdit);
    DDX_Control(dx, IDC_TEMPLATE, TemplateEdit);
    DDX_Text(dx, IDC_SERIES_NAME, SeriesName);
    DDX_Text(dx, IDC_TEMPLATE, SeriesTemplate);
    DDX_Text(dx, IDC_NUMBER, CurrentNumber);
}

BOOL CZpArrayManageAttrib::OnInitDialog() {
    CDialog::OnInitDialog();
    // In the order the sorted box of the platform lists them (code page 936: 点 before 注).
    TypeCombo.AddString(Message("点序"));
    TypeCombo.AddString(Message("注释"));
    // Row numbers equal the number of places, 0 to 6, so SetCurSel and OnOK use them directly as
    // the value.
    DecimalsCombo.AddString(Message("0(默认)"));
    for (const char* places : {"1", "2", "3", "4", "5", "6"}) {
        DecimalsCombo.AddString(places);
    }
    TypeCombo.SetCurSel(SeriesType);
    DecimalsCombo.SetCurSel(DecimalPlaces);
    TypeCombo.EnableWindow(TypeEditable != 0);
    NameEdit.LimitText(49);
    TemplateEdit.LimitText(99);
    return TRUE;
}

// Rewrites the number as plain digits while the user types: -5 becomes 5, 007 becomes 7 and 12a
// becomes 12. SetWindowText raises the change notification again, and the second pass ends it
// because the text then equals its own normal form. An empty box is left alone so that it can be
// cleared before typing.
void CZpArrayManageAttrib::NormalizeNumberText() {
    if (!NumberEdit.GetSafeHwnd()) {
        return;
    }
    CString text;
    NumberEdit.GetWindowText(text);
    if (text.IsEmpty()) {
        return;
    }
    CString natural;
    natural.Format("%ld", static_cast<long>(std::llabs(LeadingNumber(text))));
    if (natural != text) {
        NumberEdit.SetWindowText(natural);
    }
}

// The checks come before the first write to Block, so a refused input leaves the dialog open and
// the block unchanged. Lengths are counted in bytes, and a Chinese character takes two in GBK.
void CZpArrayManageAttrib::OnOK() {
    if (!Block || !UpdateData(TRUE)) {
        return;
    }
    if (SeriesName.IsEmpty()) {
        MessageBox(Message("系列名称不能为空."));
        return;
    }
    if (SeriesName.GetLength() > 49) {
        MessageBox(Message("系列名称字符数不能超过50(25个汉字)."));
        return;
    }
    if (SeriesTemplate.GetLength() > 99) {
        MessageBox(Message("文本字符数不能超过100(50个汉字)."));
        return;
    }
    SeriesType = TypeCombo.GetCurSel() == 1 ? 1 : 0;
    // A number typed into the box instead of a chosen row counts as typed, within 0..6.
    int row = DecimalsCombo.GetCurSel();
    CString shown;
    CString rowText;
    DecimalsCombo.GetWindowText(shown);
    if (row >= 0) {
        DecimalsCombo.GetLBText(row, rowText);
    }
    // With row 2 chosen and 2 still shown, the row counts; a typed 9 is held at 6 and a text
    // without digits gives 0.
    DecimalPlaces = row >= 0 && shown == rowText
                        ? row
                        : static_cast<int>(std::clamp<int64_t>(LeadingNumber(shown), 0, 6));
    int slot = SeriesIndex;
    // An existing series keeps its slot and its ownerBit; a new one takes the lowest free slot.
    if (SeriesIndex >= MaxSeries) {
        slot = -1;
        for (int j = 0; j < MaxSeries && slot < 0; ++j) {
            if (Block->series[j].ownerBit == 0) {
                slot = j;
            }
        }
        // The count of series in use said there was room; the slots say otherwise.
        if (slot < 0) {
            MessageBox(Message(TooMany));
            return;
        }
        Block->series[slot].ownerBit = CurrentOwnBit(*Block);
        Block->seriesCount = static_cast<uint8_t>(Block->seriesCount + 1);
    }
    SeriesRecord& series = Block->series[slot];
    StoreFieldText(series.name, SeriesName);
    StoreFieldText(series.labelTemplate, SeriesTemplate);
    series.seriesKind = SeriesType == 0 ? SeriesNumberedPoints : SeriesAnnotations;
    series.nextDisplayNumber = CurrentNumber;
    series.decimals = static_cast<uint8_t>(DecimalPlaces);
    EndDialog(IDOK);
}
