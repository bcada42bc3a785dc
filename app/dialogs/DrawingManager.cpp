/*
 * Lists the drawings of a DrawingSetBlock and lets the user add, change or delete them. The
 * manager dialog fills its rows from drawingOrder and hands the same Block pointer to the
 * attribute dialog, whose OnOK writes to the block only after its checks have passed, so a
 * cancelled or refused edit leaves it unchanged. Drawings refer to each other in three ways: page
 * setup parent, title block parent and bits in visibilityMask. Deletion is refused while another
 * drawing holds such a reference.
 */
#include "app/dialogs/DrawingManager.h"

#include "app/dialogs/DialogBlockText.h"
#include "app/dialogs/ManagerList.h"
#include "app/dialogs/PageChoices.h"
#include "engine/Delvane.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/ListView.h"
#include "platform/wnd/WinApp.h"

#include <iterator>

namespace {
enum : UINT {
    IDC_NAME = 1000,
    IDC_PAGE_PARENT = 1001,
    IDC_TOP = 1002,
    IDC_BOTTOM = 1003,
    IDC_LEFT = 1004,
    IDC_RIGHT = 1005,
    IDC_PAPER = 1007,
    IDC_PRESET = 1008,
    IDC_TITLE_PARENT = 1009,
    IDC_PORTRAIT = 1350,
    IDC_LANDSCAPE = 1351,
    IDC_LIST = 1353,
    IDC_NEW = 1354,
    IDC_DELETE = 1356,
    IDC_PROPERTIES = 1359,
    IDC_FRAME = 1365,
};

constexpr DWORD Tab = WS_TABSTOP;
// There is no CBS_SORT, so rows stay in the order added and the "none" entry of the parent lists
// keeps row 0, which the handlers test with <= 0.
constexpr DWORD DropList = DWORD{CBS_DROPDOWNLIST} | WS_VSCROLL | Tab;
constexpr DWORD Margin = DWORD{ES_NUMBER} | Tab;

const DLGTEMPLATE ManageTemplate = {"附图管理", 330, 170, ManagerItems, std::size(ManagerItems)};

// DDX_Radio counts the radio buttons from the one with WS_GROUP, so portrait and landscape have to
// stay adjacent and in this order to read as 0 and 1. WS_GROUP on the frame box ends that group.
const DLGITEMTEMPLATE AttribItems[] = {
    {"STATIC", "名称：", 0xFFFF, 10, 10, 40, 8, 0},
    {"COMBOBOX", "", IDC_NAME, 54, 8, 140, 120,
     DWORD{CBS_DROPDOWN} | DWORD{CBS_AUTOHSCROLL} | WS_VSCROLL | Tab},
    {"BUTTON", "页面设置", 0xFFFF, 7, 26, 286, 104, DWORD{BS_GROUPBOX}},
    {"STATIC", "继承页面设置：", 0xFFFF, 14, 40, 56, 8, 0},
    {"COMBOBOX", "", IDC_PAGE_PARENT, 72, 38, 120, 120, DropList},
    {"STATIC", "纸张：", 0xFFFF, 14, 58, 56, 8, 0},
    {"COMBOBOX", "", IDC_PAPER, 72, 56, 150, 120, DropList},
    {"BUTTON", "纵向", IDC_PORTRAIT, 72, 74, 40, 10, DWORD{BS_AUTORADIOBUTTON} | WS_GROUP | Tab},
    {"BUTTON", "横向", IDC_LANDSCAPE, 118, 74, 40, 10, DWORD{BS_AUTORADIOBUTTON}},
    {"BUTTON", "边框", IDC_FRAME, 178, 74, 40, 10, DWORD{BS_AUTOCHECKBOX} | WS_GROUP | Tab},
    {"STATIC", "参考页边距:", 0xFFFF, 14, 92, 56, 8, 0},
    {"COMBOBOX", "", IDC_PRESET, 72, 90, 214, 120, DropList},
    {"STATIC", "上：", 0xFFFF, 14, 112, 14, 8, 0},
    {"EDIT", "", IDC_TOP, 28, 110, 34, 14, Margin},
    {"STATIC", "下：", 0xFFFF, 72, 112, 14, 8, 0},
    {"EDIT", "", IDC_BOTTOM, 86, 110, 34, 14, Margin},
    {"STATIC", "左：", 0xFFFF, 130, 112, 14, 8, 0},
    {"EDIT", "", IDC_LEFT, 144, 110, 34, 14, Margin},
    {"STATIC", "右：", 0xFFFF, 188, 112, 14, 8, 0},
    {"EDIT", "", IDC_RIGHT, 202, 110, 34, 14, Margin},
    {"STATIC", "标题栏：", 0xFFFF, 10, 140, 56, 8, 0},
    {"COMBOBOX", "", IDC_TITLE_PARENT, 72, 138, 120, 120, DropList},
    {"STATIC", "图元数据继承：", 0xFFFF, 10, 158, 60, 8, 0},
    {"LISTBOX", "", IDC_LIST, 72, 156, 150, 60,
     DWORD{LBS_NOTIFY} | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT |
         WS_VSCROLL | WS_BORDER | Tab},
    {"BUTTON", "确定", IDOK, 186, 224, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 243, 224, 50, 14, Tab},
};
const DLGTEMPLATE AttribTemplate = {"附图属性", 300, 245, AttribItems, std::size(AttribItems)};

constexpr const char* DrawingNameList[] = {
    "宏观附图", "测厚附图",   "渗透附图", "磁粉附图", "超声波附图",   "射线附图",
    "涡流附图", "声发射附图", "金相附图", "硬度附图", "耐压试验附图", "简图",
    "附图1",    "附图2",      "附图3",    "附图4",    "附图5",
};

constexpr UINT PageControls[] = {IDC_TOP,       IDC_BOTTOM, IDC_LEFT,  IDC_RIGHT, IDC_PORTRAIT,
                                 IDC_LANDSCAPE, IDC_FRAME,  IDC_PAPER, IDC_PRESET};

// Clamps the stored count, so that loops over drawingOrder stay within MaxDrawings entries even
// when the block holds a larger number.
int DrawingsInUse(const DrawingSetBlock& block) {
    return std::min<int>(block.drawingCount, MaxDrawings);
}

CString Quoted(const CString& name) {
    CString text;
    text.Format("\"%s\"", static_cast<const char*>(name));
    return text;
}

CString Message(const char* utf8) {
    return GbkFromUtf8(utf8);
}
} // namespace

