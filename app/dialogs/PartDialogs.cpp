#include "app/dialogs/PartDialogs.h"

#include "Delvane.h"
#include "app/dialogs/DialogResources.h"
#include "app/shell/velmoraApp.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <iterator>

namespace {
enum : UINT {
    IDC_FIRST_PICTURE = 1274,
    IDC_SCROLL = 1271,
    IDC_EXPLODE = 1180,
    IDC_DELETE_PART = 1314,
    IDC_FOLDERS = 1353,
    IDC_NEW_FOLDER = 1354,
    IDC_DELETE_FOLDER = 1356,
    IDC_MOVE = 1359,
    IDC_PLACE_GROUP = 1360,
    IDC_NAME = 1285,
    IDC_NAME_GROUP = 1357,
    IDC_PLACE_LABEL = 1358,
    IDC_FOLDER_COMBO = 1000,
};

constexpr DWORD Tab = WS_TABSTOP;

const DLGITEMTEMPLATE PartsItems[] = {
    {"STATIC", "", 0xFFFF, 97, 2, 170, 284, DWORD{SS_SUNKEN} | WS_BORDER},
    {"BUTTON", "", 1274, 100, 4, 81, 69, Tab},
    {"BUTTON", "", 1275, 183, 4, 81, 69, Tab},
    {"BUTTON", "", 1276, 100, 74, 81, 69, Tab},
    {"BUTTON", "", 1277, 183, 74, 81, 69, Tab},
    {"BUTTON", "", 1278, 100, 145, 81, 69, Tab},
    {"BUTTON", "", 1279, 184, 145, 81, 69, Tab},
    {"BUTTON", "", 1280, 100, 215, 81, 69, Tab},
    {"BUTTON", "", 1281, 183, 215, 81, 69, Tab},
    {"BUTTON", "分解部件", IDC_EXPLODE, 98, 289, 48, 10, DWORD{BS_AUTOCHECKBOX} | Tab},
    {"BUTTON", "删除", IDC_DELETE_PART, 173, 288, 45, 13, Tab},
    {"BUTTON", "确定", IDOK, 161, 310, 45, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 220, 310, 45, 14, Tab},
    {"SCROLLBAR", "", IDC_SCROLL, 267, 2, 13, 284, DWORD{SBS_VERT}},
    {"BUTTON", "存放位置：", IDC_PLACE_GROUP, 3, 8, 91, 278, DWORD{BS_GROUPBOX}},
    {"LISTBOX", "", IDC_FOLDERS, 8, 22, 82, 225,
     DWORD{LBS_SORT} | DWORD{LBS_NOTIFY} | WS_VSCROLL | DWORD{LBS_NOINTEGRALHEIGHT} | Tab},
    {"BUTTON", "新建文件夹", IDC_NEW_FOLDER, 8, 250, 50, 14, Tab},
    {"BUTTON", "删除文件夹", IDC_DELETE_FOLDER, 8, 267, 50, 14, Tab},
    {"BUTTON", "移动", IDC_MOVE, 221, 288, 45, 13, Tab},
};
const DLGTEMPLATE PartsTemplate = {"部件库", 283, 331, PartsItems, std::size(PartsItems)};

const DLGITEMTEMPLATE NameItems[] = {
    {"EDIT", "", IDC_NAME, 28, 22, 108, 14, Tab},
    {"BUTTON", "确定", IDOK, 88, 69, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 146, 69, 50, 14, Tab},
    {"BUTTON", "新部件的名称：", IDC_NAME_GROUP, 19, 9, 165, 32, DWORD{BS_GROUPBOX}},
    {"COMBOBOX", "", IDC_FOLDER_COMBO, 63, 48, 73, 85,
     DWORD{CBS_DROPDOWNLIST} | DWORD{CBS_SORT} | WS_VSCROLL | Tab},
    {"STATIC", "存放位置:", IDC_PLACE_LABEL, 24, 50, 36, 8, 0},
    {"BUTTON", "新建文件夹", IDC_NEW_FOLDER, 146, 47, 50, 14, Tab},
};
const DLGTEMPLATE NameTemplate = {"转制到部件", 203, 90, NameItems, std::size(NameItems)};

const DLGITEMTEMPLATE MoveItems[] = {
    {"BUTTON", "确定", IDOK, 66, 62, 50, 14, DWORD{BS_DEFPUSHBUTTON} | Tab},
    {"BUTTON", "取消", IDCANCEL, 129, 62, 50, 14, Tab},
    {"COMBOBOX", "", IDC_FOLDER_COMBO, 32, 25, 99, 84,
     DWORD{CBS_DROPDOWN} | DWORD{CBS_SORT} | WS_VSCROLL | Tab},
};
const DLGTEMPLATE MoveTemplate = {"移动到", 186, 90, MoveItems, std::size(MoveItems)};

CString Utf8(const char* text) {
    return GbkFromUtf8(text);
}

CString LibraryFolder() {
    return ProgramFolder + "parts";
}

// The folders directly inside the library, in the order the search returns them.
std::vector<CString> LibraryFolders() {
    std::vector<CString> folders;
    CFileFind find;
    BOOL more = find.FindFile(LibraryFolder() + "/*.*");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDirectory() && !find.IsDots()) {
            folders.push_back(find.GetFileName());
        }
    }
    return folders;
}

