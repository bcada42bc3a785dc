#pragma once
// Curved element shapes as lists of float points, the one sampling of each curve that drawing,
// bounds, the fill search, snapping and the picture-export copy share. Points are appended to the
// caller's list (never emptied); a point is kept only when it moves to another integer position.
// Arc angles run anticlockwise on the screen (GeometryKernel.h).

#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Arc length, in units, that one step of an arc of this radius covers (1 below radius 20 up to 120
// from radius 4000).
double ArcStepLength(double radius);

// The step grid of an arc's walk: every point comes from an angle start + i * step, as a float; the
// last step (steps - 1) ends at start + sweep whatever its length. Make is false, with the grid
// untouched or partly set, for a circle of no circumference or a shape that has no finite values.
struct ArcSteps {
    double start = 0.0;
    double sweep = 0.0;
    double step = 0.0;
    int steps = 0;

    bool Make(float centreX, float centreY, float radius, float startAngle, float endAngle);
};

// The arc from start to end (a full circle when they are equal). False, with nothing appended, for a
// circle of no circumference or a shape that has no finite coordinates.
bool ArcToPoints(float centreX, float centreY, float radius, float startAngle, float endAngle,
                 CList<tagPOINTF>* out);
void FlattenArc(float centreX, float centreY, float radius, float startAngle, float endAngle,
                CList<tagPOINTF>* out);
// The same points as far as drawing sees them: as many, each truncating to the same integers, but
// with fractions that may differ. Much faster, since few points need the float sine and cosine.
bool ArcToPixelPoints(float centreX, float centreY, float radius, float startAngle, float endAngle,
                      CList<tagPOINTF>* out);
// Both take runs of steps whose pixels are sure without testing each point in full; tests turn
// that off to compute every step.
void SetEveryArcStepComputed(bool on);
// The integer positions of those points (their truncations), which is all that drawing them takes.
bool ArcToPixelPositions(float centreX, float centreY, float radius, float startAngle, float endAngle,
                         std::vector<POINT>* out);
// The same positions handed to `visit` one by one, in order, for a caller that keeps few of them.
bool ArcToPixelPositionsVisit(float centreX, float centreY, float radius, float startAngle, float endAngle,
                              const std::function<void(POINT)>& visit);

// The step grid of that walk: step i runs from the angle start + i step to that plus step (the
// last step, steps - 1, to start + sweep), each point at the angle rounded to a float. False as
// ArcToPoints.
struct ArcStepGrid {
    double start = 0.0;
    double sweep = 0.0;
    double step = 0.0;
    int steps = 0;
};
bool ArcStepGridOf(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   ArcStepGrid* grid);
// The positions the walk appends for steps first to last, after the position step first - 1 ended
// on, as the whole walk appends them there.
void ArcStepPositions(float centreX, float centreY, float radius, const ArcStepGrid& grid, int first,
                      int last, const std::function<void(POINT)>& visit);
// The ranges of the walk's steps whose points come near the box (ArcToPixelPointRuns' runs without
// their points), in order and disjoint; the whole walk as one range where those cannot be told.
void ForEachArcStepRangeNear(float centreX, float centreY, float radius, const ArcStepGrid& grid, double left,
                             double top, double right, double bottom,
                             const std::function<void(int first, int last)>& range);
// The position the walk is on after step i: its last kept position, which truncates the point at
// the float angle the step ends on; i = -1 gives the walk's first point.
POINT ArcStepEndPosition(float centreX, float centreY, float radius, const ArcStepGrid& grid, int i);

// The box (inclusive) of the truncated positions of ArcToPoints' points, exactly, from the steps near
// the walk's ends and near the angles where the arc turns in x or y rather than from every step.
// False, with the box untouched, as ArcToPoints.
bool ArcPositionBox(float centreX, float centreY, float radius, float startAngle, float endAngle, RECT* box);

// The box of three of those positions: the walk's first point, its last step's first and its end.
// It lies within ArcPositionBox's, and costs three points whatever the arc.
bool ArcEndsPositionBox(float centreX, float centreY, float radius, float startAngle, float endAngle,
                        RECT* box);

