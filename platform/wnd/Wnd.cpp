#include "platform/wnd/Wnd.h"

#include "platform/base/CodePage.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Cursors.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/ListView.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QEnterEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

namespace {
std::unordered_set<CWnd*>& LiveWindows() {
    static std::unordered_set<CWnd*> windows;
    return windows;
}

CWnd* captureWnd = nullptr;
UINT keyFlags = 0;

// The message each window is handling now, innermost last, so that Default() can hand it on.
struct HandledMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<HandledMessage>& HandledMessages() {
    static std::vector<HandledMessage> messages;
    return messages;
}

LRESULT CallWindowProcOf(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HandledMessages().push_back({wnd, message, wParam, lParam});
    struct Pop {
        ~Pop() { HandledMessages().pop_back(); }
    } pop;
    return wnd->WindowProc(message, wParam, lParam);
}

bool IsInputMessage(UINT message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

// One Qt input event on its way through the messages made from it. The Qt control acts on the
// event only when each of those messages reached the window's default procedure; a message that a
// handler took, or that was translated (an accelerator, a dialog key), keeps the event from it.
class InputDelivery {
public:
    explicit InputDelivery(CWnd* wnd) : wnd_(wnd), outer_(current) { current = this; }
    ~InputDelivery() { current = outer_; }
    InputDelivery(const InputDelivery&) = delete;
    InputDelivery& operator=(const InputDelivery&) = delete;

    // False when the message was translated before it reached any window.
    bool Deliver(UINT message, WPARAM wParam, LPARAM lParam);
    // Lets the widget's own handling act when every message defaulted; the event never goes on
    // to the parent widgets, as a window's input never goes to its parent.
    bool Finish(QObject* watched, QEvent* event) const {
        if (delivered_ && allDefaulted_) {
            watched->event(event);
        }
        event->accept();
        return true;
    }
    bool Defaulted() const { return delivered_ && allDefaulted_; }
    static void ReachedDefault(CWnd* wnd, UINT message) {
        if (current && current->wnd_ == wnd && IsInputMessage(message)) {
            current->reached_ = true;
        }
    }

private:
    static inline InputDelivery* current = nullptr;
    CWnd* wnd_;
    InputDelivery* outer_;
    bool reached_ = false;
    bool delivered_ = false;
    bool allDefaulted_ = true;
};

} // namespace

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        flags |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        flags |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= MK_CONTROL;
    }
    return flags;
}

