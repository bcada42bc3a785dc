#include "app/shell/velmoraApp.h"

#include "app/dialogs/PageSetupDialogs.h"
#include "app/shell/NewDocumentSettings.h"

#include "Delvane.h"
#include "app/dialogs/DialogResources.h"
#include "app/shell/ComboBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Recovery.h"
#include "app/shell/Resources.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <vector>

CString ProgramFolder;
CFont GuiFont;
BYTE GuiFontCreated = 0;
CMemFile GlobalClipboard(1024);
CString NewDocumentTitle;
int NewDocumentFromDialog = 0;

CString ProgramFolderFromPath(const CString& modulePath) {
    // Linux keeps the path's case: lower-casing it would name another folder.
    int slash = modulePath.ReverseFind('/');
    return slash >= 0 ? modulePath.Left(slash + 1) : CString("./");
}

BEGIN_MESSAGE_MAP(CvelmoraApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CvelmoraApp::OnAppAbout)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CvelmoraApp::CvelmoraApp() {
    RegisterVelmoraResources();
}

namespace {
int Report(const char* utf8) {
    return AfxMessageBox(GbkFromUtf8(utf8), MB_OK);
}

bool IsFolder(const CString& path) {
    DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

BOOL CvelmoraApp::PrepareFolders() {
    CString temp = ProgramFolder + "temp";
    if (IsFolder(temp)) {
        CFileFind finder;
        BOOL more = finder.FindFile(temp + "/undo.*");
        while (more) {
            more = finder.FindNextFile();
            if (!finder.IsDots() && !finder.IsDirectory()) {
                DeleteFile(finder.GetFilePath()); // one that cannot go is left
            }
        }
    } else if (!CreateDirectory(temp)) {
        Report("创建临时文件目录错误.");
        return FALSE;
    }
    if (!IsFolder(ProgramFolder + "map") && !CreateDirectory(ProgramFolder + "map")) {
        Report("创建图片文件目录错误.");
        return FALSE;
    }
    if (!IsFolder(ProgramFolder + "parts") && !CreateDirectory(ProgramFolder + "parts")) {
        Report("创建部件库文件目录错误.");
        return FALSE;
    }
    return TRUE;
}

BOOL CvelmoraApp::InitInstance() {
    if (!StartPlatform() || !PrepareFolders()) {
        return FALSE;
    }
    SetRegistryKey(GbkFromUtf8("Tamsvel专业软件"));
    LoadStdProfileSettings(10);
    if (!CreateDocumentFrame()) {
        return FALSE;
    }
    m_pMainWnd->DragAcceptFiles();

    CCommandLineInfo info;
    ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileNew) {
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
    }
    if (!ProcessShellCommand(info)) {
        return FALSE;
    }
    Zp7314();
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    RecoveryCopies::Start(*this);
    if (RecoveryCopies* copies = RecoveryCopies::Active()) {
        copies->OfferLeftCopies();
    }
    return TRUE;
}

BOOL CvelmoraApp::StartForCommandLine() {
    // No folders made, no settings read or written: a job writes nothing but its output.
    if (!StartPlatform() || !CreateDocumentFrame()) {
        return FALSE;
    }
    Zp7314();
    return TRUE;
}

BOOL CvelmoraApp::StartPlatform() {
    AfxInitCommonControls();
    CWinApp::InitInstance();
    BuildNamedColorTables();
    RegisterDialogResources();
    if (!AfxOleInit()) {
        Report("OLE 初始化失败。");
        return FALSE;
    }
    AfxEnableControlContainer();
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&GdiplusToken, &gdiplusInput, nullptr);

    GuiFontCreated = 0;
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    if (!stock) {
        stock = GetStockObject(SYSTEM_FONT);
    }
    LOGFONT lf{};
    CFont* stockFont = stock ? static_cast<CFont*>(CGdiObject::FromHandle(stock)) : nullptr;
    if (stockFont && stockFont->GetObject(sizeof lf, &lf) && GuiFont.CreateFontIndirect(&lf)) {
        GuiFontCreated = 1;
    }

    // The whole path, however deep the program is installed: a cut one would name another folder.
    CString path;
    for (DWORD size = 260;; size *= 2) {
        DWORD length = GetModuleFileName(nullptr, path.GetBuffer(static_cast<int>(size)), size);
        path.ReleaseBuffer(static_cast<int>(std::min(length, size - 1)));
        if (length == 0) {
            return FALSE;
        }
        if (length < size) {
            break;
        }
    }
    ProgramFolder = ProgramFolderFromPath(path);
    return TRUE;
}

BOOL CvelmoraApp::CreateDocumentFrame() {
    auto* docTemplate = new CMultiDocTemplate(IDR_ZPDTYPE, RUNTIME_CLASS(CvelmoraDoc),
                                              RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CvelmoraView));
    delete m_pDocManager;
    m_pDocManager = new CDocManagerEx;
    AddDocTemplate(docTemplate);

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        if (!frame->GetSafeHwnd()) {
            delete frame;
        }
        return FALSE;
    }
    m_pMainWnd = frame;
    return TRUE;
}

