/*
 * Compares rubber-band drawing pixel by pixel: the figure under test goes on one feedback surface,
 * the expected strokes go on a second one, and the two must match. Most cases then repeat the same
 * call and expect a blank surface, because the ink is XOR and an equal second drawing cancels the
 * first. The first group fills a ToolState in document units and sends it through
 * DrawConstructionPreview, which may itself change the step, the stored points or the list, so the
 * order of calls on one state matters. The later groups call the figure functions directly in
 * pixels, down to curves far larger than the surface seen through a clip.
 */
#include "engine/interact/ConstructionPreview.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/StyledPrimitives.h"
#include "platform/base/Numbers.h"
#include "support/FeedbackFixture.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

// The mapping of the tool cases: origin (7, -3), zoom 2, so that every stored point moves.
constexpr int32_t kOriginX = 7;
constexpr int32_t kOriginY = -3;
constexpr double kZoom = 2.0;

// Scales in double and narrows once at the end. With the constants above, (60, 50) becomes (60 * 2
// + 7, 50 * 2 - 3) = (127, 97). Expected figures are built from points mapped here, so it has to
// agree with the mapping that Preview passes on.
tagPOINTF Screen(tagPOINTF p) {
    return {static_cast<float>(p.x * kZoom + kOriginX), static_cast<float>(p.y * kZoom + kOriginY)};
}

// Takes pixels, not document units: callers wrap stored points in Screen first, while the direct
// figure tests pass their coordinates as they are.
void Seg(tagPOINTF a, tagPOINTF b, CDC* dc) {
    DrawPlainSegment(a.x, a.y, b.x, b.y, dc);
}

// Hands over the cursor in document units together with the same origin and zoom that Screen uses.
// The state is passed by pointer because a call may advance it, so two calls in a row need not see
// the same state.
void Preview(ToolState* ts, tagPOINTF cursor, CDC* dc, uint32_t flags = 0) {
    DrawConstructionPreview(flags, cursor.x, cursor.y, kOriginX, kOriginY, kZoom, TenthsMmPerPixel96,
                            TenthsMmPerPixel96, dc, ts);
}

// Replaces the list instead of extending it, and AddTail keeps the order of the vector, so the
// last element is the one a band starts from.
void SetList(ToolState* ts, const std::vector<tagPOINTF>& points) {
    ts->pointList.RemoveAll();
    for (const tagPOINTF& p : points) {
        ts->pointList.AddTail(p);
    }
}

// Copies the list from head to tail. GetNext returns the element at pos and moves pos on, so the
// loop has no increment of its own and an empty list gives an empty vector.
std::vector<tagPOINTF> ListOf(const ToolState& ts) {
    std::vector<tagPOINTF> points;
    for (POSITION pos = ts.pointList.GetHeadPosition(); pos;) {
        points.push_back(ts.pointList.GetNext(pos));
    }
    return points;
}

// One row of the tool table: setUp arms a fresh state, Preview runs with cursor and flags, and
// expected draws the reference by other means.
struct ToolCase {
    const char* name;
    std::function<void(ToolState*)> setUp;
    tagPOINTF cursor; // document units
    // Receives the state as setUp left it, before the preview call, so stored points can be read
    // from it instead of being repeated in the row.
    std::function<void(CDC*, const ToolState&)> expected;
    uint32_t flags = 0;
};

} // namespace

