#include "engine/render/ArcPatternCount.h"

#include "engine/render/CurveFlattening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The true quarter turn's half: where the circle's lines change their longer axis or turn back.
const double kEighthTurn = std::atan(1.0);

// Stretches this short are walked: their count is not worth the two points it takes. A walk that
// leaves out the inside of a box walks little else, and counts down to a few steps.
constexpr int kLeafSteps = 32;
constexpr int kLeafStepsLeavingOutInside = 2;
// Steps walked on either side of an eighth of a turn, which no counted stretch may contain.
constexpr int kWindowSteps = 2;
// An arc whose arithmetic is coarser than a pixel is walked whole up to this many steps, and beyond
// them counted from the ends of its stretches away from the box.
constexpr int kStepsCountedFromEnds = 4096;

class ArcCounter {
public:
    ArcCounter(float centreX, float centreY, float radius, const ArcStepGrid& grid, double left, double top,
               double right, double bottom, const std::function<void(POINT)>& position,
               const std::function<void(POINT, int64_t)>& skip, bool skipInside = false)
        : cx_(centreX), cy_(centreY), r_(radius), grid_(grid), left_(left), top_(top), right_(right),
          bottom_(bottom), position_(position), skip_(skip), skipInside_(skipInside) {}

    // Whether the bounds below hold for this arc: angles near enough to 0 for their float rounding
    // to stay well under a step, and steps long enough against the errors of a position.
    bool Countable() {
        const double end = grid_.start + grid_.sweep;
        if (!(std::fabs(grid_.start) <= 64.0 && std::fabs(end) <= 64.0) || grid_.steps < 8 * kLeafSteps) {
            return false;
        }
        // Every float angle of the walk lies within half of this of the double it rounds.
        angleUlp_ = std::max(std::fabs(grid_.start), std::fabs(end)) * std::ldexp(1.0, -23);
        if (!(grid_.step > 4.0 * angleUlp_)) {
            return false;
        }
        // The truncations of two points differ from the points' own difference by less than two
        // (one across zero, whose bin is two wide).
        const double r = std::fabs(double(r_));
        const double pointError = PointError();
        pairError_ = 2.0 + 2.0 * pointError;
        margin_ = 2.0 * (1.0 + pointError) + 1.0;
        // Two consecutive float angles of the walk are at least a step less one unit apart.
        chord_ = 2.0 * r * std::sin((grid_.step - angleUlp_) / 2.0);
        return chord_ > 2.0 * pairError_;
    }

    // Whether the walk's own arithmetic is coarser than a pixel: its float angles nearly as far
    // apart as its steps, or its positions straying by a pixel or more. Only radii of millions of
    // pixels are; a smaller arc that the count cannot be sure of has steps too short for it.
    bool BeyondPixelPrecision() const {
        const double end = grid_.start + grid_.sweep;
        if (!(std::fabs(grid_.start) <= 64.0 && std::fabs(end) <= 64.0)) {
            return false;
        }
        const double angleUlp = std::max(std::fabs(grid_.start), std::fabs(end)) * std::ldexp(1.0, -23);
        return !(grid_.step > 4.0 * angleUlp) || PointError() >= 1.0;
    }

    // How far a position may stray: a position truncates a float point, the float sine or cosine
    // within a unit in its last place, the float coordinate within half of one.
    double PointError() const {
        const double r = std::fabs(double(r_));
        return r * 2.4e-7 + (std::max(std::fabs(double(cx_)), std::fabs(double(cy_))) + r) * 1.2e-7 + 1e-6;
    }