UINT MouseMessage(const QMouseEvent* e) {
    int column = e->button() == Qt::LeftButton     ? 0
                 : e->button() == Qt::RightButton  ? 1
                 : e->button() == Qt::MiddleButton ? 2
                                                   : -1;
    static constexpr UINT press[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr UINT release[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr UINT twice[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    switch (e->type()) {
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
        return column < 0 ? 0 : press[column];
    case QEvent::MouseButtonRelease:
        return column < 0 ? 0 : release[column];
    case QEvent::MouseButtonDblClick:
        return column < 0 ? 0 : twice[column];
    default:
        return 0;
    }
}

namespace {
UINT VirtualKey(const QKeyEvent* e) {
    int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

struct DropFiles {
    std::vector<CString> paths;
};

bool HasLocalFiles(const QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    if (!data || !data->hasUrls()) {
        return false;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return true;
        }
    }
    return false;
}

// A window's own scroll bars are child widgets of its widget, found by name.
constexpr const char* WindowBarNames[2] = {"velmoraHScroll", "velmoraVScroll"};

ScrollBarWidget* FindWindowBar(const QWidget* widget, int bar) {
    if (!widget || (bar != SB_HORZ && bar != SB_VERT)) {
        return nullptr;
    }
    return widget->findChild<ScrollBarWidget*>(WindowBarNames[bar], Qt::FindDirectChildrenOnly);
}

bool WindowBarShown(const QWidget* widget, int bar) {
    const ScrollBarWidget* b = FindWindowBar(widget, bar);
    return b && !b->isHidden();
}

// The widget less the bars it shows.
QSize ClientSizeOf(const QWidget* widget) {
    const int thickness = GetSystemMetrics(SM_CXVSCROLL);
    const int w = widget->width() - (WindowBarShown(widget, SB_VERT) ? thickness : 0);
    const int h = widget->height() - (WindowBarShown(widget, SB_HORZ) ? thickness : 0);
    return QSize(std::max(0, w), std::max(0, h));
}

// The bars along the right and bottom edges of the widget, outside the client area.
void LayoutWindowBars(QWidget* widget) {
    ScrollBarWidget* horizontal = FindWindowBar(widget, SB_HORZ);
    ScrollBarWidget* vertical = FindWindowBar(widget, SB_VERT);
    if (!horizontal && !vertical) {
        return;
    }
    const QSize client = ClientSizeOf(widget);
    if (horizontal) {
        horizontal->setGeometry(0, client.height(), client.width(), widget->height() - client.height());
    }
    if (vertical) {
        vertical->setGeometry(client.width(), 0, widget->width() - client.width(), client.height());
    }
}

// As the platform does before every mouse message: the window under the pointer is asked for its
// cursor (WM_SETCURSOR with the hit-test code), unless a window holds the capture. A point outside
// the widget is a press dragged out of it, whose moves Qt still brings here: the window under the
// pointer is another one.
void AskForCursor(CWnd* wnd, QPoint point, UINT message) {
    const QWidget* widget = wnd->GetWidget();
    if (captureWnd || !widget || !widget->rect().contains(point)) {
        return;
    }
    const QSize client = ClientSizeOf(widget);
    const UINT hit = point.x() < client.width() && point.y() < client.height() ? HTCLIENT : HTNOWHERE;
    SetPointerWindow(wnd, hit);
    wnd->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd->GetSafeHwnd()), MAKELONG(hit, message));
}

// Turns the Qt events of one widget into the window's messages.
class MessageFilter : public QObject {
public:
    MessageFilter(CWnd* wnd, QObject* parent, bool mouseOnly = false)
        : QObject(parent), wnd_(wnd), mouseOnly_(mouseOnly) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) {
            return false;
        }
        CWnd* wnd = wnd_;
        if (mouseOnly_ && event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick &&
            event->type() != QEvent::MouseMove) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            UINT message = MouseMessage(e);
            if (!message) {
                return false;
            }
            QPoint p = e->position().toPoint();
            if (mouseOnly_ && wnd->GetWidget()) {
                // A scroll area's viewport reports in the coordinates of the control's widget.
                p = static_cast<QWidget*>(watched)->mapTo(wnd->GetWidget(), p);
            }
            UINT flags = MouseFlags(e->buttons(), e->modifiers());
            keyFlags = flags & (MK_SHIFT | MK_CONTROL);
            AskForCursor(wnd, p, message);
            InputDelivery delivery(wnd);
            delivery.Deliver(message, flags, MakePointParam(p.x(), p.y()));
            // What the button's handler changed (a pan ended, a tool taken) shows at once.
            if (message != WM_MOUSEMOVE && LiveWindows().count(wnd)) {
                RefreshCursor();
            }
            return delivery.Finish(watched, event);
        }
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            QPoint p = e->globalPosition().toPoint();
            UINT flags = MouseFlags(e->buttons(), e->modifiers());
            int delta = e->angleDelta().y();
            InputDelivery delivery(wnd);
            delivery.Deliver(WM_MOUSEWHEEL, (static_cast<UINT>(static_cast<uint16_t>(delta)) << 16) | flags,
                             MakePointParam(p.x(), p.y()));
            return delivery.Finish(watched, event);
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            keyFlags = MouseFlags(Qt::NoButton, e->modifiers());
            UINT vk = VirtualKey(e);
            bool press = event->type() == QEvent::KeyPress;
            bool alt = e->modifiers() & Qt::AltModifier;
            UINT message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            LPARAM lParam = static_cast<LPARAM>(e->isAutoRepeat() ? 1u | (1u << 30) : 1u);
            bool chars = press && !alt && !(e->modifiers() & Qt::ControlModifier) && !e->text().isEmpty();
            if (!vk && !chars) {
                return false;
            }
            InputDelivery delivery(wnd);
            // A translated key (an accelerator, a dialog key) makes no characters.
            if (vk && !delivery.Deliver(message, vk, lParam)) {
                chars = false;
            }
            if (chars) {
                CString ch = FromQt(e->text());
                for (int i = 0; i < ch.GetLength(); ++i) {
                    delivery.Deliver(WM_CHAR, static_cast<unsigned char>(ch[i]), lParam);
                }
            }
            return delivery.Finish(watched, event);
        }
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Qt tells every widget of the window; the platform tells the top-level window alone.
            if (static_cast<QWidget*>(watched)->isWindow()) {
                const bool active = event->type() == QEvent::WindowActivate;
                DeliverMessage(wnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
            }
            return false;
        case QEvent::FocusIn:
            DeliverMessage(wnd, WM_SETFOCUS, 0, 0);
            return false;
        case QEvent::FocusOut:
            DeliverMessage(wnd, WM_KILLFOCUS, 0, 0);
            return false;
        case QEvent::Enter:
            AskForCursor(wnd, static_cast<QEnterEvent*>(event)->position().toPoint(), WM_MOUSEMOVE);
            return false;
        case QEvent::Leave:
            ForgetPointerWindow(wnd);
            return false;
        case QEvent::ContextMenu: {
            auto* e = static_cast<QContextMenuEvent*>(event);
            // Mouse right clicks already reached the window as button messages; only the
            // keyboard's menu key becomes WM_CONTEXTMENU here.
            if (e->reason() == QContextMenuEvent::Mouse) {
                return true;
            }
            DeliverMessage(wnd, WM_CONTEXTMENU, 0, MakePointParam(e->globalPos().x(), e->globalPos().y()));
            return true;
        }
        case QEvent::Resize: {
            LayoutWindowBars(static_cast<QWidget*>(parent()));
            const QSize s = ClientSizeOf(static_cast<QWidget*>(parent()));
            UINT kind = SIZE_RESTORED;
            if (wnd->IsIconic()) {
                kind = SIZE_MINIMIZED;
            } else if (wnd->IsZoomed()) {
                kind = SIZE_MAXIMIZED;
            }
            DeliverMessage(wnd, WM_SIZE, kind, MakePointParam(s.width(), s.height()));
            return false;
        }
        case QEvent::Close: {
            // The window decides: OnClose destroys it (or not, when a document refuses).
            event->ignore();
            DeliverMessage(wnd, WM_CLOSE, 0, 0);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!wnd->AcceptsFiles() || !HasLocalFiles(e)) {
                return false;
            }
            e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!wnd->AcceptsFiles() || !HasLocalFiles(e)) {
                return false;
            }
            e->acceptProposedAction();
            // The window owns the drop from here and ends it with DragFinish.
            auto* files = new DropFiles;
            for (const QUrl& url : e->mimeData()->urls()) {
                if (url.isLocalFile()) {
                    files->paths.push_back(GbkPathFromNative(url.toLocalFile().toStdString()));
                }
            }
            DeliverMessage(wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(files), 0);
            return true;
        }
        case QEvent::Timer:
            return false;
        default:
            return false;
        }
    }

