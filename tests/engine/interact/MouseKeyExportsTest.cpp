#include "Delvane.h"

#include "support/EditFixtures.h"
#include "support/FeedbackFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr ViewMapping View{12, 8, 1.0, Scale96, Scale96};

bool Same(tagPOINTF a, tagPOINTF b) {
    return a.x == b.x && a.y == b.y;
}

// A stream of an unselected line (record 0) and a selected rectangle (record 1).
struct ExportFixture {
    DrawingSetBlock view = ExampleHead();
    StreamBuilder builder;
    std::unique_ptr<CMemFile> store;
    CMemFile journal;
    FeedbackSurface surface;
    ToolState state;
    float lastPoint[2] = {0, 0};

    ExportFixture() {
        builder.Add(LineBytes({0, 0}, {50, 0})).Add(SampleRecord(ElementRectangle, StateSelected));
        store = builder.File();
        PointToolStateAt(state, view, 0);
        state.selectedCount = 1;
    }

    void SnapOn(uint32_t kind, tagPOINTF point, size_t record, uint32_t elementKind = ElementLine,
                uint32_t handle = 0) {
        state.snapKind = kind;
        state.snapPoint = point;
        state.snapRecordPos = builder.RecordOffset(record);
        state.snapElementKind = elementKind;
        state.snapHandle = handle;
    }

    int Press(float x, float y, uint32_t flags = 1) {
        return zp7111(flags, x, y, lastPoint, View.originX, View.originY, View.zoom, View.tenthsMmPerPixelX,
                      View.tenthsMmPerPixelY, store.get(), &journal, surface.Dc(), &state);
    }
    int Release() {
        return zp7112(0, lastPoint[0], lastPoint[1], View.originX, View.originY, View.zoom,
                      View.tenthsMmPerPixelX, View.tenthsMmPerPixelY, store.get(), &journal, surface.Dc(),
                      &state);
    }
    void Move(float x, float y, uint32_t flags = 0) {
        zp7110(flags, x, y, lastPoint[0], lastPoint[1], View.originX, View.originY, View.zoom,
               View.tenthsMmPerPixelX, View.tenthsMmPerPixelY, store.get(), surface.Dc(), &state);
    }
    int Action(UINT command) {
        return zp7121(command, lastPoint[0], lastPoint[1], View.originX, View.originY, View.zoom,
                      View.tenthsMmPerPixelX, View.tenthsMmPerPixelY, surface.Dc(), store.get(), &journal,
                      &state);
    }
    uint8_t StateOf(size_t record) {
        return ContentOf(*store)[builder.RecordOffset(record) + offsetof(ElementHeader, state)];
    }
};

struct EventCase {
    const char* name;
    std::function<void(ExportFixture&)> setUp;
    std::function<int(ExportFixture&)> event;
    uint8_t toolCode, phase;
    int result;
    std::function<void(ExportFixture&, const char*)> check;
};

void Nothing(ExportFixture&, const char*) {}

