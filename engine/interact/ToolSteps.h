#pragma once
// The click-by-click state machine of the drawing tools and of the codes without a drawing tool.
// Everything a step changes lives in the ToolState; a click arrives already moved to the snap
// point and locked to an axis where the mouse entry points say so.

#include "engine/interact/ToolState.h"
#include "platform/base/Files.h"

class CDC;

// Takes one click into the element under construction of `armedTool`: the first comes with
// actionPhase 0, every later one with 1; actionPhase 2 marks the element complete. 1 when the
// click was taken, 0 when the tool could not use it (a repeated point, a dimension click that the
// axis lock makes degenerate, a two-circle click too near the first radius) and the state is as
// it was, so the caller leaves the preview on the screen as it stands. Only the fill tool uses the
// mapping, the store and the DC.
uint8_t AddConstructionPoint(uint32_t flags, float x, float y, int32_t originX, int32_t originY, double zoom,
                             double tenthsMmPerPixelX, double tenthsMmPerPixelY, CFile* store, CDC* dc,
                             ToolState* state);

// A left press with a code other than 1 and 2: starts a window selection, takes the base and end
// points of move, rotate and mirror, selects the element under the cursor or starts a press on a
// selected one. 1 when it toggled an element's selection, else 0. The last two coordinates are
// not used.
uint8_t EditModeClick(uint32_t flags, float x, float y, float unusedX, float unusedY, CFile* store,
                      CFile* journal, ToolState* state);

// Chooses the lock point of Shift and Ctrl for the element under construction: the last fixed
// point.
void UpdateLastPoint(ToolState* state);

// The lock point of a key already held when a click took a construction point: that point itself,
// so that the lock does not depend on whether the key went down before the click or after it.
void LockToTakenPoint(ToolState* state);
