#pragma once
// The outline of every element shape in its line style, and the fill of closed curved shapes, on
// any device context. Coordinates are device pixels as floats; the caller has selected the element's
// pen or made its brush. The primitives make no pens: they only choose how an outline is stroked
// (LinePatterns.h) and, for fills, erase the area before filling.

#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CBrush;
class CDC;

void DrawPlainSegment(float x0, float y0, float x1, float y1, CDC* dc);

void DrawStyledSegment(float x0, float y0, float x1, float y1, uint8_t style, double tenthsMmPerPixelX,
                       double tenthsMmPerPixelY, CDC* dc);
// The segments and arrowheads of annotation lines.
void DrawLeaderSegment(float x0, float y0, float x1, float y1, uint8_t style, double tenthsMmPerPixelX,
                       double tenthsMmPerPixelY, CDC* dc);

// The whole list as one path: a pattern runs on across the vertices.
void DrawStyledPolyline(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX,
                        double tenthsMmPerPixelY, CDC* dc);

// Arc angles (anticlockwise on the screen); a full circle runs from 0 to 2 PI.
void DrawStyledArc(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc);
// A solid arc in the DC's current pen, as the runs of its walk near the clip, each drawn point to
// point: the pixels of the whole walk so drawn. False, with nothing drawn, when the DC has no clip box.
bool DrawPlainArcNearClip(float centreX, float centreY, float radius, float startAngle, float endAngle, CDC* dc);
// Tests draw plain arcs the general way, through one list of float points of the whole walk, as the
// reference for the direct way and for its runs near the clip.
void DrawArcsThroughPointLists(bool on);
// Patterned arcs walk every step to count their pixel steps, as the reference for counting the
// stretches away from the clip from their ends.
void CountArcPatternsByWholeWalk(bool on);
// The polygon of whole-pixel corners filled within the limit (logical units; none for all of it),
// the area erased first (white on a white page, the page colour otherwise) unless the pattern is
// solid or the brush is a pattern, which covers every pixel anyway.
void FillPolygonPoints(const POINT* points, size_t count, const RECT* limit, uint8_t fillPattern, CDC* dc,
                       CBrush* brush, uint8_t whitePage);
// Fills erase the area first (white on a white page, the page colour otherwise) unless the pattern is
// solid; an outline larger than any page could be (a damaged record) is not filled.
void FillArcRegion(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   uint8_t fillPattern, CDC* dc, CBrush* brush, uint8_t whitePage);

void DrawStyledEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                       uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc);
void FillEllipseRegion(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                       uint8_t fillPattern, CDC* dc, CBrush* brush, uint8_t whitePage);

void DrawStyledBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc);

// Patterned splines count the spline's own points (about four units apart) as their steps.
void DrawStyledSpline(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX,
                      double tenthsMmPerPixelY, CDC* dc);

// Every segment starts its own pattern; subtype 1 adds the outer circle, subtype 2 both circles. A
// figure without rays, or one whose outline runs past the primitive point cap, draws nothing.
void DrawRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                         float radius2Y, uint8_t subtype, int32_t rayCount, uint8_t style,
                         double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc);

// The lines of a text block in the DC's current font, turned about the anchor by the angle in tenths
// of a degree; count is the text length plus one.
void DrawTextLines(float anchorX, float anchorY, const char* text, int32_t count, int32_t angle, CDC* dc);