    void Walk() {
        const int steps = grid_.steps;
        // A step's first point is the one the step before ended on, unless the two double angles
        // round to different floats: there the walk may step back, and is walked.
        for (int i = 1; i < steps; ++i) {
            const float ended = static_cast<float>(grid_.start + (i - 1) * grid_.step + grid_.step);
            if (ended != static_cast<float>(grid_.start + i * grid_.step)) {
                wobbles_.push_back(i);
            }
        }
        std::vector<std::pair<int, int>> walked{{0, 1}, {steps - 2, steps - 1}};
        const double end = grid_.start + grid_.sweep;
        const int lowest = static_cast<int>(std::floor((grid_.start - grid_.step) / kEighthTurn)) - 1;
        const int highest = static_cast<int>(std::ceil((end + grid_.step) / kEighthTurn)) + 1;
        for (int k = lowest; k <= highest; ++k) {
            const double at = (k * kEighthTurn - grid_.start) / grid_.step;
            if (at < -1.0 || at > steps) {
                continue;
            }
            const int j = static_cast<int>(std::floor(at));
            walked.emplace_back(std::max(0, j - kWindowSteps), std::min(steps - 1, j + kWindowSteps));
        }
        std::sort(walked.begin(), walked.end());
        int next = 0;
        ForEachMergedStepRange(walked, [&](int first, int last) {
            Count(next, first - 1);
            ArcStepPositions(cx_, cy_, r_, grid_, first, last, position_);
            next = last + 1;
        });
        Count(next, steps - 1);
    }

    // An arc the count cannot be sure of and whose arithmetic is coarser than a pixel: the steps
    // near the box are walked, each stretch between them is counted from its ends alone. The pixels near the box are the walk's; the pattern's phase after a stretch is a defined
    // one, not the whole walk's, which would cost every step of a walk that shows a few.
    void WalkCountingFromEnds() {
        const int steps = grid_.steps;
        // Near enough for a position to stray into the box; beyond a million pixels a position is
        // coarser than the drawing it could be part of.
        const double widen = std::min(3.0 * PointError() + 3.0, double(1 << 20));
        std::vector<std::pair<int, int>> walked{{0, 1}, {steps - 2, steps - 1}};
        ForEachArcStepRangeNear(cx_, cy_, r_, grid_, left_ - widen, top_ - widen, right_ + widen, bottom_ + widen,
                                [&](int first, int last) { walked.emplace_back(first, last); });
        std::sort(walked.begin(), walked.end());
        int next = 0;
        auto countTo = [&](int stop) {
            if (stop <= next) {
                return;
            }
            const POINT from = ArcStepEndPosition(cx_, cy_, r_, grid_, next - 1);
            const POINT to = ArcStepEndPosition(cx_, cy_, r_, grid_, stop - 1);
            skip_(to, std::max(std::llabs(int64_t{to.x} - from.x), std::llabs(int64_t{to.y} - from.y)));
        };
        ForEachMergedStepRange(walked, [&](int first, int last) {
            countTo(first);
            ArcStepPositions(cx_, cy_, r_, grid_, first, last, position_);
            next = last + 1;
        });
        countTo(steps);
    }

private:
    // Steps a to b, within one eighth of a turn: counted where that is sure and they lie away from
    // the box (or within it, for a walk that leaves out its inside), walked where they are few,
    // halved otherwise.
    void Count(int a, int b) {
        if (b < a) {
            return;
        }
        if (b - a < (skipInside_ ? kLeafStepsLeavingOutInside : kLeafSteps)) {
            ArcStepPositions(cx_, cy_, r_, grid_, a, b, position_);
            return;
        }
        const POINT from = ArcStepEndPosition(cx_, cy_, r_, grid_, a - 1);
        const POINT to = ArcStepEndPosition(cx_, cy_, r_, grid_, b);
        bool xMajor = false;
        if (Away(from, to) && NoWobble(a, b) && Sure(a, b, &xMajor)) {
            skip_(to, xMajor ? std::llabs(int64_t{to.x} - from.x) : std::llabs(int64_t{to.y} - from.y));
            return;
        }
        const int middle = a + (b - a) / 2;
        Count(a, middle);
        Count(middle + 1, b);
    }

    // Within an eighth of a turn both coordinates run one way along the circle, so every position
    // between two lies within their box, widened by what a position may stray.
    bool Away(POINT from, POINT to) const {
        const double lowX = std::min(from.x, to.x) - margin_, highX = std::max(from.x, to.x) + margin_;
        const double lowY = std::min(from.y, to.y) - margin_, highY = std::max(from.y, to.y) + margin_;
        if (skipInside_) {
            return lowX >= left_ && highX <= right_ && lowY >= top_ && highY <= bottom_;
        }
        return highX < left_ || lowX > right_ || highY < top_ || lowY > bottom_;
    }

