#include "engine/render/GeometryKernel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kUnwritten = -12345.0f;

struct ArcResult {
    bool ok = false;
    float cx = kUnwritten, cy = kUnwritten, r = kUnwritten, start = kUnwritten, end = kUnwritten;
};

ArcResult Arc(tagPOINTF p0, tagPOINTF p1, tagPOINTF p2) {
    ArcResult a;
    a.ok = ArcFromThreePoints(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, &a.cx, &a.cy, &a.r, &a.start, &a.end);
    return a;
}

// The point at an arc angle (degrees) of the circle of radius 100 about the origin.
tagPOINTF OnCircle(double degrees) {
    const double a = degrees * PI / 180.0;
    return {static_cast<float>(100.0 * std::cos(a)), static_cast<float>(-100.0 * std::sin(a))};
}

bool IsFinite(tagPOINTF p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double Dot(tagPOINTF a, tagPOINTF b, tagPOINTF c) {
    // (b - a) . (c - b): zero when the corner at b is square.
    return (double(b.x) - a.x) * (double(c.x) - b.x) + (double(b.y) - a.y) * (double(c.y) - b.y);
}

} // namespace

TEST(GeometryKernel, VectorAngleGrowsClockwiseOnTheScreen) {
    struct Case {
        float x, y;
        double angle;
    } cases[] = {
        {0.0005f, 0.0005f, 0.0}, {0, 5, PI / 2},      {0, -5, 3 * PI / 2},
        {1, 1, PI / 4},          {1, -1, 7 * PI / 4}, {-3, 0, PI},
    };
    for (auto c : cases) {
        EXPECT_NEAR(VectorAngle(0, 0, c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
    }
}

TEST(GeometryKernel, RotationAndPerpendiculars) {
    float x = 10, y = 0;
    RotatePoint(0, 0, static_cast<float>(PI / 2), &x, &y);
    EXPECT_NEAR(x, 0, 1e-4);
    EXPECT_NEAR(y, 10, 1e-4);

    float cx = 3, cy = 4;
    RotatePoint(3, 4, 1.0f, &cx, &cy);
    EXPECT_EQ(cx, 3);
    EXPECT_EQ(cy, 4);

    // A quarter turn clockwise on the screen of the point 5 units towards A.
    tagPOINTF p{0, 0};
    PerpendicularOffsetPoint(&p, 10, 0, 5);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 5, 1e-4);
    tagPOINTF onA{7, 7};
    PerpendicularOffsetPoint(&onA, 7, 7, 5);
    EXPECT_EQ(onA.x, 7);
    EXPECT_EQ(onA.y, 7);

    struct FootCase {
        tagPOINTF p, a, b, foot;
    } feet[] = {
        {{5, 9}, {1, 0}, {1, 20}, {1, 9}},    // upright line: only x changes
        {{5, 9}, {0, 2}, {20, 2}, {5, 2}},    // level line: only y changes
        {{0, 10}, {0, 0}, {10, 10}, {5, 5}},  // diagonal
        {{10, 0}, {0, 0}, {-10, 10}, {5, -5}} // on the line's extension
    };
    for (auto c : feet) {
        tagPOINTF q = c.p;
        PerpendicularFoot(&q, c.a.x, c.a.y, c.b.x, c.b.y);
        EXPECT_NEAR(q.x, c.foot.x, 1e-4);
        EXPECT_NEAR(q.y, c.foot.y, 1e-4);
    }
}

TEST(GeometryKernel, ArcStartAndEndPassTheMiddlePoint) {
    // Every order of the three arc angles; the sweep from start to end, anticlockwise, passes a1.
    struct Case {
        double a0, a1, a2;
        bool startIsFirst;
    } cases[] = {
        {30, 90, 150, true},  {150, 30, 90, true},  {30, 150, 90, false},
        {150, 90, 30, false}, {90, 30, 150, false}, {90, 150, 30, true},
    };
    for (auto c : cases) {
        ArcResult a = Arc(OnCircle(c.a0), OnCircle(c.a1), OnCircle(c.a2));
        ASSERT_TRUE(a.ok) << c.a0 << " " << c.a1 << " " << c.a2;
        EXPECT_NEAR(a.cx, 0, 1e-3);
        EXPECT_NEAR(a.cy, 0, 1e-3);
        EXPECT_NEAR(a.r, 100, 1e-3);
        const double start = (c.startIsFirst ? c.a0 : c.a2) * PI / 180.0;
        const double end = (c.startIsFirst ? c.a2 : c.a0) * PI / 180.0;
        EXPECT_NEAR(a.start, start, 1e-4) << c.a0 << " " << c.a1 << " " << c.a2;
        EXPECT_NEAR(a.end, end, 1e-4) << c.a0 << " " << c.a1 << " " << c.a2;
    }

    // The middle point lies below the centre: angles 0, 3 PI/2, PI give start PI and end 0.
    ArcResult lower = Arc({100, 0}, {0, 100}, {-100, 0});
    ASSERT_TRUE(lower.ok);
    EXPECT_NEAR(lower.r, 100, 1e-3);
    EXPECT_NEAR(lower.start, PI, 1e-5);
    EXPECT_NEAR(lower.end, 0, 1e-5);
}

TEST(GeometryKernel, ArcFarCentresStandInForStraightTriples) {
    ArcResult level = Arc({0, 0}, {50, 0.05f}, {100, 0});
    ASSERT_TRUE(level.ok);
    EXPECT_NEAR(level.cx, 25, 1e-3);
    EXPECT_NEAR(level.cy, 10000.05, 1e-2);
    EXPECT_EQ(level.r, 10000.0f);

    // The upright triple is the level one turned anticlockwise by 90 degrees, (x, y) to (y, -x):
    // the far centre turns with it, and the arc angles grow by PI/2.
    struct Upright {
        tagPOINTF p0, p1, p2;
    } uprights[] = {
        {{0, 0}, {0.05f, -50}, {0, -100}},
        {{0, 0}, {0, -50}, {0, -100}},
        {{0, 0}, {0, 50}, {0, 100}},
    };
    for (auto u : uprights) {
        const tagPOINTF l0{-u.p0.y, u.p0.x}, l1{-u.p1.y, u.p1.x}, l2{-u.p2.y, u.p2.x};
        ArcResult lv = Arc(l0, l1, l2);
        ArcResult up = Arc(u.p0, u.p1, u.p2);
        ASSERT_TRUE(lv.ok);
        ASSERT_TRUE(up.ok) << u.p2.y;
        EXPECT_EQ(up.r, 10000.0f);
        EXPECT_NEAR(up.cx, lv.cy, 1e-2);
        EXPECT_NEAR(up.cy, -lv.cx, 1e-2);
        EXPECT_NEAR(up.start, std::fmod(lv.start + PI / 2.0, 2.0 * PI), 1e-5);
        EXPECT_NEAR(up.end, std::fmod(lv.end + PI / 2.0, 2.0 * PI), 1e-5);
    }

    // Collinear on a slant: 10000 from the middle point along the bisector, on the side of larger y.
    ArcResult slanted = Arc({0, 0}, {50, 50}, {100, 100});
    ASSERT_TRUE(slanted.ok);
    EXPECT_NEAR(std::hypot(slanted.cx - 50.0, slanted.cy - 50.0), 10000, 1e-2);
    EXPECT_GT(slanted.cy, 50);
    EXPECT_NEAR((slanted.cx - 50.0) + (slanted.cy - 50.0), 0, 1e-2); // on the bisector x + y = 100
    EXPECT_NEAR(slanted.r, std::hypot(slanted.cx, slanted.cy), 1e-2);

    // Nearly collinear: the bisectors meet beyond 10000 and the far centre replaces them.
    ArcResult nearly = Arc({0, 0}, {50, 50.001f}, {100, 100});
    ASSERT_TRUE(nearly.ok);
    EXPECT_NEAR(std::hypot(nearly.cx - 50.0, nearly.cy - 50.001), 10000, 1e-2);
}

TEST(GeometryKernel, ArcRefusesCoincidingPointsAndAngles) {
    // Equal after truncation: nothing written.
    ArcResult same = Arc({0, 0}, {0.4f, 0.7f}, {5, 5});
    EXPECT_FALSE(same.ok);
    EXPECT_EQ(same.cx, kUnwritten);
    EXPECT_EQ(same.start, kUnwritten);

    ArcResult absurd = Arc({-3e38f, 0}, {0, 3e38f}, {3e38f, 1});
    EXPECT_TRUE(std::isfinite(absurd.start) && std::isfinite(absurd.end) && std::isfinite(absurd.r));
}

TEST(GeometryKernel, RoundCornerOfARightAngle) {
    const tagPOINTF untouched{-1, -1};
    auto round = [&](float r, CornerRounding* out) {
        *out = {untouched, untouched, untouched, untouched};
        return RoundCorner(r, 0, 0, 100, 0, 0, 40, out);
    };
    CornerRounding c;
    ASSERT_EQ(round(10, &c), 1);
    EXPECT_NEAR(c.centre.x, 10, 1e-3);
    EXPECT_NEAR(c.centre.y, 10, 1e-3);
    EXPECT_NEAR(c.firstTangent.x, 10, 1e-3);
    EXPECT_NEAR(c.firstTangent.y, 0, 1e-3);
    EXPECT_NEAR(c.secondTangent.x, 0, 1e-3);
    EXPECT_NEAR(c.secondTangent.y, 10, 1e-3);
    EXPECT_NEAR(c.arcMiddle.x, 10 - 10 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(c.arcMiddle.y, 10 - 10 / std::sqrt(2.0), 1e-3);

    // Larger than the shorter side (40) allows: the largest circle, tangent 40 from the corner.
    ASSERT_EQ(round(500, &c), 1);
    EXPECT_NEAR(c.centre.x, 40, 1e-3);
    EXPECT_NEAR(c.centre.y, 40, 1e-3);
    EXPECT_NEAR(c.firstTangent.x, 40, 1e-3);
    EXPECT_NEAR(c.secondTangent.y, 40, 1e-3);

    ASSERT_EQ(round(0, &c), 0);
    EXPECT_EQ(c.arcMiddle.x, 20);
    EXPECT_EQ(c.arcMiddle.y, 0);
    EXPECT_EQ(c.firstTangent.x, 0);
    EXPECT_EQ(c.centre.x, untouched.x);

    ASSERT_EQ(round(0.5f, &c), 2);
    EXPECT_EQ(c.firstTangent.x, 0);
    EXPECT_EQ(c.secondTangent.y, 0);
    EXPECT_EQ(c.arcMiddle.x, untouched.x);
}

TEST(GeometryKernel, RoundCornerWithoutWidthStaysSharp) {
    struct Case {
        tagPOINTF c, a, b;
    } cases[] = {
        {{50, 0}, {0, 0}, {100, 0}},   // straight through the corner
        {{0, 0}, {50, 0}, {100, 0}},   // folded back onto itself
        {{0, 0}, {0.5f, 0}, {0, 100}}, // a side below one unit
    };
    for (auto k : cases) {
        CornerRounding out{};
        EXPECT_EQ(RoundCorner(10, k.c.x, k.c.y, k.a.x, k.a.y, k.b.x, k.b.y, &out), 2);
        EXPECT_EQ(out.firstTangent.x, k.c.x);
        EXPECT_EQ(out.secondTangent.y, k.c.y);
        EXPECT_TRUE(IsFinite(out.centre) && IsFinite(out.arcMiddle));
    }
}

TEST(GeometryKernel, EllipseFromPointsGivesFullAxes) {
    float cx = kUnwritten, cy = kUnwritten, first = kUnwritten, second = kUnwritten;
    EllipseFromPoints(0, 0, 200, 0, 100, 30, &cx, &cy, &first, &second);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 0);
    EXPECT_EQ(first, 200);
    EXPECT_EQ(second, 60);

    float untouched = kUnwritten;
    EllipseFromPoints(1.2f, 1.9f, 1.7f, 1.1f, 100, 30, &untouched, &cy, &first, &second);
    EXPECT_EQ(untouched, kUnwritten);
}

TEST(GeometryKernel, DragUprightRectangleCornerMovesOneCoordinateOfEachNeighbour) {
    // Corners in record order (x0, y0), (x0, y1), (x1, y1), (x1, y0); each corner dragged diagonally.
    const tagPOINTF start[4] = {{0, 0}, {0, 100}, {200, 100}, {200, 0}};
    const tagPOINTF moveBy{30, 20};
    for (int k = 1; k <= 4; ++k) {
        tagPOINTF c[4] = {start[0], start[1], start[2], start[3]};
        const tagPOINTF old = c[k - 1];
        c[k - 1] = {old.x + moveBy.x, old.y + moveBy.y};
        DragRectangleCorner(&c[0], &c[1], &c[2], &c[3], old.x, old.y, static_cast<uint8_t>(k));
        const tagPOINTF& moved = c[k - 1];
        const tagPOINTF& opposite = c[(k + 1) % 4];
        EXPECT_EQ(opposite.x, start[(k + 1) % 4].x) << k;
        EXPECT_EQ(opposite.y, start[(k + 1) % 4].y) << k;
        // The result is upright again: sides 1-2 and 3-4 share x, sides 2-3 and 4-1 share y.
        EXPECT_EQ(c[0].x, c[1].x) << k;
        EXPECT_EQ(c[2].x, c[3].x) << k;
        EXPECT_EQ(c[1].y, c[2].y) << k;
        EXPECT_EQ(c[3].y, c[0].y) << k;
        EXPECT_EQ(moved.x, start[k - 1].x + moveBy.x) << k;
    }
}

TEST(GeometryKernel, DragTurnedRectangleCornerKeepsItSquare) {
    // A 200 x 100 rectangle turned by 30 degrees about corner 1.
    tagPOINTF c[4] = {{0, 0}, {0, 100}, {200, 100}, {200, 0}};
    for (tagPOINTF& p : c) {
        RotatePoint(0, 0, static_cast<float>(PI / 6), &p.x, &p.y);
    }
    const tagPOINTF opposite = c[0];
    const tagPOINTF old = c[2];
    c[2] = {old.x + 25, old.y - 10};
    DragRectangleCorner(&c[0], &c[1], &c[2], &c[3], old.x, old.y, 3);
    EXPECT_EQ(c[0].x, opposite.x);
    EXPECT_EQ(c[0].y, opposite.y);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Dot(c[i], c[(i + 1) % 4], c[(i + 2) % 4]), 0, 0.05) << i;
    }
}

