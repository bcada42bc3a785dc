#include "app/shell/MainFrm.h"

#include "app/shell/Recovery.h"
#include "app/shell/Resources.h"
#include "app/shell/UndoDropDown.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Shell.h"

#include <algorithm>
#include <iterator>
#include <utility>

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_HELP_CONTENTS, &CMainFrame::OnHelp)
ON_COMMAND(ID_UPDATE_SITE, &CMainFrame::OnUpdateSite)
ON_UPDATE_COMMAND_UI(IDC_DRAWING_TABS, &CMainFrame::OnUpdateTabsNoView)
ON_UPDATE_COMMAND_UI(IDC_PAGE_TABS, &CMainFrame::OnUpdateTabsNoView)
END_MESSAGE_MAP()

namespace {
const UINT StatusIndicators[] = {
    ID_SEPARATOR,        ID_INDICATOR_GRID,   ID_INDICATOR_SNAP, ID_INDICATOR_BOARD, ID_INDICATOR_ENLARGE,
    ID_INDICATOR_SHRINK, ID_INDICATOR_SPACER, ID_INDICATOR_ZOOM, ID_INDICATOR_X,     ID_INDICATOR_Y,
    ID_INDICATOR_CAPS,   ID_INDICATOR_NUM,    ID_INDICATOR_SCRL,
};
} // namespace

CMainFrame::CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CMDIFrameWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    cs.style = static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | FWS_ADDTOTITLE);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) {
        return -1;
    }
    DWORD common = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    if (!TabToolBar.CreateEx(this, TBSTYLE_FLAT, common | CBRS_TOP, RECT{}, AFX_IDW_TOOLBAR) ||
        !TabToolBar.LoadToolBar(IDR_MAINFRAME) || TabToolBar.CreateTabs() == -1) {
        return -1;
    }
    if (!StatusBar.Create(this) ||
        !StatusBar.SetIndicators(StatusIndicators, static_cast<int>(std::size(StatusIndicators)))) {
        return -1;
    }
    UINT id, style;
    int width;
    StatusBar.GetPaneInfo(6, id, style, width);
    StatusBar.SetPaneInfo(6, id, SBPS_NOBORDERS | SBPS_DISABLED, width);
    for (int pane = 1; pane <= 3; ++pane) {
        StatusBar.SetPaneStyle(pane, StatusBar.GetPaneStyle(pane) | SBPS_POPOUT);
    }
    if (!ToolsBar.CreateEx(this, TBSTYLE_FLAT, common | CBRS_LEFT, RECT{}, AFX_IDW_TOOLBAR) ||
        !ToolsBar.LoadToolBar(IDR_TOOLS)) {
        return -1;
    }
    if (!EditBar.CreateEx(this, TBSTYLE_FLAT, common | CBRS_RIGHT, RECT{}, AFX_IDW_TOOLBAR) ||
        !EditBar.LoadToolBar(IDR_EDIT)) {
        return -1;
    }
    if (!AttributeBar.CreateEx(this, TBSTYLE_FLAT, common | CBRS_TOP, RECT{}, AFX_IDW_TOOLBAR) ||
        !AttributeBar.LoadToolBar(IDR_ATTRIBUTES) || AttributeBar.CreateControls() == -1) {
        return -1;
    }
    for (CToolBar* bar : std::initializer_list<CToolBar*>{&TabToolBar, &ToolsBar, &EditBar, &AttributeBar}) {
        bar->EnableDocking(CBRS_ALIGN_ANY);
    }
    // The frame's dock bars are the program's own, one per side; they delete themselves with the
    // frame's windows.
    const std::pair<UINT, DWORD> sides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
                                            {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
                                            {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
                                            {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT}};
    for (const auto& [id, side] : sides) {
        auto* dock = new CZpDockBar(side);
        if (!dock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | side, id)) {
            delete dock;
            AfxThrowResourceException();
        }
    }
    for (CToolBar* bar : std::initializer_list<CToolBar*>{&TabToolBar, &ToolsBar, &EditBar, &AttributeBar}) {
        DockControlBar(bar);
    }
    auto* dropDown = new CZpUndoRedoWnd;
    if (dropDown->Create(nullptr, nullptr, WS_POPUP | WS_BORDER | MFS_SYNCACTIVE, RECT{}, this)) {
        UndoRedoWnd = dropDown;
    } else {
        delete dropDown;
    }
    return 0;
}

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->code == TBN_DROPDOWN) {
        OnToolbarDropDown(reinterpret_cast<NMTOOLBAR*>(lParam), result);
        return TRUE;
    }
    return CMDIFrameWnd::OnNotify(wParam, lParam, result);
}

