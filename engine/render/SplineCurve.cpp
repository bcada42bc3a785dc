#include "engine/render/SplineCurve.h"

#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kJacobiSweeps = 10;
// Below this many steps a range is emitted whole rather than split again.
constexpr int kLeafSteps = 16;

// Gathers points of the whole emission, by their index in it, into runs of consecutive indices.
class RunCollector {
public:
    explicit RunCollector(const std::function<void(int64_t, const std::vector<POINT>&, int64_t)>& visit)
        : visit_(visit) {}
    void Add(int64_t at, POINT p) {
        if (at == last_) {
            return; // the end shared by two ranges
        }
        if (at != last_ + 1) {
            Flush();
        }
        run_.push_back(p);
        last_ = at;
    }
    // Points first to last, all p: the run so far ends with the first and its repeats, and the last
    // begins the next run, which the line on from it needs.
    void AddRepeated(int64_t first, int64_t last, POINT p) {
        Add(first, p);
        Flush(last - first);
        run_.push_back(p);
        last_ = last;
    }
    void Flush(int64_t repeats = 0) {
        if (run_.size() >= 2 || (!run_.empty() && repeats > 0)) {
            visit_(last_ + 1 - static_cast<int64_t>(run_.size()), run_, repeats);
        }
        run_.clear();
    }

private:
    const std::function<void(int64_t, const std::vector<POINT>&, int64_t)>& visit_;
    std::vector<POINT> run_;
    int64_t last_ = -2;
};

} // namespace

void SplineSegment::Set(float dx, float dy, float startTangentX, float startTangentY, float endTangentX,
                        float endTangentY) {
    dx_ = dx;
    dy_ = dy;
    startTangentX_ = startTangentX;
    startTangentY_ = startTangentY;
    endTangentX_ = endTangentX;
    endTangentY_ = endTangentY;
    const int64_t extent = std::max(std::llabs(TruncateToInt(dx)), std::llabs(TruncateToInt(dy)));
    // A segment never asks for more points than a whole primitive may have.
    steps_ = static_cast<int>(std::min<int64_t>(extent / 4, kMaxPrimitivePoints - 1));
    if (steps_ == 0) {
        steps_ = 1;
    }
}

int SplineSegment::PointCount() const {
    return steps_ + 1;
}

float SplineSegment::StepParameter(int step) const {
    return static_cast<float>((1.0 / steps_) * step);
}

POINT SplineSegment::PointAt(float startX, float startY, int step) const {
    if (step == 0) {
        return {TruncateToInt(startX), TruncateToInt(startY)};
    }
    const float t = StepParameter(step);
    const float h = static_cast<float>(double(t) * t * (3.0 - 2.0 * t));
    const float g0 = static_cast<float>((double(t) - 1.0) * t * (double(t) - 1.0));
    const float g1 = static_cast<float>(double(t) * t * (double(t) - 1.0));
    const double x = double(dx_) * h + startX + double(startTangentX_) * g0 + double(endTangentX_) * g1;
    const double y = double(dy_) * h + startY + double(startTangentY_) * g0 + double(endTangentY_) * g1;
    return {TruncateToInt(x), TruncateToInt(y)};
}

void SplineSegment::Emit(float startX, float startY, POINT* buffer, int* index) const {
    for (int i = 0; i <= steps_; ++i) {
        buffer[(*index)++] = PointAt(startX, startY, i);
    }
}

