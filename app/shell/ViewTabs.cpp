// The drawing tabs and the page/series tabs of the shared tab bar, the page setup of the current
// drawing, and the attached-drawing and series managers, all acting on the view's copy of the
// DrawingSetBlock.

#include "app/dialogs/DrawingManager.h"
#include "app/dialogs/PageSetupDialogs.h"
#include "app/dialogs/SeriesManager.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/TabControl.h"

#include <algorithm>

namespace {
bool HasWindow(const CTabCtrl* tabs) {
    return tabs && tabs->GetSafeHwnd();
}

// Empties the row unless it cannot be emptied; false then, and the row is left as it is.
bool EmptyRow(CTabCtrl& tabs) {
    return tabs.GetItemCount() == 0 || tabs.DeleteAllItems();
}

void RepaintNow(CTabCtrl& tabs) {
    tabs.Invalidate(TRUE);
    tabs.UpdateWindow();
}

// The first tab: an icon and no text.
bool InsertIconTab(CTabCtrl& tabs) {
    return tabs.InsertItem(0, "", 1) >= 0;
}

// The drawings in tab order; an order entry that names no drawing ends the list there, so that
// tab i + 1 always stands for order entry i.
int OrderedDrawingCount(const DrawingSetBlock& head) {
    const int count = std::min<int>(head.drawingCount, MaxDrawings);
    for (int i = 0; i < count; ++i) {
        if (head.drawingOrder[i] >= MaxDrawings) {
            return i;
        }
    }
    return count;
}

// What every tab and manager does first: nothing selected and no drawing tool armed.
void DropSelectionAndTool(CvelmoraView& view) {
    view.OnCommand(CommandClearSelection, 0);
    view.ToolButtonId = 0;
    view.State.armedTool = 0;
}

// The current drawing's page setup from the store, laid out and shown.
void ShowPageSetup(CvelmoraView& view) {
    PageGeometryRecord& g = view.PageGeometry;
    zp7190(view.StoreFile, &g.paper, &g.orientation, &g.frame, &g.margins, 0);
    view.LayoutPage();
    view.Invalidate(FALSE);
    view.UpdateWindow();
}
} // namespace

void CvelmoraView::FillDrawingTabs() {
    if (!HasWindow(DrawingTabs)) {
        return;
    }
    CTabCtrl& tabs = *DrawingTabs;
    if (EmptyRow(tabs) && InsertIconTab(tabs)) {
        int selected = -1;
        if (const DrawingSetBlock* head = Head()) {
            const int count = OrderedDrawingCount(*head);
            for (int i = 0; i < count; ++i) {
                const int drawing = head->drawingOrder[i];
                if (tabs.InsertItem(i + 1, StoredLabel(head->drawings[drawing].name)) < 0) {
                    break;
                }
                if (drawing == head->currentDrawing) {
                    selected = i + 1;
                }
            }
        }
        if (selected > 0) {
            tabs.SetCurSel(selected);
        }
    }
    RepaintNow(tabs);
}

void CvelmoraView::FillSeriesTabs() {
    if (!HasWindow(SeriesTabs)) {
        return;
    }
    CTabCtrl& tabs = *SeriesTabs;
    if (!EmptyRow(tabs)) {
        RepaintNow(tabs);
        return;
    }
    TabValues.clear();
    // Each tab's value is appended only with the tab, so that the two stay in step.
    auto append = [&](const CString& caption, UINT value) {
        if (tabs.InsertItem(static_cast<int>(TabValues.size()), caption) < 0) {
            return false;
        }
        TabValues.push_back(value);
        return true;
    };
    bool filled = InsertIconTab(tabs);
    if (filled) {
        TabValues.push_back(SeriesTabIcon);
    }
    const DrawingSetBlock* head = Head();
    if (filled && head && head->currentDrawing < MaxDrawings) {
        const DrawingRecord& drawing = head->drawings[head->currentDrawing];
        // A drawing that inherits its page setup changes it at its parent, not here.
        if (drawing.pageSetupParent >= MaxDrawings) {
            filled = append(GbkFromUtf8("页面设置"), SeriesTabPageSetup);
        }
        for (UINT slot = 0; filled && slot < MaxSeries; ++slot) {
            if (head->series[slot].ownerBit == drawing.ownBit) {
                filled = append(StoredLabel(head->series[slot].name), slot);
            }
        }
    }
    if (filled) {
        tabs.SetCurSel(0);
    }
    RepaintNow(tabs);
}

void CvelmoraView::OnDrawingTabChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    DropSelectionAndTool(*this);
    DrawingSetBlock* head = Head();
    if (!HasWindow(DrawingTabs) || !head || !StoreFile) {
        return;
    }
    int tab = DrawingTabs->GetCurSel();
    if (tab < 0) {
        return;
    }
    // The icon tab stands for no drawing: it leads to the first one.
    if (tab == 0) {
        tab = 1;
        DrawingTabs->SetCurSel(tab);
    }
    if (tab > OrderedDrawingCount(*head)) {
        return;
    }
    head->currentDrawing = head->drawingOrder[tab - 1];
    PointSeriesAtCurrentDrawing();
    WriteDrawingSetBlock(*StoreFile);
    GetDocument()->SetModifiedFlag(TRUE);
    // The journal names elements of the other drawing's context: it cannot be replayed here.
    EmptyJournal();
    FillSeriesTabs();
    ShowPageSetup(*this);
}

