// Mouse and keys into the engine's tool state machine, and the commit of every finished action.

#include "app/dialogs/TextDialogs.h"
#include "app/shell/MainFrm.h"
#include "app/shell/ViewCursors.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/WndDC.h"

#include <cstring>

BYTE CvelmoraView::GetToolCode() {
    return ToolCodeOf(State);
}

bool CvelmoraView::SetToolCursor() {
    const ToolState& s = State;
    HCURSOR cursor = nullptr;
    if (s.toolCode == ToolIdle || (s.toolCode == ToolOnElement && s.snapStatus != 2)) {
        if (s.selectedCount == 1) {
            cursor = ToolCursors[3];
        } else if (s.selectedCount > 1) {
            cursor = ToolCursors[4];
        }
    } else if (s.toolCode == ToolOnElement) {
        cursor = ToolCursors[1];
    } else if (s.mouseFlags & AxisLockKeepX) {
        cursor = ToolCursors[5];
    } else if (s.mouseFlags & AxisLockKeepY) {
        cursor = ToolCursors[6];
    } else {
        cursor = ToolCursors[1];
    }
    if (!cursor) {
        return false;
    }
    ::SetCursor(cursor);
    return true;
}

// Asked before every mouse message: the tool code is derived first, since a tool armed or dropped
// since the last event has not reached it yet. While a pan runs the hand stays.
BOOL CvelmoraView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (hitTest == HTCLIENT && PanState == 1) {
        ::SetCursor(ToolCursors[2]);
        return TRUE;
    }
    if (hitTest == HTCLIENT && StoreFile) {
        State.toolCode = GetToolCode();
        if (SetToolCursor()) {
            return TRUE;
        }
    }
    return CScrollView::OnSetCursor(wnd, hitTest, message);
}

void CvelmoraView::LockToAxis(float* point, UINT flags) const {
    static_assert(uint32_t(MK_SHIFT) == AxisLockKeepX && uint32_t(MK_CONTROL) == AxisLockKeepY);
    ::LockToAxis(State, point[0], point[1], flags);
}

void CvelmoraView::RunTextDialog() {
    FontBlock font = State.font;
    if (font.size > 22) {
        font.size = 9;
    }
    CTextEditDlg dialog(this);
    dialog.EditFont = &font;
    if (dialog.DoModal() == IDOK && !dialog.EditText.IsEmpty()) {
        State.font = font;
        State.actionPhase = PhaseComplete;
        State.text = dialog.EditText;
        RefreshAttributeBar(2);
    } else {
        State.actionPhase = PhaseCancelled;
    }
    if (State.actionPhase == PhaseComplete && State.text.IsEmpty()) {
        State.actionPhase = PhaseCancelled;
    }
    State.stepCount = 1;
}

