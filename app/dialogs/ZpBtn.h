#pragma once
// The flat icon toggle of the text dialogs (bold, italic, underline) and the off-screen DC it
// paints through.

#include "platform/wnd/Controls.h"
#include "platform/wnd/SystemServices.h"

// Draws into a bitmap the size of the target's clip box, in the target's coordinates, and copies
// it to the target when destroyed; a printer DC is drawn on directly.
class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target);
    ~CMemDC() override;
    CMemDC* operator->() { return this; }

private:
    CBitmap bitmap_;
    CBitmap* oldBitmap_ = nullptr;
    CDC* target_;
    CRect rect_;
    BOOL offScreen_;
};

class CZpBtn : public CButton {
public:
    CZpBtn() = default;
    ~CZpBtn() override;
    // Loads the icons at their own size; without a pressed icon the normal one serves for both.
    void LoadIcons(UINT normalId, UINT pressedId, BYTE width, BYTE height);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

    HICON NormalIcon = nullptr;
    HICON PressedIcon = nullptr;
    BYTE IconHeight = 0;
    BYTE IconWidth = 0;
    BYTE Pressed = 0;
};
