#pragma once
// Point operations that the transform commits, the flips and turns and the live previews share, so
// that a preview and its commit compute the same geometry. They change plain float points in place;
// a null address is a missing point and is skipped.

#include "platform/base/Types.h"

// Turns each given point, p1 to p4 in order, about (centreX, centreY) by `angle` radians (clockwise
// on the screen for a positive angle). An angle of exactly 0 leaves even the float rounding alone.
void RotatePoints(float centreX, float centreY, float angle, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3,
                  tagPOINTF* p4);
