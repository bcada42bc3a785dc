#include "engine/render/CurveFlattening.h"

#include "engine/render/GeometryKernel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Halving depth at which a Bezier piece counts as flat whatever its control points say: sane curves
// are flat long before (4^16 units of bulge), and each level doubles the work.
constexpr int kMaxBezierDepth = 16;

// Answers false once the visitor stopped the walk.
bool Subdivide(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int depth,
               const BezierReach* reach, const std::function<bool(const BezierPiece&)>& visit) {
    if (reach) {
        // Every point of the subtree's pieces is an average of its control points, so the pieces keep
        // to their box; the margin covers the truncation to pixels and more than the float rounding.
        const double lowX = std::min({x0, x1, x2, x3}), highX = std::max({x0, x1, x2, x3});
        const double lowY = std::min({y0, y1, y2, y3}), highY = std::max({y0, y1, y2, y3});
        const double marginX = 1.0 + 1e-6 * std::max(std::fabs(lowX), std::fabs(highX));
        const double marginY = 1.0 + 1e-6 * std::max(std::fabs(lowY), std::fabs(highY));
        if (highX + marginX < reach->left || lowX - marginX > reach->right || highY + marginY < reach->top ||
            lowY - marginY > reach->bottom) {
            return visit({{x0, y0}, {x3, y3}, x0 == x3 && y0 == y3, true});
        }
    }
    const double a = double(y3) - y0;
    const double b = double(x0) - x3;
    const double c = (double(x3) - x0) * y0 - (double(y3) - y0) * x0;
    const double d2 = a * a + b * b;
    if (!(d2 > 0.0)) {
        return visit({{x0, y0}, {x3, y3}, true});
    }
    const double e1 = a * x1 + b * y1 + c;
    const double e2 = a * x2 + b * y2 + c;
    if ((e1 * e1 < d2 && e2 * e2 < d2) || depth >= kMaxBezierDepth) {
        return visit({{x0, y0}, {x3, y3}, false});
    }
    auto mid = [](double p, double q) { return static_cast<float>((p + q) / 2.0); };
    auto quarter = [](double p, double q, double r) { return static_cast<float>((p + 2.0 * q + r) / 4.0); };
    auto eighth = [](double p, double q, double r, double s) {
        return static_cast<float>((p + 3.0 * q + 3.0 * r + s) / 8.0);
    };
    const float l1x = mid(x0, x1), l1y = mid(y0, y1);
    const float r2x = mid(x2, x3), r2y = mid(y2, y3);
    const float l2x = quarter(x0, x1, x2), l2y = quarter(y0, y1, y2);
    const float r1x = quarter(x1, x2, x3), r1y = quarter(y1, y2, y3);
    const float mx = eighth(x0, x1, x2, x3), my = eighth(y0, y1, y2, y3);
    return Subdivide(x0, y0, l1x, l1y, l2x, l2y, mx, my, depth + 1, reach, visit) &&
           Subdivide(mx, my, r1x, r1y, r2x, r2y, x3, y3, depth + 1, reach, visit);
}

} // namespace

bool WalkBezierPieces(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      const std::function<bool(const BezierPiece&)>& visit) {
    if (!AllFinite({x0, y0, x1, y1, x2, y2, x3, y3})) {
        return false;
    }
    return Subdivide(x0, y0, x1, y1, x2, y2, x3, y3, 0, nullptr, visit);
}

bool WalkBezierPiecesNear(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                          const BezierReach& reach, const std::function<bool(const BezierPiece&)>& visit) {
    if (!AllFinite({x0, y0, x1, y1, x2, y2, x3, y3})) {
        return false;
    }
    return Subdivide(x0, y0, x1, y1, x2, y2, x3, y3, 0, &reach, visit);
}

void SubdivideBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                     CList<tagPOINTF>* out) {
    WalkBezierPieces(x0, y0, x1, y1, x2, y2, x3, y3, [out](const BezierPiece& piece) {
        if (!piece.noChord) {
            out->AddTail(piece.from);
            out->AddTail(piece.to);
        }
        return true;
    });
}
