#include "engine/render/EllipseWalk.h"

#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::optional<EllipseWalk> EllipseWalk::Of(float x0, float y0, float x1, float y1, float x2, float y2,
                                           uint8_t full) {
    for (float v : {x0, y0, x1, y1, x2, y2}) {
        if (!std::isfinite(v)) {
            return std::nullopt;
        }
    }
    if (TruncateToInt(x0) == TruncateToInt(x1) && TruncateToInt(y0) == TruncateToInt(y1)) {
        return std::nullopt;
    }
    EllipseWalk walk;
    walk.cx = static_cast<float>(x0 + (double(x1) - x0) * 0.5);
    walk.cy = static_cast<float>(y0 + (double(y1) - y0) * 0.5);
    const float a0 = VectorAngle(walk.cx, walk.cy, x0, y0);
    const float a1 = VectorAngle(walk.cx, walk.cy, x1, y1);
    walk.semiA = PointDistance(walk.cx, walk.cy, x1, y1);
    walk.semiB = PointDistance(walk.cx, walk.cy, x2, y2);
    if (walk.semiA == 0.0f || walk.semiB == 0.0f || !std::isfinite(walk.semiA) ||
        !std::isfinite(walk.semiB)) {
        return std::nullopt;
    }
    const bool exchanged = walk.semiB > walk.semiA;
    float turn;
    if (exchanged) {
        std::swap(walk.semiA, walk.semiB);
        turn = static_cast<float>(std::max(a0, a1) + 0.5 * PI);
    } else {
        turn = std::min(a0, a1);
    }
    walk.t0 = 0.0f;
    walk.t1 = static_cast<float>(2.0 * PI);
    if (!full) {
        const float a2 = VectorAngle(walk.cx, walk.cy, x2, y2);
        const bool between = a2 >= std::min(a0, a1) && a2 <= std::max(a0, a1);
        const double first = exchanged ? (between ? 0.5 : 1.5) : (between ? 0.0 : 1.0);
        walk.t0 = static_cast<float>(first * PI);
        walk.t1 = static_cast<float>((first + 1.0) * PI);
    }
    walk.cosTurn = std::cos(turn);
    walk.sinTurn = std::sin(turn);
    return walk;
}

void EllipseWalk::At(float t, double* x, double* y) const {
    const double u = semiA * std::cos(double(t));
    const double v = semiB * std::sin(double(t));
    *x = cx + u * cosTurn - v * sinTurn;
    *y = cy + u * sinTurn + v * cosTurn;
}

bool EllipsePositionsNear(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                          float parameterStep, double left, double top, double right, double bottom,
                          std::vector<POINT>* positions) {
    const std::optional<EllipseWalk> walk = EllipseWalk::Of(x0, y0, x1, y1, x2, y2, full);
    if (!walk || !(parameterStep > 0.0f)) {
        return false;
    }
    positions->clear();
    // Along either axis no point moves further than the longer semi-axis times the parameter's
    // change. The slack takes in the truncation to a pixel and the rounding of the doubles and of
    // their floats.
    const double speed = walk->semiA;
    const double slack = 3.0 + 1e-6 * (std::fabs(walk->cx) + std::fabs(walk->cy) + speed);
    auto add = [&](float t, double* x, double* y) {
        walk->At(t, x, y);
        const POINT p{TruncateToInt(static_cast<float>(*x)), TruncateToInt(static_cast<float>(*y))};
        if (positions->empty() || p.x != positions->back().x || p.y != positions->back().y) {
            positions->push_back(p);
        }
    };
    // The walk may step over parameters while they stay within `clearance` of the last point
    // worked out, at anchorT.
    float anchorT = 0.0f;
    double clearance = 0.0;
    float previousT = 0.0f;
    bool skipped = false;
    walk->ForEachParameter(parameterStep, [&](float t) {
        if (clearance > 0.0 && (double(t) - anchorT) * speed < clearance) {
            skipped = true;
            previousT = t;
            return;
        }
        double x = 0, y = 0;
        if (skipped) {
            // The lines up to the step before this one keep clear of the box, the one from it may
            // not: that step stands for the stretch.
            add(previousT, &x, &y);
            skipped = false;
        }
        add(t, &x, &y);
        const double gap = std::max(std::max(left - x, x - right), std::max(top - y, y - bottom));
        clearance = gap - slack;
        anchorT = t;
    });
    if (skipped) {
        double x = 0, y = 0;
        add(previousT, &x, &y);
    }
    return true;
}
