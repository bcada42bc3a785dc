#pragma once
// The drawing view, as far as the document and the frames need it now: it shows the page of the
// document's drawing and hands its copy of the stream head back before a save.

#include "platform/base/Files.h"
#include "platform/wnd/DocView.h"

#include <vector>

class CvelmoraDoc;

class CvelmoraView : public CView {
    DECLARE_DYNCREATE(CvelmoraView)
public:
    CvelmoraView();
    CvelmoraDoc* GetDocument() const;
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    // Writes the view's changed copy of the DrawingSetBlock over the head of the store.
    void WriteBackDrawingSetBlock(CFile& store);

    BYTE BlockChanged = 0;
    std::vector<BYTE> DrawingSetBlockCopy;
    double TenthsMmPerPixelX = 254.0 / 96.0;
    double TenthsMmPerPixelY = 254.0 / 96.0;
};
