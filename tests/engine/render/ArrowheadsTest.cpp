/*
 * Checks the arrowhead builders by comparing the points they append with positions worked out by
 * hand. A helper runs a builder on a segment and copies its list into a vector, which the tests
 * then read by index. The points come in pairs, each pair a line to draw, so their count tells the
 * shape: 4 for one arrowhead, 8 for two, 16 for two squares. Order matters as much as position,
 * since the tests expect barb end, tip, tip, barb end.
 */
#include "engine/render/Arrowheads.h"

#include "PointLists.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Divides the arrow's length of 24 into pixels: 24 / (254 / 96) = 9.07 here and 24 / (254 / 600) =
// 56.69 below.
constexpr double kScreen = 254.0 / 96.0;
constexpr double kPrinter = 254.0 / 600.0;

using Builder = void (*)(float, float, float, float, double, double, CList<tagPOINTF>*);

// The one factor t serves for both x and y.
std::vector<tagPOINTF> Marks(Builder build, tagPOINTF a, tagPOINTF b, double t) {
    CList<tagPOINTF> out;
    build(a.x, a.y, b.x, b.y, t, t, &out);
    return ToVector(out);
}

// The tolerance absorbs float rounding yet still tells 20 from 20.05, which the tests of snapped
// ends rely on.
void ExpectNear(tagPOINTF p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
}

// Signed distance of p from the line through a and b.
double Side(tagPOINTF p, tagPOINTF a, tagPOINTF b) {
    // The cross product over the length of ab; a and b must differ, or this divides by zero.
    // Callers use only the sign.
    return ((double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x)) /
           std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

} // namespace

TEST(Arrowheads, ShortLimitsDecideBetweenArrowsAndSquares) {
    // On the screen the arrow is 9.07 pixels long and 1 across; on the printer 56.7 and 7.
    struct Case {
        Builder build;
        double t;
        float length;
        size_t points;
    } cases[] = {
        {BuildAnnotationArrow, kScreen, 8, 16},      {BuildAnnotationArrow, kScreen, 9, 4},
        {BuildDimensionEndMarks, kScreen, 17, 16},   {BuildDimensionEndMarks, kScreen, 18, 8},
        {BuildAnnotationArrow, kPrinter, 55, 16},    {BuildAnnotationArrow, kPrinter, 56, 4},
        {BuildDimensionEndMarks, kPrinter, 112, 16}, {BuildDimensionEndMarks, kPrinter, 113, 8},
    };
    // Each pair of lengths straddles a limit. Two printer arrows take 2 * 56.69 = 113.39 pixels,
    // yet 113 still gets arrowheads and 112 gets squares, so the fraction does not count.
    for (auto c : cases) {
        EXPECT_EQ(Marks(c.build, {100, 50}, {100 + c.length, 50}, c.t).size(), c.points) << c.length;
        EXPECT_EQ(Marks(c.build, {100, 50}, {100, 50 + c.length}, c.t).size(), c.points) << c.length;
    }
}

TEST(Arrowheads, LevelAndUprightArrowsOpenTowardsTheSegment) {
    const double d = 24.0 / kScreen;
    std::vector<tagPOINTF> right = Marks(BuildAnnotationArrow, {10, 20}, {60, 20}, kScreen);
    ASSERT_EQ(right.size(), 4u);
    ExpectNear(right[0], 10 + d, 19);
    ExpectNear(right[1], 10, 20);
    ExpectNear(right[2], 10, 20);
    ExpectNear(right[3], 10 + d, 21);

    // A right of B: the tip takes its y from B.
    std::vector<tagPOINTF> left = Marks(BuildAnnotationArrow, {60, 20.05f}, {10, 20}, kScreen);
    ExpectNear(left[1], 60, 20);
    ExpectNear(left[0], 60 - d, 19);

    std::vector<tagPOINTF> down = Marks(BuildAnnotationArrow, {30, 10}, {30, 90}, kScreen);
    ExpectNear(down[0], 29, 10 + d);
    ExpectNear(down[3], 31, 10 + d);

    // Squares around both ends, 1 pixel half-side on the screen.
    std::vector<tagPOINTF> squares = Marks(BuildAnnotationArrow, {10, 20}, {15, 20}, kScreen);
    // A length of 5 is below the arrow's 9, so squares replace the arrowhead; the second square's
    // points start at index 8.
    ASSERT_EQ(squares.size(), 16u);
    ExpectNear(squares[0], 9, 19);
    ExpectNear(squares[1], 9, 21);
    ExpectNear(squares[8], 14, 19);
}

