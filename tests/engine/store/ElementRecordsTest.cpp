#include "engine/store/ElementRecords.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(FontSize, IndexAndTenthsConvertBothWays) {
    struct Case {
        uint32_t index;
        uint32_t tenths;
    } fromIndex[] = {{0, 50}, {9, 120}, {22, 720}, {23, 230}, {36, 360}, {30, 300}};
    for (auto c : fromIndex) {
        EXPECT_EQ(FontSizeFromIndex(c.index), c.tenths) << c.index;
    }
    struct Back {
        uint32_t tenths;
        uint32_t index;
    } fromSize[] = {{120, 9},  {50, 0},   {0, 0},  {45, 0},   {55, 1},   {720, 22},
                    {360, 19}, {230, 23}, {57, 5}, {300, 30}, {130, 13}, {4294967295u, 429496729}};
    for (auto c : fromSize) {
        EXPECT_EQ(FontIndexFromSize(c.tenths), c.index) << c.tenths;
    }
}

TEST(FormatFixedPoint, FormatsAsA32BitLongWithCutDecimals) {
    struct Case {
        uint32_t value;
        uint8_t decimals;
        const char* text;
    } cases[] = {
        {12345, 2, "123.45"},
        {7, 3, "0.007"},
        {5, 0, "5"},
        {5, 1, "0.5"},
        {100, 2, "1.00"},
        {0, 1, "0.0"},
        {4294967295u, 0, "-1"},
        {4294967295u, 1, "429496729.5"},
        {2147483648u, 0, "-2147483648"},
        {1, 7, "0.000000"},
    };
    CString out;
    for (auto c : cases) {
        FormatFixedPoint(c.value, c.decimals, &out);
        EXPECT_STREQ(out.GetString(), c.text) << c.value << " " << int(c.decimals);
    }
}

TEST(FormatFixedPoint, IgnoresTheUserLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    CString out;
    FormatFixedPoint(12345, 2, &out);
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(out.GetString(), "123.45");
}

} // namespace