void RegisterDrawingManagerTemplates() {
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_MAPS_MANAGE, &ManageTemplate);
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_MAPS_ATTRIB, &AttribTemplate);
}

// ---- the manager

BEGIN_MESSAGE_MAP(CZpMapsManageDlg, CDialog)
ON_BN_CLICKED(IDC_NEW, &CZpMapsManageDlg::OnNewDrawing)
ON_BN_CLICKED(IDC_PROPERTIES, &CZpMapsManageDlg::OnDrawingProperties)
ON_BN_CLICKED(IDC_DELETE, &CZpMapsManageDlg::OnDeleteDrawing)
END_MESSAGE_MAP()

CZpMapsManageDlg::CZpMapsManageDlg(CWnd* parent) : CDialog(IDD_MAPS_MANAGE, parent) {}

void CZpMapsManageDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, List);
    DDX_Control(dx, IDC_PROPERTIES, PropertiesButton);
    DDX_Control(dx, IDC_DELETE, DeleteButton);
}

BOOL CZpMapsManageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // FillDrawingList addresses these columns by number, 0 to 4, so a change of order has to be
    // made in both places.
    const ReportColumn columns[] = {
        {"", LVCFMT_LEFT, 20},         {"名称", LVCFMT_LEFT, 100},         {"页面设置", LVCFMT_CENTER, 60},
        {"标题栏", LVCFMT_CENTER, 60}, {"图元数据继承", LVCFMT_LEFT, 240},
    };
    if (!SetUpManagerList(*this, List, columns, std::size(columns))) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillDrawingList();
    return TRUE;
}

