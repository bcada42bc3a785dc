#pragma once
// One member per element kind that moves the zoom-scaled points of one record for the running
// transform step and draws them in XOR on the FeedbackDC. Every member follows one rule: in a drag
// (ToolCode 22) the points follow the cursor offset D (in a handle drag only the handle's point does,
// the others take the origin); a move (4) takes D; a rotation (6) the origin and then the turn about
// the screen base point B; a mirror (13) the origin and then the reflection; any other code the
// origin alone. The copies are changed in place; the stream is never touched.

#include "engine/edit/TransformPoints.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;

// The parameters of one preview call that every member receives.
struct PreviewStep {
    tagPOINTF base{}; // B: P0 on the screen
    float angle = 0;  // of a rotation, as a direction angle
    uint8_t toolCode = 0;
    uint32_t handleDrag = 0; // 1 in a handle drag; only the members with a handle value read it
    int32_t originX = 0;
    int32_t originY = 0;
    tagPOINTF offset{}; // D: (cursor - P0) * zoom + origin
    MirrorLine mirror;
    CDC* dc = nullptr;
    // Where the DC can show a pixel, logical units, right and bottom excluded; curves that lie wholly
    // outside it are not flattened. Without it every curve is drawn.
    bool hasVisibleBox = false;
    RECT visibleBox{};
    double penReach = 0; // how far the pen's pixels reach past a point, with a pixel of truncation

    bool InHandleDrag() const { return toolCode == 22 && handleDrag == 1; }
};

void PreviewTransformedLine(const PreviewStep& step, uint32_t handle, LineRecord* copy);
void PreviewTransformedFreehand(const PreviewStep& step, CList<tagPOINTF>* points);
void PreviewTransformedCircle(const PreviewStep& step, uint32_t handle, CircleRecord* copy);
void PreviewTransformedArc(const PreviewStep& step, uint32_t handle, ThreePointRecord* copy);
void PreviewTransformedEllipse(const PreviewStep& step, uint32_t handle, ThreePointRecord* copy);
void PreviewTransformedHalfEllipse(const PreviewStep& step, uint32_t handle, ThreePointRecord* copy);
void PreviewTransformedRectangle(const PreviewStep& step, uint32_t handle, RectangleRecord* copy);
// handle: PressHandle - 1, the leader point counted from 1.
void PreviewTransformedLeader(const PreviewStep& step, uint32_t handle, CList<tagPOINTF>* points);
// handle: PressHandle - 2 (0 to 3 drag Q0, Q2, Q4, Q5). In a handle drag the label anchor of the
// copy moves by the shift of the dimension line's middle.
void PreviewTransformedDimension(const PreviewStep& step, uint32_t handle, DimensionRecord* copy);
void PreviewTransformedPoint(const PreviewStep& step, PointRecord* copy);
void PreviewTransformedBezier(const PreviewStep& step, uint32_t handle, BezierRecord* copy);
void PreviewTransformedSpline(const PreviewStep& step, uint32_t handle, CList<tagPOINTF>* points);
void PreviewTransformedFill(const PreviewStep& step, CList<tagPOINTF>* points);
void PreviewTransformedPicture(const PreviewStep& step, uint32_t handle, PictureRecord* copy);
void PreviewTransformedPart(const PreviewStep& step, uint32_t handle, PartFigureRecord* copy);
void PreviewTransformedRayCircle(uint8_t subtype, const PreviewStep& step, uint32_t handle,
                                 RayFigureRecord* copy);
