// How Qt events become a window's messages and how a message reaches the window: the event filter
// on every window's widget (mouse, keys, focus, wheel, drops, the cursor asked before each mouse
// message), the capture, the key state, timers, dropped files, SendMessage and PostMessage, and the
// default procedure, which lets the Qt control act on input that no handler took. Relies on
// Wnd.cpp for the live windows and the capture holder (WndInternal.h) and on WindowProc
// (WndDispatch.cpp) for the message's handler.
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
#include "platform/wnd/WndInternal.h"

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

void CWnd::DragAcceptFiles(BOOL accept) {
    acceptsFiles_ = accept;
    if (widget_) {
        widget_->setAcceptDrops(accept);
    }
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