// Rebuilds the rows from drawingOrder after each successful edit, as positions and names may both
// have changed. Without a Block the list stays empty.
void CZpMapsManageDlg::FillDrawingList() {
    List.DeleteAllItems();
    if (Block) {
        // A parent index outside the table means none and shows as a dash.
        auto parentText = [this](uint8_t parent) {
            return parent < MaxDrawings ? Quoted(StoredLabel(Block->drawings[parent].name)) : CString("-");
        };
        for (int k = 0; k < DrawingsInUse(*Block); ++k) {
            const uint8_t d = Block->drawingOrder[k];
            // Skipping an entry makes row and position differ, which is why the position travels
            // as item data: with entry 1 out of range, position 2 lands in row 1 but still carries
            // 2 and shows the number 3.
            if (d >= MaxDrawings) {
                continue;
            }
            const DrawingRecord& drawing = Block->drawings[d];
            CString number;
            number.Format("%d", k + 1);
            int row = List.InsertItem(List.GetItemCount(), number);
            if (row < 0) {
                break;
            }
            List.SetItemText(row, 1, StoredLabel(drawing.name));
            List.SetItemText(row, 2, parentText(drawing.pageSetupParent));
            List.SetItemText(row, 3, parentText(drawing.titleBlockParent));
            // A mask equal to the drawing's own bit means it takes in no other drawing's elements.
            List.SetItemText(row, 4, drawing.visibilityMask == drawing.ownBit ? CString("-") : Message("有"));
            List.SetItemData(row, static_cast<DWORD_PTR>(k));
        }
    }
    PropertiesButton.EnableWindow(FALSE);
    DeleteButton.EnableWindow(FALSE);
}

