#include "app/dialogs/TextDialogs.h"

#include "app/dialogs/DialogResources.h"
#include "app/shell/FontNames.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/base/WholeCharacters.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace {
enum : UINT {
    IDC_FACE = 1036,
    IDC_SIZE = 1084,
    IDC_COLOUR = 1085,
    IDC_ANGLE = 1086,
    IDC_ANGLE_SPIN = 1087,
    IDC_BOLD = 1089,
    IDC_ITALIC = 1090,
    IDC_UNDERLINE = 1031,
    IDC_TEXT = 1088,
    IDC_AUTO_INPUT = 1365,
    IDC_PREFIX = 1000,
    IDC_SUFFIX = 1001,
    IDC_COLUMNS = 1005,
    IDC_HASH = 1003,
    IDC_DOLLAR = 1004,
    IDC_INPUT = 1002,
    IDC_INPUT_BUTTON = 1354,
    IDC_NUMBER = 1004,
};

constexpr DWORD Tab = WS_TABSTOP;
constexpr DWORD DropList = DWORD{CBS_DROPDOWNLIST} | WS_VSCROLL | Tab;
constexpr DWORD ColourList =
    DWORD{CBS_DROPDOWNLIST} | DWORD{CBS_OWNERDRAWFIXED} | DWORD{CBS_HASSTRINGS} | Tab;
constexpr DWORD UpDown =
    DWORD{UDS_AUTOBUDDY} | DWORD{UDS_SETBUDDYINT} | DWORD{UDS_ALIGNRIGHT} | DWORD{UDS_ARROWKEYS};
constexpr DWORD Toggle = DWORD{BS_OWNERDRAW} | Tab;

// The font row; the angle edit, up-down and toggles sit elsewhere in dialog 196.
std::vector<DLGITEMTEMPLATE> FontRow(short angleX, short angleWidth, short spinX, short b1, short b2,
                                     short b3) {
    return {
        {"COMBOBOX", "", IDC_FACE, 7, 7, 93, 159, DropList},
        {"COMBOBOX", "", IDC_SIZE, 103, 7, 81, 158, DropList},
        {"COMBOBOX", "", IDC_COLOUR, 187, 7, 70, 158, ColourList},
        {"EDIT", "", IDC_ANGLE, angleX, 7, angleWidth, 12, Tab},
        {"msctls_updown32", "", IDC_ANGLE_SPIN, spinX, 7, 11, 14, UpDown},
        {"BUTTON", "", IDC_BOLD, b1, 7, 13, 12, Toggle},
        {"BUTTON", "", IDC_ITALIC, b2, 7, 13, 12, Toggle},
        {"BUTTON", "", IDC_UNDERLINE, b3, 7, 13, 12, Toggle},
    };
}

