#include "engine/interact/ToolSteps.h"

#include "engine/render/GeometryKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Click {
    float x, y;
    uint32_t flags = 0;
};

std::vector<tagPOINTF> ListOf(const ToolState& state) {
    std::vector<tagPOINTF> points;
    for (POSITION at = state.pointList.GetHeadPosition(); at;) {
        points.push_back(state.pointList.GetNext(at));
    }
    return points;
}

// Feeds the clicks to a fresh state and answers the result of the last one.
uint8_t Play(ToolState& state, uint32_t tool, const std::vector<Click>& clicks, uint32_t option = 0) {
    state.armedTool = tool;
    state.toolOption = option;
    uint8_t result = 0;
    for (const Click& c : clicks) {
        result = AddConstructionPoint(c.flags, c.x, c.y, 0, 0, 1.0, 1.0, 1.0, nullptr, nullptr, &state);
    }
    return result;
}

bool operator==(tagPOINTF a, tagPOINTF b) {
    return a.x == b.x && a.y == b.y;
}

struct StepCase {
    const char* name;
    uint32_t tool, option;
    std::vector<Click> clicks;
    uint8_t lastResult, phase;
    std::vector<tagPOINTF> points; // P0, P1, ... as far as the case names them
    std::vector<tagPOINTF> list;
    uint32_t steps;
};

