#pragma once
// Dashed, dash-dot and double-dot dash lines, drawn by the engine itself with a plain solid pen so
// that they look the same on every device at its own resolution. An outline is densified into a path
// of one-pixel steps; the pattern, sized in millimetres of the target, is laid along it by counting
// points. The dash is stretched so that a whole number of periods fills the path.

#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDC;

// The pattern fitted to one path, in points of the densified path. The cycle runs dash, gap for
// dashed lines, dash, gap, dot, gap for dash-dot and dash, gap, dot, gap, dot, gap for double-dot
// dash; a solid fit is one dash over the whole path.
struct LinePattern {
    int64_t dash = 0;
    int64_t gap = 0;
    int64_t dot = 0;
    int cycleRuns = 2;
};

// The pattern of a patterned style (2 to 6) for a path of pointCount points on a device of
// tenthsMmPerPixelX; other styles give a solid fit.
LinePattern FitLinePattern(uint8_t style, double tenthsMmPerPixelX, int64_t pointCount);

// Appends the path in one-pixel steps: the first point as given, then every integer point on the
// way to each further point (truncated), ending on it. Stops at the primitive point cap.
void DensifyPath(const CList<tagPOINTF>* source, CList<tagPOINTF>* destination);

// Draw a densified path in the pattern with the DC's current pen. closeEnd 1 draws the end of the
// path backwards from its last point, so that a line never ends in a gap. A pixel factor that is
// not finite and positive draws nothing. Only the part of the path near the DC's clip box is
// walked, in the phase the whole walk has there. Each lays its own pattern: the style picks the thin unit
// (2 for dashes, 4 for dash-dot) or the thick one (any other value); the double-dot dash is thin.
void StrokeDashed(double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t style, uint8_t closeEnd,
                  const CList<tagPOINTF>* path, CDC* dc);
void StrokeDashDot(double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t style, uint8_t closeEnd,
                   const CList<tagPOINTF>* path, CDC* dc);
void StrokeDashDotDot(double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t style, uint8_t closeEnd,
                      const CList<tagPOINTF>* path, CDC* dc);

// MoveTo the first point, LineTo every further one, all truncated toward zero; segments far outside
// the DC's clip box are left out.
void DrawPlainPolyline(const CList<tagPOINTF>* points, CDC* dc);
// The same for points already truncated, as the plain arcs come; a caller that has the DC's
// StrokeReachOf at hand passes it, which saves looking at the clip again.
void DrawPlainPolyline(const std::vector<POINT>& positions, CDC* dc);
void DrawPlainPolyline(const std::vector<POINT>& positions, CDC* dc, double left, double top, double right,
                       double bottom);

// The part of the logical plane where a stroke in the DC's current pen can change pixels: the clip
// box grown by the pen's width and a few pixels, inclusive. False when the DC has no clip box.
bool StrokeReachOf(CDC* dc, double* left, double* top, double* right, double* bottom);

// CDC::Polyline of device points, with the same pixels: under a thin pen, which draws every segment
// on its own, only the runs of segments that can reach the DC's clip box are drawn, each run ending
// at a point outside the box, so that a curve of a million points costs what shows.
void DrawPolylineNearClip(const POINT* points, int count, CDC* dc);

// The styled stroke every primitive uses for an outline of float points: styles 0 and 1 as a plain
// polyline, 2 to 6 densified (or, with densify false, as given) and patterned, anything else not at
// all. Each call starts a fresh pattern at the first point. The pattern is fitted to the whole
// path, but only its points near the DC's clip box are visited, so a huge outline costs what its
// visible part does.
void StrokeStyledPath(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX,
                      double tenthsMmPerPixelY, uint8_t closeEnd, CDC* dc, bool densify = true);

// A run of consecutive points of a path, from its point `first` on. `repeats` further points after
// its last one are that same point again, as a curve whose every step truncates to one pixel makes
// them: they are counted and laid in the pattern without being listed.
struct PatternRun {
    int64_t first;
    std::vector<tagPOINTF> points;
    int64_t repeats = 0;
};
// StrokeStyledPath of a path of pointCount points taken as given (not densified), open at its end,
// for a patterned style (2 to 6) only, from just the runs of it near the DC's clip box (the reach
// StrokeReachOf gives, or more), in order: every line between two consecutive points that may come
// into that box must lie within a run. The pattern is fitted to the whole count, and the pixels are
// those of the whole path.
void StrokePatternedRuns(const std::vector<PatternRun>& runs, int64_t pointCount, uint8_t style,
                         double tenthsMmPerPixelX, CDC* dc);

// StrokeStyledPath of the float points these positions are the truncations of, densified.
void StrokeStyledPositions(const std::vector<POINT>& positions, uint8_t style, double tenthsMmPerPixelX,
                           uint8_t closeEnd, CDC* dc);
// The same for a patterned style (2 to 6), the positions coming one by one from `walk`, which hands
// each to its first argument in order: the pattern counts the pixel steps of them all, but only the
// lines between them that can reach the DC's clip box are kept, so an outline a million pixels
// round costs its walk and what shows, never a list of it. A stretch of positions whose lines all
// lie away from the box (StrokeReachOf's) may come to the second argument instead, as the position
// it ends on and the count of pixel steps DensifyPath would give it.
using PositionVisit = std::function<void(POINT)>;
using PositionSkip = std::function<void(POINT to, int64_t steps)>;
void StrokePatternedPositionWalk(const std::function<void(const PositionVisit&, const PositionSkip&)>& walk,
                                 uint8_t style, double tenthsMmPerPixelX, uint8_t closeEnd, CDC* dc);

// StrokePatternedPositionWalk on a DC that keeps only the bounds of lines (CDC::KeepsOnlyBounds), of
// an open walk whose positions have the box `positions` (inclusive): the lines between positions
// well inside that box and the DC's reach cannot move the bounds its dashes near their edges give,
// so `walk` is asked to leave out the stretches of positions within a box (inclusive), handing the
// rest to its visit and skip as StrokePatternedPositionWalk's walk does; it returns false where it
// cannot. True where the bounds are then those of the whole walk, which the DC's bounds confirm; the
// lines left out are not counted. False where this cannot be done or saves nothing, or the bounds
// do not confirm it: the whole walk is then still to be drawn, and adds only what was left out.
bool StrokePatternedWalkForBounds(const std::function<bool(const RECT&, const PositionVisit&, const PositionSkip&)>& walk,
                                  const RECT& positions, uint8_t style, double tenthsMmPerPixelX, CDC* dc);
