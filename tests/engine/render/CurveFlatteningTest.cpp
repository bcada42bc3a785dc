#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"

#include "PointLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

void ExpectNoIntegerRepeats(const std::vector<tagPOINTF>& points) {
    for (size_t i = 1; i < points.size(); ++i) {
        const bool same = static_cast<int>(points[i].x) == static_cast<int>(points[i - 1].x) &&
                          static_cast<int>(points[i].y) == static_cast<int>(points[i - 1].y);
        ASSERT_FALSE(same) << i;
    }
}

void ExpectNear(tagPOINTF p, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

struct Box {
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
};

Box BoundsOf(const std::vector<tagPOINTF>& points) {
    Box b;
    for (const tagPOINTF& p : points) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.top = std::min(b.top, p.y);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

std::vector<tagPOINTF> Arc(float cx, float cy, float r, float start, float end) {
    CList<tagPOINTF> out;
    FlattenArc(cx, cy, r, start, end, &out);
    return ToVector(out);
}

std::vector<tagPOINTF> Ellipse(tagPOINTF p0, tagPOINTF p1, tagPOINTF p2, bool full) {
    CList<tagPOINTF> out;
    FlattenEllipse(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, full ? 1 : 0, &out);
    return ToVector(out);
}

std::vector<tagPOINTF> Figure(uint8_t subtype, int32_t n, tagPOINTF q1, tagPOINTF q2 = {0, 0}) {
    CList<tagPOINTF> out;
    FlattenRayCircleFigure(0, 0, q1.x, q1.y, q2.x, q2.y, subtype, n, &out);
    return ToVector(out);
}

} // namespace

TEST(CurveFlattening, ArcStepGrowsWithTheRadiusInStrictBands) {
    struct Case {
        double radius, length;
    } cases[] = {
        {0.5, 1},   {19.99, 1}, {20, 2},    {99.9, 2},    {100, 4},    {199, 4},
        {200, 8},   {499.9, 8}, {500, 10},  {999, 10},    {1000, 15},  {1999.9, 15},
        {2000, 20}, {2999, 20}, {3000, 30}, {3999.9, 30}, {4000, 120}, {1e6, 120},
    };
    for (auto c : cases) {
        EXPECT_EQ(ArcStepLength(c.radius), c.length) << c.radius;
    }
}

TEST(CurveFlattening, ArcPointsAndCounts) {
    // Radius 10: a step of 1/62.83 radians, 395 steps; duplicates dropped on integer positions.
    std::vector<tagPOINTF> small = Arc(50, 50, 10, 0, 0);
    ASSERT_FALSE(small.empty());
    ExpectNoIntegerRepeats(small);
    ExpectNear(small.front(), 60, 50);
    ExpectNear(small.back(), 60, 50);
    EXPECT_LT(small.size(), 395u);

    // Large radii move more than a pixel per step, so every step's end survives: steps + 1 points.
    struct Case {
        float radius;
        size_t points;
    } cases[] = {{4000, 1317}, {3999, 5264}, {2000, 3949}, {1000, 2633}};
    for (auto c : cases) {
        EXPECT_EQ(Arc(10000, 10000, c.radius, 0, 0).size(), c.points) << c.radius;
    }

    // From PI to 0 the arc wraps past 2 PI: the lower half on the screen, left to right.
    std::vector<tagPOINTF> lower = Arc(0, 0, 100, static_cast<float>(PI), 0);
    ExpectNear(lower.front(), -100, 0, 1e-2f);
    ExpectNear(lower.back(), 100, 0, 1e-2f);
    Box box = BoundsOf(lower);
    EXPECT_GT(box.top, -0.01f);
    EXPECT_NEAR(box.bottom, 100, 1e-2);
}

TEST(CurveFlattening, ArcPointsAreThoseOfEveryStepComputedInFull) {
    // The flattener skips points it can tell the duplicate removal drops; what it keeps must be
    // exactly what computing both points of every step and removing duplicates keeps, and the
    // drawing's variant must keep the same pixels.
    auto reference = [](float cx, float cy, float r, float startAngle, float endAngle) {
        double start = startAngle, end = endAngle;
        if (end <= start) {
            end += 2.0 * PI;
        }
        const double step = ArcStepLength(r) / (2.0 * PI * r);
        const double sweep = end - start;
        const int steps = std::min(int(sweep / step), kMaxPrimitivePoints / 2 - 1) + 1;
        std::vector<tagPOINTF> points;
        auto add = [&](double angle) {
            const float a = static_cast<float>(angle);
            const tagPOINTF p{static_cast<float>(cx + double(r) * std::cos(a)),
                              static_cast<float>(cy - double(r) * std::sin(a))};
            if (points.empty() || int(points.back().x) != int(p.x) || int(points.back().y) != int(p.y)) {
                points.push_back(p);
            }
        };
        for (int i = 0; i < steps; ++i) {
            const double from = start + i * step;
            add(from);
            add(from + ((i == steps - 1) ? sweep - i * step : step));
        }
        return points;
    };
    uint32_t seed = 2718;
    auto next = [&](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1 << 24);
    };
    for (int k = 0; k < 400; ++k) {
        // Centres on and beside whole pixels, on both sides of 0; radii across the step bands.
        const float cx = k % 4 == 0 ? float(int(next(-900, 900))) : next(-900, 900);
        const float cy = k % 3 == 0 ? float(int(next(-900, 900))) + 0.5f : next(-900, 900);
        const float r = k % 5 == 0 ? float(int(next(1, 300))) : next(0.3f, 4500);
        const float a0 = k % 7 == 0 ? 0.0f : next(-7, 7), a1 = k % 7 == 0 ? 0.0f : next(-7, 7);
        CList<tagPOINTF> out;
        ASSERT_TRUE(ArcToPoints(cx, cy, r, a0, a1, &out));
        const std::vector<tagPOINTF> got = ToVector(out), want = reference(cx, cy, r, a0, a1);
        ASSERT_EQ(got.size(), want.size()) << k;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].x, want[i].x) << k << " point " << i;
            ASSERT_EQ(got[i].y, want[i].y) << k << " point " << i;
        }
        // What drawing takes: the same whole-pixel positions.
        CList<tagPOINTF> pixels;
        ASSERT_TRUE(ArcToPixelPoints(cx, cy, r, a0, a1, &pixels));
        const std::vector<tagPOINTF> drawn = ToVector(pixels);
        ASSERT_EQ(drawn.size(), want.size()) << k;
        for (size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_EQ(int(drawn[i].x), int(want[i].x)) << k << " point " << i;
            ASSERT_EQ(int(drawn[i].y), int(want[i].y)) << k << " point " << i;
        }
    }
}