int CvelmoraApp::ExitInstance() {
    RecoveryCopies::Stop();
    if (GuiFontCreated) {
        GuiFont.DeleteObject();
        GuiFontCreated = 0;
    }
    Gdiplus::GdiplusShutdown(GdiplusToken);
    GdiplusToken = 0;
    return CWinApp::ExitInstance();
}

CDocument* CvelmoraApp::OpenDocumentFile(LPCTSTR fileName) {
    CDocument* doc = CWinApp::OpenDocumentFile(fileName);
    if (!doc) {
        Report("试图打开不同版本的图元文件,打开文件失败.");
    }
    return doc;
}

void CvelmoraApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CDocManagerEx::OnFileNew() {
    if (m_templateList.IsEmpty()) {
        CDocManager::OnFileNew(); // the framework's no-template message
        return;
    }
    CDocTemplate* docTemplate = m_templateList.GetHead();
    CZpNewFileDlg dialog;
    CString name;
    if (docTemplate->GetDocString(name, CDocTemplate::docName) && !name.IsEmpty()) {
        dialog.Title.Format("%s%d", name.GetString(), NewDocumentCount + 1);
    } else {
        AfxLoadString(AFX_IDS_UNTITLED, dialog.Title);
    }
    if (dialog.DoModal() != IDOK) {
        return;
    }
    NewDocumentTitle = dialog.Title;
    NewDocumentSettings.paper = dialog.PaperCode;
    NewDocumentSettings.orientation = dialog.Landscape ? 2 : 1;
    NewDocumentSettings.frame = dialog.Frame ? 1 : 0;
    NewDocumentSettings.marginTop = dialog.MarginTop;
    NewDocumentSettings.marginBottom = dialog.MarginBottom;
    NewDocumentSettings.marginLeft = dialog.MarginLeft;
    NewDocumentSettings.marginRight = dialog.MarginRight;
    NewDocumentFromDialog = 1;
    if (docTemplate->OpenDocumentFile(nullptr) != nullptr) {
        ++NewDocumentCount;
    }
    NewDocumentFromDialog = 0;
}

BOOL CDocManagerEx::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                     CDocTemplate* docTemplate) {
    // The proposal loses its extension; a name whose only "." leads keeps its text. Only a "." of
    // the file name counts: a dot in a folder name is no extension.
    CString proposal = fileName;
    int dot = proposal.ReverseFind('.');
    if (dot >= proposal.ReverseFind('/') + 2) {
        proposal = proposal.Left(dot);
    }
    CFileDialog dialog(openFileDialog, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags);
    CString title;
    AfxLoadString(titleId, title);
    dialog.m_ofn.strTitle = title;
    CString filter;
    CString defaultExt;
    if (docTemplate) {
        AppendTemplateFilter(docTemplate, filter, dialog.m_ofn, &defaultExt);
    } else {
        POSITION pos = GetFirstDocTemplatePosition();
        for (bool first = true; pos; first = false) {
            AppendTemplateFilter(GetNextDocTemplate(pos), filter, dialog.m_ofn,
                                 first ? &defaultExt : nullptr);
        }
    }
    AppendImageFilters(filter, openFileDialog);
    dialog.m_ofn.strFilter = filter;
    dialog.m_ofn.strInitialDir = ProgramFolder + "map/";
    dialog.m_ofn.strFile = proposal;
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    fileName = dialog.GetPathName();
    return TRUE;
}

namespace {
// Entries are name and pattern, each closed by a zero byte.
DWORD FilterEntryCount(const CString& filter) {
    DWORD zeros = 0;
    for (int i = 0; i < filter.GetLength(); ++i) {
        zeros += filter[i] == '\0';
    }
    return zeros / 2;
}

} // namespace

CString AnsiFromWide(const WCHAR* wide) {
    CString text;
    if (wide == nullptr) {
        return text;
    }
    int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0);
    if (size > 1) {
        char* buffer = text.GetBuffer(size);
        WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, size);
        text.ReleaseBuffer();
    }
    return text;
}

void AppendTemplateFilter(CDocTemplate* docTemplate, CString& filter, CFileDialog::OPENFILENAME& ofn,
                          CString* defaultExt) {
    CString ext, name;
    if (!docTemplate || !docTemplate->GetDocString(ext, CDocTemplate::filterExt) || ext.IsEmpty() ||
        !docTemplate->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty()) {
        return;
    }
    if (defaultExt) {
        *defaultExt = ext.Mid(1);
        ofn.strDefExt = *defaultExt;
        ofn.nFilterIndex = FilterEntryCount(filter) + 1;
    }
    filter += name;
    filter += '\0';
    filter += "*" + ext;
    filter += '\0';
}

