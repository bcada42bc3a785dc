#pragma once
// Number conversions that every part of the program shares: the one float-to-int truncation, the
// 64-bit MulDiv, and formatting and parsing in the C locale whatever the user's locale is.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>

// Truncates toward zero. NaN gives 0; values beyond the int32 range give INT32_MIN or INT32_MAX.
// Inline: every pixel of a drawing passes through it.
inline int32_t TruncateToInt(double value) {
    if (!(value > -2147483648.0)) {
        return value <= -2147483648.0 ? INT32_MIN : 0; // the comparison is false for NaN
    }
    return value >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(value);
}

// The truncated value moved by a whole offset, saturated once: markers drawn a few pixels around a
// point that already lies at the end of the int32 range stay there instead of wrapping.
inline int32_t TruncateToIntOffset(double value, int offset) {
    return std::isnan(value) ? TruncateToInt(double(offset)) : TruncateToInt(std::trunc(value) + offset);
}

// A 64-bit result brought into the int32 range at its ends.
inline int32_t SaturateToInt32(int64_t value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The length from `low` to `high` of a side read from outside (a part's bounds), taken in 64 bits so
// that INT32_MIN to INT32_MAX gives 2^32 - 1 instead of an overflow; 0 when high lies below low.
inline uint32_t SideLength(int32_t low, int32_t high) {
    return high > low ? static_cast<uint32_t>(int64_t{high} - int64_t{low}) : 0u;
}

// The most a 2 x 2 matrix stretches any vector: its largest singular value (its sum of squares alone
// would make even the identity stretch by a half).
inline double LargestStretch(double m11, double m12, double m21, double m22) {
    const double squares = m11 * m11 + m12 * m12 + m21 * m21 + m22 * m22;
    const double det = m11 * m22 - m12 * m21;
    const double spread = squares * squares - 4.0 * det * det;
    return std::sqrt((squares + std::sqrt(spread < 0.0 ? 0.0 : spread)) / 2.0);
}

// (a * b) / c with a 64-bit product, rounded half away from zero; -1 when c is 0, as on Windows.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// printf-style formatting in the C locale ("." as the decimal point).
std::string FormatCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCLocaleV(const char* format, va_list args);

// The leading number of a text as atol reads it where long has 32 bits: blanks, an optional sign and
// the digits after it, 0 without digits, saturated at the ends of the 32-bit range however many
// digits follow.
int32_t LeadingLong(const char* text);

// strtod / strtol in the C locale; `end` (optional) receives the first byte not used.
double ParseDoubleCLocale(const char* text, const char** end = nullptr);
long long ParseIntegerCLocale(const char* text, const char** end = nullptr, int base = 10);
