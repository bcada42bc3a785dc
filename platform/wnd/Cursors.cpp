// Cursors: the standard shapes, the registered cursor pictures, SetCursor and the window under the
// pointer whose cursor shows. Relies on QCursor.
#include "platform/wnd/Cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include <map>

namespace {
constexpr uintptr_t CursorResourceBase = 0x10000;

struct Registered {
    UINT id;
    QImage picture;
    int hotX, hotY;
};
std::map<uintptr_t, Registered>& Table() {
    static std::map<uintptr_t, Registered> table;
    return table;
}
} // namespace

void AfxRegisterCursorResource(UINT id, const char* const rows[32], int hotX, int hotY) {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32 && rows[y][x]; ++x) {
            if (rows[y][x] == 'X') {
                picture.setPixel(x, y, qRgba(0, 0, 0, 255));
            } else if (rows[y][x] == 'o') {
                picture.setPixel(x, y, qRgba(255, 255, 255, 255));
            }
        }
    }
    Table()[CursorResourceBase + id] = Registered{id, picture, hotX, hotY};
}

HCURSOR AfxLoadCursorResource(UINT id) {
    auto it = Table().find(CursorResourceBase + id);
    return it == Table().end() ? nullptr : reinterpret_cast<HCURSOR>(it->first);
}

UINT CursorResourceId(HCURSOR cursor) {
    auto it = Table().find(reinterpret_cast<uintptr_t>(cursor));
    return it == Table().end() ? 0 : it->second.id;
}

QCursor CursorFromHandle(HCURSOR cursor) {
    auto it = Table().find(reinterpret_cast<uintptr_t>(cursor));
    if (it != Table().end()) {
        return QCursor(QPixmap::fromImage(it->second.picture), it->second.hotX, it->second.hotY);
    }
    return QCursor(static_cast<Qt::CursorShape>(reinterpret_cast<uintptr_t>(cursor) - 1));
}

// Cursors are Qt cursor shapes; the handle is the shape plus one, so that no handle is null.
HCURSOR LoadStandardCursor(UINT_PTR id) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
    case IDC_IBEAM:
        shape = Qt::IBeamCursor;
        break;
    case IDC_WAIT:
        shape = Qt::WaitCursor;
        break;
    case IDC_CROSS:
        shape = Qt::CrossCursor;
        break;
    case IDC_HAND:
        shape = Qt::PointingHandCursor;
        break;
    case IDC_SIZEALL:
        shape = Qt::SizeAllCursor;
        break;
    case IDC_SIZENS:
        shape = Qt::SizeVerCursor;
        break;
    case IDC_SIZEWE:
        shape = Qt::SizeHorCursor;
        break;
    default:
        break;
    }
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(shape) + 1);
}

namespace {
HCURSOR currentCursor = nullptr;
HWND pointerWindow = nullptr;
UINT pointerHitTest = HTNOWHERE;

// What a widget showed before the platform first changed its cursor.
constexpr const char* OwnCursorProperty = "velmoraOwnCursor";
constexpr const char* HadOwnCursorProperty = "velmoraHadOwnCursor";

HCURSOR HandleOfShape(Qt::CursorShape shape) {
    return reinterpret_cast<HCURSOR>(
        static_cast<uintptr_t>(shape == Qt::BitmapCursor ? Qt::ArrowCursor : shape) + 1);
}
} // namespace

void SetPointerWindow(CWnd* wnd, UINT hitTest) {
    pointerWindow = wnd ? wnd->GetSafeHwnd() : nullptr;
    pointerHitTest = hitTest;
}

void ForgetPointerWindow(CWnd* wnd) {
    if (wnd && pointerWindow == wnd->GetSafeHwnd()) {
        pointerWindow = nullptr;
    }
}

HCURSOR GetCursor() {
    return currentCursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = currentCursor;
    currentCursor = cursor;
    CWnd* wnd = CWnd::FromHandle(pointerWindow);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (cursor && widget) {
        if (!widget->property(HadOwnCursorProperty).isValid()) {
            widget->setProperty(HadOwnCursorProperty, widget->testAttribute(Qt::WA_SetCursor));
            widget->setProperty(OwnCursorProperty, QVariant::fromValue(widget->cursor()));
        }
        widget->setCursor(CursorFromHandle(cursor));
    }
    return previous;
}

void ShowOwnCursor(CWnd* wnd) {
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget) {
        return;
    }
    const QVariant had = widget->property(HadOwnCursorProperty);
    if (had.isValid()) {
        if (had.toBool()) {
            widget->setCursor(widget->property(OwnCursorProperty).value<QCursor>());
        } else {
            widget->unsetCursor();
        }
        widget->setProperty(HadOwnCursorProperty, QVariant());
        widget->setProperty(OwnCursorProperty, QVariant());
    }
    currentCursor = HandleOfShape(widget->cursor().shape());
}

void RefreshCursor() {
    CWnd* wnd = CWnd::FromHandle(pointerWindow);
    if (wnd && !CWnd::GetCapture()) {
        wnd->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(pointerWindow),
                         MAKELONG(static_cast<WORD>(pointerHitTest), WM_MOUSEMOVE));
    }
}

BOOL GetCursorPos(LPPOINT point) {
    QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}
