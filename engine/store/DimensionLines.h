#pragma once
// The stored geometry of a dimension line from its three entered points: the two measured points
// P0 and P1 and the point P2 that places the line. The record writer and the converter of the
// oldest format both derive the record from it, so old and new dimension lines look alike.

#include "platform/base/Types.h"

#include <cstdint>

// Bits of `mode`; neither gives a dimension aligned with P0-P1.
enum DimensionMode : uint8_t {
    DimensionHorizontal = 4, // Shift: measures the x distance, the line parallel to the x axis
    DimensionVertical = 8,   // Ctrl: measures the y distance, the line parallel to the y axis
};

// The form a dimension from P0 to P1 takes under `locks` (the mouse flags: 8 Ctrl, 4 Shift): a pair
// level within 0.1 on one axis can only measure along the other; else Ctrl comes before Shift.
// The preview, the third click and the stored record all take their form from here.
uint8_t DimensionModeOf(tagPOINTF p0, tagPOINTF p1, uint32_t locks);

// points[0..6] in document units. P0 and P1 stay; on return P2 is the label anchor, P3 and P4 the
// far ends of the extension lines from P0 and P1, P5 and P6 the ends of the dimension line.
// *angle receives the label angle in tenths of a degree. The extension lines overshoot the
// dimension line by 2 mm in whole pixels; a factor that is not finite and positive gives none.
void ComputeDimensionLines(tagPOINTF points[7], int32_t* angle, uint8_t mode, double tenthsMmPerPixel);
