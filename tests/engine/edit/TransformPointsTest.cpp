/*
 * Checks the point arithmetic behind the transforms on plain coordinates, without a stream or a
 * canvas. Most helpers change points in place, so the tests rebuild their input before a new case.
 * The dimension tests share one level figure, move a single point of it and let
 * AdjustDimensionPoints refit the rest. Degenerate input, where a length or a direction vanishes,
 * has to give finite results.
 */
#include "engine/edit/TransformPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectNear(tagPOINTF actual, tagPOINTF expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(SetNthPoint, WritesOnlyAnExistingNthPoint) {
    // n counts from 1, so n = 2 writes p[1]. With n out of range or the chosen pointer null, no
    // point changes.
    struct Case {
        int32_t n;
        bool nullSecond;
        int changed; // index of the changed point, -1 none
    } cases[] = {{0, false, -1}, {5, false, -1}, {-1, false, -1},
                 {2, true, -1},  {2, false, 1},  {4, false, 3}};
    for (const Case& c : cases) {
        tagPOINTF p[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
        SetNthPoint(c.n, &p[0], c.nullSecond ? nullptr : &p[1], &p[2], &p[3], {9, 9});
        for (int i = 0; i < 4; ++i) {
            const float expected = i == c.changed ? 9.0f : float(i + 1);
            EXPECT_EQ(p[i].x, expected) << "n " << c.n << " point " << i;
        }
    }
}

TEST(MoveCorner, MovesTheCornerByTheOffsetAndTheOthersByTheOriginOrNothingAtAll) {
    tagPOINTF p[3] = {{1, 1}, {2, 2}, {3, 3}};
    // Corner 2 moves by the last pair, (2 + 0.5, 2 + 0.25), and the other two by (10, 20). The
    // null fourth pointer is skipped, so three points are enough.
    MoveCorner(2, &p[0], &p[1], &p[2], nullptr, 10, 20, 0.5f, 0.25f);
    ExpectNear(p[0], {11, 21});
    ExpectNear(p[1], {2.5f, 2.25f});
    ExpectNear(p[2], {13, 23});

    tagPOINTF q[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    MoveCorner(7, &q[0], &q[1], &q[2], &q[3], 10, 20, 0.5f, 0.25f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].x, float(i + 1));
        EXPECT_EQ(q[i].y, float(i + 1));
    }
}

TEST(MirrorLine, BuildsTheLineTypeAndReflectsInIt) {
    MirrorLine line;
    MakeMirrorLine(&line, 5, 1, 5, 9);
    EXPECT_EQ(line.type, MirrorVertical);
    EXPECT_EQ(line.a, 5.0f);
    MakeMirrorLine(&line, 1, 3, 8, 3);
    EXPECT_EQ(line.type, MirrorHorizontal);
    EXPECT_EQ(line.a, 3.0f);
    // Two equal points give no direction; the equal x makes the line vertical, so no zero length
    // reaches the general case.
    MakeMirrorLine(&line, 4, 4, 4, 4);
    EXPECT_EQ(line.type, MirrorVertical);

    tagPOINTF p{2, 7};
    MakeMirrorLine(&line, 5, 0, 5, 1);
    MirrorPoint(&p, &line);
    ExpectNear(p, {8, 7});

    MakeMirrorLine(&line, 0, 0, 1, 1);
    EXPECT_EQ(line.type, MirrorGeneral);
    // 1 * 1 + 1 * 1 for the direction (1, 1).
    EXPECT_EQ(line.normSquared, 2.0f);
    p = {3, 0};
    MirrorPoint(&p, &line);
    ExpectNear(p, {0, 3});
    tagPOINTF on{6, 6};
    MirrorPoint(&on, &line);
    ExpectNear(on, {6, 6});
}

// A horizontal dimension line: measured points (0, 0) and (100, 0), dimension line at y = 30,
// extension ends 5 beyond it.
void HorizontalDimension(tagPOINTF q[6]) {
    q[0] = {0, 0};
    q[1] = {0, 35};
    q[2] = {100, 0};
    q[3] = {100, 35};
    q[4] = {0, 30};
    q[5] = {100, 30};
}

bool AllFinite(const tagPOINTF q[6]) {
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) {
            return false;
        }
    }
    return true;
}

TEST(AdjustDimensionPoints, RefitsTheOtherPointsToTheMovedOne) {
    tagPOINTF q[6];
    HorizontalDimension(q);
    q[0] = {20, 0};
    // The dimension line stays at y = 30. The foot q[4] slides to x = 20 below the moved point,
    // and the extension end keeps its 5 beyond it: 30 + 5 = 35.
    AdjustDimensionPoints(q, 0);
    ExpectNear(q[4], {20, 30});
    ExpectNear(q[1], {20, 35});
    ExpectNear(q[5], {100, 30});

    HorizontalDimension(q);
    q[4] = {0, 50};
    // Moving one end carries the whole line to y = 50, and both extension ends follow to 50 + 5 =
    // 55.
    AdjustDimensionPoints(q, 4);
    ExpectNear(q[4], {0, 50});
    ExpectNear(q[5], {100, 50});
    ExpectNear(q[1], {0, 55});
    ExpectNear(q[3], {100, 55});

    // 1 and 3 are the derived extension ends and 6 lies past the array; for these nothing is
    // refitted, even with q[0] moved.
    for (uint32_t index : {1u, 3u, 6u}) {
        HorizontalDimension(q);
        q[0] = {20, 0};
        AdjustDimensionPoints(q, index);
        ExpectNear(q[4], {0, 30});
        ExpectNear(q[1], {0, 35});
    }
}

TEST(AdjustDimensionPoints, DegenerateGeometryKeepsEveryPointFinite) {
    // Three clicks on one level line: no overshoot at all.
    tagPOINTF flat[6] = {{0, 0}, {0, 0}, {100, 0}, {100, 0}, {0, 0}, {100, 0}};
    // The measured point on the dimension line.
    tagPOINTF onLine[6];
    HorizontalDimension(onLine);
    onLine[0] = {10, 30};
    for (uint32_t index : {0u, 2u, 4u, 5u}) {
        tagPOINTF q[6];
        std::copy(flat, flat + 6, q);
        q[index].x += 7;
        AdjustDimensionPoints(q, index);
        EXPECT_TRUE(AllFinite(q)) << "flat, index " << index;
        std::copy(onLine, onLine + 6, q);
        AdjustDimensionPoints(q, index);
        EXPECT_TRUE(AllFinite(q)) << "on the line, index " << index;
    }
    tagPOINTF q[6];
    std::copy(onLine, onLine + 6, q);
    AdjustDimensionPoints(q, 0);
    // A measured point on the dimension line has no direction to its foot, so there is no way to
    // extend beyond it.
    ExpectNear(q[1], q[4]); // the end stays on its foot
}

TEST(NormaliseTextAngle, BringsEveryAngleIntoRange) {
    // The result lies in 0 to 3599. C++ remainders keep the sign of the dividend, so -1 needs 3600
    // added to give 3599, while -3600 must give 0 and not 3600. INT32_MAX + 1800 leaves 847 + 1800
    // = 2647.
    const struct {
        int64_t in;
        int32_t out;
    } cases[] = {
        {0, 0},           {3599, 3599}, {3600, 0},   {4489, 889},   {-1, 3599},
        {-3600, 0},       {-7200, 0},   {-10800, 0}, {-3601, 3599}, {int64_t(INT32_MAX) + 1800, 2647},
        {INT32_MIN, 2752}};
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseTextAngle(c.in), c.out) << c.in;
    }
}

} // namespace