TEST(MouseKeyExports, EventsMoveTheToolStateMachine) {
    const EventCase cases[] = {
        {"press beside the snap point takes it",
         [](ExportFixture& f) {
             f.state.armedTool = ElementCircle, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.points[0] = {10, 10};
             f.SnapOn(1, {50, 0}, 0);
         },
         [](ExportFixture& f) { return f.Press(49, 1); }, ToolConstructing, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {50, 0})) << n;
             EXPECT_TRUE(Same({f.lastPoint[0], f.lastPoint[1]}, {50, 0})) << n;
             EXPECT_EQ(f.state.snapKind, 0u) << n;
         }},
        {"first click of an armed tool starts the construction",
         [](ExportFixture& f) { f.state.armedTool = ElementLine, f.state.toolCode = ToolArmed; },
         [](ExportFixture& f) { return f.Press(5, 6, 1 | 4); }, ToolConstructing, PhaseRunning, 0,
         [](ExportFixture& f, const char* n) {
             EXPECT_EQ(f.state.pointList.GetCount(), 1) << n;
             EXPECT_EQ(f.state.mouseFlags, 5u) << n;
         }},
        {"press on an unselected element selects it",
         [](ExportFixture& f) {
             f.state.toolCode = ToolOnElement, f.SnapOn(2, {20, 0}, 0);
         },
         [](ExportFixture& f) { return f.Press(20, 1); }, ToolOnElement, PhaseNone, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_EQ(f.StateOf(0), StateSelected) << n;
             EXPECT_EQ(f.state.selectedCount, 2u) << n;
             EXPECT_EQ(f.state.snapKind, 0u) << n;
         }},
        {"press on a selected element starts a press",
         [](ExportFixture& f) {
             f.state.toolCode = ToolOnElement, f.SnapOn(2, {20, 0}, 1, ElementRectangle, 3);
         },
         [](ExportFixture& f) { return f.Press(21, 1); }, ToolPressedOnSelection, PhaseRunning, 0,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[0], {20, 0})) << n;
             EXPECT_TRUE(Same(f.state.points[3], {21, 1})) << n;
             EXPECT_EQ(f.state.stepCount, 2u) << n;
             EXPECT_EQ(f.state.pressElementKind, uint32_t(ElementRectangle)) << n;
             EXPECT_EQ(f.state.pressHandle, 3u) << n;
             EXPECT_EQ(f.state.pressRecordPos, f.builder.RecordOffset(1)) << n;
             EXPECT_EQ(f.StateOf(1), StateSelected) << n;
         }},
        {"release without a drag deselects",
         [](ExportFixture& f) {
             f.state.toolCode = ToolPressedOnSelection, f.state.actionPhase = 1, f.state.stepCount = 2;
             f.SnapOn(2, {20, 0}, 1, ElementRectangle, 9);
         },
         [](ExportFixture& f) { return f.Release(); }, ToolIdle, PhaseNone, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_EQ(f.StateOf(1), StateNormal) << n;
             EXPECT_EQ(f.state.snapStatus, 1) << n;
             EXPECT_EQ(f.state.selectedCount, 0u) << n;
         }},
        {"release on a rectangle's key point 9 asks for a handle commit",
         [](ExportFixture& f) {
             f.state.toolCode = ToolPressedOnSelection, f.state.actionPhase = 1, f.state.stepCount = 1;
             f.state.pressElementKind = ElementRectangle, f.state.pressHandle = 9;
             f.state.points[0] = {3, 4};
             f.SnapOn(1, {3, 4}, 1, ElementRectangle, 9);
         },
         [](ExportFixture& f) { return f.Release(); }, ToolPressedOnSelection, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {3, 4})) << n;
             EXPECT_EQ(f.StateOf(1), StateSelected) << n;
         }},
        {"release after a drag takes the snap point",
         [](ExportFixture& f) {
             f.state.toolCode = ToolDragging, f.state.actionPhase = 1;
             f.lastPoint[0] = 30, f.lastPoint[1] = 31;
             f.SnapOn(1, {50, 0}, 0);
         },
         [](ExportFixture& f) { return f.Release(); }, ToolDragging, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {50, 0})) << n;
         }},
        {"release after a drag without a snap takes the last point",
         [](ExportFixture& f) {
             f.state.toolCode = ToolDragging, f.state.actionPhase = 1;
             f.lastPoint[0] = 30, f.lastPoint[1] = 31;
         },
         [](ExportFixture& f) { return f.Release(); }, ToolDragging, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {30, 31})) << n;
         }},
        {"release with nothing running", [](ExportFixture& f) { f.state.toolCode = ToolArmed; },
         [](ExportFixture& f) { return f.Release(); }, ToolArmed, PhaseNone, 0, Nothing},
        {"press on empty paper starts a window", [](ExportFixture&) {},
         [](ExportFixture& f) { return f.Press(100, 90); }, ToolWindowSelecting, PhaseRunning, 0,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[0], {100, 90})) << n;
         }},
        {"mirror armed takes the snapped base point twice",
         [](ExportFixture& f) {
             f.state.transformCommand = TransformMirrorInLine, f.state.toolCode = ToolMirrorArmed;
             f.SnapOn(1, {50, 0}, 0);
         },
         [](ExportFixture& f) { return f.Press(48, 2); }, ToolMirrorFirstTaken, PhaseRunning, 0,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[0], {50, 0})) << n;
             EXPECT_TRUE(Same(f.state.points[2], {50, 0})) << n;
         }},
        {"move base taken: the second point completes",
         [](ExportFixture& f) {
             f.state.transformCommand = TransformMoveByPoints, f.state.toolCode = ToolMoveBaseTaken;
             f.state.actionPhase = 1, f.state.points[0] = {1, 1};
         },
         [](ExportFixture& f) { return f.Press(70, 80); }, ToolMoveBaseTaken, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {70, 80})) << n;
         }},
        {"move inside the press point's whole numbers keeps the press",
         [](ExportFixture& f) {
             f.state.toolCode = ToolPressedOnSelection, f.state.actionPhase = 1;
             f.state.points[0] = {50, 0}, f.state.points[3] = {6.2f, 5.7f};
         },
         [](ExportFixture& f) {
             f.Move(6.9f, 5.1f);
             return 0;
         },
         ToolPressedOnSelection, PhaseRunning, 0, Nothing},
        {"move out of it starts the drag",
         [](ExportFixture& f) {
             f.state.toolCode = ToolPressedOnSelection, f.state.actionPhase = 1;
             f.state.points[0] = {50, 0}, f.state.points[3] = {6.2f, 5.7f};
         },
         [](ExportFixture& f) {
             f.Move(7.0f, 5.1f, 1);
             return 0;
         },
         ToolDragging, PhaseRunning, 0,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.state.mouseFlags, 1u) << n; }},
    };
    for (const auto& c : cases) {
        ExportFixture f;
        c.setUp(f);
        EXPECT_EQ(c.event(f), c.result) << c.name;
        EXPECT_EQ(f.state.toolCode, c.toolCode) << c.name;
        EXPECT_EQ(f.state.actionPhase, c.phase) << c.name;
        c.check(f, c.name);
    }
}

