#pragma once
// The six 8x8 monochrome pattern bitmaps of the hatched fills: the only GDI objects the engine
// keeps between calls. They live as long as the library, empty until Zp7314 fills them; colour 0
// (black) marks the line pixels, which a pattern brush paints in the fill colour.

#include "platform/gdi/GdiObjects.h"

#include <array>
#include <cstdint>

enum FillPatternSlot : int {
    SlotSlashHatch = 0,      // resource 26009
    SlotBackslashHatch = 1,  // 26010
    SlotGrid = 2,            // 26007
    SlotDiagonalGrid = 3,    // 26008
    SlotHorizontalLines = 4, // 26011
    SlotVerticalLines = 5,   // 26012
};
constexpr int FillPatternSlotCount = 6;

// Line masks, top row first, most significant bit leftmost.
constexpr std::array<std::array<uint8_t, 8>, FillPatternSlotCount> FillPatternMasks{{
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
}};

// Defined with the application object (LibraryFrame.cpp): constructed at library load in slot order, before
// the application object, and destroyed at unload after it, slot 5 first.
extern CBitmap FillPatternBitmaps[FillPatternSlotCount];

// Fills every slot from its mask; a slot that already holds a bitmap is deleted first, so calling
// it again neither leaks nor disturbs brushes made earlier (they keep their own copy).
void LoadFillPatternBitmaps();
// Deletes every slot that holds a bitmap, slot 0 first.
void DeleteFillPatternBitmaps();