bool Exists(const CString& path) {
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool SameIgnoringCase(const CString& a, const CString& b) {
    return a.CompareNoCase(b) == 0;
}
} // namespace

bool CheckLibraryName(CWnd* owner, const CString& name) {
    bool refused = name == "." || name == "..";
    // Whole characters: a trail byte of a double-byte character may equal "\".
    for (int i = 0; i < name.GetLength() && !refused; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (IsGbkLeadByte(c) && i + 1 < name.GetLength()) {
            ++i;
        } else if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            refused = true;
        }
    }
    if (refused) {
        owner->MessageBox(Utf8("名称不能含有 \\ / 或控制字符,也不能是 . 或 .."));
    }
    return !refused;
}

bool DeleteFolderTree(const CString& path, const CString& excepted) {
    CFileFind find;
    BOOL more = find.FindFile(path + "/*.*");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) {
            continue;
        }
        const CString entry = find.GetFilePath();
        // The finder examines the entry itself, so a link to a folder is no folder here and is
        // deleted as a link; what it points to stays.
        if (find.IsDirectory()) {
            if (!excepted.IsEmpty() && SameIgnoringCase(entry, excepted)) {
                continue;
            }
            if (!DeleteFolderTree(entry, excepted) || !RemoveDirectory(entry)) {
                return false;
            }
        } else if (!DeleteFile(entry)) {
            return false;
        }
    }
    return true;
}

void RegisterPartDialogTemplates() {
    HINSTANCE module = AfxGetResourceHandle();
    AfxRegisterDialogResource(module, IDD_PARTS, &PartsTemplate);
    AfxRegisterDialogResource(module, IDD_PART_NAME, &NameTemplate);
    AfxRegisterDialogResource(module, IDD_MOVE_FILE, &MoveTemplate);
}

// ---- naming a part or a folder

BEGIN_MESSAGE_MAP(CZpPartsNameDlg, CDialog)
ON_BN_CLICKED(IDC_NEW_FOLDER, &CZpPartsNameDlg::OnNewFolder)
END_MESSAGE_MAP()

CZpPartsNameDlg::CZpPartsNameDlg(CWnd* parent) : CDialog(IDD_PART_NAME, parent) {}

void CZpPartsNameDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME_GROUP, NameGroup);
    DDX_Control(dx, IDC_NEW_FOLDER, NewFolderButton);
    DDX_Control(dx, IDC_FOLDER_COMBO, FolderList);
    DDX_Control(dx, IDC_PLACE_LABEL, FolderLabel);
    DDX_Text(dx, IDC_NAME, NewName);
    DDV_MaxChars(dx, NewName, 18);
    DDX_CBString(dx, IDC_FOLDER_COMBO, FolderName);
}

