// The multi-document frames: the main frame's MDI area with its document windows, their
// activation, arrangement and the Window menu's list, and each document window's frame. Relies on
// CFrameWnd (Frames.cpp) for menus, accelerators, bars and the command routing.

#include "platform/wnd/DocView.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- CMDIFrameWnd ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnWindowTile)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

namespace {
class MDIFrameWidget : public QMainWindow {
public:
    MDIFrameWidget(QWidget* parent, CMDIFrameWnd* frame) : QMainWindow(parent) {
        auto* area = new QMdiArea(this);
        area->setViewMode(QMdiArea::SubWindowView);
        area->setBackground(QBrush(QColor(171, 171, 171)));
        setCentralWidget(area);
        QObject::connect(area, &QMdiArea::subWindowActivated, [frame](QMdiSubWindow* sub) {
            for (CMDIChildWnd* child : frame->GetChildren()) {
                if (child->GetWidget() == sub) {
                    frame->ChildActivated(child);
                    return;
                }
            }
            if (!sub) {
                frame->ChildActivated(nullptr);
            }
        });
    }
};

QMdiArea* AreaOf(const CMDIFrameWnd* frame) {
    QMainWindow* window = MainWindowOf(frame);
    return window ? qobject_cast<QMdiArea*>(window->centralWidget()) : nullptr;
}
} // namespace

QWidget* CMDIFrameWnd::CreateWidget(QWidget* parent) {
    return new MDIFrameWidget(parent, this);
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    return AreaOf(this) != nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    if (maximized) {
        *maximized = activeChild_ && activeChild_->IsZoomed();
    }
    return activeChild_;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->GetWidget()) : nullptr;
    if (QMdiArea* area = AreaOf(this); area && sub) {
        area->setActiveSubWindow(sub);
    }
    if (auto* c = dynamic_cast<CMDIChildWnd*>(child)) {
        ChildActivated(c);
    }
}

namespace {
// The windows that take part in cascade and tile: shown and not minimised, in creation order.
std::vector<QMdiSubWindow*> ArrangedWindows(const CMDIFrameWnd* frame) {
    std::vector<QMdiSubWindow*> windows;
    for (CMDIChildWnd* child : frame->GetChildren()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget());
        if (sub && sub->isVisible() && !sub->isMinimized()) {
            windows.push_back(sub);
        }
    }
    return windows;
}
} // namespace

