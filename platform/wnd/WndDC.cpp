#include "platform/wnd/DocView.h"
#include "platform/wnd/QtBridge.h"

CDC* MakeSurfaceDC(CWnd*, QImage*) {
    return nullptr;
}
void DestroySurfaceDC(CDC*) {}

void CScrollView::OnPrepareDC(CDC*, CPrintInfo*) {}
