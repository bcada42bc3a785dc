#pragma once
// The one interaction record of a view. The view owns it and passes its address to every
// interaction and edit export; whatever must survive from one event to the next lives here, since
// the engine keeps nothing between calls. Both deliverables are built from this one definition.

#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/base/CString.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>

enum ToolCode : uint8_t {
    ToolIdle = 0,
    ToolConstructing = 1,
    ToolArmed = 2,
    ToolMoveBaseTaken = 4,
    ToolMoveArmed = 5,
    ToolRotateCentreTaken = 6,
    ToolRotateArmed = 7,
    ToolOnElement = 12,
    ToolMirrorFirstTaken = 13,
    ToolMirrorArmed = 14,
    ToolWindowSelecting = 20,
    ToolPressedOnSelection = 21,
    ToolDragging = 22,
};

enum ActionPhase : uint8_t {
    PhaseNone = 0,
    PhaseRunning = 1,
    PhaseComplete = 2,
    PhaseCancelled = 3,
};

// The flags word of the mouse messages; Shift and Ctrl double as the axis locks.
enum MouseFlagBits : uint32_t {
    MouseLeftButton = 1,
    MouseRightButton = 2,
    MouseMiddleButton = 16,
};
enum AxisLockBits : uint32_t {
    AxisLockKeepX = 4, // Shift: movement along the vertical through the lock point
    AxisLockKeepY = 8, // Ctrl: movement along the horizontal
};

enum TransformCommand : uint32_t {
    TransformCommandNone = 0,
    TransformMoveByPoints = 32860,
    TransformRotateAboutPoint = 32861,
    TransformMirrorInLine = 32862,
};

// Shared by the main menu, the engine's context menu and the command entry points.
enum ViewCommandId : uint32_t {
    CommandOk = 32851,
    CommandCancel = 32852,
    CommandBackToAction = 32853,
    CommandSelectAll = 32854,
    CommandClearSelection = 32855,
    CommandCut = 32856,
    CommandCopy = 32857,
    CommandPaste = 32858,
    CommandDelete = 32859,
    CommandMoveByPoints = 32860,
    CommandRotateAboutPoint = 32861,
    CommandMirrorInLine = 32862,
    CommandMakePart = 32864,
    CommandBringToFront = 32865,
    CommandSendToBack = 32866,
    CommandForwardOneLayer = 32867,
    CommandBackwardOneLayer = 32868,
    CommandFlipHorizontal = 32869,
    CommandFlipVertical = 32870,
    CommandTurn90 = 32871,
    CommandTurn180 = 32872,
    CommandTurn45 = 32873,
    CommandEditText = 32880,
    CommandReplacePicture = 32881,
    CommandElementProperties = 32882,
    CommandSelectElementsGrayed = 33120,
    CommandSelectKindFirst = 33121, // + k selects every element of kind 32811 + k
    CommandClearElementsGrayed = 33150,
    CommandDeselectKindFirst = 33151, // + k deselects every element of kind 32811 + k
};

class CDC;

// The FeedbackDC is the view's client DC prepared for the engine: R2_XORPEN, the view's feedback pen,
// the stock NULL_BRUSH and the viewport origin moved by the scroll position, so that its coordinates
// are those of the scrolled page. Every piece of interaction feedback is drawn on it in XOR, so each
// entry point first draws the previous feedback once more from the stored record (which erases it),
// then changes the state, then draws the new feedback; what stays on the screen can always be
// reproduced from the record and the view's last cursor point.
using FeedbackDC = CDC;

// A document point (x, y) lies on the FeedbackDC at (x * zoom + originX, y * zoom + originY).
struct ViewMapping {
    int32_t originX;
    int32_t originY;
    double zoom;
    double tenthsMmPerPixelX; // 254 / the screen's pixels per inch
    double tenthsMmPerPixelY;
};

// Where a document point lies on the FeedbackDC, before truncation to whole pixels.
inline tagPOINTF FeedbackPosition(const ViewMapping& view, tagPOINTF document) {
    return {static_cast<float>(document.x * view.zoom + view.originX),
            static_cast<float>(document.y * view.zoom + view.originY)};
}
// The inverse, for positions the engine takes back from the screen.
inline tagPOINTF DocumentPosition(const ViewMapping& view, tagPOINTF feedback) {
    return {static_cast<float>((feedback.x - view.originX) / view.zoom),
            static_cast<float>((feedback.y - view.originY) / view.zoom)};
}

constexpr int ConstructionPointCount = 7;

