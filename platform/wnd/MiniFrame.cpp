// The popup mini frame: its widget, its own non-client frame painted on its DC, and where it shows
// on the screen. Relies on WndDC for the painting.
#include "platform/wnd/MiniFrame.h"

#include "platform/gdi/DC.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WndDC.h"

#include <QApplication>
#include <QPointer>

namespace {
// The popup's widget: a tool window without the system's frame that does not activate when shown.
class MiniFrameWidget : public WndWidget {
public:
    MiniFrameWidget(CWnd* wnd, QWidget* owner) : WndWidget(wnd, owner) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // The focus leaving the popup (for a window outside it or none) is its kill-focus.
        QPointer<QWidget> self(this);
        connection_ =
            QObject::connect(qApp, &QApplication::focusChanged, [this, self](QWidget* old, QWidget* now) {
                if (!self || !isVisible() || !old) {
                    return;
                }
                const bool wasInside = old == this || isAncestorOf(old);
                const bool isInside = now && (now == this || isAncestorOf(now));
                if (wasInside && !isInside) {
                    this->wnd->SendMessage(WM_KILLFOCUS,
                                           reinterpret_cast<WPARAM>(now ? WndFromWidget(now) : nullptr));
                }
            });
    }
    ~MiniFrameWidget() override { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};
} // namespace

CMiniFrameWnd::CMiniFrameWnd() = default;
CMiniFrameWnd::~CMiniFrameWnd() = default;

QWidget* CMiniFrameWnd::CreateWidget(QWidget* parent) {
    return new MiniFrameWidget(this, parent);
}

BOOL CMiniFrameWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id) {
    // Owned by the parent's top-level window, not placed inside it.
    CWnd* owner = parent ? parent->GetTopLevelParent() : nullptr;
    return CWnd::Create(className, windowName, style | WS_POPUP, rect, owner, id);
}

void CMiniFrameWnd::OnPaint() {
    CWnd::OnPaint();
    OnNcPaint();
}

void CMiniFrameWnd::OnNcPaint() {
    CClientDC dc(this);
    CRect r;
    GetClientRect(&r);
    CBrush grey(RGB(128, 128, 128));
    dc.FrameRect(&r, &grey);
}

void CMiniFrameWnd::PlaceOnScreen(int x, int y, int width, int height) {
    if (QWidget* w = GetWidget()) {
        w->setGeometry(x, y, width, height);
    }
}

void CMiniFrameWnd::ShowPopup(CWnd* focus) {
    QWidget* w = GetWidget();
    if (!w) {
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
    if (focus && focus->GetWidget()) {
        focus->GetWidget()->setFocus(Qt::PopupFocusReason);
    }
}

void CMiniFrameWnd::HidePopup() {
    QWidget* w = GetWidget();
    if (!w) {
        return;
    }
    w->hide();
    if (GetParent() && GetParent()->GetWidget()) {
        GetParent()->GetWidget()->activateWindow();
    }
}
