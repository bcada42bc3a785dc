#include "platform/wnd/Frames.h"

#include "platform/wnd/DocView.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include <functional>
#include <map>

namespace {
// A menu item's idle update: states go into the menu data, which the menu bar shows.
class MenuCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int check) override {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetText(LPCTSTR text) override {
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), m_nID,
                            text);
    }
};

QMainWindow* MainWindowOf(const CWnd* wnd) {
    return qobject_cast<QMainWindow*>(wnd->GetWidget());
}

// The widget of a frame: a main window whose central widget holds the view (or the MDI area).
class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(QWidget* parent) : QMainWindow(parent) {
        auto* client = new QWidget(this);
        auto* layout = new QVBoxLayout(client);
        layout->setContentsMargins(0, 0, 0, 0);
        setCentralWidget(client);
    }
};

struct ToolBarResource {
    int width = 16;
    int height = 15;
    std::vector<UINT> ids;
    ToolBarImagePainter draw = nullptr;
};

std::map<std::pair<HINSTANCE, UINT>, ToolBarResource>& ToolBarResources() {
    static std::map<std::pair<HINSTANCE, UINT>, ToolBarResource> resources;
    return resources;
}

void FillQMenuFromData(QMenu* target, CFrameWnd* frame, HMENU menu);

// Runs the idle updates of one popup's items through the frame's routing.
void UpdatePopup(CFrameWnd* frame, CMenu* popup) {
    CCmdTarget* target = frame;
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame)) {
        target = mdi;
    }
    int count = popup->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        UINT id = popup->GetMenuItemID(i);
        if (id == 0 || id == static_cast<UINT>(-1)) {
            if (id == static_cast<UINT>(-1)) {
                UpdatePopup(frame, popup->GetSubMenu(i));
            }
            continue;
        }
        MenuCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pMenu = popup;
        ui.DoUpdate(target, TRUE);
        // The recent-file list may have replaced its one item by several.
        int now = popup->GetMenuItemCount();
        if (now != count) {
            i += now - count;
            count = now;
        }
    }
}

void FillQMenuFromData(QMenu* target, CFrameWnd* frame, HMENU menu) {
    target->clear();
    ForEachMenuItem(menu, [&](const MenuItemView& item) {
        if (item.flags & MF_SEPARATOR) {
            target->addSeparator();
            return;
        }
        if (item.popup) {
            QMenu* sub = target->addMenu(MenuTextToQt(*item.text));
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            FillQMenuFromData(sub, frame, item.popup);
            return;
        }
        QAction* action = target->addAction(MenuTextToQt(*item.text));
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        action->setCheckable(item.flags & MF_CHECKED);
        action->setChecked(item.flags & MF_CHECKED);
        UINT id = item.id;
        QObject::connect(action, &QAction::triggered, [frame, id] { frame->SendMessage(WM_COMMAND, id, 0); });
        // The status bar prompts for the item under the pointer, from the command's string.
        QObject::connect(action, &QAction::hovered, [frame, id] { frame->SetMessageText(id); });
    });
}
} // namespace

CString AbbreviatePath(const CString& path, int maxLength) {
    if (path.GetLength() <= maxLength) {
        return path;
    }
    // The first folder and the file name stay; folders are dropped from the middle until the
    // rest fits, the last ones kept longest. The cuts fall on "/", never inside a character.
    std::vector<CString> parts;
    int start = path.Left(1) == "/" ? 1 : 0;
    for (int slash; (slash = path.Find('/', start)) >= 0; start = slash + 1) {
        parts.push_back(path.Mid(start, slash - start));
    }
    const CString file = path.Mid(start);
    const CString root = path.Left(1) == "/" ? CString("/") : CString();
    if (parts.empty()) {
        return file;
    }
    const CString head = root + parts.front() + "/...";
    CString tail = "/" + file;
    if (head.GetLength() + tail.GetLength() > maxLength) {
        return file;
    }
    for (size_t i = parts.size() - 1; i >= 1; --i) {
        CString longer = "/" + parts[i] + tail;
        if (head.GetLength() + longer.GetLength() > maxLength) {
            break;
        }
        tail = longer;
    }
    return head + tail;
}