TEST(CurveFlattening, ArcDegenerateAndAbsurdInput) {
    EXPECT_TRUE(Arc(5, 5, 0, 0, 1).empty());
    EXPECT_TRUE(Arc(5, 5, -3, 0, 1).empty());
    EXPECT_TRUE(Arc(5, 5, std::nanf(""), 0, 1).empty());
    EXPECT_TRUE(Arc(std::numeric_limits<float>::infinity(), 5, 10, 0, 1).empty());
    CList<tagPOINTF> out;
    EXPECT_FALSE(ArcToPoints(1, 1, 0, 0, 0, &out));
    EXPECT_TRUE(ArcToPoints(1, 1, 3, 0, 0, &out));
    EXPECT_LE(Arc(0, 0, 1e30f, 0, 0).size(), static_cast<size_t>(kMaxPrimitivePoints));
    // An end more than a turn before the start has no steps: no points, whole or cut to a box, and
    // no room asked for a negative count of them.
    EXPECT_TRUE(Arc(5, 5, 300, 6.0f, -1.0f).empty());
    for (const double far : {1e30, 0.0}) {
        int runs = 0;
        size_t points = 0;
        EXPECT_TRUE(ArcToPixelPositionRuns(5, 5, 300, 6.0f, -1.0f, -far, -far, far + 10, far + 10,
                                           [&](const std::vector<POINT>& run) { ++runs, points += run.size(); }));
        EXPECT_TRUE(ArcToPixelPointRuns(5, 5, 300, 6.0f, -1.0f, -far, -far, far + 10, far + 10, true,
                                        [&](const CList<tagPOINTF>& run) { ++runs, points += run.GetCount(); }));
        EXPECT_EQ(points, 0u) << runs;
    }
}

