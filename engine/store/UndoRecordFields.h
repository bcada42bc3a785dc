#pragma once
// Where the values that transform and attribute entries carry lie in each kind's record. The
// writers of those entries and the applier read the same tables, so an entry always names the
// fields that its undo puts back.

#include "engine/store/ElementRecords.h"
#include "engine/store/UndoRecords.h"

#include <cstddef>
#include <cstdint>

// Type 34: geometry slots 0..geometryCount-1 are consecutive f32 from geometryOffset; extra slots
// 0..extraCount-1 are consecutive f32 from extraOffset, except that with angleOffset set, extra
// slot 0 is the i32 font angle there and the remaining extra slots start at extraOffset. A flip
// offset of 0 means the kind has no FlipState; pointList marks the kinds whose point list the
// entry carries.
struct TransformSlotLayout {
    uint32_t geometryOffset = 0;
    uint32_t geometryCount = 0;
    uint32_t angleOffset = 0;
    uint32_t extraOffset = 0;
    uint32_t extraCount = 0; // f32 extra slots besides the angle
    uint32_t flipOffset = 0;
    bool pointList = false;
};

constexpr TransformSlotLayout TransformSlotsOfKind(uint32_t kind) {
    constexpr uint32_t fontAngle = offsetof(FontBlock, angle);
    switch (kind) {
    case ElementLine:
    case ElementCircle:
        return {32, 4};
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse:
    case ElementRayFigure:
        return {32, 6};
    case ElementRectangle:
        return {offsetof(RectangleRecord, corners), 8, 0, offsetof(RectangleRecord, radii), 4};
    case ElementBezier:
    case ElementPartFigure:
        return {32, 8};
    case ElementPicture:
        return {offsetof(PictureRecord, corners), 8};
    case ElementFreehand:
    case ElementSpline:
    case ElementFill:
        return {0, 0, 0, 0, 0, 0, true};
    case ElementText:
        return {offsetof(TextRecord, anchor), 2, offsetof(TextRecord, font) + fontAngle, 0, 0,
                offsetof(TextRecord, flip)};
    case ElementAnnotation:
        return {
            offsetof(AnnotationRecord, labelAnchor), 2,   offsetof(AnnotationRecord, font) + fontAngle, 0, 0,
            offsetof(AnnotationRecord, flip),        true};
    case ElementDimension:
        return {offsetof(DimensionRecord, points),      12, offsetof(DimensionRecord, font) + fontAngle,
                offsetof(DimensionRecord, labelAnchor), 2,  offsetof(DimensionRecord, flip)};
    case ElementPoint:
        return {offsetof(PointRecord, point), 2};
    case ElementNumberedPoint:
        return {
            offsetof(NumberedPointRecord, point), 2, offsetof(NumberedPointRecord, font) + fontAngle, 0, 0,
            offsetof(NumberedPointRecord, flip)};
    default:
        return {};
    }
}

// Type 35: the record offset of a group's field in a kind, 0 when the kind has none.
constexpr uint32_t AttributeFieldOffset(uint32_t kind, uint8_t group) {
    if (!IsElementKind(kind)) {
        return 0;
    }
    switch (group) {
    case AttributePen:
        if (kind == ElementText || kind == ElementFill) {
            return 0;
        }
        return kind == ElementRectangle || kind == ElementPicture ? 32 : 28;
    case AttributeFont:
        if (kind == ElementText) {
            return offsetof(TextRecord, font);
        }
        return kind == ElementAnnotation || kind == ElementDimension || kind == ElementNumberedPoint ? 32 : 0;
    case AttributeFill:
        if (kind == ElementCircle || kind == ElementEllipse) {
            return 30;
        }
        if (kind == ElementRectangle) {
            return offsetof(RectangleRecord, fill);
        }
        return kind == ElementFill ? offsetof(FillRecord, fill) : 0;
    default:
        return 0;
    }
}

constexpr uint32_t AttributeFieldSize(uint8_t group) {
    return group == AttributeFont  ? sizeof(FontBlock)
           : group == AttributePen ? sizeof(PenStyle)
                                   : sizeof(FillStyle);
}

static_assert(AttributeFieldOffset(ElementLine, AttributeFont) == 0);
static_assert(AttributeFieldOffset(ElementRectangle, AttributePen) == 32);
static_assert(AttributeFieldOffset(ElementText, AttributePen) == 0);
static_assert(TransformSlotsOfKind(ElementText).angleOffset == 100);
static_assert(TransformSlotsOfKind(ElementAnnotation).angleOffset == 104);
static_assert(TransformSlotsOfKind(ElementDimension).extraOffset == 164);
