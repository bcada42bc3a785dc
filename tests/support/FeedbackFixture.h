#pragma once
// The DC on which interaction tests watch the engine's feedback, prepared the way the view prepares
// its FeedbackDC: a raster surface in the page colour, R2_XORPEN, a one-pixel feedback pen, the stock
// NULL_BRUSH and the viewport origin moved by a scroll position. Whatever the engine draws twice
// cancels out, so a test compares snapshots: "drawn twice" must equal "never drawn", and a figure
// must equal the reference segments drawn on a second surface.

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <string>
#include <vector>

class FeedbackSurface {
public:
    static constexpr COLORREF kBackground = RGB(204, 232, 207);
    static constexpr COLORREF kPenColour = RGB(255, 255, 255);

    // The viewport origin is the view's scroll offset: logical (x, y) lands on device (x + origin.x,
    // y + origin.y).
    FeedbackSurface(int width = 320, int height = 240, POINT viewportOrigin = {0, 0});
    ~FeedbackSurface();
    FeedbackSurface(const FeedbackSurface&) = delete;
    FeedbackSurface& operator=(const FeedbackSurface&) = delete;

    CDC* operator->() { return &dc; }
    CDC* Dc() { return &dc; }

    // Device pixels, row by row from the top.
    std::vector<uint32_t> Snapshot() const;
    // Pixels that differ from the background; each drawn an odd number of times.
    int InkCount() const;
    bool IsBlank() const { return InkCount() == 0; }
    // Whether the pixel at logical (x, y) differs from the background.
    bool Inked(int x, int y) const;
    // Logical positions of the inked pixels, for a failure message.
    std::string InkedList(size_t limit = 40) const;
    bool SameAs(const FeedbackSurface& other) const { return Snapshot() == other.Snapshot(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    POINT ViewportOrigin() const { return origin_; }

    CDC dc;

private:
    int width_;
    int height_;
    POINT origin_;
    CBitmap bitmap_;
    CPen pen_;
    CBitmap* previousBitmap_ = nullptr;
    CPen* previousPen_ = nullptr;
    CGdiObject* previousBrush_ = nullptr;
};