TEST(CurveFlattening, EllipseAxesHalvesAndStep) {
    // Duplicate removal may drop an extreme point for a neighbour within the same pixel.
    // P2 nearer the centre than P1: P0-P1 stays the long axis.
    Box keep = BoundsOf(Ellipse({0, 0}, {200, 0}, {100, 50}, true));
    EXPECT_NEAR(keep.left, 0, 1.0);
    EXPECT_NEAR(keep.right, 200, 1.0);
    EXPECT_NEAR(keep.top, -50, 1.0);
    EXPECT_NEAR(keep.bottom, 50, 1.0);

    // P2 farther: the axes are exchanged, the long one across P0-P1.
    Box swapped = BoundsOf(Ellipse({0, 0}, {200, 0}, {100, 150}, true));
    EXPECT_NEAR(swapped.left, 0, 1.0);
    EXPECT_NEAR(swapped.right, 200, 1.0);
    EXPECT_NEAR(swapped.top, -150, 1.0);
    EXPECT_NEAR(swapped.bottom, 150, 1.0);

    // A half ellipse keeps P2's side of the axis and runs from one axis end to the other.
    struct Half {
        tagPOINTF p2;
        bool below;
    } halves[] = {{{100, 50}, true}, {{100, -50}, false}, {{100, 150}, true}, {{100, -150}, false}};
    for (auto h : halves) {
        std::vector<tagPOINTF> points = Ellipse({0, 0}, {200, 0}, h.p2, false);
        ASSERT_FALSE(points.empty());
        Box b = BoundsOf(points);
        if (h.below) {
            EXPECT_GT(b.top, -0.01f) << h.p2.y;
        } else {
            EXPECT_LT(b.bottom, 0.01f) << h.p2.y;
        }
        EXPECT_NEAR(std::fabs(points.front().x - points.back().x), 200, 1.0) << h.p2.y;
    }

    // A 0.004 parameter step: a circle of radius 1000 moves 4 units a step, so all 1571 steps and the
    // closing point survive.
    EXPECT_EQ(Ellipse({1000, 2000}, {3000, 2000}, {2000, 1000}, true).size(), 1572u);

    EXPECT_TRUE(Ellipse({1.2f, 1}, {1.8f, 1.5f}, {40, 40}, true).empty());
    EXPECT_TRUE(Ellipse({0, 0}, {200, 0}, {100, 0}, true).empty());
    EXPECT_TRUE(Ellipse({0, 0}, {200, std::nanf("")}, {100, 0}, true).empty());
}

TEST(CurveFlattening, BezierSubdivision) {
    CList<tagPOINTF> straight;
    SubdivideBezier(0, 0, 30, 30, 60, 60, 100, 100, &straight);
    std::vector<tagPOINTF> s = ToVector(straight);
    ASSERT_EQ(s.size(), 2u);
    ExpectNear(s[0], 0, 0);
    ExpectNear(s[1], 100, 100);

    CList<tagPOINTF> closed;
    SubdivideBezier(10, 10, 50, 80, 90, -20, 10, 10, &closed);
    EXPECT_TRUE(closed.IsEmpty());

    // A curved piece: every leaf appends both ends, so inner points come twice; the flattened form
    // has them once, from the start point to the end point.
    CList<tagPOINTF> raw;
    SubdivideBezier(0, 0, 0, 100, 100, 100, 100, 0, &raw);
    std::vector<tagPOINTF> r = ToVector(raw);
    ASSERT_GT(r.size(), 4u);
    EXPECT_EQ(r.size() % 2, 0u);
    EXPECT_EQ(r[1].x, r[2].x);
    EXPECT_EQ(r[1].y, r[2].y);

    CList<tagPOINTF> flat;
    FlattenBezier(0, 0, 0, 100, 100, 100, 100, 0, &flat);
    std::vector<tagPOINTF> f = ToVector(flat);
    ExpectNoIntegerRepeats(f);
    ExpectNear(f.front(), 0, 0);
    ExpectNear(f.back(), 100, 0);
    EXPECT_NEAR(BoundsOf(f).bottom, 75, 1.0);

    // Control points far away: the halving depth is capped.
    CList<tagPOINTF> absurd;
    SubdivideBezier(0, 0, 3e38f, -3e38f, -3e38f, 3e38f, 1, 1, &absurd);
    EXPECT_LE(absurd.GetCount(), 2 << 16);
}