void UpdateRecentFileMenu(CRecentFileList& list, CCmdUI* cmdUI) {
    CMenu* menu = cmdUI->m_pMenu;
    if (!menu) {
        cmdUI->Enable(list.GetSize() > 0);
        return;
    }
    // Drop the items of the previous pass (all but the first), then show one item per file.
    CString placeholder;
    menu->GetMenuString(cmdUI->m_nIndex, placeholder, MF_BYPOSITION);
    for (int i = 1; i < list.m_nSize; ++i) {
        menu->DeleteMenu(ID_FILE_MRU_FILE1 + static_cast<UINT>(i), MF_BYCOMMAND);
    }
    if (list.GetSize() == 0) {
        if (placeholder.Left(1) == "&" && placeholder.GetLength() > 3 && placeholder[2] == ' ') {
            placeholder = GbkFromUtf8("最近文件");
        }
        menu->ModifyMenu(cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                         placeholder);
        return;
    }
    for (int i = 0; i < list.GetSize(); ++i) {
        // Entries 1 to 9 take their digit as the mnemonic, the tenth "1&0"; later ones have none.
        CString name = AbbreviatePath(list[i], RecentFileDisplayLength);
        name.Replace("&", "&&");
        CString text;
        if (i < 9) {
            text.Format("&%d %s", i + 1, name.GetString());
        } else if (i == 9) {
            text.Format("1&0 %s", name.GetString());
        } else {
            text.Format("%d %s", i + 1, name.GetString());
        }
        UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        if (i == 0) {
            menu->ModifyMenu(cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING, id, text);
        } else {
            menu->InsertMenu(cmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, id, text);
        }
    }
}

// ---- CFrameWnd -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

// Lit while the lock is on. Qt does not tell the state of the lock keys, so here the panes stay
// blank rather than claim a state nobody knows.
void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* cmdUI) {
    const int key = cmdUI->m_nID == ID_INDICATOR_CAPS  ? VK_CAPITAL
                    : cmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                       : VK_SCROLL;
    cmdUI->Enable((GetKeyState(key) & 1) != 0);
}

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

QWidget* CFrameWnd::CreateWidget(QWidget* parent) {
    return new FrameWidget(parent);
}

QWidget* CFrameWnd::GetClientWidget() const {
    QMainWindow* window = MainWindowOf(this);
    return window ? window->centralWidget() : CWnd::GetClientWidget();
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    CString title;
    AfxLoadString(resourceId, title);
    m_strTitle = title;
    frameStyle_ = style;
    menu_ = std::make_unique<CMenu>();
    if (menu_->LoadMenu(resourceId)) {
        m_hMenuDefault = menu_->GetSafeHmenu();
    }
    m_hAccelTable = AfxFindAccelerators(resourceId, &m_nAccelCount);
    pendingContext_ = context;
    BOOL created =
        CWnd::Create(nullptr, title, style & ~WS_VISIBLE, RECT{0, 0, 1024, 768}, parent, resourceId, context);
    pendingContext_ = nullptr;
    if (!created) {
        return FALSE;
    }
    SetMenu(m_hMenuDefault);
    if (HICON icon = AfxLoadIcon(resourceId)) {
        SetIcon(icon, TRUE);
    }
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

// Every dropped file is opened, as File Open would open it.
void CFrameWnd::OnDropFiles(HDROP drop) {
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    std::vector<CString> paths;
    for (UINT i = 0; i < count; ++i) {
        CString path;
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        DragQueryFile(drop, i, path.GetBuffer(static_cast<int>(length) + 1), length + 1);
        path.ReleaseBuffer(static_cast<int>(length));
        paths.push_back(path);
    }
    DragFinish(drop);
    CWinApp* app = AfxGetApp();
    for (const CString& path : paths) {
        if (app) {
            app->OpenDocumentFile(path);
        }
    }
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    return OnCreateClient(cs, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass) {
        return CreateView(context) != nullptr;
    }
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, id, context)) {
        // A view that failed to create deletes itself in PostNcDestroy only when it got a window.
        return nullptr;
    }
    if (QWidget* client = GetClientWidget(); client && client->layout()) {
        client->layout()->addWidget(view->GetWidget());
    }
    if (auto* v = dynamic_cast<CView*>(view); v && !activeView_) {
        activeView_ = v;
    }
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = activeView_;
    activeView_ = view;
    if (notify && old != view) {
        if (old) {
            old->OnActivateView(FALSE, view, old);
        }
        if (view) {
            view->OnActivateView(TRUE, view, old);
        }
    }
}

// A frame that becomes the active window re-activates the view that has the input: the active view
// of its active frame (a document window's, for the main frame of many).
void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CWnd::OnActivate(state, other, minimized);
    CFrameWnd* frame = GetActiveFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    if (view && state != WA_INACTIVE && !minimized) {
        view->OnActivateView(TRUE, view, view);
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    return activeView_ ? activeView_->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    if (GetWidget()) {
        GetWidget()->raise();
        GetWidget()->activateWindow();
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CString text = m_strTitle;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && (frameStyle_ & FWS_ADDTOTITLE) && doc) {
        text = text.IsEmpty() ? doc->GetTitle() : text + " - " + doc->GetTitle();
    }
    SetWindowText(text);
}

