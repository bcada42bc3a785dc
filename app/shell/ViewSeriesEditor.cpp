// The view's side of the series number editor: opening it from a series tab and the highlight of
// the row being edited.

#include "app/shell/velmoraView.h"

void CvelmoraView::RunSeriesEditor(BYTE series)
{
    (void)series;
}

void CvelmoraView::SetHighlightPoint(DWORD low, DWORD high)
{
    const ULONGLONG position = (static_cast<ULONGLONG>(high) << 32) | low;
    if (HighlightOn && HighlightedRecordPos == position)
        return;
    HighlightOn = 1;
    HighlightedRecordPos = position;
    Invalidate(FALSE);
    UpdateWindow();
}
