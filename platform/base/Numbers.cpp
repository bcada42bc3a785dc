// The saturating float-to-int truncation, the 64-bit MulDiv, and formatting and parsing in the C
// locale whatever the user's locale is (one C locale object, taken up per call by uselocale).
#include "platform/base/Numbers.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <vector>

namespace {

// One C locale object for the whole process; uselocale switches only the calling thread.
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

class ScopedCLocale {
public:
    ScopedCLocale() : previous_(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

} // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const uint64_t absProduct =
        product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
    const uint64_t absDivisor =
        c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t rounded = (absProduct + absDivisor / 2) / absDivisor;
    if (rounded > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return -1;
    }
    return negative ? -static_cast<int32_t>(rounded) : static_cast<int32_t>(rounded);
}

int32_t LeadingLong(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = std::min<int64_t>(value * 10 + (*text - '0'), int64_t{1} << 31);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string FormatCLocaleV(const char* format, va_list args) {
    ScopedCLocale c;
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        return {};
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        return std::string(small, static_cast<size_t>(needed));
    }
    std::vector<char> big(static_cast<size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(needed));
}

std::string FormatCLocale(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatCLocaleV(format, args);
    va_end(args);
    return text;
}

double ParseDoubleCLocale(const char* text, const char** end) {
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, CLocale());
    if (end) {
        *end = stop;
    }
    return value;
}

long long ParseIntegerCLocale(const char* text, const char** end, int base) {
    char* stop = nullptr;
    const long long value = strtoll_l(text, &stop, base, CLocale());
    if (end) {
        *end = stop;
    }
    return value;
}
