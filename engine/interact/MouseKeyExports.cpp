#include "engine/interact/MouseKeyExports.h"

#include "Delvane.h"
#include "engine/edit/TransformPreview.h"
#include "engine/interact/ConstructionPreview.h"
#include "engine/interact/SelectionState.h"
#include "engine/interact/Snap.h"
#include "engine/interact/ToolSteps.h"
#include "engine/interact/WindowSelection.h"
#include "engine/store/LibraryFrame.h"
#include "platform/base/Numbers.h"

namespace {

constexpr UINT KeyShift = 16;
constexpr UINT KeyControl = 17;

bool SamePoint(float x, float y, tagPOINTF p) {
    return x == p.x && y == p.y;
}

// Codes whose click takes the snap point in place of the cursor.
bool TakesSnapPoint(uint8_t code) {
    switch (code) {
    case ToolConstructing:
    case ToolArmed:
    case ToolMoveBaseTaken:
    case ToolMoveArmed:
    case ToolRotateCentreTaken:
    case ToolRotateArmed:
    case ToolMirrorFirstTaken:
    case ToolMirrorArmed:
    case ToolPressedOnSelection:
    case ToolDragging:
        return true;
    default:
        return false;
    }
}

bool ShowsTransformPreview(uint8_t code) {
    return code == ToolMoveBaseTaken || code == ToolRotateCentreTaken || code == ToolMirrorFirstTaken ||
           code == ToolDragging;
}

uint32_t PendingForTool(const ToolState& state) {
    switch (state.armedTool) {
    case ElementLine:
    case ElementFreehand:
    case ElementCircle:
    case ElementRectangle:
    case ElementText:
    case ElementFill:
    case ElementAnnotation:
    case ElementPicture:
    case ElementPartFigure:
        return 2;
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse:
    case ElementSpline:
    case ElementDimension:
    case ElementRayFigure:
        return state.stepCount != 0 ? 2 : 1;
    case ElementBezier:
        return state.stepCount == 2 ? 2 : 1;
    default:
        return 0;
    }
}

} // namespace

void DrawStoredSnapMarker(const ToolState& state, const ViewMapping& view, CDC* dc) {
    if (state.snapKind == 0) {
        return;
    }
    DrawSnapMarker(static_cast<uint8_t>(state.snapKind),
                   TruncateToInt(state.snapPoint.x * view.zoom + view.originX),
                   TruncateToInt(state.snapPoint.y * view.zoom + view.originY), dc);
}

void DrawPreviewAt(ToolState& state, uint32_t flags, float x, float y, const ViewMapping& view, CDC* dc) {
    DrawConstructionPreview(flags, x, y, view.originX, view.originY, view.zoom, view.tenthsMmPerPixelX,
                            view.tenthsMmPerPixelY, dc, &state);
}

void DrawTransformPreviewAt(ToolState& state, float x, float y, const ViewMapping& view, CFile* store,
                            CDC* dc) {
    if (store) {
        DrawTransformPreview(store, x, y, view.originX, view.originY, view.zoom, view.tenthsMmPerPixelY, dc,
                             &state);
    }
}

void EndPressOnSelection(ToolState& state) {
    state.toolCode = ToolIdle;
    state.actionPhase = PhaseNone;
    state.snapKind = 0;
    state.snapStatus = SnapStatusUnselected;
}

void ClearSnapMarker(ToolState& state, const ViewMapping& view, CDC* dc) {
    DrawStoredSnapMarker(state, view, dc);
    state.snapKind = 0;
}

// Mouse move.
extern "C" DELVANE_API void zp7110(UINT flags, float x, float y, float lastX, float lastY, int originX,
                                   int originY, double zoom, double tenthsMmPerPixelX,
                                   double tenthsMmPerPixelY, CFile* store, CDC* dc, ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    ClearSnapMarker(s, view, dc);
    if (s.toolCode != ToolWindowSelecting) {
        UpdateSnapPoint(x, y, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY, store, dc, state);
    }
    switch (s.toolCode) {
    case ToolConstructing:
        DrawPreviewAt(s, s.mouseFlags, lastX, lastY, view, dc);
        s.mouseFlags = flags;
        DrawPreviewAt(s, flags, x, y, view, dc);
        break;
    case ToolWindowSelecting: {
        const float last[2] = {lastX, lastY};
        const float cursor[2] = {x, y};
        DrawSelectionRect(dc, &s.points[0].x, last, originX, originY, zoom);
        DrawSelectionRect(dc, &s.points[0].x, cursor, originX, originY, zoom);
        break;
    }
    case ToolPressedOnSelection:
        // The drag starts once the cursor leaves the press point's whole-number position.
        if (TruncateToInt(x) != TruncateToInt(s.points[3].x) ||
            TruncateToInt(y) != TruncateToInt(s.points[3].y)) {
            s.toolCode = ToolDragging;
            s.mouseFlags = flags;
            DrawTransformPreviewAt(s, x, y, view, store, dc);
        } else {
            s.actionPhase = PhaseNone;
            UpdateSnapPoint(s.points[0].x, s.points[0].y, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY, store,
                            dc, state);
            s.actionPhase = PhaseRunning;
        }
        break;
    case ToolDragging:
    case ToolMoveBaseTaken:
    case ToolRotateCentreTaken:
    case ToolMirrorFirstTaken:
        DrawTransformPreviewAt(s, lastX, lastY, view, store, dc);
        s.mouseFlags = flags;
        DrawTransformPreviewAt(s, x, y, view, store, dc);
        break;
    default:
        break;
    }
    if (s.snapKind != 0) {
        s.snapStatus = GetSnappedElementStatus(store, state);
        DrawStoredSnapMarker(s, view, dc);
    } else {
        s.snapStatus = SnapStatusNone;
    }
    s.mouseFlags = flags;
}

