#pragma once
// The path a pattern is laid along and the box a stroke can reach, as the pattern walker counts and
// skips them. Used by LinePatterns.cpp alone.

#include "engine/render/LinePatterns.h"
#include "engine/render/PolylineBatch.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pattern_walk {

// The part of the logical plane where a stroke can change pixels: the DC's clip box grown by the
// pen's width and a few device pixels.
struct StrokeBox {
    int64_t left, top, right, bottom; // inclusive
    int64_t margin = 0;               // how far beyond the clip box it reaches

    // The clip box itself, less two units for the rounding of its edges: what a recording surely keeps.
    StrokeBox Inner() const {
        const int64_t in = margin + 2;
        return {left + in, top + in, right - in, bottom - in};
    }

    template <typename P> bool Holds(P p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    template <typename P> bool Touches(P a, P b) const {
        return std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right && std::max(a.y, b.y) >= top &&
               std::min(a.y, b.y) <= bottom;
    }
};

// A path as the pattern counts it: its points in order, one per pixel step when densified (the
// points DensifyPath appends, computed where they are needed instead of stored), or the given
// points themselves.
class PatternPath {
public:
    PatternPath(const CList<tagPOINTF>& source, bool densify) : densify_(densify) {
        segments_.reserve(static_cast<size_t>(source.GetCount()));
        for (POSITION pos = source.GetHeadPosition(); pos;) {
            const tagPOINTF& p = source.GetNext(pos);
            Add({TruncateToInt(p.x), TruncateToInt(p.y)});
        }
    }
    // The same path from points already truncated.
    PatternPath(const std::vector<POINT>& source, bool densify) : densify_(densify) {
        segments_.reserve(source.size());
        for (const POINT& p : source) {
            Add({p.x, p.y});
        }
    }

    // A densified path whose points are added one by one, of which only the lines that may come
    // into the box are kept: every point of a line lies within the box of its ends.
    explicit PatternPath(const StrokeBox& keepNear) : keepNear_(&keepNear), densify_(true) {}

    void Add(PathPoint q) {
        if (count_ == 0) {
            first_ = q;
            last_ = q;
            count_ = 1;
            return;
        }
        const int64_t dx = q.x - last_.x, dy = q.y - last_.y;
        if (densify_ && dx == 0 && dy == 0) {
            return;
        }
        Segment segment{last_, q, count_ - 1, 1, 0.0f, std::llabs(dx) <= std::llabs(dy)};
        if (densify_) {
            segment.steps = std::max(std::llabs(dx), std::llabs(dy));
            segment.slope = segment.steep ? static_cast<float>(double(dx) / double(dy))
                                          : static_cast<float>(double(dy) / double(dx));
        }
        count_ += segment.steps;
        if (!keepNear_ || keepNear_->Touches(segment.from, segment.to)) {
            segments_.push_back(segment);
        }
        last_ = q;
    }

    // Points left out, away from the box, which end on `to`: counted, not kept.
    void Skip(PathPoint to, int64_t steps) {
        count_ += steps;
        last_ = to;
    }

    // A path of `count` points known only by its runs near a box: every line between two of its
    // points that may come into the box lies within one run.
    PatternPath(const std::vector<PatternRun>& runs, int64_t count) : firstKnown_(false), count_(count) {
        for (const PatternRun& run : runs) {
            if (run.points.empty()) {
                continue;
            }
            PathPoint k{TruncateToInt(run.points.front().x), TruncateToInt(run.points.front().y)};
            if (run.first == 0) {
                first_ = k;
                firstKnown_ = true;
            }
            for (size_t j = 1; j < run.points.size(); ++j) {
                const PathPoint q{TruncateToInt(run.points[j].x), TruncateToInt(run.points[j].y)};
                segments_.push_back({k, q, run.first + static_cast<int64_t>(j) - 1, 1, 0.0f, false});
                k = q;
            }
            if (run.repeats > 0) {
                segments_.push_back({k, k, run.first + static_cast<int64_t>(run.points.size()) - 1,
                                     run.repeats, 0.0f, false, true});
            }
        }
    }

    int64_t Count() const { return count_; }

    // visit(index, point, previous point, through) for every point in [low, high] whose step from
    // the previous point may show in the box, in path order; the first point is its own previous
    // one. Points far from the box are not even computed. A stretch of repeats of one point comes
    // as one visit whose points index to through are all that point, each with it as its previous.
    template <typename Visit>
    void ForEachNear(const StrokeBox& box, int64_t low, int64_t high, Visit visit) const {
        ForEachNear(box, low, high, visit, [](int64_t, int64_t, const auto&) { return false; });
    }

