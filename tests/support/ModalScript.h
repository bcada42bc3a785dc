#pragma once
// Drives a modal window as a person would: the script runs from inside the window's own modal loop
// once it is up, with real Qt input events. A window still open after the time-out is closed and
// the test fails, so that a fault cannot hang the run.

#include "support/WindowDriving.h"

#include <gtest/gtest.h>

// Arms `script` for the next modal window; call the code that opens it right after.
inline void WhenModalShows(std::function<void(QWidget* modal)> script, int timeoutMs = 10000) {
    WhenModalShowsThat([](QWidget*) { return true; }, std::move(script),
                       [](const std::string& failure) { ADD_FAILURE() << failure; }, timeoutMs);
}