std::vector<DLGITEMTEMPLATE> Concat(std::initializer_list<std::vector<DLGITEMTEMPLATE>> parts) {
    std::vector<DLGITEMTEMPLATE> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const std::vector<DLGITEMTEMPLATE>& TextItems() {
    static const std::vector<DLGITEMTEMPLATE> items = Concat({
        {
            {"EDIT", "", IDC_TEXT, 7, 25, 399, 111,
             DWORD{ES_MULTILINE} | DWORD{ES_WANTRETURN} | DWORD{ES_AUTOVSCROLL} | WS_VSCROLL | Tab},
            {"COMBOBOX", "", IDC_PREFIX, 47, 156, 67, 122, DWORD{CBS_DROPDOWN} | Tab},
            {"COMBOBOX", "", IDC_SUFFIX, 147, 156, 67, 111, DWORD{CBS_DROPDOWN} | Tab},
            {"EDIT", "", IDC_COLUMNS, 275, 156, 40, 14, Tab},
            {"EDIT", "", IDC_HASH, 47, 177, 36, 14, Tab},
            {"EDIT", "", IDC_DOLLAR, 117, 177, 36, 14, Tab},
            {"EDIT", "", IDC_INPUT, 47, 202, 113, 14, Tab},
            {"BUTTON", "输入(&E)", IDC_INPUT_BUTTON, 167, 202, 46, 14, Tab},
            {"BUTTON", "确定(&E)", IDOK, 356, 175, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
            {"BUTTON", "取消(&C)", IDCANCEL, 356, 193, 50, 14, Tab},
        },
        FontRow(275, 29, 295, 310, 325, 340),
        {
            {"STATIC", "角度", 0xFFFF, 258, 9, 17, 9, 0},
            {"BUTTON", "", 0xFFFF, 14, 140, 330, 88, DWORD{BS_GROUPBOX}},
            {"BUTTON", "前(后)缀自动输入栏：", IDC_AUTO_INPUT, 19, 140, 93, 10, DWORD{BS_AUTOCHECKBOX} | Tab},
            {"STATIC", "前缀：", 0xFFFF, 21, 158, 25, 8, 0},
            {"STATIC", "后缀：", 0xFFFF, 121, 158, 25, 8, 0},
            {"STATIC", "每行的列数：", 0xFFFF, 223, 158, 49, 8, 0},
            {"STATIC", "# = ", 0xFFFF, 26, 179, 16, 8, 0},
            {"STATIC", "$ =", 0xFFFF, 98, 179, 12, 8, 0},
            {"STATIC", "( 前后缀中所有的 # 或 $ 会被自动排序数字代替)", 0xFFFF, 158, 179, 178, 11, 0},
            {"STATIC", "输入：", 0xFFFF, 21, 204, 25, 8, 0},
            {"STATIC", "（按Enter更方便）", 0xFFFF, 213, 205, 66, 8, 0},
        },
    });
    return items;
}

const std::vector<DLGITEMTEMPLATE>& DimensionItems() {
    static const std::vector<DLGITEMTEMPLATE> items = Concat({
        {
            {"EDIT", "", IDC_TEXT, 7, 25, 347, 16, DWORD{ES_AUTOHSCROLL} | Tab},
            {"BUTTON", "确定(&E)", IDOK, 367, 7, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
            {"BUTTON", "取消(&C)", IDCANCEL, 367, 26, 50, 14, Tab},
        },
        FontRow(275, 29, 295, 310, 325, 340),
        {
            {"STATIC", "角度", 0xFFFF, 258, 9, 17, 9, 0},
            {"STATIC", "(输入提示: 单行文本，字符数不超过50个汉字。)", 0xFFFF, 7, 48, 300, 8, 0},
        },
    });
    return items;
}

const std::vector<DLGITEMTEMPLATE>& LabelItems() {
    static const std::vector<DLGITEMTEMPLATE> items = Concat({
        {
            {"EDIT", "", IDC_TEXT, 35, 27, 231, 15, DWORD{ES_AUTOHSCROLL} | Tab},
            {"BUTTON", "确定(&E)", IDOK, 367, 7, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
            {"BUTTON", "取消(&C)", IDCANCEL, 367, 26, 50, 14, Tab},
        },
        FontRow(277, 35, 303, 315, 331, 345),
        {
            {"STATIC", "角度", 0xFFFF, 258, 9, 17, 9, 0},
            {"STATIC", "文本:", 0xFFFF, 9, 30, 24, 8, 0},
            {"STATIC", "序号( $ ):", 0xFFFF, 278, 30, 38, 8, 0},
            {"STATIC", "(输入提示: 单行文本，字符数不超过50个汉字，文本中所有的 $ 会被序号代替。)", 0xFFFF, 7,
             48, 340, 8, 0},
            {"EDIT", "", IDC_NUMBER, 317, 27, 41, 15, Tab},
        },
    });
    return items;
}

constexpr const char* PrefixPatterns[] = {"#.", "#、", "#)", "(#)", "第#.", "第#、"};
constexpr const char* SuffixPatterns[] = {"mm", "cm", "dm", "m", "km"};

// A counter as the entries write it: its decimal form, a single digit with one blank after it.
CString CounterText(LONG counter) {
    CString text;
    text.Format("%d", counter);
    if (text.GetLength() == 1) {
        text += " ";
    }
    return text;
}

// The pattern with every "#" and "$" replaced; notes which were.
CString ReplaceCounters(const CString& pattern, const CString& hash, const CString& dollar, bool& hashUsed,
                        bool& dollarUsed) {
    CString out;
    for (int i = 0; i < pattern.GetLength(); ++i) {
        const char c = pattern[i];
        if (IsGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < pattern.GetLength()) {
            out += c;
            out += pattern[++i];
        } else if (c == '#') {
            out += hash;
            hashUsed = true;
        } else if (c == '$') {
            out += dollar;
            dollarUsed = true;
        } else {
            out += c;
        }
    }
    return out;
}

long NormalisedDegrees(int32_t tenths) {
    long degrees = tenths / 10;
    if (degrees >= 360) {
        degrees %= 360;
    } else if (degrees < -360) {
        degrees = degrees % 360 + 360;
    } else if (degrees < 0) {
        degrees += 360;
    }
    return degrees;
}
} // namespace

void RegisterTextDialogTemplates() {
    static const DLGTEMPLATE text = {"文本编辑", 424, 235, TextItems().data(), TextItems().size()};
    static const DLGTEMPLATE dimension = {"文本编辑（尺寸标注）", 424, 63, DimensionItems().data(),
                                          DimensionItems().size()};
    static const DLGTEMPLATE label = {"文本编辑", 424, 67, LabelItems().data(), LabelItems().size()};
    HINSTANCE module = AfxGetResourceHandle();
    AfxRegisterDialogResource(module, IDD_TEXT_EDIT, &text);
    AfxRegisterDialogResource(module, IDD_TEXT_EDIT_DIMENSION, &dimension);
    AfxRegisterDialogResource(module, IDD_TEXT_EDIT_LABEL, &label);
}

// ---- the font row

BEGIN_MESSAGE_MAP(CTextFontDlg, CDialog)
ON_CBN_SELCHANGE(IDC_FACE, &CTextFontDlg::OnFaceChosen)
END_MESSAGE_MAP()

CTextFontDlg::CTextFontDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CTextFontDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FACE, FaceCombo);
    DDX_Control(dx, IDC_SIZE, SizeCombo);
    DDX_Control(dx, IDC_COLOUR, ColorCombo);
    DDX_Control(dx, IDC_ANGLE_SPIN, AngleSpin);
    DDX_Control(dx, IDC_BOLD, BoldButton);
    DDX_Control(dx, IDC_ITALIC, ItalicButton);
    DDX_Control(dx, IDC_UNDERLINE, UnderlineButton);
    DDX_Text(dx, IDC_ANGLE, TextAngle);
    DDV_MinMaxLong(dx, TextAngle, 0, 360);
}

void CTextFontDlg::OnFaceChosen() {
    faceChosen_ = true;
}

BOOL CTextFontDlg::OnInitDialog() {
    settingUp_ = true;
    // Bind the controls before anything reaches them.
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_FACE, FaceCombo);
    DDX_Control(&bind, IDC_SIZE, SizeCombo);
    DDX_Control(&bind, IDC_COLOUR, ColorCombo);
    DDX_Control(&bind, IDC_ANGLE_SPIN, AngleSpin);
    DDX_Control(&bind, IDC_BOLD, BoldButton);
    DDX_Control(&bind, IDC_ITALIC, ItalicButton);
    DDX_Control(&bind, IDC_UNDERLINE, UnderlineButton);
    if (!AfxGetMainWnd() || !EditFont) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    {
        CClientDC dc(this);
        FillFaceList(FaceCombo, &dc);
    }
    for (const char* size : FontSizeTexts) {
        SizeCombo.AddString(GbkFromUtf8(size));
    }
    if (!ColorCombo.AddNamedColors()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    AngleSpin.SetBase(10);
    AngleSpin.SetRange(360, 0);
    BoldButton.LoadIcons(IDI_BOLD, IDI_BOLD_PRESSED, 32, 32);
    ItalicButton.LoadIcons(IDI_ITALIC, IDI_ITALIC_PRESSED, 32, 32);
    UnderlineButton.LoadIcons(IDI_UNDERLINE, IDI_UNDERLINE_PRESSED, 32, 32);

    // The entry that names the block's face, case ignored; none when the face is not listed,
    // so that OK keeps the face rather than taking a similar one.
    char face[65] = {};
    std::memcpy(face, EditFont->face, sizeof EditFont->face);
    FaceCombo.SetCurSel(FaceCombo.FindStringExact(-1, face));
    faceChosen_ = false;
    if (EditFont->size > 22) {
        CString size;
        size.Format("%u", EditFont->size);
        SizeCombo.SetCurSel(SizeCombo.AddString(size));
    } else {
        SizeCombo.SetCurSel(static_cast<int>(EditFont->size));
    }
    ColorCombo.SetCurSel(static_cast<int>(EditFont->colour));
    TextAngle = NormalisedDegrees(EditFont->angle);
    BoldButton.Pressed = EditFont->bold;
    ItalicButton.Pressed = EditFont->italic;
    UnderlineButton.Pressed = EditFont->underline;
    ColorCombo.SetItemHeight(-1, 16);
    UpdateData(FALSE);
    settingUp_ = false;
    return TRUE;
}

void CTextFontDlg::WriteFont() {
    if (faceChosen_ && FaceCombo.GetCurSel() != CB_ERR) {
        CString face;
        FaceCombo.GetLBText(FaceCombo.GetCurSel(), face);
        std::memset(EditFont->face, 0, sizeof EditFont->face);
        std::memcpy(EditFont->face, face.GetString(),
                    std::min<size_t>(face.GetLength(), sizeof EditFont->face - 1));
    }
    EditFont->colour = static_cast<uint32_t>(ColorCombo.GetCurSel()) & 0xFF;
    const int sizeRow = SizeCombo.GetCurSel();
    EditFont->size = static_cast<uint32_t>(sizeRow) & 0xFF;
    if (sizeRow > 22) {
        CString text;
        SizeCombo.GetLBText(sizeRow, text);
        EditFont->size = static_cast<uint32_t>(std::atol(text));
    }
    EditFont->angle = static_cast<int32_t>(TextAngle * 10);
    EditFont->bold = BoldButton.Pressed;
    EditFont->italic = ItalicButton.Pressed;
    EditFont->underline = UnderlineButton.Pressed;
}

// ---- the text element's editor

BEGIN_MESSAGE_MAP(CTextEditDlg, CTextFontDlg)
ON_EN_CHANGE(IDC_HASH, &CTextEditDlg::OnHashChanged)
ON_EN_CHANGE(IDC_DOLLAR, &CTextEditDlg::OnDollarChanged)
ON_EN_CHANGE(IDC_COLUMNS, &CTextEditDlg::OnColumnsChanged)
ON_BN_CLICKED(IDC_AUTO_INPUT, &CTextEditDlg::OnAutoInputClicked)
ON_BN_CLICKED(IDC_INPUT_BUTTON, &CTextEditDlg::ComposeEntry)
ON_CBN_SELCHANGE(IDC_PREFIX, &CTextEditDlg::OnPrefixSelected)
ON_CBN_EDITCHANGE(IDC_PREFIX, &CTextEditDlg::OnPrefixEdited)
ON_CBN_SELCHANGE(IDC_SUFFIX, &CTextEditDlg::OnSuffixSelected)
ON_CBN_EDITCHANGE(IDC_SUFFIX, &CTextEditDlg::OnSuffixEdited)
END_MESSAGE_MAP()

CTextEditDlg::CTextEditDlg(CWnd* parent) : CTextFontDlg(IDD_TEXT_EDIT, parent) {}

void CTextEditDlg::DoDataExchange(CDataExchange* dx) {
    CTextFontDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_SUFFIX, SuffixCombo);
    DDX_Control(dx, IDC_PREFIX, PrefixCombo);
    DDX_Control(dx, IDC_HASH, HashEdit);
    DDX_Control(dx, IDC_DOLLAR, DollarEdit);
    DDX_Control(dx, IDC_TEXT, TextBox);
    DDX_Control(dx, IDC_INPUT, InputLine);
    DDX_Control(dx, IDC_INPUT_BUTTON, InputButton);
    DDX_Control(dx, IDC_COLUMNS, ColumnsEdit);
    DDX_Check(dx, IDC_AUTO_INPUT, AutoInput);
    DDX_Text(dx, IDC_HASH, HashCounter);
    DDX_Text(dx, IDC_DOLLAR, DollarCounter);
    DDX_Text(dx, IDC_COLUMNS, ColumnsPerRow);
    DDX_Text(dx, IDC_TEXT, EditText);
}

