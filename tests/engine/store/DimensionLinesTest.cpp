#include "engine/store/DimensionLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct DimensionCase {
    const char* name;
    double factor;
    uint8_t mode;
    tagPOINTF p0, p1, p2;
    tagPOINTF p3, p4, p5, p6, anchor;
    int32_t angle;
};

void ExpectNear(tagPOINTF got, tagPOINTF want, const char* what, const char* name) {
    EXPECT_NEAR(got.x, want.x, 0.01) << name << " " << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << name << " " << what;
}

TEST(DimensionLines, EveryFormGivesItsExtensionAndDimensionLinesAndLabel) {
    const DimensionCase cases[] = {
        {"level pair, forced horizontal",
         1.0,
         0,
         {0, 0},
         {100, 0},
         {50, -30},
         {0, -50},
         {100, -50},
         {0, -30},
         {100, -30},
         {50, -50},
         3600},
        {"upright pair, forced vertical",
         1.0,
         0,
         {0, 0},
         {0, 100},
         {40, 50},
         {60, 0},
         {60, 100},
         {40, 0},
         {40, 100},
         {20, 50},
         900},
        {"all three on one level",
         1.0,
         0,
         {0, 0},
         {100, 0},
         {70, 0},
         {0, 0},
         {100, 0},
         {0, 0},
         {100, 0},
         {50, -20},
         3600},
        {"aligned, 96 dpi",
         2.6458333,
         0,
         {0, 0},
         {100, 50},
         {50, -30},
         {25.5f, -51},
         {125.5f, -1},
         {22, -44},
         {122, 6},
         {80.94f, -36.89f},
         3330},
        {"Shift form of the same points",
         2.6458333,
         4,
         {0, 0},
         {100, 50},
         {50, -30},
         {0, -37},
         {100, -37},
         {0, -30},
         {100, -30},
         {50, -50},
         3600},
        {"Ctrl form of the same points",
         2.6458333,
         8,
         {0, 0},
         {100, 50},
         {50, -30},
         {57, 0},
         {43, 50},
         {50, 0},
         {50, 50},
         {30, 25},
         900},
        {"Shift and Ctrl: the Ctrl form",
         2.6458333,
         4 | 8 | 1,
         {0, 0},
         {100, 50},
         {50, -30},
         {57, 0},
         {43, 50},
         {50, 0},
         {50, 50},
         {30, 25},
         900},
        {"drawn right to left",
         1.0,
         0,
         {100, 0},
         {0, 0},
         {50, -30},
         {100, -50},
         {0, -50},
         {100, -30},
         {0, -30},
         {50, -50},
         0},
        // The offset stays within the overshoot along its larger axis: no extension beyond the feet.
        {"aligned, offset below the overshoot",
         1.0,
         0,
         {0, 0},
         {100, 50},
         {2, -4},
         {2, -4},
         {102, 46},
         {2, -4},
         {102, 46},
         {60.94f, 3.11f},
         3330},
    };
    for (const auto& c : cases) {
        tagPOINTF points[7] = {c.p0, c.p1, c.p2};
        int32_t angle = -1;
        ComputeDimensionLines(points, &angle, c.mode, c.factor);
        ExpectNear(points[0], c.p0, "P0", c.name);
        ExpectNear(points[1], c.p1, "P1", c.name);
        ExpectNear(points[3], c.p3, "P3", c.name);
        ExpectNear(points[4], c.p4, "P4", c.name);
        ExpectNear(points[5], c.p5, "P5", c.name);
        ExpectNear(points[6], c.p6, "P6", c.name);
        ExpectNear(points[2], c.anchor, "label anchor", c.name);
        EXPECT_EQ(angle, c.angle) << c.name;
    }
}

TEST(DimensionLines, BrokenPixelFactorGivesNoOvershoot) {
    for (double factor :
         {0.0, -2.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        tagPOINTF points[7] = {{0, 0}, {100, 0}, {50, -30}};
        int32_t angle = 0;
        ComputeDimensionLines(points, &angle, 0, factor);
        EXPECT_EQ(points[3].y, -30.0f) << factor;
        EXPECT_EQ(points[4].y, -30.0f) << factor;
        EXPECT_EQ(points[5].y, -30.0f) << factor;
    }
}

} // namespace
