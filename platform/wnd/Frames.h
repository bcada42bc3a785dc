#pragma once
// Frames, MDI, control bars (tool bars, status bar, dock bars).

#include "platform/base/Files.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/Wnd.h"

#include <memory>
#include <utility>
#include <vector>

class CView;
class CDocument;
class CDocTemplate;
class CMDIChildWnd;
class CControlBar;
class CToolBar;
class CStatusBar;
class CDockBar;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual CView* GetActiveView() const { return activeView_; }
    virtual void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    // The frame's menu, shown in its menu bar (the main frame's) or handed to the main frame while
    // the frame is active (an MDI child's).
    void SetMenu(HMENU menu);
    HMENU GetFrameMenu() const { return m_hMenuDefault; }
    HMENU m_hMenuDefault = nullptr;
    const ACCEL* m_hAccelTable = nullptr;
    size_t m_nAccelCount = 0;

    void SetMessageText(LPCTSTR text);
    void SetMessageText(UINT id);
    CWnd* GetMessageBar();
    void EnableDocking(DWORD dockStyle);
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void AddControlBar(CControlBar* bar);

    void RemoveControlBar(CControlBar* bar);
    // The dock bar of a side (AFX_IDW_DOCKBAR_TOP ...), null when the frame has none there.
    CDockBar* GetDockBar(UINT id) const;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Runs the command unless its update handler disables it right now.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void PostNcDestroy() override;
    void OnClose() override;
    void OnDestroy() override;
    void OnDropFiles(HDROP drop) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    QWidget* GetClientWidget() const override;

    // Idle-time update of the frame's tool bars and status bar.
    virtual void OnUpdateFrameMenuAndBars();
    // Update of a popup's items before it opens: enable, check and text through the routing;
    // commands that no target handles are disabled.
    virtual void OnInitMenuPopup(CMenu* popup);
    // Translates a key message through an accelerator table into a command.
    BOOL TranslateAccelerator(MSG* msg, const ACCEL* table, size_t count);

    CString m_strTitle;
    const std::vector<CControlBar*>& GetControlBars() const { return controlBars_; }
    void OnUpdateKeyIndicator(CCmdUI* cmdUI);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    CView* activeView_ = nullptr;
    std::unique_ptr<CMenu> menu_;
    std::vector<CControlBar*> controlBars_;
    DWORD frameStyle_ = 0;
    // The docked bars with the tool-bar area each went to.
    std::vector<std::pair<CControlBar*, int>> dockedBars_;
    CCreateContext* pendingContext_ = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDICascade();
    void MDITile(int how = 0);
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void OnUpdateFrameMenuAndBars() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void OnClose() override;
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    // The menu in the menu bar now: the active child's, or the frame's own.
    HMENU GetShownMenu() const;

    void OnWindowCascade();
    void OnWindowTile();
    // Activates the next document window in creation order (or the one before), wrapping round.
    void MDINext(BOOL previous = FALSE);
    void OnInitMenuPopup(CMenu* popup) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The Window menu's list of document windows: their command ids and how many it shows.
    static constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
    static constexpr size_t MaxListedWindows = 64;

    // The framework's: the children in creation order.
    std::vector<CMDIChildWnd*> GetChildren() const;
    // Shows the menu of the active child, or the frame's own when none is active.
    void UpdateMenuForActiveChild();
    void ChildCreated(CMDIChildWnd* child);
    void ChildActivated(CMDIChildWnd* child);
    void ChildGone(CMDIChildWnd* child);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    std::vector<CMDIChildWnd*> children_;
    CMDIChildWnd* activeChild_ = nullptr;
    HMENU shownMenu_ = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    using CFrameWnd::Create;
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName,
                        DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = RECT{},
                        CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) override;
    CMDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    void MDIActivate();
    void MDIDestroy();
    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    BOOL DestroyWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    virtual void OnChildActivate();
    void OnClose() override;
    QWidget* GetClientWidget() const override;

    // The menu shown in the main frame while this child is active (its template's).
    HMENU m_hMenuShared = nullptr;
    const ACCEL* m_hAccelShared = nullptr;
    size_t m_nAccelSharedCount = 0;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    CMDIFrameWnd* mdiFrame_ = nullptr;
};

// Control-bar styles and docking sides.
enum : DWORD {
    CBRS_ALIGN_LEFT = 0x1000,
    CBRS_ALIGN_TOP = 0x2000,
    CBRS_ALIGN_RIGHT = 0x4000,
    CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000,
    CBRS_LEFT = CBRS_ALIGN_LEFT,
    CBRS_TOP = CBRS_ALIGN_TOP,
    CBRS_RIGHT = CBRS_ALIGN_RIGHT,
    CBRS_BOTTOM = CBRS_ALIGN_BOTTOM,
    CBRS_GRIPPER = 0x00400000,
    CBRS_TOOLTIPS = 0x0010,
    CBRS_FLYBY = 0x0020,
    CBRS_SIZE_DYNAMIC = 0x0040,
    CBRS_BORDER_ANY = 0x0F00,
    TBSTYLE_FLAT = 0x0800,
    TBSTYLE_TRANSPARENT = 0x8000,
};
enum : UINT {
    AFX_IDW_DOCKBAR_TOP = 0xE81B,
    AFX_IDW_DOCKBAR_LEFT = 0xE81C,
    AFX_IDW_DOCKBAR_RIGHT = 0xE81D,
    AFX_IDW_DOCKBAR_BOTTOM = 0xE81E,
};

