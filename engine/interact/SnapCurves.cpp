// The curve walks of the object snap. Each cuts its curve exactly as the flattening draws it, so a
// snapped point lies on the pixels the user sees.

#include "engine/interact/Snap.h"
#include "engine/interact/SnapShortcuts.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/SplineCurve.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

bool AllFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// What truncation, the line walk's rounding and float rounding can add to a pixel's distance from
// the curve.
constexpr double kRasterSlack = 4.0;

bool Bounded(std::initializer_list<double> values) {
    return ShortcutBoundsHold(values);
}

// The distance below which a segment test can still take a pixel: anything at or beyond it would
// leave the result as it is.
double Reach(const ToolState* ts) {
    return ts->snapTolerance == 0 ? 1.0 : double(ts->snapTolerance);
}

// True when no pixel within `pixelSlack` of the ring between the two radii about the centre can be
// nearer to the cursor than the current best.
bool RingOutOfReach(double cx, double cy, double inner, double outer, double pixelSlack, int32_t ix,
                    int32_t iy, const ToolState* ts) {
    const double dx = double(ix) - cx, dy = double(iy) - cy;
    const double d2 = dx * dx + dy * dy;
    const double reach = Reach(ts) + pixelSlack;
    const double beyond = outer + reach, within = inner - reach;
    return d2 >= beyond * beyond || (within > 0.0 && d2 <= within * within);
}

} // namespace

bool SnapTestArc(float centreX, float centreY, float radius, float startAngle, float endAngle, int32_t ix,
                 int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                 uint32_t recordLength) {
    if (!AllFinite({centreX, centreY, radius, startAngle, endAngle})) {
        return false;
    }
    double start = startAngle;
    double end = endAngle;
    if (end <= start) {
        end += 2.0 * PI;
    }
    const double circumference = 2.0 * PI * radius;
    // A negative radius comes only from a damaged record; the flattening draws nothing for it either.
    if (!(circumference > 0.0)) {
        return false;
    }
    const double stepLength = ArcStepLength(radius);
    // A chord of one step dips at most its own length inside the circle.
    if (Bounded({centreX, centreY, radius}) &&
        RingOutOfReach(centreX, centreY, radius - stepLength, radius, kRasterSlack, ix, iy, ts)) {
        return false;
    }
    const double step = stepLength / circumference;
    const double sweep = end - start;
    const int steps = std::min(TruncateToInt(sweep / step), kMaxPrimitivePoints / 2 - 1) + 1;
    auto pointAt = [&](double angle) {
        const float a = static_cast<float>(angle);
        return tagPOINTF{static_cast<float>(centreX + double(radius) * std::cos(a)),
                         static_cast<float>(centreY - double(radius) * std::sin(a))};
    };
    for (int i = 0; i < steps; ++i) {
        const double from = start + i * step;
        const double length = (i == steps - 1) ? sweep - i * step : step;
        tagPOINTF a = pointAt(from);
        tagPOINTF b = pointAt(from + length);
        if (SnapTestOnSegment(&a.x, &b.x, ix, iy, ts, recordPos, elementKind, recordLength)) {
            return true;
        }
    }
    return false;
}

bool SnapTestRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                             float radius2Y, uint8_t subtype, int32_t rayCount, int32_t ix, int32_t iy,
                             ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                             uint32_t recordLength) {
    if (subtype > SawTeeth) {
        return false;
    }
    // Rays, polygon edges and circles all lie within the larger radius of the centre.
    const double outer = std::max(PointDistance(centreX, centreY, radius1X, radius1Y),
                                  PointDistance(centreX, centreY, radius2X, radius2Y));
    if (Bounded({centreX, centreY, outer}) &&
        RingOutOfReach(centreX, centreY, 0.0, outer, kRasterSlack, ix, iy, ts)) {
        return false;
    }
    CList<tagPOINTF> segments;
    FlattenRayCircleFigure(centreX, centreY, radius1X, radius1Y, radius2X, radius2Y, subtype, rayCount,
                           &segments);
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        tagPOINTF a = segments.GetNext(pos);
        if (!pos) {
            break;
        }
        tagPOINTF b = segments.GetNext(pos);
        if (SnapTestOnSegment(&a.x, &b.x, ix, iy, ts, recordPos, elementKind, recordLength)) {
            return true;
        }
    }
    const auto fullTurn = static_cast<float>(2.0 * PI);
    auto circle = [&](float x, float y) {
        const float radius = PointDistance(centreX, centreY, x, y);
        return SnapTestArc(centreX, centreY, radius, 0.0f, fullTurn, ix, iy, ts, recordPos, elementKind,
                           recordLength);
    };
    if (subtype == RaysWithCircle) {
        return circle(radius1X, radius1Y);
    }
    if (subtype == RaysBetweenCircles) {
        return circle(radius1X, radius1Y) || circle(radius2X, radius2Y);
    }
    return false;
}

