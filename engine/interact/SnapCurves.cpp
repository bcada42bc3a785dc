// The curve walks of the object snap. Each cuts its curve exactly as the flattening draws it, so a
// snapped point lies on the pixels the user sees.

#include "engine/interact/Snap.h"
#include "engine/interact/SnapIndex.h"
#include "engine/interact/SnapShortcuts.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/SplineCurve.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// What truncation, the line walk's rounding and float rounding can add to a pixel's distance from
// the curve.
constexpr double kRasterSlack = 4.0;

// The Jacobi sweeps of SplineCurve's tangent solve.
constexpr int kSplineSweeps = 10;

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
    if (d2 >= beyond * beyond) {
        NoteSnapBox(cx - outer - pixelSlack, cy - outer - pixelSlack, cx + outer + pixelSlack,
                    cy + outer + pixelSlack);
        return true;
    }
    return within > 0.0 && d2 <= within * within;
}

} // namespace

// How far a float point of an arc's walk can lie from the exact circle point at its step's angle:
// the float angle, the float sine and cosine (a few units in their last place) and the float
// coordinates each add a part in 2^23 or less of the figure's size.
double ArcPointError(double cx, double cy, double radius, const ArcSteps& grid) {
    const double angle = std::max(std::fabs(grid.start), std::fabs(grid.start + grid.sweep));
    return std::ldexp((std::max(std::fabs(cx), std::fabs(cy)) + radius) * (2.0 + angle), -21) + 1.0;
}

// The box (left, top, right, bottom) of the exact circle over the angles the walk visits: from its
// start to its last step's, and its end.
void ArcWalkBox(double cx, double cy, double radius, const ArcSteps& grid, double box[4]) {
    const double from = grid.start, to = grid.start + (grid.steps - 1) * grid.step;
    box[0] = box[1] = INFINITY;
    box[2] = box[3] = -INFINITY;
    auto take = [&](double x, double y) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    };
    auto at = [&](double a) { take(cx + radius * std::cos(a), cy - radius * std::sin(a)); };
    at(from);
    at(to);
    at(grid.start + grid.sweep);
    // The circle turns in x or y at the quarter turns.
    const double quarter = std::numbers::pi / 2.0;
    const double firstQuarter = std::ceil(from / quarter);
    // Far out the quarter turns are too coarse to count one by one: the whole circle's box.
    if (!(to - from < 4.0 * quarter) || !(std::fabs(from) < 1.0e6)) {
        take(cx - radius, cy - radius);
        take(cx + radius, cy + radius);
        return;
    }
    for (double k = firstQuarter; k * quarter <= to; k += 1.0) {
        switch (((TruncateToInt(std::fmod(k, 4.0)) % 4) + 4) % 4) {
        case 0:
            take(cx + radius, cy);
            break;
        case 1:
            take(cx, cy - radius);
            break;
        case 2:
            take(cx - radius, cy);
            break;
        default:
            take(cx, cy + radius);
            break;
        }
    }
}

