#pragma once
// The rubber band of the element under construction, drawn in XOR on the FeedbackDC with the DC's
// own pen, so that the same call made twice removes it again. Coordinates of the primitives are
// feedback-DC positions as floats; every GDI call gets them truncated toward zero. The primitives
// also serve the transform previews of element editing.

#include "engine/interact/ToolState.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;

// The figure of the armed tool for the cursor (x, y) in document units. With actionPhase 1 only the
// part that moves with the cursor; with any other phase the whole feedback of the construction. The
// freehand tool appends the cursor to pointList in phase 1, and the arc, dimension, spline and
// two-circle figures move stepCount, stepFlag or P0 on as their step changes.
// The contours of a fill region: a move to each contour's first point, lines to the rest.
void DrawFillContours(const CList<tagPOINTF>& points, const ViewMapping& view, CDC* dc);

void DrawConstructionPreview(uint32_t flags, float x, float y, int32_t originX, int32_t originY, double zoom,
                             double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, ToolState* ts);

// The closed outline p0 - p1 - p2 - p3 - p0, each side its own segment.
void PreviewQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, CDC* dc);
// Anticlockwise on the screen from start to end (radians; end not above start gains a turn).
void PreviewArc(float centreX, float centreY, float radius, float startAngle, float endAngle, CDC* dc);

// The angle snap of the annotation line: p1 moved so that p0 -> p1 lies on an axis, on a diagonal
// or at 330 degrees when it is within a few degrees of one. Points that share x or y stay.
void SnapLineAngle(float x0, float y0, float* x1, float* y1);
void PreviewSnappedLine(float x0, float y0, float x1, float y1, CDC* dc);

// p0 and p1 the measured points, p2 the offset point. Ctrl (flags bit 8) measures the vertical
// distance, else Shift (bit 4) the horizontal one, neither the distance along p0 - p1.
void PreviewDimension(uint32_t flags, float x0, float y0, float x1, float y1, float x2, float y2, CDC* dc);
void PreviewDimensionVertical(float x0, float y0, float x1, float y1, float x2, float y2, CDC* dc);
void PreviewDimensionHorizontal(float x0, float y0, float x1, float y1, float x2, float y2, CDC* dc);
void PreviewDimensionAligned(float x0, float y0, float x1, float y1, float x2, float y2, CDC* dc);

// Start p0, control points p1 and p2, end p3; nothing when the end equals the start.
void PreviewBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, CDC* dc);
// The spline through the points and, when given, the extra point as the last one.
void PreviewSpline(const float* extraPoint, const CList<tagPOINTF>* points, CDC* dc);
// Axis p0 - p1, size from p2; a half ellipse (full 0) on p2's side. With the segment centre - p2.
void PreviewEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full, CDC* dc);
