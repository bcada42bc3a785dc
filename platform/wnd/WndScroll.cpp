// A window's own scroll bars and the scrolling of its pixels: the bars are child widgets outside
// the client area (so the retained surface is the client size), and ScrollWindow moves the
// surface's pixels and repaints only the strip it exposes. Relies on ScrollBarWidget
// (ScrollBars.h) for the bars and on Wnd.cpp for the surface.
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
// A window's own scroll bars are child widgets of its widget, found by name.
constexpr const char* WindowBarNames[2] = {"velmoraHScroll", "velmoraVScroll"};
} // namespace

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
