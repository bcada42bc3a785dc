#pragma once
// Plane geometry on float points, shared by drawing, snapping, bounds, the fill search and editing
// so that all of them agree on the same points. Arithmetic is done in double and stored as float.
//
// Two angle senses meet here: a direction angle (VectorAngle, RotatePoint) points along
// (cos a, sin a) in the y-down plane and so grows clockwise on the screen; an arc angle
// (ArcFromThreePoints, the arc flatteners) names the point (cx + r cos a, cy - r sin a) and grows
// anticlockwise.

#include "platform/base/Types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

// The program's PI, ten decimals: stored arcs and angles were computed with it, so the full double
// value would move points by a pixel on large drawings.
constexpr double PI = 3.1415926535;

// The largest number of points one primitive may produce. Sane drawings stay far below it; a damaged
// record with absurd coordinates must not make a primitive run for minutes or exhaust memory.
constexpr int kMaxPrimitivePoints = 1 << 20;

// Whether a figure's numbers can be computed with: a damaged record may hold NaN or infinities.
inline bool AllFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The rounded corner of a rectangle, in the order the renderer joins them.
struct CornerRounding {
    tagPOINTF firstTangent;  // where the arc touches the side towards the first neighbour
    tagPOINTF arcMiddle;     // the arc's point nearest the corner, on the bisector
    tagPOINTF secondTangent; // where the arc touches the side towards the second neighbour
    tagPOINTF centre;
};

// The circle through the start, middle and end points of an arc, and the arc angles of its ends
// chosen so that the anticlockwise sweep from start to end passes the middle point. False when two
// points coincide after truncation (nothing written) or when no arc can be swept (the angles of two
// points coincide or the construction has no finite size; the outputs are then still written, with
// start and end 0).
bool ArcFromThreePoints(float x0, float y0, float x1, float y1, float x2, float y2, float* centreX,
                        float* centreY, float* radius, float* startAngle, float* endAngle);

// Direction angle of P0 -> P1 in [0, 2 PI); 0 for points closer than 0.001 in both axes.
float VectorAngle(float x0, float y0, float x1, float y1);

float PointDistance(float x0, float y0, float x1, float y1);

// Turns (x, y) about the centre by `angle` radians, clockwise on the screen for a positive angle.
void RotatePoint(float centreX, float centreY, float angle, float* x, float* y);

// Replaces P by the point at `distance` from P towards A, turned a quarter clockwise about P.
void PerpendicularOffsetPoint(tagPOINTF* p, float ax, float ay, float distance);

// Replaces P by the foot of its perpendicular on the line through A and B.
void PerpendicularFoot(tagPOINTF* p, float ax, float ay, float bx, float by);

// Rounds corner C between neighbours A and B. 1: rounded, all four points written; 0: radius 0,
// the corner is kept sharp and arcMiddle sits 20 units right of it; 2: the corner cannot be rounded
// (a side, the radius or the largest fitting radius below 1, or no width at all), both tangent points
// are C. Fields a case does not name keep their values.
uint8_t RoundCorner(float radius, float cx, float cy, float ax, float ay, float bx, float by,
                    CornerRounding* out);

// Centre and full axes of the ellipse with axis ends P0, P1 through P2's distance; nothing is written
// when P0 and P1 coincide after truncation.
void EllipseFromPoints(float x0, float y0, float x1, float y1, float x2, float y2, float* centreX,
                       float* centreY, float* firstAxis, float* secondAxis);

// Corner k (1 to 4) of a rectangle already holds its dragged position; (oldX, oldY) is where it was.
// Moves the two neighbours of corner k so that the four corners form a rectangle again, the opposite
// corner fixed. The shape of the rectangle is judged with the corner at its old place.
void DragRectangleCorner(tagPOINTF* c1, tagPOINTF* c2, tagPOINTF* c3, tagPOINTF* c4, float oldX, float oldY,
                         uint8_t k);