    bool NoWobble(int a, int b) const {
        const auto it = std::lower_bound(wobbles_.begin(), wobbles_.end(), a);
        return it == wobbles_.end() || *it > b;
    }

    // Whether every line between consecutive positions of steps a to b moves the same way along one
    // axis, and further along it than along the other, whatever the errors: the line between the
    // points at two float angles has the chord's length at least, across the radius at their middle.
    bool Sure(int a, int b, bool* xMajor) const {
        const double low = grid_.start + a * grid_.step - angleUlp_;
        const double high = grid_.start + (b + 1) * grid_.step + angleUlp_;
        const int octant = static_cast<int>(std::floor((low + high) / 2.0 / kEighthTurn));
        const int k = ((octant % 8) + 8) % 8;
        *xMajor = k == 1 || k == 2 || k == 5 || k == 6;
        for (const double m : {low, high}) {
            const double along = std::fabs(*xMajor ? std::sin(m) : std::cos(m));
            const double across = std::fabs(*xMajor ? std::cos(m) : std::sin(m));
            if (!(chord_ * (along - across) > 2.0 * pairError_ && chord_ * along > pairError_)) {
                return false;
            }
        }
        return true;
    }

    float cx_, cy_, r_;
    const ArcStepGrid& grid_;
    double left_, top_, right_, bottom_;
    const std::function<void(POINT)>& position_;
    const std::function<void(POINT, int64_t)>& skip_;
    bool skipInside_;
    double angleUlp_ = 0.0;
    double pairError_ = 0.0;
    double margin_ = 0.0;
    double chord_ = 0.0;
    std::vector<int> wobbles_;
};

} // namespace

bool WalkArcPositionsNear(float centreX, float centreY, float radius, float startAngle, float endAngle,
                          double left, double top, double right, double bottom,
                          const std::function<void(POINT)>& position,
                          const std::function<void(POINT to, int64_t steps)>& skip) {
    ArcStepGrid grid;
    if (!ArcStepGridOf(centreX, centreY, radius, startAngle, endAngle, &grid)) {
        return false;
    }
    if (grid.steps < 1) {
        return true;
    }
    ArcCounter counter(centreX, centreY, radius, grid, left, top, right, bottom, position, skip);
    if (counter.Countable()) {
        counter.Walk();
    } else if (grid.steps >= kStepsCountedFromEnds && counter.BeyondPixelPrecision()) {
        counter.WalkCountingFromEnds();
    } else {
        ArcStepPositions(centreX, centreY, radius, grid, 0, grid.steps - 1, position);
    }
    return true;
}

bool WalkArcPositionsOutside(float centreX, float centreY, float radius, float startAngle, float endAngle,
                             double left, double top, double right, double bottom,
                             const std::function<void(POINT)>& position,
                             const std::function<void(POINT to, int64_t steps)>& skip) {
    ArcStepGrid grid;
    if (!ArcStepGridOf(centreX, centreY, radius, startAngle, endAngle, &grid) || grid.steps < 1) {
        return false;
    }
    ArcCounter counter(centreX, centreY, radius, grid, left, top, right, bottom, position, skip, true);
    if (!counter.Countable()) {
        return false;
    }
    counter.Walk();
    return true;
}

bool ArcPatternCountedFromEnds(float centreX, float centreY, float radius, float startAngle, float endAngle) {
    ArcStepGrid grid;
    if (!ArcStepGridOf(centreX, centreY, radius, startAngle, endAngle, &grid) || grid.steps < kStepsCountedFromEnds) {
        return false;
    }
    const std::function<void(POINT)> none;
    const std::function<void(POINT, int64_t)> noSkip;
    ArcCounter counter(centreX, centreY, radius, grid, 0, 0, 0, 0, none, noSkip);
    return !counter.Countable() && counter.BeyondPixelPrecision();
}