BOOL CTextEditDlg::OnInitDialog() {
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_PREFIX, PrefixCombo);
    DDX_Control(&bind, IDC_SUFFIX, SuffixCombo);
    for (const char* pattern : PrefixPatterns) {
        PrefixCombo.AddString(GbkFromUtf8(pattern));
    }
    for (const char* pattern : SuffixPatterns) {
        SuffixCombo.AddString(GbkFromUtf8(pattern));
    }
    CTextFontDlg::OnInitDialog();
    if (!GetSafeHwnd() || !EditFont || !AfxGetMainWnd()) {
        return TRUE;
    }
    settingUp_ = true;
    PrefixCombo.SetCurSel(0);
    PrefixCombo.GetLBText(0, PrefixText);
    SuffixCombo.SetCurSel(0);
    SuffixCombo.GetLBText(0, SuffixText);
    UpdateData(FALSE);
    settingUp_ = false;
    ApplyAutoInput();
    return TRUE;
}

void CTextEditDlg::ApplyAutoInput() {
    UpdateData(TRUE);
    const BOOL on = AutoInput == 1;
    if (on) {
        CellsLeft = 0;
    }
    for (UINT id : {IDC_INPUT_BUTTON, IDC_PREFIX, IDC_SUFFIX, IDC_HASH, IDC_DOLLAR, IDC_COLUMNS, IDC_INPUT}) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(on);
    }
    TextBox.EnableWindow(!on);
    (on ? static_cast<CWnd&>(InputLine) : static_cast<CWnd&>(TextBox)).SetFocus();
}

