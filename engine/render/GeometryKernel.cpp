#include "engine/render/GeometryKernel.h"

#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Far centres and level or upright triples stand in for a straight "arc" by a circle this large.
constexpr double kFarRadius = 10000.0;

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s};
}

double Length(Vec v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

tagPOINTF ToPointF(Vec v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

bool SameAfterTruncation(float x0, float y0, float x1, float y1) {
    return TruncateToInt(x0) == TruncateToInt(x1) && TruncateToInt(y0) == TruncateToInt(y1);
}

// The foot of the perpendicular from p on the line through a and b, with the exact tests for
// upright and level lines that keep the other coordinate untouched.
Vec Foot(Vec p, Vec a, Vec b) {
    if (a.x == b.x) {
        return {a.x, p.y};
    }
    if (a.y == b.y) {
        return {p.x, a.y};
    }
    const double la = b.y - a.y;
    const double lb = a.x - b.x;
    const double lc = (b.x - a.x) * a.y + (a.y - b.y) * a.x;
    const double n = la * la + lb * lb;
    return {(lb * lb * p.x - la * lb * p.y - la * lc) / n, (la * la * p.y - la * lb * p.x - lb * lc) / n};
}

// Arc angle of a point seen from the centre: anticlockwise on the screen, in [0, 2 PI]. Taken from
// the direction, not from acos of x over the radius: the far centre of a straight triple does not
// lie at the radius from its points, and on an upright line acos, clamped at -1, gave all three the
// angle PI, so an upright triple was refused while a level one was drawn.
float ArcAngle(double x, double y, double cx, double cy) {
    const double theta = std::atan2(-(y - cy), x - cx);
    return static_cast<float>(theta < 0.0 ? theta + 2.0 * PI : theta);
}

bool Small(double difference) {
    return std::fabs(difference) < 0.1;
}

} // namespace

bool ArcFromThreePoints(float x0, float y0, float x1, float y1, float x2, float y2, float* centreX,
                        float* centreY, float* radius, float* startAngle, float* endAngle) {
    if (SameAfterTruncation(x0, y0, x1, y1) || SameAfterTruncation(x1, y1, x2, y2) ||
        SameAfterTruncation(x0, y0, x2, y2)) {
        return false;
    }
    const Vec m1p{(double(x0) + x1) / 2.0, (double(y0) + y1) / 2.0};
    const Vec m2p{(double(x1) + x2) / 2.0, (double(y1) + y2) / 2.0};
    const double m1 = y1 != y0 ? -(double(x1) - x0) / (double(y1) - y0) : 0.0;
    const double m2 = y2 != y1 ? -(double(x2) - x1) / (double(y2) - y1) : 0.0;

    auto farCentre = [&]() {
        const double dx = kFarRadius / std::sqrt(m1 * m1 + 1.0);
        const double dy = kFarRadius / std::sqrt((m1 * m1 + 1.0) / (m1 * m1));
        return Vec{m1 < 0.0 ? x1 - dx : x1 + dx, y1 + dy};
    };

    Vec centre;
    bool fixedRadius = false;
    if (Small(double(y1) - y0)) {
        centre.x = m1p.x;
        if (Small(double(y2) - y1)) {
            centre.y = y1 + kFarRadius;
            fixedRadius = true;
        } else {
            centre.y = m2 * (centre.x - m2p.x) + m2p.y;
        }
    } else if (Small(double(y2) - y1)) {
        centre.x = m2p.x;
        centre.y = m1 * (centre.x - m1p.x) + m1p.y;
    } else if (Small(double(x1) - x0)) {
        centre.y = m1p.y;
        if (Small(double(x2) - x1)) {
            centre.x = x1 + kFarRadius;
            fixedRadius = true;
        } else {
            centre.x = (centre.y - m2p.y) / m2 + m2p.x;
        }
    } else if (Small(double(x2) - x1)) {
        centre.y = m2p.y;
        centre.x = (centre.y - m1p.y) / m1 + m1p.x;
    } else if (m1 == m2) {
        centre = farCentre();
    } else {
        centre.x = (m2p.y - m1p.y + m1p.x * m1 - m2p.x * m2) / (m1 - m2);
        centre.y = (centre.x - m1p.x) * m1 + m1p.y;
        if (Length(Vec{x0, y0} - centre) > kFarRadius) {
            centre = farCentre();
        }
    }

    const float cx = static_cast<float>(centre.x);
    const float cy = static_cast<float>(centre.y);
    const float r = fixedRadius ? static_cast<float>(kFarRadius) : PointDistance(cx, cy, x0, y0);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 0.0f)) {
        *centreX = *centreY = *radius = *startAngle = *endAngle = 0.0f;
        return false;
    }
    *centreX = cx;
    *centreY = cy;
    *radius = r;
    // Start and end are defined even when two angles coincide and the arc is refused.
    *startAngle = *endAngle = 0.0f;

    const float a0 = ArcAngle(x0, y0, cx, cy);
    const float a1 = ArcAngle(x1, y1, cx, cy);
    const float a2 = ArcAngle(x2, y2, cx, cy);
    if (a0 == a1 || a1 == a2 || a0 == a2) {
        return false;
    }
    // The sweep runs anticlockwise from start to end and must pass a1.
    const bool forward = (a0 < a1 && a1 < a2) || (a1 < a2 && a2 < a0) || (a2 < a0 && a0 < a1);
    *startAngle = forward ? a0 : a2;
    *endAngle = forward ? a2 : a0;
    return true;
}

