#pragma once
// The parameter walk of an ellipse given by its two axis ends and a point of the other axis: the
// flattening (EllipseToPoints) and the rubber band near the clip take their points from it, so they
// agree on every one.

#include "platform/base/Types.h"

#include <cstdint>
#include <optional>
#include <vector>

struct EllipseWalk {
    float cx = 0, cy = 0;
    float semiA = 0, semiB = 0; // the longer first: it runs along the parameter's zero direction
    double cosTurn = 1, sinTurn = 0;
    float t0 = 0, t1 = 0;

    // The ellipse with axis ends P0, P1 whose other semi-axis is P2's distance from the centre; a
    // half ellipse (full = 0) keeps the half on P2's side. None for coordinates that are not finite,
    // axis ends on one pixel, or a semi-axis of no length.
    static std::optional<EllipseWalk> Of(float x0, float y0, float x1, float y1, float x2, float y2,
                                         uint8_t full);
    void At(float t, double* x, double* y) const;
    // Calls visit(t) from t0 in float steps of `step` while t stays within t1, then for t1 itself.
    template <class Visit> void ForEachParameter(float step, Visit visit) const {
        for (float t = t0;;) {
            visit(t);
            t += step;
            if (t > t1) {
                visit(t1);
                return;
            }
        }
    }
};

// The integer positions of EllipseToPoints's points for that step, each one that repeats the one
// before it left out, as a polyline through them draws them where a box (inclusive) can show it: a
// stretch of the walk that keeps clear of the box stands as the line between its ends, and its
// points are not worked out, so an ellipse a million pixels round costs what the box shows. The
// first and last positions are those of the whole walk. False where EllipseToPoints appends nothing.
bool EllipsePositionsNear(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                          float parameterStep, double left, double top, double right, double bottom,
                          std::vector<POINT>* positions);