// The step of an arc's walk (0 to steps - 1) in which an angle measured from the walk's start falls,
// moved by `margin` steps and kept within the walk, whatever the angle.
int ArcStepNear(double fromStart, double step, int steps, int margin);
// Visits the union of sorted closed ranges of steps once, as disjoint runs in order: overlapping and
// touching ranges make one run.
template <class Run> void ForEachMergedStepRange(const std::vector<std::pair<int, int>>& ranges, Run&& run) {
    int next = 0;
    for (size_t k = 0; k < ranges.size();) {
        const int first = std::max(ranges[k].first, next);
        int last = ranges[k].second;
        for (++k; k < ranges.size() && ranges[k].first <= last + 1; ++k) {
            last = std::max(last, ranges[k].second);
        }
        if (first <= last) {
            run(first, last);
            next = last + 1;
        }
    }
}

// ArcToPixelPoints cut to what a box of the logical plane (inclusive) can show: the runs of its
// walk's steps whose points come near the box, each as the whole walk makes it there, in order.
// Points between two runs lie away from the box. With keepEnds the first and the last step are runs
// too, so that an outline joined from the runs closes as the whole one does, and each run starts at
// the point the step before it ended on (a point the whole walk has in that pixel). The whole walk, as one
// run, when the arc has few steps or angles the run arithmetic cannot hold. False as
// ArcToPixelPoints.
bool ArcToPixelPointRuns(float centreX, float centreY, float radius, float startAngle, float endAngle,
                         double left, double top, double right, double bottom, bool keepEnds,
                         const std::function<void(const CList<tagPOINTF>&)>& visit);
// The runs with the ends kept, as the integer positions of their points, appended to `out` one after
// another: the outline of a fill near the box, as truncating ArcToPixelPointRuns' points gives it.
// Where each run starts in `out` goes to runStarts when given: each run's lines are lines of the
// whole walk, those between two runs are not.
bool ArcToPixelPositionRunsKeepingEnds(float centreX, float centreY, float radius, float startAngle,
                                       float endAngle, double left, double top, double right, double bottom,
                                       std::vector<POINT>* out, std::vector<size_t>* runStarts = nullptr);
// The same runs (without the ends kept) as the integer positions of their points, for drawing.
bool ArcToPixelPositionRuns(float centreX, float centreY, float radius, float startAngle, float endAngle,
                            double left, double top, double right, double bottom,
                            const std::function<void(const std::vector<POINT>&)>& visit);

// The ellipse with axis ends P0, P1 whose other semi-axis is P2's distance from the centre; a half
// ellipse (full = 0) keeps the half on P2's side. False when nothing could be appended. The rubber
// band of the ellipse tools samples more coarsely than the drawn element (parameterStep 0.01).
constexpr float EllipseParameterStep = 0.004f;
bool EllipseToPoints(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                     CList<tagPOINTF>* out, float parameterStep = EllipseParameterStep);
void FlattenEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                    CList<tagPOINTF>* out);

// Midpoint subdivision down to one unit of flatness; every leaf appends both of its end points, so
// inner points come twice in a row.
void SubdivideBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                     CList<tagPOINTF>* out);
// The leaves of that subdivision in order, left half first: a flat piece (or one at the depth cap)
// as its chord, and a piece whose end point equals its start point exactly, which has no chord and
// is dropped by the flattening. The visitor answers false to stop the walk; the walk answers false
// when it was stopped or when the curve has a coordinate that is not finite (nothing is visited).
struct BezierPiece {
    tagPOINTF from;
    tagPOINTF to;
    bool noChord;
    bool away = false; // a whole subtree away from the reach, WalkBezierPiecesNear's only
};
bool WalkBezierPieces(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      const std::function<bool(const BezierPiece&)>& visit);
// A box of the logical plane, inclusive.
struct BezierReach {
    double left, top, right, bottom;
};
// The same leaves, in order, where they can come within the box by their truncated points; each
// subtree whose control points (with a margin for truncation and rounding) miss it is visited as one
// piece marked away, from its first point to its last, exactly those of its first and last leaves
// (noChord when they are one point). Its leaves' chords all lie away from the box.
bool WalkBezierPiecesNear(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                          const BezierReach& reach, const std::function<bool(const BezierPiece&)>& visit);
void FlattenBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                   CList<tagPOINTF>* out);

// The straight segments of a ray/circle figure, one pair of points per segment; its circles are not
// listed. A ray count below 1 lists nothing.
void FlattenRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                            float radius2Y, uint8_t subtype, int32_t rayCount, CList<tagPOINTF>* out);

// Appends the points of `from` to `to`, dropping each one that truncates to the same integer position
// as the last point appended.
void AppendWithoutDuplicates(const CList<tagPOINTF>& from, CList<tagPOINTF>* to);