BOOL CZpMapsManageDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (IsManagerListChange(lParam)) {
        OnListChanged();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

int CZpMapsManageDlg::SelectedOrder() const {
    int row = List.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? -1 : static_cast<int>(List.GetItemData(row));
}

void CZpMapsManageDlg::OnListChanged() {
    // The main drawing, always the first row, is neither edited nor deleted here.
    BOOL enable = SelectedOrder() > 0;
    // Position 0 and the -1 of no selection both come out as FALSE.
    PropertiesButton.EnableWindow(enable);
    DeleteButton.EnableWindow(enable);
}

void CZpMapsManageDlg::OnNewDrawing() {
    CZpMapsManageAttrib attrib;
    // An index outside the table makes Exists() false, which puts the dialog into its create mode.
    attrib.DrawingIndex = 100;
    attrib.Block = Block;
    if (attrib.DoModal() == IDOK) {
        BlockEdited = 1;
        FillDrawingList();
    }
}

void CZpMapsManageDlg::OnDrawingProperties() {
    int k = SelectedOrder();
    if (k <= 0 || !Block) {
        return;
    }
    CZpMapsManageAttrib attrib;
    attrib.DrawingIndex = Block->drawingOrder[k];
    attrib.Block = Block;
    if (attrib.DoModal() == IDOK) {
        BlockEdited = 1;
        FillDrawingList();
    }
}

// Works in stages: refuse while another drawing depends on this one, test the store, ask the user,
// and only then change anything. After that it has the store's elements marked, frees the
// drawing's series and closes the gap in drawingOrder.
void CZpMapsManageDlg::OnDeleteDrawing() {
    int r = SelectedOrder();
    if (r <= 0 || !Block) {
        return;
    }
    const uint8_t x = Block->drawingOrder[r];
    if (x >= MaxDrawings) {
        return;
    }
    DrawingRecord& doomed = Block->drawings[x];
    // The slot and its bit can go to a later drawing, so a reference left behind would make its
    // holder inherit from that unrelated drawing.
    for (int k = 0; k < DrawingsInUse(*Block); ++k) {
        const uint8_t d = Block->drawingOrder[k];
        if (k == r || d >= MaxDrawings) {
            continue;
        }
        const DrawingRecord& other = Block->drawings[d];
        const char* refusal = nullptr;
        if (other.pageSetupParent == x) {
            refusal = "该图作为父图有子图继承其页面设置,请先解除继承关系.";
        } else if (other.titleBlockParent == x) {
            refusal = "该图作为父图有子图继承其标题(表格)设置,请先解除继承关系.";
        } else if (other.visibilityMask & doomed.ownBit) {
            refusal = "该图作为父图有子图继承其图元数据,请先解除继承关系.";
        }
        if (refusal) {
            MessageBox(Message(refusal));
            return;
        }
    }
    // The call with 0 serves as the test: a result of 1 selects the question that mentions
    // existing elements, 2 stops with an error. The call with 1 comes only after the user has
    // agreed.
    const BYTE test = zp7102(Store, doomed.ownBit, 0);
    if (test == 2) {
        MessageBox(Message("文件测试错误，不能执行操作。"));
        return;
    }
    CString question;
    const CString name = StoredLabel(doomed.name);
    question.Format(test == 1 ? static_cast<const char*>(Message("待删除的 %s 有图元数据，是否执行删除?"))
                              : static_cast<const char*>(Message("是否删除 %s ?")),
                    static_cast<const char*>(name));
    if (MessageBox(question, Message("操作提示"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // Tells the caller that the drawing it named in CurrentBit is gone.
    if (doomed.ownBit == CurrentBit) {
        CurrentDeleted = 1;
    }
    BlockEdited = 1;
    zp7102(Store, doomed.ownBit, 1);
    doomed.pointSeriesIndex = NoSeries;
    doomed.annotationSeriesIndex = NoSeries;
    // Frees the drawing's series. CZpMapsManageAttrib::OnOK takes slots with ownerBit 0 and sets
    // only owner, name and kind, so numbering, decimals and label template have to be reset here,
    // or the next drawing would carry on with the old numbers.
    for (SeriesRecord& series : Block->series) {
        if (series.ownerBit != doomed.ownBit) {
            continue;
        }
        series.ownerBit = 0;
        series.nextSystemNumber = 0;
        series.nextDisplayNumber = 1;
        series.decimals = 0;
        StoreFieldText(series.labelTemplate, CString("$"));
        // The guard keeps a stored count that is too low from wrapping below 0.
        if (Block->seriesCount > 0) {
            --Block->seriesCount;
        }
    }
    const int count = DrawingsInUse(*Block);
    // Closes the gap: {0, 4, 2, 7} with r = 1 becomes {0, 2, 7} and an unused entry, while the
    // count goes from 4 to 3. As r is above 0 here, the main drawing's entry stays in place.
    for (int k = r; k + 1 < count; ++k) {
        Block->drawingOrder[k] = Block->drawingOrder[k + 1];
    }
    Block->drawingOrder[count - 1] = UnusedOrderEntry;
    Block->drawingCount = static_cast<uint8_t>(count - 1);
    FillDrawingList();
}

// ---- the properties of one drawing

BEGIN_MESSAGE_MAP(CZpMapsManageAttrib, CDialog)
ON_CBN_SELCHANGE(IDC_PAGE_PARENT, &CZpMapsManageAttrib::OnPageParentChanged)
ON_CBN_SELCHANGE(IDC_PRESET, &CZpMapsManageAttrib::ApplyMarginPreset)
ON_BN_CLICKED(IDC_PORTRAIT, &CZpMapsManageAttrib::OnOrientation)
ON_BN_CLICKED(IDC_LANDSCAPE, &CZpMapsManageAttrib::OnOrientation)
ON_BN_CLICKED(IDC_FRAME, &CZpMapsManageAttrib::OnFrame)
END_MESSAGE_MAP()

CZpMapsManageAttrib::CZpMapsManageAttrib(CWnd* parent) : CDialog(IDD_MAPS_ATTRIB, parent) {}

// Each DDV check directly follows the transfer of its field, because a failed check returns the
// focus to the field transferred last.
void CZpMapsManageAttrib::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PAPER, PaperCombo);
    DDX_Control(dx, IDC_PRESET, PresetCombo);
    DDX_Control(dx, IDC_PORTRAIT, PortraitButton);
    DDX_Control(dx, IDC_LANDSCAPE, LandscapeButton);
    DDX_Control(dx, IDC_FRAME, FrameButton);
    DDX_Control(dx, IDC_PAGE_PARENT, PageParentCombo);
    DDX_Control(dx, IDC_TITLE_PARENT, TitleParentCombo);
    DDX_Control(dx, IDC_LIST, ElementList);
    DDX_Control(dx, IDC_NAME, NameCombo);
    DDX_Text(dx, IDC_TOP, MarginTop);
    DDV_MinMaxInt(dx, MarginTop, 0, 10000);
    DDX_Text(dx, IDC_BOTTOM, MarginBottom);
    DDV_MinMaxInt(dx, MarginBottom, 0, 10000);
    DDX_Text(dx, IDC_LEFT, MarginLeft);
    DDV_MinMaxInt(dx, MarginLeft, 0, 10000);
    DDX_Text(dx, IDC_RIGHT, MarginRight);
    DDV_MinMaxInt(dx, MarginRight, 0, 10000);
    DDX_Radio(dx, IDC_PORTRAIT, Landscape);
    DDX_Check(dx, IDC_FRAME, Frame);
    DDX_CBString(dx, IDC_NAME, NameText);
}

// Fills the lists, then the page fields. The base call comes first because it attaches the control
// members through DoDataExchange; before that they have no window to work on.
BOOL CZpMapsManageAttrib::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!Block) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The list is created from the template before CBoolList is attached to it, so MeasureItem has
    // had no chance to answer; the same height of 20 is set here.
    ElementList.SetItemHeight(0, 20);
    FillPaperCombo(PaperCombo);
    FillPresetCombo(PresetCombo);
    PresetCombo.SetCurSel(-1);
    for (const char* name : DrawingNameList) {
        NameCombo.AddString(GbkFromUtf8(name));
    }
    NameCombo.SetCurSel(-1);
    NameText = Exists() ? StoredLabel(Block->drawings[DrawingIndex].name) : CString();

    const int count = DrawingsInUse(*Block);
    // Visits the other drawings in display order. For a new drawing DrawingIndex is 100, which
    // matches no entry, so none is left out as the drawing itself.
    auto others = [&](auto&& visit) {
        for (int k = 0; k < count; ++k) {
            const uint8_t d = Block->drawingOrder[k];
            if (d < MaxDrawings && d != DrawingIndex) {
                visit(d, Block->drawings[d]);
            }
        }
    };
    // A drawing that takes its page setup from another cannot hand it on.
    PageParentCombo.SetItemData(PageParentCombo.AddString(Message("无")), NoParentDrawing);
    // Each row carries the slot index as item data, since the row number depends on which drawings
    // were left out.
    others([&](uint8_t d, const DrawingRecord& drawing) {
        if (drawing.pageSetupParent >= MaxDrawings) {
            PageParentCombo.SetItemData(PageParentCombo.AddString(StoredLabel(drawing.name)), d);
        }
    });
    UpdateData(FALSE);
    if (!Exists()) {
        PaperCode = 9;
        // A new drawing is offered the main drawing as its page parent, or "none" when no listed
        // name starts with that text.
        int main = PageParentCombo.FindString(-1, Message("主图"));
        PageParentCombo.SetCurSel(main < 0 ? 0 : main);
        PresetCombo.SetCurSel(0);
    } else {
        const DrawingRecord& drawing = Block->drawings[DrawingIndex];
        if (drawing.pageSetupParent < MaxDrawings) {
            for (int i = 1; i < PageParentCombo.GetCount(); ++i) {
                if (PageParentCombo.GetItemData(i) == drawing.pageSetupParent) {
                    PageParentCombo.SetCurSel(i);
                    break;
                }
            }
            LoadParentPageSetup(drawing.pageSetupParent);
        } else {
            PageParentCombo.SetCurSel(0);
            PaperCode = drawing.paper;
            Landscape = drawing.orientation == OrientationLandscape ? 1 : 0;
            Frame = drawing.frame == 0 ? 0 : 1;
            MarginTop = drawing.marginTop;
            MarginBottom = drawing.marginBottom;
            MarginLeft = drawing.marginLeft;
            MarginRight = drawing.marginRight;
        }
    }
    PaperCombo.SetCurSel(PaperRow(PaperCode));

    TitleParentCombo.SetItemData(TitleParentCombo.AddString(Message("无")), NoParentDrawing);
    TitleParentCombo.SetCurSel(0);
    others([&](uint8_t d, const DrawingRecord& drawing) {
        int i = TitleParentCombo.AddString(StoredLabel(drawing.name));
        TitleParentCombo.SetItemData(i, d);
        if (Exists() && Block->drawings[DrawingIndex].titleBlockParent == d) {
            TitleParentCombo.SetCurSel(i);
        }
    });

    others([&](uint8_t d, const DrawingRecord& drawing) {
        int i = ElementList.AddString(StoredLabel(drawing.name));
        ElementList.SetItemData(i, d);
        // A row is ticked when this drawing's mask holds the other one's bit: mask 5 with own bit
        // 4 ticks the drawing whose bit is 1.
        if (Exists() && (Block->drawings[DrawingIndex].visibilityMask & drawing.ownBit)) {
            ElementList.SetSel(i, TRUE);
        }
    });
    ShowPageFields();
    return TRUE;
}

