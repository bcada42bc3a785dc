#pragma once
// Draws the outlines of the current drawing's visible elements into the fill grid as ink, in stream
// order, down to the first filled shape or picture that holds the click. The fill search hands it
// the reversed working copy, so the elements that the clicked shape covers leave no ink.

#include "engine/interact/FillSearchGrid.h"
#include "engine/store/ElementRecords.h"

#include <cstdint>

class CDC;
class CFile;

// A cell position before clipping; far-off elements give cells well outside the 32-bit range of
// the grid's own addressing.
struct GridCell {
    int64_t x;
    int64_t y;
};

// Marks the cells of the segment a-b, both ends included; the result does not depend on which end
// comes first. Only the cells inside the grid are visited.
void RasterLine(GridCell a, GridCell b, FillSearchGrid* grid);

// Marks one box per line of a text block, as the page shows the block.
void RasterTextOutline(const char* text, uint32_t length, uint8_t flip, int64_t x0, int64_t y0,
                       FillSearchGrid* grid, float anchorX, float anchorY, const FontBlock& font,
                       double tenthsMmPerPixelY, CDC* dc);

// False for a damaged record; true at the end of the records or after the shape holding the click.
bool RasterizeRecords(int32_t clickX, int32_t clickY, int64_t x0, int64_t y0, FillSearchGrid* grid,
                      double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CFile* stream);