void CFrameWnd::RecalcLayout(BOOL) {}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    (void)doc;
    if (activeView_) {
        activeView_->OnInitialUpdate();
    }
    if (makeVisible) {
        ActivateFrame(-1);
        // The first view was made the active one without hearing of it (CreateView).
        if (activeView_) {
            activeView_->OnActivateView(TRUE, activeView_, activeView_);
        }
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::SetMenu(HMENU menu) {
    QMainWindow* window = MainWindowOf(this);
    if (!window) {
        return;
    }
    QMenuBar* bar = window->menuBar();
    bar->clear();
    if (!menu) {
        return;
    }
    CFrameWnd* frame = this;
    ForEachMenuItem(menu, [&](const MenuItemView& item) {
        if (!item.popup) {
            if (!(item.flags & MF_SEPARATOR)) {
                UINT id = item.id;
                QAction* action = bar->addAction(MenuTextToQt(*item.text));
                QObject::connect(action, &QAction::triggered,
                                 [frame, id] { frame->SendMessage(WM_COMMAND, id, 0); });
            }
            return;
        }
        QMenu* sub = bar->addMenu(MenuTextToQt(*item.text));
        HMENU popup = item.popup;
        FillQMenuFromData(sub, frame, popup);
        // The framework updates a popup when it opens (WM_INITMENUPOPUP).
        QObject::connect(sub, &QMenu::aboutToShow, [frame, sub, popup] {
            frame->OnInitMenuPopup(CMenu::FromHandle(popup));
            FillQMenuFromData(sub, frame, popup);
        });
        QObject::connect(sub, &QMenu::aboutToHide, [frame] { frame->SetMessageText(AFX_IDS_IDLEMESSAGE); });
    });
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup) {
    if (popup) {
        UpdatePopup(this, popup);
    }
}

void CFrameWnd::SetMessageText(LPCTSTR text) {
    if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar())) {
        bar->SetPaneText(0, text);
    }
}

void CFrameWnd::SetMessageText(UINT id) {
    CString text;
    AfxLoadString(id, text);
    // A prompt may carry its tool tip after a newline.
    int newline = text.Find('\n');
    SetMessageText(newline >= 0 ? text.Left(newline) : text);
}

CWnd* CFrameWnd::GetMessageBar() {
    for (CControlBar* bar : controlBars_) {
        if (dynamic_cast<CStatusBar*>(bar)) {
            return bar;
        }
    }
    return nullptr;
}

