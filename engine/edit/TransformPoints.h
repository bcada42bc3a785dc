#pragma once
// Point operations that the transform commits, the flips and turns and the live previews share, so
// that a preview and its commit compute the same geometry. They change plain float points in place;
// a null address is a missing point and is skipped.

#include "platform/base/Types.h"

#include <cstdint>

// Writes v into the n-th of the four points (n 1 to 4, the address not null); otherwise nothing.
void SetNthPoint(int32_t n, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3, tagPOINTF* p4, tagPOINTF v);

// A dragged corner for a preview: for n 1 to 4 the n-th point gains (dx, dy) and every other point
// (ox, oy); for any other n no point changes at all.
void MoveCorner(int32_t n, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3, tagPOINTF* p4, int32_t ox, int32_t oy,
                float dx, float dy);

// Turns each given point, p1 to p4 in order, about (centreX, centreY) by `angle` radians (clockwise
// on the screen for a positive angle). An angle of exactly 0 leaves even the float rounding alone.
void RotatePoints(float centreX, float centreY, float angle, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3,
                  tagPOINTF* p4);

enum MirrorLineType : uint8_t {
    MirrorGeneral = 0,    // a * x + b * y + c = 0
    MirrorVertical = 1,   // x = a
    MirrorHorizontal = 2, // y = a
};

// The line a mirror reflects in; b, c and normSquared are only set for a general line.
struct MirrorLine {
    uint8_t type = MirrorVertical;
    float a = 0;
    float b = 0;
    float c = 0;
    float normSquared = 0;
};

// The line through (x1, y1) and (x2, y2); two equal points give the vertical line through them.
void MakeMirrorLine(MirrorLine* line, float x1, float y1, float x2, float y2);
void MirrorPoint(tagPOINTF* p, const MirrorLine* line);

// The six points of a dimension line after point `moved` (0, 2, 4 or 5) was given its new position:
// the others are re-fitted to it. Any other index changes nothing. A degenerate geometry (an
// extension line without overshoot, a measured point on the dimension line) leaves an end on its
// foot instead of producing a non-finite point.
void AdjustDimensionPoints(tagPOINTF points[6], uint32_t moved);

// A stored text angle after a change, brought into 0 to 3599 tenths of a degree whatever its size.
int32_t NormaliseTextAngle(int64_t tenths);
