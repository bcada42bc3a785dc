#pragma once
// The clicks of the fill tool: the first one searches the closed region around it and shows its
// contours, a later one on the first click or inside the region completes the fill, any other
// starts the search again there.

#include "engine/interact/ToolState.h"

#include <cstdint>

class CDC;
class CFile;

// 1 when the click was taken; 0 when it was ignored (on a key point or an outline) or found no
// region, with the state as it was.
uint8_t FillToolClick(float x, float y, const ViewMapping& view, CFile* store, CDC* dc, ToolState* state);