void AppendImageFilters(CString& filter, BOOL allImages) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0) {
        return;
    }
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) {
        return;
    }
    CString everyImage;
    for (UINT i = 0; i < count; ++i) {
        CString description = AnsiFromWide(encoders[i].FormatDescription);
        CString extensions = AnsiFromWide(encoders[i].FilenameExtension);
        filter += description + " (" + extensions + " )";
        filter += '\0';
        filter += extensions;
        filter += '\0';
        if (!everyImage.IsEmpty()) {
            everyImage += ";";
        }
        everyImage += extensions;
    }
    if (allImages) {
        CString name;
        name.Format("All images (%s)", everyImage.GetString());
        filter += name;
        filter += '\0';
        filter += everyImage;
        filter += '\0';
    }
}

CHyperLink::CHyperLink() = default;

void CHyperLink::PreSubclassWindow() {
    CString text;
    GetWindowText(text);
    if (LinkUrl.IsEmpty()) {
        LinkUrl = text;
    }
    if (text.IsEmpty()) {
        LinkUrl = ProductWebAddress;
        SetWindowText(LinkUrl);
    }
    LOGFONT lf{};
    if (CFont* font = GetFont(); font && font->GetLogFont(&lf)) {
        lf.lfUnderline = (LinkFlags & 1) ? 1 : 0;
        LinkFont.DeleteObject();
        LinkFont.CreateFontIndirect(&lf);
        SetFont(&LinkFont, TRUE);
        FitLinkToText();
    } else {
        LinkFlags &= ~4u;
    }
    ApplyLook();
}

void CHyperLink::FitLinkToText() {
    if (!(LinkFlags & 4) || !GetParent()) {
        return;
    }
    CRect window;
    GetWindowRect(&window);
    GetParent()->ScreenToClient(&window);
    CRect client;
    GetClientRect(&client);
    const int extraX = window.Width() - client.Width(), extraY = window.Height() - client.Height();
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&LinkFont);
    const CSize extent = dc.GetTextExtent(text);
    dc.SelectObject(old);
    const DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE) {
        window.top += (window.Height() - extent.cy) / 2;
    }
    window.bottom = window.top + extent.cy;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        window.left += (window.Width() - extent.cx) / 2;
        break;
    case SS_RIGHT:
        window.left = window.right - extent.cx;
        break;
    default:
        break;
    }
    window.right = window.left + extent.cx;
    MoveWindow(window.left, window.top, window.Width() + extraX, window.Height() + extraY);
}

COLORREF CHyperLink::CurrentColor() const {
    if (LinkHover && (LinkFlags & 2)) {
        return RGB(255, 0, 0);
    }
    if ((LinkFlags & 0x40) || !LinkVisited) {
        return RGB(0, 0, 255);
    }
    return RGB(0, 128, 128);
}

void CHyperLink::ApplyLook() {
    CString text;
    GetWindowText(text);
    COLORREF c = CurrentColor();
    CString styled;
    styled.Format("<a style=\"color:#%02x%02x%02x;%s\">", GetRValue(c), GetGValue(c), GetBValue(c),
                  (LinkFlags & 1) ? "text-decoration:underline" : "text-decoration:none");
    // The text stays the address; the look is the label's rich text.
    SetRichLabel(this, styled + text + "</a>");
}

void CHyperLink::OpenLink() {
    ShellExecute(nullptr, "open", LinkUrl, nullptr, nullptr, SW_SHOW);
    ApplyLook();
}

void CHyperLink::OnLButtonDown(UINT, CPoint) {
    if (LinkFlags & 0x10) {
        SetFocus();
    }
    if (LinkFlags & 8) {
        OpenLink();
    }
    LinkVisited = 1;
    ApplyLook();
}

void CHyperLink::OnLButtonUp(UINT, CPoint) {
    if (LinkVisited == 1 && !(LinkFlags & 8)) {
        OpenLink();
    }
}

void CHyperLink::OnMouseMove(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (!LinkHover) {
        LinkHover = 1;
        SetCapture();
        ApplyLook();
    } else if (!client.PtInRect(point)) {
        LinkHover = 0;
        ReleaseCapture();
        ApplyLook();
    }
}

void CHyperLink::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_SPACE) {
        OpenLink();
        return;
    }
    CStatic::OnKeyDown(ch, repeat, flags);
}

void CHyperLink::OnSetFocus(CWnd*) {
    LinkVisited = 1;
    ApplyLook();
}

void CHyperLink::OnKillFocus(CWnd*) {
    LinkHover = 0;
    LinkVisited = 0;
    ApplyLook();
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT) {
    if (LinkFlags & 0x20) {
        return FALSE;
    }
    SetCursor(LoadStandardCursor(IDC_HAND));
    return TRUE;
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HYPERLINK, m_link);
}
