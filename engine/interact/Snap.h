#pragma once
// The object snap: on every mouse move, which point of which element a click would take. The search
// runs on the zoomed working copy (WorkingCopy.h), topmost record first, so every distance below is in
// screen pixels whatever the zoom; its result lands in the snap fields of the ToolState in document
// units.
//
// The candidate tests end with one common tail: the truncated cursor (ix, iy), the record, the
// record's position in the copy, its kind and its length; they copy the last three into the result
// when they take a candidate and answer true for an exact hit, which ends the search.

#include "engine/interact/ToolState.h"
#include "platform/base/Collections.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;

// What the search reports in snapKind. Near key points and near outlines (3, 4) exist only inside a
// search and leave it as 1 and 2.
enum SnapKind : uint32_t {
    SnapNothing = 0,
    SnapKeyPoint = 1,
    SnapOutline = 2,
    SnapNearKeyPoint = 3,
    SnapNearOutline = 4,
    SnapInside = 8,
    SnapCornerCentre = 9,
    SnapAlignedBoth = 20,
    SnapAlignedVertical = 21,   // the cursor has the x of a key point
    SnapAlignedHorizontal = 22, // the cursor has the y of a key point
};

enum SnapStatus : uint8_t {
    SnapStatusNone = 0, // deleted or unreadable record
    SnapStatusUnselected = 1,
    SnapStatusSelected = 2,
};

// Tolerance of a search with snapping on, screen pixels.
constexpr uint32_t SnapToleranceOn = 8;

// One mouse move: (x, y) is the cursor in document units. The DC only measures texts.
void UpdateSnapPoint(float x, float y, double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                     CFile* store, CDC* dc, ToolState* ts);

// One pass over the working copy with the cursor (cx, cy) in screen units.
void FindSnapPoint(float cx, float cy, double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                   CFile* copy, CDC* dc, ToolState* ts, uint32_t alignGuides, uint32_t selectedOnly);

bool SnapTestPoint(float* point, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                   uint32_t elementKind, uint32_t recordLength, uint32_t alignGuides);
bool SnapTestTwoPoints(float* p1, float* p2, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                       uint32_t elementKind, uint32_t recordLength, uint32_t alignGuides);
bool SnapTestThreePoints(float* p1, float* p2, float* p3, int32_t ix, int32_t iy, ToolState* ts,
                         uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength,
                         uint32_t alignGuides);
bool SnapTestFourPoints(float* p1, float* p2, float* p3, float* p4, int32_t ix, int32_t iy, ToolState* ts,
                        uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength,
                        uint32_t alignGuides);
// A rounded corner's centre: kind 9 exact or near; it neither counts nor aligns.
bool SnapTestCentre(float* point, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                    uint32_t elementKind, uint32_t recordLength);
bool SnapTestOnSegment(float* a, float* b, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                       uint32_t elementKind, uint32_t recordLength);

// True when the cursor lies in one of the line boxes of the text (length bytes, no closing zero).
bool HitTestText(POINT* cursor, const char* text, uint32_t length, uint8_t flipState, float anchorX,
                 float anchorY, FontBlock* font, double zoom, double tenthsMmPerPixelY, CDC* dc);

// The curve walks: each curve cut into the straight pieces its flattening draws, offered in order to
// SnapTestOnSegment; true at the first exact hit.
bool SnapTestArc(float centreX, float centreY, float radius, float startAngle, float endAngle, int32_t ix,
                 int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength);
bool SnapTestRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                             float radius2Y, uint8_t subtype, int32_t rayCount, int32_t ix, int32_t iy,
                             ToolState* ts, uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength);
bool SnapTestEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full, int32_t ix,
                     int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                     uint32_t recordLength);
bool SnapTestBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                    int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos, uint32_t elementKind,
                    uint32_t recordLength);
bool SnapTestSpline(CList<tagPOINTF>* points, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                    uint32_t elementKind, uint32_t recordLength);

// The SnapStatus of the record at snapRecordPos.
uint8_t GetSnappedElementStatus(CFile* store, ToolState* ts);

// The marker of a snap kind at (x, y), client pixels, in the DC's raster operation (XOR on the
// feedback DC, so a second identical call erases it).
void DrawSnapMarker(uint8_t snapKind, int32_t x, int32_t y, CDC* dc);
