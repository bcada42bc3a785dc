#pragma once
// The main tool bar with the two tab rows of the active document (drawings 1100, page setup and
// series 1101), and the flat light-grey tab controls they are made of.

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/TabControl.h"

#include "app/shell/Resources.h"

// The tab control's own scroll arrows, repainted flat.
class ZpFlatSpinBtn : public CSpinButtonCtrl {
public:
    void OnPaint() override;
};

// Bits of TabLookFlags.
enum : DWORD {
    TabLookFlat = 0x1,
    TabLookOwnColour = 0x2,
    TabLookLighterSelection = 0x4,
    TabLookGradient = 0x8,
    TabLookRaisedUnselected = 0x10,
};
constexpr COLORREF DefaultTabGrey = RGB(232, 232, 232);
constexpr COLORREF NoTabBackColor = 0xFFFFFFFF;

COLORREF DarkenColor(COLORREF colour, double factor);
COLORREF LightenColor(COLORREF colour, double factor);

class CBaseTabCtrl : public CTabCtrl {
public:
    explicit CBaseTabCtrl(UINT drawMode = 0);

    // Modes above 2 are refused.
    bool SetTabDrawMode(UINT mode);

    virtual void DrawTabItem(LPDRAWITEMSTRUCT item);
    virtual void DrawTabBackground(LPDRAWITEMSTRUCT item);
    virtual void DrawTabFrame(LPDRAWITEMSTRUCT item, int left, int top, int right, int bottom);
    virtual void DrawTabItemBorder(LPDRAWITEMSTRUCT item);
    virtual COLORREF TabBackgroundColor(BOOL selected) const;
    virtual COLORREF TabTextColor(BOOL selected) const;

    void PreSubclassWindow() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

    COLORREF TabBackColor = NoTabBackColor;
    UINT TabDrawMode = 0;
    BYTE SpinSubclassed = 0;
    ZpFlatSpinBtn TabArrows;
};

class CEnTabCtrl : public CBaseTabCtrl {
public:
    CEnTabCtrl() : CBaseTabCtrl(0) {}

    static void SetTabLookFlags(bool enable, DWORD flags);
    static DWORD TabLookFlags;

    void DrawTabItem(LPDRAWITEMSTRUCT item) override;
    void DrawTabBackground(LPDRAWITEMSTRUCT item) override;
    void DrawTabFrame(LPDRAWITEMSTRUCT item, int left, int top, int right, int bottom) override;
    void DrawTabItemBorder(LPDRAWITEMSTRUCT item) override;
    COLORREF TabBackgroundColor(BOOL selected) const override;
    COLORREF TabTextColor(BOOL selected) const override;
    void PreSubclassWindow() override;
};

// Shortens `text` to `width` pixels in the DC's font: cut, ending with an ellipsis.
void FitTextToWidth(CDC* dc, CString& text, int width);

// A button that draws itself once subclassed; the tab bar keeps one that it never creates.
class CZpHideBtn : public CButton {
public:
    void PreSubclassWindow() override;
};

class CZpTabToolBar : public CToolBar {
public:
    // 0, or -1 when a tab row cannot be made.
    int CreateTabs();

    CEnTabCtrl DrawingTabs;
    CEnTabCtrl SeriesTabs;
    CZpHideBtn HideButton;
};
