#include "app/dialogs/ZpBtn.h"

#include "platform/wnd/WinApp.h"

CMemDC::CMemDC(CDC* target) : target_(target), offScreen_(target && !target->IsPrinting()) {
    if (!target) {
        return;
    }
    if (!offScreen_) {
        m_bPrinting = TRUE;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    target->GetClipBox(&rect_);
    CreateCompatibleDC(target);
    bitmap_.CreateCompatibleBitmap(target, rect_.Width(), rect_.Height());
    oldBitmap_ = SelectObject(&bitmap_);
    // Drawing code keeps the target's coordinates.
    SetViewportOrg(-rect_.left, -rect_.top);
}

CMemDC::~CMemDC() {
    if (!target_) {
        return;
    }
    if (offScreen_) {
        SetViewportOrg(0, 0);
        target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), this, 0, 0, SRCCOPY);
        SelectObject(oldBitmap_);
    } else {
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
    }
}

CZpBtn::~CZpBtn() {
    if (PressedIcon && PressedIcon != NormalIcon) {
        DestroyIcon(PressedIcon);
    }
    if (NormalIcon) {
        DestroyIcon(NormalIcon);
    }
}

void CZpBtn::LoadIcons(UINT normalId, UINT pressedId, BYTE width, BYTE height) {
    HINSTANCE module = AfxGetResourceHandle();
    NormalIcon = LoadImage(module, normalId, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
    PressedIcon = pressedId ? LoadImage(module, pressedId, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR) : NormalIcon;
    IconWidth = width;
    IconHeight = height;
    Invalidate();
    UpdateWindow();
}

void CZpBtn::OnLButtonDown(UINT flags, CPoint point) {
    Pressed = Pressed ? 0 : 1;
    CButton::OnLButtonDown(flags, point);
}

void CZpBtn::DrawItem(LPDRAWITEMSTRUCT item) {
    CMemDC dc(CDC::FromHandle(item->hDC));
    CRect r(item->rcItem);
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    const CPoint at(r.left + (r.Width() - IconWidth) / 2, r.top + (r.Height() - IconHeight) / 2);
    const CSize size(r.right - at.x, r.bottom - at.y);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (Pressed) {
        DrawState(&dc, at, size, PressedIcon, DST_ICON | DSS_NORMAL);
        dc.Draw3dRect(&r, shadow, light);
    } else {
        DrawState(&dc, at, size, NormalIcon, DST_ICON | DSS_NORMAL);
        dc.Draw3dRect(&r, light, shadow);
    }
}
