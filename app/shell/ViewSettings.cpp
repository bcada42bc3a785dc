// The view's settings that live outside the engine: the grid, snap and drawing-board toggles of
// the status bar, enlarging and shrinking the selection from it, the drawing scale and unit, and
// how the frame's shared bars follow the active view.

#include "app/dialogs/FigureDialogs.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/WinApp.h"

namespace {
constexpr float EnlargeFactor = 1.1f;
// The single-precision value nearest to 1 / 1.1, so that a shrink undoes an enlarge.
constexpr float ShrinkFactor = 0.90909094f;

bool PaneRaised(CStatusBar& bar, int pane) {
    return (bar.GetPaneStyle(pane) & SBPS_POPOUT) != 0;
}

void FlipPaneRaised(CStatusBar& bar, int pane) {
    bar.SetPaneStyle(pane, bar.GetPaneStyle(pane) ^ SBPS_POPOUT);
}

void RepaintNow(CWnd* wnd) {
    wnd->Invalidate(TRUE);
    wnd->UpdateWindow();
}
} // namespace

void CvelmoraView::SyncTogglePanes() {
    if (!StatusBar || !StatusBar->GetSafeHwnd()) {
        return;
    }
    const BYTE toggles[] = {GridOn, SnapToggle, DrawingBoard};
    for (int pane = 1; pane <= 3; ++pane) {
        if (PaneRaised(*StatusBar, pane) == (toggles[pane - 1] != 0)) {
            FlipPaneRaised(*StatusBar, pane);
        }
    }
}

void CvelmoraView::SyncFrameBars() {
    CvelmoraDoc* doc = GetDocument();
    if (!doc) {
        return;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        const bool previewing = doc->PrintingNow != 0;
        for (CToolBar* bar : {static_cast<CToolBar*>(&frame->TabToolBar), &frame->ToolsBar, &frame->EditBar,
                              static_cast<CToolBar*>(&frame->AttributeBar)}) {
            if (bool(bar->IsWindowVisible()) == previewing) {
                frame->ShowControlBar(bar, !previewing, FALSE);
            }
        }
        if (!previewing) {
            FillDrawingTabs();
            FillSeriesTabs();
        }
    }
    if (!StatusBar || !StatusBar->GetSafeHwnd()) {
        return;
    }
    SyncTogglePanes();
    ZoomText.Format(GbkFromUtf8("缩放 %.2f"), PageGeometry.zoom);
    StatusBar->SetPaneText(7, ZoomText);
    RepaintNow(StatusBar);
}

void CvelmoraView::OnStatusPaneClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto pane = static_cast<int>(reinterpret_cast<NMMOUSE*>(header)->dwItemSpec);
    if (pane >= 1 && pane <= 3 && StatusBar && StatusBar->GetSafeHwnd()) {
        // A raised pane is an option that is off: the click turns it on and sinks the pane.
        BYTE* toggles[] = {&GridOn, &SnapToggle, &DrawingBoard};
        *toggles[pane - 1] = PaneRaised(*StatusBar, pane) ? 1 : 0;
        FlipPaneRaised(*StatusBar, pane);
        RepaintNow(StatusBar);
        // Snapping reaches the engine with the next mouse move; nothing on the page changes.
        if (pane != 2) {
            Invalidate(FALSE);
            UpdateWindow();
        }
    } else if (pane == 4 || pane == 5) {
        ScaleSelection(static_cast<BYTE>(pane));
    }
}

void CvelmoraView::ScaleSelection(BYTE code) {
    if (!StoreFile) {
        return;
    }
    CommitPendingAction();
    const bool hasElements = zp7211(StoreFile) != 0;
    if (code != 4 && code != 5) {
        return;
    }
    const float factor = code == 4 ? EnlargeFactor : ShrinkFactor;
    if (!hasElements) {
        return;
    }
    // Only the selected records change, and without a journal entry: the journal's ordinals and
    // coordinates no longer describe the stream, so it is emptied even when nothing was selected.
    zp7194(StoreFile, factor, factor, 0, 1);
    EmptyJournal();
    GetDocument()->SetModifiedFlag(TRUE);
    Invalidate(FALSE);
    UpdateWindow();
}

void CvelmoraView::OnScaleCommand() {
    CZpScaleDlg dialog(this);
    dialog.OriginX = ScaleUnits.originX;
    dialog.OriginY = ScaleUnits.originY;
    dialog.ScaleX = ScaleUnits.scaleX;
    dialog.ScaleY = ScaleUnits.scaleY;
    dialog.UnitIndex = static_cast<int>(ScaleUnits.unitKind);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    ScaleUnits.originX = dialog.OriginX;
    ScaleUnits.originY = dialog.OriginY;
    ScaleUnits.scaleX = dialog.ScaleX;
    ScaleUnits.scaleY = dialog.ScaleY;
    ScaleUnits.unitKind = static_cast<UINT>(dialog.UnitIndex);
    UpdateUnitFactors();
    UpdateGridCounts();
    Invalidate(FALSE);
    UpdateWindow();
}

void CvelmoraView::EmptyJournal() {
    if (Journal && Journal->GetLength() != 0) {
        Journal->SetLength(0);
    }
}