BOOL CZpPartsNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (PartNaming) {
        for (const CString& folder : LibraryFolders()) {
            FolderList.AddString(folder);
        }
        if (FolderList.GetCount() > 0) {
            FolderList.SetCurSel(0);
        }
    } else {
        SetWindowText(Utf8("新建文件夹"));
        NameGroup.SetWindowText(Utf8("新建文件夹的名称:"));
        FolderLabel.ShowWindow(SW_HIDE);
        FolderList.EnableWindow(FALSE);
        FolderList.ShowWindow(SW_HIDE);
        NewFolderButton.EnableWindow(FALSE);
        NewFolderButton.ShowWindow(SW_HIDE);
    }
    GetDlgItem(IDC_NAME)->SetFocus();
    return TRUE;
}

void CZpPartsNameDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (NewName.IsEmpty()) {
        MessageBox(Utf8("文件名称不能为空"));
        return;
    }
    if (!CheckLibraryName(this, NewName)) {
        return;
    }
    auto refuseExisting = [this](const char* message) {
        NewName.Empty();
        GetDlgItem(IDC_NAME)->SetWindowText("");
        MessageBox(Utf8(message));
    };
    if (!PartNaming) {
        if (Exists(LibraryFolder() + "/" + NewName)) {
            refuseExisting("该文件夹名已存在,请重新输入.");
            return;
        }
        EndDialog(IDOK);
        return;
    }
    if (FolderName.IsEmpty()) {
        MessageBox(Utf8("存放位置为空,请新建文件夹."));
        return;
    }
    if (Exists(LibraryFolder() + "/" + FolderName + "/" + NewName + ".par")) {
        refuseExisting("该文件名已存在,请重新输入.");
        return;
    }
    EndDialog(IDOK);
}

void CZpPartsNameDlg::OnNewFolder() {
    CZpPartsNameDlg folder(this);
    folder.PartNaming = 0;
    if (folder.DoModal() != IDOK) {
        return;
    }
    if (!CreateDirectory(LibraryFolder() + "/" + folder.NewName)) {
        AfxMessageBox(Utf8("创建文件夹错误."));
        return;
    }
    int index = FolderList.AddString(folder.NewName);
    if (index >= 0) {
        FolderList.SetCurSel(index);
    }
}

// ---- moving a part

CZpMoveFileDlg::CZpMoveFileDlg(CWnd* parent) : CDialog(IDD_MOVE_FILE, parent) {}

void CZpMoveFileDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FOLDER_COMBO, FolderList);
    DDX_CBString(dx, IDC_FOLDER_COMBO, TargetFolder);
}

BOOL CZpMoveFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const CString& folder : LibraryFolders()) {
        if (!SameIgnoringCase(folder, CurrentFolder)) {
            FolderList.AddString(folder);
        }
    }
    FolderList.SetCurSel(-1);
    return TRUE;
}

void CZpMoveFileDlg::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    if (TargetFolder.IsEmpty()) {
        MessageBox(Utf8("存放位置为空,请选择文件夹."));
        return;
    }
    // A typed name goes into the target path: it must stay one folder inside the library.
    if (!CheckLibraryName(this, TargetFolder)) {
        return;
    }
    EndDialog(IDOK);
}

// ---- the library

BEGIN_MESSAGE_MAP(CZpPartsDlg, CDialog)
ON_LBN_SELCHANGE(IDC_FOLDERS, &CZpPartsDlg::OnFolderChange)
ON_BN_CLICKED(IDC_NEW_FOLDER, &CZpPartsDlg::OnNewFolder)
ON_BN_CLICKED(IDC_DELETE_FOLDER, &CZpPartsDlg::OnDeleteFolder)
ON_BN_CLICKED(IDC_DELETE_PART, &CZpPartsDlg::OnDeletePart)
ON_BN_CLICKED(IDC_MOVE, &CZpPartsDlg::OnMovePart)
END_MESSAGE_MAP()

