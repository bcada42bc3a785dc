#pragma once
// The main frame with its bars and the document windows' child frame.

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

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnHelp();
    void OnUpdateSite();
    // The page and series tabs stretch to the window's right edge, short of the last slot.
    void OnSize(UINT type, int cx, int cy) override;
    // No view handles the tab rows: they are emptied and disabled.
    void OnUpdateTabsNoView(CCmdUI* ui);

    CZpTabToolBar TabToolBar;
    CToolBar ToolsBar;
    CToolBar EditBar;
    CToolBar AttributeBar;
    CzpStatusBar StatusBar;

    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CBrush BackgroundBrush;
};
