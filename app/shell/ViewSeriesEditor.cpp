// The view's side of the series number editor: opening it from a series tab and the highlight of
// the row being edited.

#include "app/dialogs/SeriesNumberEditor.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/wnd/WinApp.h"

void CvelmoraView::RunSeriesEditor(BYTE series) {
    CZpOrderEditDlg editor(nullptr);
    editor.EditList.Series = series;
    editor.EditList.View = this;
    editor.DoModal();
    // Whatever the editor's result: OK renumbered or deleted elements, Cancel deselected them.
    GetDocument()->SetModifiedFlag(TRUE);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        frame && frame->TabToolBar.SeriesTabs.GetSafeHwnd()) {
        frame->TabToolBar.SeriesTabs.SetCurSel(0);
    }
    HighlightOn = 0;
    Invalidate(FALSE);
    UpdateWindow();
}

void CvelmoraView::SetHighlightPoint(DWORD low, DWORD high) {
    const ULONGLONG position = (static_cast<ULONGLONG>(high) << 32) | low;
    if (HighlightOn && HighlightedRecordPos == position)
        return;
    HighlightOn = 1;
    HighlightedRecordPos = position;
    Invalidate(FALSE);
    UpdateWindow();
}
