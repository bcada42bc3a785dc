// CWinApp (documents, recent files, profile settings through QSettings), the module states and the
// command line. Relies on the document manager (DocTemplates.cpp) and the message loop.
#include "platform/wnd/WinApp.h"

#include "platform/base/CodePage.h"
#include "platform/base/FullPath.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/MessageLoop.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

#include <algorithm>
#include <memory>

AFX_MODULE_STATE::AFX_MODULE_STATE(HINSTANCE instance)
    : m_hCurrentInstanceHandle(instance ? instance : this),
      m_hCurrentResourceHandle(m_hCurrentInstanceHandle) {}

AFX_MODULE_STATE* AfxGetAppModuleState() {
    static AFX_MODULE_STATE state;
    return &state;
}

namespace {
thread_local AFX_MODULE_STATE* currentModuleState = nullptr;

std::vector<CString>& CommandLine() {
    static std::vector<CString> arguments;
    return arguments;
}

QString& ProfileFolder() {
    static QString folder;
    return folder;
}

QString ToQt(LPCTSTR gbk) {
    return QString::fromStdString(Utf8FromGbk(std::string_view(gbk ? gbk : "")));
}
CString FromQt(const QString& text) {
    return GbkFromUtf8(text.toStdString());
}
} // namespace

AFX_MODULE_STATE* AfxGetModuleState() {
    return currentModuleState ? currentModuleState : AfxGetAppModuleState();
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* newState) : previous_(AfxGetModuleState()) {
    currentModuleState = newState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
    currentModuleState = previous_;
}

CWinApp* AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp;
}
HINSTANCE AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}
HINSTANCE AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}
void AfxSetResourceHandle(HINSTANCE instance) {
    AfxGetModuleState()->m_hCurrentResourceHandle = instance;
}
LPCTSTR AfxGetAppName() {
    return AfxGetModuleState()->m_lpszCurrentAppName;
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
    if (flag) {
        CString option(param);
        if (option.CompareNoCase("p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (option.CompareNoCase("pt") == 0) {
            m_nShellCommand = FilePrintTo;
        }
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        if (m_nShellCommand == FileNew) {
            m_nShellCommand = FileOpen;
        }
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
        m_strPrinterName = param;
    }
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName, AFX_MODULE_STATE* moduleState)
    : moduleState_(moduleState ? moduleState : AfxGetModuleState()) {
    if (appName) {
        appName_ = appName;
        m_pszAppName = appName_.GetString();
    }
    moduleState_->m_pCurrentWinApp = this;
    moduleState_->m_lpszCurrentAppName = m_pszAppName;
    m_hInstance = moduleState_->m_hCurrentInstanceHandle;
}

CWinApp::~CWinApp() {
    delete m_pRecentFileList;
    delete m_pDocManager;
    if (moduleState_->m_pCurrentWinApp == this) {
        moduleState_->m_pCurrentWinApp = nullptr;
        moduleState_->m_lpszCurrentAppName = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    if (!m_pszAppName) {
        // Without a name the title comes from the string resource, as the framework does.
        if (AfxLoadString(AFX_IDS_APP_TITLE, appName_)) {
            m_pszAppName = appName_.GetString();
            moduleState_->m_lpszCurrentAppName = m_pszAppName;
        }
    }
    return TRUE;
}

int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

int CWinApp::Run() {
    return RunMessageLoop(this);
}

BOOL CWinApp::OnIdle(LONG count) {
    if (count == 0) {
        UpdateWindowsCmdUI(m_pMainWnd);
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    return PreTranslateThroughWindows(msg);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR fileName) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(fileName) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR pathName) {
    if (m_pRecentFileList) {
        m_pRecentFileList->Add(pathName);
        m_pRecentFileList->WriteList();
    }
}

void CWinApp::SetRegistryKey(LPCTSTR registryKey) {
    registryKey_ = registryKey ? registryKey : "";
    m_pszRegistryKey = registryKey_.GetString();
    profileName_ = m_pszAppName ? m_pszAppName : "";
    m_pszProfileName = profileName_.GetString();
}

void CWinApp::LoadStdProfileSettings(UINT maxMru) {
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (maxMru > 0) {
        m_pRecentFileList =
            new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(std::min(maxMru, 16u)));
        m_pRecentFileList->ReadList();
    }
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList) {
        m_pRecentFileList->WriteList();
    }
}