TEST(MouseKeyExports, OkCancelAndBackPerCode) {
    const EventCase cases[] = {
        {"OK on a circle with only its centre writes nothing",
         [](ExportFixture& f) {
             f.state.armedTool = ElementCircle, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.points[0] = {100, 100}, f.lastPoint[0] = 100, f.lastPoint[1] = 100;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolConstructing, PhaseCancelled, 1, Nothing},
        {"OK on a circle away from its centre completes it",
         [](ExportFixture& f) {
             f.state.armedTool = ElementCircle, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.points[0] = {100, 100}, f.lastPoint[0] = 130, f.lastPoint[1] = 100;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolConstructing, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {130, 100})) << n;
         }},
        {"OK on an arc at its end point writes nothing",
         [](ExportFixture& f) {
             f.state.armedTool = ElementArc, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.points[0] = {0, 0}, f.state.points[1] = {40, 0}, f.state.stepFlag = 1,
             f.state.stepCount = 1;
             f.lastPoint[0] = 40, f.lastPoint[1] = 0;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolConstructing, PhaseCancelled, 1, Nothing},
        {"OK on a spline takes the snap point as its last point",
         [](ExportFixture& f) {
             f.state.armedTool = ElementSpline, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.pointList.AddTail({0, 0}), f.state.stepCount = 1;
             f.SnapOn(1, {50, 0}, 0);
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolConstructing, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_EQ(f.state.pointList.GetCount(), 2) << n;
             EXPECT_TRUE(Same(f.state.pointList.GetTail(), {50, 0})) << n;
         }},
        {"OK on a spline at its last point still completes",
         [](ExportFixture& f) {
             f.state.armedTool = ElementSpline, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.pointList.AddTail({0, 0}), f.state.pointList.AddTail({9, 9}), f.state.stepCount = 2;
             f.lastPoint[0] = 9, f.lastPoint[1] = 9;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolConstructing, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.state.pointList.GetCount(), 2) << n; }},
        {"OK on a line adds no point",
         [](ExportFixture& f) {
             f.state.armedTool = ElementLine, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.pointList.AddTail({0, 0}), f.lastPoint[0] = 30;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolConstructing, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.state.pointList.GetCount(), 1) << n; }},
        {"OK ends a window selection as a window",
         [](ExportFixture& f) {
             f.state.toolCode = ToolWindowSelecting, f.state.actionPhase = 1, f.state.points[0] = {-5, -5};
             f.lastPoint[0] = 60, f.lastPoint[1] = 5;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolIdle, PhaseNone, 1,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.StateOf(0), StateSelected) << n; }},
        {"OK on a press toggles the pressed element",
         [](ExportFixture& f) {
             f.state.toolCode = ToolPressedOnSelection, f.state.actionPhase = 1;
             f.SnapOn(2, {20, 0}, 1, ElementRectangle);
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolIdle, PhaseNone, 1,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.StateOf(1), StateNormal) << n; }},
        {"OK on a rotation takes the last point",
         [](ExportFixture& f) {
             f.state.transformCommand = TransformRotateAboutPoint, f.state.toolCode = ToolRotateCentreTaken;
             f.state.actionPhase = 1, f.lastPoint[0] = 7, f.lastPoint[1] = 8;
         },
         [](ExportFixture& f) { return f.Action(CommandOk); }, ToolRotateCentreTaken, PhaseComplete, 1,
         [](ExportFixture& f, const char* n) {
             EXPECT_TRUE(Same(f.state.points[1], {7, 8})) << n;
         }},
        {"cancel of a line asks for a repaint",
         [](ExportFixture& f) {
             f.state.armedTool = ElementLine, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
             f.state.pointList.AddTail({0, 0});
         },
         [](ExportFixture& f) { return f.Action(CommandCancel); }, ToolConstructing, PhaseCancelled, 1,
         Nothing},
        {"cancel of a circle erases it itself",
         [](ExportFixture& f) {
             f.state.armedTool = ElementCircle, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
         },
         [](ExportFixture& f) { return f.Action(CommandCancel); }, ToolConstructing, PhaseCancelled, 0,
         Nothing},
        {"cancel of a window selection",
         [](ExportFixture& f) { f.state.toolCode = ToolWindowSelecting, f.state.actionPhase = 1; },
         [](ExportFixture& f) { return f.Action(CommandCancel); }, ToolIdle, PhaseNone, 0, Nothing},
        {"cancel of a press",
         [](ExportFixture& f) { f.state.toolCode = ToolPressedOnSelection, f.state.actionPhase = 1; },
         [](ExportFixture& f) { return f.Action(CommandCancel); }, ToolIdle, PhaseNone, 1,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.state.snapStatus, 1) << n; }},
        {"cancel of a drag disarms the transform command",
         [](ExportFixture& f) {
             f.state.toolCode = ToolDragging, f.state.actionPhase = 1;
             f.state.transformCommand = TransformMoveByPoints;
         },
         [](ExportFixture& f) { return f.Action(CommandCancel); }, ToolIdle, PhaseNone, 0,
         [](ExportFixture& f, const char* n) { EXPECT_EQ(f.state.transformCommand, 0u) << n; }},
        {"back", [](ExportFixture& f) { f.state.toolCode = ToolDragging, f.state.actionPhase = 1; },
         [](ExportFixture& f) { return f.Action(CommandBackToAction); }, ToolDragging, PhaseRunning, 1,
         Nothing},
    };
    for (const auto& c : cases) {
        ExportFixture f;
        c.setUp(f);
        EXPECT_EQ(c.event(f), c.result) << c.name;
        EXPECT_EQ(f.state.toolCode, c.toolCode) << c.name;
        EXPECT_EQ(f.state.actionPhase, c.phase) << c.name;
        EXPECT_EQ(f.state.snapKind, 0u) << c.name;
        c.check(f, c.name);
    }
}

