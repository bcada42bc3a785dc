// The picture decoder that pictures stored in drawings and imported files go through, and the
// drawing of whatever decodes onto three points of a small memory DC.

#include "fuzz/harness/FuzzHarnesses.h"
#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiPlus.h"

void FuzzPictureDecoder(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) {
        return;
    }
    Gdiplus::Bitmap picture(data, size);
    if (picture.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&dc, 32, 32);
    dc.SelectObject(&surface);
    Gdiplus::Graphics graphics(dc.m_hDC);
    const Gdiplus::Point points[3] = {{2, 2}, {30, 6}, {4, 28}};
    graphics.DrawImage(&picture, points, 3);
}
