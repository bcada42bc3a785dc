#pragma once
// One attribute of the attribute bar written into the selected elements of the current drawing
// that carry it, in place, with one type-35 undo entry per changed record.

#include <cstdint>

class CFile;

enum AttributeCode : uint8_t {
    AttributeFontFace = 1,
    AttributeFontSize = 2, // the value's size is a FontSizeList index (above 22 whole points)
    AttributeTextColour = 3,
    AttributeTextAngle = 4,
    AttributeLineStyle = 5,
    AttributeLineColour = 6,
    AttributeFillPattern = 7,
    AttributeFillColour = 8,
    AttributeBold = 9,
    AttributeItalic = 10,
    AttributeUnderline = 11,
};

// `value` is a FontBlock for the font codes, a PenStyle for 5 and 6, a FillStyle for 7 and 8; it is
// only read. 1 when at least one record was written back, else 0.
uint8_t ApplyAttributeToSelection(uint8_t code, CFile* store, CFile* journal, const void* value);
