#include "engine/store/ElementRecords.h"

#include "platform/base/Numbers.h"

#include <string>

uint32_t FontSizeFromIndex(uint32_t index) {
    return index < FontSizeList.size() ? FontSizeList[index] : index * 10;
}

uint32_t FontIndexFromSize(uint32_t tenthsOfPoint) {
    if (tenthsOfPoint <= FontSizeList[0]) {
        return 0;
    }
    for (uint32_t i = 1; i < FontSizeList.size(); ++i) {
        if (FontSizeList[i] == tenthsOfPoint) {
            return i;
        }
    }
    return tenthsOfPoint / 10;
}

void FormatFixedPoint(uint32_t value, uint8_t decimals, CString* out) {
    if (decimals == 0) {
        // The stored number went through a 32-bit signed long.
        *out = FormatCLocale("%d", static_cast<int32_t>(value)).c_str();
        return;
    }
    double number = static_cast<double>(value);
    for (uint8_t i = 0; i < decimals; ++i) {
        number *= 0.1;
    }
    std::string text = FormatCLocale("%f", number);
    const size_t point = text.rfind('.');
    if (point != std::string::npos && text.size() > point + 1 + decimals) {
        text.resize(point + 1 + decimals);
    }
    *out = CString(text.data(), static_cast<int>(text.size()));
}

CString LabelShowingNumber(const CString& label, uint32_t displayNumber, uint8_t decimals) {
    CString text = label;
    if (text.Find('$') >= 0) {
        CString number;
        FormatFixedPoint(displayNumber, decimals, &number);
        text.Replace("$", number);
    }
    return text;
}