// Left-button press.
extern "C" DELVANE_API BYTE zp7111(UINT flags, float x, float y, float* lastPoint, int originX, int originY,
                                   double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                                   CFile* store, CFile* journal, CDC* dc, ToolState* state) {
    EngineModuleScope scope;
    if (!state || !lastPoint) {
        return 0;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    BYTE result = 0;
    DrawStoredSnapMarker(s, view, dc);
    if (s.snapKind != 0 && !SamePoint(x, y, s.snapPoint)) {
        if (TakesSnapPoint(s.toolCode)) {
            x = s.snapPoint.x;
            y = s.snapPoint.y;
        }
        // The feedback ends at the point actually taken.
        if (s.toolCode == ToolConstructing) {
            DrawPreviewAt(s, s.mouseFlags, lastPoint[0], lastPoint[1], view, dc);
            DrawPreviewAt(s, s.mouseFlags, x, y, view, dc);
        } else if (ShowsTransformPreview(s.toolCode)) {
            DrawTransformPreviewAt(s, lastPoint[0], lastPoint[1], view, store, dc);
            DrawTransformPreviewAt(s, x, y, view, store, dc);
        }
    }
    bool taken = true;
    if (s.toolCode == ToolConstructing || s.toolCode == ToolArmed) {
        taken = AddConstructionPoint(flags, x, y, originX, originY, zoom, tenthsMmPerPixelX,
                                     tenthsMmPerPixelY, store, dc, state) != 0;
        if (s.actionPhase != PhaseNone && s.toolCode == ToolArmed) {
            s.toolCode = ToolConstructing;
        }
        // A key held since before the click never went down while the action ran, so nothing set
        // its lock point: the point just taken is it, as a key pressed now would make it.
        if (taken && s.actionPhase == PhaseRunning && (flags & (AxisLockKeepX | AxisLockKeepY)) != 0) {
            LockToTakenPoint(state);
        }
    } else {
        result = EditModeClick(flags, x, y, 0.0f, 0.0f, store, journal, state);
    }
    switch (s.toolCode) {
    case ToolConstructing:
        s.mouseFlags = flags;
        // A click the tool could not use changed nothing: drawing the preview again would erase it.
        if (taken) {
            DrawPreviewAt(s, flags, x, y, view, dc);
        }
        result = s.actionPhase == PhaseComplete ? 1 : 0;
        break;
    case ToolMoveBaseTaken:
    case ToolRotateCentreTaken:
    case ToolMirrorFirstTaken:
    case ToolDragging:
        DrawTransformPreviewAt(s, x, y, view, store, dc);
        result = s.actionPhase == PhaseComplete ? 1 : 0;
        break;
    case ToolWindowSelecting:
        if (s.actionPhase == PhaseComplete) {
            result = FinishWindowSelection(dc, state, originX, originY, zoom, tenthsMmPerPixelX,
                                           tenthsMmPerPixelY, 0, store, journal)
                         ? 1
                         : 0;
        }
        break;
    case ToolPressedOnSelection:
        if (s.actionPhase == PhaseComplete) {
            ToggleElementSelection(store, journal, state);
            EndPressOnSelection(s);
            result = 1;
        }
        break;
    default:
        break;
    }
    s.snapKind = 0;
    lastPoint[0] = x;
    lastPoint[1] = y;
    s.mouseFlags = flags;
    return result;
}

// Left-button release; the flags are not looked at.
extern "C" DELVANE_API BYTE zp7112(UINT /*flags*/, float lastX, float lastY, int originX, int originY,
                                   double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                                   CFile* store, CFile* journal, CDC* dc, ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return 0;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    switch (s.toolCode) {
    case ToolWindowSelecting:
        s.points[1] = {lastX, lastY};
        return FinishWindowSelection(dc, state, originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY,
                                     1, store, journal)
                   ? 1
                   : 0;
    case ToolPressedOnSelection:
        // A rectangle's key point 9 pressed and let go: the view commits a handle action on it
        // without movement.
        if (s.stepCount == SnapKeyPoint && s.pressElementKind == ElementRectangle && s.pressHandle == 9) {
            s.points[1] = s.points[0];
            s.actionPhase = PhaseComplete;
            return 1;
        }
        DrawStoredSnapMarker(s, view, dc);
        ToggleElementSelection(store, journal, state);
        EndPressOnSelection(s);
        return 1;
    case ToolDragging:
        DrawStoredSnapMarker(s, view, dc);
        DrawTransformPreviewAt(s, lastX, lastY, view, store, dc);
        s.points[1] = s.snapKind != 0 ? s.snapPoint : tagPOINTF{lastX, lastY};
        s.actionPhase = PhaseComplete;
        return 1;
    default:
        return 0;
    }
}

extern "C" DELVANE_API void zp7113() {}
extern "C" DELVANE_API void zp7114() {}
extern "C" DELVANE_API void zp7115() {}
extern "C" DELVANE_API void zp7116() {}

// Redraw of the feedback, once before and once after the view paints.
extern "C" DELVANE_API void zp7118(float lastX, float lastY, int originX, int originY, double zoom,
                                   double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CFile* store,
                                   ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    DrawStoredSnapMarker(s, view, dc);
    if (s.toolCode == ToolConstructing) {
        // Phase 0 draws the whole construction, the parts earlier steps left on the screen too.
        const uint8_t phase = s.actionPhase;
        s.actionPhase = PhaseNone;
        DrawPreviewAt(s, s.mouseFlags, lastX, lastY, view, dc);
        s.actionPhase = phase;
    } else if (ShowsTransformPreview(s.toolCode)) {
        DrawTransformPreviewAt(s, lastX, lastY, view, store, dc);
    } else if (s.toolCode == ToolWindowSelecting) {
        const float last[2] = {lastX, lastY};
        DrawSelectionRect(dc, &s.points[0].x, last, originX, originY, zoom);
    }
}

// Shift or Ctrl while an element is under construction.
extern "C" DELVANE_API void zp7122(UINT down, UINT virtualKey, float* lastPoint, float cursorX, float cursorY,
                                   int originX, int originY, double zoom, double tenthsMmPerPixelX,
                                   double tenthsMmPerPixelY, CDC* dc, ToolState* state) {
    EngineModuleScope scope;
    if (!state || !lastPoint) {
        return;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    DrawStoredSnapMarker(s, view, dc);
    DrawPreviewAt(s, s.mouseFlags, lastPoint[0], lastPoint[1], view, dc);
    if (down == 1) {
        UpdateLastPoint(state);
        if (virtualKey == KeyShift) {
            lastPoint[0] = s.axisLockPoint.x;
            s.mouseFlags ^= AxisLockKeepX;
        } else if (virtualKey == KeyControl) {
            lastPoint[1] = s.axisLockPoint.y;
            s.mouseFlags ^= AxisLockKeepY;
        }
    } else {
        s.mouseFlags = 0;
        lastPoint[0] = cursorX;
        lastPoint[1] = cursorY;
    }
    DrawPreviewAt(s, s.mouseFlags, lastPoint[0], lastPoint[1], view, dc);
    s.snapKind = 0;
}

// Shift or Ctrl during a drag: the lock point is P0.
extern "C" DELVANE_API void zp7123(UINT down, UINT virtualKey, CFile* store, float* lastPoint, float cursorX,
                                   float cursorY, int originX, int originY, double zoom,
                                   double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc,
                                   ToolState* state) {
    EngineModuleScope scope;
    if (!state || !lastPoint) {
        return;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    DrawStoredSnapMarker(s, view, dc);
    const bool dragging = s.toolCode == ToolPressedOnSelection || s.toolCode == ToolDragging;
    if (dragging) {
        DrawTransformPreviewAt(s, lastPoint[0], lastPoint[1], view, store, dc);
    }
    if (down == 1) {
        if (virtualKey == KeyShift) {
            lastPoint[0] = s.points[0].x;
            s.mouseFlags ^= AxisLockKeepX;
        } else if (virtualKey == KeyControl) {
            lastPoint[1] = s.points[0].y;
            s.mouseFlags ^= AxisLockKeepY;
        }
    } else {
        s.mouseFlags = 0;
        lastPoint[0] = cursorX;
        lastPoint[1] = cursorY;
    }
    if (dragging) {
        DrawTransformPreviewAt(s, lastPoint[0], lastPoint[1], view, store, dc);
    }
    s.snapKind = 0;
}

// Whether an action is pending: 0 nothing, 1 one that can only be cancelled, 2 one that can be
// completed.
extern "C" DELVANE_API UINT zp7125(ToolState* state) {
    EngineModuleScope scope;
    if (!state || state->actionPhase == PhaseNone) {
        return 0;
    }
    switch (state->toolCode) {
    case ToolConstructing:
        return PendingForTool(*state);
    case ToolMoveBaseTaken:
    case ToolRotateCentreTaken:
    case ToolMirrorFirstTaken:
    case ToolPressedOnSelection:
    case ToolDragging:
        return 2;
    case ToolWindowSelecting:
        return 1;
    default:
        return 0;
    }
}