TEST(Arrowheads, DimensionMarksPointOutwardsWhicheverWayTheLineRuns) {
    std::vector<tagPOINTF> forward = Marks(BuildDimensionEndMarks, {10, 40}, {110, 40}, kScreen);
    std::vector<tagPOINTF> backward = Marks(BuildDimensionEndMarks, {110, 40}, {10, 40}, kScreen);
    ASSERT_EQ(forward.size(), 8u);
    ASSERT_EQ(backward.size(), forward.size());
    // Compared exactly, since swapping the ends must give the same marks in the same order, not
    // merely close ones.
    for (size_t i = 0; i < forward.size(); ++i) {
        EXPECT_EQ(backward[i].x, forward[i].x) << i;
        EXPECT_EQ(backward[i].y, forward[i].y) << i;
    }
    const double d = 24.0 / kScreen;
    ExpectNear(forward[0], 10 + d, 39);
    ExpectNear(forward[5], 110, 40);
    ExpectNear(forward[4], 110 - d, 39);

    std::vector<tagPOINTF> up = Marks(BuildDimensionEndMarks, {50, 120.5f}, {50, 20}, kScreen);
    // The end with the smaller y comes first, although it was passed as B.
    ExpectNear(up[1], 50, 20);
    ExpectNear(up[5], 50, 120); // the lower end kept its whole part
}

TEST(Arrowheads, SlantedBarbsStandOnBothSidesOfTheSegment) {
    // Steep on the printer: both barbs 7 pixels across in x from the point one arrow length along.
    const tagPOINTF a{100, 100}, b{160, 400};
    std::vector<tagPOINTF> steep = Marks(BuildAnnotationArrow, a, b, kPrinter);
    ASSERT_EQ(steep.size(), 4u);
    const double length = std::hypot(60.0, 300.0);
    const double qx = 100 + (24.0 / kPrinter) * 60 / length;
    const double qy = 100 + (24.0 / kPrinter) * 300 / length;
    EXPECT_NEAR(steep[0].x - qx, 7, 1e-3);
    EXPECT_NEAR(steep[3].x - qx, -7, 1e-3);
    // The offset (7, -1.4) is perpendicular to the segment's (60, 300): 420 - 420 = 0.
    EXPECT_NEAR(steep[0].y - qy, -7 * 60.0 / 300.0, 1e-3);
    // A negative product means the barbs lie on opposite sides.
    EXPECT_LT(Side(steep[0], a, b) * Side(steep[3], a, b), 0);
    ExpectNear(steep[1], 100, 100);

    // Flat: 7 across in y; the dimension's second arrowhead sits at B.
    const tagPOINTF c{100, 100}, e{400, 160};
    std::vector<tagPOINTF> flat = Marks(BuildDimensionEndMarks, c, e, kPrinter);
    ASSERT_EQ(flat.size(), 8u);
    const double fl = std::hypot(300.0, 60.0);
    EXPECT_NEAR(flat[0].y - (100 + (24.0 / kPrinter) * 60 / fl), 7, 1e-3);
    EXPECT_LT(Side(flat[0], c, e) * Side(flat[3], c, e), 0);
    ExpectNear(flat[5], 400, 160);
    EXPECT_LT(Side(flat[4], c, e) * Side(flat[7], c, e), 0);
}

TEST(Arrowheads, UnusablePixelFactorsBuildNothing) {
    for (double t : {0.0, -2.0, std::nan(""), double(INFINITY)}) {
        EXPECT_TRUE(Marks(BuildAnnotationArrow, {0, 0}, {100, 30}, t).empty()) << t;
        EXPECT_TRUE(Marks(BuildDimensionEndMarks, {0, 0}, {100, 30}, t).empty()) << t;
    }
}