CZpPartsDlg::CZpPartsDlg(CWnd* parent)
    : CDialog(IDD_PARTS, parent),
      StaticBrush(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)))) {}

void CZpPartsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, OkButton);
    DDX_Control(dx, IDC_DELETE_PART, DeletePartButton);
    DDX_Control(dx, IDC_SCROLL, ScrollBar);
    for (int i = 0; i < 8; ++i) {
        DDX_Control(dx, static_cast<int>(IDC_FIRST_PICTURE) + i, Buttons[i]);
    }
    DDX_Check(dx, IDC_EXPLODE, ExplodePart);
    DDX_Control(dx, IDC_FOLDERS, FolderList);
    DDX_Control(dx, IDC_DELETE_FOLDER, DeleteFolderButton);
    DDX_Control(dx, IDC_MOVE, MoveButton);
}

CString CZpPartsDlg::SelectedFolder() const {
    CString name;
    if (FolderList.GetCurSel() != LB_ERR) {
        FolderList.GetText(FolderList.GetCurSel(), name);
    }
    return name;
}

void CZpPartsDlg::ListParts(const CString& folder) {
    CFileFind find;
    BOOL more = find.FindFile(LibraryFolder() + "/" + folder + "/*.par");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDirectory()) {
            continue;
        }
        // Opening for reading and writing without sharing leaves out read-only files (and, on the
        // platform, files another program holds open).
        CFile file;
        if (!file.Open(find.GetFilePath(), CFile::modeReadWrite | CFile::shareExclusive)) {
            continue;
        }
        CMemFile head;
        try {
            BYTE bytes[216];
            UINT count = file.Read(bytes, sizeof bytes);
            head.Write(bytes, count);
            file.Close();
        } catch (const CFileException&) {
            file.Abort();
            continue;
        }
        head.SeekToBegin();
        RECT bounds{};
        if (zp7189(&head, &bounds) != 1) {
            continue;
        }
        PartPaths.push_back(find.GetFilePath());
        PartNames.push_back(find.GetFileTitle());
        PartWidths.push_back(SideLength(bounds.left, bounds.right));
        PartHeights.push_back(SideLength(bounds.top, bounds.bottom));
        ++PartCount;
    }
}

void CZpPartsDlg::ApplyScrollRule() {
    const int n = PartCount;
    if (n > 8) {
        ScrollBar.EnableWindow(TRUE);
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        info.nMax = n % 2 ? n / 2 : n / 2 - 1;
        info.nPage = 4;
        info.nPos = 0;
        ScrollBar.SetScrollInfo(&info, TRUE);
    } else {
        ScrollBar.EnableWindow(FALSE);
    }
}

void CZpPartsDlg::FillThumbnails(bool refill) {
    for (CZpPictBtn& button : Buttons) {
        if (!refill) {
            button.SharedIndex = &ChosenIndex;
        } else if (button.Picture) {
            DeleteEnhMetaFile(button.Picture);
            button.Picture = nullptr;
            button.ItemIndex = -1;
            button.Caption.Empty();
        }
    }
    CClientDC reference(this);
    const double tenthsX = 254.0 / reference.GetDeviceCaps(LOGPIXELSX);
    const double tenthsY = 254.0 / reference.GetDeviceCaps(LOGPIXELSY);
    for (CZpPictBtn& button : Buttons) {
        const int k = FirstShown;
        if (k >= PartCount) {
            button.Invalidate();
            button.EnableWindow(FALSE);
            continue;
        }
        button.Caption = PartNames[static_cast<size_t>(k)];
        button.PartPath = PartPaths[static_cast<size_t>(k)];
        HENHMETAFILE picture = nullptr;
        RECT size{};
        CMemFile whole(1024);
        CFile file;
        bool read = file.Open(PartPaths[static_cast<size_t>(k)], CFile::modeRead);
        try {
            BYTE chunk[2000];
            for (UINT count; read && (count = file.Read(chunk, sizeof chunk)) > 0;) {
                whole.Write(chunk, count);
            }
        } catch (const CFileException&) {
            read = false;
        }
        CMetaFileDC recording;
        if (read && recording.CreateEnhanced(&reference, nullptr, nullptr, nullptr)) {
            whole.SeekToBegin();
            const BYTE drawn = zp7191(&recording, &whole, tenthsX, tenthsY, &size);
            picture = recording.CloseEnhanced();
            if (!drawn && picture) {
                DeleteEnhMetaFile(picture);
                picture = nullptr;
            }
        }
        if (!picture) {
            button.Caption.Empty();
            button.EnableWindow(FALSE);
        } else {
            button.Picture = picture;
            button.PictureBounds = size;
            if (k == ChosenIndex) {
                ChosenButton = &button;
            }
            button.ItemIndex = k;
            button.EnableWindow(TRUE);
            if (refill) {
                button.Invalidate();
            }
        }
        ++FirstShown;
    }
}