float VectorAngle(float x0, float y0, float x1, float y1) {
    const double dx = double(x1) - x0;
    const double dy = double(y1) - y0;
    if (std::fabs(dx) <= 0.001) {
        if (std::fabs(dy) <= 0.001) {
            return 0.0f;
        }
        return static_cast<float>(y0 < y1 ? PI / 2.0 : 3.0 * PI / 2.0);
    }
    const double d = PointDistance(x0, y0, x1, y1);
    const double theta = std::acos(std::clamp(dx / d, -1.0, 1.0));
    return static_cast<float>(y0 > y1 ? 2.0 * PI - theta : theta);
}

float PointDistance(float x0, float y0, float x1, float y1) {
    return static_cast<float>(Length(Vec{double(x0) - x1, double(y0) - y1}));
}

void RotatePoint(float centreX, float centreY, float angle, float* x, float* y) {
    const float theta = VectorAngle(centreX, centreY, *x, *y);
    const float d = PointDistance(centreX, centreY, *x, *y);
    *x = static_cast<float>(centreX + d * std::cos(double(theta) + angle));
    *y = static_cast<float>(centreY + d * std::sin(double(theta) + angle));
}

void PerpendicularOffsetPoint(tagPOINTF* p, float ax, float ay, float distance) {
    const float d = PointDistance(p->x, p->y, ax, ay);
    // With P on A there is no direction to offset along; P stays where it is.
    if (!(d > 0.0f)) {
        return;
    }
    const Vec origin{p->x, p->y};
    tagPOINTF q = ToPointF(origin + (Vec{ax, ay} - origin) * (double(distance) / d));
    RotatePoint(p->x, p->y, static_cast<float>(PI / 2.0), &q.x, &q.y);
    *p = q;
}

void PerpendicularFoot(tagPOINTF* p, float ax, float ay, float bx, float by) {
    *p = ToPointF(Foot(Vec{p->x, p->y}, Vec{ax, ay}, Vec{bx, by}));
}

uint8_t RoundCorner(float radius, float cx, float cy, float ax, float ay, float bx, float by,
                    CornerRounding* out) {
    const Vec C{cx, cy}, A{ax, ay}, B{bx, by};
    auto sharp = [&]() -> uint8_t {
        out->firstTangent = out->secondTangent = ToPointF(C);
        return 2;
    };
    const double a = Length(A - B);
    const double b = Length(C - B);
    const double c = Length(C - A);
    if (!(a >= 1.0 && b >= 1.0 && c >= 1.0) || !std::isfinite(radius)) {
        return sharp();
    }
    if (radius == 0.0f) {
        out->firstTangent = out->arcMiddle = out->secondTangent = ToPointF(C);
        out->arcMiddle.x += 20.0f;
        return 0;
    }
    if (radius > 0.0f && radius < 1.0f) {
        return sharp();
    }

    const Vec incentre = (C * a + A * b + B * c) * (1.0 / (a + b + c));
    const double t = Length(C - Foot(incentre, C, A));
    // A straight corner puts the incentre on the side itself: there is no width to round into.
    if (!(t > 0.0) || !std::isfinite(t)) {
        return sharp();
    }
    const double shorter = std::min(c, b);
    const Vec largest = C + (incentre - C) * (shorter / t);
    const double largestRadius = Length(largest - Foot(largest, C, A));
    if (!(largestRadius >= 1.0) || !std::isfinite(largestRadius)) {
        return sharp();
    }

    const double r = radius >= largestRadius ? largestRadius : double(radius);
    const Vec centre = radius >= largestRadius ? largest : C + (largest - C) * (r / largestRadius);
    const double toCentre = Length(C - centre);
    out->centre = ToPointF(centre);
    out->arcMiddle = ToPointF(C + (centre - C) * ((toCentre - r) / toCentre));
    out->firstTangent = ToPointF(Foot(centre, C, A));
    out->secondTangent = ToPointF(Foot(centre, C, B));
    return 1;
}

