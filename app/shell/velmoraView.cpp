#include "app/shell/velmoraView.h"

#include "Delvane.h"
#include "app/shell/NewDocumentSettings.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "platform/gdi/DC.h"
#include "platform/wnd/WndDC.h"

IMPLEMENT_DYNCREATE(CvelmoraView, CView)

CvelmoraView::CvelmoraView() = default;

CvelmoraDoc* CvelmoraView::GetDocument() const {
    return static_cast<CvelmoraDoc*>(m_pDocument);
}

void CvelmoraView::OnInitialUpdate() {
    CvelmoraDoc* doc = GetDocument();
    if (doc) {
        // A new document gets its stream from the page-setup call: File New's choices, else A4
        // portrait with the usual margins.
        SHORT paper = 9, orientation = 1, frame = 0;
        RECT margins{191, 254, 191, 254};
        if (NewDocumentFromDialog == 1 && doc->DocumentStore->GetLength() == 0) {
            paper = NewDocumentSettings.paper;
            orientation = NewDocumentSettings.orientation;
            frame = NewDocumentSettings.frame;
            margins = RECT{NewDocumentSettings.marginLeft, NewDocumentSettings.marginTop,
                           NewDocumentSettings.marginRight, NewDocumentSettings.marginBottom};
        }
        zp7101(doc->DocumentStore, &paper, &orientation, &frame, &TenthsMmPerPixelX, &TenthsMmPerPixelY,
               &margins);
    }
    CView::OnInitialUpdate();
}

void CvelmoraView::OnDraw(CDC* dc) {
    if (dc->IsPrinting()) {
        DrawPrintPage(dc);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // The desk, the page, and on it the current drawing at zoom 1 from the page's corner.
    CBrush desk(RGB(200, 200, 200));
    dc->FillRect(&client, &desk);
    CRect page(20, 20, std::max(40, client.right - 20), std::max(40, client.bottom - 20));
    CBrush pageBrush(RGB(204, 232, 207));
    dc->FillRect(&page, &pageBrush);
    CvelmoraDoc* doc = GetDocument();
    if (doc) {
        // The engine draws mirrored texts and part figures through world transforms, which need
        // the advanced mode; text cells stand on the page colour.
        const int savedState = dc->SaveDC();
        dc->SetGraphicsMode(GM_ADVANCED);
        dc->SetBkColor(RGB(204, 232, 207));
        dc->SetViewportOrg(page.left, page.top);
        zp7107(0, 0, dc, doc->DocumentStore, 1.0, TenthsMmPerPixelX, TenthsMmPerPixelY, 0);
        dc->RestoreDC(savedState);
    }
}

void CvelmoraView::WriteBackDrawingSetBlock(CFile& store) {
    if (BlockChanged != 1 || DrawingSetBlockCopy.empty()) {
        return;
    }
    store.SeekToBegin();
    store.Write(DrawingSetBlockCopy.data(), static_cast<UINT>(DrawingSetBlockCopy.size()));
    BlockChanged = 0;
}