TEST(ToolSteps, EachToolTakesItsClicksAndCompletesWhereItShould) {
    const StepCase cases[] = {
        {"point completes at once", ElementPoint, 0, {{3, 4}}, 1, 2, {{3, 4}}, {}, 0},
        {"line ignores its last point",
         ElementLine,
         0,
         {{0, 0}, {5, 0}, {5, 0}},
         0,
         1,
         {},
         {{0, 0}, {5, 0}},
         1},
        {"line adds a segment per click",
         ElementLine,
         0,
         {{0, 0}, {5, 0}, {5, 5}},
         1,
         1,
         {},
         {{0, 0}, {5, 0}, {5, 5}},
         1},
        {"freehand completes at the second click",
         ElementFreehand,
         0,
         {{1, 1}, {9, 9}},
         1,
         2,
         {},
         {{1, 1}},
         0},
        {"circle ignores its centre", ElementCircle, 0, {{5, 5}, {5, 5}}, 0, 1, {{5, 5}}, {}, 0},
        {"circle", ElementCircle, 0, {{5, 5}, {9, 5}}, 1, 2, {{5, 5}, {9, 5}}, {}, 0},
        {"rectangle on its first corner", ElementRectangle, 0, {{1, 1}, {1, 1}}, 0, 1, {{1, 1}}, {}, 0},
        {"picture", ElementPicture, 0, {{1, 1}, {8, 6}}, 1, 2, {{1, 1}, {8, 6}}, {}, 0},
        {"part figure on its first corner", ElementPartFigure, 0, {{1, 1}, {1, 1}}, 0, 1, {{1, 1}}, {}, 0},
        {"arc: third click on the start",
         ElementArc,
         0,
         {{0, 0}, {10, 0}, {0, 0}},
         0,
         1,
         {{0, 0}, {10, 0}},
         {},
         0},
        {"arc: third click on the end",
         ElementArc,
         0,
         {{0, 0}, {10, 0}, {10, 0}},
         0,
         1,
         {{0, 0}, {10, 0}},
         {},
         0},
        {"arc", ElementArc, 0, {{0, 0}, {10, 0}, {5, -5}}, 1, 2, {{0, 0}, {10, 0}, {5, -5}}, {}, 0},
        {"ellipse: second click on P0", ElementEllipse, 0, {{0, 0}, {0, 0}}, 0, 1, {{0, 0}}, {}, 0},
        {"ellipse: third click on P0 completes",
         ElementEllipse,
         0,
         {{0, 0}, {9, 0}, {0, 0}},
         1,
         2,
         {{0, 0}, {9, 0}, {0, 0}},
         {},
         1},
        {"half-ellipse",
         ElementHalfEllipse,
         0,
         {{0, 0}, {9, 0}, {4, 3}},
         1,
         2,
         {{0, 0}, {9, 0}, {4, 3}},
         {},
         1},
        {"Bezier with coinciding clicks",
         ElementBezier,
         0,
         {{2, 2}, {2, 2}, {2, 2}, {2, 2}},
         1,
         2,
         {{2, 2}, {2, 2}, {2, 2}, {2, 2}},
         {},
         3},
        {"Bezier after three clicks",
         ElementBezier,
         0,
         {{0, 0}, {1, 5}, {4, 5}},
         1,
         1,
         {{0, 0}, {1, 5}, {4, 5}},
         {},
         2},
        {"spline counts from 1 and ignores its last point",
         ElementSpline,
         0,
         {{0, 0}, {4, 4}, {4, 4}},
         0,
         1,
         {{0, 0}},
         {{0, 0}, {4, 4}},
         2},
        {"text anchor, then a click in phase 1", ElementText, 0, {{7, 7}, {9, 9}}, 1, 2, {{7, 7}}, {}, 0},
        {"dimension",
         ElementDimension,
         0,
         {{0, 0}, {100, 50}, {50, -30}},
         1,
         2,
         {{0, 0}, {100, 50}, {50, -30}},
         {},
         0},
        {"dimension: Shift on an upright pair",
         ElementDimension,
         0,
         {{5, 0}, {5, 50}, {30, 20, 4}},
         0,
         1,
         {{5, 0}, {5, 50}},
         {},
         0},
        {"dimension: Ctrl on a level pair",
         ElementDimension,
         0,
         {{0, 5}, {50, 5}, {30, 20, 8}},
         0,
         1,
         {{0, 5}, {50, 5}},
         {},
         0},
        {"dimension: Shift and Ctrl on an upright pair, Ctrl first",
         ElementDimension,
         0,
         {{5, 0}, {5, 50}, {30, 20, 12}},
         1,
         2,
         {{5, 0}, {5, 50}, {30, 20}},
         {},
         0},
        {"dimension: Shift and Ctrl on a level pair, Ctrl first",
         ElementDimension,
         0,
         {{0, 5}, {50, 5}, {30, 20, 12}},
         0,
         1,
         {{0, 5}, {50, 5}},
         {},
         0},
        {"dimension: Ctrl on an upright pair",
         ElementDimension,
         0,
         {{5, 0}, {5, 50}, {30, 20, 8}},
         1,
         2,
         {{5, 0}, {5, 50}, {30, 20}},
         {},
         0},
        {"rays: second click", ElementRayFigure, RaysOnly, {{5, 5}, {9, 5}}, 1, 2, {{5, 5}, {9, 5}}, {}, 0},
        {"polygon on its centre", ElementRayFigure, RegularPolygon, {{5, 5}, {5, 5}}, 0, 1, {{5, 5}}, {}, 0},
        {"two circles 2.0 apart",
         ElementRayFigure,
         RaysBetweenCircles,
         {{0, 0}, {10, 0}, {12, 0}},
         0,
         1,
         {{0, 0}, {10, 0}},
         {},
         0},
        {"two circles 2.01 apart",
         ElementRayFigure,
         StarPolygon,
         {{0, 0}, {10, 0}, {0, 12.01f}},
         1,
         2,
         {{0, 0}, {10, 0}, {0, 12.01f}},
         {},
         0},
        {"saw teeth, inner second radius",
         ElementRayFigure,
         SawTeeth,
         {{0, 0}, {10, 0}, {5, 0}},
         1,
         2,
         {{0, 0}, {10, 0}, {5, 0}},
         {},
         0},
        {"fill click without a store finds no region", ElementFill, 0, {{5, 5}}, 0, 0, {}, {}, 0},
    };
    for (const auto& c : cases) {
        ToolState state;
        const uint8_t result = Play(state, c.tool, c.clicks, c.option);
        EXPECT_EQ(result, c.lastResult) << c.name;
        EXPECT_EQ(state.actionPhase, c.phase) << c.name;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_TRUE(state.points[i] == c.points[i]) << c.name << " P" << i;
        }
        const std::vector<tagPOINTF> list = ListOf(state);
        ASSERT_EQ(list.size(), c.list.size()) << c.name;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_TRUE(list[i] == c.list[i]) << c.name << " list " << i;
        }
        EXPECT_EQ(state.stepCount, c.steps) << c.name;
    }
}