// The walk near a box gives every leaf of the whole walk that can reach the box, in order and
// exactly, and stands each stretch it leaves out for one piece away, from the stretch's first point
// to its last, whose leaves all stay off the box by their truncated points.
TEST(CurveFlattening, BezierWalkNearABoxKeepsTheLeavesThatCanReachIt) {
    struct Case {
        const char* name;
        tagPOINTF p[4];
    } cases[] = {
        {"crossing", {{-500, 60}, {40, -900}, {120, 900}, {700, 40}}},
        {"along the left edge", {{20, -300}, {19.5f, 40}, {20.9f, 80}, {20, 400}}},
        {"just off the left edge", {{18.5f, -300}, {18, 40}, {18.9f, 80}, {18, 400}}},
        {"wholly outside", {{-500, 130}, {40, 900}, {120, 300}, {700, 140}}},
        {"huge", {{-3e7f, 50}, {1e8f, -4e7f}, {-1e8f, 4e7f}, {3e7f, 70}}},
        {"tiny", {{60.2f, 60.1f}, {60.4f, 60.9f}, {60.7f, 60}, {60.9f, 60.8f}}},
        {"closed loop", {{30, 30}, {1e6f, 90}, {-1e6f, 100}, {30, 30}}},
        {"far bulge", {{30, 30}, {1e30f, 90}, {90, 100}, {100, 30}}},
    };
    const BezierReach reach{20, 20, 140, 110};
    auto reaches = [&](const BezierPiece& piece) {
        const int64_t ax = TruncateToInt(piece.from.x), ay = TruncateToInt(piece.from.y);
        const int64_t bx = TruncateToInt(piece.to.x), by = TruncateToInt(piece.to.y);
        return std::max(ax, bx) >= reach.left && std::min(ax, bx) <= reach.right && std::max(ay, by) >= reach.top &&
               std::min(ay, by) <= reach.bottom;
    };
    auto same = [](tagPOINTF a, tagPOINTF b) { return a.x == b.x && a.y == b.y; };
    for (const Case& c : cases) {
        std::vector<BezierPiece> whole, near;
        ASSERT_TRUE(WalkBezierPieces(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, c.p[3].x, c.p[3].y,
                                     [&](const BezierPiece& piece) {
                                         whole.push_back(piece);
                                         return true;
                                     }));
        ASSERT_TRUE(WalkBezierPiecesNear(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, c.p[3].x,
                                         c.p[3].y, reach, [&](const BezierPiece& piece) {
                                             near.push_back(piece);
                                             return true;
                                         }));
        size_t at = 0;
        for (const BezierPiece& piece : near) {
            ASSERT_LT(at, whole.size()) << c.name;
            if (!piece.away) {
                EXPECT_TRUE(same(piece.from, whole[at].from) && same(piece.to, whole[at].to) &&
                            piece.noChord == whole[at].noChord)
                    << c.name << " leaf " << at;
                ++at;
                continue;
            }
            EXPECT_TRUE(same(piece.from, whole[at].from)) << c.name << " leaf " << at;
            while (at < whole.size() && !(same(whole[at].to, piece.to) &&
                                          (at + 1 == whole.size() || !same(whole[at + 1].to, piece.to)))) {
                EXPECT_FALSE(reaches(whole[at])) << c.name << " leaf " << at;
                ++at;
            }
            ASSERT_LT(at, whole.size()) << c.name;
            EXPECT_FALSE(reaches(whole[at])) << c.name << " leaf " << at;
            ++at;
        }
        EXPECT_EQ(at, whole.size()) << c.name;
        // Every leaf that reaches the box is given as it stands.
        const auto kept = std::count_if(near.begin(), near.end(), [](const BezierPiece& p) { return !p.away; });
        const auto reaching = std::count_if(whole.begin(), whole.end(), reaches);
        EXPECT_GE(kept, reaching) << c.name;
        if (std::string(c.name) == "wholly outside") {
            EXPECT_EQ(near.size(), 1u);
        }
    }
    EXPECT_FALSE(WalkBezierPiecesNear(0, 0, NAN, 1, 2, 2, 3, 3, reach, [](const BezierPiece&) { return true; }));
}

