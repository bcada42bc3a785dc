#pragma once
// Open arrowheads of annotation and dimension lines, or small squares at the ends of a segment too
// short for them, as point pairs (one pair per stroke) in device pixels. They are sized in
// millimetres of the output device (2.4 mm long, 0.3 mm across) so that arrows keep their size on
// screen and paper at any zoom.

#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;

// The arrowhead at A of the first segment A-B of an annotation line, or squares around A and B.
void BuildAnnotationArrow(float ax, float ay, float bx, float by, double tenthsMmPerPixelX,
                          double tenthsMmPerPixelY, CList<tagPOINTF>* out);

// Outward arrowheads at both ends of the dimension segment A-B, or squares around both ends.
void BuildDimensionEndMarks(float ax, float ay, float bx, float by, double tenthsMmPerPixelX,
                            double tenthsMmPerPixelY, CList<tagPOINTF>* out);

// The three segments of a dimension line (six points, twelve floats) and its end marks, each stroke
// with its own pattern, in the DC's current pen. A line whose strokes run past the primitive point cap
// draws nothing.
void DrawDimensionLine(const float* points, uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                       CDC* dc);