// A path shortened for a menu to at most maxLength bytes: "/first/.../last/file", or the file
// name alone when even that is too long.
CString AbbreviatePath(const CString& path, int maxLength);
constexpr int RecentFileDisplayLength = 30;

class CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;
    BOOL DestroyWindow() override;
    DWORD GetBarStyle() const { return barStyle_; }
    void SetBarStyle(DWORD style) { barStyle_ = style; }
    void EnableDocking(DWORD style) { dockStyle_ = style; }
    DWORD GetDockStyle() const { return dockStyle_; }
    // Idle-time update of the bar's items through the frame's command routing.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
    // Notifications of the bar's own controls that the bar does not handle go on to the frame
    // that owns it, whose routing hands them to the active view.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The idle update of the controls placed on the bar, by their ids.
    void UpdateBarControls(CFrameWnd* target);

public:
protected:
    DWORD barStyle_ = 0;
    DWORD dockStyle_ = 0;
};

// A tool bar from a C++ table: one command id per button (0 for a separator) and a button
// image per command, drawn by the program.
class CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;

    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, RECT borders = RECT{},
                  UINT id = AFX_IDW_TOOLBAR);
    using CControlBar::Create;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // Loads the tool bar resource `id` (registered with AfxRegisterToolBarResource).
    BOOL LoadToolBar(UINT id);
    BOOL SetButtons(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(buttons_.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void GetItemRect(int index, LPRECT rect) const;
    // For a separator `image` is its width in pixels (0: the ordinary narrow separator); a wide
    // separator is the slot a control of the bar is placed on (GetItemRect).
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    UINT GetButtonStyle(int index) const;
    // TBBS_DROPDOWN gives the button an arrow whose click sends the frame TBN_DROPDOWN.
    void SetButtonStyle(int index, UINT style);
    // Answers TB_GETRECT (wParam the command id, lParam the RECT*): the button's rectangle in the
    // bar's client coordinates; FALSE for an unknown id.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enabled and checked states as the last idle update left them.
    BOOL IsButtonEnabled(UINT id) const;
    BOOL IsButtonChecked(UINT id) const;
    // Presses a button as a click does: sends its command to the owning frame.
    void PressButton(UINT id);
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    SIZE GetButtonSize() const { return buttonSize_; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    struct Button;
    void Rebuild();
    void SendDropDown(UINT id);
    std::vector<std::unique_ptr<Button>> buttons_;
    SIZE buttonSize_{23, 22};
    UINT resourceId_ = 0;
    HINSTANCE resourceModule_ = nullptr;
};

enum : UINT { TBBS_BUTTON = 0x00, TBBS_SEPARATOR = 0x01, TBBS_CHECKBOX = 0x02, TBBS_DROPDOWN = 0x80 };

// The tool bar's message and notification of drop-down buttons.
enum : UINT { TB_GETRECT = WM_USER + 51 };
constexpr UINT TBN_DROPDOWN = static_cast<UINT>(-710);
struct NMTOOLBAR {
    NMHDR hdr;
    int iItem = 0; // the command id of the button
    RECT rcButton{};
};

// A tool-bar resource: the image size and the button ids; each image is drawn by `draw`
// (a 32-bit ARGB pixel buffer of width x height, row by row) for the button's command id.
using ToolBarImagePainter = void (*)(UINT id, uint32_t* pixels, int width, int height);
void AfxRegisterToolBarResource(HINSTANCE module, UINT id, int imageWidth, int imageHeight, const UINT* ids,
                                size_t count, ToolBarImagePainter draw);

enum : UINT {
    SBPS_NORMAL = 0x0000,
    SBPS_NOBORDERS = 0x0100,
    SBPS_POPOUT = 0x0200,
    SBPS_DISABLED = 0x04000000,
    SBPS_STRETCH = 0x08000000
};

class CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;
    using CControlBar::Create;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id; ID_SEPARATOR is the stretching message pane, other ids take their string
    // resource as the pane's text and width.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(panes_.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void GetItemRect(int index, LPRECT rect) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    // Enabled by the idle update; a disabled pane shows no text.
    void SetPaneEnabled(int index, BOOL enabled);
    BOOL IsPaneEnabled(int index) const;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // Whether a pane with borders is framed raised rather than sunken; the framework raises the
    // pop-out panes.
    virtual BOOL IsPaneRaised(int index) const;

private:
    struct Pane;
    void Rebuild();
    void ApplyPaneStyle(Pane& pane);
    std::vector<std::unique_ptr<Pane>> panes_;
};

// The frame's docking area on one side. Layout is the frame's own (Qt's tool-bar areas).
// The dock bar of one side of a frame: its id names the side (AFX_IDW_DOCKBAR_TOP ...). Bars
// docked on that side go into it, each on a row of its own unless a rectangle places it. A dock
// bar deletes itself with its window, as the frame made it with new.
class CDockBar : public CControlBar {
public:
    explicit CDockBar(BOOL floating = FALSE);
    using CControlBar::Create;
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    void PostNcDestroy() override;
    BOOL m_bFloating;
    BOOL m_bAutoDelete = TRUE;
};

// What the framework throws when a window resource cannot be made.
class CResourceException : public CException {};
[[noreturn]] void AfxThrowResourceException();

// What the framework throws when a caller hands it an argument outside what it holds.
class CInvalidArgException : public CException {};
[[noreturn]] void AfxThrowInvalidArgException();

// Calls update handlers of a frame's descendants and bars; the message loop calls it at idle.
void AfxUpdateFrameCmdUI(CFrameWnd* frame);