namespace {
constexpr std::pair<UINT, DWORD> DockSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                                                {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                                                {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                                                {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};
} // namespace

// The framework's dock bars for the sides asked that have none yet.
void CFrameWnd::EnableDocking(DWORD dockStyle) {
    for (const auto& [id, side] : DockSides) {
        if ((dockStyle & side) && !GetDockBar(id)) {
            auto* dock = new CDockBar;
            if (!dock->Create(this, WS_CHILD | WS_VISIBLE | side, id)) {
                delete dock;
                AfxThrowResourceException();
            }
        }
    }
}

CDockBar* CFrameWnd::GetDockBar(UINT id) const {
    for (CControlBar* bar : controlBars_) {
        if (auto* dock = dynamic_cast<CDockBar*>(bar); dock && dock->GetDlgCtrlID() == static_cast<int>(id)) {
            return dock;
        }
    }
    return nullptr;
}

namespace {
Qt::ToolBarArea AreaFor(DWORD style) {
    if (style & CBRS_ALIGN_LEFT) {
        return Qt::LeftToolBarArea;
    }
    if (style & CBRS_ALIGN_RIGHT) {
        return Qt::RightToolBarArea;
    }
    if (style & CBRS_ALIGN_BOTTOM) {
        return Qt::BottomToolBarArea;
    }
    return Qt::TopToolBarArea;
}
} // namespace

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT) {
    QMainWindow* window = MainWindowOf(this);
    auto* toolBar = bar ? qobject_cast<QToolBar*>(bar->GetWidget()) : nullptr;
    if (!window || !toolBar) {
        return;
    }
    DWORD side = bar->GetBarStyle();
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
        side = CBRS_ALIGN_TOP;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        side = CBRS_ALIGN_LEFT;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        side = CBRS_ALIGN_RIGHT;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        side = CBRS_ALIGN_BOTTOM;
        break;
    default:
        break;
    }
    Qt::ToolBarAreas allowed;
    DWORD sides = 0;
    for (const auto& [id, side] : DockSides) {
        if (GetDockBar(id)) {
            sides |= side;
        }
    }
    DWORD dockable = bar->GetDockStyle() & sides;
    if (dockable & CBRS_ALIGN_LEFT) {
        allowed |= Qt::LeftToolBarArea;
    }
    if (dockable & CBRS_ALIGN_RIGHT) {
        allowed |= Qt::RightToolBarArea;
    }
    if (dockable & CBRS_ALIGN_TOP) {
        allowed |= Qt::TopToolBarArea;
    }
    if (dockable & CBRS_ALIGN_BOTTOM) {
        allowed |= Qt::BottomToolBarArea;
    }
    toolBar->setAllowedAreas(allowed ? allowed : Qt::ToolBarAreas(AreaFor(side)));
    toolBar->setMovable(allowed != 0);
    Qt::ToolBarArea area = AreaFor(side);
    toolBar->setOrientation(area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea ? Qt::Vertical
                                                                                        : Qt::Horizontal);
    // Docked without a rectangle a bar takes a row (a column at the sides) of its own.
    bool rowTaken = false;
    for (const auto& [other, otherArea] : dockedBars_) {
        rowTaken = rowTaken || (other != bar && otherArea == static_cast<int>(area));
    }
    std::erase_if(dockedBars_, [bar](const auto& docked) { return docked.first == bar; });
    if (rowTaken) {
        window->addToolBarBreak(area);
    }
    dockedBars_.emplace_back(bar, static_cast<int>(area));
    window->addToolBar(area, toolBar);
    toolBar->show();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (bar && bar->GetWidget()) {
        bar->GetWidget()->setVisible(show);
    }
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
    if (std::find(controlBars_.begin(), controlBars_.end(), bar) == controlBars_.end()) {
        controlBars_.push_back(bar);
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    std::erase_if(dockedBars_, [bar](const auto& docked) { return docked.first == bar; });
    controlBars_.erase(std::remove(controlBars_.begin(), controlBars_.end(), bar), controlBars_.end());
}

BOOL CFrameWnd::TranslateAccelerator(MSG* msg, const ACCEL* table, size_t count) {
    if (!table || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    UINT flags = CurrentKeyFlags();
    bool shift = flags & MK_SHIFT;
    bool control = flags & MK_CONTROL;
    bool alt = msg->message == WM_SYSKEYDOWN;
    for (size_t i = 0; i < count; ++i) {
        const ACCEL& a = table[i];
        if (a.key != msg->wParam || bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != control ||
            bool(a.fVirt & FALT) != alt) {
            continue;
        }
        // OnCommand swallows a disabled command without running it, as the framework does.
        SendMessage(WM_COMMAND, a.cmd, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (CWnd::PreTranslateMessage(msg)) {
        return TRUE;
    }
    // Only the top-level frame translates; the MDI frame asks its active child's table first.
    if (GetParentFrame()) {
        return FALSE;
    }
    return TranslateAccelerator(msg, m_hAccelTable, m_nAccelCount);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    CView* view = GetActiveView();
    if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    // A child frame leaves the application to the main frame, which routes it last.
    if (!dynamic_cast<CMDIChildWnd*>(this)) {
        CWinApp* app = AfxGetApp();
        if (app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(static_cast<uint32_t>(wParam));
    // A control's notification is no command of the user interface: nothing disables it.
    if (lParam != 0) {
        return CWnd::OnCommand(wParam, lParam);
    }
    // Commands that are disabled right now do nothing, whoever sends them (accelerators, menus).
    class ProbeCmdUI : public CCmdUI {
    public:
        void Enable(BOOL on) override {
            CCmdUI::Enable(on);
            enabled = on;
        }
        BOOL enabled = TRUE;
    } probe;
    probe.m_nID = id;
    probe.DoUpdate(this, TRUE);
    if (!probe.enabled) {
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnUpdateFrameMenuAndBars() {
    for (CControlBar* bar : controlBars_) {
        bar->OnUpdateCmdUI(this, TRUE);
    }
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified()) {
            return;
        }
        app->CloseAllDocuments(FALSE);
        DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) {
        return;
    }
    if (doc && doc->m_bAutoDelete) {
        int frames = 0;
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) {
            CView* view = doc->GetNextView(pos);
            if (view && view->GetParentFrame() == this) {
                continue;
            }
            ++frames;
        }
        if (frames == 0) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        AfxPostQuitMessage(0);
    }
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
    // Frames are made on the heap by the framework and the program; they end with their window.
    delete this;
}

void AfxUpdateFrameCmdUI(CFrameWnd* frame) {
    if (frame) {
        frame->OnUpdateFrameMenuAndBars();
    }
}

// ---- control bars ----------------------------------------------------------------------------------

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    if (CFrameWnd* frame = GetParentFrame(); frame && CWnd::FromHandle(frame->GetSafeHwnd()) == frame) {
        frame->RemoveControlBar(this);
    }
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        LRESULT result = 0;
        if (message == WM_COMMAND ? OnCommand(wParam, lParam) : OnNotify(wParam, lParam, &result)) {
            return result;
        }
        CFrameWnd* frame = GetParentFrame();
        while (frame && frame->GetParentFrame()) {
            frame = frame->GetParentFrame();
        }
        return frame ? frame->SendMessage(message, wParam, lParam) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CControlBar::DestroyWindow() {
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->RemoveControlBar(this);
    }
    return CWnd::DestroyWindow();
}

struct CToolBar::Button {
    UINT id = 0;
    UINT style = TBBS_BUTTON;
    int separatorWidth = 0;
    BOOL enabled = TRUE;
    BOOL checked = FALSE;
    QAction* action = nullptr;
    QToolButton* dropDown = nullptr; // the button's widget when it has an arrow
};

namespace {
class ToolBarCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        *enabled = on;
    }
    void SetCheck(int check) override { *checked = check != 0; }
    BOOL* enabled = nullptr;
    BOOL* checked = nullptr;
};
} // namespace

namespace {
// A tool button with an arrow at its right: a click on the arrow reports the drop-down instead of
// running the command.
class DropDownToolButton : public QToolButton {
public:
    DropDownToolButton(QWidget* parent, std::function<void()> dropDown)
        : QToolButton(parent), dropDown_(std::move(dropDown)) {
        setPopupMode(QToolButton::MenuButtonPopup);
        // The arrow is drawn only for a button with a menu; the menu itself never opens.
        setMenu(new QMenu(this));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && OnArrow(event->position().toPoint())) {
            event->accept();
            if (isEnabled()) {
                dropDown_();
            }
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    bool OnArrow(QPoint p) const {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        return style()
            ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this)
            .contains(p);
    }
    std::function<void()> dropDown_;
};
} // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QWidget* CToolBar::CreateWidget(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setFloatable(false);
    return bar;
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, RECT, UINT id) {
    barStyle_ = style & CBRS_ALIGN_ANY;
    if (!CWnd::Create("ToolbarWindow32", nullptr, style, RECT{}, parent, id)) {
        return FALSE;
    }
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
        frame->AddControlBar(this);
        if (QMainWindow* window = MainWindowOf(frame)) {
            window->addToolBar(AreaFor(barStyle_), qobject_cast<QToolBar*>(GetWidget()));
        }
    }
    return TRUE;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, TBSTYLE_FLAT, style, RECT{}, id);
}