private:
    CWnd* wnd_;
    bool mouseOnly_;
};

// The timers of a window: Qt timers that post WM_TIMER with the window's id.
class TimerObject : public QTimer {
public:
    using QTimer::QTimer;
};
} // namespace

UINT CurrentKeyFlags() {
    return keyFlags;
}

SHORT GetKeyState(int virtualKey) {
    UINT bit = 0;
    if (virtualKey == static_cast<int>(VK_SHIFT)) {
        bit = MK_SHIFT;
    } else if (virtualKey == static_cast<int>(VK_CONTROL)) {
        bit = MK_CONTROL;
    }
    return (keyFlags & bit) ? static_cast<SHORT>(0x8000) : 0;
}

void InstallMessageFilter(QWidget* widget, CWnd* wnd) {
    widget->installEventFilter(new MessageFilter(wnd, widget));
}

void InstallViewportMessageFilter(QWidget* viewport, CWnd* wnd) {
    viewport->setMouseTracking(true);
    viewport->installEventFilter(new MessageFilter(wnd, viewport, true));
}

namespace {
LRESULT DeliverToWindow(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, bool* translatedOut) {
    if (captureWnd && captureWnd != wnd && message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP &&
        LiveWindows().count(captureWnd) && wnd->GetWidget() && captureWnd->GetWidget()) {
        QPoint global = wnd->GetWidget()->mapToGlobal(QPoint(PointParamX(lParam), PointParamY(lParam)));
        QPoint local = captureWnd->GetWidget()->mapFromGlobal(global);
        wnd = captureWnd;
        lParam = MakePointParam(local.x(), local.y());
    }
    MSG msg;
    msg.hwnd = wnd->GetSafeHwnd();
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    CWinApp* app = AfxGetApp();
    // Without an application (a dialog run on its own) the windows still translate: the dialog
    // manager's keys belong to the dialog, not to the application.
    BOOL translated = app ? app->PreTranslateMessage(&msg) : PreTranslateThroughWindows(&msg);
    if (translatedOut) {
        *translatedOut = translated;
    }
    if (translated || !LiveWindows().count(wnd)) {
        return 0;
    }
    return CallWindowProcOf(wnd, message, wParam, lParam);
}

bool InputDelivery::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    reached_ = false;
    bool translated = false;
    DeliverToWindow(wnd_, message, wParam, lParam, &translated);
    delivered_ = true;
    allDefaulted_ = allDefaulted_ && reached_;
    return !translated;
}
} // namespace

LRESULT DeliverMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DeliverToWindow(wnd, message, wParam, lParam, nullptr);
}

bool DeliverInputMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_MOUSEWHEEL) {
        keyFlags = static_cast<UINT>(wParam) & (MK_SHIFT | MK_CONTROL);
    }
    InputDelivery delivery(wnd);
    delivery.Deliver(message, wParam, lParam);
    return delivery.Defaulted();
}

WndWidget::WndWidget(CWnd* w, QWidget* parent) : QWidget(parent), wnd(w) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {
// Drawing done while a window paints reaches the screen with this paint; it must not schedule
// another one.
QWidget* paintingWidget = nullptr;
} // namespace

void WndWidget::paintEvent(QPaintEvent* event) {
    QImage* surface = wnd->GetSurface();
    const QRect client(QPoint(0, 0), surface ? surface->size() : QSize());
    // A paint of the scroll bars' strip alone leaves the client area as it stands.
    if (event->rect().intersects(client)) {
        // An invalidated area paints just that; Qt's own exposure of a window whose surface only
        // took client-DC drawing shows the surface; any other exposure paints all of it.
        if (paintPending) {
            painting = invalid.isEmpty() ? QRegion(client) : invalid & client;
        } else if (!surfaceOnly) {
            painting = QRegion(client);
        }
        if (paintPending) {
            paintPending = false;
        } else {
            surfaceOnly = false;
        }
        invalid = QRegion();
        if (!painting.isEmpty()) {
            paintingWidget = this;
            wnd->SendMessage(WM_PAINT);
            paintingWidget = nullptr;
            painting = QRegion();
        }
    }
    QPainter painter(this);
    if (surface) {
        painter.drawImage(0, 0, *surface);
        // The corner between two scroll bars belongs to no bar and to no client area.
        if (!client.contains(rect())) {
            const QColor face = palette().color(QPalette::Window);
            painter.fillRect(QRect(client.right() + 1, 0, width() - client.width(), height()), face);
            painter.fillRect(QRect(0, client.bottom() + 1, client.width(), height() - client.height()), face);
        }
    }
}

