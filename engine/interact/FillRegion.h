#pragma once
// The fill tool's search: the closed area of the current drawing around a click, found on a grid of
// one cell per document unit and handed back as contours in the ToolState's point list, each closed
// by its first point and a FillContourBreak. The store is only read.

#include "engine/interact/FillSearchGrid.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <optional>

class CDC;
class CFile;
struct ToolState;

// Where the grid lies and how large it is.
struct FillWindow {
    int64_t x0;
    int64_t y0;
    int32_t width;
    int32_t height;
};

// The grid for a click in a drawing whose visible elements span min..max; none for an empty box
// or one of no width or height.
std::optional<FillWindow> ChooseFillWindow(tagPOINTF min, tagPOINTF max, int32_t clickX, int32_t clickY);

// Floods from the cells of the work list over empty cells. False when the flood reaches the outer
// ring of the grid; otherwise the flood is Flooded and the rim list names each flooded cell with
// an ink edge neighbour.
bool FloodFillGrid(FillSearchGrid* grid, CList<ZPPOINT>* work, CList<ZPPOINT>* rim);

// Turns rim cells that do not border the flood, and rim cells in one-cell corridors, back into ink.
void ThinBoundary(FillSearchGrid* grid);

// Whether a step from a to b runs along ink.
bool IsDiagonalGap(ZPPOINT a, ZPPOINT b, const FillSearchGrid& grid);

// Walks the rim cells into closed contours; each closed one goes to the output followed by its
// first cell and ContourBreakCell. The rim cells are consumed.
void TraceContours(FillSearchGrid* grid, CList<ZPPOINT>* output);

// On success appends the contours to pointList and sets actionPhase 1; otherwise changes nothing.
void FindFillRegion(float clickX, float clickY, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                    CFile* store, ToolState* state, CDC* dc);