void AfxRegisterToolBarResource(HINSTANCE module, UINT id, int imageWidth, int imageHeight, const UINT* ids,
                                size_t count, ToolBarImagePainter draw) {
    ToolBarResource& r = ToolBarResources()[{module, id}];
    r.width = imageWidth;
    r.height = imageHeight;
    r.ids.assign(ids, ids + count);
    r.draw = draw;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    auto it = ToolBarResources().find({AfxGetResourceHandle(), id});
    if (it == ToolBarResources().end()) {
        return FALSE;
    }
    resourceId_ = id;
    resourceModule_ = AfxGetResourceHandle();
    buttonSize_ = SIZE{it->second.width + 7, it->second.height + 7};
    return SetButtons(it->second.ids.data(), static_cast<int>(it->second.ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    buttons_.clear();
    for (int i = 0; i < count; ++i) {
        auto button = std::make_unique<Button>();
        button->id = ids ? ids[i] : 0;
        button->style = button->id == 0 ? TBBS_SEPARATOR : TBBS_BUTTON;
        buttons_.push_back(std::move(button));
    }
    Rebuild();
    return TRUE;
}

void CToolBar::Rebuild() {
    auto* bar = qobject_cast<QToolBar*>(GetWidget());
    if (!bar) {
        return;
    }
    bar->clear();
    const ToolBarResource* resource = nullptr;
    auto it = ToolBarResources().find({resourceModule_, resourceId_});
    if (it != ToolBarResources().end()) {
        resource = &it->second;
        bar->setIconSize(QSize(resource->width, resource->height));
    }
    CToolBar* self = this;
    for (auto& button : buttons_) {
        if ((button->style & TBBS_SEPARATOR) && button->separatorWidth > 0) {
            // The slot of a control: an empty widget of that width, under the control that the
            // program creates with the bar as parent.
            auto* slot = new QWidget(bar);
            slot->setFixedWidth(button->separatorWidth);
            slot->setMinimumHeight(buttonSize_.cy);
            button->action = bar->addWidget(slot);
            slot->lower();
            continue;
        }
        if (button->style & TBBS_SEPARATOR) {
            button->action = bar->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        QToolButton* dropDown = nullptr;
        if (button->style & TBBS_DROPDOWN) {
            dropDown = new DropDownToolButton(bar, [self, id = button->id] { self->SendDropDown(id); });
            dropDown->setAutoRaise(true);
            dropDown->setIconSize(bar->iconSize());
            action = new QAction(dropDown);
            dropDown->setDefaultAction(action);
            bar->addWidget(dropDown);
            button->dropDown = dropDown;
        } else {
            button->dropDown = nullptr;
            action = bar->addAction(QString());
        }
        if (resource && resource->draw) {
            QImage image(resource->width, resource->height, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            resource->draw(button->id, reinterpret_cast<uint32_t*>(image.bits()), resource->width,
                           resource->height);
            action->setIcon(QIcon(QPixmap::fromImage(image)));
        }
        CString tip;
        if (AfxLoadString(button->id, tip)) {
            int newline = tip.Find('\n');
            action->setToolTip(ToQt(newline >= 0 ? tip.Mid(newline + 1) : tip));
        }
        UINT id = button->id;
        QObject::connect(action, &QAction::triggered, [self, id] { self->PressButton(id); });
        QObject::connect(action, &QAction::hovered, [self, id] {
            if (CFrameWnd* frame = self->GetParentFrame()) {
                frame->SetMessageText(id);
            }
        });
        button->action = action;
    }
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[static_cast<size_t>(index)]->id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (buttons_[static_cast<size_t>(i)]->id == id && id != 0) {
            return i;
        }
    }
    return -1;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const {
    *rect = RECT{};
    auto* bar = qobject_cast<QToolBar*>(GetWidget());
    if (!bar || index < 0 || index >= GetCount()) {
        return;
    }
    // A bar that has not been shown yet has no layout; the program places its controls on the
    // slots right after loading the bar, so lay it out at its natural size now.
    if (!bar->isVisible() && bar->layout()) {
        bar->resize(bar->sizeHint().expandedTo(bar->size()));
        bar->layout()->setGeometry(QRect(QPoint(0, 0), bar->size()));
    } else if (bar->layout()) {
        // Changed slots take their places at once, not at the next event.
        bar->layout()->activate();
    }
    QAction* action = buttons_[static_cast<size_t>(index)]->action;
    QToolButton* dropDown = buttons_[static_cast<size_t>(index)]->dropDown;
    QRect r = dropDown ? dropDown->geometry() : action ? bar->actionGeometry(action) : QRect();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Button& button = *buttons_[static_cast<size_t>(index)];
    button.id = id;
    button.style = style;
    button.separatorWidth = (style & TBBS_SEPARATOR) ? std::max(image, 0) : 0;
    Rebuild();
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    buttons_[static_cast<size_t>(index)]->style = style;
    Rebuild();
}

void CToolBar::SendDropDown(UINT id) {
    CWnd* frame = GetParentFrame();
    if (!frame) {
        return;
    }
    NMTOOLBAR note;
    note.hdr.hwndFrom = GetSafeHwnd();
    note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    note.hdr.code = TBN_DROPDOWN;
    note.iItem = static_cast<int>(id);
    GetItemRect(CommandToIndex(id), &note.rcButton);
    frame->SendMessage(WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TB_GETRECT) {
        const int index = CommandToIndex(static_cast<UINT>(wParam));
        if (index < 0 || lParam == 0) {
            return FALSE;
        }
        GetItemRect(index, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

UINT CToolBar::GetButtonStyle(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[static_cast<size_t>(index)]->style : 0;
}

BOOL CToolBar::IsButtonEnabled(UINT id) const {
    int i = CommandToIndex(id);
    return i >= 0 && buttons_[static_cast<size_t>(i)]->enabled;
}

BOOL CToolBar::IsButtonChecked(UINT id) const {
    int i = CommandToIndex(id);
    return i >= 0 && buttons_[static_cast<size_t>(i)]->checked;
}

void CToolBar::PressButton(UINT id) {
    CWnd* owner = GetParentFrame();
    if (owner && IsButtonEnabled(id)) {
        owner->SendMessage(WM_COMMAND, id, 0);
    }
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = *buttons_[i];
        if (b.style & TBBS_SEPARATOR) {
            continue;
        }
        ToolBarCmdUI ui;
        ui.m_nID = b.id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.enabled = &b.enabled;
        ui.checked = &b.checked;
        ui.DoUpdate(target, disableIfNoHandler);
        if (b.action) {
            b.action->setEnabled(b.enabled);
            b.action->setCheckable(b.checked);
            b.action->setChecked(b.checked);
        }
    }
    UpdateBarControls(target);
}

namespace {
class ControlCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        if (m_pOther && bool(m_pOther->IsWindowEnabled()) != bool(on)) {
            m_pOther->EnableWindow(on);
        }
    }
};
} // namespace

void CControlBar::UpdateBarControls(CFrameWnd* target) {
    QWidget* widget = GetWidget();
    if (!widget) {
        return;
    }
    std::vector<CWnd*> controls;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CWnd* wnd = w ? WndFromWidget(w) : nullptr;
        if (wnd && wnd->GetParent() == this && wnd->GetDlgCtrlID() != 0) {
            controls.push_back(wnd);
        }
    }
    // Controls are never disabled for want of a handler, as the framework spares all but buttons.
    for (CWnd* control : controls) {
        ControlCmdUI ui;
        ui.m_nID = static_cast<UINT>(control->GetDlgCtrlID());
        ui.m_pOther = control;
        ui.DoUpdate(target, FALSE);
    }
}

struct CStatusBar::Pane {
    UINT id = 0;
    UINT style = SBPS_NORMAL;
    int width = 0;
    CString text;
    BOOL enabled = TRUE;
    QLabel* label = nullptr;
};

namespace {
class StatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        bar->SetPaneEnabled(static_cast<int>(m_nIndex), on);
    }
    void SetText(LPCTSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
    CStatusBar* bar = nullptr;
};
} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

QWidget* CStatusBar::CreateWidget(QWidget* parent) {
    auto* bar = new QStatusBar(parent);
    // A frame narrower than its panes cuts them off at its edge, as on the platform; the panes'
    // widths never set the frame's smallest width, which Qt would impose at its next layout.
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    return bar;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    barStyle_ = CBRS_ALIGN_BOTTOM;
    if (!CWnd::Create("msctls_statusbar32", nullptr, style, RECT{}, parent, id)) {
        return FALSE;
    }
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
        frame->AddControlBar(this);
        if (QMainWindow* window = MainWindowOf(frame)) {
            window->setStatusBar(qobject_cast<QStatusBar*>(GetWidget()));
        }
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    panes_.clear();
    QFontMetrics metrics(GetWidget() ? GetWidget()->font() : QFont());
    for (int i = 0; i < count; ++i) {
        auto pane = std::make_unique<Pane>();
        pane->id = ids ? ids[i] : 0;
        if (pane->id == ID_SEPARATOR) {
            pane->style = SBPS_STRETCH | SBPS_NOBORDERS;
            // The message pane rests on the idle prompt, as the framework's does.
            if (i == 0) {
                AfxLoadString(AFX_IDS_IDLEMESSAGE, pane->text);
            }
        } else {
            AfxLoadString(pane->id, pane->text);
            pane->width = metrics.horizontalAdvance(ToQt(pane->text)) + 6;
        }
        panes_.push_back(std::move(pane));
    }
    Rebuild();
    return TRUE;
}

namespace {
// A click on a pane tells the bar's parent, with the pane's index (NM_CLICK, as the common
// control sends it when the button comes up).
class PaneClickFilter : public QObject {
public:
    PaneClickFilter(CStatusBar* bar, int index, QObject* parent)
        : QObject(parent), bar_(bar), index_(index) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            return false;
        }
        CWnd* parent = bar_->GetParent();
        if (!parent) {
            return false;
        }
        auto* label = static_cast<QWidget*>(watched);
        const QPoint p =
            label->mapTo(bar_->GetWidget(), static_cast<QMouseEvent*>(event)->position().toPoint());
        NMMOUSE click;
        click.hdr.hwndFrom = bar_->GetSafeHwnd();
        click.hdr.idFrom = static_cast<UINT_PTR>(bar_->GetDlgCtrlID());
        click.hdr.code = NM_CLICK;
        click.dwItemSpec = static_cast<DWORD_PTR>(index_);
        click.pt = POINT{p.x(), p.y()};
        parent->SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
        return false;
    }

private:
    CStatusBar* bar_;
    int index_;
};
} // namespace

