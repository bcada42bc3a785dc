#include "engine/interact/SnapShortcuts.h"

#include <cmath>

namespace {
bool shortcuts = true;
} // namespace

bool SnapShortcutsOn() {
    return shortcuts;
}

void SetSnapShortcuts(bool on) {
    shortcuts = on;
}

bool ShortcutBoundsHold(std::initializer_list<double> coordinates) {
    constexpr double kBoundedMagnitude = 1.0e6;
    if (!shortcuts) {
        return false;
    }
    for (double v : coordinates) {
        if (!(std::fabs(v) < kBoundedMagnitude)) {
            return false;
        }
    }
    return true;
}
