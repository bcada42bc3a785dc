/*
 * Checks that the fill-pattern bitmaps, one array shared by the whole program, load from their
 * masks pixel by pixel and can be loaded again or deleted twice. Zp7314 fills the slots and
 * DeleteFillPatternBitmaps empties them. The first test deletes before it looks, so an earlier
 * load cannot upset it.
 */
#include "engine/store/FillPatterns.h"

#include "Delvane.h"
#include "platform/gdi/DC.h"

#include <gtest/gtest.h>

namespace {

TEST(FillPatterns, Zp7314FillsEverySlotFromItsMask) {
    DeleteFillPatternBitmaps();
    for (const CBitmap& bitmap : FillPatternBitmaps) {
        EXPECT_EQ(bitmap.GetSafeHandle(), nullptr) << "empty before loading";
    }
    Zp7314();
    for (int slot = 0; slot < FillPatternSlotCount; ++slot) {
        CBitmap& bitmap = FillPatternBitmaps[slot];
        ASSERT_NE(bitmap.GetSafeHandle(), nullptr) << slot;
        BITMAP info{};
        bitmap.GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, 8);
        EXPECT_EQ(info.bmHeight, 8);
        EXPECT_EQ(info.bmBitsPixel, 1);

        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap* old = dc.SelectObject(&bitmap);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The top bit is the leftmost pixel: a row of 0x81 gives black at x = 0 and x = 7
                // and white between.
                const bool line = (FillPatternMasks[slot][y] >> (7 - x)) & 1;
                EXPECT_EQ(dc.GetPixel(x, y), line ? RGB(0, 0, 0) : RGB(255, 255, 255))
                    << "slot " << slot << " at " << x << "," << y;
            }
        }
        dc.SelectObject(old);
    }
}

TEST(FillPatterns, LoadingTwiceKeepsBrushesMadeEarlier) {
    Zp7314();
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&FillPatternBitmaps[SlotGrid]));
    Zp7314();
    EXPECT_NE(FillPatternBitmaps[SlotGrid].GetSafeHandle(), nullptr);
    EXPECT_NE(brush.GetSafeHandle(), nullptr);
    DeleteFillPatternBitmaps();
    for (const CBitmap& bitmap : FillPatternBitmaps) {
        EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    }
    // This second delete meets slots that are already empty.
    DeleteFillPatternBitmaps();
}

} // namespace