TEST(ConstructionPreview, EachToolDrawsItsFigureAndASecondCallErasesIt) {
    // The cursor shared by nearly all rows, already in pixels: (127, 97). The row lambdas capture
    // it by reference and run inside this test, while it is still alive.
    const tagPOINTF c = Screen({60, 50});
    // A stored point of the state in pixels. For the points set by arm, P0 is (47, 57), P1 is
    // (187, 77) and P2 is (147, 177).
    auto P = [](const ToolState& ts, int i) { return Screen(ts.points[i]); };
    // Builds a setUp function. The inner lambda copies its captures, because the parameters of arm
    // are gone by the time the table loop calls it. All three points are filled even for tools
    // whose step uses fewer, so a figure that wrongly read a later point would show up as extra
    // ink.
    auto arm = [](uint32_t tool, uint8_t phase, uint32_t stepCount = 0, uint32_t stepFlag = 0) {
        return [=](ToolState* ts) {
            ts->armedTool = tool;
            ts->actionPhase = phase;
            ts->stepCount = stepCount;
            ts->stepFlag = stepFlag;
            ts->points[0] = {20, 30};
            ts->points[1] = {90, 40};
            ts->points[2] = {70, 90};
        };
    };
    // Runs the base set-up first and then fills the point list. Both arguments are copied into the
    // returned function, which outlives this call.
    auto withList = [](std::function<void(ToolState*)> base, std::vector<tagPOINTF> points) {
        return [=](ToolState* ts) {
            base(ts);
            SetList(ts, points);
        };
    };
    const std::vector<tagPOINTF> polyline{{10, 10}, {30, 10}, {30, 40}};
    const ToolCase cases[] = {
        {"line, moving part",
         withList(arm(ElementLine, 1), polyline),
         {60, 50},
         [&](CDC* dc, const ToolState&) {
             // In phase 1 just the stretch from the last list point to the cursor is expected,
             // here (67, 77) to (127, 97). The fixed segments before it belong to phase 0.
             Seg(Screen({30, 40}), c, dc);
         }},
        {"line, whole",
         withList(arm(ElementLine, 0), polyline),
         {60, 50},
         [&](CDC* dc, const ToolState&) {
             // Phase 0 redraws the complete figure: the two stored segments and then the open one
             // to the cursor.
             Seg(Screen({10, 10}), Screen({30, 10}), dc);
             Seg(Screen({30, 10}), Screen({30, 40}), dc);
             Seg(Screen({30, 40}), c, dc);
         }},
        {"line without points", arm(ElementLine, 1), {60, 50}, [](CDC*, const ToolState&) {}},
        {"freehand, whole",
         withList(arm(ElementFreehand, 0), polyline),
         {60, 50},
         [&](CDC* dc, const ToolState&) {
             // Phase 0 is chosen here because a running freehand call appends the cursor to the
             // list, which would break the comparison of list lengths at the end of the loop.
             Seg(Screen({10, 10}), Screen({30, 10}), dc);
             Seg(Screen({30, 10}), Screen({30, 40}), dc);
             Seg(Screen({30, 40}), c, dc);
         }},
        {"circle",
         arm(ElementCircle, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF o = P(ts, 0);
             // The radius is measured between mapped points, so it is already in pixels: from (47,
             // 57) to (127, 97) it is sqrt(80² + 40²), about 89.4.
             PreviewArc(o.x, o.y, PointDistance(o.x, o.y, c.x, c.y), 0, float(2 * PI), dc);
         }},
        {"arc, second point taken",
         arm(ElementArc, 1, 1, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             float cx, cy, r, a0, a1;
             const tagPOINTF p0 = P(ts, 0), p1 = P(ts, 1);
             // The cursor goes in as the middle point and P1 as the end of the arc, although P1
             // was clicked first. A failing ASSERT_TRUE returns from this lambda alone; the table
             // loop goes on.
             ASSERT_TRUE(ArcFromThreePoints(p0.x, p0.y, c.x, c.y, p1.x, p1.y, &cx, &cy, &r, &a0, &a1));
             PreviewArc(cx, cy, r, a0, a1, dc);
         }},
        {"arc, first step",
         arm(ElementArc, 1, 0, 0),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) { Seg(P(ts, 0), c, dc); }},
        {"ellipse, moving part",
         arm(ElementEllipse, 1, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             // The argument after the cursor selects the full outline with 1 and the half with 0.
             // The moving part leaves out the P0-P1 segment, which the row for the whole figure
             // adds.
             const tagPOINTF p0 = P(ts, 0), p1 = P(ts, 1);
             PreviewEllipse(p0.x, p0.y, p1.x, p1.y, c.x, c.y, 1, dc);
         }},
        {"half ellipse, whole",
         arm(ElementHalfEllipse, 0, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF p0 = P(ts, 0), p1 = P(ts, 1);
             // The whole figure includes the segment between the first two points, drawn
             // separately from the outline function.
             Seg(p0, p1, dc);
             PreviewEllipse(p0.x, p0.y, p1.x, p1.y, c.x, c.y, 0, dc);
         }},
        {"ellipse, first step",
         arm(ElementEllipse, 0, 0),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) { Seg(P(ts, 0), c, dc); }},
        {"rectangle",
         arm(ElementRectangle, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF p0 = P(ts, 0);
             // Corners in drawing order: P0, below it at the cursor's height, the cursor, then
             // back up at the cursor's x. In pixels these are (47, 57), (47, 97), (127, 97) and
             // (127, 57).
             PreviewQuad(p0.x, p0.y, p0.x, c.y, c.x, c.y, c.x, p0.y, dc);
         }},
        {"part figure without a ratio",
         [&](ToolState* ts) {
             arm(ElementPartFigure, 1)(ts);
             // Overwrites the (70, 90) that arm stored. With zeros in this point the tool is
             // expected to fall back to the plain rectangle up to the cursor.
             ts->points[2] = {0, 0};
         },
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF p0 = P(ts, 0);
             PreviewQuad(p0.x, p0.y, p0.x, c.y, c.x, c.y, c.x, p0.y, dc);
         }},
        {"bezier, moving part",
         arm(ElementBezier, 1, 2),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF p0 = P(ts, 0), p1 = P(ts, 1), p2 = P(ts, 2);
             // The handle from the second control point to the cursor is drawn along with the
             // curve, since the cursor serves as the curve's end point.
             Seg(p2, c, dc);
             PreviewBezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, c.x, c.y, dc);
         }},
        {"bezier, whole",
         arm(ElementBezier, 0, 2),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF p0 = P(ts, 0), p1 = P(ts, 1), p2 = P(ts, 2);
             Seg(p2, c, dc);
             // Phase 0 adds the two fixed legs of the control polygon, P0-P1 and P1-P2, to what
             // the moving part draws.
             Seg(p0, p1, dc);
             Seg(p1, p2, dc);
             PreviewBezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, c.x, c.y, dc);
         }},
        {"bezier, first control point",
         arm(ElementBezier, 1, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) { Seg(P(ts, 1), c, dc); }},
        {"spline",
         withList(arm(ElementSpline, 1, 2), {{10, 10}, {40, 30}, {20, 30}}),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             // The straight band starts at points[0], not at the list's tail. In this row both are
             // (20, 30); in the next row they differ, which tells the two sources apart.
             Seg(P(ts, 0), c, dc);
             CList<tagPOINTF> screen;
             for (tagPOINTF p : {tagPOINTF{10, 10}, tagPOINTF{40, 30}, tagPOINTF{20, 30}}) {
                 screen.AddTail(Screen(p));
             }
             // The cursor is passed as a pointer to two consecutive floats, x then y, so the
             // address of c.x stands for the whole point. The curve then runs through the list and
             // on to the cursor.
             PreviewSpline(&c.x, &screen, dc);
         }},
        {"spline, cursor on its last point",
         withList(arm(ElementSpline, 1, 3), {{10, 10}, {40, 30}, {60, 50}}),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             Seg(P(ts, 0), c, dc);
             CList<tagPOINTF> screen;
             for (tagPOINTF p : {tagPOINTF{10, 10}, tagPOINTF{40, 30}, tagPOINTF{60, 50}}) {
                 screen.AddTail(Screen(p));
             }
             // The cursor equals the last list point, so the reference passes no extra point: the
             // curve must end on (60, 50) once and not take it twice.
             PreviewSpline(nullptr, &screen, dc);
         }},
        {"fill contours",
         withList(arm(ElementFill, 0),
                  {{10, 10}, {50, 10}, {50, 50}, FillContourBreak, {20, 20}, {30, 20}, FillContourBreak}),
         {60, 50},
         [&](CDC* dc, const ToolState&) {
             // FillContourBreak separates contours. No segment may join (50, 50) to (20, 20), none
             // closes a contour, and none leads to the cursor.
             Seg(Screen({10, 10}), Screen({50, 10}), dc);
             Seg(Screen({50, 10}), Screen({50, 50}), dc);
             Seg(Screen({20, 20}), Screen({30, 20}), dc);
         }},
        {"fill while running",
         withList(arm(ElementFill, 1), {{10, 10}, {50, 10}}),
         {60, 50},
         [](CDC*, const ToolState&) {}},
        {"annotation, whole",
         withList(arm(ElementAnnotation, 0), {{10, 10}, {30, 40}}),
         {61, 41},
         [&](CDC* dc, const ToolState&) {
             Seg(Screen({10, 10}), Screen({30, 40}), dc);
             // From (67, 77) to (129, 79) the direction is about 1.8 degrees, inside the band
             // around the horizontal. The last stretch is therefore drawn level, while the stored
             // segment before it stays as it is.
             const tagPOINTF a = Screen({30, 40}), b = Screen({61, 41});
             PreviewSnappedLine(a.x, a.y, b.x, b.y, dc);
         }},
        {"dimension with Shift",
         arm(ElementDimension, 1, 1, 1),
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF p0 = P(ts, 0), p1 = P(ts, 1);
             // The lock is given twice, here for the reference and as the row's flags for the tool
             // call, so the row also checks that the flags are passed through.
             PreviewDimension(AxisLockKeepX, p0.x, p0.y, p1.x, p1.y, c.x, c.y, dc);
         },
         AxisLockKeepX},
        {"rays",
         [&](ToolState* ts) {
             arm(ElementRayFigure, 1)(ts);
             ts->toolOption = RegularPolygon;
         },
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF o = P(ts, 0);
             PreviewArc(o.x, o.y, PointDistance(o.x, o.y, c.x, c.y), 0, float(2 * PI), dc);
         }},
        {"rays between two circles, second radius",
         [&](ToolState* ts) {
             arm(ElementRayFigure, 1, 1, 1)(ts);
             ts->toolOption = RaysBetweenCircles;
         },
         {60, 50},
         [&](CDC* dc, const ToolState& ts) {
             const tagPOINTF o = P(ts, 0);
             // The fixed circle's radius is the stored distance P0-P1, sqrt(70² + 10²) or about
             // 70.7 document units, times the zoom: about 141.4 pixels. The circle after it
             // follows the cursor.
             PreviewArc(o.x, o.y, float(PointDistance(20, 30, 90, 40) * kZoom), 0, float(2 * PI), dc);
             PreviewArc(o.x, o.y, PointDistance(o.x, o.y, c.x, c.y), 0, float(2 * PI), dc);
         }},
        {"text", arm(ElementText, 1), {60, 50}, [](CDC*, const ToolState&) {}},
        {"numbered point", arm(ElementNumberedPoint, 1), {60, 50}, [](CDC*, const ToolState&) {}},
    };
    for (const ToolCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        ToolState ts;
        tc.setUp(&ts);
        // Both surfaces have the same size and scroll, so pixels can be compared one to one. The
        // non-zero scroll keeps surface and view coordinates from coinciding.
        FeedbackSurface surface(320, 240, {5, 8});
        FeedbackSurface reference(320, 240, {5, 8});
        // The reference must be drawn before the preview: the preview call takes the state by
        // pointer and could change the points that the reference reads.
        tc.expected(reference.Dc(), ts);
        Preview(&ts, tc.cursor, surface.Dc(), tc.flags);
        EXPECT_TRUE(surface.SameAs(reference))
            << surface.InkedList() << "\nexpected " << reference.InkedList();
        // Taken after the first call, so what is checked is that the erasing call leaves the step
        // and the list length alone.
        const uint32_t stepCount = ts.stepCount;
        const auto list = ListOf(ts);
        Preview(&ts, tc.cursor, surface.Dc(), tc.flags);
        // The second call must retrace exactly the same pixels. One pixel more or less than in the
        // first call would stay behind as ink.
        EXPECT_TRUE(surface.IsBlank()) << surface.InkedList();
        EXPECT_EQ(ts.stepCount, stepCount);
        EXPECT_EQ(ListOf(ts).size(), list.size());
    }
}