void CMainFrame::OnToolbarDropDown(NMTOOLBAR* note, LRESULT* result) {
    *result = 0;
    CMDIChildWnd* child = MDIGetActive();
    auto* view = child ? dynamic_cast<CvelmoraView*>(child->GetActiveView()) : nullptr;
    if (!view || view->CommitPendingAction()) {
        return;
    }
    const BYTE mode = note->iItem == ID_EDIT_UNDO ? 1 : note->iItem == ID_EDIT_REDO ? 2 : 0;
    CWnd* bar = CWnd::FromHandle(note->hdr.hwndFrom);
    if (mode == 0 || !UndoRedoWnd || !bar) {
        return;
    }
    CRect button;
    bar->SendMessage(TB_GETRECT, static_cast<WPARAM>(note->iItem), reinterpret_cast<LPARAM>(&button));
    bar->ClientToScreen(&button);
    UndoRedoWnd->UndoRedoMode = mode;
    if (view->FillUndoRedoList(&UndoRedoWnd->StepList, mode) &&
        UndoRedoWnd->PlaceDropDown(button.left, button.bottom)) {
        UndoRedoWnd->ShowPopup(&UndoRedoWnd->StepList);
    }
}

void CMainFrame::OnHelp() {
    CString file;
    file.Format("%s%s", ProgramFolder.GetString(), GbkFromUtf8("velmora 帮助.chm").GetString());
    ShellExecute(nullptr, "open", file, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CMDIFrameWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED || !TabToolBar.GetSafeHwnd() || !TabToolBar.SeriesTabs.GetSafeHwnd()) {
        return;
    }
    CRect window, slot, last;
    GetWindowRect(&window);
    TabToolBar.GetItemRect(17, &slot);
    if (slot.IsRectEmpty()) {
        // A slot that did not fit the bar has no place yet: a narrow one finds where it starts.
        TabToolBar.SetButtonInfo(17, IDC_PAGE_TABS, TBBS_SEPARATOR, 1);
        TabToolBar.GetItemRect(17, &slot);
    }
    TabToolBar.GetItemRect(18, &last);
    const int right = window.Width() - last.Width() - 14;
    const int width = std::max(right - slot.left, 0);
    TabToolBar.SetButtonInfo(17, IDC_PAGE_TABS, TBBS_SEPARATOR, width);
    TabToolBar.GetItemRect(17, &slot);
    TabToolBar.SeriesTabs.MoveWindow(slot.left, slot.top, width, slot.Height());
}

void CMainFrame::OnUpdateTabsNoView(CCmdUI* ui) {
    ui->Enable(FALSE);
    CTabCtrl& tabs = ui->m_nID == IDC_DRAWING_TABS ? static_cast<CTabCtrl&>(TabToolBar.DrawingTabs)
                                                   : static_cast<CTabCtrl&>(TabToolBar.SeriesTabs);
    tabs.DeleteAllItems();
}

void CMainFrame::OnUpdateSite() {
    ShellExecute(nullptr, "open", ProductWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

CChildFrame::CChildFrame() : BackgroundBrush(RGB(200, 200, 200)) {}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CMDIChildWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    cs.style = static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    return TRUE;
}

void CChildFrame::OnChildActivate() {
    CMDIChildWnd::OnChildActivate();
    if (auto* view = dynamic_cast<CvelmoraView*>(GetActiveView())) {
        view->SyncFrameBars();
    }
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id == RecoveryTimerId) {
        if (RecoveryCopies* copies = RecoveryCopies::Active()) {
            copies->Tick();
        }
        return;
    }
    CMDIFrameWnd::OnTimer(id);
}