// Each window steps down and right by a caption's height from the one before and keeps at least half
// the client area in each direction; the steps start again from the corner when they run out.
void CMDIFrameWnd::MDICascade() {
    QMdiArea* area = AreaOf(this);
    if (!area) {
        return;
    }
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows(this);
    const QRect client = area->viewport()->rect();
    const int step = std::max(20, area->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
    const int n = static_cast<int>(windows.size());
    const int width = std::max(client.width() / 2, client.width() - step * (n - 1));
    const int height = std::max(client.height() / 2, client.height() - step * (n - 1));
    const int room =
        std::max(1, std::min((client.width() - width) / step, (client.height() - height) / step) + 1);
    for (int i = 0; i < n; ++i) {
        windows[static_cast<size_t>(i)]->showNormal();
        windows[static_cast<size_t>(i)]->setGeometry((i % room) * step, (i % room) * step, width, height);
    }
    if (!windows.empty()) {
        area->setActiveSubWindow(area->activeSubWindow());
    }
}

// Horizontal tiling: the windows lie one above the other across the whole width; with more than
// three they are laid in columns, each column a stack of rows.
void CMDIFrameWnd::MDITile(int) {
    QMdiArea* area = AreaOf(this);
    if (!area) {
        return;
    }
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows(this);
    const int n = static_cast<int>(windows.size());
    if (n == 0) {
        return;
    }
    const QRect client = area->viewport()->rect();
    const int columns = n <= 3 ? 1 : static_cast<int>(std::sqrt(static_cast<double>(n)));
    int index = 0;
    for (int column = 0; column < columns; ++column) {
        // The last columns take the windows that do not divide evenly.
        const int rows = n / columns + (column >= columns - n % columns ? 1 : 0);
        const int left = client.width() * column / columns;
        const int right = client.width() * (column + 1) / columns;
        for (int row = 0; row < rows && index < n; ++row, ++index) {
            const int top = client.height() * row / rows;
            const int bottom = client.height() * (row + 1) / rows;
            windows[static_cast<size_t>(index)]->showNormal();
            windows[static_cast<size_t>(index)]->setGeometry(left, top, right - left, bottom - top);
        }
    }
}

void CMDIFrameWnd::MDINext(BOOL previous) {
    QMdiArea* area = AreaOf(this);
    if (!area || children_.size() < 2) {
        return;
    }
    if (previous) {
        area->activatePreviousSubWindow();
    } else {
        area->activateNextSubWindow();
    }
}

void CMDIFrameWnd::OnWindowCascade() {
    MDICascade();
}
void CMDIFrameWnd::OnWindowTile() {
    MDITile();
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    return activeChild_ ? static_cast<CFrameWnd*>(activeChild_) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    return activeChild_ ? activeChild_->GetActiveDocument() : nullptr;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildren() const {
    return children_;
}

void CMDIFrameWnd::ChildCreated(CMDIChildWnd* child) {
    children_.push_back(child);
}

void CMDIFrameWnd::ChildActivated(CMDIChildWnd* child) {
    if (child == activeChild_) {
        return;
    }
    // The view of the window that loses the activation hears of it first, then the new one's.
    if (CView* view = activeChild_ ? activeChild_->GetActiveView() : nullptr) {
        view->OnActivateView(FALSE, view, view);
    }
    activeChild_ = child;
    if (child) {
        child->OnChildActivate();
        if (CView* view = child->GetActiveView()) {
            view->OnActivateView(TRUE, view, view);
        }
    }
    UpdateMenuForActiveChild();
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::ChildGone(CMDIChildWnd* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    if (activeChild_ == child) {
        activeChild_ = nullptr;
        if (!children_.empty()) {
            MDIActivate(children_.back());
        }
        UpdateMenuForActiveChild();
        OnUpdateFrameTitle(TRUE);
    }
}

void CMDIFrameWnd::UpdateMenuForActiveChild() {
    HMENU menu = activeChild_ && activeChild_->m_hMenuShared ? activeChild_->m_hMenuShared : m_hMenuDefault;
    if (menu != shownMenu_) {
        shownMenu_ = menu;
        SetMenu(menu);
    }
}

HMENU CMDIFrameWnd::GetShownMenu() const {
    return shownMenu_ ? shownMenu_ : m_hMenuDefault;
}

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    if (!CFrameWnd::LoadFrame(resourceId, style, parent, context)) {
        return FALSE;
    }
    shownMenu_ = m_hMenuDefault;
    return TRUE;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (activeChild_ && activeChild_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    // The document windows' own keys: Ctrl+F6 the next window, Ctrl+Shift+F6 the one before.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F6 && GetKeyState(VK_CONTROL) < 0) {
        MDINext(GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    }
    if (activeChild_ &&
        TranslateAccelerator(msg, activeChild_->m_hAccelShared, activeChild_->m_nAccelSharedCount)) {
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

namespace {
// The Window popup of a menu: the one holding the cascade or tile command.
bool IsWindowPopup(CMenu* popup) {
    return popup->GetMenuState(ID_WINDOW_CASCADE, MF_BYCOMMAND) != static_cast<UINT>(-1) ||
           popup->GetMenuState(ID_WINDOW_TILE_HORZ, MF_BYCOMMAND) != static_cast<UINT>(-1);
}
} // namespace

// The Window popup ends with the open document windows, numbered in creation order, the active
// one checked; their commands activate them.
void CMDIFrameWnd::OnInitMenuPopup(CMenu* popup) {
    CFrameWnd::OnInitMenuPopup(popup);
    if (!popup || !IsWindowPopup(popup)) {
        return;
    }
    for (int i = popup->GetMenuItemCount() - 1; i >= 0; --i) {
        UINT id = popup->GetMenuItemID(i);
        bool listed = id >= AFX_IDM_FIRST_MDICHILD && id != static_cast<UINT>(-1);
        bool separatorBeforeList = id == 0 && i + 1 < popup->GetMenuItemCount() &&
                                   popup->GetMenuItemID(i + 1) >= AFX_IDM_FIRST_MDICHILD &&
                                   popup->GetMenuItemID(i + 1) != static_cast<UINT>(-1);
        if (listed || separatorBeforeList || (id == 0 && i == popup->GetMenuItemCount() - 1)) {
            popup->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
    if (children_.empty()) {
        return;
    }
    popup->AppendMenu(MF_SEPARATOR);
    for (size_t i = 0; i < children_.size() && i < MaxListedWindows; ++i) {
        CString title;
        children_[i]->GetWindowText(title);
        CString text;
        if (i < 9) {
            text.Format("&%u %s", static_cast<unsigned>(i + 1), title.GetString());
        } else {
            text.Format("%u %s", static_cast<unsigned>(i + 1), title.GetString());
        }
        popup->AppendMenu(MF_STRING | (children_[i] == activeChild_ ? UINT{MF_CHECKED} : 0u),
                          AFX_IDM_FIRST_MDICHILD + static_cast<UINT>(i), text);
    }
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(static_cast<uint32_t>(wParam));
    if (id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + MaxListedWindows) {
        size_t index = id - AFX_IDM_FIRST_MDICHILD;
        if (index < children_.size()) {
            MDIActivate(children_[index]);
        }
        return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMDIFrameWnd::OnUpdateFrameMenuAndBars() {
    CFrameWnd::OnUpdateFrameMenuAndBars();
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CString text = m_strTitle;
    CDocument* doc = GetActiveDocument();
    // A maximised document window shows its own title in the frame's caption ("... - [title]"),
    // as the platform's MDI frames do; the frame adds it only while no child is maximised.
    BOOL maximized = FALSE;
    MDIGetActive(&maximized);
    if (addToTitle && (frameStyle_ & FWS_ADDTOTITLE) && doc && !maximized) {
        text = text.IsEmpty() ? doc->GetTitle() : text + " - " + doc->GetTitle();
    }
    SetWindowText(text);
    // The caption shows the maximised window's title; Qt's subwindow adds it only when it is
    // maximised in a shown area, which a document opened at start-up is not.
    CString child;
    if (maximized && addToTitle && (frameStyle_ & FWS_ADDTOTITLE)) {
        activeChild_->GetWindowText(child);
    }
    if (!child.IsEmpty() && GetWidget()) {
        GetWidget()->setWindowTitle(ToQt(text.IsEmpty() ? child : text + " - [" + child + "]"));
    }
}

void CMDIFrameWnd::OnClose() {
    CFrameWnd::OnClose();
}

// ---- CMDIChildWnd ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() {
    if (mdiFrame_ && CWnd::FromHandle(mdiFrame_->GetSafeHwnd()) == mdiFrame_) {
        mdiFrame_->ChildGone(this);
    }
}

namespace {
class ChildFrameWidget : public QMdiSubWindow {
public:
    explicit ChildFrameWidget(QWidget* parent) : QMdiSubWindow(parent) {
        auto* client = new QWidget;
        auto* layout = new QVBoxLayout(client);
        layout->setContentsMargins(0, 0, 0, 0);
        setWidget(client);
        setAttribute(Qt::WA_DeleteOnClose, false);
        // No toolkit logo in the menu bar of a maximised document window.
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        setWindowIcon(QIcon(blank));
    }
};
} // namespace

QWidget* CMDIChildWnd::CreateWidget(QWidget* parent) {
    auto* sub = new ChildFrameWidget(nullptr);
    // Maximising or restoring moves the document title between the two captions.
    HWND self = reinterpret_cast<HWND>(this);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [self] {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(self));
            child && child->GetMDIFrame()) {
            child->GetMDIFrame()->OnUpdateFrameTitle(TRUE);
        }
    });
    if (auto* area = qobject_cast<QMdiArea*>(parent)) {
        area->addSubWindow(sub);
    } else if (parent) {
        sub->setParent(parent);
    }
    return sub;
}

QWidget* CMDIChildWnd::GetClientWidget() const {
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    return sub ? sub->widget() : CWnd::GetClientWidget();
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT cs) {
    // The window shows when its document is ready (ActivateFrame), not when it is made: a window
    // shown now would take over, and un-maximise, the active one even for an open that fails.
    ModifyStyle(WS_VISIBLE, 0);
    return CFrameWnd::OnCreate(cs);
}

BOOL CMDIChildWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context) {
    mdiFrame_ = parent ? parent : dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!mdiFrame_) {
        return FALSE;
    }
    frameStyle_ = style;
    if (!CWnd::Create(className, windowName, style & ~WS_VISIBLE, rect, mdiFrame_, AFX_IDW_PANE_FIRST,
                      context)) {
        return FALSE;
    }
    mdiFrame_->ChildCreated(this);
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    CString title;
    AfxLoadString(resourceId, title);
    m_strTitle = title;
    if (context && context->m_pNewDocTemplate) {
        m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelShared = context->m_pNewDocTemplate->m_hAccelTable;
        m_nAccelSharedCount = context->m_pNewDocTemplate->m_nAccelCount;
    }
    return Create(nullptr, title, style, RECT{0, 0, 640, 480}, dynamic_cast<CMDIFrameWnd*>(parent), context);
}

void CMDIChildWnd::MDIActivate() {
    if (mdiFrame_) {
        mdiFrame_->MDIActivate(this);
    }
}

void CMDIChildWnd::MDIDestroy() {
    DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
    if (cmdShow == -1) {
        cmdShow = ((frameStyle_ | GetStyle()) & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW;
    }
    ShowWindow(cmdShow);
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    CDocument* doc = GetActiveDocument();
    SetWindowText(addToTitle && doc ? doc->GetTitle() : m_strTitle);
    if (mdiFrame_) {
        mdiFrame_->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CMDIChildWnd::DestroyWindow() {
    CMDIFrameWnd* frame = mdiFrame_;
    if (frame) {
        frame->ChildGone(this);
    }
    mdiFrame_ = nullptr;
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    if (QMdiArea* area = sub ? sub->mdiArea() : nullptr) {
        area->removeSubWindow(sub);
    }
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::OnChildActivate() {}

void CMDIChildWnd::OnClose() {
    CFrameWnd::OnClose();
}
