#include "engine/interact/SnapShortcuts.h"

namespace {
bool shortcuts = true;
} // namespace

bool SnapShortcutsOn() {
    return shortcuts;
}

void SetSnapShortcuts(bool on) {
    shortcuts = on;
}
