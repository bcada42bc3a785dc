#include "engine/interact/ToolSteps.h"

#include "engine/interact/ConstructionPreview.h"
#include "engine/interact/FillClicks.h"
#include "engine/interact/SelectionState.h"
#include "engine/interact/Snap.h"
#include "engine/render/GeometryKernel.h"

#include <cmath>

namespace {

bool Same(tagPOINTF a, tagPOINTF b) {
    return a.x == b.x && a.y == b.y;
}

bool HasTwoCircles(uint32_t subtype) {
    return subtype == RaysBetweenCircles || subtype == StarPolygon || subtype == SawTeeth;
}

void Start(ToolState& state) {
    state.actionPhase = PhaseRunning;
}

void Complete(ToolState& state) {
    state.actionPhase = PhaseComplete;
}

// Tools whose second click names the opposite point of the first and completes the element.
uint8_t TwoPointClick(ToolState& state, tagPOINTF click, bool first) {
    if (first) {
        state.points[0] = click;
        Start(state);
        return 1;
    }
    if (Same(click, state.points[0])) {
        return 0;
    }
    state.points[1] = click;
    Complete(state);
    return 1;
}

// Arc, dimension line and two-circle figure: the second click sets stepFlag; the next preview
// turns stepCount to 1, so that it erases the band of the second step exactly once.
uint8_t SecondOfThree(ToolState& state, tagPOINTF click) {
    if (Same(click, state.points[0])) {
        return 0;
    }
    state.points[1] = click;
    state.stepFlag = 1;
    return 1;
}

void StartOfThree(ToolState& state, tagPOINTF click) {
    state.points[0] = click;
    state.stepCount = 0;
    state.stepFlag = 0;
    Start(state);
}

uint8_t AppendDistinct(ToolState& state, tagPOINTF click) {
    if (state.pointList.IsEmpty() || Same(click, state.pointList.GetTail())) {
        return 0;
    }
    state.pointList.AddTail(click);
    return 1;
}

uint8_t DimensionThirdClick(ToolState& state, tagPOINTF click, uint32_t flags) {
    const tagPOINTF p0 = state.points[0];
    const tagPOINTF p1 = state.points[1];
    // The form that the lock asks for would measure a distance of zero; Ctrl comes before Shift, as
    // in the stored record.
    if (flags & AxisLockKeepY) {
        if (p0.y == p1.y) {
            return 0;
        }
    } else if (flags & AxisLockKeepX) {
        if (p0.x == p1.x) {
            return 0;
        }
    }
    state.points[2] = click;
    Complete(state);
    return 1;
}

uint8_t TwoCircleThirdClick(ToolState& state, tagPOINTF click) {
    const tagPOINTF p0 = state.points[0];
    const float r1 = PointDistance(p0.x, p0.y, state.points[1].x, state.points[1].y);
    const float r2 = PointDistance(p0.x, p0.y, click.x, click.y);
    if (!(std::fabs(r2 - r1) > 2.0f)) {
        return 0;
    }
    state.points[2] = click;
    Complete(state);
    return 1;
}

} // namespace

uint8_t AddConstructionPoint(uint32_t flags, float x, float y, int32_t originX, int32_t originY, double zoom,
                             double tenthsMmPerPixelX, double tenthsMmPerPixelY, CFile* store, CDC* dc,
                             ToolState* state) {
    if (!state) {
        return 0;
    }
    ToolState& s = *state;
    const tagPOINTF click{x, y};
    const bool first = s.actionPhase == PhaseNone;
    tagPOINTF* p = s.points;
    switch (s.armedTool) {
    case ElementPoint:
    case ElementNumberedPoint:
        if (!first) {
            return 0;
        }
        p[0] = click;
        Complete(s);
        return 1;
    case ElementLine:
        if (first) {
            s.pointList.AddTail(click);
            s.stepCount = 0;
            Start(s);
            return 1;
        }
        if (!AppendDistinct(s, click)) {
            return 0;
        }
        s.stepCount = 1;
        return 1;
    case ElementFreehand:
        // The points between the two clicks come from the preview on every move.
        if (first) {
            s.pointList.AddTail(click);
            Start(s);
        } else {
            Complete(s);
        }
        return 1;
    case ElementCircle:
    case ElementRectangle:
    case ElementPicture:
    case ElementPartFigure:
        return TwoPointClick(s, click, first);
    case ElementArc:
        if (first) {
            StartOfThree(s, click);
            return 1;
        }
        if (s.stepFlag == 0) {
            return SecondOfThree(s, click);
        }
        if (Same(click, p[0]) || Same(click, p[1])) {
            return 0;
        }
        p[2] = click;
        Complete(s);
        return 1;
    case ElementEllipse:
    case ElementHalfEllipse:
        if (first) {
            p[0] = click;
            s.stepCount = 0;
            Start(s);
            return 1;
        }
        if (s.stepCount == 0) {
            if (Same(click, p[0])) {
                return 0;
            }
            p[1] = click;
            s.stepCount = 1;
            return 1;
        }
        p[2] = click;
        Complete(s);
        return 1;
    case ElementBezier:
        if (first) {
            s.stepCount = 0;
            p[0] = click;
            Start(s);
            return 1;
        }
        if (s.stepCount >= 3) {
            return 0;
        }
        ++s.stepCount;
        p[s.stepCount] = click;
        if (s.stepCount == 3) {
            Complete(s);
        }
        return 1;
    case ElementSpline:
        if (first) {
            s.pointList.AddTail(click);
            p[0] = click;
            s.stepCount = 1;
            s.stepFlag = 0;
            Start(s);
            return 1;
        }
        if (!AppendDistinct(s, click)) {
            return 0;
        }
        ++s.stepCount;
        s.stepFlag = 1;
        return 1;
    case ElementText:
        // The view asks for the text right after the anchor is taken.
        if (first) {
            Start(s);
            p[0] = click;
        } else {
            Complete(s);
        }
        return 1;
    case ElementAnnotation: {
        if (first) {
            s.pointList.AddTail(click);
            s.stepCount = 0;
            Start(s);
            return 1;
        }
        if (s.pointList.IsEmpty()) {
            return 0;
        }
        const tagPOINTF last = s.pointList.GetTail();
        if (Same(click, last)) {
            return 0;
        }
        tagPOINTF taken = click;
        SnapLineAngle(last.x, last.y, &taken.x, &taken.y);
        s.pointList.AddTail(taken);
        s.stepCount = 1;
        return 1;
    }
    case ElementDimension:
        if (first) {
            StartOfThree(s, click);
            return 1;
        }
        if (s.stepFlag == 0) {
            return SecondOfThree(s, click);
        }
        return DimensionThirdClick(s, click, flags);
    case ElementRayFigure:
        if (!HasTwoCircles(s.toolOption)) {
            // Counted from 0 as the other subtypes are, so the pending query does not answer by
            // what an earlier action left in stepCount.
            if (first) {
                s.stepCount = 0;
            }
            return TwoPointClick(s, click, first);
        }
        if (first) {
            StartOfThree(s, click);
            return 1;
        }
        if (s.stepFlag == 0) {
            return SecondOfThree(s, click);
        }
        return TwoCircleThirdClick(s, click);
    case ElementFill:
        return FillToolClick(x, y, ViewMapping{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY},
                             store, dc, state);
    default:
        return 0;
    }
}