SplineSegment::Reach SplineSegment::RangeReach(float startX, float startY, int first, int last, double left,
                                               double top, double right, double bottom) const {
    // The emitted points lie on the cubic at float parameters between those of the range's ends,
    // so within the box of the Bezier control points of that piece, up to the float rounding of
    // the basis weights (2^-24 of each term, taken generously) and the truncation to a pixel.
    const double ta = StepParameter(first), tb = StepParameter(last), span = tb - ta;
    bool single = true; // every point of the range is one and the same
    auto axis = [&](double d, double start, double t0, double t1, int POINT::*coordinate, double low,
                    double high) {
        if (!std::isfinite(d) || !std::isfinite(start) || !std::isfinite(t0) || !std::isfinite(t1)) {
            // Inside a segment the basis weights keep their signs and never vanish, so an infinite
            // or undefined term gives every inner step the same saturated (or zero) coordinate.
            int lo = PointAt(startX, startY, first).*coordinate, hi = lo;
            for (int step : {first + 1, last}) {
                if (step <= last) {
                    const int v = PointAt(startX, startY, step).*coordinate;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            single = single && lo == hi;
            return hi >= low && lo <= high;
        }
        const double c3 = -2.0 * d + t0 + t1, c2 = 3.0 * d - 2.0 * t0 - t1, c1 = t0;
        auto at = [&](double t) { return ((c3 * t + c2) * t + c1) * t + start; };
        auto slope = [&](double t) { return (3.0 * c3 * t + 2.0 * c2) * t + c1; };
        const double p0 = at(ta), p3 = at(tb);
        const double p1 = p0 + slope(ta) * span / 3.0, p2 = p3 - slope(tb) * span / 3.0;
        const double rounding = 1e-6 * (std::fabs(d) + std::fabs(t0) + std::fabs(t1)) + 1e-12 * std::fabs(start);
        const double margin = 1.0 + rounding;
        const double least = std::min(std::min(p0, p1), std::min(p2, p3));
        const double most = std::max(std::max(p0, p1), std::max(p2, p3));
        // Truncation never decreases, so when the hull's ends before it truncate alike every point
        // does: a segment of a million steps that moves a pixel along this axis (the other one not
        // finite) is a few ranges of one pixel, not a million steps.
        single = single && TruncateToInt(least - rounding) == TruncateToInt(most + rounding);
        return most + margin >= low && least - margin <= high;
    };
    if (!axis(dx_, startX, startTangentX_, endTangentX_, &POINT::x, left, right) ||
        !axis(dy_, startY, startTangentY_, endTangentY_, &POINT::y, top, bottom)) {
        return Reach::Out;
    }
    return single ? Reach::OnePoint : Reach::Near;
}

void SplineSegment::VisitRange(float startX, float startY, int first, int last, double left, double top,
                               double right, double bottom, bool everyStep,
                               const std::function<void(int, int)>& visit,
                               const std::function<void(int, int)>* onePixel) const {
    const Reach reach = RangeReach(startX, startY, first, last, left, top, right, bottom);
    if (reach == Reach::Out) {
        return;
    }
    if (reach == Reach::OnePoint && last - first > 2 && everyStep && onePixel) {
        (*onePixel)(first, last);
        return;
    }
    if (reach == Reach::OnePoint && last - first > 2 && !everyStep) {
        // A million steps that all truncate to one pixel draw nothing between them: their ends
        // carry the lines that join the neighbouring steps.
        visit(first, first + 1);
        visit(last - 1, last);
        return;
    }
    if (last - first <= kLeafSteps) {
        visit(first, last);
        return;
    }
    const int middle = first + (last - first) / 2;
    VisitRange(startX, startY, first, middle, left, top, right, bottom, everyStep, visit, onePixel);
    VisitRange(startX, startY, middle, last, left, top, right, bottom, everyStep, visit, onePixel);
}

void SplineSegment::VisitStepsNear(float startX, float startY, double left, double top, double right,
                                   double bottom, const std::function<void(int, int)>& visit, bool everyStep,
                                   const std::function<void(int, int)>* onePixel) const {
    VisitRange(startX, startY, 0, steps_, left, top, right, bottom, everyStep, visit, onePixel);
}

float SplineSegment::ReachX() const {
    return static_cast<float>(4.0 / 27.0 *
                              (std::fabs(double(startTangentX_)) + std::fabs(double(endTangentX_))));
}

float SplineSegment::ReachY() const {
    return static_cast<float>(4.0 / 27.0 *
                              (std::fabs(double(startTangentY_)) + std::fabs(double(endTangentY_))));
}

SplineCurve::SplineCurve(const float* extraEnd, const CList<tagPOINTF>* points, int count) {
    auto keep = [this](float px, float py) {
        if (!x_.empty() && x_.back() == px && y_.back() == py) {
            return;
        }
        x_.push_back(px);
        y_.push_back(py);
    };
    if (points) {
        const int available = std::min(count, points->GetCount());
        POSITION pos = points->GetHeadPosition();
        for (int i = 0; i < available && pos; ++i) {
            const tagPOINTF& p = points->GetNext(pos);
            keep(p.x, p.y);
        }
    }
    if (extraEnd) {
        keep(extraEnd[0], extraEnd[1]);
    }
    n_ = static_cast<int>(x_.size());
}

void SplineCurve::Build() {
    const int n = n_;
    if (n < 2) {
        return;
    }
    dx_.assign(n, 0.0f);
    dy_.assign(n, 0.0f);
    ratio_.assign(n, 1.0f);
    sub_.assign(n, 0.0f);
    diag_.assign(n, 0.0f);
    super_.assign(n, 0.0f);
    tangentRhsX_.assign(n, 0.0f);
    tangentRhsY_.assign(n, 0.0f);
    coefX_.assign(n, 0.0f);
    coefY_.assign(n, 0.0f);

    for (int i = 0; i + 1 < n; ++i) {
        dx_[i] = static_cast<float>(double(x_[i + 1]) - x_[i]);
        dy_[i] = static_cast<float>(double(y_[i + 1]) - y_[i]);
    }
    auto chord = [this](int i) {
        return static_cast<float>(std::sqrt(double(dx_[i]) * dx_[i] + double(dy_[i]) * dy_[i]));
    };
    for (int i = 0; i + 2 < n; ++i) {
        ratio_[i] = static_cast<float>(double(chord(i)) / chord(i + 1));
    }
    ratio_[n - 2] = 1.0f;

    const std::vector<float>& r = ratio_;
    diag_[0] = 2.0f;
    super_[0] = r[0];
    tangentRhsX_[0] = static_cast<float>(3.0 * dx_[0]);
    tangentRhsY_[0] = static_cast<float>(3.0 * dy_[0]);
    for (int i = 1; i + 1 < n; ++i) {
        const double rp = r[i - 1];
        sub_[i] = 1.0f;
        diag_[i] = static_cast<float>(2.0 * rp * (rp + 1.0));
        super_[i] = static_cast<float>(rp * rp * r[i]);
        tangentRhsX_[i] = static_cast<float>(3.0 * (rp * rp * dx_[i] + dx_[i - 1]));
        tangentRhsY_[i] = static_cast<float>(3.0 * (rp * rp * dy_[i] + dy_[i - 1]));
    }
    sub_[n - 1] = 1.0f;
    diag_[n - 1] = static_cast<float>(2.0 * r[n - 2]);
    tangentRhsX_[n - 1] = static_cast<float>(3.0 * dx_[n - 2]);
    tangentRhsY_[n - 1] = static_cast<float>(3.0 * dy_[n - 2]);

    SolveTridiagonal(tangentRhsX_);
    SolveTridiagonal(tangentRhsY_);

    for (int i = 0; i + 1 < n; ++i) {
        coefX_[i] = static_cast<float>(double(r[i]) * tangentRhsX_[i + 1]);
        coefY_[i] = static_cast<float>(double(r[i]) * tangentRhsY_[i + 1]);
    }
    built_ = true;
}

void SplineCurve::SolveTridiagonal(std::vector<float>& rhs) const {
    const int n = n_;
    std::vector<float> v(n), next(n);
    for (int i = 0; i < n; ++i) {
        v[i] = static_cast<float>(double(rhs[i]) / diag_[i]);
    }
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep) {
        next[0] = static_cast<float>((double(rhs[0]) - double(super_[0]) * v[1]) / diag_[0]);
        for (int i = 1; i + 1 < n; ++i) {
            next[i] = static_cast<float>(
                (double(rhs[i]) - double(sub_[i]) * v[i - 1] - double(super_[i]) * v[i + 1]) / diag_[i]);
        }
        next[n - 1] =
            static_cast<float>((double(rhs[n - 1]) - double(sub_[n - 1]) * v[n - 2]) / diag_[n - 1]);
        v.swap(next);
    }
    rhs = v;
}

SplineSegment SplineCurve::SegmentAt(int i) const {
    SplineSegment segment;
    segment.Set(dx_[i], dy_[i], tangentRhsX_[i], tangentRhsY_[i], coefX_[i], coefY_[i]);
    return segment;
}

int SplineCurve::SegmentsWithinCap() const {
    if (!built_) {
        return 0;
    }
    int total = 0;
    int segments = 0;
    for (; segments + 1 < n_; ++segments) {
        const int count = SegmentAt(segments).PointCount();
        if (count > kMaxPrimitivePoints - total) {
            break;
        }
        total += count;
    }
    return segments;
}

int SplineCurve::CountPoints() const {
    int total = 0;
    const int segments = SegmentsWithinCap();
    for (int i = 0; i < segments; ++i) {
        total += SegmentAt(i).PointCount();
    }
    return total;
}

bool SplineCurve::EmittedBox(double* left, double* top, double* right, double* bottom) const {
    const int segments = SegmentsWithinCap();
    if (segments == 0) {
        return false;
    }
    double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (int i = 0; i < segments; ++i) {
        const SplineSegment s = SegmentAt(i);
        // Truncation to whole pixels moves a point by less than one.
        const double rx = double(s.ReachX()) + 1.0, ry = double(s.ReachY()) + 1.0;
        const double x0 = x_[i], x1 = double(x_[i]) + s.Dx(), y0 = y_[i], y1 = double(y_[i]) + s.Dy();
        l = std::min(l, std::min(x0, x1) - rx);
        r = std::max(r, std::max(x0, x1) + rx);
        t = std::min(t, std::min(y0, y1) - ry);
        b = std::max(b, std::max(y0, y1) + ry);
    }
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b)) {
        return false;
    }
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
    return true;
}