TEST(CurveFlattening, RayCircleFigureSegments) {
    // A square polygon; the first vertex mirrors the first radius point in the horizontal.
    std::vector<tagPOINTF> square = Figure(3, 4, {10, 0});
    ASSERT_EQ(square.size(), 8u);
    const tagPOINTF corners[4] = {{10, 0}, {0, -10}, {-10, 0}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(square[2 * i], corners[i].x, corners[i].y);
        ExpectNear(square[2 * i + 1], corners[(i + 1) % 4].x, corners[(i + 1) % 4].y);
    }
    ExpectNear(Figure(3, 4, {0, 10}).front(), 0, -10);

    std::vector<tagPOINTF> rays = Figure(1, 3, {10, 0});
    ASSERT_EQ(rays.size(), 6u);
    for (size_t i = 0; i < rays.size(); i += 2) {
        ExpectNear(rays[i], 0, 0);
        EXPECT_NEAR(std::hypot(rays[i + 1].x, rays[i + 1].y), 10, 1e-3);
    }

    std::vector<tagPOINTF> between = Figure(2, 4, {20, 0}, {0, 5});
    ASSERT_EQ(between.size(), 8u);
    ExpectNear(between[0], 20, 0);
    ExpectNear(between[1], 5, 0);

    // Star: vertices alternate between the radii.
    std::vector<tagPOINTF> star = Figure(4, 4, {20, 0}, {0, 5});
    ASSERT_EQ(star.size(), 8u);
    ExpectNear(star[1], 0, -5);
    ExpectNear(star[3], -20, 0);

    // Teeth of four: O0-I0, then O0-O1, O1-I1, I1-I2, I2-O2, O2-O3, O3-I3, and back I3-I0.
    std::vector<tagPOINTF> teeth = Figure(5, 4, {20, 0}, {0, 10});
    ASSERT_EQ(teeth.size(), 16u);
    ExpectNear(teeth[0], 20, 0);
    ExpectNear(teeth[1], 10, 0);
    ExpectNear(teeth[3], 0, -20);
    ExpectNear(teeth[5], 0, -10);
    ExpectNear(teeth[7], -10, 0);
    ExpectNear(teeth[14], 0, 10);
    ExpectNear(teeth[15], 10, 0);

    EXPECT_TRUE(Figure(0, 0, {10, 0}).empty());
    EXPECT_TRUE(Figure(3, -4, {10, 0}).empty());
    EXPECT_TRUE(Figure(6, 4, {10, 0}).empty());
    EXPECT_LE(Figure(0, INT_MAX, {10, 0}).size(), static_cast<size_t>(kMaxPrimitivePoints));
}

