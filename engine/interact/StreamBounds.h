#pragma once
// The extent of what the current drawing of a stream shows, which sizes the fill search's grid. Each
// kind contributes the points the search needs, not always its exact curve: a Bezier curve its
// control points, a rectangle its sharp corners.

#include "engine/store/ElementRecords.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;
class CFile;

// Grows the box by each point that is given, first p, then q.
void GrowBounds(tagPOINTF* min, tagPOINTF* max, const tagPOINTF* p, const tagPOINTF* q);

// Grows the box by the line boxes of a text block as the page shows it.
void TextBounds(const char* text, uint32_t length, uint8_t flip, tagPOINTF* min, tagPOINTF* max,
                float anchorX, float anchorY, const FontBlock& font, double tenthsMmPerPixelY, CDC* dc);

// Grows the box over every visible, not deleted element of the current drawing. A damaged record
// ends the walk with what was grown before it.
void StreamBounds(tagPOINTF* min, tagPOINTF* max, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                  CFile* stream, CDC* dc);