bool SnapTestEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full, int32_t ix,
                     int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                     uint32_t recordLength) {
    if (!AllFinite({x0, y0, x1, y1, x2, y2})) {
        return false;
    }
    // Every point of the ellipse lies within its longer semi-axis of the centre.
    const double cx = x0 + (double(x1) - x0) * 0.5;
    const double cy = y0 + (double(y1) - y0) * 0.5;
    const double outer = std::max(std::hypot(x1 - cx, y1 - cy), std::hypot(x2 - cx, y2 - cy));
    if (Bounded({cx, cy, outer}) && RingOutOfReach(cx, cy, 0.0, outer, kRasterSlack, ix, iy, ts)) {
        return false;
    }
    // The flattening drops points that fall on the pixel of the one before; a walk over them would
    // visit that pixel again and could not change its outcome.
    CList<tagPOINTF> points;
    if (!EllipseToPoints(x0, y0, x1, y1, x2, y2, full, &points)) {
        return false;
    }
    POSITION pos = points.GetHeadPosition();
    tagPOINTF a = points.GetNext(pos);
    while (pos) {
        tagPOINTF b = points.GetNext(pos);
        if (SnapTestOnSegment(&a.x, &b.x, ix, iy, ts, recordPos, elementKind, recordLength)) {
            return true;
        }
        a = b;
    }
    return false;
}

bool SnapTestBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                    int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                    uint32_t recordLength) {
    if (!AllFinite({x0, y0, x1, y1, x2, y2, x3, y3})) {
        return false;
    }
    // The curve and every chord of it stay inside the box of the four points.
    const double reach = Reach(ts) + kRasterSlack;
    if (Bounded({x0, y0, x1, y1, x2, y2, x3, y3}) &&
        (ix <= std::min({x0, x1, x2, x3}) - reach || ix >= std::max({x0, x1, x2, x3}) + reach ||
         iy <= std::min({y0, y1, y2, y3}) - reach || iy >= std::max({y0, y1, y2, y3}) + reach)) {
        return false;
    }
    // The subdivision's leaves, left halves first, down to its depth cap; a piece without a chord
    // offers nothing.
    bool hit = false;
    WalkBezierPieces(x0, y0, x1, y1, x2, y2, x3, y3, [&](const BezierPiece& piece) {
        if (piece.noChord) {
            return true;
        }
        tagPOINTF a = piece.from;
        tagPOINTF b = piece.to;
        hit = SnapTestOnSegment(&a.x, &b.x, ix, iy, ts, recordPos, elementKind, recordLength);
        return !hit;
    });
    return hit;
}

bool SnapTestSpline(CList<tagPOINTF>* points, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                    uint32_t elementKind, uint32_t recordLength) {
    if (!points) {
        return false;
    }
    for (POSITION pos = points->GetHeadPosition(); pos;) {
        const tagPOINTF& p = points->GetNext(pos);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
    }
    SplineCurve spline(nullptr, points, static_cast<int>(points->GetCount()));
    spline.Build();
    double left = 0, top = 0, right = 0, bottom = 0;
    if (spline.EmittedBox(&left, &top, &right, &bottom) && Bounded({left, top, right, bottom})) {
        const double reach = Reach(ts);
        if (ix <= left - reach || ix >= right + reach || iy <= top - reach || iy >= bottom + reach) {
            return false;
        }
    }
    const int count = spline.CountPoints();
    if (count < 2) {
        return false;
    }
    std::vector<POINT> emitted(static_cast<size_t>(count));
    int index = 0;
    spline.EmitPoints(emitted.data(), &index);
    for (int i = 0; i + 1 < index; ++i) {
        float a[2] = {static_cast<float>(emitted[i].x), static_cast<float>(emitted[i].y)};
        float b[2] = {static_cast<float>(emitted[i + 1].x), static_cast<float>(emitted[i + 1].y)};
        if (SnapTestOnSegment(a, b, ix, iy, ts, recordPos, elementKind, recordLength)) {
            return true;
        }
    }
    return false;
}