void CTextEditDlg::OnAutoInputClicked() {
    ApplyAutoInput();
}

void CTextEditDlg::ComposeEntry() {
    CString input;
    InputLine.GetWindowText(input);
    bool hashUsed = false;
    bool dollarUsed = false;
    const CString hash = CounterText(HashCounter);
    const CString dollar = CounterText(DollarCounter);
    const CString prefix = ReplaceCounters(PrefixText, hash, dollar, hashUsed, dollarUsed);
    const CString suffix = ReplaceCounters(SuffixText, hash, dollar, hashUsed, dollarUsed);
    CString line;
    line.Format("%s %s %s", prefix.GetString(), input.GetString(), suffix.GetString());
    const int ps = prefix.GetLength() + suffix.GetLength();
    CString text;
    TextBox.GetWindowText(text);
    if (ColumnsPerRow <= 1) {
        text += "\r\n";
        text += line;
    } else {
        const int length = input.GetLength();
        LongestInput = std::max(LongestInput, length);
        cellWidth_ = ps + LongestInput + 1;
        filledLength_ = length + ps;
        if (CellsLeft > 0) {
            --CellsLeft;
            text += line;
        } else {
            CellsLeft = ColumnsPerRow - 1;
            text += "\r\n";
            text += line;
        }
        for (; filledLength_ < cellWidth_; ++filledLength_) {
            text += " ";
        }
    }
    TextBox.SetWindowText(text);
    TextBox.LineScroll(TextBox.GetLineCount() - 1);
    if (hashUsed) {
        AdvanceCounter(HashCounter, HashEdit, hashLargestTold_);
    }
    if (dollarUsed) {
        AdvanceCounter(DollarCounter, DollarEdit, dollarLargestTold_);
    }
    InputLine.SetWindowText("");
    InputLine.SetFocus();
}

