#pragma once
// The snap search skips work that cannot change its result: the stretches of a line walk farther
// than the best distance so far, curves and areas whose bounds lie out of reach, the scaling of a copy
// at zoom 1. Tests switch the shortcuts off to compare every field against the literal search.

#include <cmath>
#include <initializer_list>

bool SnapShortcutsOn();
void SetSnapShortcuts(bool on);

// Whether a shortcut that bounds a shape by distances may be taken: below 2^22 a shape's float
// points are within a quarter of a pixel of the exact curve, so the bounds hold with a few pixels to
// spare. Larger shapes are searched in full, or (arcs, circles, rounded corners and splines) over
// the steps that a bound of their float rounding leaves within reach.
inline bool ShortcutBoundsHold(std::initializer_list<double> coordinates) {
    constexpr double kBoundedMagnitude = 4194304.0;
    if (!SnapShortcutsOn()) {
        return false;
    }
    for (double v : coordinates) {
        if (!(v < kBoundedMagnitude && v > -kBoundedMagnitude)) {
            return false;
        }
    }
    return true;
}

// The length of (dx, dy) for the bounds above: within a rounding of std::hypot, which the slack of
// every bound covers, at a fraction of its cost.
inline double BoundLength(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}