void CZpPartsDlg::EnableChoiceButtons(BOOL enable) {
    OkButton.EnableWindow(enable);
    DeletePartButton.EnableWindow(enable);
    MoveButton.EnableWindow(enable);
}

BOOL CZpPartsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CWaitCursor wait;
    PartCount = 0;
    FirstShown = 0;
    for (const CString& folder : LibraryFolders()) {
        FolderList.AddString(folder);
    }
    if (FolderList.GetCount() > 0) {
        FolderList.SetCurSel(0);
        ListParts(SelectedFolder());
    }
    ApplyScrollRule();
    FillThumbnails(false);
    for (CZpPictBtn& button : Buttons) {
        button.SharedButton = &ChosenButton;
        button.OkButton = &OkButton;
        button.CaptionFont = ButtonFont;
        button.LibraryMode = 1;
        button.DeleteButton = &DeletePartButton;
        button.MoveButton = &MoveButton;
    }
    EnableChoiceButtons(FALSE);
    return TRUE;
}

void CZpPartsDlg::OnFolderChange() {
    CWaitCursor wait;
    ScrollPending = 0;
    ChosenIndex = -1;
    PartPaths.clear();
    PartNames.clear();
    PartWidths.clear();
    PartHeights.clear();
    PartCount = 0;
    FirstShown = 0;
    for (CZpPictBtn& button : Buttons) {
        if (button.Picture) {
            DeleteEnhMetaFile(button.Picture);
            button.Picture = nullptr;
        }
        button.ItemIndex = -1;
        button.Caption.Empty();
    }
    ListParts(SelectedFolder());
    ApplyScrollRule();
    FillThumbnails(false);
    EnableChoiceButtons(FALSE);
    for (CZpPictBtn& button : Buttons) {
        button.Invalidate();
        button.UpdateWindow();
    }
}

void CZpPartsDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar != &ScrollBar) {
        CDialog::OnVScroll(code, pos, bar);
        return;
    }
    int minPos = 0;
    int maxPos = 0;
    ScrollBar.GetScrollRange(&minPos, &maxPos);
    if (maxPos == 0) {
        CDialog::OnVScroll(code, pos, bar);
        return;
    }
    const int current = ScrollBar.GetScrollPos();
    auto moveTo = [this](int position) {
        ScrollBar.SetScrollPos(position, TRUE);
        ScrollPending = 1;
    };
    switch (code) {
    case SB_LINEUP:
        if (current != minPos) {
            moveTo(current - 1);
        }
        break;
    case SB_LINEDOWN:
        if (current != maxPos) {
            moveTo(current + 1);
        }
        break;
    case SB_PAGEUP:
        if (current != 0) {
            moveTo(std::max(current - 4, minPos));
        }
        break;
    case SB_PAGEDOWN:
        if (current != maxPos) {
            moveTo(std::min(current + 4, maxPos));
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (static_cast<int>(pos) != current) {
            ScrollBar.SetScrollPos(static_cast<int>(pos), TRUE);
            FirstShown = ScrollBar.GetScrollPos() * 2;
            FillThumbnails(true);
        }
        break;
    case SB_TOP:
        moveTo(minPos);
        break;
    case SB_BOTTOM:
        moveTo(maxPos);
        break;
    case SB_ENDSCROLL:
        if (ScrollPending == 1) {
            FirstShown = ScrollBar.GetScrollPos() * 2;
            ScrollPending = 0;
            FillThumbnails(true);
        }
        break;
    default:
        break;
    }
}

