#pragma once
// The application object, module states and the command line.
//
// Module states: every module (the program, the engine library) that has its own application
// object and resources owns one AFX_MODULE_STATE. The thread's current state starts as the
// program's (AfxGetAppModuleState); AFX_MAINTAIN_STATE2 switches to another module's state for a
// scope and restores the previous one on every exit, exceptions included. AfxGetApp,
// AfxGetResourceHandle and AfxGetInstanceHandle answer from the current state.
//
// A CWinApp registers itself with the module state passed to its constructor, or with the
// current state when none is passed. The engine passes its own state, so its application object,
// constructed when the library loads (before the program's), never becomes the program's.

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/wnd/CmdTarget.h"

#include <memory>
#include <vector>

class CWinApp;
class CWnd;
class CDocManager;
class CDocTemplate;
class CDocument;
class CRecentFileList;
struct MSG;

struct AFX_MODULE_STATE {
    // A module is known by its instance handle; without one, the state's own address serves,
    // which is unique and never null.
    explicit AFX_MODULE_STATE(HINSTANCE instance = nullptr);

    CWinApp* m_pCurrentWinApp = nullptr;
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    const char* m_lpszCurrentAppName = nullptr;
};

AFX_MODULE_STATE* AfxGetAppModuleState();
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* newState);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* previous_;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxGetInstanceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    virtual ~CCommandLineInfo() = default;
    // One argument as the framework's parser sees it: flags start with "-" ("/" starts a path here).
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr, AFX_MODULE_STATE* moduleState = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; returns the exit code of ExitInstance.
    virtual int Run();
    // Idle-time work between messages; the framework's updates of menus, tool bars and status
    // panes run at count 0. TRUE asks for more idle time.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);

    virtual CDocument* OpenDocumentFile(LPCTSTR fileName);
    virtual void AddToRecentFileList(LPCTSTR pathName);

    void SetRegistryKey(LPCTSTR registryKey);
    void LoadStdProfileSettings(UINT maxMru = 4);
    void SaveStdProfileSettings();

    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);

    void AddDocTemplate(CDocTemplate* docTemplate);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    // Arguments come from AfxWinMain (or AfxSetCommandLine in tests), without the program name.
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    // The command handlers of the framework that applications map to their ids.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    BOOL OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* cmdUI);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = 1;
    CDocManager* m_pDocManager = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    AFX_MODULE_STATE* moduleState_;
    CString appName_;
    CString registryKey_;
    CString profileName_;
};

// The recent-file list: up to 16 paths, most recent first, kept in the profile section
// "Recent File List" as File1, File2, ...; its menu items use ids from ID_FILE_MRU_FILE1 on.
class CRecentFileList {
public:
    CRecentFileList(UINT start, LPCTSTR section, LPCTSTR entryFormat, int size);
    void Add(LPCTSTR pathName);
    void Remove(int index);
    int GetSize() const { return static_cast<int>(paths_.size()); }
    const CString& operator[](int index) const { return paths_[static_cast<size_t>(index)]; }
    void ReadList();
    void WriteList();
    // Fills the menu of cmdUI from its position with one item per file ("&1 path"), or leaves
    // the item disabled with its own text when the list is empty.
    void UpdateMenu(CCmdUI* cmdUI);

    int m_nSize;
    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;

private:
    std::vector<CString> paths_;
};

// Program entry of the framework: builds the window system, runs InitInstance, the message loop
// and ExitInstance of the current application object. argv[0] is the program path.
int AfxWinMain(int argc, char** argv);
// For tests: the arguments that ParseCommandLine reads, program name excluded.
void AfxSetCommandLine(const std::vector<CString>& arguments);
// Makes sure the window system exists (tests that build windows without AfxWinMain).
void AfxWinInit();
// The window system on the offscreen platform, whatever display there is, with Qt's own notices
// kept off standard error: for a job run from the command line.
void AfxWinInitWithoutDisplay();
// Ends the window system made by AfxWinInit or AfxWinMain; before main returns.
void AfxWinTerm();
// Processes pending window-system events and runs one idle update pass.
void AfxPumpMessages();

// Ends the message loop once the current event is handled.
void AfxPostQuitMessage(int code);

BOOL AfxOleInit();
void AfxEnableControlContainer();
BOOL AfxInitCommonControls();

// The profile (QSettings, INI format) lives under this folder instead of the user's config folder;
// for tests. An empty folder returns to the default.
void AfxSetProfileFolder(LPCTSTR folder);
