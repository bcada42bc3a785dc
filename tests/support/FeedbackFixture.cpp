#include "support/FeedbackFixture.h"

#include <sstream>

FeedbackSurface::FeedbackSurface(int width, int height, POINT viewportOrigin)
    : width_(width), height_(height), origin_(viewportOrigin) {
    dc.CreateCompatibleDC(nullptr);
    bitmap_.CreateBitmap(width, height, 1, 32, nullptr);
    previousBitmap_ = dc.SelectObject(&bitmap_);
    dc.FillSolidRect(0, 0, width, height, kBackground);
    pen_.CreatePen(PS_SOLID, 1, kPenColour);
    previousPen_ = dc.SelectObject(&pen_);
    previousBrush_ = dc.SelectStockObject(NULL_BRUSH);
    dc.SetROP2(R2_XORPEN);
    dc.SetBkMode(TRANSPARENT);
    dc.SetViewportOrg(viewportOrigin.x, viewportOrigin.y);
}

FeedbackSurface::~FeedbackSurface() {
    dc.SelectObject(previousBrush_);
    dc.SelectObject(previousPen_);
    dc.SelectObject(previousBitmap_);
}

std::vector<uint32_t> FeedbackSurface::Snapshot() const {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(size_t(width_) * size_t(height_));
    GetDIBits(dc.m_hDC, bitmap_, 0, UINT(height_), pixels.data(), &info, DIB_RGB_COLORS);
    for (uint32_t& p : pixels) {
        p &= 0xFFFFFFu;
    }
    return pixels;
}

int FeedbackSurface::InkCount() const {
    const std::vector<uint32_t> pixels = Snapshot();
    // The DIB holds blue in the low byte.
    const uint32_t background = (uint32_t(GetRValue(kBackground)) << 16) |
                                (uint32_t(GetGValue(kBackground)) << 8) | GetBValue(kBackground);
    int count = 0;
    for (uint32_t p : pixels) {
        count += p != background ? 1 : 0;
    }
    return count;
}

bool FeedbackSurface::Inked(int x, int y) const {
    return (dc.GetPixel(x, y) & 0xFFFFFF) != kBackground;
}

std::string FeedbackSurface::InkedList(size_t limit) const {
    std::ostringstream out;
    size_t listed = 0;
    for (int y = 0; y < height_ && listed < limit; ++y) {
        for (int x = 0; x < width_ && listed < limit; ++x) {
            const int lx = x - origin_.x;
            const int ly = y - origin_.y;
            if (Inked(lx, ly)) {
                out << "(" << lx << "," << ly << ") ";
                ++listed;
            }
        }
    }
    return out.str();
}
