#pragma once
// One row of an element's property page, exchanged between the property dialog and the engine.
// The dialog owns an array of 30 rows; the engine fills them from the first one on.

#include "platform/base/CString.h"

#include <cstdint>

enum PropertyRowKind : uint32_t {
    RowHeader = 0,
    RowText = 1,
    RowReal = 2,
    RowCount = 3,
    RowYesNo = 10,
    RowColor = 11,
    RowFontFace = 12,
    RowFontSize = 13,
    RowLineStyle = 14,
    RowFillPattern = 15,
    RowFlip = 16,
    RowAngle = 30,
    RowCoordinate = 31,
    RowLength = 32,
    RowRadians = 33,
    RowNumber = 34,
    RowLabelText = 35,
    RowRayCount = 36,
};

constexpr int PropertyRowCapacity = 30;

struct PropertyItem {
    uint8_t Used = 0;     // 1 = the row belongs to the page
    uint32_t RowKind = 0; // PropertyRowKind
    CString Label;
    CString TextValue; // kinds 1, 12, 35
    CString ShownText; // the program's own
    int32_t IntValue = 0;
    uint32_t ChoiceIndex = 0; // the program's own
    float RealValue = 0.0f;   // kinds 31, 32, 33
};
