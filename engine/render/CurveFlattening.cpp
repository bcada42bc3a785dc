#include "engine/render/CurveFlattening.h"

#include "engine/render/EllipseWalk.h"
#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Where kept points go: the caller's list of float points, or only their integer positions for
// drawing, which truncates them anyway.
struct ListSink {
    CList<tagPOINTF>* out;
    void operator()(tagPOINTF p, int32_t, int32_t) const { out->AddTail(p); }
};
struct PositionSink {
    std::vector<POINT>* out;
    void operator()(tagPOINTF, int32_t x, int32_t y) const { out->push_back({x, y}); }
};
struct VisitSink {
    const std::function<void(POINT)>* visit;
    void operator()(tagPOINTF, int32_t x, int32_t y) const { (*visit)({x, y}); }
};

// Appends to the caller's sink, keeping only points that move to another integer position than the
// one appended last; the first point is always kept.
template <class Sink> class DistinctAppender {
public:
    explicit DistinctAppender(Sink out) : out_(out) {}

    // Whether a point within `error` of (x, y) in both axes would surely be dropped: it lies in the
    // pixel of the point appended last, away from the pixel's edges.
    bool SurelyRepeats(double x, double y, double error) const {
        // One branch for the four sides: which side a step leaves by is anybody's guess.
        return any_ & (x - error > lowX_) & (x + error < highX_) & (y - error > lowY_) & (y + error < highY_);
    }

    // Whether the truncations of every point within `error` of (x, y) are those of (x, y).
    static bool SurePixel(double x, double y, double error) {
        return TruncateToInt(x - error) == TruncateToInt(x + error) &&
               TruncateToInt(y - error) == TruncateToInt(y + error);
    }

    // The open intervals of the pixel appended last; false before the first point.
    bool Box(double* lowX, double* highX, double* lowY, double* highY) const {
        *lowX = lowX_;
        *highX = highX_;
        *lowY = lowY_;
        *highY = highY_;
        return any_;
    }

    // The state after a point at (x, y) was added, without adding it.
    void Seed(double x, double y) {
        const tagPOINTF p{static_cast<float>(x), static_cast<float>(y)};
        Remember(TruncateToInt(p.x), TruncateToInt(p.y));
    }

    // Out of line: the steps that only test SurelyRepeats come several times as often as a kept
    // point, and with this inlined their loop runs a third slower.
    [[gnu::noinline]] void Add(double x, double y) {
        const tagPOINTF p{static_cast<float>(x), static_cast<float>(y)};
        const int32_t ix = TruncateToInt(p.x);
        const int32_t iy = TruncateToInt(p.y);
        if (any_ && ix == lastX_ && iy == lastY_) {
            return;
        }
        out_(p, ix, iy);
        Remember(ix, iy);
    }

private:
    void Remember(int32_t ix, int32_t iy) {
        any_ = true;
        lastX_ = ix;
        lastY_ = iy;
        // The open interval of values that truncate to the same integer, or within it.
        auto interval = [](int32_t n, double* low, double* high) {
            *low = n > 0 ? double(n) : double(n) - 1.0;
            *high = n < 0 ? double(n) : double(n) + 1.0;
        };
        interval(ix, &lowX_, &highX_);
        interval(iy, &lowY_, &highY_);
    }

    Sink out_;
    bool any_ = false;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    double lowX_ = 0, highX_ = 0, lowY_ = 0, highY_ = 0;
};

} // namespace

// Larger circles take longer steps so that they do not produce points far below pixel spacing.
double ArcStepLength(double radius) {
    struct Band {
        double below;
        double length;
    };
    static constexpr Band bands[] = {{20, 1},    {100, 2},   {200, 4},   {500, 8},
                                     {1000, 10}, {2000, 15}, {3000, 20}, {4000, 30}};
    for (const Band& band : bands) {
        if (radius < band.below) {
            return band.length;
        }
    }
    return 120.0;
}

void AppendWithoutDuplicates(const CList<tagPOINTF>& from, CList<tagPOINTF>* to) {
    DistinctAppender appender(ListSink{to});
    for (POSITION pos = from.GetHeadPosition(); pos;) {
        const tagPOINTF& p = from.GetNext(pos);
        appender.Add(p.x, p.y);
    }
}

namespace {

bool everyArcStep = false;

// Steps a run takes at most, from one rotation each.
constexpr int kMaxRun = 64;

// An arc of no more steps than this is walked whole: finding its steps near a box would cost more
// than the steps it leaves out.
constexpr int kFewSteps = 16;

} // namespace