TEST(ConstructionPreview, TheFirstCallAfterTheSecondClickErasesTheBandOnceAndMovesTheStep) {
    for (uint32_t tool : {uint32_t(ElementArc), uint32_t(ElementDimension), uint32_t(ElementRayFigure)}) {
        SCOPED_TRACE(tool);
        ToolState ts;
        ts.armedTool = tool;
        // Set for all three tools in the loop, although the tool option selects a form of the ray
        // figure.
        ts.toolOption = SawTeeth;
        ts.actionPhase = PhaseRunning;
        ts.points[0] = {20, 30};
        ts.points[1] = {90, 40};
        FeedbackSurface surface;
        // The band of the second step is on the screen; the click took P1.
        Preview(&ts, {60, 50}, surface.Dc());
        // Stands in for the click: the flag says that P1 has been taken while stepCount still
        // holds the old step. The next call has to erase the old band, raise the step to 1 and
        // draw the figure that now includes P1.
        ts.stepFlag = 1;
        FeedbackSurface alone;
        Preview(&ts, {60, 50}, surface.Dc());
        EXPECT_EQ(ts.stepCount, 1u);
        // What stays is the figure of the third step alone.
        ToolState third;
        // The assignment goes through the base type, so it takes the ToolStateFields part, with
        // the step already advanced, and leaves whatever ToolState adds as it was built. A call on
        // this copy meets no pending click and draws the new figure alone.
        static_cast<ToolStateFields&>(third) = ts;
        Preview(&third, {60, 50}, alone.Dc());
        EXPECT_TRUE(surface.SameAs(alone)) << surface.InkedList();
    }
}

TEST(ConstructionPreview, SplineClickMovesTheBandStartToTheNewPointWithoutACurve) {
    ToolState ts;
    ts.armedTool = ElementSpline;
    ts.actionPhase = PhaseRunning;
    ts.stepCount = 3;
    ts.stepFlag = 1;
    ts.points[0] = {10, 10};
    SetList(&ts, {{10, 10}, {40, 30}, {70, 20}});
    FeedbackSurface surface, reference;
    // The surface starts blank, so the stroke that would erase the old band shows up as ink. It
    // runs from the old start (10, 10) to the cursor, and no curve may appear beside it.
    Preview(&ts, {60, 50}, surface.Dc());
    Seg(Screen({10, 10}), Screen({60, 50}), reference.Dc());
    EXPECT_TRUE(surface.SameAs(reference)) << surface.InkedList();
    // The same call uses up the flag and moves points[0] to the list's tail, (70, 20), so the
    // following band starts there. The order matters: moved any earlier, the start would miss the
    // band being erased.
    EXPECT_EQ(ts.stepFlag, 0u);
    EXPECT_EQ(ts.points[0].x, 70.0f);
    EXPECT_EQ(ts.points[0].y, 20.0f);
}

