#pragma once
// The walk of a patterned arc cut to what a box can show, with the count of pixel steps of what is
// left out. A pattern is fitted to the count of pixel steps of the arc's whole walk (its positions
// densified) and laid in the phase that count gives each point, so the stretches away from the box
// still have to be counted; where every line of a stretch is sure to move the same way along one
// axis by more than a pixel, the count is the distance along that axis between its ends, known from
// those two positions alone. Relies on CurveFlattening.h for the walk itself.

#include "platform/base/Types.h"

#include <cstdint>
#include <functional>

// The positions of the arc's walk (ArcToPixelPositions') in order, each to `position`, except
// stretches whose lines all lie away from the box (inclusive): each of those goes to `skip` as the
// position it ends on and its count of pixel steps, which DensifyPath of the positions left out
// would give. Where the count cannot be sure, every position is given, but for an arc of thousands
// of steps whose own arithmetic is coarser than a pixel (radii of millions of pixels): its
// stretches away from the box are counted from their ends alone (the larger distance along an
// axis), which gives the pattern a defined phase there, not the whole walk's. False as ArcToPoints.
bool WalkArcPositionsNear(float centreX, float centreY, float radius, float startAngle, float endAngle,
                          double left, double top, double right, double bottom,
                          const std::function<void(POINT)>& position,
                          const std::function<void(POINT to, int64_t steps)>& skip);

// The same walk leaving out stretches whose positions all lie within the box (inclusive), for a
// caller to whom those positions cannot matter. False, with nothing visited, where the count of
// such stretches cannot be sure.
bool WalkArcPositionsOutside(float centreX, float centreY, float radius, float startAngle, float endAngle,
                             double left, double top, double right, double bottom,
                             const std::function<void(POINT)>& position,
                             const std::function<void(POINT to, int64_t steps)>& skip);

// Whether WalkArcPositionsNear counts this arc's stretches from their ends alone; a walk that
// stands for the whole one takes that count too, being the arc's only defined phase.
bool ArcPatternCountedFromEnds(float centreX, float centreY, float radius, float startAngle, float endAngle);