void CZpMapsManageAttrib::ShowPageFields() {
    // Only the page fields: the name box keeps what was typed into it.
    auto show = [this](UINT id, int value) {
        CString text;
        text.Format("%d", value);
        GetDlgItem(static_cast<int>(id))->SetWindowText(text);
    };
    show(IDC_TOP, MarginTop);
    show(IDC_BOTTOM, MarginBottom);
    show(IDC_LEFT, MarginLeft);
    show(IDC_RIGHT, MarginRight);
    PortraitButton.SetCheck(Landscape == 1 ? 0 : 1);
    LandscapeButton.SetCheck(Landscape == 1 ? 1 : 0);
    FrameButton.SetCheck(Frame ? 1 : 0);
    PaperCombo.SetCurSel(PaperRow(PaperCode));
}

void CZpMapsManageAttrib::EnablePageControls(BOOL enable) {
    for (UINT id : PageControls) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
}

// Copies the parent's values into the dialog's members alone. An inheriting drawing stores just
// the parent's index, so the values are read afresh at each opening and follow later changes of
// the parent.
void CZpMapsManageAttrib::LoadParentPageSetup(int parent) {
    if (parent < 0 || parent >= MaxDrawings) {
        return;
    }
    const DrawingRecord& from = Block->drawings[parent];
    PaperCode = from.paper;
    Landscape = from.orientation == OrientationLandscape ? 1 : 0;
    Frame = from.frame == 0 ? 0 : 1;
    MarginTop = from.marginTop;
    MarginBottom = from.marginBottom;
    MarginLeft = from.marginLeft;
    MarginRight = from.marginRight;
    ShowPageFields();
    EnablePageControls(FALSE);
}

