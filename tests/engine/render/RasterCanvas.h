#pragma once
// A memory DC over a 32-bit bitmap, in the advanced graphics mode the view sets on every DC it hands
// to the renderer, for probing device pixels.

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <vector>

class RasterCanvas {
public:
    RasterCanvas(int width, int height, COLORREF background = RGB(255, 255, 255))
        : width_(width), height_(height) {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap_.CreateBitmap(width, height, 1, 32, nullptr));
        previous_ = dc.SelectObject(&bitmap_);
        dc.SetGraphicsMode(GM_ADVANCED);
        dc.FillSolidRect(0, 0, width, height, background);
    }
    ~RasterCanvas() { dc.SelectObject(previous_); }

    // Logical coordinates: reset a world transform before probing device pixels.
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y) & 0xFFFFFF; }

    std::vector<COLORREF> Snapshot() const {
        std::vector<COLORREF> pixels;
        pixels.reserve(static_cast<size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                pixels.push_back(At(x, y));
            }
        }
        return pixels;
    }

    // Pixels of row y that are not the colour given, as x positions.
    std::vector<int> InkInRow(int y, COLORREF background = RGB(255, 255, 255)) const {
        std::vector<int> ink;
        for (int x = 0; x < width_; ++x) {
            if (At(x, y) != background) {
                ink.push_back(x);
            }
        }
        return ink;
    }

    int CountNot(COLORREF background) const {
        int count = 0;
        for (COLORREF c : Snapshot()) {
            count += c != background ? 1 : 0;
        }
        return count;
    }

    CDC dc;

private:
    int width_;
    int height_;
    CBitmap bitmap_;
    CBitmap* previous_ = nullptr;
};

// Selects a pen for the lifetime of the object.
class ScopedPen {
public:
    ScopedPen(CDC& dc, int width, COLORREF colour) : dc_(dc) {
        pen_.CreatePen(PS_SOLID, width, colour);
        previous_ = dc_.SelectObject(&pen_);
    }
    ~ScopedPen() { dc_.SelectObject(previous_); }

private:
    CDC& dc_;
    CPen pen_;
    CPen* previous_ = nullptr;
};