void CvelmoraView::OnLButtonDown(UINT flags, CPoint point) {
    CScrollView::OnLButtonDown(flags, point);
    if (!StoreFile) {
        return;
    }
    DocumentPoint(point, MousePoint);
    MoveSkipCount = 10;
    State.toolCode = GetToolCode();
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    LockToAxis(MousePoint, flags);
    int r = zp7111(flags, MousePoint[0], MousePoint[1], LastPoint, g.printableRect.left, g.printableRect.top,
                   g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, StoreFile, Journal, dc, &State);
    ReleaseFeedbackDC(dc);
    if (State.armedTool == ElementText && State.actionPhase == PhaseRunning) {
        RunTextDialog();
        if (State.actionPhase == PhaseComplete) {
            r = 1;
        }
    }
    if (State.actionPhase == PhaseComplete || State.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    if (r == 1) {
        Invalidate(FALSE);
    }
    SendMessage(WM_MOUSEMOVE, flags,
                static_cast<LPARAM>(static_cast<uint16_t>(point.x)) |
                    (static_cast<LPARAM>(static_cast<uint16_t>(point.y)) << 16));
}

void CvelmoraView::OnLButtonUp(UINT flags, CPoint point) {
    CScrollView::OnLButtonUp(flags, point);
    MoveSkipCount = 0;
    if (!StoreFile) {
        return;
    }
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    const int r = zp7112(flags, LastPoint[0], LastPoint[1], g.printableRect.left, g.printableRect.top, g.zoom,
                         g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, StoreFile, Journal, dc, &State);
    ReleaseFeedbackDC(dc);
    if (State.actionPhase == PhaseComplete || State.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    State.toolCode = GetToolCode();
    SetToolCursor();
    if (r == 1) {
        Invalidate(FALSE);
    }
}

void CvelmoraView::OnMouseMove(UINT flags, CPoint point) {
    if (PanState == 1) {
        ::SetCursor(ToolCursors[2]);
        return;
    }
    if (MoveSkipCount != 0) {
        --MoveSkipCount;
        return;
    }
    if (!StoreFile) {
        CScrollView::OnMouseMove(flags, point);
        return;
    }
    DocumentPoint(point, MousePoint);
    if (StatusBar) {
        FormatCoordinates(MousePoint[0], MousePoint[1], 0);
        ShowPaneText(8, CoordTextX);
        ShowPaneText(9, CoordTextY);
    }
    if (ToolButtonId != State.armedTool) {
        ToolButtonId = State.armedTool;
    }
    State.snapOn = SnapToggle;
    if (GridOn) {
        if (LabelShown) {
            DrawCoordinateLabel(CursorPoint[0], CursorPoint[1]);
            LabelShown = 0;
        }
        if (ViewActive) {
            FormatCoordinates(MousePoint[0], MousePoint[1], 1);
            LabelText.Format("%s %s", static_cast<const char*>(CoordTextX),
                             static_cast<const char*>(CoordTextY));
            DrawCoordinateLabel(MousePoint[0], MousePoint[1]);
            LabelShown = 1;
        }
    }
    CursorPoint[0] = MousePoint[0];
    CursorPoint[1] = MousePoint[1];
    CDC* dc = FeedbackDC(true);
    State.toolCode = GetToolCode();
    const PageGeometryRecord& g = PageGeometry;
    if (State.toolCode != ToolIdle) {
        LockToAxis(MousePoint, flags);
        zp7110(flags, MousePoint[0], MousePoint[1], LastPoint[0], LastPoint[1], g.printableRect.left,
               g.printableRect.top, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, StoreFile, dc, &State);
        const BYTE code = State.toolCode;
        if (code == ToolConstructing || code == ToolMoveBaseTaken || code == ToolRotateCentreTaken ||
            code == ToolMirrorFirstTaken || code == ToolWindowSelecting || code == ToolPressedOnSelection ||
            code == ToolDragging) {
            LastPoint[0] = MousePoint[0];
            LastPoint[1] = MousePoint[1];
        }
    } else {
        zp7110(flags, MousePoint[0], MousePoint[1], LastPoint[0], LastPoint[1], g.printableRect.left,
               g.printableRect.top, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, StoreFile, dc, &State);
    }
    ReleaseFeedbackDC(dc);
    CScrollView::OnMouseMove(flags, point);
}

void CvelmoraView::OnRButtonUp(UINT flags, CPoint point) {
    CScrollView::OnRButtonUp(flags, point);
    if (!StoreFile) {
        return;
    }
    DocumentPoint(point, MousePoint);
    State.toolCode = GetToolCode();
    CDC* dc = FeedbackDC();
    CMenu menu;
    menu.CreatePopupMenu();
    const PageGeometryRecord& g = PageGeometry;
    const int r =
        zp7120(flags, MousePoint[0], MousePoint[1], g.printableRect.left, g.printableRect.top, g.zoom,
               g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, &menu, StoreFile, &GlobalClipboard, &State);
    ReleaseFeedbackDC(dc);
    // The engine took its marker (and a line's band) off whatever it answered.
    State.snapKind = 0;
    State.snapStatus = 0;
    if (r == 0) {
        menu.DestroyMenu();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
    menu.DestroyMenu();
    // A menu closed without a choice resumes the action, so that its band is drawn again.
    OnCommand(chosen != 0 ? chosen : UINT(CommandBackToAction), 0);
}

void CvelmoraView::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    CScrollView::OnKeyDown(ch, repeat, flags);
    if (!StoreFile) {
        return;
    }
    const bool shift = ch == VK_SHIFT && !(State.mouseFlags & AxisLockKeepX);
    const bool control = ch == VK_CONTROL && !(State.mouseFlags & AxisLockKeepY);
    if (!shift && !control) {
        return;
    }
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    const BYTE code = State.toolCode;
    bool called = false;
    if (code == ToolConstructing && State.actionPhase != PhaseNone) {
        zp7122(1, ch, LastPoint, CursorPoint[0], CursorPoint[1], g.printableRect.left, g.printableRect.top,
               g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, &State);
        called = true;
    } else if ((code == ToolPressedOnSelection || code == ToolDragging) && State.actionPhase != PhaseNone) {
        zp7123(1, ch, StoreFile, LastPoint, CursorPoint[0], CursorPoint[1], g.printableRect.left,
               g.printableRect.top, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, &State);
        called = true;
    }
    ReleaseFeedbackDC(dc);
    if (called) {
        if (State.mouseFlags & AxisLockKeepX) {
            ::SetCursor(ToolCursors[5]);
        } else if (State.mouseFlags & AxisLockKeepY) {
            ::SetCursor(ToolCursors[6]);
        }
    }
}

void CvelmoraView::OnKeyUp(UINT ch, UINT repeat, UINT flags) {
    CScrollView::OnKeyUp(ch, repeat, flags);
    if (!StoreFile) {
        return;
    }
    const bool shift = ch == VK_SHIFT && (State.mouseFlags & AxisLockKeepX);
    const bool control = ch == VK_CONTROL && (State.mouseFlags & AxisLockKeepY);
    if (!shift && !control) {
        return;
    }
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    const BYTE code = State.toolCode;
    if (code == ToolConstructing && State.actionPhase != PhaseNone) {
        zp7122(0, ch, LastPoint, CursorPoint[0], CursorPoint[1], g.printableRect.left, g.printableRect.top,
               g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, &State);
    } else if ((code == ToolPressedOnSelection || code == ToolDragging) && State.actionPhase != PhaseNone) {
        zp7123(0, ch, StoreFile, LastPoint, CursorPoint[0], CursorPoint[1], g.printableRect.left,
               g.printableRect.top, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, &State);
    }
    ReleaseFeedbackDC(dc);
    ::SetCursor(ToolCursors[1]);
}

BOOL CvelmoraView::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_DELETE || msg->wParam == 110) && StoreFile) {
        // Shift+Delete is the cut accelerator and Ctrl or Alt with Delete belong to others: only
        // the bare key deletes.
        const bool modified = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
        State.toolCode = GetToolCode();
        if (!modified && State.selectedCount != 0 &&
            (State.toolCode == ToolIdle || State.toolCode == ToolOnElement)) {
            OnCommand(CommandDelete, 0);
            return TRUE;
        }
    }
    return CScrollView::PreTranslateMessage(msg);
}