uint8_t EditModeClick(uint32_t /*flags*/, float x, float y, float /*unusedX*/, float /*unusedY*/,
                      CFile* store, CFile* journal, ToolState* state) {
    if (!state) {
        return 0;
    }
    ToolState& s = *state;
    const tagPOINTF click{x, y};
    if (s.toolCode != ToolPressedOnSelection && s.toolCode != ToolDragging) {
        s.stepCount = 0;
    }
    switch (s.toolCode) {
    case ToolOnElement:
        switch (GetSnappedElementStatus(store, state)) {
        case SnapStatusUnselected:
            ToggleElementSelection(store, journal, state);
            s.snapKind = 0;
            return 1;
        case SnapStatusSelected:
            // 1 when the press hit a key point exactly: the drag then moves that one handle.
            s.stepCount = s.snapKind;
            s.pressElementKind = s.snapElementKind;
            s.pressHandle = s.snapHandle;
            s.pressRecordPos = s.snapRecordPos;
            s.points[0] = s.snapPoint;
            s.points[3] = click;
            s.toolCode = ToolPressedOnSelection;
            s.actionPhase = PhaseRunning;
            return 0;
        default:
            return 0;
        }
    case ToolMoveBaseTaken:
    case ToolRotateCentreTaken:
    case ToolMirrorFirstTaken:
    case ToolWindowSelecting:
    case ToolPressedOnSelection:
    case ToolDragging:
        s.points[1] = click;
        s.actionPhase = PhaseComplete;
        return 0;
    case ToolMoveArmed:
    case ToolRotateArmed:
    case ToolMirrorArmed: {
        const tagPOINTF base = s.snapKind != 0 ? s.snapPoint : click;
        s.points[0] = base;
        if (s.toolCode == ToolMirrorArmed) {
            s.points[2] = base;
        }
        s.actionPhase = PhaseRunning;
        s.toolCode = s.toolCode == ToolMoveArmed     ? ToolMoveBaseTaken
                     : s.toolCode == ToolRotateArmed ? ToolRotateCentreTaken
                                                     : ToolMirrorFirstTaken;
        return 0;
    }
    case ToolIdle:
        s.points[0] = click;
        s.toolCode = ToolWindowSelecting;
        s.actionPhase = PhaseRunning;
        return 0;
    default:
        return 0;
    }
}

void UpdateLastPoint(ToolState* state) {
    if (!state) {
        return;
    }
    ToolState& s = *state;
    switch (s.armedTool) {
    case ElementLine:
    case ElementFreehand:
    case ElementAnnotation:
        if (!s.pointList.IsEmpty()) {
            s.axisLockPoint = s.pointList.GetTail();
        }
        break;
    case ElementCircle:
    case ElementRectangle:
    case ElementSpline:
    case ElementFill:
    case ElementPicture:
    case ElementRayFigure:
    case ElementPartFigure:
        s.axisLockPoint = s.points[0];
        break;
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse:
    case ElementDimension:
        s.axisLockPoint = s.stepCount != 0 ? s.points[1] : s.points[0];
        break;
    case ElementBezier:
        s.axisLockPoint = s.points[s.stepCount < 4 ? s.stepCount : 3];
        break;
    default:
        break;
    }
}

void LockToTakenPoint(ToolState* state) {
    if (!state) {
        return;
    }
    ToolState& s = *state;
    switch (s.armedTool) {
    case ElementSpline:
        // Its P0 follows the last point only at the next preview.
        if (!s.pointList.IsEmpty()) {
            s.axisLockPoint = s.pointList.GetTail();
        }
        break;
    case ElementArc:
    case ElementDimension:
        // Their step count follows the second point only at the next preview; the flag is set.
        s.axisLockPoint = s.stepCount != 0 || s.stepFlag != 0 ? s.points[1] : s.points[0];
        break;
    default:
        UpdateLastPoint(state);
        break;
    }
}
