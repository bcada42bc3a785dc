#pragma once
// Where the field of an attribute entry's group lies in each kind's record. (The slots of
// transform entries follow the edit layouts of engine/edit/EditRecords.h.)

#include "engine/store/ElementRecords.h"
#include "engine/store/UndoRecords.h"

#include <cstddef>
#include <cstdint>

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
