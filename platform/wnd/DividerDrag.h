#pragma once
// What a grid needs to let the user drag the divider between its columns: the mouse over the rows
// of a list control reaching the window's handlers, the window's cursor, and an inverted vertical
// line that follows the drag.
//
// The platform cannot confine the cursor to a rectangle; a drag clamps its x instead.

#include "platform/wnd/Wnd.h"

// Mouse moves, presses and releases over the rows of a scrolling control (a list box) reach its
// window as WM_MOUSEMOVE / WM_LBUTTONDOWN / WM_LBUTTONUP in client coordinates; the control's own
// handling follows unless the window holds the mouse capture.
void RouteRowsMouse(CWnd* wnd);

// The cursor shown while the pointer is over the window's rows (null: the arrow).
void SetRowsCursor(CWnd* wnd, HCURSOR cursor);

// Shows the window's inverted vertical line at client x from top to bottom (moving it when it is
// already shown), and takes it away again.
void ShowInvertedLine(CWnd* wnd, int x, int top, int bottom);
void HideInvertedLine(CWnd* wnd);