void CZpMapsManageAttrib::OnPageParentChanged() {
    int sel = PageParentCombo.GetCurSel();
    // Back to an own page setup: the values last shown stay in the fields as a starting point.
    if (sel <= 0) {
        EnablePageControls(TRUE);
        return;
    }
    // Page inheritance stays one level deep. If drawing 2 inherits from 1, letting 1 inherit from
    // 3 would make a chain, so the choice goes back to "none". A drawing that already has a parent
    // is not offered as one, and a new drawing has no children yet, so both skip the search.
    if (Exists() && Block->drawings[DrawingIndex].pageSetupParent >= MaxDrawings) {
        for (int k = 0; k < DrawingsInUse(*Block); ++k) {
            const uint8_t d = Block->drawingOrder[k];
            if (d < MaxDrawings && d != DrawingIndex && Block->drawings[d].pageSetupParent == DrawingIndex) {
                PageParentCombo.SetCurSel(0);
                MessageBox(
                    Message("该图作为父图有子图继承其页面设置,请先解除继承关系,然后重试改变页面设置."));
                return;
            }
        }
    }
    LoadParentPageSetup(static_cast<int>(PageParentCombo.GetItemData(sel)));
}

void CZpMapsManageAttrib::ApplyMarginPreset() {
    int row = PresetCombo.GetCurSel();
    if (row < 0 || row >= static_cast<int>(std::size(MarginPresets))) {
        return;
    }
    // The row number indexes MarginPresets directly, so the combo's rows must follow the table's
    // order. One value serves both top and bottom.
    MarginTop = MarginBottom = MarginPresets[row].topBottom;
    MarginLeft = MarginPresets[row].left;
    MarginRight = MarginPresets[row].right;
    ShowPageFields();
}

