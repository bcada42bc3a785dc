#pragma once
// Cursor resources: cursors drawn by the program, registered by id and loaded like the standard
// shapes. A handle below CursorResourceBase is a standard shape; above it, a registered picture.

#include "platform/wnd/Wnd.h"

class QCursor;

// 32 rows of 32 characters: '.' transparent, 'X' black, 'o' white. Hot spot (hotX, hotY).
void AfxRegisterCursorResource(UINT id, const char* const rows[32], int hotX, int hotY);
// The registered cursor `id`, or null when none is registered under it.
HCURSOR AfxLoadCursorResource(UINT id);
// The id a handle from AfxLoadCursorResource was registered under, 0 for the standard shapes.
UINT CursorResourceId(HCURSOR cursor);

// For the platform's own use: the Qt cursor a handle stands for.
QCursor CursorFromHandle(HCURSOR cursor);

// The platform's side of WM_SETCURSOR: the window the pointer was last over, with its hit-test
// code, is where SetCursor shows its cursor; a window that the pointer left is forgotten.
void SetPointerWindow(CWnd* wnd, UINT hitTest);
void ForgetPointerWindow(CWnd* wnd);
// The window's own cursor again (the platform's class cursor): what its widget showed before
// SetCursor changed it.
void ShowOwnCursor(CWnd* wnd);
