#pragma once
// The popup mini frame: a small bordered window owned by a frame, shown without taking the
// activation, that paints its own non-client frame and is told when the focus leaves it.

#include "platform/wnd/Wnd.h"

enum : DWORD { MFS_SYNCACTIVE = 0x0100, MFS_THICKFRAME = 0x0400 };

class CMiniFrameWnd : public CWnd {
public:
    CMiniFrameWnd();
    ~CMiniFrameWnd() override;
    using CWnd::Create;
    // A popup owned by `parent` (it stays above it and goes with it), hidden unless the style is
    // visible.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent = nullptr, UINT id = 0);
    // Paints the window's frame; called after every paint of the window. The default draws a
    // one-pixel grey border.
    virtual void OnNcPaint();
    void OnPaint() override;
    // Moves and sizes the window in screen coordinates without taking the activation.
    void PlaceOnScreen(int x, int y, int width, int height);
    // Shows the popup above its owner and gives the focus to one of its controls, so that the
    // popup hears when the focus leaves it; the owner's caption stays active.
    void ShowPopup(CWnd* focus);
    // Hides the popup and gives the activation back to its owner.
    void HidePopup();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};
