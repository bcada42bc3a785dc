#pragma once
// Window selection: the rubber rectangle between the press point and the cursor, and, when the
// window ends, the selection of every element of the current drawing that lies wholly inside it.
// Rectangles are whole document units with all four edges inside; a point is inside when its
// truncated coordinates are. Curves are tested along the very points that drawing and snapping use.
//
// An element whose test would have nothing to look at (a leader or freehand line of one point, a
// spline that makes no curve, a fill without points, a figure of an unknown subtype) is inside only
// when every point it stores is; one that stores none never is, nor is a shape with a coordinate
// that is not finite.

#include "engine/interact/ToolState.h"
#include "platform/base/Collections.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;

// The outline P0 - (x0, y1) - P1 - (x1, y0) - P0 in the DC's pen and raster operation; XOR on the
// feedback DC, so drawing it again erases it.
void DrawSelectionRect(CDC* dc, const float* p0, const float* p1, int32_t originX, int32_t originY,
                       double zoom);

// Ends the window P0 - P1: erases the rectangle, then with clickMode 1 a window under 3 units (width
// plus height) clears the selection as a click on empty paper would; otherwise the elements inside
// are selected. Recounts, resets the tool code and phase; true when selectedCount changed.
bool FinishWindowSelection(CDC* dc, ToolState* ts, int32_t originX, int32_t originY, double zoom,
                           double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t clickMode,
                           CFile* store, CFile* journal);

// Selects the unselected visible elements wholly inside the rectangle, with one selection entry.
// The DC measures texts; the x factor is not used (texts are laid out by the y factor).
void SelectElementsInRect(CFile* store, CFile* journal, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                          int32_t left, int32_t top, int32_t right, int32_t bottom, CDC* dc);

// Every given point is inside; null points are ignored.
bool PointsInRect(const POINT* a, const POINT* b, const POINT* c, const POINT* d, const POINT* topLeft,
                  const POINT* bottomRight);
// Every integer point of the segment from a to b is inside. The rectangle is convex and every point
// of the line walk lies in the box of its two ends, so the ends decide.
bool SegmentInRect(const POINT* a, const POINT* b, const POINT* topLeft, const POINT* bottomRight);

bool WindowTestArc(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   const POINT* topLeft, const POINT* bottomRight);
bool WindowTestRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                               float radius2Y, uint8_t subtype, int32_t rayCount, const POINT* topLeft,
                               const POINT* bottomRight);
bool WindowTestEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                       const POINT* topLeft, const POINT* bottomRight);
// A piece of the curve whose end equals its start (a loop the subdivision cannot measure) keeps
// the curve out of every window.
bool WindowTestBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      const POINT* topLeft, const POINT* bottomRight);
bool WindowTestSpline(const CList<tagPOINTF>* points, const POINT* topLeft, const POINT* bottomRight);
