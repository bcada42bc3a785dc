#pragma once
// The smooth curve through the clicked points of a spline element. Drawing, previews, snapping,
// window selection, bounds and the fill search all emit it through this class, so they agree on
// every point. The tangents are what ten Jacobi sweeps give, not the exact spline: stored drawings
// look the way those sweeps made them.

#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

// One cubic Hermite piece from its start point over the chord (dx, dy).
class SplineSegment {
public:
    void Set(float dx, float dy, float startTangentX, float startTangentY, float endTangentX,
             float endTangentY);
    int PointCount() const;
    void Emit(float startX, float startY, POINT* buffer, int* index) const;
    // The point Emit writes at buffer[*index + step], step in [0, PointCount() - 1].
    POINT PointAt(float startX, float startY, int step) const;
    // Calls visit(first, last) for ranges of steps, in order, that hold every line between two
    // consecutive points of Emit that may come into the box (inclusive); two ranges may share an
    // end step. A range is cut out only when the curve's hull over it, widened by the truncation
    // and the float rounding of the weights, stays out of the box, or, along an axis with a term
    // that is not finite, when its end points and its one inner coordinate do. Of a range whose
    // points are all one pixel only the steps at its ends are visited: the lines between the
    // others have no length, unless everyStep asks for them all, as a pattern counting them does:
    // then such a range of more than two steps goes to onePixel(first, last) where one is given.
    void VisitStepsNear(float startX, float startY, double left, double top, double right, double bottom,
                        const std::function<void(int, int)>& visit, bool everyStep = false,
                        const std::function<void(int, int)>* onePixel = nullptr) const;
    // How far the curve can leave the box of its two ends: the tangent weights of the Hermite basis
    // never exceed 4/27.
    float ReachX() const;
    float ReachY() const;
    float Dx() const { return dx_; }
    float Dy() const { return dy_; }

private:
    float StepParameter(int step) const;
    enum class Reach { Out, Near, OnePoint };
    Reach RangeReach(float startX, float startY, int first, int last, double left, double top, double right,
                     double bottom) const;
    void VisitRange(float startX, float startY, int first, int last, double left, double top, double right,
                    double bottom, bool everyStep, const std::function<void(int, int)>& visit,
                    const std::function<void(int, int)>* onePixel) const;

    float dx_ = 0.0f;
    float dy_ = 0.0f;
    float startTangentX_ = 0.0f;
    float startTangentY_ = 0.0f;
    float endTangentX_ = 0.0f;
    float endTangentY_ = 0.0f;
    int steps_ = 1;
};

class SplineCurve {
public:
    // Takes `count` points from the list (no more than it holds), then the extra end point (two
    // floats) when one is given. A point equal to the one before it (a double click) is dropped:
    // its zero chord would make the tangent system divide by zero.
    SplineCurve(const float* extraEnd, const CList<tagPOINTF>* points, int count);

    void Build();
    // Number of points EmitPoints writes; 0 for a curve of fewer than two points.
    int CountPoints() const;
    // Writes CountPoints() points at buffer[*index] onwards, advancing *index.
    void EmitPoints(POINT* buffer, int* index) const;
    // A box that holds every point EmitPoints writes, without emitting them; false when there are
    // none or the curve has no finite bounds.
    bool EmittedBox(double* left, double* top, double* right, double* bottom) const;
    // EmitPoints cut to what a box (inclusive) can show: runs of consecutive points, as EmitPoints
    // writes them and in order, that hold every line between two written points that may come into
    // the box. A run of a segment that crosses the box holds only the steps near it, so a segment a
    // million pixels long costs what the box shows. Each run has at least two points.
    void EmitPointRunsNear(double left, double top, double right, double bottom,
                           const std::function<void(const std::vector<POINT>&)>& visit) const;
    // The same runs, each with the index of its first point in the whole emission and the count of
    // repeats of its last point that follow it (0 unless everyStep); with everyStep a run of steps
    // that all fall on one pixel is given as its first point and their count, so that every line
    // with a point in the box is in a run, those of no length too. A run of one point then comes
    // only with repeats.
    void
    EmitIndexedRunsNear(double left, double top, double right, double bottom, bool everyStep,
                        const std::function<void(int64_t, const std::vector<POINT>&, int64_t)>& visit) const;

private:
    void SolveTridiagonal(std::vector<float>& rhs) const;
    SplineSegment SegmentAt(int i) const;
    // Segments that fit in the point cap, so that a damaged record cannot make one curve unbounded.
    int SegmentsWithinCap() const;

    int n_ = 0;
    std::vector<float> x_, y_;
    std::vector<float> dx_, dy_;
    std::vector<float> tangentRhsX_, tangentRhsY_; // right-hand sides, then the solved tangents
    std::vector<float> coefX_, coefY_;             // end tangent of each segment
    std::vector<float> ratio_;
    std::vector<float> sub_, diag_, super_;
    bool built_ = false;
};