TEST(ConstructionPreview, FreehandAppendsTheCursorOnEveryRunningCall) {
    ToolState ts;
    ts.armedTool = ElementFreehand;
    ts.actionPhase = PhaseRunning;
    SetList(&ts, {{10, 10}});
    FeedbackSurface surface, reference;
    Preview(&ts, {60.25f, 50.5f}, surface.Dc());
    Preview(&ts, {60.25f, 50.5f}, surface.Dc());
    // The first call drew the band and took the point; the second starts on it and draws nothing.
    Seg(Screen({10, 10}), Screen({60.25f, 50.5f}), reference.Dc());
    EXPECT_TRUE(surface.SameAs(reference)) << surface.InkedList();
    const auto list = ListOf(ts);
    // One stored point plus one for each of the two calls. The second is appended even though the
    // cursor has not moved, so duplicates are kept.
    ASSERT_EQ(list.size(), 3u);
    for (size_t i : {1u, 2u}) {
        // The stored value is the cursor in document units with its fraction, neither mapped nor
        // rounded to a pixel.
        EXPECT_FLOAT_EQ(list[i].x, 60.25f);
        EXPECT_FLOAT_EQ(list[i].y, 50.5f);
    }
}

TEST(ConstructionPreview, AspectGuideMarksTheUndistortedEdgeAndVanishesAtThePicturesProportions) {
    struct Case {
        const char* name;
        tagPOINTF cursor; // P0 is (20, 30), the picture twice as wide as high
        std::function<void(CDC*)> guide;
    };
    // The fixed corner in pixels, (47, 57); the offsets of the guides below are measured from
    // here.
    const tagPOINTF p0 = Screen({20, 30});
    const Case cases[] = {
        {"at the proportions", {80, 60}, [](CDC*) {}},
        {"too high",
         {50, 60}, // width 60 px, height 60 px: the edge would be 30 px down
         [&](CDC* dc) {
             const tagPOINTF c = Screen({50, 60});
             DrawStyledSegment(p0.x, p0.y + 30, c.x, p0.y + 30, LineDashed, TenthsMmPerPixel96,
                               TenthsMmPerPixel96, dc);
         }},
        {"too wide, upwards",
         {100, 20}, // width 160 px, height -20 px: the edge would be 40 px right
         [&](CDC* dc) {
             const tagPOINTF c = Screen({100, 20});
             // Height 20 at a ratio of 2 calls for a width of 40, so the guide is vertical, 40
             // pixels right of P0. It runs up to c.y because the frame was dragged upwards.
             DrawStyledSegment(p0.x + 40, p0.y, p0.x + 40, c.y, LineDashed, TenthsMmPerPixel96,
                               TenthsMmPerPixel96, dc);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ToolState ts;
        ts.armedTool = ElementPicture;
        ts.actionPhase = PhaseRunning;
        ts.points[0] = {20, 30};
        // The x component carries the proportions, width over height. At the cursor (80, 60) the
        // frame is 120 by 60 pixels, exactly 2, and no guide is drawn.
        ts.points[2] = {2.0f, 300.0f};
        FeedbackSurface surface, reference;
        Preview(&ts, k.cursor, surface.Dc());
        const tagPOINTF c = Screen(k.cursor);
        // The frame is drawn in all cases; the guide is added to it and has to vanish with it on
        // the second call.
        PreviewQuad(p0.x, p0.y, p0.x, c.y, c.x, c.y, c.x, p0.y, reference.Dc());
        k.guide(reference.Dc());
        EXPECT_TRUE(surface.SameAs(reference))
            << surface.InkedList() << "\nexpected " << reference.InkedList();
        Preview(&ts, k.cursor, surface.Dc());
        EXPECT_TRUE(surface.IsBlank());
    }
}

TEST(PreviewArc, PiecesFollowTheRadiusBandsAndTheLastEndsAtTheEndAngle) {
    struct Case {
        float cx, cy, radius, start, end;
        double k; // arc length of one piece
    };
    // The radii grow from 10 to 5000 with a different k for each, so each row lands in another
    // band of the step rule. For the big ones the centre lies off the surface and the rim still
    // crosses it: -1300 + 1500 puts it at x = 200.
    const Case cases[] = {
        {100, 100, 10, 0.5f, 4.0f, 1},          {160, 120, 50, 1.0f, 0.5f, 2},
        {160, 200, 150, 0.2f, 2.9f, 4},         {160, 400, 300, 1.2f, 1.9f, 8},
        {160, 800, 700, 1.4f, 1.7f, 10},        {-1300, 120, 1500, -0.1f, 0.1f, 15},
        {-2400, 120, 2500, -0.1f, 0.1f, 20},    {-3400, 120, 3500, -0.1f, 0.1f, 30},
        {-4900, 120, 5000, -0.05f, 0.05f, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        FeedbackSurface surface, reference;
        PreviewArc(c.cx, c.cy, c.radius, c.start, c.end, surface.Dc());
        // An end at or before the start means the arc passes through angle 0. The row from 1.0 to
        // 0.5 becomes 1.0 to about 6.78.
        double end = c.end <= c.start ? c.end + 2 * PI : c.end;
        // The step is an angle in radians, so one piece covers k / (2 PI) pixels of rim whatever
        // the radius. For radius 10 and k = 1 it is about 0.0159.
        const double step = c.k / (2 * PI * c.radius);
        // Whole steps plus one for the remainder: 3.5 radians at radius 10 hold 219 whole steps,
        // which gives 220 pieces.
        const int pieces = int((end - c.start) / step) + 1;
        auto at = [&](double a) {
            // The angle is narrowed to float before the sine and cosine, since a different
            // rounding could move an end point across a pixel border. The sine is subtracted
            // because y grows downwards.
            const float f = float(a);
            return tagPOINTF{float(c.cx + c.radius * std::cos(f)), float(c.cy - c.radius * std::sin(f))};
        };
        for (int i = 0; i < pieces; ++i) {
            const double from = c.start + i * step;
            // The last piece stops at the end angle itself; adding a full step would overshoot it
            // by the unused part of that step.
            const double to = i == pieces - 1 ? end : from + step;
            Seg(at(from), at(to), reference.Dc());
        }
        EXPECT_TRUE(surface.SameAs(reference))
            << surface.InkedList() << "\nexpected " << reference.InkedList();
        // Rules out a match between two empty surfaces, which would happen if the rim missed the
        // visible area.
        EXPECT_FALSE(surface.IsBlank());
    }
    FeedbackSurface none;
    // A radius of zero or NaN must leave the surface untouched.
    PreviewArc(100, 100, 0, 0, 1, none.Dc());
    PreviewArc(100, 100, std::numeric_limits<float>::quiet_NaN(), 0, 1, none.Dc());
    EXPECT_TRUE(none.IsBlank());
}

TEST(PreviewSnappedLine, AnglesWithinTheOpenBandsSnapAndTheBoundsStay) {
    // An end point 80 units from (100, 100) whose direction measures as close to `degrees` as floats
    // allow, on the side `above` asks for, so that a band's bound is met from outside.
    auto endAt = [](double degrees, bool above) {
        tagPOINTF best{};
        double bestGap = 1e9;
        // Searches 0.003 degrees to either side in steps of a millionth of a degree.
        for (int i = -3000; i <= 3000; ++i) {
            const double a = (degrees + i * 1e-6) * PI / 180.0;
            const tagPOINTF p{float(100 + 80 * std::cos(a)), float(100 + 80 * std::sin(a))};
            // Measures the point after its coordinates were rounded to float, because that
            // rounding shifts the direction slightly away from the angle it was made from.
            const double measured = VectorAngle(100, 100, p.x, p.y) * 180.0 / PI;
            // The gap is signed: a candidate on the wrong side of the bound comes out negative and
            // is skipped, however close it is.
            const double gap = above ? measured - degrees : degrees - measured;
            if (gap >= 0 && gap < bestGap) {
                bestGap = gap;
                best = p;
            }
        }
        return best;
    };
    // KeepsY and KeepsX put the end level with or plumb to the start by changing one coordinate,
    // which shortens the line a little. Turns rotates the end about the start at unchanged length.
    enum Snap { Stays, KeepsY, KeepsX, Turns };
    struct Case {
        double degrees;
        bool above;
        Snap snap;
        double target = 0;
    };
    // The bands are open and not equally wide. Around the horizontal and vertical they reach 3
    // degrees: 2.9 snaps and 3 does not. Around the slanted targets they reach 2: 46 turns to 45,
    // while 47 from above and 43 from below stay. Directions already on a target, such as 30, are
    // left as they are.
    const Case cases[] = {
        {2.9, true, KeepsY},       {3, true, Stays},        {177, false, Stays},
        {178, true, KeepsY},       {182.5, true, KeepsY},   {183, true, Stays},
        {357.5, true, KeepsY},     {87, false, Stays},      {88, true, KeepsX},
        {272.5, true, KeepsX},     {93, true, Stays},       {45, true, Stays},
        {46, true, Turns, 45},     {134, true, Turns, 135}, {226.5, true, Turns, 225},
        {313.5, true, Turns, 315}, {331, true, Turns, 330}, {328.5, true, Turns, 330},
        {30, true, Stays},         {300, true, Stays},      {47, true, Stays},
        {43, false, Stays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const tagPOINTF end = endAt(c.degrees, c.above);
        // SnapLineAngle writes through the pointers, so it works on a copy and the untouched end
        // remains for comparison.
        tagPOINTF snapped = end;
        SnapLineAngle(100, 100, &snapped.x, &snapped.y);
        switch (c.snap) {
        case Stays:
            EXPECT_EQ(snapped.x, end.x);
            EXPECT_EQ(snapped.y, end.y);
            break;
        case KeepsY:
            EXPECT_EQ(snapped.x, end.x);
            EXPECT_EQ(snapped.y, 100.0f);
            break;
        case KeepsX:
            EXPECT_EQ(snapped.x, 100.0f);
            EXPECT_EQ(snapped.y, end.y);
            break;
        case Turns: {
            const double a = c.target * PI / 180.0;
            // A tolerance is needed since the turned point is recomputed by trigonometry in
            // floats. The other outcomes copy coordinates and are compared exactly.
            EXPECT_NEAR(snapped.x, 100 + 80 * std::cos(a), 1e-3);
            EXPECT_NEAR(snapped.y, 100 + 80 * std::sin(a), 1e-3);
            break;
        }
        }
        FeedbackSurface surface, reference;
        // Gets the end before snapping, so the function has to apply the same snap itself to match
        // the segment drawn to the snapped point.
        PreviewSnappedLine(100, 100, end.x, end.y, surface.Dc());
        Seg({100, 100}, snapped, reference.Dc());
        EXPECT_TRUE(surface.SameAs(reference));
    }
    // A line of no length draws nothing.
    FeedbackSurface none;
    PreviewSnappedLine(100, 100, 100, 100, none.Dc());
    EXPECT_TRUE(none.IsBlank());
}

TEST(PreviewDimension, TheFormOfTheLocksWithItsExtensionLinesAndOvershoot) {
    struct Case {
        const char* name;
        uint32_t flags;
        tagPOINTF p0, p1, p2;
        // Start and end of each expected stroke, in pixels. In the first row the dimension line
        // lies at the cursor's y = 60, and the extension lines run from the measured points to y =
        // 53, 7 pixels past it. An extension line of no length is absent altogether, as for p0
        // when the cursor is level with it.
        std::vector<std::pair<tagPOINTF, tagPOINTF>> segments;
    };
    // In the aligned row p2 is projected onto the perpendicular through p0: from (100, 100) that
    // gives the foot (60, 180), and the same shift takes p1 to (160, 230). The extensions go on by
    // (-3.5, 7) to (56.5, 187). With the cursor at (102, 96) the distance is under 5 pixels and
    // the extension stops at the foot. A difference of 0.05 in one coordinate already counts as
    // level or plumb.
    const Case cases[] = {
        {"Shift: horizontal distance",
         AxisLockKeepX,
         {50, 100},
         {150, 120},
         {90, 60},
         {{{50, 100}, {50, 53}}, {{150, 120}, {150, 53}}, {{50, 60}, {150, 60}}}},
        {"Shift, cursor level with p0",
         AxisLockKeepX,
         {50, 100},
         {150, 120},
         {90, 100},
         {{{150, 120}, {150, 93}}, {{50, 100}, {150, 100}}}},
        {"Shift, all on one horizontal",
         AxisLockKeepX,
         {50, 100},
         {150, 100},
         {90, 100},
         {{{50, 100}, {150, 100}}}},
        {"Ctrl: vertical distance",
         AxisLockKeepY,
         {100, 50},
         {120, 150},
         {60, 90},
         {{{100, 50}, {53, 50}}, {{120, 150}, {53, 150}}, {{60, 50}, {60, 150}}}},
        {"Shift and Ctrl: Ctrl's vertical distance",
         AxisLockKeepX | AxisLockKeepY,
         {100, 50},
         {120, 150},
         {60, 90},
         {{{100, 50}, {53, 50}}, {{120, 150}, {53, 150}}, {{60, 50}, {60, 150}}}},
        {"Ctrl, all on one vertical",
         AxisLockKeepY,
         {100, 50},
         {100, 150},
         {100, 90},
         {{{100, 50}, {100, 150}}}},
        {"aligned",
         0,
         {100, 100},
         {200, 150},
         {100, 200},
         {{{60, 180}, {160, 230}}, {{100, 100}, {56.5f, 187}}, {{200, 150}, {156.5f, 237}}}},
        {"aligned, short extension kept at the foot",
         0,
         {100, 100},
         {200, 150},
         {102, 96},
         {{{102, 96}, {202, 146}}, {{100, 100}, {102, 96}}, {{200, 150}, {202, 146}}}},
        {"aligned on a vertical takes the Ctrl form",
         0,
         {100, 50},
         {100.05f, 150},
         {60, 90},
         {{{100, 50}, {53, 50}}, {{100.05f, 150}, {53, 150}}, {{60, 50}, {60, 150}}}},
        {"aligned on a horizontal takes the Shift form",
         0,
         {50, 100},
         {150, 100.05f},
         {90, 60},
         {{{50, 100}, {50, 53}}, {{150, 100.05f}, {150, 53}}, {{50, 60}, {150, 60}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedbackSurface surface, reference;
        PreviewDimension(c.flags, c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.p2.x, c.p2.y, surface.Dc());
        for (const auto& [a, b] : c.segments) {
            Seg(a, b, reference.Dc());
        }
        EXPECT_TRUE(surface.SameAs(reference))
            << surface.InkedList() << "\nexpected " << reference.InkedList();
    }
}

TEST(PreviewBezier, AStraightCurveDrawsItsChordAndOneEndingAtItsStartNothing) {
    FeedbackSurface chord, reference;
    // Both control points lie within half a pixel of the line y = 10, so the curve counts as flat
    // and one chord from start to end is enough.
    PreviewBezier(10, 10, 20, 10.5f, 30, 9.5f, 200, 10, chord.Dc());
    Seg({10, 10}, {200, 10}, reference.Dc());
    EXPECT_TRUE(chord.SameAs(reference));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    FeedbackSurface none;
    // Start and end coincide, so nothing is drawn although the control points lie far away. The
    // next call has a NaN control coordinate and must leave no ink either.
    PreviewBezier(10, 10, 200, 90, 90, 200, 10, 10, none.Dc());
    PreviewBezier(10, 10, nan, 90, 90, 200, 100, 10, none.Dc());
    EXPECT_TRUE(none.IsBlank());

    // A bulge far beyond the page ends at the subdivision's depth; drawn twice it is gone.
    FeedbackSurface far;
    PreviewBezier(10, 10, 1e30f, 90, 90, 200, 100, 10, far.Dc());
    PreviewBezier(10, 10, 1e30f, 90, 90, 200, 100, 10, far.Dc());
    EXPECT_TRUE(far.IsBlank());
}

namespace {

// Two surfaces clipped alike, scrolled and not, for each thin pen style: draw(preview, reference,
// style) draws on them in that pen.
void ForEachThinPenAndScroll(std::initializer_list<int> styles, const RECT& clip,
                             const std::function<void(FeedbackSurface&, FeedbackSurface&, int)>& draw) {
    for (int style : styles) {
        // New surfaces are made for each style and scroll, so ink from one combination can't
        // affect the next.
        for (const POINT origin : {POINT{0, 0}, POINT{-13, 7}}) {
            FeedbackSurface preview(160, 120, origin), reference(160, 120, origin);
            // Width 1 matters, because GDI draws the dotted and dashed styles of such a pen as
            // patterns only while it is no wider than one pixel.
            CPen pen(style, 1, FeedbackSurface::kPenColour);
            CPen* previous[2] = {preview->SelectObject(&pen), reference->SelectObject(&pen)};
            preview->IntersectClipRect(&clip);
            reference->IntersectClipRect(&clip);
            draw(preview, reference, style);
            // The old pens go back before the loop body ends: the CPen declared here is destroyed
            // first, and a GDI object should not be deleted while a device context still has it
            // selected.
            preview->SelectObject(previous[0]);
            reference->SelectObject(previous[1]);
        }
    }
}

} // namespace

// Through a clip, scrolled and in every thin pen style, the rubber band of an ellipse draws the
// pixels of its whole outline as one polyline after its axis line, leaves the pen where that
// outline ends, and a second call takes it away; an ellipse far larger than the surface included.
TEST(PreviewEllipse, DrawsWhatTheWholeOutlineDrawsInsideTheClip) {
    struct Case {
        const char* name;
        tagPOINTF p0, p1, p2;
        uint8_t full;
    } cases[] = {
        {"inside", {40, 60}, {120, 60}, {80, 30}, 1},
        {"half, slanted", {30, 20}, {130, 100}, {60, 90}, 0},
        {"around the clip", {-3e5f, 60}, {3e5f, 60}, {80, 2e5f}, 1},
        {"rim through the clip", {-2e5f, 40}, {60, 45}, {-1e5f, 9e4f}, 1},
        {"half with its rim through the clip", {60, -2e5f}, {65, 60}, {1e5f, -1e5f}, 0},
        {"thin and crossing", {-1e6f, -1e6f}, {1e6f, 1e6f}, {80, 60}, 1},
        {"far outside", {3e5f, 3e5f}, {4e5f, 3e5f}, {3.5e5f, 2e5f}, 1},
        {"no height", {10, 10}, {150, 100}, {80, 55}, 1},
    };
    for (const Case& c : cases) {
        CList<tagPOINTF> outline;
        // The reference outline comes from the complete point list. When the function returns
        // false the list is not used, the reference stays blank, and the preview must draw nothing
        // as well.
        const bool drawn = EllipseToPoints(c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.full, &outline, 0.01f);
        std::vector<POINT> whole;
        for (POSITION pos = outline.GetHeadPosition(); pos;) {
            const tagPOINTF& p = outline.GetNext(pos);
            // The points are cut to whole pixels before drawing, as integer polylines need, so
            // both sides must truncate in the same way.
            whole.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
        }
        ForEachThinPenAndScroll({PS_SOLID, PS_DOT, PS_DASHDOT}, {20, 20, 140, 110},
                                [&](FeedbackSurface& preview, FeedbackSurface& reference, int style) {
            // Gives both pens a known start, so the position check below also means something
            // where no outline is drawn: the pen then has to stay at (1, 2).
            preview->MoveTo(1, 2);
            reference->MoveTo(1, 2);
            PreviewEllipse(c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.full, preview.Dc());
            if (drawn) {
                // The axis line runs from the middle of p0-p1 to p2. The middle is computed in
                // double, since coordinates up to a million would lose fractions in float. For the
                // first case it is (80, 60).
                DrawPlainSegment(static_cast<float>(c.p0.x + (double(c.p1.x) - c.p0.x) * 0.5),
                                 static_cast<float>(c.p0.y + (double(c.p1.y) - c.p0.y) * 0.5), c.p2.x, c.p2.y,
                                 reference.Dc());
                reference->MoveTo(whole.front());
                // One PolylineTo keeps the dash pattern running across the vertices, where
                // separate lines would start it again, and it moves the current position to its
                // last point, which Polyline would not.
                reference->PolylineTo(whole.data() + 1, static_cast<int>(whole.size() - 1));
            }
            EXPECT_TRUE(preview.SameAs(reference)) << c.name << " style " << style << "\n"
                                                   << preview.InkedList() << "\nexpected " << reference.InkedList();
            EXPECT_EQ(preview->GetCurrentPosition(), reference->GetCurrentPosition()) << c.name;
            PreviewEllipse(c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.full, preview.Dc());
            EXPECT_TRUE(preview.IsBlank()) << c.name << " style " << style;
        });
    }
}

TEST(PreviewEllipse, HalfFollowsTheThirdPointsSideAndACentredThirdPointDrawsNothing) {
    // Finds the topmost and lowest inked rows. A blank surface gives the start values 1 << 20 and
    // -1, which can't pass for a real range.
    auto inkRows = [](const FeedbackSurface& s) {
        int top = 1 << 20, bottom = -1;
        for (int y = 0; y < s.Height(); ++y) {
            for (int x = 0; x < s.Width(); ++x) {
                if (s.Inked(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return std::pair{top, bottom};
    };
    FeedbackSurface above, below, full, none;
    PreviewEllipse(50, 100, 150, 100, 100, 70, 0, above.Dc());
    PreviewEllipse(50, 100, 150, 100, 100, 130, 0, below.Dc());
    PreviewEllipse(50, 100, 150, 100, 100, 70, 1, full.Dc());
    // The third point lies exactly in the middle of the axis, so the ellipse has no height. In the
    // call after it the first two points are less than a pixel apart in x and in y, which must
    // give nothing even with a distant third point.
    PreviewEllipse(50, 100, 150, 100, 100, 100, 1, none.Dc());
    PreviewEllipse(50, 100, 50.5f, 100.9f, 100, 70, 1, none.Dc());
    // The axis lies at y = 100 and the third point 30 above it, so the half occupies rows 70 to
    // 100 and nothing below.
    EXPECT_EQ(inkRows(above), std::pair(70, 100));
    // The parameter steps by 0.01 and never meets PI / 2 exactly: the lowest point truncates to 129.
    EXPECT_EQ(inkRows(below), std::pair(100, 129));
    EXPECT_EQ(inkRows(full), std::pair(70, 129));
    EXPECT_TRUE(none.IsBlank());
    PreviewEllipse(50, 100, 150, 100, 100, 70, 1, full.Dc());
    EXPECT_TRUE(full.IsBlank());
}

TEST(PreviewSpline, FewerThanTwoCurvePointsDrawNothing) {
    CList<tagPOINTF> one;
    one.AddTail({40, 40});
    FeedbackSurface none;
    // A single knot without a cursor makes one point. A cursor equal to that knot, as in the call
    // after it, does not count as a second, so both leave the surface blank.
    PreviewSpline(nullptr, &one, none.Dc());
    const float same[2] = {40, 40};
    PreviewSpline(same, &one, none.Dc());
    EXPECT_TRUE(none.IsBlank());
    const float other[2] = {140, 90};
    // A cursor elsewhere supplies the second point, which is enough for a curve.
    PreviewSpline(other, &one, none.Dc());
    EXPECT_FALSE(none.IsBlank());
    PreviewSpline(other, &one, none.Dc());
    EXPECT_TRUE(none.IsBlank());
}

// The preview of a curve that runs far beyond the surface draws, under every thin pen style, in XOR
// and scrolled, the pixels of one polyline through the whole curve, and a second
// call takes them away.
TEST(PreviewSpline, AHugeCurveDrawsWhatTheWholeCurveDrawsInsideTheClip) {
    struct Curve {
        const char* name;
        std::vector<tagPOINTF> knots;
    } curves[] = {
        {"across", {{-1e6f, 30}, {1e6f, 90}}},
        {"down", {{60, -1e6f}, {75, 1e6f}}},
        {"along the clip's top", {{-1e5f, 20}, {1e5f, 20}}},
        {"bent out and back", {{10, 10}, {150, 40}, {90, 20000}, {-30000, 60}, {60, 110}, {4e5f, -2e5f}, {20, 30}}},
        {"outside", {{400, 300}, {5000, 4000}, {9000, 300}}},
        {"tiny", {{50, 50}, {51, 52}, {50.5f, 50.2f}}},
        {"tangents beyond floats", {{14, 3e38f}, {20, -3e38f}, {3e38f, 30}}},
        {"both tangents beyond floats", {{-3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}}},
        // Slowing to a halt where it turns back, the curve puts hundreds of steps on each pixel.
        {"turning back in the clip", {{-1e6f, 60}, {60, 60}, {-1e6f, 61}}},
        {"turning back on a slant", {{1e6f, 8e5f}, {70, 52}, {9e5f, 1e6f}}},
        {"turning back on the clip's edge", {{-1e6f, 20}, {20, 20}, {-1e6f, 20.5f}, {9e5f, 1e6f}}},
        {"a pixel across, the height beyond floats", {{40, -3e38f}, {39, 3e38f}, {60, 50}}},
    };
    for (const Curve& c : curves) {
        CList<tagPOINTF> knots;
        for (const tagPOINTF& p : c.knots) {
            knots.AddTail(p);
        }
        // Without a cursor point the curve ends on the last knot. Build comes first, then the
        // count sizes the buffer, then EmitPoints fills it starting from index 0.
        SplineCurve curve(nullptr, &knots, knots.GetCount());
        curve.Build();
        std::vector<POINT> whole(static_cast<size_t>(curve.CountPoints()));
        int index = 0;
        curve.EmitPoints(whole.data(), &index);
        ForEachThinPenAndScroll({PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT}, {20, 20, 140, 110},
                                [&](FeedbackSurface& preview, FeedbackSurface& reference, int style) {
            PreviewSpline(nullptr, &knots, preview.Dc());
            // The whole curve goes out in one call and is left to the clip, so the dash pattern
            // runs through the parts outside as well. The preview must therefore enter the clip at
            // the same place in the pattern.
            reference->Polyline(whole.data(), static_cast<int>(whole.size()));
            EXPECT_TRUE(preview.SameAs(reference)) << c.name << " style " << style << "\n"
                                                   << preview.InkedList() << "\nexpected " << reference.InkedList();
            PreviewSpline(nullptr, &knots, preview.Dc());
            EXPECT_TRUE(preview.IsBlank()) << c.name << " style " << style;
        });
    }
}

// A curve whose control points all lie beyond one side of the clip draws nothing, and one that
// crosses the clip or runs along its edge draws every chord of its subdivision there, leaving the
// pen where the last chord ends.
TEST(PreviewBezier, DrawsTheChordsOfTheWholeSubdivisionInsideTheClip) {
    struct Case {
        const char* name;
        // Start, two control points and end. All four on one side of the clip rule the curve out,
        // as the Bezier stays within the hull of these points.
        tagPOINTF p[4];
    } cases[] = {
        {"crossing", {{-500, 60}, {40, -900}, {120, 900}, {700, 40}}},
        {"along the clip's left edge", {{20, -300}, {19.5f, 40}, {20.9f, 80}, {20, 400}}},
        {"just left of the clip", {{18.5f, -300}, {18, 40}, {18.9f, 80}, {18, 400}}},
        {"below the clip", {{-500, 130}, {40, 900}, {120, 300}, {700, 140}}},
        {"far bulge", {{30, 30}, {1e30f, 90}, {90, 100}, {100, 30}}},
        {"huge", {{-3e7f, 50}, {1e8f, -4e7f}, {-1e8f, 4e7f}, {3e7f, 70}}},
        {"tiny", {{60.2f, 60.1f}, {60.4f, 60.9f}, {60.7f, 60}, {60.9f, 60.8f}}},
        {"ending far off", {{60, 60}, {90, 2e5f}, {-4e5f, 70}, {-9e5f, 3e5f}}},
    };
    // The left and top edges belong to a RECT, the right and bottom ones do not: x = 20 is still
    // inside, while the case whose largest x is 18.9 lies wholly outside.
    const RECT clip{20, 20, 140, 110};
    for (const Case& c : cases) {
        FeedbackSurface preview(160, 120), reference(160, 120);
        preview->IntersectClipRect(&clip);
        reference->IntersectClipRect(&clip);
        PreviewBezier(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, c.p[3].x, c.p[3].y, preview.Dc());
        WalkBezierPieces(c.p[0].x, c.p[0].y, c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, c.p[3].x, c.p[3].y,
                         [&](const BezierPiece& piece) {
                             // Pieces flagged noChord contribute no segment. The others are drawn
                             // even when they lie outside the clip, so the reference pen ends up
                             // where the full subdivision leaves it.
                             if (!piece.noChord) {
                                 Seg(piece.from, piece.to, reference.Dc());
                             }
                             return true;
                         });
        EXPECT_TRUE(preview.SameAs(reference)) << c.name << "\n" << preview.InkedList() << "\nexpected "
                                               << reference.InkedList();
        // The next LineTo starts where the last chord ended, drawn or not.
        EXPECT_EQ(preview->GetCurrentPosition(), reference->GetCurrentPosition()) << c.name;
    }
}

// A rubber band circle or arc far larger than the window walks only the runs of its steps near the
// clip: in XOR, with the view scrolled and the clip cut down, the pixels are those of the whole walk
// drawn point to point, and a second call erases them.
TEST(PreviewArc, HugeArcsNearTheClipInkWhatTheWholeWalkInks) {
    // The slow but plain reference: it lists the points of the complete arc, truncates them and
    // draws a single polyline, leaving the cut to the clip. An arc that ArcToPoints refuses draws
    // nothing.
    auto whole = [](float cx, float cy, float r, float start, float end, CDC* dc) {
        CList<tagPOINTF> points;
        if (!ArcToPoints(cx, cy, r, start, end, &points)) {
            return;
        }
        std::vector<POINT> positions;
        for (POSITION pos = points.GetHeadPosition(); pos;) {
            const tagPOINTF& p = points.GetNext(pos);
            positions.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
        }
        dc->MoveTo(positions.front());
        dc->PolylineTo(positions.data() + 1, static_cast<int>(positions.size() - 1));
    };
    struct Case {
        float radius;
        double angle; // where the rim crosses (150, 100), seen from the centre
        // Equal values, as in the row 0 to 0, stand for a full turn, and 5.0 to 0.5 passes through
        // angle 0. In the row 0.5 to 0.8 the arc ends just where the rim crosses the window.
        float start, end;
    } cases[] = {
        {60, 0.5, 0.0f, 6.2831855f},      {900, 2.0, 1.0f, 3.5f},     {4.0e4f, 4.2, 0.0f, 6.2831855f},
        {1.0e6f, 1.5707963, 0.0f, 0.0f},  {1.0e6f, 5.9, 5.0f, 0.5f},  {3.0e6f, 3.3, 0.0f, 6.2831855f},
        {2.0e5f, 0.8, 0.5f, 0.8f},        {2.0e5f, 0.8, 0.9f, 1.2f}, // the second wholly away
    };
    // The full surface, an inner part, a strip 12 rows high at the top right and a strip along the
    // bottom, so that the rim is cut in different places or missed altogether.
    const RECT clips[] = {{0, 0, 320, 240}, {40, 30, 160, 110}, {150, 0, 320, 12}, {0, 200, 320, 240}};
    for (const Case& c : cases) {
        // Works back from the crossing point to the centre. For radius 60 and angle 0.5 the centre
        // is about (97.4, 128.8). The sine is added to y here because the arc subtracts it, which
        // brings the rim back to (150, 100).
        const float cx = static_cast<float>(150.0 - c.radius * std::cos(c.angle));
        const float cy = static_cast<float>(100.0 + c.radius * std::sin(c.angle));
        for (const RECT& clip : clips) {
            SCOPED_TRACE(testing::Message() << c.radius << " from " << c.start << " clip " << clip.left << ","
                                            << clip.top);
            FeedbackSurface surface(320, 240, {-9, 5}), reference(320, 240, {-9, 5});
            surface->IntersectClipRect(&clip);
            reference->IntersectClipRect(&clip);
            PreviewArc(cx, cy, c.radius, c.start, c.end, surface.Dc());
            whole(cx, cy, c.radius, c.start, c.end, reference.Dc());
            EXPECT_TRUE(surface.SameAs(reference)) << surface.InkedList() << "\nexpected " << reference.InkedList();
            PreviewArc(cx, cy, c.radius, c.start, c.end, surface.Dc());
            EXPECT_TRUE(surface.IsBlank());
        }
    }
}
