// The frame window: its Qt main window, menus built from menu data with their idle updates, the
// recent-file list, the key indicators, dropped files, the active view, docking and the layout of
// its bars. Relies on ControlBars.cpp for the bars themselves and on MdiFrames.cpp for the frames
// of many documents.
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

QMainWindow* MainWindowOf(const CWnd* wnd) {
    return qobject_cast<QMainWindow*>(wnd->GetWidget());
}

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
