/*
 * Builds serialized element records and runs a snap search over them. Each builder
 * zero-initialises a record struct, fills in the fields a test needs and hands it to RecordBytes
 * with its kind and, where they matter, trailing points and a state. Snapper gathers such records
 * in a StreamBuilder; Move turns them into a memory file, calls UpdateSnapPoint on it and leaves
 * the answer in ts. Tests therefore set fields of ts before Move and read them after it.
 */
#pragma once
// Small element records for the snap tests, built from the engine's own layouts.

#include "engine/interact/Snap.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "support/StreamBuilder.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

inline FontBlock LabelFont(int32_t angle = 0) {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 120;
    font.angle = angle;
    return font;
}

inline Bytes PointAt(tagPOINTF p, uint8_t state = StateNormal, uint32_t drawingBit = 1) {
    PointRecord r{};
    r.point = p;
    return RecordBytes(ElementPoint, r, {}, state, drawingBit);
}

inline Bytes CircleAt(tagPOINTF centre, tagPOINTF rim, uint8_t pattern, uint8_t state = StateNormal) {
    CircleRecord r{};
    r.fill = {pattern, 0};
    r.centre = centre;
    r.rim = rim;
    return RecordBytes(ElementCircle, r, {}, state);
}

inline Bytes ThreePoints(uint32_t kind, tagPOINTF a, tagPOINTF b, tagPOINTF c, uint8_t pattern = FillNone,
                         uint8_t state = StateNormal) {
    ThreePointRecord r{};
    r.fill = {pattern, 0};
    r.points[0] = a;
    r.points[1] = b;
    r.points[2] = c;
    return RecordBytes(kind, r, {}, state);
}

// Corners in the stored order (x0,y0), (x0,y1), (x1,y1), (x1,y0).
inline Bytes RectangleOf(float x0, float y0, float x1, float y1, uint8_t pattern, uint8_t state = StateNormal,
                         std::array<float, 4> radii = {}) {
    RectangleRecord r{};
    r.fill = {pattern, 0};
    r.corners[0] = {x0, y0};
    r.corners[1] = {x0, y1};
    r.corners[2] = {x1, y1};
    r.corners[3] = {x1, y0};
    // The copy length is that of the record's field, so the field must not outgrow the four floats
    // of the argument.
    std::memcpy(r.radii, radii.data(), sizeof(r.radii));
    return RecordBytes(ElementRectangle, r, {}, state);
}

inline Bytes BezierOf(tagPOINTF a, tagPOINTF b, tagPOINTF c, tagPOINTF d) {
    BezierRecord r{};
    r.points[0] = a;
    r.points[1] = b;
    r.points[2] = c;
    r.points[3] = d;
    return RecordBytes(ElementBezier, r);
}

inline Bytes FillOf(const std::vector<tagPOINTF>& points, uint8_t pattern) {
    FillRecord r{};
    r.fill = {pattern, 0};
    // Counts each entry of the list, FillContourBreak markers included: two squares with a break
    // after each give 10.
    r.pointCount = static_cast<uint32_t>(points.size());
    return RecordBytes(ElementFill, r, PointBytes(points));
}

inline Bytes AnnotationOf(tagPOINTF labelAnchor, const std::vector<tagPOINTF>& leader, const char* label,
                          uint32_t number = 1, uint8_t state = StateNormal) {
    AnnotationRecord r{};
    r.font = LabelFont();
    r.pointCount = static_cast<uint32_t>(leader.size());
    r.displayNumber = number;
    r.labelAnchor = labelAnchor;
    // The zeroed record and a limit one below the array size keep the text terminated; a longer
    // label is cut short.
    std::strncpy(r.label, label, sizeof(r.label) - 1);
    return RecordBytes(ElementAnnotation, r, PointBytes(leader), state);
}

inline Bytes DimensionOf(const std::array<tagPOINTF, 6>& points, tagPOINTF labelAnchor, const char* label) {
    DimensionRecord r{};
    r.font = LabelFont();
    std::memcpy(r.points, points.data(), sizeof(r.points));
    r.labelAnchor = labelAnchor;
    std::strncpy(r.label, label, sizeof(r.label) - 1);
    return RecordBytes(ElementDimension, r);
}

inline Bytes NumberedPointOf(tagPOINTF p, const char* label, uint32_t number, uint8_t decimals,
                             uint8_t state = StateNormal) {
    NumberedPointRecord r{};
    r.font = LabelFont();
    r.point = p;
    r.displayNumber = number;
    r.decimals = decimals;
    std::strncpy(r.label, label, sizeof(r.label) - 1);
    return RecordBytes(ElementNumberedPoint, r, {}, state);
}

inline Bytes RayFigureOf(uint8_t subtype, tagPOINTF centre, tagPOINTF r1, tagPOINTF r2, uint8_t rays) {
    RayFigureRecord r{};
    r.subtype = subtype;
    r.rayCount = rays;
    r.centre = centre;
    r.radius1 = r1;
    r.radius2 = r2;
    return RecordBytes(ElementRayFigure, r);
}

inline Bytes CornersOf(uint32_t kind, float x0, float y0, float x1, float y1) {
    tagPOINTF corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    // Both kinds hold four corners, but in structs of their own. A kind other than ElementPicture
    // is written with the part figure's layout.
    if (kind == ElementPicture) {
        PictureRecord r{};
        std::memcpy(r.corners, corners, sizeof(corners));
        return RecordBytes(kind, r);
    }
    PartFigureRecord r{};
    std::memcpy(r.corners, corners, sizeof(corners));
    return RecordBytes(kind, r);
}

// A memory DC for measuring texts, and the store, search and result of one mouse move.
class Snapper {
public:
    Snapper() {
        dc.CreateCompatibleDC(nullptr);
        ts.snapOn = 1;
    }

    Snapper& Add(const Bytes& record) {
        stream.Add(record);
        return *this;
    }

    void Move(float x, float y, double zoom = 1.0) {
        // Built anew on each call, so records added since the last Move are included. It is
        // released on return, so its pointer is good for this one search.
        std::unique_ptr<CMemFile> store = stream.File();
        // Clears the previous answer so that a second Move cannot pass on it. Other fields of ts
        // stay as they are, which lets a test plant a value and see whether the search overwrites
        // it.
        ts.snapKind = SnapNothing;
        UpdateSnapPoint(x, y, zoom, Scale96, Scale96, store.get(), &dc, &ts);
    }

    StreamBuilder stream;
    ToolState ts;
    CDC dc;
};
