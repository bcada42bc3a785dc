#include "engine/edit/PointFlips.h"
#include "engine/edit/TransformPoints.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr float kTolerance = 1e-4f;

void ExpectNear(tagPOINTF actual, tagPOINTF expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

bool SameBits(tagPOINTF a, tagPOINTF b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

void Fill(CMemFile& file, const std::vector<tagPOINTF>& points) {
    for (const tagPOINTF& p : points) {
        file.Write(&p, sizeof(p));
    }
    file.SeekToBegin();
}

std::vector<tagPOINTF> PointsOf(CFile& file) {
    std::vector<tagPOINTF> points(file.GetLength() / sizeof(tagPOINTF));
    file.SeekToBegin();
    file.Read(points.data(), static_cast<UINT>(points.size() * sizeof(tagPOINTF)));
    file.SeekToBegin();
    return points;
}

TEST(RotatePoints, ZeroAngleKeepsBitsAndQuarterTurnGoesClockwiseOnScreen) {
    tagPOINTF a{10.1f, 3.3f}, b{-7.7f, 0.2f};
    const tagPOINTF a0 = a, b0 = b;
    RotatePoints(1.5f, 2.5f, 0.0f, &a, &b, nullptr, nullptr);
    EXPECT_TRUE(SameBits(a, a0));
    EXPECT_TRUE(SameBits(b, b0));

    tagPOINTF p{10, 0}, centre{0, 0};
    RotatePoints(0, 0, static_cast<float>(PI / 2), &p, nullptr, &centre, nullptr);
    ExpectNear(p, {0, 10});
    ExpectNear(centre, {0, 0});
}

TEST(FlipPointList, ReflectsAboutTheMiddleOfTheReferencePoints) {
    tagPOINTF first{2, 1}, second{10, 5};
    CList<tagPOINTF> list;
    list.AddTail({3, 7});
    list.AddTail({12, 0});
    FlipPointList(TransformFlipHorizontal, &first, &second, &list);
    ExpectNear(first, {10, 1});
    ExpectNear(second, {2, 5});
    ExpectNear(list.GetHead(), {9, 7});
    ExpectNear(list.GetTail(), {0, 0});

    FlipPointList(TransformFlipVertical, &first, &second, &list);
    ExpectNear(first, {10, 5});
    ExpectNear(list.GetHead(), {9, -1});

    // Equal reference coordinates: they stay, the list is reflected about them.
    tagPOINTF same1{4, 0}, same2{4, 9};
    CList<tagPOINTF> one;
    one.AddTail({1, 1});
    FlipPointList(TransformFlipHorizontal, &same1, &same2, &one);
    ExpectNear(same1, {4, 0});
    ExpectNear(same2, {4, 9});
    ExpectNear(one.GetHead(), {7, 1});
}

TEST(FlipPointList, OtherModesChangeNothing) {
    for (uint8_t mode : {0, 1, 2, 5, 6, 7, 255}) {
        tagPOINTF first{2, 1}, second{10, 5};
        CList<tagPOINTF> list;
        list.AddTail({3, 7});
        FlipPointList(mode, &first, &second, &list);
        ExpectNear(first, {2, 1});
        ExpectNear(second, {10, 5});
        ExpectNear(list.GetHead(), {3, 7});
    }
}

TEST(FlipRotatePoints, FlipsAboutTheRangeOrTheFirstPoint) {
    tagPOINTF a{0, 0}, b{10, 4}, c{4, 20};
    FlipRotatePoints(TransformFlipHorizontal, &a, &b, &c, nullptr, 2);
    ExpectNear(a, {10, 0});
    ExpectNear(b, {0, 4});
    ExpectNear(c, {6, 20});

    tagPOINTF p{5, 5}, q{8, 1}, r{0, 9};
    FlipRotatePoints(TransformFlipHorizontal, &p, &q, &r, nullptr, CentreAtFirstPoint);
    ExpectNear(p, {5, 5});
    ExpectNear(q, {2, 1});
    ExpectNear(r, {10, 9});
    FlipRotatePoints(TransformFlipVertical, &p, &q, &r, nullptr, CentreAtFirstPoint);
    ExpectNear(q, {2, 9});
    ExpectNear(r, {10, 1});
}

TEST(FlipRotatePoints, TurnsCounterClockwiseOnThePageAboutTheChosenCentre) {
    // The point to the right of the centre moves up the page.
    tagPOINTF right{1, 0}, left{-1, 0};
    FlipRotatePoints(TransformTurn90, &right, &left, nullptr, nullptr, 2);
    ExpectNear(right, {0, -1});
    ExpectNear(left, {0, 1});

    tagPOINTF pivot{5, 5}, other{7, 5};
    FlipRotatePoints(TransformTurn90, &pivot, &other, nullptr, nullptr, CentreAtFirstPoint);
    ExpectNear(pivot, {5, 5});
    ExpectNear(other, {5, 3});

    tagPOINTF h1{0, 0}, h2{4, 0};
    FlipRotatePoints(TransformTurn180, &h1, &h2, nullptr, nullptr, 2);
    ExpectNear(h1, {4, 0});
    ExpectNear(h2, {0, 0});

    tagPOINTF d{10, 0}, o{0, 0};
    FlipRotatePoints(TransformTurn45, &o, &d, nullptr, nullptr, CentreAtFirstPoint);
    ExpectNear(d, {7.0710678f, -7.0710678f});

    // Centre mode 1: the bounding box of the first point alone, so the first point stays.
    tagPOINTF m1{3, 3}, m2{6, 3};
    FlipRotatePoints(TransformTurn90, &m1, &m2, nullptr, nullptr, 1);
    ExpectNear(m1, {3, 3});
    ExpectNear(m2, {3, 0});
}

TEST(FlipRotatePoints, CircleCentreModeUsesTheArcCentreOrFallsBackToTheFirstTwo) {
    // Three points on the circle of radius 10 about (0, 0).
    tagPOINTF a{10, 0}, b{0, 10}, c{-10, 0};
    FlipRotatePoints(TransformTurn90, &a, &b, &c, nullptr, CentreOfCircle);
    ExpectNear(a, {0, -10}, 1e-3f);
    ExpectNear(b, {10, 0}, 1e-3f);
    ExpectNear(c, {0, 10}, 1e-3f);

    // Collinear points: the far centre the arc construction reports.
    tagPOINTF l1{0, 0}, l2{10, 10}, l3{20, 20};
    float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
    ArcFromThreePoints(l1.x, l1.y, l2.x, l2.y, l3.x, l3.y, &cx, &cy, &radius, &start, &end);
    ASSERT_GT(radius, 0.0f);
    tagPOINTF expected = l1;
    RotatePoint(cx, cy, TurnAngle(TransformTurn90), &expected.x, &expected.y);
    FlipRotatePoints(TransformTurn90, &l1, &l2, &l3, nullptr, CentreOfCircle);
    ExpectNear(l1, expected, 1.0f);

    // Two points on one integer point: the middle of the first two points' box.
    tagPOINTF s1{0, 0}, s2{4, 0}, s3{4.5f, 0.5f};
    FlipRotatePoints(TransformTurn180, &s1, &s2, &s3, nullptr, CentreOfCircle);
    ExpectNear(s1, {4, 0});
    ExpectNear(s2, {0, 0});
    ExpectNear(s3, {-0.5f, -0.5f});
}

TEST(PointStreams, FlipAndTurnAboutTheirOwnRange) {
    CMemFile source;
    Fill(source, {{0, 0}, {10, 2}, {4, 8}});
    CMemFile target;
    FlipRotatePointStream(0, TransformFlipHorizontal, &source, &target);
    const std::vector<tagPOINTF> flipped = PointsOf(target);
    ASSERT_EQ(flipped.size(), 3u);
    ExpectNear(flipped[0], {10, 0});
    ExpectNear(flipped[1], {0, 2});
    ExpectNear(flipped[2], {6, 8});
    EXPECT_EQ(source.GetPosition(), 0u);
    EXPECT_EQ(target.GetPosition(), 0u);

    // The target is emptied first; a turn goes about the box centre (5, 4).
    FlipRotatePointStream(0, TransformTurn180, &source, &target);
    const std::vector<tagPOINTF> turned = PointsOf(target);
    ASSERT_EQ(turned.size(), 3u);
    ExpectNear(turned[0], {10, 8});
    ExpectNear(turned[2], {6, 0});
}

TEST(PointStreams, FillBreaksAreNotMeasuredAndComeOutExact) {
    const tagPOINTF brk = FillContourBreak;
    CMemFile source;
    Fill(source, {{0, 0}, {4, 0}, {4, 4}, brk, {1, 1}, {2, 2}, brk});
    CMemFile target;
    FlipRotatePointStream(1, TransformFlipVertical, &source, &target);
    const std::vector<tagPOINTF> out = PointsOf(target);
    ASSERT_EQ(out.size(), 7u);
    ExpectNear(out[0], {0, 4});
    ExpectNear(out[2], {4, 0});
    ExpectNear(out[4], {1, 3});
    EXPECT_TRUE(SameBits(out[3], brk));
    EXPECT_TRUE(SameBits(out[6], brk));

    FlipRotatePointStream(1, TransformTurn90, &source, &target);
    const std::vector<tagPOINTF> turned = PointsOf(target);
    EXPECT_TRUE(SameBits(turned[3], brk));
    ExpectNear(turned[0], {0, 4}); // (0, 0) about (2, 2): a quarter counter-clockwise on the page
}

TEST(PointStreams, EmptySourcesLeaveAnEmptyTargetAndTheAnchorInPlace) {
    CMemFile source;
    CMemFile target;
    Fill(target, {{1, 1}});
    tagPOINTF anchor{3, 4};
    FlipRotateLeaderPoints(TransformFlipHorizontal, &source, &target, &anchor);
    EXPECT_EQ(target.GetLength(), 0u);
    ExpectNear(anchor, {3, 4});

    // A trailing partial point is no point.
    CMemFile partial;
    partial.Write("abc", 3);
    FlipRotatePointStream(0, TransformTurn90, &partial, &target);
    EXPECT_EQ(target.GetLength(), 0u);
}

TEST(PointStreams, LeaderAnchorFollowsTheLeaderRange) {
    CMemFile source;
    Fill(source, {{0, 0}, {10, 10}});
    CMemFile target;
    tagPOINTF anchor{12, 3};
    FlipRotateLeaderPoints(TransformFlipHorizontal, &source, &target, &anchor);
    ExpectNear(anchor, {-2, 3});
    tagPOINTF turnAnchor{10, 5};
    FlipRotateLeaderPoints(TransformTurn90, &source, &target, &turnAnchor);
    ExpectNear(turnAnchor, {5, 0});
}

TEST(DimensionPoints, FlipAndTurnAboutTheFirstFourPoints) {
    tagPOINTF points[6] = {{0, 0}, {0, -10}, {20, 0}, {20, -10}, {100, -5}, {-50, -5}};
    tagPOINTF anchor{10, -8};
    FlipRotateDimensionPoints(TransformFlipHorizontal, points, &anchor);
    ExpectNear(points[0], {20, 0});
    ExpectNear(points[2], {0, 0});
    ExpectNear(points[4], {-80, -5});
    ExpectNear(points[5], {70, -5});
    ExpectNear(anchor, {10, -8});

    tagPOINTF turned[6] = {{0, 0}, {0, -10}, {20, 0}, {20, -10}, {10, -5}, {10, -5}};
    tagPOINTF turnAnchor{20, -5};
    FlipRotateDimensionPoints(TransformTurn90, turned, &turnAnchor);
    ExpectNear(turned[0], {15, 5});
    ExpectNear(turnAnchor, {10, -15});

    tagPOINTF kept[6] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    FlipRotateDimensionPoints(2, kept, nullptr);
    ExpectNear(kept[5], {11, 12});
}

TEST(ToggleFlipState, FollowsTheFlipTable) {
    struct Case {
        uint8_t before, afterHorizontal, afterVertical;
    } cases[] = {{0, 2, 1}, {1, 3, 0}, {2, 0, 3}, {3, 1, 2}, {4, 1, 2}, {200, 1, 2}};
    for (const Case& c : cases) {
        uint8_t h = c.before, v = c.before, other = c.before;
        ToggleFlipState(TransformFlipHorizontal, &h);
        ToggleFlipState(TransformFlipVertical, &v);
        ToggleFlipState(TransformTurn90, &other);
        EXPECT_EQ(h, c.afterHorizontal) << int(c.before);
        EXPECT_EQ(v, c.afterVertical) << int(c.before);
        EXPECT_EQ(other, c.before);
    }
    for (uint8_t value = 0; value <= 3; ++value) {
        uint8_t twice = value;
        ToggleFlipState(TransformFlipHorizontal, &twice);
        ToggleFlipState(TransformFlipHorizontal, &twice);
        EXPECT_EQ(twice, value);
    }
    uint8_t both = 0;
    ToggleFlipState(TransformFlipVertical, &both);
    ToggleFlipState(TransformFlipHorizontal, &both);
    EXPECT_EQ(both, FlipBoth);
}

} // namespace