void CvelmoraView::OnSeriesTabChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    DropSelectionAndTool(*this);
    if (!HasWindow(SeriesTabs)) {
        return;
    }
    const int tab = SeriesTabs->GetCurSel();
    if (tab < 0) {
        return;
    }
    if (static_cast<size_t>(tab) >= TabValues.size()) {
        AfxThrowInvalidArgException();
    }
    const UINT value = TabValues[static_cast<size_t>(tab)];
    if (value < MaxSeries) {
        RunSeriesEditor(static_cast<BYTE>(value));
    } else if (value == SeriesTabPageSetup) {
        RunPageSetup();
        // Back on the icon tab, so that the same tab can be chosen again.
        SeriesTabs->SetCurSel(0);
    }
    Invalidate(FALSE);
    UpdateWindow();
}

void CvelmoraView::OnDrawingManager() {
    DropSelectionAndTool(*this);
    DrawingSetBlock* head = Head();
    if (!head || !StoreFile || head->currentDrawing >= MaxDrawings) {
        return;
    }
    const UINT currentBit = head->drawings[head->currentDrawing].ownBit;
    CZpMapsManageDlg dialog(nullptr);
    dialog.Block = head;
    dialog.Store = StoreFile;
    dialog.CurrentBit = currentBit;
    dialog.DoModal();

    int found = -1;
    const int count = OrderedDrawingCount(*head);
    for (int i = 0; i < count && found < 0; ++i) {
        if (head->drawings[head->drawingOrder[i]].ownBit == currentBit) {
            found = head->drawingOrder[i];
        }
    }
    if (dialog.CurrentDeleted == 1 || found < 0) {
        head->currentDrawing = 0;
        PointSeriesAtCurrentDrawing();
    } else {
        head->currentDrawing = static_cast<uint8_t>(found);
    }
    if (dialog.BlockEdited == 1) {
        WriteDrawingSetBlock(*StoreFile);
        GetDocument()->SetModifiedFlag(TRUE);
        EmptyJournal();
    }
    FillDrawingTabs();
    FillSeriesTabs();
    ShowPageSetup(*this);
}

void CvelmoraView::OnSeriesManager() {
    DropSelectionAndTool(*this);
    DrawingSetBlock* head = Head();
    if (!head || !StoreFile || head->currentDrawing >= MaxDrawings) {
        return;
    }
    CZpArrayManageDlg dialog(nullptr);
    dialog.Block = head;
    dialog.Store = StoreFile;
    dialog.DoModal();

    DrawingRecord& drawing = head->drawings[head->currentDrawing];
    // A tool whose series was deleted takes the drawing's last remaining series of that kind.
    auto repair = [&](SeriesRecord*& series, uint32_t kind, uint8_t& drawingIndex) {
        if (!series || series->ownerBit != 0) {
            return;
        }
        const int slot = LastSeriesOfDrawing(*head, drawing.ownBit, kind);
        if (slot >= 0) {
            series = &head->series[slot];
            drawingIndex = static_cast<uint8_t>(slot);
        }
    };
    repair(State.pointSeries, SeriesNumberedPoints, drawing.pointSeriesIndex);
    repair(State.annotationSeries, SeriesAnnotations, drawing.annotationSeriesIndex);
    // New records take their series index from here.
    State.seriesIndices = UINT(drawing.annotationSeriesIndex) * 256 + drawing.pointSeriesIndex;
    if (dialog.BlockEdited == 1) {
        WriteDrawingSetBlock(*StoreFile);
        GetDocument()->SetModifiedFlag(TRUE);
    }
    FillSeriesTabs();
    if (dialog.ElementsDeleted == 1) {
        EmptyJournal();
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CvelmoraView::RunPageSetup() {
    if (!StoreFile || !Head()) {
        return;
    }
    PageGeometryRecord& g = PageGeometry;
    CZpPaperSetDlg dialog(nullptr);
    dialog.PaperCode = g.paper;
    dialog.Landscape = g.orientation != OrientationPortrait ? 1 : 0;
    dialog.Frame = g.frame == 1 ? 1 : 0;
    dialog.MarginLeft = g.margins.left;
    dialog.MarginTop = g.margins.top;
    dialog.MarginRight = g.margins.right;
    dialog.MarginBottom = g.margins.bottom;
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const SHORT paper = dialog.PaperCode;
    const SHORT orientation = dialog.Landscape ? OrientationLandscape : OrientationPortrait;
    const SHORT frame = dialog.Frame ? 1 : 0;
    const RECT margins{dialog.MarginLeft, dialog.MarginTop, dialog.MarginRight, dialog.MarginBottom};
    const bool paperChanged = paper != g.paper;
    const bool orientationChanged = orientation != g.orientation;
    const bool marginsChanged = margins.left != g.margins.left || margins.top != g.margins.top ||
                                margins.right != g.margins.right || margins.bottom != g.margins.bottom;
    const bool frameChanged = frame != g.frame;
    if (!paperChanged && !orientationChanged && !marginsChanged && !frameChanged) {
        return;
    }
    // The engine edits the head in the store and the view reads it back: the copy goes there
    // first, or the counters that numbered points advanced in it since the last write would be
    // read back to their old values.
    WriteDrawingSetBlock(*StoreFile);
    if (paperChanged) {
        g.paper = paper;
        zp7170(StoreFile, &g.paper, nullptr, nullptr, nullptr, 2);
    }
    if (orientationChanged) {
        g.orientation = orientation;
        zp7170(StoreFile, nullptr, &g.orientation, nullptr, nullptr, 3);
    }
    if (marginsChanged) {
        g.margins = margins;
        zp7170(StoreFile, nullptr, nullptr, nullptr, &g.margins, 1);
    }
    if (frameChanged) {
        g.frame = frame;
        zp7170(StoreFile, nullptr, nullptr, &g.frame, nullptr, 4);
    }
    ReadDrawingSetBlock();
    GetDocument()->SetModifiedFlag(TRUE);
    LayoutPage();
    Invalidate(FALSE);
    UpdateWindow();
}

void CvelmoraView::OnPageSetupCommand() {
    RunPageSetup();
}