namespace {
// The profile of an application: <config>/<registry key>/<profile name>.ini, the same key names as
// the registry would hold.
std::unique_ptr<QSettings> OpenProfile(const CWinApp& app) {
    QString organisation = ToQt(app.m_pszRegistryKey ? app.m_pszRegistryKey : "");
    QString name =
        ToQt(app.m_pszProfileName ? app.m_pszProfileName : (app.m_pszAppName ? app.m_pszAppName : "velmora"));
    if (organisation.isEmpty()) {
        organisation = name;
    }
    if (!ProfileFolder().isEmpty()) {
        return std::make_unique<QSettings>(ProfileFolder() + "/" + organisation + "/" + name + ".ini",
                                           QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation, name);
}

QString ProfileKey(LPCTSTR section, LPCTSTR entry) {
    return ToQt(section) + "/" + ToQt(entry);
}
} // namespace

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
    auto settings = OpenProfile(*this);
    QVariant value = settings->value(ProfileKey(section, entry));
    if (!value.isValid()) {
        return CString(defaultValue ? defaultValue : "");
    }
    return FromQt(value.toString());
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
    auto settings = OpenProfile(*this);
    if (!entry) {
        settings->remove(ToQt(section));
    } else if (!value) {
        settings->remove(ProfileKey(section, entry));
    } else {
        settings->setValue(ProfileKey(section, entry), ToQt(value));
    }
    settings->sync();
    return settings->status() == QSettings::NoError;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
    auto settings = OpenProfile(*this);
    bool ok = false;
    int value = settings->value(ProfileKey(section, entry)).toInt(&ok);
    return static_cast<UINT>(ok ? value : defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
    auto settings = OpenProfile(*this);
    settings->setValue(ProfileKey(section, entry), value);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    if (!m_pDocManager) {
        m_pDocManager = new CDocManager;
    }
    m_pDocManager->AddDocTemplate(docTemplate);
}

BOOL CWinApp::SaveAllModified() {
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
    if (m_pDocManager) {
        m_pDocManager->CloseAllDocuments(endSession);
    }
}

void AfxSetCommandLine(const std::vector<CString>& arguments) {
    CommandLine() = arguments;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    const auto& arguments = CommandLine();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const CString& a = arguments[i];
        // "/" starts a path here, never a switch: only "-" does.
        bool flag = a.GetLength() > 1 && a[0] == '-';
        bool last = i + 1 == arguments.size();
        info.ParseParam(flag ? a.GetString() + 1 : a.GetString(), flag, last);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        CDocument* doc = OpenDocumentFile(info.m_strFileName);
        if (!doc) {
            return FALSE;
        }
        POSITION pos = doc->GetFirstViewPosition();
        if (CView* view = doc->GetNextView(pos)) {
            view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        }
        doc->OnCloseDocument();
        // Printing from the command line ends the program once the job is out.
        return FALSE;
    }
    default:
        return TRUE;
    }
}

void CWinApp::OnFileNew() {
    if (m_pDocManager) {
        m_pDocManager->OnFileNew();
    }
}

void CWinApp::OnFileOpen() {
    if (m_pDocManager) {
        m_pDocManager->OnFileOpen();
    }
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    }
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
    if (!m_pRecentFileList) {
        return FALSE;
    }
    int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetSize()) {
        return FALSE;
    }
    CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) {
        m_pRecentFileList->Remove(index);
        m_pRecentFileList->WriteList();
    }
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
    if (m_pRecentFileList) {
        m_pRecentFileList->UpdateMenu(cmdUI);
    } else {
        cmdUI->Enable(FALSE);
    }
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    // The recent files are the framework's own commands, whoever maps File New and Open.
    if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16 && m_pRecentFileList) {
        if (nCode == CN_UPDATE_COMMAND_UI) {
            if (nID != ID_FILE_MRU_FILE1) {
                return FALSE;
            }
            OnUpdateRecentFileMenu(static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return static_cast<int>(nID - ID_FILE_MRU_FILE1) < m_pRecentFileList->GetSize();
            }
            return OnOpenRecentFile(nID);
        }
    }
    return FALSE;
}

CRecentFileList::CRecentFileList(UINT start, LPCTSTR section, LPCTSTR entryFormat, int size)
    : m_nSize(size), m_nStart(start), m_strSectionName(section), m_strEntryFormat(entryFormat) {}

void CRecentFileList::Add(LPCTSTR pathName) {
    CString path = AfxFullPath(pathName);
    auto same = [&](const CString& p) { return AfxComparePath(p, path); };
    paths_.erase(std::remove_if(paths_.begin(), paths_.end(), same), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (static_cast<int>(paths_.size()) > m_nSize) {
        paths_.resize(static_cast<size_t>(m_nSize));
    }
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetSize()) {
        paths_.erase(paths_.begin() + index);
    }
}

void CRecentFileList::ReadList() {
    CWinApp* app = AfxGetApp();
    paths_.clear();
    if (!app) {
        return;
    }
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        CString path = app->GetProfileString(m_strSectionName, entry);
        if (!path.IsEmpty()) {
            paths_.push_back(path);
        }
    }
}

void CRecentFileList::WriteList() {
    CWinApp* app = AfxGetApp();
    if (!app) {
        return;
    }
    // The section anew in one write of the profile: a write an entry rewrote the file as many times
    // on every open of a document.
    auto settings = OpenProfile(*app);
    settings->remove(ToQt(m_strSectionName));
    for (int i = 0; i < GetSize(); ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        settings->setValue(ProfileKey(m_strSectionName, entry), ToQt(paths_[static_cast<size_t>(i)]));
    }
    settings->sync();
}

void CRecentFileList::UpdateMenu(CCmdUI* cmdUI) {
    UpdateRecentFileMenu(*this, cmdUI);
}

void AfxSetProfileFolder(LPCTSTR folder) {
    ProfileFolder() = ToQt(folder);
}

BOOL AfxOleInit() {
    return TRUE;
}
void AfxEnableControlContainer() {}
BOOL AfxInitCommonControls() {
    return TRUE;
}
