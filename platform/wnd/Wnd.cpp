// A window's life and attributes: the live windows, its widget with the retained surface and its
// painting, creation and destruction, showing and invalidating, rectangles, texts, focus, styles,
// coordinates, fonts and icons, and its DCs. Relies on WndEvents.cpp for the messages its widget
// turns into, on WndScroll.cpp for its own bars and on WndInternal.h for what they share.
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

std::unordered_set<CWnd*>& LiveWindows() {
    static std::unordered_set<CWnd*> windows;
    return windows;
}

CWnd* captureWnd = nullptr;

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

HICON CStatic::SetIcon(HICON icon) {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (label) {
        label->setPixmap(icon ? QPixmap::fromImage(IconImage(icon)) : QPixmap());
    }
    return icon;
}

CMenu* CWnd::GetMenu() const {
    if (auto* frame = dynamic_cast<const CFrameWnd*>(this)) {
        return CMenu::FromHandle(frame->GetFrameMenu());
    }
    return nullptr;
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

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

QWidget* CStatic::CreateWidget(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setMouseTracking(true);
    return label;
}

void SetRichLabel(CWnd* wnd, const CString& html) {
    if (auto* label = wnd ? qobject_cast<QLabel*>(wnd->GetWidget()) : nullptr) {
        label->setTextFormat(Qt::RichText);
        label->setText(ToQt(html));
    }
}
