#include "app/shell/UndoDropDown.h"

#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>

namespace {
CvelmoraView* ActiveDrawingView() {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CvelmoraView*>(child->GetActiveView()) : nullptr;
}
} // namespace

void CZpUndoRedoListbox::OnMouseMove(UINT flags, CPoint point) {
    const int count = GetCount();
    if (count <= 0) {
        return;
    }
    int hovered = -1;
    for (int i = 0; i < count && hovered < 0; ++i) {
        CRect r;
        if (GetItemRect(i, &r) != LB_ERR && r.PtInRect(point)) {
            hovered = i;
        }
    }
    // Below the last item every step is chosen.
    const int last = hovered >= 0 ? hovered : count - 1;
    for (int i = 0; i < count; ++i) {
        const BOOL chosen = i <= last;
        if ((GetSel(i) > 0) != (chosen == TRUE)) {
            SetSel(i, chosen);
        }
    }
    if (auto* dropDown = dynamic_cast<CZpUndoRedoWnd*>(GetParent())) {
        dropDown->SetStepCountLabel(last + 1);
    }
    CListBox::OnMouseMove(flags, point);
}

void CZpUndoRedoListbox::OnLButtonDown(UINT, CPoint) {
    const int selected = GetSelCount();
    auto* dropDown = dynamic_cast<CZpUndoRedoWnd*>(GetParent());
    if (selected == LB_ERR || !dropDown) {
        return;
    }
    if (CvelmoraView* view = ActiveDrawingView()) {
        view->UndoRedoSteps(dropDown->UndoRedoMode, static_cast<UINT>(selected));
    }
}

void CZpUndoRedoLabel::OnLButtonDown(UINT, CPoint) {
    if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_COMMAND, CZpUndoRedoWnd::LabelId, 0);
    }
}

CZpUndoRedoWnd::CZpUndoRedoWnd() : BackgroundBrush(RGB(248, 248, 248)) {}

CZpUndoRedoWnd* CZpUndoRedoWnd::Instance() {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->UndoRedoWnd : nullptr;
}

int CZpUndoRedoWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CMiniFrameWnd::OnCreate(cs) == -1) {
        return -1;
    }
    const DWORD listStyle =
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT;
    if (!StepList.Create(listStyle, RECT{}, this, ListId)) {
        return -1;
    }
    if (!StepLabel.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER, RECT{}, this, LabelId)) {
        return -1;
    }
    if (GuiFontCreated) {
        StepList.SetFont(&GuiFont);
        StepLabel.SetFont(&GuiFont);
    }
    return 0;
}

HBRUSH CZpUndoRedoWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (wnd == &StepLabel) {
        dc->SetBkColor(DropDownBackground);
        return BackgroundBrush;
    }
    return CMiniFrameWnd::OnCtlColor(dc, wnd, ctlColor);
}

void CZpUndoRedoWnd::OnNcPaint() {
    CClientDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillRect(&r, &BackgroundBrush);
    CPen outline(PS_SOLID, 1, RGB(90, 90, 90));
    CPen* old = dc.SelectObject(&outline);
    // The right and bottom edges lie just inside the window here, which has no frame of its own.
    const int right = r.right - 1, bottom = r.bottom - 1;
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.left, bottom);
    dc.LineTo(right, bottom);
    dc.LineTo(right, r.top);
    dc.LineTo(r.left, r.top);
    dc.SelectObject(old);
}

void CZpUndoRedoWnd::OnKillFocus(CWnd*) {
    HidePopupAndFocusView();
}

void CZpUndoRedoWnd::OnLButtonDown(UINT, CPoint) {
    HidePopupAndFocusView();
}

BOOL CZpUndoRedoWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFFF) == LabelId) {
        HidePopupAndFocusView();
        return TRUE;
    }
    return CMiniFrameWnd::OnCommand(wParam, lParam);
}

void CZpUndoRedoWnd::PostNcDestroy() {
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); frame && frame->UndoRedoWnd == this) {
        frame->UndoRedoWnd = nullptr;
    }
    delete this;
}

CSize CZpUndoRedoWnd::MeasureListItems() {
    CClientDC dc(&StepList);
    CFont* old = GuiFontCreated ? dc.SelectObject(&GuiFont) : nullptr;
    CSize total(0, 0);
    for (int i = 0; i < StepList.GetCount(); ++i) {
        CString text;
        StepList.GetText(i, text);
        const CSize extent = dc.GetTextExtent(text);
        total.cx = std::max(total.cx, extent.cx);
        total.cy += extent.cy;
    }
    if (old) {
        dc.SelectObject(old);
    }
    return total;
}

bool CZpUndoRedoWnd::PlaceDropDown(int x, int y) {
    const CSize items = MeasureListItems();
    StepList.SetHorizontalExtent(items.cx);
    const int w = std::clamp(static_cast<int>(items.cx) + 16, MinWidth, MaxWidth);
    const int h = std::clamp(static_cast<int>(items.cy) + 16, MinHeight, MaxHeight);
    PlaceOnScreen(x, y, w + 4, h + 27);
    StepList.MoveWindow(1, 1, w, h);
    StepLabel.MoveWindow(1, h + 6, w + 3, 18);
    const int count = StepList.GetCount();
    if (count == LB_ERR || count == 0 || StepList.SetSel(0, TRUE) == LB_ERR) {
        StepLabel.SetWindowText(GbkFromUtf8(UndoRedoMode == 1 ? "撤消" : "重复"));
    } else {
        SetStepCountLabel(1);
    }
    return true;
}

void CZpUndoRedoWnd::SetStepCountLabel(int count) {
    CString text;
    text.Format(GbkFromUtf8(UndoRedoMode == 1 ? "撤消 %d 个操作" : "重复 %d 个操作").GetString(), count);
    StepLabel.SetWindowText(text);
}

void CZpUndoRedoWnd::HidePopupAndFocusView() {
    HidePopup();
    if (CvelmoraView* view = ActiveDrawingView()) {
        view->SetFocus();
    }
}