// Landscape follows the buttons at once, because ShowPageFields writes it back after a margin
// preset and would otherwise undo the click.
void CZpMapsManageAttrib::OnOrientation() {
    Landscape = LandscapeButton.GetCheck() ? 1 : 0;
}

// Frame is kept current for the same reason as Landscape in OnOrientation.
void CZpMapsManageAttrib::OnFrame() {
    Frame = FrameButton.GetCheck() ? 1 : 0;
}

// Saves the drawing, creating it first if it is new. Each refusal returns without EndDialog, so
// the dialog stays open with the user's input.
void CZpMapsManageAttrib::OnOK() {
    // UpdateData applies the margin limits of DoDataExchange and reports a bad value itself, so no
    // message is shown here.
    if (!Block || !UpdateData(TRUE)) {
        return;
    }
    const CString name = NameText;
    if (name.IsEmpty()) {
        MessageBox(Message("附图名称不能为空."));
        return;
    }
    // 40 bytes fill the field without its zero; every reader stops at the field's end.
    if (name.GetLength() > 40) {
        MessageBox(Message("附图名称不能超过40个字符(20个汉字)."));
        return;
    }
    const int parentRow = PageParentCombo.GetCurSel();
    // Covers both row 0, "none", and -1 for no selection.
    const bool ownPage = parentRow <= 0;
    int16_t paper = PaperCode;
    if (ownPage) {
        int row = PaperCombo.GetCurSel();
        paper = row < 0 ? int16_t{-1} : static_cast<int16_t>(PaperCombo.GetItemData(row));
        bool warn = false;
        CString refusal =
            CheckMargins(paper, Landscape == 1, MarginTop, MarginBottom, MarginLeft, MarginRight, &warn);
        if (!refusal.IsEmpty()) {
            MessageBox(refusal);
            return;
        }
        // A warning does not stop the save, unlike a refusal.
        if (warn) {
            WarnSmallMargins(*this);
        }
    }
    int index = DrawingIndex;
    if (!Exists()) {
        const int count = DrawingsInUse(*Block);
        index = -1;
        // Takes the lowest slot that drawingOrder does not name: with {0, 2, 3} in use, i = 1 is
        // chosen and appended as the fourth position.
        for (int i = 0; i < MaxDrawings && index < 0; ++i) {
            if (std::find(Block->drawingOrder, Block->drawingOrder + count, i) ==
                Block->drawingOrder + count) {
                index = i;
            }
        }
        // A duplicate in drawingOrder could leave a slot free although the order is full; the
        // second test then stops the write to drawingOrder[count] below.
        if (index < 0 || count >= MaxDrawings) {
            MessageBox(Message("系统最多允许创建32幅图,现在不允许新建附图."));
            return;
        }
        // A drawing needs two series, so 98 is the highest count that still ends at 100.
        if (Block->seriesCount > 98) {
            MessageBox(Message("系统最多允许100个不同的系列,现在创建的系列过多,请删除一些系列后再试."));
            return;
        }
        int slots[2] = {-1, -1};
        for (int j = 0, found = 0; j < MaxSeries && found < 2; ++j) {
            if (Block->series[j].ownerBit == 0) {
                slots[found++] = j;
            }
        }
        // Both slots or none: a failed allocation leaves every slot as it was.
        if (slots[1] < 0) {
            MessageBox(Message("添加附图系列错误,新建附图失败."));
            return;
        }
        DrawingRecord& drawing = Block->drawings[index];
        SeriesRecord& points = Block->series[slots[0]];
        // The bit comes with the slot and is not assigned here; it is what ties the series to
        // their drawing.
        points.ownerBit = drawing.ownBit;
        StoreFieldText(points.name, Message("测点"));
        points.seriesKind = SeriesNumberedPoints;
        SeriesRecord& notes = Block->series[slots[1]];
        notes.ownerBit = drawing.ownBit;
        StoreFieldText(notes.name, Message("注释"));
        notes.seriesKind = SeriesAnnotations;
        Block->seriesCount = static_cast<uint8_t>(Block->seriesCount + 2);
        Block->drawingOrder[count] = static_cast<uint8_t>(index);
        Block->drawingCount = static_cast<uint8_t>(count + 1);
        drawing.pointSeriesIndex = static_cast<uint8_t>(slots[0]);
        drawing.annotationSeriesIndex = static_cast<uint8_t>(slots[1]);
        DrawingIndex = static_cast<BYTE>(index);
    }
    DrawingRecord& drawing = Block->drawings[index];
    StoreFieldText(drawing.name, name);
    if (ownPage) {
        drawing.pageSetupParent = NoParentDrawing;
        drawing.paper = paper;
        drawing.orientation = Landscape == 1 ? OrientationLandscape : OrientationPortrait;
        drawing.frame = Frame ? 1 : 0;
        drawing.marginLeft = MarginLeft;
        drawing.marginTop = MarginTop;
        drawing.marginRight = MarginRight;
        drawing.marginBottom = MarginBottom;
    } else {
        // Paper, orientation, frame and margins of the record stay as they were, as the parent's
        // apply.
        drawing.pageSetupParent = static_cast<uint8_t>(PageParentCombo.GetItemData(parentRow));
    }
    drawing.mainFlag = 0;
    int title = TitleParentCombo.GetCurSel();
    drawing.titleBlockParent =
        title <= 0 ? NoParentDrawing : static_cast<uint8_t>(TitleParentCombo.GetItemData(title));
    // Starting from the own bit keeps the drawing's own elements in the mask and lets a mask equal
    // to ownBit mean no inheritance. Own bit 4 with the owners of bits 1 and 2 ticked gives 7.
    uint32_t mask = drawing.ownBit;
    for (int i = 0; i < ElementList.GetCount(); ++i) {
        const DWORD_PTR d = ElementList.GetItemData(i);
        if (ElementList.GetSel(i) > 0 && d < MaxDrawings) {
            mask |= Block->drawings[d].ownBit;
        }
    }
    drawing.visibilityMask = mask;
    // Ends the dialog directly, as CDialog::OnOK would transfer and check the fields a second
    // time.
    EndDialog(IDOK);
}
