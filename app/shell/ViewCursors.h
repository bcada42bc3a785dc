#pragma once
// The view's own cursors: a pencil for drawing, an arrow beside a frame for one or several selected
// elements, a hand for panning. 32 x 32, hot spot at the top-left corner.

#include "platform/wnd/Cursors.h"

enum : UINT {
    CursorPencil = 175,
    CursorOneSelected = 179,
    CursorSeveralSelected = 180,
    CursorHand = 195,
};

// Registers the four cursors with the platform once.
void RegisterViewCursors();
