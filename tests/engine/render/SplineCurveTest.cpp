#include "engine/render/SplineCurve.h"
#include "engine/render/GeometryKernel.h"

#include "PointLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<POINT> Emit(std::initializer_list<tagPOINTF> points, const float* extraEnd = nullptr) {
    CList<tagPOINTF> list;
    FillList(&list, points);
    SplineCurve curve(extraEnd, &list, list.GetCount());
    curve.Build();
    std::vector<POINT> out(static_cast<size_t>(curve.CountPoints()));
    int index = 0;
    curve.EmitPoints(out.data(), &index);
    EXPECT_EQ(index, static_cast<int>(out.size()));
    return out;
}

} // namespace

TEST(SplineCurve, TwoPointsFollowTheTenSweepTangents) {
    // Ten Jacobi sweeps leave both tangents at 1.00048828125 times the chord: the curve runs a
    // little ahead of the chord before its middle and a little behind after it, which truncation
    // shows at a quarter and three quarters of a 400-unit chord.
    std::vector<POINT> points = Emit({{0, 0}, {400, 0}});
    ASSERT_EQ(points.size(), 101u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[25].x, 100);
    EXPECT_EQ(points[50].x, 200);
    EXPECT_EQ(points[75].x, 299);
    EXPECT_EQ(points[100].x, 400);
    for (const POINT& p : points) {
        EXPECT_EQ(p.y, 0);
    }
}

TEST(SplineCurve, StepsAreAQuarterOfTheLargerChordExtent) {
    struct Case {
        tagPOINTF end;
        size_t points;
    } cases[] = {{{10, 3}, 3}, {{3, -3.9f}, 2}, {{0.5f, 0.5f}, 2}, {{-40, 7}, 11}, {{7, 400}, 101}};
    for (auto c : cases) {
        std::vector<POINT> points = Emit({{0, 0}, c.end});
        EXPECT_EQ(points.size(), c.points) << c.end.x << "," << c.end.y;
        EXPECT_EQ(points.back().x, static_cast<int>(c.end.x));
    }
    std::vector<POINT> three = Emit({{0, 0}, {10, 3}});
    EXPECT_EQ(three[1].x, 5);
    EXPECT_EQ(three[1].y, 1);
}

TEST(SplineCurve, PassesThroughEveryPointAndRepeatsInnerOnes) {
    std::vector<POINT> points = Emit({{0, 0}, {100, 0}, {200, 0}});
    ASSERT_EQ(points.size(), 52u);
    for (const POINT& p : points) {
        EXPECT_EQ(p.y, 0);
    }
    EXPECT_EQ(points[25].x, 100);
    EXPECT_EQ(points[26].x, 100);

    // A bent curve still meets each clicked point and its end point.
    std::vector<POINT> bent = Emit({{0, 0}, {100, 80}, {200, 0}, {260, 120}});
    EXPECT_EQ(bent.front().x, 0);
    EXPECT_EQ(bent.back().x, 260);
    EXPECT_EQ(bent.back().y, 120);
    bool metMiddle = false;
    for (const POINT& p : bent) {
        metMiddle |= (p.x == 100 && p.y == 80);
    }
    EXPECT_TRUE(metMiddle);

    const float extra[2] = {300, 0};
    std::vector<POINT> withEnd = Emit({{0, 0}, {100, 0}}, extra);
    EXPECT_EQ(withEnd.back().x, 300);
}

TEST(SplineCurve, DegenerateInputDrawsNothingOrDropsRepeats) {
    EXPECT_TRUE(Emit({}).empty());
    EXPECT_TRUE(Emit({{5, 5}}).empty());
    EXPECT_TRUE(Emit({{5, 5}, {5, 5}, {5, 5}}).empty());

    // A double click repeats a point; the curve is the one without the repeat.
    std::vector<POINT> doubled = Emit({{0, 0}, {0, 0}, {100, 40}, {100, 40}, {200, 0}});
    std::vector<POINT> plain = Emit({{0, 0}, {100, 40}, {200, 0}});
    ASSERT_EQ(doubled.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(doubled[i].x, plain[i].x);
        EXPECT_EQ(doubled[i].y, plain[i].y);
    }

    // A count larger than the list reads only what the list holds.
    CList<tagPOINTF> list;
    FillList(&list, {{0, 0}, {40, 0}});
    SplineCurve curve(nullptr, &list, 1000);
    curve.Build();
    EXPECT_EQ(curve.CountPoints(), 11);
}

TEST(SplineCurve, AbsurdCoordinatesStayBounded) {
    std::vector<POINT> huge = Emit({{-3e38f, 0}, {3e38f, 1e30f}, {0, -3e38f}});
    EXPECT_LE(huge.size(), static_cast<size_t>(kMaxPrimitivePoints));

    CList<tagPOINTF> zigzag;
    for (int i = 0; i < 64; ++i) {
        zigzag.AddTail({i % 2 ? 1e9f : -1e9f, static_cast<float>(i)});
    }
    SplineCurve curve(nullptr, &zigzag, zigzag.GetCount());
    curve.Build();
    EXPECT_LE(curve.CountPoints(), kMaxPrimitivePoints);
    EXPECT_GT(curve.CountPoints(), 0);
}