TEST(MouseKeyExports, PendingQueryAnswersByCodeToolAndSteps) {
    struct Case {
        uint8_t code, phase;
        uint32_t tool, steps, answer;
    } cases[] = {
        {ToolConstructing, 0, ElementLine, 0, 0},
        {ToolConstructing, 1, ElementLine, 0, 2},
        {ToolConstructing, 1, ElementFill, 0, 2},
        {ToolConstructing, 1, ElementPartFigure, 0, 2},
        {ToolConstructing, 1, ElementArc, 0, 1},
        {ToolConstructing, 1, ElementArc, 1, 2},
        {ToolConstructing, 1, ElementRayFigure, 0, 1},
        {ToolConstructing, 1, ElementSpline, 1, 2},
        {ToolConstructing, 1, ElementBezier, 0, 1},
        {ToolConstructing, 1, ElementBezier, 1, 1},
        {ToolConstructing, 1, ElementBezier, 2, 2},
        {ToolConstructing, 1, ElementPoint, 0, 0},
        {ToolConstructing, 1, ElementNumberedPoint, 0, 0},
        {ToolConstructing, 1, 0, 0, 0},
        {ToolMoveBaseTaken, 1, 0, 0, 2},
        {ToolRotateCentreTaken, 1, 0, 0, 2},
        {ToolMirrorFirstTaken, 1, 0, 0, 2},
        {ToolPressedOnSelection, 1, 0, 0, 2},
        {ToolDragging, 1, 0, 0, 2},
        {ToolWindowSelecting, 1, 0, 0, 1},
        {ToolOnElement, 1, 0, 0, 0},
        {ToolArmed, 1, ElementLine, 0, 0},
    };
    for (const auto& c : cases) {
        ToolState state;
        state.toolCode = c.code, state.actionPhase = c.phase, state.armedTool = c.tool,
        state.stepCount = c.steps;
        EXPECT_EQ(zp7125(&state), c.answer) << int(c.code) << " " << c.tool << " " << c.steps;
    }
}