    // The same, but a stretch of a densified line's points from index a to b, all of them and the
    // point before a well inside the box, is first offered whole: take(a, b, pointAt) visits it
    // itself (pointAt giving any of those points and the one before) or answers false to have it
    // visited point by point.
    template <typename Visit, typename Take>
    void ForEachNear(const StrokeBox& box, int64_t low, int64_t high, Visit visit, Take take) const {
        if (count_ == 0) {
            return;
        }
        int64_t budget = kMaxExaminedPoints;
        if (low <= 0 && high >= 0 && firstKnown_ && box.Touches(first_, first_)) {
            visit(int64_t{0}, first_, first_, int64_t{0});
        }
        auto from = std::upper_bound(segments_.begin(), segments_.end(), low,
                                     [](int64_t index, const Segment& s) { return index <= s.base; });
        if (from != segments_.begin()) {
            --from;
        }
        for (auto it = from; it != segments_.end() && it->base < high; ++it) {
            const Segment& s = *it;
            int64_t first = std::max<int64_t>(1, low - s.base);
            int64_t last = std::min<int64_t>(s.steps, high - s.base);
            if (s.repeat) {
                if (first <= last && box.Touches(s.from, s.from)) {
                    visit(s.base + first, s.from, s.from, s.base + last);
                }
                continue;
            }
            if (densify_) {
                // Along the major axis each step moves one pixel: keep the steps inside the box there.
                const int64_t start = s.steep ? s.from.y : s.from.x;
                const int64_t end = s.steep ? s.to.y : s.to.x;
                const int64_t lo = s.steep ? box.top : box.left;
                const int64_t hi = s.steep ? box.bottom : box.right;
                if (end >= start) {
                    first = std::max(first, lo - start);
                    last = std::min(last, hi - start + 1);
                } else {
                    first = std::max(first, start - hi);
                    last = std::min(last, start - lo + 1);
                }
            } else if (!box.Touches(s.from, s.to)) {
                continue;
            }
            if (first > last) {
                continue;
            }
            budget -= last - first + 1;
            if (budget < 0) {
                return;
            }
            const auto walkPoints = [&](int64_t from, int64_t to) {
                PathPoint previous = PointOf(s, from - 1);
                for (int64_t m = from; m <= to; ++m) {
                    const PathPoint p = PointOf(s, m);
                    if (box.Touches(previous, p)) {
                        visit(s.base + m, p, previous, s.base + m);
                    }
                    previous = p;
                }
            };
            // Up to the line's last point but one its points run one way in x and in y (the last is
            // its end as given): those well inside the box are one stretch, the point before its
            // first among them.
            int64_t inFirst = first - 1, inLast = std::min(last, s.steps - 1);
            if (densify_ && inLast - inFirst > kShortestStretch) {
                WithinBox(s, box.Inner(), &inFirst, &inLast);
            }
            int64_t next = first;
            if (densify_ && inLast - inFirst > kShortestStretch) {
                walkPoints(first, inFirst);
                next = inFirst + 1;
                if (take(s.base + inFirst + 1, s.base + inLast,
                         [&s](int64_t index) { return PointOf(s, index - s.base); })) {
                    next = inLast + 1;
                }
            }
            walkPoints(next, last);
        }
    }

private:
    // Enough for every path that fits a page many times over, and a bound on the time a damaged
    // record's path may take.
    static constexpr int64_t kMaxExaminedPoints = int64_t{kMaxPrimitivePoints} * 4;
    // Shorter stretches cost less point by point than offered whole.
    static constexpr int64_t kShortestStretch = 16;

    struct Segment {
        PathPoint from, to;
        int64_t base; // index of `from` in the path
        int64_t steps;
        float slope;
        bool steep;
        bool repeat = false; // `steps` more points, each `from` again
    };

    // Point m (0 to steps) of a segment, as DensifyPath computes it.
    static PathPoint PointOf(const Segment& s, int64_t m) {
        if (m <= 0) {
            return s.from;
        }
        if (m >= s.steps) {
            return s.to;
        }
        const int64_t dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
        if (dx == 0) {
            return {s.from.x, s.from.y + (dy > 0 ? m : -m)};
        }
        if (dy == 0) {
            return {s.from.x + (dx > 0 ? m : -m), s.from.y};
        }
        if (s.steep) {
            const int64_t y = s.from.y + (dy > 0 ? m : -m);
            return {TruncateToInt(double(y - s.from.y) * s.slope) + s.from.x, y};
        }
        const int64_t x = s.from.x + (dx > 0 ? m : -m);
        return {x, TruncateToInt(double(x - s.from.x) * s.slope) + s.from.y};
    }

    // Narrows [*lo, *hi] (points of a segment, short of its last) to the points within the box: an
    // interval, as each coordinate runs one way along them. Empty (lo > hi) when none is.
    static void WithinBox(const Segment& s, const StrokeBox& box, int64_t* lo, int64_t* hi) {
        const auto axis = [&](auto coordinate, int64_t least, int64_t most) {
            if (*lo > *hi) {
                return;
            }
            const bool rising = coordinate(PointOf(s, *hi)) >= coordinate(PointOf(s, *lo));
            // The first point from which `holds` is true, `holds` false up to some point and true after.
            const auto firstFrom = [&](auto holds) {
                int64_t a = *lo, b = *hi + 1;
                while (a < b) {
                    const int64_t m = a + (b - a) / 2;
                    if (holds(coordinate(PointOf(s, m)))) {
                        b = m;
                    } else {
                        a = m + 1;
                    }
                }
                return a;
            };
            const auto above = [&](int64_t v) { return v >= least; };
            const auto beyond = [&](int64_t v) { return v > most; };
            const auto below = [&](int64_t v) { return v <= most; };
            const auto under = [&](int64_t v) { return v < least; };
            const int64_t from = rising ? firstFrom(above) : firstFrom(below);
            const int64_t past = rising ? firstFrom(beyond) : firstFrom(under);
            *lo = from;
            *hi = past - 1;
        };
        axis([](PathPoint p) { return p.x; }, box.left, box.right);
        axis([](PathPoint p) { return p.y; }, box.top, box.bottom);
    }

    const StrokeBox* keepNear_ = nullptr;
    PathPoint first_{0, 0};
    PathPoint last_{0, 0}; // while the path is built
    bool firstKnown_ = true;
    std::vector<Segment> segments_;
    int64_t count_ = 0;
    bool densify_ = false;
};

} // namespace pattern_walk