bool SnapTestArc(float centreX, float centreY, float radius, float startAngle, float endAngle, int32_t ix,
                 int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                 uint32_t recordLength) {
    ArcSteps grid;
    // A negative radius comes only from a damaged record; the flattening draws nothing for it either.
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    const double stepLength = ArcStepLength(radius);
    const bool bounded = Bounded({centreX, centreY, radius});
    // A chord of one step dips at most its own length inside the circle.
    if (bounded && RingOutOfReach(centreX, centreY, radius - stepLength, radius, kRasterSlack, ix, iy, ts)) {
        return false;
    }
    if (!bounded && MarkedUnboundedForHarvest()) {
        return false;
    }
    const int steps = grid.steps;
    const double start = grid.start, step = grid.step, sweep = grid.sweep;
    auto pointAt = [&](double angle) {
        const float a = static_cast<float>(angle);
        return tagPOINTF{static_cast<float>(centreX + double(radius) * std::cos(a)),
                         static_cast<float>(centreY - double(radius) * std::sin(a))};
    };
    auto visit = [&](int i) {
        const double from = start + i * step;
        const double length = (i == steps - 1) ? sweep - i * step : step;
        tagPOINTF a = pointAt(from);
        tagPOINTF b = pointAt(from + length);
        return SnapTestOnSegment(&a.x, &b.x, ix, iy, ts, recordPos, elementKind, recordLength);
    };
    auto walkAll = [&] {
        for (int i = 0; i < steps; ++i) {
            if (visit(i)) {
                return true;
            }
        }
        return false;
    };
    const double dx = double(ix) - centreX, dy = double(iy) - centreY;
    const double distance = BoundLength(dx, dy);
    // Below 2^22 a point of the walk lies within the slack of the exact circle. Beyond, it lies
    // within ArcPointError of it, and a chord that the segment test does not leave out by its box
    // has an end within its reach and its length of the cursor (in both axes, so a little more
    // across).
    double near = Reach(ts) + kRasterSlack + stepLength;
    if (!bounded) {
        if (!SnapShortcutsOn() || !std::isfinite(distance)) {
            return walkAll();
        }
        const double error = ArcPointError(centreX, centreY, radius, grid);
        near = 1.5 * (Reach(ts) + 1.0 + stepLength + 2.0 * error) + error + kRasterSlack;
        if (std::fabs(distance - double(radius)) > near) {
            return false;
        }
        double box[4];
        ArcWalkBox(centreX, centreY, radius, grid, box);
        const double margin = near + error;
        if (ix < box[0] - margin || ix > box[2] + margin || iy < box[1] - margin || iy > box[3] + margin) {
            return false;
        }
    }
    // Only the steps whose chords pass within reach can change the result: they lie within the angle
    // that a disc of that reach about the cursor takes up seen from the centre, and the last step,
    // which ends at the arc's end whatever its length. Visited in order, they give what the whole
    // walk gives.
    const double lowestTurn = std::floor(start / (2.0 * PI)) - 1.0;
    const double highestTurn = std::ceil((start + sweep) / (2.0 * PI)) + 1.0;
    if (!(distance > near) || !(highestTurn - lowestTurn <= 8.0) || !(std::fabs(lowestTurn) < 64.0)) {
        return walkAll();
    }
    const int lowest = TruncateToInt(lowestTurn), highest = TruncateToInt(highestTurn);
    const double cursorAngle = std::atan2(-dy, dx);
    const double half = std::asin(near / distance);
    std::vector<std::pair<int, int>> ranges{{steps - 1, steps - 1}};
    for (int turn = lowest; turn <= highest; ++turn) {
        const double from = cursorAngle + turn * 2.0 * PI - half - start;
        const double to = cursorAngle + turn * 2.0 * PI + half - start;
        if (to < -step || from > sweep + step) {
            continue;
        }
        ranges.emplace_back(ArcStepNear(from, step, steps, -2), ArcStepNear(to, step, steps, 2));
    }
    std::sort(ranges.begin(), ranges.end());
    int next = 0;
    for (auto [first, last] : ranges) {
        for (int i = std::max(first, next); i <= last; ++i) {
            if (visit(i)) {
                return true;
            }
        }
        next = std::max(next, last + 1);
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
    const bool bounded = Bounded({centreX, centreY, outer});
    if ((bounded && RingOutOfReach(centreX, centreY, 0.0, outer, kRasterSlack, ix, iy, ts)) ||
        (!bounded && MarkedUnboundedForHarvest())) {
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
    const double outer = std::max(BoundLength(x1 - cx, y1 - cy), BoundLength(x2 - cx, y2 - cy));
    const bool bounded = Bounded({cx, cy, outer});
    if ((bounded && RingOutOfReach(cx, cy, 0.0, outer, kRasterSlack, ix, iy, ts)) ||
        (!bounded && MarkedUnboundedForHarvest())) {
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
    NoteSnapBox(std::min({x0, x1, x2, x3}), std::min({y0, y1, y2, y3}), std::max({x0, x1, x2, x3}),
                std::max({y0, y1, y2, y3}));
    const bool bounded = Bounded({x0, y0, x1, y1, x2, y2, x3, y3});
    if (bounded && (ix <= std::min({x0, x1, x2, x3}) - reach || ix >= std::max({x0, x1, x2, x3}) + reach ||
                    iy <= std::min({y0, y1, y2, y3}) - reach || iy >= std::max({y0, y1, y2, y3}) + reach)) {
        return false;
    }
    if (!bounded && MarkedUnboundedForHarvest()) {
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

bool SplineOutOfReach(const std::vector<tagPOINTF>& points, int32_t ix, int32_t iy, const ToolState* ts) {
    // The curve's points, double clicks dropped, as the spline takes them; long curves are searched
    // in full.
    constexpr size_t kMaxPoints = 64;
    double x[kMaxPoints], y[kMaxPoints];
    size_t n = 0;
    for (const tagPOINTF& p : points) {
        if (!Bounded({p.x, p.y})) {
            return false;
        }
        if (n != 0 && float(x[n - 1]) == p.x && float(y[n - 1]) == p.y) {
            continue;
        }
        if (n == kMaxPoints) {
            return false;
        }
        x[n] = p.x;
        y[n] = p.y;
        ++n;
    }
    if (n < 2) {
        return false;
    }
    // The curve reaches at least two pixels past the box of its points: a cursor within that box
    // can never be left out.
    const double reach = Reach(ts) + 2.0;
    const auto [minX, maxX] = std::minmax_element(x, x + n);
    const auto [minY, maxY] = std::minmax_element(y, y + n);
    if (ix > *minX - reach && ix < *maxX + reach && iy > *minY - reach && iy < *maxY + reach) {
        return false;
    }
    // The tangent system with the coefficients the spline computes, in the same float steps.
    float dx[kMaxPoints], dy[kMaxPoints], ratio[kMaxPoints];
    for (size_t i = 0; i + 1 < n; ++i) {
        dx[i] = static_cast<float>(x[i + 1] - x[i]);
        dy[i] = static_cast<float>(y[i + 1] - y[i]);
    }
    auto chord = [&](size_t i) {
        return static_cast<float>(std::sqrt(double(dx[i]) * dx[i] + double(dy[i]) * dy[i]));
    };
    for (size_t i = 0; i + 2 < n; ++i) {
        ratio[i] = static_cast<float>(double(chord(i)) / chord(i + 1));
    }
    ratio[n - 2] = 1.0f;
    double sub[kMaxPoints], diag[kMaxPoints], super[kMaxPoints], rhsX[kMaxPoints], rhsY[kMaxPoints];
    sub[0] = 0.0;
    diag[0] = 2.0;
    super[0] = ratio[0];
    rhsX[0] = std::fabs(static_cast<float>(3.0 * dx[0]));
    rhsY[0] = std::fabs(static_cast<float>(3.0 * dy[0]));
    for (size_t i = 1; i + 1 < n; ++i) {
        const double rp = ratio[i - 1];
        sub[i] = 1.0;
        diag[i] = static_cast<float>(2.0 * rp * (rp + 1.0));
        super[i] = static_cast<float>(rp * rp * ratio[i]);
        rhsX[i] = std::fabs(static_cast<float>(3.0 * (rp * rp * dx[i] + dx[i - 1])));
        rhsY[i] = std::fabs(static_cast<float>(3.0 * (rp * rp * dy[i] + dy[i - 1])));
    }
    sub[n - 1] = 1.0;
    diag[n - 1] = static_cast<float>(2.0 * ratio[n - 2]);
    super[n - 1] = 0.0;
    rhsX[n - 1] = std::fabs(static_cast<float>(3.0 * dx[n - 2]));
    rhsY[n - 1] = std::fabs(static_cast<float>(3.0 * dy[n - 2]));
    for (size_t i = 0; i < n; ++i) {
        if (!(diag[i] > 0.0) || !std::isfinite(diag[i]) || !std::isfinite(super[i]) ||
            !std::isfinite(rhsX[i]) || !std::isfinite(rhsY[i])) {
            return false;
        }
    }
    // The sweeps run on the magnitudes: every sweep of the spline's own solve stays within them,
    // whatever the signs, and the few float roundings of its steps stay far inside the 1 % added.
    // The rows are padded with a zero on either side.
    double before[kMaxPoints], after[kMaxPoints], constX[kMaxPoints], constY[kMaxPoints];
    double bufferX[2][kMaxPoints + 2], bufferY[2][kMaxPoints + 2];
    double *tx = bufferX[0], *ty = bufferY[0], *nextX = bufferX[1], *nextY = bufferY[1];
    for (size_t i = 0; i < n; ++i) {
        const double inverse = 1.0 / diag[i];
        before[i] = sub[i] * inverse;
        after[i] = super[i] * inverse;
        constX[i] = rhsX[i] * inverse;
        constY[i] = rhsY[i] * inverse;
        tx[i + 1] = constX[i];
        ty[i + 1] = constY[i];
    }
    tx[0] = ty[0] = nextX[0] = nextY[0] = 0.0;
    tx[n + 1] = ty[n + 1] = nextX[n + 1] = nextY[n + 1] = 0.0;
    for (int sweep = 0; sweep < kSplineSweeps; ++sweep) {
        for (size_t i = 0; i < n; ++i) {
            nextX[i + 1] = constX[i] + before[i] * tx[i] + after[i] * tx[i + 2];
            nextY[i + 1] = constY[i] + before[i] * ty[i] + after[i] * ty[i + 2];
        }
        std::swap(tx, nextX);
        std::swap(ty, nextY);
    }
    // Each piece leaves the box of its ends by at most 4/27 of its two tangents, and a pixel of
    // truncation; EmittedBox bounds the curve the same way.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double rx = 4.0 / 27.0 * (tx[i + 1] + ratio[i] * tx[i + 2]) * 1.01 + 2.0;
        const double ry = 4.0 / 27.0 * (ty[i + 1] + ratio[i] * ty[i + 2]) * 1.01 + 2.0;
        left = std::min(left, std::min(x[i], x[i + 1]) - rx);
        right = std::max(right, std::max(x[i], x[i + 1]) + rx);
        top = std::min(top, std::min(y[i], y[i + 1]) - ry);
        bottom = std::max(bottom, std::max(y[i], y[i + 1]) + ry);
    }
    if (!Bounded({left, top, right, bottom})) {
        return false;
    }
    const double best = Reach(ts);
    if (ix <= left - best || ix >= right + best || iy <= top - best || iy >= bottom + best) {
        NoteSnapBox(left, top, right, bottom);
        return true;
    }
    return false;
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
    const bool boxed = spline.EmittedBox(&left, &top, &right, &bottom) && Bounded({left, top, right, bottom});
    if (boxed) {
        const double reach = Reach(ts);
        if (ix <= left - reach || ix >= right + reach || iy <= top - reach || iy >= bottom + reach) {
            NoteSnapBox(left, top, right, bottom);
            return false;
        }
    }
    auto testRun = [&](const POINT* run, int points) {
        for (int i = 0; i + 1 < points; ++i) {
            float a[2] = {static_cast<float>(run[i].x), static_cast<float>(run[i].y)};
            float b[2] = {static_cast<float>(run[i + 1].x), static_cast<float>(run[i + 1].y)};
            if (SnapTestOnSegment(a, b, ix, iy, ts, recordPos, elementKind, recordLength)) {
                return true;
            }
        }
        return false;
    };
    if (!boxed && MarkedUnboundedForHarvest()) {
        return false;
    }
    // Every chord that a segment out of the cursor's reach makes is out of reach as well, so only the
    // runs of segments about the cursor are made, whatever the curve's size: the runs allow for the
    // float rounding of its points. The index's harvest takes the whole of a bounded curve.
    if (SnapShortcutsOn() && !CurrentSnapHarvest()) {
        const double margin = Reach(ts) + kRasterSlack;
        bool hit = false;
        spline.EmitPointRunsNear(double(ix) - margin, double(iy) - margin, double(ix) + margin,
                                 double(iy) + margin, [&](const std::vector<POINT>& run) {
                                     hit = hit || testRun(run.data(), static_cast<int>(run.size()));
                                 });
        return hit;
    }
    const int count = spline.CountPoints();
    if (count < 2) {
        return false;
    }
    std::vector<POINT> emitted(static_cast<size_t>(count));
    int index = 0;
    spline.EmitPoints(emitted.data(), &index);
    return testRun(emitted.data(), index);
}