// The plain fields of the record, kept apart from the list and the strings so that their layout
// can be pinned.
struct ToolStateFields {
    uint8_t toolCode = 0;    // ToolCode
    uint8_t actionPhase = 0; // ActionPhase
    uint32_t mouseFlags = 0; // of the last mouse event handled
    uint32_t stepCount = 0;
    uint32_t stepFlag = 0;
    uint32_t snapTolerance = 0;
    uint32_t deleteSources = 0;
    uint8_t attrValid[4] = {};
    uint32_t rayCount = 0;
    uint32_t toolOption = 0;
    uint32_t snapRecordLength = 0;
    uint32_t armedTool = 0;        // ElementKind of the armed drawing tool, 0 = none
    uint32_t transformCommand = 0; // TransformCommand
    uint32_t lastTool = 0;
    uint8_t snapOn = 0;
    uint32_t snapKind = 0;
    uint8_t snapStatus = 0;
    tagPOINTF snapPoint;
    uint32_t snapElementKind = 0;
    uint32_t pressElementKind = 0;
    uint32_t snapHandle = 0;
    uint32_t pressHandle = 0;
    uint32_t candidateCount[2] = {};
    uint64_t snapRecordPos = 0;
    uint64_t pressRecordPos = 0;
    uint32_t singleSelectionKind = 0;
    uint64_t selectedCount = 0;
    tagPOINTF points[ConstructionPointCount]; // ConstructionPoints P0..P6
    float alignMin[4] = {};
    tagPOINTF axisLockPoint;
    FontBlock font{}; // size is a FontSizeList index (above 22 a whole point size)
    // Adjacent pairs: the attribute export takes &lineStyle as a PenStyle and &fillPattern as a
    // FillStyle.
    uint8_t lineStyle = 0;
    uint8_t lineColour = 0;
    uint8_t fillPattern = 0;
    uint8_t fillColour = 0;
    uint32_t labelNumber = 0;
    SeriesRecord* pointSeries = nullptr;      // inside the view's copy of the DrawingSetBlock
    SeriesRecord* annotationSeries = nullptr; // the same
    uint32_t seriesIndices = 0;               // low byte points, next byte annotations
    uint8_t blockChanged = 0;                 // view only
    uint64_t shownCount = 0;                  // view only
};
static_assert(offsetof(ToolStateFields, lineColour) == offsetof(ToolStateFields, lineStyle) + 1);
static_assert(offsetof(ToolStateFields, fillColour) == offsetof(ToolStateFields, fillPattern) + 1);
static_assert(offsetof(ToolStateFields, lineStyle) % alignof(PenStyle) == 0);
static_assert(offsetof(ToolStateFields, fillPattern) % alignof(FillStyle) == 0);

struct ToolState : ToolStateFields {
    CList<tagPOINTF> pointList{10}; // tool points; fill contours closed by FillContourBreak
    CString text;
    CString partPath;
    CString pictureBytes; // encoded picture (JPEG) used as a byte buffer
};

// The code a view reports in `toolCode` for its state: the selection's own codes stand, an armed
// tool or transform reports whether its action runs, else whether the cursor is over an element.
inline uint8_t ToolCodeOf(const ToolStateFields& s) {
    if (s.toolCode == ToolWindowSelecting || s.toolCode == ToolPressedOnSelection ||
        s.toolCode == ToolDragging) {
        return s.toolCode;
    }
    const bool running = s.actionPhase == PhaseRunning;
    if (s.armedTool != 0) {
        return running ? ToolConstructing : ToolArmed;
    }
    switch (s.transformCommand) {
    case TransformMoveByPoints:
        return running ? ToolMoveBaseTaken : ToolMoveArmed;
    case TransformRotateAboutPoint:
        return running ? ToolRotateCentreTaken : ToolRotateArmed;
    case TransformMirrorInLine:
        return running ? ToolMirrorFirstTaken : ToolMirrorArmed;
    default:
        break;
    }
    return s.snapKind >= 1 && s.snapKind <= 19 ? ToolOnElement : ToolIdle;
}

// Holds a mouse point on the axis through the running action's lock point that the flags ask for
// (Shift and Ctrl are the lock bits); nothing runs, nothing is held.
inline void LockToAxis(const ToolStateFields& s, float& x, float& y, uint32_t flags) {
    if (s.actionPhase == PhaseNone) {
        return;
    }
    tagPOINTF lock;
    if (s.toolCode == ToolConstructing) {
        lock = s.axisLockPoint;
    } else if (s.toolCode == ToolMoveBaseTaken || s.toolCode == ToolRotateCentreTaken ||
               s.toolCode == ToolMirrorFirstTaken || s.toolCode == ToolDragging) {
        lock = s.points[0];
    } else {
        return;
    }
    if (flags & AxisLockKeepX) {
        x = lock.x;
    }
    if (flags & AxisLockKeepY) {
        y = lock.y;
    }
}