void EllipseFromPoints(float x0, float y0, float x1, float y1, float x2, float y2, float* centreX,
                       float* centreY, float* firstAxis, float* secondAxis) {
    if (SameAfterTruncation(x0, y0, x1, y1)) {
        return;
    }
    const Vec p0{x0, y0};
    const tagPOINTF centre = ToPointF(p0 + (Vec{x1, y1} - p0) * 0.5);
    *centreX = centre.x;
    *centreY = centre.y;
    *firstAxis = static_cast<float>(2.0 * PointDistance(centre.x, centre.y, x1, y1));
    *secondAxis = static_cast<float>(2.0 * PointDistance(centre.x, centre.y, x2, y2));
}

namespace {

// Rule A: sides 1-2 and 3-4 upright. Rule B: they are level. Each neighbour of the dragged corner
// takes the one coordinate it shares with it.
void KeepUprightSides(tagPOINTF* c[4], int i, bool firstSideUpright) {
    tagPOINTF* moved = c[i];
    tagPOINTF* next = c[(i + 1) % 4];
    tagPOINTF* prev = c[(i + 3) % 4];
    // Corners 1 and 3 reach their upright side through the next corner, 2 and 4 through the previous.
    tagPOINTF* acrossFirstSides = (i % 2 == 0) ? next : prev;
    tagPOINTF* acrossOtherSides = (i % 2 == 0) ? prev : next;
    if (firstSideUpright) {
        acrossFirstSides->x = moved->x;
        acrossOtherSides->y = moved->y;
    } else {
        acrossFirstSides->y = moved->y;
        acrossOtherSides->x = moved->x;
    }
}

// Rule C: a turned rectangle keeps the slope of its sides; false when that slope gives no
// finite construction.
bool KeepTurnedSides(tagPOINTF* c[4], int i) {
    const tagPOINTF a = *c[i];
    const tagPOINTF b = *c[(i + 2) % 4];
    const tagPOINTF& sideStart = *c[(i + 1) % 4];
    const double m = (double(b.x) - sideStart.x) / (double(b.y) - sideStart.y);
    if (!std::isfinite(m) || m == 0.0) {
        return false;
    }
    const double m2 = m * m;
    const double py = (m * a.x + a.y + m2 * b.y - m * b.x) / (m2 + 1.0);
    const double qy = (m * b.x + b.y + m2 * a.y - m * a.x) / (m2 + 1.0);
    const tagPOINTF next = ToPointF(Vec{a.x + (a.y - py) / m, py});
    const tagPOINTF prev = ToPointF(Vec{a.x + m * (qy - a.y), qy});
    if (!std::isfinite(next.x) || !std::isfinite(next.y) || !std::isfinite(prev.x) ||
        !std::isfinite(prev.y)) {
        return false;
    }
    *c[(i + 1) % 4] = next;
    *c[(i + 3) % 4] = prev;
    return true;
}

} // namespace

void DragRectangleCorner(tagPOINTF* c1, tagPOINTF* c2, tagPOINTF* c3, tagPOINTF* c4, float oldX, float oldY,
                         uint8_t k) {
    if (k < 1 || k > 4) {
        return;
    }
    tagPOINTF* c[4] = {c1, c2, c3, c4};
    const int i = k - 1;
    // The shape is judged before the drag: the new position of a dragged corner would make an
    // upright rectangle look turned, and the turned construction would then divide by a level side.
    tagPOINTF q[4] = {*c1, *c2, *c3, *c4};
    q[i] = {oldX, oldY};

    if (std::fabs(double(q[0].x) - q[1].x) < 1.0) {
        KeepUprightSides(c, i, true);
        return;
    }
    if (std::fabs(double(q[0].y) - q[1].y) < 1.0) {
        KeepUprightSides(c, i, false);
        return;
    }
    int equalPairs = 0;
    for (int j = 0; j < 4; ++j) {
        const tagPOINTF& p = q[j];
        const tagPOINTF& n = q[(j + 1) % 4];
        equalPairs += (p.x == n.x && p.y == n.y) ? 1 : 0;
    }
    if (equalPairs >= 3 || !KeepTurnedSides(c, i)) {
        KeepUprightSides(c, i, true);
    }
}