TEST(ToolSteps, OneAndTwoPointRayFiguresCountTheirStepsFromZero) {
    for (uint32_t option : {0u, 1u, 3u}) {
        ToolState state;
        state.stepCount = 2; // left by an earlier line
        Play(state, ElementRayFigure, {{5, 5}}, option);
        EXPECT_EQ(state.stepCount, 0u) << option;
    }
}

tagPOINTF AtAngle(double degrees, double distance) {
    return {static_cast<float>(100 + distance * std::cos(degrees * PI / 180)),
            static_cast<float>(100 + distance * std::sin(degrees * PI / 180))};
}

TEST(ToolSteps, AnnotationClicksSnapToTheAxesAndDiagonals) {
    struct Case {
        double degrees, expected; // -1: stored unchanged
    } cases[] = {{44, 45},   {46, 45}, {42, -1},   {48, -1},  {331, 330}, {136, 135}, {2, 0},
                 {178, 180}, {91, 90}, {269, 270}, {300, -1}, {30, -1},   {3, -1}};
    for (const auto& c : cases) {
        ToolState state;
        const tagPOINTF click = AtAngle(c.degrees, 50);
        Play(state, ElementAnnotation, {{100, 100}, {click.x, click.y}});
        const tagPOINTF got = state.pointList.GetTail();
        if (c.expected < 0) {
            EXPECT_TRUE(got == click) << c.degrees;
            continue;
        }
        const double angle = VectorAngle(100, 100, got.x, got.y) * 180 / PI;
        EXPECT_NEAR(std::fmod(angle + 360, 360), std::fmod(c.expected + 360, 360), 1e-3) << c.degrees;
        if (c.expected == 45 || c.expected == 330 || c.expected == 135) {
            EXPECT_NEAR(PointDistance(100, 100, got.x, got.y), 50, 1e-3) << c.degrees;
        }
    }
    ToolState state;
    Play(state, ElementAnnotation, {{100, 100}, {100, 100}});
    EXPECT_EQ(state.pointList.GetCount(), 1);
    EXPECT_EQ(state.stepCount, 0u);
}

TEST(ToolSteps, TheLockPointIsTheLastFixedPoint) {
    struct Case {
        uint32_t tool;
        uint32_t steps;
        tagPOINTF expected;
    } cases[] = {
        {ElementLine, 0, {7, 7}},
        {ElementFreehand, 0, {7, 7}},
        {ElementAnnotation, 0, {7, 7}},
        {ElementCircle, 2, {1, 1}},
        {ElementSpline, 3, {1, 1}},
        {ElementRayFigure, 1, {1, 1}},
        {ElementArc, 0, {1, 1}},
        {ElementArc, 1, {2, 2}},
        {ElementDimension, 1, {2, 2}},
        {ElementEllipse, 0, {1, 1}},
        {ElementBezier, 2, {3, 3}},
        {ElementText, 0, {-1, -1}},
        {ElementNumberedPoint, 0, {-1, -1}},
    };
    for (const auto& c : cases) {
        ToolState state;
        state.armedTool = c.tool;
        state.stepCount = c.steps;
        state.axisLockPoint = {-1, -1};
        state.points[0] = {1, 1}, state.points[1] = {2, 2}, state.points[2] = {3, 3};
        state.pointList.AddTail({6, 6});
        state.pointList.AddTail({7, 7});
        UpdateLastPoint(&state);
        EXPECT_TRUE(state.axisLockPoint == c.expected) << c.tool << " " << c.steps;
    }
}

} // namespace