void WndWidget::resizeEvent(QResizeEvent*) {
    paintPending = true;
    invalid = QRegion(rect());
    wnd->GetSurface();
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd() {
    LiveWindows().insert(this);
}

CWnd::~CWnd() {
    LiveWindows().erase(this);
    for (CDC* dc : clientDCs_) {
        DestroySurfaceDC(dc);
    }
    if (captureWnd == this) {
        ReleaseCapture();
    }
    ReleaseWidget();
}

void CWnd::ReleaseWidget() {
    if (!widget_) {
        return;
    }
    QWidget* widget = widget_;
    widget_ = nullptr;
    m_hWnd = nullptr;
    widget->removeEventFilter(widget);
    for (QObject* child : widget->children()) {
        if (auto* filter = dynamic_cast<MessageFilter*>(child)) {
            widget->removeEventFilter(filter);
        }
    }
    widget->hide();
    widget->deleteLater();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    auto* wnd = reinterpret_cast<CWnd*>(hwnd);
    return LiveWindows().count(wnd) ? wnd : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

QWidget* CWnd::CreateWidget(QWidget* parent) {
    return new WndWidget(this, parent);
}

void CWnd::AttachWidget(QWidget* widget, CWnd* parent, UINT id, DWORD style) {
    widget_ = widget;
    parent_ = parent;
    id_ = id;
    style_ = style;
    m_hWnd = reinterpret_cast<HWND>(this);
    widget->setProperty("velmoraId", id);
    widget->setProperty("velmoraWnd", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    InstallMessageFilter(widget, this);
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
    AfxWinInit();
    CREATESTRUCT cs;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = parent ? parent->GetSafeHwnd() : nullptr;
    cs.lpCreateParams = context;
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    QWidget* widget = CreateWidget(parent ? parent->GetClientWidget() : nullptr);
    if (!widget) {
        return FALSE;
    }
    AttachWidget(widget, parent, id, static_cast<DWORD>(cs.style));
    widget->setProperty("velmoraClass", QString::fromLatin1(cs.lpszClass ? cs.lpszClass : ""));
    if (cs.lpszName) {
        SetWindowText(cs.lpszName);
    }
    if (cs.cx > 0 && cs.cy > 0) {
        widget->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    }
    if (style_ & WS_DISABLED) {
        widget->setEnabled(false);
    }
    if (OnCreate(&cs) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (style_ & WS_VISIBLE) {
        widget->show();
    } else if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        // A window made without WS_VISIBLE stays hidden until shown; Qt would show a child made
        // before its parent with the parent.
        widget->hide();
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!widget_) {
        return FALSE;
    }
    // Children go first, as the window system destroys them before their parent.
    std::vector<CWnd*> children;
    for (CWnd* wnd : LiveWindows()) {
        if (wnd->parent_ == this && wnd->widget_) {
            children.push_back(wnd);
        }
    }
    for (CWnd* child : children) {
        if (LiveWindows().count(child)) {
            child->DestroyWindow();
        }
    }
    OnDestroy();
    timers_.clear();
    if (captureWnd == this) {
        ReleaseCapture();
    }
    ReleaseWidget();
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::ShowWindow(int cmdShow) {
    if (!widget_) {
        return FALSE;
    }
    bool wasVisible = widget_->isVisible();
    switch (cmdShow) {
    case SW_HIDE:
        widget_->hide();
        break;
    case SW_SHOWMAXIMIZED:
        // Without a window manager (a bare X server) the maximised state is only a request; a
        // top-level window takes the screen's work area itself, so it fills the screen either way.
        if (widget_->isWindow()) {
            if (QScreen* screen = widget_->screen()) {
                widget_->setGeometry(screen->availableGeometry());
            }
        }
        widget_->showMaximized();
        break;
    case SW_MINIMIZE:
        widget_->showMinimized();
        break;
    case SW_RESTORE:
        widget_->showNormal();
        break;
    default:
        widget_->show();
        break;
    }
    return wasVisible;
}

void CWnd::UpdateWindow() {
    if (!widget_) {
        return;
    }
    // What is invalid paints now, and only that: after a scroll the strip, not the window.
    auto* plain = dynamic_cast<WndWidget*>(widget_);
    if (plain && plain->paintPending && !plain->invalid.isEmpty()) {
        widget_->repaint(plain->invalid);
    } else {
        widget_->repaint();
    }
}

void CWnd::Invalidate(BOOL) {
    if (widget_) {
        widget_->setProperty("velmoraSurfaceOnly", false);
    }
    if (widget_ && widget_ != paintingWidget) {
        if (auto* plain = dynamic_cast<WndWidget*>(widget_)) {
            plain->paintPending = true;
            plain->invalid = QRegion(widget_->rect());
        }
        widget_->update();
    }
}

void CWnd::ShowSurface() {
    if (!widget_ || widget_ == paintingWidget) {
        return;
    }
    // Drawing through a client DC is no request to paint (as on the platform): the screen only
    // catches up with the retained surface, unless a paint is pending anyway.
    if (auto* plain = dynamic_cast<WndWidget*>(widget_)) {
        plain->surfaceOnly = true;
    }
    widget_->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL) {
    if (!widget_) {
        return;
    }
    const QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                            : widget_->rect();
    if (auto* plain = dynamic_cast<WndWidget*>(widget_)) {
        plain->paintPending = true;
        plain->invalid |= area;
    }
    widget_->update(area);
}

void CWnd::ScrollWindow(int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
    ScrollWindowEx(dx, dy, scrollRect, clipRect, nullptr, nullptr, SW_INVALIDATE);
}

namespace {
QRect QRectOf(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Moves the pixels of `area` by (dx, dy) within it, row by row in the order that reads every
// source row before it is overwritten.
void MovePixels(QImage& image, const QRect& area, int dx, int dy) {
    const QRect target = area & area.translated(dx, dy);
    if (target.isEmpty()) {
        return;
    }
    const QRect source = target.translated(-dx, -dy);
    const size_t rowBytes = static_cast<size_t>(target.width()) * 4;
    const int rows = target.height();
    for (int i = 0; i < rows; ++i) {
        const int row = dy > 0 ? rows - 1 - i : i;
        std::memmove(image.scanLine(target.top() + row) + static_cast<ptrdiff_t>(target.left()) * 4,
                     image.constScanLine(source.top() + row) + static_cast<ptrdiff_t>(source.left()) * 4,
                     rowBytes);
    }
}
} // namespace

int CWnd::ScrollWindowEx(int dx, int dy, const RECT* scrollRect, const RECT* clipRect, CRgn* updateRegion,
                         LPRECT updateRect, UINT flags) {
    QImage* surface = GetSurface();
    if (!surface) {
        return ERROR;
    }
    QRect area = scrollRect ? QRectOf(*scrollRect) & surface->rect() : surface->rect();
    if (clipRect) {
        area &= QRectOf(*clipRect);
    }
    MovePixels(*surface, area, dx, dy);
    const QRegion uncovered = QRegion(area) - QRegion(area & area.translated(dx, dy));
    auto* plain = dynamic_cast<WndWidget*>(widget_);
    if (plain) {
        // What was invalid inside the area is invalid where its pixels went.
        const QRegion inside = plain->invalid & area;
        plain->invalid = (plain->invalid - inside) | (inside.translated(dx, dy) & area);
        if (flags & SW_INVALIDATE) {
            plain->invalid |= uncovered;
            plain->paintPending = plain->paintPending || !uncovered.isEmpty();
        }
    }
    // The screen moves its pixels too; Qt repaints what it cannot move, from the moved surface.
    // Children are not moved: the window's scroll bars lie outside the client area.
    if (widget_ && !area.isEmpty()) {
        widget_->scroll(dx, dy, area);
    }
    if (updateRect) {
        const QRect box = uncovered.boundingRect();
        *updateRect = box.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    }
    if (updateRegion) {
        updateRegion->SetRectRgn(0, 0, 0, 0);
        for (const QRect& r : uncovered) {
            CRgn part;
            part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
            updateRegion->CombineRgn(updateRegion, &part, RGN_OR);
        }
    }
    return uncovered.isEmpty() ? NULLREGION : uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void CWnd::GetClientRect(LPRECT rect) const {
    *rect = RECT{};
    if (widget_) {
        const QSize client = ClientSizeOf(widget_);
        rect->right = client.width();
        rect->bottom = client.height();
    }
}

void CWnd::GetWindowRect(LPRECT rect) const {
    *rect = RECT{};
    if (widget_) {
        QRect frame = widget_->frameGeometry();
        QPoint topLeft = widget_->isWindow() ? frame.topLeft() : widget_->mapToGlobal(QPoint(0, 0));
        rect->left = topLeft.x();
        rect->top = topLeft.y();
        rect->right = topLeft.x() + frame.width();
        rect->bottom = topLeft.y() + frame.height();
    }
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    if (widget_) {
        widget_->setGeometry(x, y, std::max(0, width), std::max(0, height));
    }
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::SetWindowText(LPCTSTR text) {
    text_ = text ? text : "";
    if (!widget_) {
        return;
    }
    if (SetControlText(widget_, text_)) {
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(widget_)) {
        label->setText(ToQt(text_));
    } else if (widget_->isWindow() || qobject_cast<QMdiSubWindow*>(widget_)) {
        widget_->setWindowTitle(ToQt(text_));
    }
}

void CWnd::GetWindowText(CString& text) const {
    if (!widget_ || !GetControlText(widget_, text)) {
        text = text_;
    }
}

int CWnd::GetWindowTextLength() const {
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

CWnd* CWnd::GetDlgItem(int id) const {
    for (CWnd* wnd : LiveWindows()) {
        if (wnd->parent_ == this && wnd->id_ == static_cast<UINT>(id) && wnd->widget_) {
            return wnd;
        }
    }
    return nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const {
    for (CWnd* p = parent_; p; p = p->parent_) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(p)) {
            return frame;
        }
    }
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    while (w->parent_) {
        w = w->parent_;
    }
    return const_cast<CWnd*>(w);
}

CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    if (widget_) {
        widget_->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus() {
    QWidget* focus = QApplication::focusWidget();
    for (CWnd* wnd : LiveWindows()) {
        if (wnd->widget_ && wnd->widget_ == focus) {
            return wnd;
        }
    }
    return nullptr;
}

CWnd* CWnd::SetCapture() {
    CWnd* old = captureWnd;
    if (old && old != this && old->widget_) {
        old->widget_->releaseMouse();
    }
    captureWnd = this;
    // The window system's grab brings the pointer's moves anywhere to this window, so that it sees
    // the pointer leave; input a test sends to another widget is redirected on delivery.
    if (widget_) {
        widget_->setMouseTracking(true);
        widget_->grabMouse();
    }
    return old;
}

CWnd* CWnd::GetCapture() {
    return captureWnd;
}

BOOL ReleaseCapture() {
    if (captureWnd && captureWnd->GetWidget()) {
        captureWnd->GetWidget()->releaseMouse();
    }
    captureWnd = nullptr;
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    BOOL wasDisabled = !IsWindowEnabled();
    if (enable) {
        style_ &= ~WS_DISABLED;
    } else {
        style_ |= WS_DISABLED;
    }
    if (widget_) {
        widget_->setEnabled(enable);
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return !(style_ & WS_DISABLED);
}
BOOL CWnd::IsWindowVisible() const {
    return widget_ && widget_->isVisible();
}
BOOL CWnd::IsIconic() const {
    return widget_ && widget_->isMinimized();
}
BOOL CWnd::IsZoomed() const {
    return widget_ && widget_->isMaximized();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD old = style_;
    style_ = (style_ & ~remove) | add;
    if (widget_ && ((old ^ style_) & WS_DISABLED)) {
        widget_->setEnabled(!(style_ & WS_DISABLED));
    }
    return old != style_;
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (widget_) {
        QPoint p = widget_->mapFromGlobal(QPoint(point->x, point->y));
        point->x = p.x();
        point->y = p.y();
    }
}

void CWnd::ScreenToClient(LPRECT rect) const {
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (widget_) {
        QPoint p = widget_->mapToGlobal(QPoint(point->x, point->y));
        point->x = p.x();
        point->y = p.y();
    }
}

void CWnd::ClientToScreen(LPRECT rect) const {
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->right));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    if (!widget_) {
        return 0;
    }
    KillTimer(id);
    auto* timer = new TimerObject(widget_);
    timer->setObjectName(QString("velmoraTimer%1").arg(static_cast<qulonglong>(id)));
    timer->setInterval(static_cast<int>(elapseMs));
    CWnd* self = this;
    QObject::connect(timer, &QTimer::timeout, [self, id] { DeliverMessage(self, WM_TIMER, id, 0); });
    timer->start();
    timers_.push_back({id, 0});
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    if (!widget_) {
        return FALSE;
    }
    auto* timer = widget_->findChild<TimerObject*>(QString("velmoraTimer%1").arg(static_cast<qulonglong>(id)),
                                                   Qt::FindDirectChildrenOnly);
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const auto& t) { return t.first == id; });
    if (it != timers_.end()) {
        timers_.erase(it);
    }
    if (!timer) {
        return FALSE;
    }
    timer->stop();
    delete timer;
    return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL) {
    font_ = font;
    LOGFONT lf{};
    if (widget_ && font && font->GetLogFont(&lf)) {
        widget_->setFont(QFontFromLogFont(lf));
    }
}

HICON CWnd::SetIcon(HICON icon, BOOL) {
    QWidget* window = widget_ ? widget_->window() : nullptr;
    if (!window) {
        return nullptr;
    }
    window->setWindowIcon(icon ? QIcon(QPixmap::fromImage(IconImage(icon))) : QIcon());
    return icon;
}

void CWnd::DragAcceptFiles(BOOL accept) {
    acceptsFiles_ = accept;
    if (widget_) {
        widget_->setAcceptDrops(accept);
    }
}

HICON CStatic::SetIcon(HICON icon) {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (label) {
        label->setPixmap(icon ? QPixmap::fromImage(IconImage(icon)) : QPixmap());
    }
    return icon;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    const auto* files = reinterpret_cast<const DropFiles*>(drop);
    if (!files) {
        return 0;
    }
    if (index == 0xFFFFFFFFu) {
        return static_cast<UINT>(files->paths.size());
    }
    if (index >= files->paths.size()) {
        return 0;
    }
    const CString& path = files->paths[index];
    const auto length = static_cast<UINT>(path.GetLength());
    if (buffer && size > 0) {
        const UINT copied = std::min(length, size - 1);
        std::memcpy(buffer, path.GetString(), copied);
        buffer[copied] = '\0';
    }
    return length;
}

void DragFinish(HDROP drop) {
    delete reinterpret_cast<DropFiles*>(drop);
}

CMenu* CWnd::GetMenu() const {
    if (auto* frame = dynamic_cast<const CFrameWnd*>(this)) {
        return CMenu::FromHandle(frame->GetFrameMenu());
    }
    return nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcOf(this, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!widget_) {
        return FALSE;
    }
    CWnd* self = this;
    QTimer::singleShot(0, widget_, [self, message, wParam, lParam] {
        if (LiveWindows().count(self)) {
            self->SendMessage(message, wParam, lParam);
        }
    });
    return TRUE;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
    CString title;
    if (caption) {
        title = caption;
    } else if (AfxGetAppName()) {
        title = AfxGetAppName();
    }
    return ShowMessageBox(this, text, title, type);
}

QImage* CWnd::GetSurface() {
    if (!widget_) {
        return nullptr;
    }
    QSize size = ClientSizeOf(widget_).expandedTo(QSize(1, 1));
    if (!surface_) {
        surface_ = std::make_unique<QImage>(size, QImage::Format_RGB32);
        surface_->fill(Qt::white);
    } else if (surface_->size() != size) {
        // Keep what was drawn; the new area starts white until the next paint fills it.
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter painter(&grown);
        painter.drawImage(0, 0, *surface_);
        painter.end();
        *surface_ = std::move(grown);
    }
    return surface_.get();
}

namespace {
ScrollBarWidget* MakeWindowBar(CWnd* wnd, int bar) {
    QWidget* widget = wnd->GetWidget();
    if (!widget || (bar != SB_HORZ && bar != SB_VERT)) {
        return nullptr;
    }
    if (ScrollBarWidget* existing = FindWindowBar(widget, bar)) {
        return existing;
    }
    // The window's own bars send their requests to the window itself, with no bar window.
    auto* made = new ScrollBarWidget(
        bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget, [](ScrollBarWidget* b, UINT code, int pos) {
            CWnd* owner = WndFromWidget(b->parentWidget());
            if (owner) {
                const auto wParam =
                    static_cast<WPARAM>((code & 0xFFFF) | (static_cast<UINT>(pos & 0xFFFF) << 16));
                owner->SendMessage(b->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
            }
        });
    made->setObjectName(WindowBarNames[bar]);
    made->setFocusPolicy(Qt::NoFocus);
    // The bars lie outside the client area, where the platform shows the arrow whatever cursor the
    // window chose for its client area.
    made->setCursor(Qt::ArrowCursor);
    // Opaque, so that redrawing the bar never makes the window paint beneath it.
    made->setAutoFillBackground(true);
    made->SetWheelTarget(widget);
    // Hidden until shown, even when the window shows its children.
    made->hide();
    return made;
}
} // namespace

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL) {
    ScrollBarWidget* b = info ? MakeWindowBar(this, bar) : nullptr;
    if (!b) {
        return FALSE;
    }
    b->SetInfo(*info);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
    const ScrollBarWidget* b = FindWindowBar(widget_, bar);
    if (!info || !widget_) {
        return FALSE;
    }
    info->fMask = mask;
    if (b) {
        b->GetInfo(*info);
    } else {
        SCROLLINFO none;
        none.fMask = mask;
        *info = none;
    }
    return TRUE;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    ScrollBarWidget* b = MakeWindowBar(this, bar);
    if (!b) {
        return 0;
    }
    const int old = b->SetPos(pos);
    if (redraw) {
        b->update();
    }
    return old;
}

int CWnd::GetScrollPos(int bar) const {
    const ScrollBarWidget* b = FindWindowBar(widget_, bar);
    return b ? b->Pos() : 0;
}

int CWnd::GetScrollLimit(int bar) const {
    const ScrollBarWidget* b = FindWindowBar(widget_, bar);
    return b ? b->Limit() : 0;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) {
    if (!widget_) {
        return;
    }
    const QSize before = ClientSizeOf(widget_);
    for (int which : {SB_HORZ, SB_VERT}) {
        if (static_cast<int>(bar) == which || static_cast<int>(bar) == SB_BOTH) {
            ScrollBarWidget* b = show ? MakeWindowBar(this, which) : FindWindowBar(widget_, which);
            if (b) {
                b->setVisible(show);
            }
        }
    }
    LayoutWindowBars(widget_);
    const QSize after = ClientSizeOf(widget_);
    if (after != before) {
        // The client area changed: the window hears of its new size and paints all of it.
        DeliverMessage(this, WM_SIZE, SIZE_RESTORED, MakePointParam(after.width(), after.height()));
        Invalidate();
    }
}

CDC* CWnd::GetDC() {
    QImage* surface = GetSurface();
    if (!surface) {
        return nullptr;
    }
    CDC* dc = MakeSurfaceDC(this, surface);
    if (dc) {
        clientDCs_.push_back(dc);
    }
    return dc;
}

int CWnd::ReleaseDC(CDC* dc) {
    auto it = std::find(clientDCs_.begin(), clientDCs_.end(), dc);
    if (it == clientDCs_.end()) {
        return 0;
    }
    clientDCs_.erase(it);
    DestroySurfaceDC(dc);
    ShowSurface();
    // Controls show what was drawn without painting themselves anew, as a window DC's drawing
    // stays on the screen until the next paint.
    if (widget_) {
        widget_->setProperty("velmoraSurfaceOnly", true);
    }
    return 1;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CPoint point(PointParamX(lParam), PointParamY(lParam));
    UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    case WM_NOTIFY: {
        LRESULT result = 0;
        return OnNotify(wParam, lParam, &result) ? result : DefWindowProc(message, wParam, lParam);
    }
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        OnSize(flags, point.x & 0xFFFF, (lParam >> 16) & 0xFFFF);
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, point);
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, point);
        return 0;
    case WM_MBUTTONDBLCLK:
        OnMButtonDblClk(flags, point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(flags & 0xFFFF, static_cast<short>((flags >> 16) & 0xFFFF), point);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKeyDown(flags, static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKeyUp(flags, static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_CHAR:
        OnChar(flags, static_cast<UINT>(lParam & 0xFFFF), 0);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_SETCURSOR:
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<uint32_t>(lParam)),
                           HIWORD(static_cast<uint32_t>(lParam)));
    case WM_ACTIVATE:
        OnActivate(LOWORD(static_cast<uint32_t>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
                   HIWORD(static_cast<uint32_t>(wParam)));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(nullptr);
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(nullptr);
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(this, point);
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        auto* bar = dynamic_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam)));
        UINT code = LOWORD(static_cast<uint32_t>(wParam));
        UINT pos = HIWORD(static_cast<uint32_t>(wParam));
        message == WM_VSCROLL ? OnVScroll(code, pos, bar) : OnHScroll(code, pos, bar);
        return 0;
    }
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    InputDelivery::ReachedDefault(this, message);
    if (message == WM_SETCURSOR) {
        // The parent chooses first; else the window under the pointer shows its own cursor.
        if (parent_ && widget_ && !widget_->isWindow() && parent_->SendMessage(message, wParam, lParam)) {
            return TRUE;
        }
        if (LOWORD(static_cast<uint32_t>(lParam)) == HTCLIENT) {
            ShowOwnCursor(FromHandle(reinterpret_cast<HWND>(wParam)));
            return TRUE;
        }
    }
    return 0;
}

LRESULT CWnd::Default() {
    const auto& handled = HandledMessages();
    if (handled.empty() || handled.back().wnd != this) {
        return 0;
    }
    HandledMessage m = handled.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    UINT id = LOWORD(static_cast<uint32_t>(wParam));
    // Control notifications route by their code (BN_CLICKED is CN_COMMAND).
    int code = static_cast<int>(HIWORD(static_cast<uint32_t>(wParam)));
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) {
        return FALSE;
    }
    AFX_NOTIFY notify;
    notify.pResult = result;
    notify.pNMHDR = header;
    return OnCmdMsg(static_cast<UINT>(header->idFrom), NotifyCmdCode(static_cast<int>(header->code)), &notify,
                    nullptr);
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!item || item == this || !item->widget_) {
        return FALSE;
    }
    // The dialog's placeholder hands its widget, text and style to this window.
    QWidget* widget = item->widget_;
    CString text = item->text_;
    DWORD style = item->style_;
    item->widget_ = nullptr;
    item->m_hWnd = nullptr;
    for (QObject* child : widget->children()) {
        if (auto* filter = dynamic_cast<MessageFilter*>(child)) {
            widget->removeEventFilter(filter);
            filter->deleteLater();
        }
    }
    AttachWidget(widget, parent, id, style);
    text_ = text;
    font_ = item->font_;
    PreSubclassWindow();
    return TRUE;
}

int CWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}
void CWnd::OnDestroy() {}
void CWnd::OnClose() {
    DestroyWindow();
}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnPaint() {}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}
// Input nobody handles goes on to the control's own behaviour.
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint) {}
void CWnd::OnDropFiles(HDROP drop) {
    DragFinish(drop);
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

QWidget* CStatic::CreateWidget(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setMouseTracking(true);
    return label;
}

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysListView32", nullptr, style, rect, parent, id);
}

QWidget* CListCtrl::CreateWidget(QWidget* parent) {
    return CreateReportViewWidget(parent);
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int) {
    if (column < 0) {
        return -1;
    }
    size_t at = std::min(static_cast<size_t>(column), columns_.size());
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), CString(heading ? heading : ""));
    layout_.insert(layout_.begin() + static_cast<std::ptrdiff_t>(std::min(at, layout_.size())),
                   ColumnLayout{format, width});
    Refresh();
    return static_cast<int>(at);
}

BOOL CListCtrl::DeleteColumn(int column) {
    if (column < 0 || static_cast<size_t>(column) >= columns_.size()) {
        return FALSE;
    }
    columns_.erase(columns_.begin() + column);
    if (static_cast<size_t>(column) < layout_.size()) {
        layout_.erase(layout_.begin() + column);
    }
    for (auto& row : rows_) {
        if (static_cast<size_t>(column) < row.texts.size()) {
            row.texts.erase(row.texts.begin() + column);
        }
    }
    Refresh();
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    return static_cast<int>(columns_.size());
}