bool CvelmoraView::CommitPendingAction() {
    State.toolCode = GetToolCode();
    const UINT q = zp7125(&State);
    if (q == 0) {
        return false;
    }
    UINT command = CommandCancel;
    bool asked = false;
    if (q == 2) {
        asked = true;
        const int answer = MessageBox(GbkFromUtf8("上一次的操作未保存,是否保存?"), GbkFromUtf8("操作提示"),
                                      MB_YESNO | MB_ICONQUESTION);
        command = answer == IDYES ? CommandOk : CommandCancel;
    }
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    const int r = zp7121(command, LastPoint[0], LastPoint[1], g.printableRect.left, g.printableRect.top,
                         g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, StoreFile, Journal, &State);
    ReleaseFeedbackDC(dc);
    if (State.actionPhase == PhaseComplete || State.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    if (r == 1) {
        Invalidate(FALSE);
    }
    return asked;
}

void CvelmoraView::FinishToolAction() {
    CClientDC dc(this);
    if (State.actionPhase == PhaseComplete) {
        if (CDocument* doc = GetDocument()) {
            doc->SetModifiedFlag(TRUE);
        }
        if (State.armedTool == 0 && State.toolCode == ToolMirrorFirstTaken) {
            const int answer = MessageBox(GbkFromUtf8("要删除源对象吗?"), GbkFromUtf8("操作提示"),
                                          MB_YESNO | MB_ICONQUESTION);
            State.deleteSources = answer == IDYES ? 1 : 0;
        } else if (State.armedTool == ElementNumberedPoint || State.armedTool == ElementAnnotation) {
            TakeBarSeries();
        }
    }
    const SeriesCounters before = CopiedSeriesCounters();
    zp7105(StoreFile, Journal, PageGeometry.tenthsMmPerPixelY, &dc, &State);
    HoldFullSeries();
    KeepAdvancedCounters(before);
}
