#pragma once
// A small raster surface in white for tests that play the same drawing two ways and compare pixels.

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

struct MemorySurface {
    static constexpr int kSide = 40;
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;

    MemorySurface() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kSide, kSide);
        previous = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kSide, kSide, RGB(255, 255, 255));
    }
    ~MemorySurface() { dc.SelectObject(previous); }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    int Ink() const {
        int ink = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                ink += dc.GetPixel(x, y) != RGB(255, 255, 255);
            }
        }
        return ink;
    }
    int Differing(const MemorySurface& other) const {
        int differing = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                differing += dc.GetPixel(x, y) != other.dc.GetPixel(x, y);
            }
        }
        return differing;
    }
};
