#include "app/dialogs/ZpPictBtn.h"

#include "platform/base/Numbers.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>

namespace {
constexpr UINT_PTR HoverTimer = 1;
constexpr COLORREF PictureGround = RGB(204, 232, 207);
constexpr COLORREF ChosenStrip = RGB(213, 213, 213);

void Outline(CDC& dc, int left, int top, int right, int bottom) {
    dc.MoveTo(left, top);
    dc.LineTo(right, top);
    dc.LineTo(right, bottom);
    dc.LineTo(left, bottom);
    dc.LineTo(left, top);
}

bool CursorInside(const CWnd* wnd) {
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT window{};
    wnd->GetWindowRect(&window);
    return cursor.x >= window.left && cursor.x < window.right && cursor.y >= window.top &&
           cursor.y < window.bottom;
}
} // namespace

CZpPictBtn::CZpPictBtn() = default;

CZpPictBtn::~CZpPictBtn() {
    if (Picture) {
        DeleteEnhMetaFile(Picture);
    }
}

void CZpPictBtn::PreSubclassWindow() {
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CZpPictBtn::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == GetSafeHwnd()) {
        Choose();
        Invalidate();
        return TRUE;
    }
    return CButton::PreTranslateMessage(msg);
}

void CZpPictBtn::Choose() {
    if (!SharedIndex) {
        return;
    }
    const int old = *SharedIndex;
    if (old == ItemIndex) {
        *SharedIndex = -1;
        if (SharedButton) {
            *SharedButton = nullptr;
        }
    } else {
        *SharedIndex = ItemIndex;
        if (old != -1 && SharedButton && *SharedButton) {
            (*SharedButton)->Invalidate();
        }
        if (SharedButton) {
            *SharedButton = this;
        }
    }
    if (old != -1 && *SharedIndex != -1) {
        return;
    }
    const BOOL enable = *SharedIndex != -1;
    if (OkButton) {
        OkButton->EnableWindow(enable);
    }
    if (LibraryMode) {
        if (DeleteButton) {
            DeleteButton->EnableWindow(enable);
        }
        if (MoveButton) {
            MoveButton->EnableWindow(enable);
        }
    }
}

void CZpPictBtn::OnLButtonDown(UINT flags, CPoint point) {
    Choose();
    CButton::OnLButtonDown(flags, point);
}

void CZpPictBtn::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* target = CDC::FromHandle(item->hDC);
    itemRect_ = item->rcItem;
    const int w = item->rcItem.right - item->rcItem.left;
    const int h = item->rcItem.bottom - item->rcItem.top;
    const int r = w - 1;
    const int b = h - 1;
    CDC dc;
    CBitmap bitmap;
    if (!target || !dc.CreateCompatibleDC(target) || !bitmap.CreateCompatibleBitmap(target, w, h)) {
        return;
    }
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    CFont* oldFont = nullptr;
    if (CaptionFont && CaptionFont->GetSafeHandle()) {
        oldFont = dc.SelectObject(CaptionFont);
    }
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    FrameRect = RECT{0, 0, r, b};
    if (Picture) {
        CRect area(5, 5, r - 5, b - 21);
        if (LibraryMode) {
            availableWidth_ = static_cast<UINT>(r - 10);
            availableHeight_ = static_cast<UINT>(b - 26);
            UINT pw = SideLength(PictureBounds.left, PictureBounds.right);
            UINT ph = SideLength(PictureBounds.top, PictureBounds.bottom);
            scaleX_ = 1;
            scaleY_ = 1;
            if (pw > availableWidth_) {
                scaleX_ = static_cast<float>(availableWidth_) / static_cast<float>(pw);
            }
            if (ph > availableHeight_) {
                scaleY_ = static_cast<float>(availableHeight_) / static_cast<float>(ph);
            }
            const float s = std::min(scaleX_, scaleY_);
            if (s < 1) {
                pw = static_cast<UINT>(TruncateToInt(static_cast<float>(pw) * s));
                ph = static_cast<UINT>(TruncateToInt(static_cast<float>(ph) * s));
            }
            fittedWidth_ = pw;
            fittedHeight_ = ph;
            UINT mx = (availableWidth_ - pw) >> 1;
            UINT my = (availableHeight_ - ph) >> 1;
            mx = mx == 0 ? 1 : mx;
            my = my == 0 ? 1 : my;
            area.DeflateRect(static_cast<int>(mx), static_cast<int>(my));
            dc.FillSolidRect(&area, PictureGround);
            area.DeflateRect(1, 1);
            dc.PlayMetaFile(Picture, &area);
        } else {
            dc.PlayMetaFile(Picture, &area);
        }
        pictureArea_ = area;
    }
    dc.SetBkColor(RGB(255, 255, 255));
    Outline(dc, 3, 3, r - 3, b - 3);
    dc.MoveTo(3, b - 19);
    dc.LineTo(r - 3, b - 19);
    if (item->itemState & ODS_FOCUS) {
        Outline(dc, 0, 0, r, b);
        Outline(dc, 1, 1, r - 1, b - 1);
        Outline(dc, 3, 3, r - 3, b - 3);
    }
    if (SharedIndex && ItemIndex != -1 && ItemIndex == *SharedIndex) {
        Outline(dc, 0, 0, r, b);
        CRect strip(4, b - 18, r - 3, b - 3);
        dc.FillSolidRect(&strip, ChosenStrip);
    }
    if (!Caption.IsEmpty()) {
        CRect text(3, b - 17, r - 3, b - 3);
        dc.SetBkMode(OPAQUE);
        dc.DrawText(Caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    target->BitBlt(item->rcItem.left, item->rcItem.top, w, h, &dc, 0, 0, SRCCOPY);
    if (oldFont) {
        dc.SelectObject(oldFont);
    }
    dc.SelectObject(oldBitmap);
}

void CZpPictBtn::OnMouseMove(UINT flags, CPoint point) {
    if (CursorInside(this) && Hovering == 0) {
        SetTimer(HoverTimer, 10);
        CClientDC dc(this);
        CRect frame(FrameRect);
        frame.DeflateRect(2, 2);
        dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
        Hovering = 1;
    }
    CButton::OnMouseMove(flags, point);
}

void CZpPictBtn::OnTimer(UINT_PTR id) {
    if (id != HoverTimer || CursorInside(this)) {
        return;
    }
    KillTimer(HoverTimer);
    Invalidate();
    Hovering = 0;
}

void CZpPictBtn::OnDestroy() {
    CButton::OnDestroy();
    if (Hovering) {
        KillTimer(HoverTimer);
    }
    Hovering = 0;
}
