#pragma once
// The right-button menu of the view, filled from the state of the action, the selection and the
// clipboard. The entries carry the view's command identifiers; a repeat entry carries the kind of
// the tool it repeats.

#include "engine/interact/ToolState.h"
#include "platform/base/Files.h"

class CMenu;

// Appends the entries to the empty popup. 0 when an append failed (the filling stops there and the
// view shows nothing), else not 0.
int BuildViewContextMenu(CMenu* popup, CFile* store, CFile* clipboard, ToolState* state);
