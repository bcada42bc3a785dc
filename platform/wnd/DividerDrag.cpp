// A list control's rows routed to its window's mouse handlers, the window's cursor over them, and
// the inverted line that follows a divider drag. Relies on the report view (ListView.cpp).
#include "platform/wnd/DividerDrag.h"

#include "platform/wnd/QtBridge.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
class RowsMouseFilter : public QObject {
public:
    RowsMouseFilter(QWidget* control, QWidget* viewport) : QObject(viewport), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window may be gone before its widget: it is looked up anew for every event.
        CWnd* wnd = control_ ? WndFromWidget(control_) : nullptr;
        if (watched != parent() || !wnd) {
            return false;
        }
        UINT message = 0;
        auto* e = dynamic_cast<QMouseEvent*>(event);
        if (!e) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseMove:
            message = WM_MOUSEMOVE;
            break;
        case QEvent::MouseButtonPress:
            message = e->button() == Qt::LeftButton ? UINT{WM_LBUTTONDOWN} : 0u;
            break;
        case QEvent::MouseButtonRelease:
            message = e->button() == Qt::LeftButton ? UINT{WM_LBUTTONUP} : 0u;
            break;
        default:
            break;
        }
        if (!message) {
            return false;
        }
        const bool capturedBefore = CWnd::GetCapture() == wnd;
        QPoint p = static_cast<QWidget*>(parent())->mapTo(control_, e->position().toPoint());
        UINT flags = 0;
        if (e->buttons() & Qt::LeftButton) {
            flags |= MK_LBUTTON;
        }
        if (e->modifiers() & Qt::ShiftModifier) {
            flags |= MK_SHIFT;
        }
        if (e->modifiers() & Qt::ControlModifier) {
            flags |= MK_CONTROL;
        }
        DeliverMessage(wnd, message, flags, MakePointParam(p.x(), p.y()));
        // A window that holds the capture drags something of its own: the list does not select.
        return capturedBefore || CWnd::GetCapture() == wnd;
    }

private:
    QPointer<QWidget> control_;
};

QWidget* RowsOf(CWnd* wnd) {
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    return area ? area->viewport() : widget;
}

// One pixel wide, painted by inverting what lies beneath it.
class InvertedLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(rect(), Qt::black);
    }
};

InvertedLine* LineOf(CWnd* wnd) {
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    return widget ? widget->findChild<InvertedLine*>("velmoraInvertedLine", Qt::FindDirectChildrenOnly)
                  : nullptr;
}
} // namespace

void RouteRowsMouse(CWnd* wnd) {
    QWidget* rows = RowsOf(wnd);
    if (rows && rows != wnd->GetWidget()) {
        rows->setMouseTracking(true);
        rows->installEventFilter(new RowsMouseFilter(wnd->GetWidget(), rows));
    }
}

void SetRowsCursor(CWnd* wnd, HCURSOR cursor) {
    QWidget* rows = RowsOf(wnd);
    if (!rows) {
        return;
    }
    if (cursor) {
        rows->setCursor(QCursor(static_cast<Qt::CursorShape>(reinterpret_cast<uintptr_t>(cursor) - 1)));
    } else {
        rows->unsetCursor();
    }
}

void ShowInvertedLine(CWnd* wnd, int x, int top, int bottom) {
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget) {
        return;
    }
    InvertedLine* line = LineOf(wnd);
    if (!line) {
        line = new InvertedLine(widget);
        line->setObjectName("velmoraInvertedLine");
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    line->setGeometry(x, top, 1, std::max(0, bottom - top));
    line->show();
    line->raise();
}

void HideInvertedLine(CWnd* wnd) {
    if (InvertedLine* line = LineOf(wnd)) {
        line->deleteLater();
        line->hide();
    }
}
