// CClientDC and CPaintDC over the window's retained surface, and the surface DC of a window.
// Relies on GdiInternal.h to attach a DC to the surface.
#include "platform/wnd/WndDC.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/QtBridge.h"

CDC* MakeSurfaceDC(CWnd*, QImage* surface) {
    auto* dc = new CDC;
    GdiAccess::AttachImage(*dc, surface);
    return dc;
}

void DestroySurfaceDC(CDC* dc) {
    delete dc;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd) {
    if (QImage* surface = wnd ? wnd->GetSurface() : nullptr) {
        GdiAccess::AttachImage(*this, surface);
    }
}

CPaintDC::CPaintDC(CWnd* wnd) : CClientDC(wnd) {
    auto* plain = wnd ? dynamic_cast<WndWidget*>(wnd->GetWidget()) : nullptr;
    QImage* surface = wnd ? wnd->GetSurface() : nullptr;
    if (plain && surface && !plain->painting.isEmpty() && plain->painting != QRegion(surface->rect())) {
        DCData* d = GdiAccess::Data(*this);
        d->state.hasClip = true;
        d->state.clip = plain->painting;
    }
}

CClientDC::~CClientDC() {
    if (m_hWnd && CWnd::FromHandle(m_hWnd->GetSafeHwnd()) == m_hWnd) {
        m_hWnd->ShowSurface();
        // Controls show the drawing without painting themselves anew (see CWnd::ReleaseDC).
        if (QWidget* widget = m_hWnd->GetWidget()) {
            widget->setProperty("velmoraSurfaceOnly", true);
        }
    }
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo*) {
    if (!dc) {
        return;
    }
    // A printed page starts at the paper's origin, wherever the window stands scrolled.
    const CPoint scroll = dc->IsPrinting() ? CPoint(0, 0) : GetScrollPosition();
    dc->SetViewportOrg(-scroll.x, -scroll.y);
}