int CListCtrl::InsertItem(int item, LPCTSTR text) {
    if (item < 0) {
        return -1;
    }
    size_t at = std::min(static_cast<size_t>(item), rows_.size());
    Row row;
    row.texts.push_back(CString(text ? text : ""));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    RefreshInserted(static_cast<int>(at));
    return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size() || subItem < 0) {
        return FALSE;
    }
    auto& texts = rows_[static_cast<size_t>(item)].texts;
    if (static_cast<size_t>(subItem) >= texts.size()) {
        texts.resize(static_cast<size_t>(subItem) + 1);
    }
    texts[static_cast<size_t>(subItem)] = text ? text : "";
    RefreshRow(item);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size() || subItem < 0) {
        return CString();
    }
    const auto& texts = rows_[static_cast<size_t>(item)].texts;
    return static_cast<size_t>(subItem) < texts.size() ? texts[static_cast<size_t>(subItem)] : CString();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return FALSE;
    }
    rows_[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return 0;
    }
    return rows_[static_cast<size_t>(item)].data;
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(rows_.size());
}

BOOL CListCtrl::DeleteItem(int item) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return FALSE;
    }
    rows_.erase(rows_.begin() + item);
    RefreshRemoved(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    rows_.clear();
    Refresh();
    return TRUE;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return FALSE;
    }
    UINT& s = rows_[static_cast<size_t>(item)].state;
    s = (s & ~mask) | (state & mask);
    RefreshRow(item);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return 0;
    }
    return rows_[static_cast<size_t>(item)].state & mask;
}

int CListCtrl::GetNextItem(int item, UINT flags) const {
    for (size_t i = static_cast<size_t>(std::max(item + 1, 0)); i < rows_.size(); ++i) {
        if (flags == LVNI_ALL || (rows_[i].state & flags)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CListCtrl::GetSelectionMark() const {
    return GetNextItem(-1, LVNI_SELECTED);
}

void SetRichLabel(CWnd* wnd, const CString& html) {
    if (auto* label = wnd ? qobject_cast<QLabel*>(wnd->GetWidget()) : nullptr) {
        label->setTextFormat(Qt::RichText);
        label->setText(ToQt(html));
    }
}