void CStatusBar::Rebuild() {
    auto* bar = qobject_cast<QStatusBar*>(GetWidget());
    if (!bar) {
        return;
    }
    for (auto& pane : panes_) {
        auto* label = new QLabel(bar);
        label->installEventFilter(new PaneClickFilter(this, static_cast<int>(&pane - panes_.data()), label));
        label->setText(ToQt(pane->text));
        label->setContentsMargins(3, 0, 3, 0);
        pane->label = label;
        if (pane->style & SBPS_STRETCH) {
            // The message pane takes the width the others leave and cuts its text off, as the
            // common control does: a long prompt never widens the bar.
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
            bar->addWidget(label, 1);
        } else {
            label->setFixedWidth(pane->width + 8);
            bar->addPermanentWidget(label);
        }
        ApplyPaneStyle(*pane);
    }
}

void CStatusBar::ApplyPaneStyle(Pane& pane) {
    if (!pane.label) {
        return;
    }
    int index = 0;
    while (index < GetCount() && panes_[static_cast<size_t>(index)].get() != &pane) {
        ++index;
    }
    if (pane.style & SBPS_NOBORDERS) {
        pane.label->setFrameStyle(QFrame::NoFrame);
    } else if (IsPaneRaised(index)) {
        pane.label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    } else {
        pane.label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    bool shown = pane.enabled && !(pane.style & SBPS_DISABLED);
    pane.label->setText(shown ? ToQt(pane.text) : QString());
    if (!(pane.style & SBPS_STRETCH)) {
        pane.label->setFixedWidth(pane.width + 8);
    }
}

BOOL CStatusBar::IsPaneRaised(int index) const {
    return (GetPaneStyle(index) & SBPS_POPOUT) != 0;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)]->id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (panes_[static_cast<size_t>(i)]->id == id) {
            return i;
        }
    }
    return -1;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    *rect = RECT{};
    if (index < 0 || index >= GetCount() || !panes_[static_cast<size_t>(index)]->label) {
        return;
    }
    QRect r = panes_[static_cast<size_t>(index)]->label->geometry();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    pane.id = id;
    pane.style = style | (pane.style & SBPS_STRETCH);
    pane.width = width;
    ApplyPaneStyle(pane);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || index >= GetCount()) {
        id = 0, style = 0, width = 0;
        return;
    }
    const Pane& pane = *panes_[static_cast<size_t>(index)];
    id = pane.id, style = pane.style, width = pane.width;
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)]->style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    pane.style = style | (pane.style & SBPS_STRETCH);
    ApplyPaneStyle(pane);
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL) {
    if (index < 0 || index >= GetCount()) {
        return FALSE;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    pane.text = text ? text : "";
    ApplyPaneStyle(pane);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)]->text : CString();
}

