#pragma once
// The main frame with its bars and the document windows' child frame.

#include "app/shell/AttribBar.h"
#include "app/shell/TabToolBar.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Frames.h"

class CzpStatusBar : public CStatusBar {
protected:
    // The grid, snap and board toggles sink while on; enlarge and shrink always stand out.
    BOOL IsPaneRaised(int index) const override {
        return index == 4 || index == 5 || CStatusBar::IsPaneRaised(index);
    }
};

class CZpDockBar : public CDockBar {
public:
    explicit CZpDockBar(DWORD style = 0) : CDockBar(FALSE) { SetBarStyle(style); }
};

class CZpUndoRedoWnd;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnHelp();
    void OnUpdateSite();
    // The arrows of the Undo and Redo buttons open the step list below the button.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnToolbarDropDown(NMTOOLBAR* note, LRESULT* result);
    // The page and series tabs stretch to the window's right edge, short of the last slot.
    void OnSize(UINT type, int cx, int cy) override;
    // No view handles the tab rows: they are emptied and disabled.
    void OnUpdateTabsNoView(CCmdUI* ui);
    // The recovery copies' timer.
    void OnTimer(UINT_PTR id) override;

    CZpTabToolBar TabToolBar;
    CToolBar ToolsBar;
    CToolBar EditBar;
    CPictAttribBar AttributeBar;
    CzpStatusBar StatusBar;
    // Null when it could not be made: the arrows then do nothing.
    CZpUndoRedoWnd* UndoRedoWnd = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The shared bars take up the state of this frame's view.
    void OnChildActivate() override;
    CBrush BackgroundBrush;
};
