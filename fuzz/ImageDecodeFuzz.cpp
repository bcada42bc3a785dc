// Feeds arbitrary bytes to the picture decoder that pictures stored in drawings and imported files go
// through, and draws whatever decodes onto three points of a small memory DC.

#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) {
        return 0;
    }
    Gdiplus::Bitmap picture(data, size);
    if (picture.GetLastStatus() != Gdiplus::Ok) {
        return 0;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateCompatibleBitmap(&dc, 32, 32);
    dc.SelectObject(&surface);
    Gdiplus::Graphics graphics(dc.m_hDC);
    const Gdiplus::Point points[3] = {{2, 2}, {30, 6}, {4, 28}};
    graphics.DrawImage(&picture, points, 3);
    return 0;
}