void CZpPartsDlg::RemoveChosenPart() {
    const auto at = static_cast<size_t>(ChosenIndex);
    PartPaths.erase(PartPaths.begin() + static_cast<std::ptrdiff_t>(at));
    PartNames.erase(PartNames.begin() + static_cast<std::ptrdiff_t>(at));
    PartWidths.erase(PartWidths.begin() + static_cast<std::ptrdiff_t>(at));
    PartHeights.erase(PartHeights.begin() + static_cast<std::ptrdiff_t>(at));
    --PartCount;
    FirstShown = 0;
    ApplyScrollRule();
    EnableChoiceButtons(FALSE);
    ChosenIndex = -1;
    FillThumbnails(true);
}

void CZpPartsDlg::OnDeletePart() {
    if (ChosenIndex < 0 || ChosenIndex >= PartCount) {
        return;
    }
    // The question names the part that is deleted, whichever button shows it now.
    CString question;
    question.Format("    %s '%s' ?                               ", Utf8("删除部件图").GetString(),
                    PartNames[static_cast<size_t>(ChosenIndex)].GetString());
    if (MessageBox(question, Utf8("操作提示"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    const CString& path = PartPaths[static_cast<size_t>(ChosenIndex)];
    CFileStatus status;
    if (CFile::GetStatus(path, status) && !DeleteFile(path)) {
        return;
    }
    RemoveChosenPart();
}

void CZpPartsDlg::OnMovePart() {
    const CString folder = SelectedFolder();
    if (FolderList.GetCurSel() == LB_ERR || ChosenIndex < 0 || ChosenIndex >= PartCount) {
        return;
    }
    CZpMoveFileDlg move(this);
    move.CurrentFolder = folder;
    if (move.DoModal() != IDOK) {
        return;
    }
    const CString target = LibraryFolder() + "/" + move.TargetFolder + "/" +
                           PartNames[static_cast<size_t>(ChosenIndex)] + ".par";
    if (!MoveFile(PartPaths[static_cast<size_t>(ChosenIndex)], target)) {
        MessageBox(Utf8("移动文件失败."));
        return;
    }
    RemoveChosenPart();
}

void CZpPartsDlg::OnNewFolder() {
    CZpPartsNameDlg name(this);
    name.PartNaming = 0;
    if (name.DoModal() != IDOK) {
        return;
    }
    if (!CreateDirectory(LibraryFolder() + "/" + name.NewName)) {
        AfxMessageBox(Utf8("创建文件夹错误."));
        return;
    }
    FolderList.AddString(name.NewName);
}

void CZpPartsDlg::OnDeleteFolder() {
    if (FolderList.GetCurSel() == LB_ERR) {
        return;
    }
    const CString folder = SelectedFolder();
    CString question;
    question.Format(Utf8("是否删除 %s 及 %s 下的所有文件? "), folder.GetString(), folder.GetString());
    if (AfxMessageBox(question, MB_OKCANCEL) != IDOK) {
        return;
    }
    const CString path = LibraryFolder() + "/" + folder;
    if (!DeleteFolderTree(path)) {
        return;
    }
    RemoveDirectory(path);
    FolderList.DeleteString(static_cast<UINT>(FolderList.GetCurSel()));
    if (FolderList.GetCount() > 0) {
        FolderList.SetCurSel(0);
    }
    OnFolderChange();
}

HBRUSH CZpPartsDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (ctlColor == CTLCOLOR_STATIC && id != static_cast<int>(IDC_EXPLODE) &&
        id != static_cast<int>(IDC_PLACE_GROUP)) {
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(StaticBrush->GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
}