void CStatusBar::SetPaneEnabled(int index, BOOL enabled) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    if (pane.enabled != enabled) {
        pane.enabled = enabled;
        ApplyPaneStyle(pane);
    }
}

BOOL CStatusBar::IsPaneEnabled(int index) const {
    return index >= 0 && index < GetCount() && panes_[static_cast<size_t>(index)]->enabled;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    for (int i = 0; i < GetCount(); ++i) {
        UINT id = panes_[static_cast<size_t>(i)]->id;
        if (id == ID_SEPARATOR) {
            continue;
        }
        StatusCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.bar = this;
        // Panes without a handler keep their state: the framework never disables them for that.
        ui.DoUpdate(target, FALSE);
    }
}

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) {}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame || id < AFX_IDW_DOCKBAR_TOP || id > AFX_IDW_DOCKBAR_BOTTOM || frame->GetDockBar(id)) {
        return FALSE;
    }
    SetBarStyle(style & CBRS_ALIGN_ANY);
    // The side itself is Qt's tool-bar area; the dock bar's own window stays out of sight.
    if (!CWnd::Create(nullptr, nullptr, (style & ~WS_VISIBLE) | WS_CHILD, RECT{}, parent, id)) {
        return FALSE;
    }
    frame->AddControlBar(this);
    return TRUE;
}

void CDockBar::PostNcDestroy() {
    if (m_bAutoDelete) {
        delete this;
    }
}

void AfxThrowResourceException() {
    throw CResourceException();
}

void AfxThrowInvalidArgException() {
    throw CInvalidArgException();
}