TEST(CurveFlattening, ArcPositionBoxIsTheBoxOfTheWholeWalk) {
    auto wholeBox = [](float cx, float cy, float r, float a0, float a1, RECT* box) {
        CList<tagPOINTF> out;
        if (!ArcToPoints(cx, cy, r, a0, a1, &out)) {
            return false;
        }
        for (const tagPOINTF& p : ToVector(out)) {
            box->left = std::min<LONG>(box->left, TruncateToInt(p.x));
            box->top = std::min<LONG>(box->top, TruncateToInt(p.y));
            box->right = std::max<LONG>(box->right, TruncateToInt(p.x));
            box->bottom = std::max<LONG>(box->bottom, TruncateToInt(p.y));
        }
        return true;
    };
    auto expectSame = [&](float cx, float cy, float r, float a0, float a1) {
        RECT want{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, got = want;
        const bool made = wholeBox(cx, cy, r, a0, a1, &want);
        ASSERT_EQ(ArcPositionBox(cx, cy, r, a0, a1, &got), made) << cx << " " << cy << " " << r << " " << a0 << " " << a1;
        EXPECT_EQ(got.left, want.left) << cx << " " << cy << " " << r << " " << a0 << " " << a1;
        EXPECT_EQ(got.top, want.top) << cx << " " << cy << " " << r << " " << a0 << " " << a1;
        EXPECT_EQ(got.right, want.right) << cx << " " << cy << " " << r << " " << a0 << " " << a1;
        EXPECT_EQ(got.bottom, want.bottom) << cx << " " << cy << " " << r << " " << a0 << " " << a1;
        // The box of the ends lies within.
        RECT ends{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        ASSERT_EQ(ArcEndsPositionBox(cx, cy, r, a0, a1, &ends), made);
        if (made && want.left <= want.right) {
            EXPECT_TRUE(ends.left >= want.left && ends.top >= want.top && ends.right <= want.right &&
                        ends.bottom <= want.bottom)
                << cx << " " << cy << " " << r << " " << a0 << " " << a1;
        }
    };
    const float turn = static_cast<float>(2.0 * PI), quarter = static_cast<float>(0.5 * PI);
    struct Case {
        float cx, cy, r, a0, a1;
    } cases[] = {
        {0, 0, 100, 0, 0},                    // a whole circle
        {10.5f, -3.25f, 250, 0.1f, 2.0f},     // over the top only
        {0, 0, 5000, quarter, turn},          // starting on a peak
        {0, 0, 5000, -quarter, quarter},      // ends on two peaks, one in between
        {0, 0, 5000, 1.0f, 1.2f},             // no peak: the ends decide
        {-700.5f, 900.75f, 40000, 5.0f, 1.0f},  // across angle 0
        {0, 0, 120, 3.0f, 3.2f},              // few steps
        {1e6f, -1e6f, 3e5f, 0, 0},            // far off and wide
        {0, 0, 1e7f, 0.3f, 0.29f},            // almost a whole turn of a huge circle
        {0, 0, 1e9f, 0, 0},                   // more steps than the walk takes
        {0, 0, 1e30f, 1, 2},                  // every step on one float angle
        {-2.8e10f, 7071, 3.96e10f, 0.785f, 6.283f}, // many steps to each float angle
        {-2930, -1.9e10f, 2.9e10f, 4.712f, 2.844f},
        {0, 0, 2e10f, -3, -1},                // negative float angles
        {-1.8e19f, -1, 1.8e19f, 6.2831855f, 3.1415927f},
        {5, 5, 6e7f, 1.0f, 3.0f},             // steps about as fine as the float angles
        {5, 5, 3e8f, 0.001f, 3.0f},           // float angles finest at the start
        {0, 0, 0.3f, 0, 0},                   // inside one pixel
        {3, 3, 2000, 60.0f, 62.0f},           // far turns
        {3, 3, 2000, 100.0f, 101.0f},         // beyond them
        {0, 0, 0, 0, 1},                      // no circumference
        {std::nanf(""), 0, 10, 0, 1},         // not finite
    };
    for (const Case& c : cases) {
        expectSame(c.cx, c.cy, c.r, c.a0, c.a1);
    }
    uint32_t seed = 31415;
    auto next = [&](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1 << 24);
    };
    for (int k = 0; k < 300; ++k) {
        const float r = k % 3 == 0 ? next(1, 300) : std::exp(next(0, 16));
        expectSame(next(-1e5f, 1e5f), next(-1e5f, 1e5f), r, next(-7, 7), next(-7, 7));
    }
}

// The runs near a box hold only steps near it: past the two steps of margin at each end of a run,
// every point lies within a step and the reach of the box. A band of rows across a huge arc, as the
// fills cut by, meets it at two short stretches, not along the half of it that leaves the band.
TEST(CurveFlattening, RunsNearABoxStayNearIt) {
    struct Case {
        float cx, cy, r, start, end;
        double left, top, right, bottom;
    } cases[] = {
        {-9999.13f, 57088.5f, 57957.5f, 4.88584f, 1.39740f, -1e30, -5, 1e30, 69},
        {16444.1f, 22691.2f, 42010.6f, 4.79736f, 2.24986f, -1e30, -5, 1e30, 69},
        {-999920, 60, 1e6f, 0, 0, 0, 0, 160, 120},
        {-500, 60, 600, 0, 0, 90, 0, 100, 500}, // touching the box's left edge
    };
    for (const Case& c : cases) {
        const double reach = ArcStepLength(c.r) + 2.0;
        const double slack = reach + ArcStepLength(c.r) + 2.0;
        size_t points = 0;
        ASSERT_TRUE(ArcToPixelPointRuns(c.cx, c.cy, c.r, c.start, c.end, c.left, c.top, c.right, c.bottom, false,
                                        [&](const CList<tagPOINTF>& run) {
                                            const std::vector<tagPOINTF> p = ToVector(run);
                                            for (size_t i = 3; i + 3 < p.size(); ++i) {
                                                EXPECT_TRUE(p[i].x >= c.left - slack && p[i].x <= c.right + slack &&
                                                            p[i].y >= c.top - slack && p[i].y <= c.bottom + slack)
                                                    << c.r << ": " << p[i].x << "," << p[i].y;
                                            }
                                            points += p.size();
                                        }));
        EXPECT_GT(points, 0u) << c.r;
    }
}