TEST(MouseKeyExports, ShiftTogglesTheLockWhileDownAndReleaseClearsAllFlags) {
    ExportFixture f;
    f.state.armedTool = ElementLine, f.state.toolCode = ToolConstructing, f.state.actionPhase = 1;
    f.state.pointList.AddTail({10, 10});
    f.state.mouseFlags = 1;
    f.lastPoint[0] = 40, f.lastPoint[1] = 30;
    auto key = [&](UINT down, UINT vk) {
        zp7122(down, vk, f.lastPoint, 44, 33, View.originX, View.originY, View.zoom, View.tenthsMmPerPixelX,
               View.tenthsMmPerPixelY, f.surface.Dc(), &f.state);
    };
    key(1, 16);
    EXPECT_EQ(f.state.mouseFlags, 1u | 4u);
    EXPECT_TRUE(Same({f.lastPoint[0], f.lastPoint[1]}, {10, 30}));
    key(257, 16); // any value but 1 is a release
    EXPECT_EQ(f.state.mouseFlags, 0u);
    EXPECT_TRUE(Same({f.lastPoint[0], f.lastPoint[1]}, {44, 33}));
    key(1, 16);
    EXPECT_EQ(f.state.mouseFlags, 4u);
    key(1, 17);
    EXPECT_EQ(f.state.mouseFlags, 12u);
    EXPECT_TRUE(Same({f.lastPoint[0], f.lastPoint[1]}, {10, 10}));
    key(1, 65);
    EXPECT_EQ(f.state.mouseFlags, 12u);
}

// A key already held at a click: the lock point is the point that click took, for every tool with
// a lock, also where the step count or the curve's own P0 catch up only at the next preview.
TEST(MouseKeyExports, AKeyHeldAtAClickLocksFromThePointThatClickTook) {
    struct Case {
        uint32_t tool;
        int clicks; // the clicks before the lock is looked at
    } cases[] = {
        {ElementLine, 1},      {ElementLine, 2},       {ElementFreehand, 1},  {ElementCircle, 1},
        {ElementArc, 1},       {ElementArc, 2},        {ElementEllipse, 2},   {ElementHalfEllipse, 2},
        {ElementRectangle, 1}, {ElementBezier, 1},     {ElementBezier, 3},    {ElementSpline, 1},
        {ElementSpline, 3},    {ElementAnnotation, 2}, {ElementDimension, 1}, {ElementDimension, 2},
        {ElementPicture, 1},   {ElementPartFigure, 1},
    };
    const tagPOINTF clicks[] = {{100, 100}, {100, 160}, {100, 230}};
    for (const Case& c : cases) {
        for (const uint32_t key : {uint32_t(AxisLockKeepX), uint32_t(AxisLockKeepY)}) {
            const std::string where = std::to_string(c.tool) + " after " + std::to_string(c.clicks) +
                                      " clicks, flags " + std::to_string(key);
            ExportFixture f;
            f.state.selectedCount = 0;
            f.state.armedTool = c.tool;
            f.state.toolCode = ToolArmed;
            f.state.axisLockPoint = {-7, -9}; // what an earlier action left
            for (int i = 0; i < c.clicks; ++i) {
                f.state.toolCode = ToolCodeOf(f.state);
                f.Press(clicks[i].x, clicks[i].y, 1 | key);
                f.state.toolCode = ToolCodeOf(f.state);
                f.Move(clicks[i].x + 1, clicks[i].y + 1, key);
            }
            ASSERT_EQ(f.state.actionPhase, PhaseRunning) << where;
            EXPECT_TRUE(Same(f.state.axisLockPoint, clicks[c.clicks - 1])) << where;
        }
    }
}

} // namespace