TEST(GeometryKernel, DragCornerNeverProducesNaN) {
    // Read with the new point as if it were the old one, an upright rectangle looks turned and the
    // turned construction would divide by its level side; it falls back to the upright rule.
    tagPOINTF c[4] = {{30, 20}, {0, 100}, {200, 100}, {200, 0}};
    DragRectangleCorner(&c[0], &c[1], &c[2], &c[3], 30, 20, 1);
    for (const tagPOINTF& p : c) {
        EXPECT_TRUE(IsFinite(p));
    }
    EXPECT_EQ(c[1].x, 30);
    EXPECT_EQ(c[3].y, 20);

    // A collapsed figure, and a corner number out of range, change nothing they should not.
    tagPOINTF flat[4] = {{5, 5}, {5, 5}, {5, 5}, {9, 9}};
    DragRectangleCorner(&flat[0], &flat[1], &flat[2], &flat[3], 5, 5, 4);
    for (const tagPOINTF& p : flat) {
        EXPECT_TRUE(IsFinite(p));
    }
    tagPOINTF same[4] = {{0, 0}, {0, 100}, {200, 100}, {200, 0}};
    DragRectangleCorner(&same[0], &same[1], &same[2], &same[3], 0, 0, 5);
    EXPECT_EQ(same[1].x, 0);
    EXPECT_EQ(same[3].y, 0);
}