bool ArcSteps::Make(float centreX, float centreY, float radius, float startAngle, float endAngle) {
    if (!AllFinite({centreX, centreY, radius, startAngle, endAngle})) {
        return false;
    }
    start = startAngle;
    double end = endAngle;
    if (end <= start) {
        end += 2.0 * PI;
    }
    const double circumference = 2.0 * PI * radius;
    // Radii are distances; a negative one comes only from a damaged record and draws nothing either.
    if (!(circumference > 0.0)) {
        return false;
    }
    step = ArcStepLength(radius) / circumference;
    sweep = end - start;
    steps = std::min(TruncateToInt(sweep / step), kMaxPrimitivePoints / 2 - 1) + 1;
    return true;
}

namespace {

// Steps first to last (inclusive) of the walk, appended as the whole walk appends them there: the
// duplicate removal starts from the point the step before ended on, as it would have. With fromSeed
// that point itself comes first, a pixel the whole walk holds there: an outline joined from runs
// then keeps the arc's end even where its last step stays in one pixel.
template <class Sink>
void SampleArcSteps(float centreX, float centreY, float radius, const ArcSteps& grid, int first, int last,
                    bool pixelsOnly, Sink out, bool fromSeed = false) {
    const double start = grid.start, sweep = grid.sweep, step = grid.step;
    const double end = start + sweep;
    const int steps = grid.steps;
    DistinctAppender appender(out);
    // Each step repeats the point the step before ended on, which the duplicate removal drops: it
    // is computed again only when its angle as a float differs. Most other points fall in the pixel
    // of the point kept last and are dropped too; a point is computed with the float sine and
    // cosine all points come from only when an estimate (a rotation in double, corrected for the
    // angle's float rounding) cannot tell that it stays in that pixel. The result is the same.
    const double r = radius;
    // Beyond a few turns the float rounding of the angles is too coarse for the estimate.
    const bool estimable = std::fabs(start) <= 64.0 && std::fabs(end) <= 64.0;
    // The float sine and cosine are within a unit in their last place of the true ones, the float
    // point within half a unit of its own: one bound for every point of the arc.
    const double error =
        (2.0 * std::fabs(r) + std::max(std::fabs(double(centreX)), std::fabs(double(centreY)))) * 2e-7 + 1e-9;
    const double rotateCos = std::cos(step), rotateSin = std::sin(step);
    bool anyPoint = false;
    float lastAngle = 0.0f;
    auto exact = [&](float a) {
        return std::pair<double, double>{centreX + double(radius) * std::cos(a),
                                         centreY - double(radius) * std::sin(a)};
    };
    if (first > 0) {
        const float a = static_cast<float>(start + (first - 1) * step + step);
        const auto [x, y] = exact(a);
        if (fromSeed) {
            appender.Add(x, y);
        } else {
            appender.Seed(x, y);
        }
        anyPoint = true;
        lastAngle = a;
    }
    auto pointAt = [&](double angle, double cosAngle, double sinAngle, bool estimated) {
        const float a = static_cast<float>(angle);
        if (anyPoint && a == lastAngle) {
            return;
        }
        anyPoint = true;
        lastAngle = a;
        if (estimated && estimable) {
            const double off = double(a) - angle;
            const double x = centreX + r * (cosAngle - sinAngle * off);
            const double y = centreY - r * (sinAngle + cosAngle * off);
            if (appender.SurelyRepeats(x, y, error)) {
                return;
            }
            if (pixelsOnly && decltype(appender)::SurePixel(x, y, error)) {
                appender.Add(x, y);
                return;
            }
        }
        const auto [x, y] = exact(a);
        appender.Add(x, y);
    };
    // Steps go in pairs: the second takes its rotation from the first, so that each pair waits on
    // one rotation only.
    const double rotate2Cos = std::cos(2.0 * step), rotate2Sin = std::sin(2.0 * step);
    auto stepAt = [&](int i, double fromCos, double fromSin, double toCos, double toSin) {
        const double from = start + i * step;
        const bool lastStep = i == steps - 1;
        const double length = lastStep ? sweep - i * step : step;
        pointAt(from, fromCos, fromSin, true);
        pointAt(from + length, toCos, toSin, !lastStep);
    };
    // Rotations by 1 to kMaxRun steps from one point, each on its own so that a run's tests do not
    // wait on each other.
    // Made as far as the runs reach, which in a small circle's walk is a few steps.
    double runCos[kMaxRun + 1], runSin[kMaxRun + 1];
    runCos[0] = 1.0;
    runSin[0] = 0.0;
    runCos[1] = rotateCos;
    runSin[1] = rotateSin;
    int rotationsMade = 1;
    auto makeRotations = [&](int k) {
        for (; rotationsMade < k; ++rotationsMade) {
            const int n = rotationsMade + 1;
            runCos[n] = runCos[n - 1] * rotateCos - runSin[n - 1] * rotateSin;
            runSin[n] = runSin[n - 1] * rotateCos + runCos[n - 1] * rotateSin;
        }
    };
    // A run tests the points at the steps' exact angles: the float angles stand off them by half a
    // unit in the last place of the largest angle (doubled here) times the radius, and the
    // rotations drift a little between restarts.
    const double runMargin =
        error + std::fabs(r) * (std::max(std::fabs(start), std::fabs(end)) * std::ldexp(1.0, -23) + 1e-10);
    // How many steps from the one at (c, s) on end inside the pixel kept last, away from its edges
    // by the margin (the step by step walk drops their points), or, leaving it, where every point
    // within the margin truncates alike (the walk keeps that pixel, which is all drawing takes). A
    // point has been kept before any run.
    auto repeatingRun = [&](int limit, double c, double s) {
        double lowX, highX, lowY, highY;
        auto shrunkBox = [&] {
            appender.Box(&lowX, &highX, &lowY, &highY);
            lowX += runMargin;
            highX -= runMargin;
            lowY += runMargin;
            highY -= runMargin;
        };
        shrunkBox();
        auto inside = [&](double x, double y) { return (x > lowX) & (x < highX) & (y > lowY) & (y < highY); };
        if (!inside(centreX + r * c, centreY - r * s)) {
            return 0;
        }
        const double rc = r * c, rs = r * s;
        int j = 0;
        while (j < limit) {
            if (j + 1 > rotationsMade) {
                makeRotations(j + 1);
            }
            const double x = centreX + (rc * runCos[j + 1] - rs * runSin[j + 1]);
            const double y = centreY - (rs * runCos[j + 1] + rc * runSin[j + 1]);
            if (!inside(x, y)) {
                if (!pixelsOnly || !decltype(appender)::SurePixel(x, y, runMargin)) {
                    break;
                }
                // The step is done: its start was in the old pixel, its end keeps the new one.
                appender.Add(x, y);
                shrunkBox();
            }
            ++j;
        }
        return j;
    };
    const bool runs = estimable && !everyArcStep;
    // Runs end within the steps asked for, and before the walk's last step, whose length is its own.
    const int runEnd = std::min(last + 1, steps - 1);
    double c = 0.0, s = 0.0;
    int restart = first;
    for (int i = first; i <= last;) {
        if (i >= restart) {
            // The rotation drifts by rounding; it starts again from exact values now and then.
            c = std::cos(start + i * step);
            s = std::sin(start + i * step);
            restart = first + ((i - first) / 256 + 1) * 256;
        }
        if (runs && anyPoint) {
            const int limit = std::min({kMaxRun, runEnd - i, restart - i});
            if (const int run = repeatingRun(limit, c, s); run > 0) {
                const double runEndCos = c * runCos[run] - s * runSin[run];
                s = s * runCos[run] + c * runSin[run];
                c = runEndCos;
                lastAngle = static_cast<float>(start + (i + run - 1) * step + step);
                i += run;
                if (run == limit) {
                    continue;
                }
                // The step the run stopped before needs the whole test: on its own, then runs again.
                const double c1 = c * rotateCos - s * rotateSin, s1 = s * rotateCos + c * rotateSin;
                stepAt(i, c, s, c1, s1);
                c = c1;
                s = s1;
                ++i;
                continue;
            }
        }
        const double c1 = c * rotateCos - s * rotateSin, s1 = s * rotateCos + c * rotateSin;
        const double c2 = c * rotate2Cos - s * rotate2Sin, s2 = s * rotate2Cos + c * rotate2Sin;
        stepAt(i, c, s, c1, s1);
        if (i + 1 <= last) {
            stepAt(i + 1, c1, s1, c2, s2);
        }
        c = c2;
        s = s2;
        i += 2;
    }
}

template <class Sink>
bool SampleArc(float centreX, float centreY, float radius, float startAngle, float endAngle, bool pixelsOnly,
               Sink out) {
    ArcSteps grid;
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    SampleArcSteps(centreX, centreY, radius, grid, 0, grid.steps - 1, pixelsOnly, out);
    return true;
}

// Room for about the pixels an arc of this radius passes over these steps, so that a list of its
// positions rarely grows on the way.
size_t ExpectedPositions(float radius, double sweep) {
    const double expected = 1.5 * std::fabs(double(radius)) * std::max(sweep, 0.0) + 16.0;
    return std::isfinite(expected) ? size_t(TruncateToInt(std::min(expected, 65536.0))) : 0;
}

// The arc angles (anticlockwise, x = cx + r cos a, y = cy - r sin a) at which the circle lies in the
// box, as closed intervals within [0, 2 PI]: the circle crosses the box's edge lines only at the
// angles found here, so between two of them it is wholly in or wholly out.
// The angles go to `in`, emptied first; `cuts` is room for the work, kept by the caller.
void CircleAnglesInBox(double cx, double cy, double r, double left, double top, double right, double bottom,
                       std::vector<double>* cutsRoom, std::vector<std::pair<double, double>>* in) {
    const double turn = 2.0 * PI;
    std::vector<double>& cuts = *cutsRoom;
    cuts.assign({0.0, turn});
    in->clear();
    auto norm = [&](double a) { return a < 0.0 ? a + turn : a; };
    for (const double x : {left, right}) {
        const double v = (x - cx) / r;
        if (v >= -1.0 && v <= 1.0) {
            const double a = std::acos(v);
            cuts.push_back(a);
            cuts.push_back(norm(-a));
        }
    }
    for (const double y : {top, bottom}) {
        const double v = (cy - y) / r;
        if (v >= -1.0 && v <= 1.0) {
            const double a = std::asin(v);
            cuts.push_back(norm(a));
            cuts.push_back(norm(PI - a));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    auto inside = [&](double a) {
        const double x = cx + r * std::cos(a), y = cy - r * std::sin(a);
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        // Between two cuts the circle is wholly in or out, as its middle is. A cut is kept on its own
        // too, for a circle that only touches the box there: it is not the interval after it, which a
        // cut on the box's edge would otherwise bring in whole.
        if (inside((cuts[k] + cuts[k + 1]) / 2.0)) {
            in->emplace_back(cuts[k], cuts[k + 1]);
        } else if (inside(cuts[k])) {
            in->emplace_back(cuts[k], cuts[k]);
        }
    }
}

// The runs of the walk's steps whose points come near the box, as (first, last) in order; see
// ArcToPixelPointRuns.
template <class Run>
void ForEachStepRunNear(float centreX, float centreY, float radius, const ArcSteps& grid, double left, double top,
                        double right, double bottom, bool keepEnds, Run run) {
    // An end more than a turn before the start: the whole walk has no steps, and so no runs.
    if (grid.steps < 1) {
        return;
    }
    // Few steps, or angles too far out for the grid's arithmetic: the whole walk, as one run.
    const bool bounded = std::fabs(grid.start) <= 64.0 && std::fabs(grid.start + grid.sweep) <= 64.0 &&
                         std::isfinite(left + top + right + bottom) && grid.steps > kFewSteps;
    // A chord dips below the circle by less than a step; its points are a pixel from the exact ones.
    const double reach = ArcStepLength(radius) + 2.0;
    // A circle whose box stays off the box, as most of those drawn beside a strip do, has no step
    // near it: only the ends, when asked for.
    const double around = double(radius) + reach + 1.0;
    if (centreX + around < left || centreX - around > right || centreY + around < top ||
        centreY - around > bottom) {
        if (keepEnds && grid.steps <= 2) {
            run(0, grid.steps - 1);
        } else if (keepEnds) {
            run(0, 0);
            run(grid.steps - 1, grid.steps - 1);
        }
        return;
    }
    // A circle well inside the box, as most of a drawing's are, is near it at every step: the cuts
    // below would find one run of the whole walk, at the cost of a few allocations an arc.
    const double outer = double(radius) + reach + 1.0;
    const bool inside = centreX - outer > left && centreX + outer < right && centreY - outer > top &&
                        centreY + outer < bottom;
    if (!bounded || inside) {
        run(0, grid.steps - 1);
        return;
    }
    // Every arc near a strip comes here: the room for the work is kept, not made for each.
    thread_local std::vector<double> cuts;
    thread_local std::vector<std::pair<double, double>> angles;
    thread_local std::vector<std::pair<int, int>> ranges;
    ranges.clear();
    CircleAnglesInBox(centreX, centreY, radius, left - reach, top - reach, right + reach, bottom + reach, &cuts,
                      &angles);
    for (const auto& [from, to] : angles) {
        // The walk's angles lie within 64 of 0 here, so a few turns cover them.
        const int lowest = TruncateToInt(std::floor(grid.start / (2.0 * PI))) - 1;
        const int highest = TruncateToInt(std::ceil((grid.start + grid.sweep) / (2.0 * PI))) + 1;
        for (int turn = lowest; turn <= highest; ++turn) {
            const double a = from + turn * 2.0 * PI - grid.start, b = to + turn * 2.0 * PI - grid.start;
            if (b < -grid.step || a > grid.sweep + grid.step) {
                continue;
            }
            ranges.emplace_back(ArcStepNear(a, grid.step, grid.steps, -2), ArcStepNear(b, grid.step, grid.steps, 2));
        }
    }
    if (keepEnds) {
        ranges.emplace_back(0, 0);
        ranges.emplace_back(grid.steps - 1, grid.steps - 1);
    }
    std::sort(ranges.begin(), ranges.end());
    // The runs' visitors may draw other arcs: this walk holds the kept room until it is done.
    std::vector<std::pair<int, int>> held;
    held.swap(ranges);
    ForEachMergedStepRange(held, run);
    ranges.swap(held);
}

} // namespace

bool ArcToPoints(float centreX, float centreY, float radius, float startAngle, float endAngle,
                 CList<tagPOINTF>* out) {
    return SampleArc(centreX, centreY, radius, startAngle, endAngle, false, ListSink{out});
}

bool ArcToPixelPoints(float centreX, float centreY, float radius, float startAngle, float endAngle,
                      CList<tagPOINTF>* out) {
    return SampleArc(centreX, centreY, radius, startAngle, endAngle, true, ListSink{out});
}

void SetEveryArcStepComputed(bool on) {
    everyArcStep = on;
}

bool ArcToPixelPositions(float centreX, float centreY, float radius, float startAngle, float endAngle,
                         std::vector<POINT>* out) {
    const double sweep =
        endAngle > startAngle ? double(endAngle) - startAngle : double(endAngle) - startAngle + 2.0 * PI;
    out->reserve(out->size() + ExpectedPositions(radius, sweep));
    return SampleArc(centreX, centreY, radius, startAngle, endAngle, true, PositionSink{out});
}

bool ArcToPixelPositionsVisit(float centreX, float centreY, float radius, float startAngle, float endAngle,
                              const std::function<void(POINT)>& visit) {
    return SampleArc(centreX, centreY, radius, startAngle, endAngle, true, VisitSink{&visit});
}

bool ArcStepGridOf(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   ArcStepGrid* grid) {
    ArcSteps steps;
    if (!steps.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    *grid = {steps.start, steps.sweep, steps.step, steps.steps};
    return true;
}

void ArcStepPositions(float centreX, float centreY, float radius, const ArcStepGrid& grid, int first,
                      int last, const std::function<void(POINT)>& visit) {
    const ArcSteps steps{grid.start, grid.sweep, grid.step, grid.steps};
    SampleArcSteps(centreX, centreY, radius, steps, first, last, true, VisitSink{&visit});
}

void ForEachArcStepRangeNear(float centreX, float centreY, float radius, const ArcStepGrid& grid, double left,
                             double top, double right, double bottom,
                             const std::function<void(int first, int last)>& range) {
    const ArcSteps steps{grid.start, grid.sweep, grid.step, grid.steps};
    ForEachStepRunNear(centreX, centreY, radius, steps, left, top, right, bottom, false, range);
}

POINT ArcStepEndPosition(float centreX, float centreY, float radius, const ArcStepGrid& grid, int i) {
    const double from = grid.start + i * grid.step;
    const double angle = i < 0                 ? grid.start
                         : i == grid.steps - 1 ? from + (grid.sweep - i * grid.step)
                                               : from + grid.step;
    const float a = static_cast<float>(angle);
    // As the walk's exact points and its duplicate removal make it.
    const tagPOINTF p{static_cast<float>(centreX + double(radius) * std::cos(a)),
                      static_cast<float>(centreY - double(radius) * std::sin(a))};
    return {TruncateToInt(p.x), TruncateToInt(p.y)};
}

int ArcStepNear(double fromStart, double step, int steps, int margin) {
    const double at = std::floor(fromStart / step) + margin;
    return TruncateToInt(std::clamp(at, 0.0, double(steps - 1)));
}

bool ArcToPixelPointRuns(float centreX, float centreY, float radius, float startAngle, float endAngle,
                         double left, double top, double right, double bottom, bool keepEnds,
                         const std::function<void(const CList<tagPOINTF>&)>& visit) {
    ArcSteps grid;
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    ForEachStepRunNear(centreX, centreY, radius, grid, left, top, right, bottom, keepEnds, [&](int first, int last) {
        CList<tagPOINTF> run;
        SampleArcSteps(centreX, centreY, radius, grid, first, last, true, ListSink{&run}, keepEnds);
        visit(run);
    });
    return true;
}

bool ArcToPixelPositionRunsKeepingEnds(float centreX, float centreY, float radius, float startAngle,
                                       float endAngle, double left, double top, double right, double bottom,
                                       std::vector<POINT>* out, std::vector<size_t>* runStarts) {
    ArcSteps grid;
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    ForEachStepRunNear(centreX, centreY, radius, grid, left, top, right, bottom, true, [&](int first, int last) {
        if (runStarts) {
            runStarts->push_back(out->size());
        }
        out->reserve(out->size() + ExpectedPositions(radius, (last - first + 1) * grid.step));
        SampleArcSteps(centreX, centreY, radius, grid, first, last, true, PositionSink{out}, true);
    });
    return true;
}

bool ArcToPixelPositionRuns(float centreX, float centreY, float radius, float startAngle, float endAngle,
                            double left, double top, double right, double bottom,
                            const std::function<void(const std::vector<POINT>&)>& visit) {
    ArcSteps grid;
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    std::vector<POINT> run;
    ForEachStepRunNear(centreX, centreY, radius, grid, left, top, right, bottom, false, [&](int first, int last) {
        run.clear();
        run.reserve(ExpectedPositions(radius, (last - first + 1) * grid.step));
        SampleArcSteps(centreX, centreY, radius, grid, first, last, true, PositionSink{&run});
        visit(run);
    });
    return true;
}

namespace {

// Where a walk's steps are finer than the float angles they round to, as those of a huge circle
// are, its points are those of every float angle from its first step's to its last's: each of
// them once, to `each`, in place of some steps each. False, with nothing visited, where that
// cannot be sure or would not save much.
template <class Each> bool EveryFloatAngle(double start, double step, int steps, Each each) {
    // The double sums that make a step's angles stray from start + i step by less than this.
    const double drift = (std::fabs(start) + std::fabs(step) * steps + 1.0) * 1e-14;
    const double lastAngle = start + (steps - 1) * step;
    const float low = static_cast<float>(start), high = static_cast<float>(lastAngle);
    // A step's second angle, from the step before, must round within the same floats.
    if (static_cast<float>(start - drift) != low || static_cast<float>(lastAngle + drift) != high ||
        !(low > 0.0f || high < 0.0f)) {
        return false;
    }
    // Float angles are most closely spaced at the end nearer 0; a step shorter than that spacing
    // cannot pass over a float angle.
    const float nearer = low > 0.0f ? low : high;
    const double spacing = std::fabs(double(nearer) - double(std::nextafter(nearer, 0.0f)));
    auto ordinal = [](float f) {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return int64_t{bits & 0x7FFFFFFF};
    };
    const int64_t count = std::abs(ordinal(high) - ordinal(low)) + 1;
    if (!(step + 2.0 * drift < spacing) || count * 8 > steps) {
        return false;
    }
    for (float a = low;; a = std::nextafter(a, high)) {
        each(a);
        if (a == high) {
            return true;
        }
    }
}

} // namespace

bool ArcPositionBox(float centreX, float centreY, float radius, float startAngle, float endAngle, RECT* box) {
    ArcSteps grid;
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    const double start = grid.start, step = grid.step, end = grid.start + grid.sweep;
    const int steps = grid.steps;
    // An end more than a turn before the start gives no steps, and no points.
    if (steps < 1) {
        return true;
    }
    const double r = radius;
    // Every coordinate is the walk's own: the float point at a float angle.
    auto coordinate = [&](int axis, float a) {
        return axis == 0 ? static_cast<float>(centreX + r * std::cos(a)) : static_cast<float>(centreY - r * std::sin(a));
    };
    // The smallest x and y, then the largest, starting from the last point, which ends the sweep in
    // the walk's own arithmetic.
    const float lastAngle = static_cast<float>(start + (steps - 1) * step + (grid.sweep - (steps - 1) * step));
    float extreme[4] = {coordinate(0, lastAngle), coordinate(1, lastAngle), coordinate(0, lastAngle),
                        coordinate(1, lastAngle)};
    auto finish = [&] {
        // The walk drops a point only where its position repeats one kept, and truncation keeps order.
        box->left = std::min<LONG>(box->left, TruncateToInt(extreme[0]));
        box->top = std::min<LONG>(box->top, TruncateToInt(extreme[1]));
        box->right = std::max<LONG>(box->right, TruncateToInt(extreme[2]));
        box->bottom = std::max<LONG>(box->bottom, TruncateToInt(extreme[3]));
        return true;
    };
    // Step i's points lie at float(start + i step) and, from the step before, float(start + (i - 1)
    // step + step): each within half a float unit of the largest angle from the step's exact angle.
    // The float sine or cosine, and the float coordinate, each add at most a float unit more.
    const double angleError = std::max(std::fabs(start), std::fabs(end)) * std::ldexp(1.0, -23) + 1e-12;
    const double unit = std::ldexp(1.0, -22);
    const double slack[2] = {r * (angleError + unit) + (std::fabs(double(centreX)) + r) * unit + 1e-30,
                             r * (angleError + unit) + (std::fabs(double(centreY)) + r) * unit + 1e-30};
    // Steps a walk from a peak takes before the circle falls by more than the slack on both sides.
    const double reach = std::sqrt(8.0 * std::max(slack[0], slack[1]) / r) / step + 2.0;
    // Beyond a few turns the float angles stray too far from the steps' for that bound; and where the
    // walks from the peaks would cover most steps anyway, the whole walk is cheaper.
    if (!(std::fabs(start) <= 64.0 && std::fabs(end) <= 64.0) || !(reach * 32.0 < double(steps))) {
        if (EveryFloatAngle(start, step, steps, [&](float a) {
                for (int k = 0; k < 4; ++k) {
                    const float v = coordinate(k % 2, a);
                    extreme[k] = k < 2 ? std::min(extreme[k], v) : std::max(extreme[k], v);
                }
            })) {
            return finish();
        }
        // Both angles of every step, each as the walk rounds it; one seen just before adds nothing.
        float previous = 0.0f;
        bool any = false;
        auto take = [&](float a) {
            if (any && a == previous) {
                return;
            }
            any = true;
            previous = a;
            const float x = coordinate(0, a), y = coordinate(1, a);
            extreme[0] = std::min(extreme[0], x);
            extreme[1] = std::min(extreme[1], y);
            extreme[2] = std::max(extreme[2], x);
            extreme[3] = std::max(extreme[3], y);
        };
        for (int i = 0; i < steps; ++i) {
            if (i > 0) {
                take(static_cast<float>(start + (i - 1) * step + step));
            }
            take(static_cast<float>(start + i * step));
        }
        return finish();
    }
    // Direction k wants the coordinate's least (k < 2) or greatest value: sign * coordinate is the
    // sign times the centre's plus r * cos(angle - peak) along the exact circle.
    struct Direction {
        int axis;
        double sign;
        double peak;
    };
    static constexpr Direction directions[4] = {{0, -1.0, PI}, {1, -1.0, 0.5 * PI}, {0, 1.0, 0.0},
                                                {1, 1.0, 1.5 * PI}};
    std::vector<int> anchors;
    for (int k = 0; k < 4; ++k) {
        const Direction& d = directions[k];
        const double centre = d.sign * (d.axis == 0 ? centreX : centreY);
        double best = d.sign * extreme[k];
        auto take = [&](float a) { best = std::max(best, d.sign * coordinate(d.axis, a)); };
        // Along the exact circle the value falls from each peak to the next trough, so a walk from the
        // steps about a peak, or from an end of the walk, that comes to a step whose exact value lies
        // more than the slack below the best found has nothing better beyond it before a trough; past
        // the trough the value rises to another peak or end, whose own walk comes down to there.
        auto walk = [&](int from, int direction) {
            for (int i = from; i >= 0 && i < steps; i += direction) {
                if (centre + r * std::cos(start + i * step - d.peak) + slack[d.axis] < best) {
                    return;
                }
                const float a = static_cast<float>(start + i * step);
                take(a);
                if (i > 0) {
                    if (const float b = static_cast<float>(start + (i - 1) * step + step); b != a) {
                        take(b);
                    }
                }
            }
        };
        anchors.clear();
        const int lowest = TruncateToInt(std::floor((start - d.peak) / (2.0 * PI))) - 1;
        const int highest = TruncateToInt(std::ceil((end - d.peak) / (2.0 * PI))) + 1;
        for (int turn = lowest; turn <= highest; ++turn) {
            const double at = d.peak + turn * 2.0 * PI - start;
            if (at >= -step && at <= grid.sweep + step) {
                const int i = ArcStepNear(at, step, steps, 0);
                anchors.push_back(i);
                anchors.push_back(std::min(i + 1, steps - 1));
            }
        }
        // The peaks first: their best lets the walks from the ends stop at once.
        anchors.push_back(0);
        anchors.push_back(steps - 1);
        for (const int i : anchors) {
            walk(i, -1);
            walk(i, 1);
        }
        extreme[k] = static_cast<float>(d.sign * best);
    }
    return finish();
}

bool ArcEndsPositionBox(float centreX, float centreY, float radius, float startAngle, float endAngle, RECT* box) {
    ArcSteps grid;
    if (!grid.Make(centreX, centreY, radius, startAngle, endAngle)) {
        return false;
    }
    if (grid.steps < 1) {
        return true;
    }
    const double lastFrom = grid.start + (grid.steps - 1) * grid.step;
    for (const double angle : {grid.start, lastFrom, lastFrom + (grid.sweep - (grid.steps - 1) * grid.step)}) {
        const float a = static_cast<float>(angle);
        const int32_t x = TruncateToInt(static_cast<float>(centreX + double(radius) * std::cos(a)));
        const int32_t y = TruncateToInt(static_cast<float>(centreY - double(radius) * std::sin(a)));
        box->left = std::min<LONG>(box->left, x);
        box->top = std::min<LONG>(box->top, y);
        box->right = std::max<LONG>(box->right, x);
        box->bottom = std::max<LONG>(box->bottom, y);
    }
    return true;
}

void FlattenArc(float centreX, float centreY, float radius, float startAngle, float endAngle,
                CList<tagPOINTF>* out) {
    ArcToPoints(centreX, centreY, radius, startAngle, endAngle, out);
}

// Small ellipses rely on the duplicate removal.
bool EllipseToPoints(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                     CList<tagPOINTF>* out, float parameterStep) {
    const std::optional<EllipseWalk> walk = EllipseWalk::Of(x0, y0, x1, y1, x2, y2, full);
    if (!walk || !(parameterStep > 0.0f)) {
        return false;
    }
    DistinctAppender appender(ListSink{out});
    walk->ForEachParameter(parameterStep, [&](float t) {
        double x = 0, y = 0;
        walk->At(t, &x, &y);
        appender.Add(x, y);
    });
    return true;
}

void FlattenEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                    CList<tagPOINTF>* out) {
    EllipseToPoints(x0, y0, x1, y1, x2, y2, full, out);
}

void FlattenBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                   CList<tagPOINTF>* out) {
    CList<tagPOINTF> scratch;
    SubdivideBezier(x0, y0, x1, y1, x2, y2, x3, y3, &scratch);
    AppendWithoutDuplicates(scratch, out);
}

void FlattenRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                            float radius2Y, uint8_t subtype, int32_t rayCount, CList<tagPOINTF>* out) {
    if (rayCount < 1 || subtype > 5 ||
        !AllFinite({centreX, centreY, radius1X, radius1Y, radius2X, radius2Y})) {
        return;
    }
    // Records hold the count in one byte; a larger one can only come from a damaged caller.
    const int n = std::min(rayCount, kMaxPrimitivePoints / 4);
    const bool twoRadii = subtype == 2 || subtype == 4 || subtype == 5;
    const double outer = PointDistance(centreX, centreY, radius1X, radius1Y);
    const double inner = twoRadii ? PointDistance(centreX, centreY, radius2X, radius2Y) : 0.0;
    // The direction angle of the first radius point is used as an arc angle: the first ray points at
    // its mirror image in the horizontal through the centre.
    const float first = VectorAngle(centreX, centreY, radius1X, radius1Y);
    const float step = static_cast<float>(2.0 * PI / n);
    auto at = [&](int i, double radius) {
        const float angle = static_cast<float>(first + double(i) * step);
        return tagPOINTF{static_cast<float>(centreX + radius * std::cos(angle)),
                         static_cast<float>(centreY - radius * std::sin(angle))};
    };
    auto O = [&](int i) { return at(i, outer); };
    auto I = [&](int i) { return at(i, inner); };
    auto pair = [out](tagPOINTF a, tagPOINTF b) {
        out->AddTail(a);
        out->AddTail(b);
    };
    const tagPOINTF centre{centreX, centreY};

    switch (subtype) {
    case 0:
    case 1:
        for (int i = 0; i < n; ++i) {
            pair(centre, O(i));
        }
        break;
    case 2:
        for (int i = 0; i < n; ++i) {
            pair(O(i), I(i));
        }
        break;
    case 3:
    case 4: {
        auto vertex = [&](int i) { return (subtype == 4 && i % 2 == 1) ? I(i) : O(i); };
        for (int i = 0; i + 1 < n; ++i) {
            pair(vertex(i), vertex(i + 1));
        }
        pair(vertex(n - 1), vertex(0));
        break;
    }
    case 5: {
        pair(O(0), I(0));
        tagPOINTF current = O(0);
        bool outerNext = true;
        for (int i = 1; i < n; ++i) {
            const tagPOINTF reach = outerNext ? O(i) : I(i);
            const tagPOINTF across = outerNext ? I(i) : O(i);
            pair(current, reach);
            pair(reach, across);
            current = across;
            outerNext = !outerNext;
        }
        pair(current, I(0));
        break;
    }
    }
}
