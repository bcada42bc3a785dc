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
