#pragma once
// The live XOR preview of a pending move, rotation, mirror, drag or handle drag: the selected
// elements (in a handle drag the pressed one) drawn where the transform would put them. It reads the
// stream and nothing else, so the same call made twice erases what the first drew.

#include "engine/edit/PreviewMembers.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;
class CFile;
struct ToolState;

// (x, y): the cursor in document units, after the axis lock.
void DrawTransformPreview(CFile* store, float x, float y, int32_t originX, int32_t originY, double zoom,
                          double tenthsMmPerPixelY, CDC* dc, ToolState* state);

// Appends the four corners of every line box of the text (length bytes and a terminating zero) at
// the anchor, flipped as the FlipState asks, in screen units without the origin.
void BuildFlippedTextOutline(const char* text, int32_t length, uint8_t flipState, float anchorX,
                             float anchorY, const FontBlock* font, double zoom, double tenthsMmPerPixel,
                             CList<tagPOINTF>* points, CDC* dc);

// Moves, turns or mirrors the listed corners for the step (offset is D, or its replacement) and draws
// them four at a time as closed quadrilaterals.
void PreviewTextOutline(const PreviewStep& step, tagPOINTF offset, CList<tagPOINTF>* points);
