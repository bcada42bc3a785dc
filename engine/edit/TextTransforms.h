#pragma once
// What a rotation or a mirror does to a text-bearing element: its anchor, its FontBlock angle and
// its FlipState. A text has no stored size, so a flipped text is measured on the device context to
// find the box that turns or reflects with it.

#include "engine/edit/TransformPoints.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDC;

// The angle a rotation by rho (a direction angle) adds to an unflipped text, tenths of a degree.
int32_t TextTurnTenths(float rho);

// Rotates a singly flipped text (FlipState 1 or 2) about (cx, cy) by rho: the anchor and the
// FontBlock angle are replaced (the angle not yet normalised). `text` holds `length` bytes and a
// terminating zero. A text that cannot be measured only has its anchor rotated.
void RotateFlippedText(float cx, float cy, float rho, const char* text, uint32_t length, uint8_t flipState,
                       tagPOINTF* anchor, FontBlock* font, double tenthsMmPerPixel, CDC* dc);

// Reflects a text in `line` (lineAngle its direction in degrees): a new anchor, angle (normalised)
// and FlipState. A text that cannot be measured only has its anchor reflected.
void MirrorTextAngle(float lineAngle, const char* text, uint32_t length, uint8_t* flipState,
                     tagPOINTF* anchor, FontBlock* font, const MirrorLine* line, double tenthsMmPerPixel,
                     CDC* dc);
