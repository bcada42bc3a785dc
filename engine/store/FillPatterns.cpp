#include "engine/store/FillPatterns.h"

void LoadFillPatternBitmaps() {
    for (int slot = 0; slot < FillPatternSlotCount; ++slot) {
        // Rows are padded to 16 bits; a set mask bit is a line pixel, stored as colour 0.
        uint8_t bits[16] = {};
        for (int row = 0; row < 8; ++row) {
            bits[2 * row] = static_cast<uint8_t>(~FillPatternMasks[slot][row]);
        }
        CBitmap& bitmap = FillPatternBitmaps[slot];
        if (bitmap.GetSafeHandle()) {
            bitmap.DeleteObject();
        }
        bitmap.CreateBitmap(8, 8, 1, 1, bits);
    }
}

void DeleteFillPatternBitmaps() {
    for (CBitmap& bitmap : FillPatternBitmaps) {
        if (bitmap.GetSafeHandle()) {
            bitmap.DeleteObject();
        }
    }
}