namespace {

struct Box {
    double left, top, right, bottom;
};

bool LineTouches(POINT a, POINT b, const Box& box) {
    return std::max(a.x, b.x) >= box.left && std::min(a.x, b.x) <= box.right && std::max(a.y, b.y) >= box.top &&
           std::min(a.y, b.y) <= box.bottom;
}

} // namespace

// The runs near a box are slices of the whole emission, in order, and between them hold every
// line of it (two consecutive points apart) that can reach the box; a segment crossing the box far
// longer than the box gives only the steps near it.
TEST(SplineCurve, RunsNearABoxHoldEveryLineOfTheWholeCurveThatReachesIt) {
    struct Case {
        const char* name;
        std::vector<tagPOINTF> knots;
        Box box;
        size_t mostPoints; // what the runs may hold together
    } cases[] = {
        {"a million pixels across", {{-1e6f, 10}, {1e6f, 30}}, {0, 0, 47, 47}, 400},
        {"down through the box", {{20, -1e6f}, {25, 1e6f}}, {0, 0, 47, 47}, 400},
        {"diagonal far from the origin", {{-1e9f, -1e9f}, {1e9f, 1e9f}}, {-8, -8, 55, 55}, 400},
        {"along the top edge", {{-1e5f, 0}, {1e5f, 0}}, {0, 0, 47, 47}, 400},
        {"just above the top edge", {{-1e5f, -1.5f}, {1e5f, -1.5f}}, {0, 0, 47, 47}, 400},
        {"bent out and back", {{10, 10}, {150, 40}, {90, 20000}, {-30000, 60}, {60, 110}, {4e5f, -2e5f}, {20, 30}},
         {0, 0, 63, 63}, 3000},
        {"waves beyond the box", {{-1e6f, 0}, {20, 20}, {1e6f, -5e5f}, {30, 40}, {-2e5f, 9e5f}}, {0, 0, 47, 47}, 3000},
        {"wholly outside", {{100, 100}, {5000, 4000}, {9000, 100}}, {0, 0, 47, 47}, 0},
        {"tiny", {{10, 10}, {11, 12}, {10.5f, 10.2f}}, {0, 0, 47, 47}, 20},
        // Chords near the float range give infinite tangents: inner steps saturate.
        {"tangents beyond floats", {{14, 3e38f}, {20, -3e38f}, {3e38f, 30}}, {0, 0, 47, 47}, 400},
        {"both tangents beyond floats", {{-3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}}, {0, 0, 47, 47}, 400},
        {"inside", {{5, 5}, {40, 12}, {20, 40}}, {0, 0, 47, 47}, 100},
        // A chord beyond floats makes a million steps that, this side of it, cross one pixel.
        {"a pixel across, the height beyond floats", {{4, -3e38f}, {3, 3e38f}}, {0, 0, 47, 47}, 400},
        {"a pixel down, the width beyond floats", {{3e38f, 20}, {-3e38f, 21}}, {0, 0, 47, 47}, 400},
    };
    for (const Case& c : cases) {
        CList<tagPOINTF> list;
        for (const tagPOINTF& p : c.knots) {
            list.AddTail(p);
        }
        SplineCurve curve(nullptr, &list, list.GetCount());
        curve.Build();
        std::vector<POINT> whole(static_cast<size_t>(curve.CountPoints()));
        int index = 0;
        curve.EmitPoints(whole.data(), &index);

        std::vector<bool> covered(whole.size(), false); // the line from whole[k] to whole[k + 1]
        size_t from = 0, total = 0;
        bool slices = true;
        curve.EmitPointRunsNear(c.box.left, c.box.top, c.box.right, c.box.bottom, [&](const std::vector<POINT>& run) {
            total += run.size();
            EXPECT_GE(run.size(), 2u) << c.name;
            auto same = [&](size_t at) {
                for (size_t k = 0; k < run.size(); ++k) {
                    if (whole[at + k].x != run[k].x || whole[at + k].y != run[k].y) {
                        return false;
                    }
                }
                return true;
            };
            size_t at = from;
            while (at + run.size() <= whole.size() && !same(at)) {
                ++at;
            }
            if (at + run.size() > whole.size()) {
                slices = false;
                return;
            }
            for (size_t k = at; k + 1 < at + run.size(); ++k) {
                covered[k] = true;
            }
            from = at + run.size() - 1;
        });
        EXPECT_TRUE(slices) << c.name;
        EXPECT_LE(total, c.mostPoints) << c.name << " of " << whole.size();
        int missed = 0;
        for (size_t k = 0; k + 1 < whole.size(); ++k) {
            const bool drawn = whole[k].x != whole[k + 1].x || whole[k].y != whole[k + 1].y;
            if (!covered[k] && drawn && LineTouches(whole[k], whole[k + 1], c.box)) {
                ++missed;
            }
        }
        EXPECT_EQ(missed, 0) << c.name;
    }
}