// A counter can take no number past its largest: later entries keep that number, and the user
// hears of it once, not at every entry.
void CTextEditDlg::AdvanceCounter(LONG& counter, CEdit& edit, bool& toldLargest) {
    if (counter == std::numeric_limits<LONG>::max()) {
        if (!toldLargest) {
            toldLargest = true;
            CString text;
            text.Format(GbkFromUtf8("序号已达到最大值 %d,以后的输入都使用这个序号."), counter);
            MessageBox(text);
        }
        return;
    }
    ++counter;
    CString shown;
    shown.Format("%d", counter);
    edit.SetWindowText(shown);
}

void CTextEditDlg::OnCounterChanged(UINT id) {
    if (settingUp_) {
        return;
    }
    CString text;
    GetDlgItem(static_cast<int>(id))->GetWindowText(text);
    if (text.IsEmpty()) {
        return;
    }
    UpdateData(TRUE);
    // A counter set anew may reach its largest value again, and the user hears of it again.
    (id == IDC_HASH ? hashLargestTold_ : dollarLargestTold_) = false;
    CString form;
    form.Format("%d", id == IDC_HASH ? HashCounter : DollarCounter);
    if (form != text) {
        GetDlgItem(static_cast<int>(id))->SetWindowText(form);
    }
}

void CTextEditDlg::OnColumnsChanged() {
    if (settingUp_) {
        return;
    }
    CString text;
    ColumnsEdit.GetWindowText(text);
    const LONG columns = text.IsEmpty() ? 0 : LeadingLong(text);
    CellsLeft = 0;
    if (columns < 1) {
        MessageBox(GbkFromUtf8("每行的列数最小为1."));
        ColumnsPerRow = 1;
        ColumnsEdit.SetWindowText("1");
        return;
    }
    ColumnsPerRow = columns;
    CString form;
    form.Format("%d", columns);
    if (form != text) {
        MessageBox(GbkFromUtf8("每行的列数是最小为1的整数."));
        ColumnsEdit.SetWindowText(form);
    }
}