void SplineCurve::EmitPointRunsNear(double left, double top, double right, double bottom,
                                    const std::function<void(const std::vector<POINT>&)>& visit) const {
    EmitIndexedRunsNear(left, top, right, bottom, false,
                        [&](int64_t, const std::vector<POINT>& run, int64_t) { visit(run); });
}

void SplineCurve::EmitIndexedRunsNear(
    double left, double top, double right, double bottom, bool everyStep,
    const std::function<void(int64_t, const std::vector<POINT>&, int64_t)>& visit) const {
    const int segments = SegmentsWithinCap();
    RunCollector runs(visit);
    int64_t base = 0; // index of the segment's first point in the whole emission
    POINT previousEnd{};
    for (int i = 0; i < segments; ++i) {
        const SplineSegment s = SegmentAt(i);
        const POINT start = s.PointAt(x_[i], y_[i], 0);
        // Consecutive segments repeat the joint, and float chords may put the two copies a pixel
        // or more apart: the line between them is part of the curve too.
        if (i > 0 && std::max(previousEnd.x, start.x) >= left && std::min(previousEnd.x, start.x) <= right &&
            std::max(previousEnd.y, start.y) >= top && std::min(previousEnd.y, start.y) <= bottom) {
            runs.Add(base - 1, previousEnd);
            runs.Add(base, start);
        }
        const std::function<void(int, int)> onePixel = [&](int first, int last) {
            runs.AddRepeated(base + first, base + last, s.PointAt(x_[i], y_[i], first));
        };
        s.VisitStepsNear(
            x_[i], y_[i], left, top, right, bottom,
            [&](int first, int last) {
                for (int k = first; k <= last; ++k) {
                    runs.Add(base + k, s.PointAt(x_[i], y_[i], k));
                }
            },
            everyStep, &onePixel);
        previousEnd = s.PointAt(x_[i], y_[i], s.PointCount() - 1);
        base += s.PointCount();
    }
    runs.Flush();
}

void SplineCurve::EmitPoints(POINT* buffer, int* index) const {
    const int segments = SegmentsWithinCap();
    for (int i = 0; i < segments; ++i) {
        SegmentAt(i).Emit(x_[i], y_[i], buffer, index);
    }
}