void CTextEditDlg::OnPrefixSelected() {
    PrefixCombo.GetLBText(PrefixCombo.GetCurSel(), PrefixText);
}

void CTextEditDlg::OnPrefixEdited() {
    PrefixCombo.GetWindowText(PrefixText);
}

void CTextEditDlg::OnSuffixSelected() {
    SuffixCombo.GetLBText(SuffixCombo.GetCurSel(), SuffixText);
}

void CTextEditDlg::OnSuffixEdited() {
    SuffixCombo.GetWindowText(SuffixText);
}

void CTextEditDlg::OnOK() {
    if (AutoInput == 1 && GetFocus() == &InputLine) {
        ComposeEntry();
        return;
    }
    if (!UpdateData(TRUE)) {
        return;
    }
    WriteFont();
    EndDialog(IDOK);
}

// ---- the label editors

BEGIN_MESSAGE_MAP(CTextEditDlg1, CTextFontDlg)
ON_EN_CHANGE(IDC_TEXT, &CTextEditDlg1::OnTextChanged)
END_MESSAGE_MAP()

CTextEditDlg1::CTextEditDlg1(CWnd* parent) : CTextFontDlg(IDD_TEXT_EDIT_DIMENSION, parent) {}
CTextEditDlg1::CTextEditDlg1(UINT templateId, CWnd* parent) : CTextFontDlg(templateId, parent) {}

void CTextEditDlg1::DoDataExchange(CDataExchange* dx) {
    CTextFontDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_TEXT, TextBox);
    DDX_Text(dx, IDC_TEXT, EditText);
}

// A label holds at most 99 bytes; the cut keeps whole characters.
void CTextEditDlg1::OnTextChanged() {
    if (TrimGuard || !TextBox.GetSafeHwnd()) {
        return;
    }
    CString text;
    TextBox.GetWindowText(text);
    if (text.GetLength() < 100) {
        return;
    }
    TrimGuard = 1;
    const size_t cut = WholeCharacterPrefix(text.GetString(), static_cast<size_t>(text.GetLength()), 99);
    TextBox.SetSel(0, -1);
    TextBox.ReplaceSel(text.Left(static_cast<int>(cut)));
    TrimGuard = 0;
}

void CTextEditDlg1::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    WriteFont();
    EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CTextEditDlg2, CTextEditDlg1)
ON_EN_CHANGE(IDC_NUMBER, &CTextEditDlg2::OnNumberChanged)
END_MESSAGE_MAP()

CTextEditDlg2::CTextEditDlg2(CWnd* parent) : CTextEditDlg1(IDD_TEXT_EDIT_LABEL, parent) {}

void CTextEditDlg2::DoDataExchange(CDataExchange* dx) {
    CTextEditDlg1::DoDataExchange(dx);
    DDX_Control(dx, IDC_NUMBER, NumberBox);
    DDX_Text(dx, IDC_NUMBER, PointNumber);
}

// The number box holds a number of at most seven digits, without sign or leading zeros.
void CTextEditDlg2::OnNumberChanged() {
    if (TrimGuard || !NumberBox.GetSafeHwnd()) {
        return;
    }
    CString text;
    NumberBox.GetWindowText(text);
    if (text.IsEmpty()) {
        return;
    }
    const long number = std::labs(std::atol(text.Left(7)));
    CString form;
    form.Format("%ld", number);
    if (form != text) {
        TrimGuard = 1;
        NumberBox.SetSel(0, -1);
        NumberBox.ReplaceSel(form);
        NumberBox.Invalidate();
        TrimGuard = 0;
    }
}
