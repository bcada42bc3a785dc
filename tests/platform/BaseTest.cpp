#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/base/Collections.h"
#include "platform/base/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

TEST(Numbers, TruncationIsTowardZeroAndSaturates) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.0, 0},
        {-0.5, 0},
        {2147483647.5, 2147483647},
        {1e300, 2147483647},
        {-1e300, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {std::nan(""), 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(TruncateToInt(c.in), c.out) << c.in;
    }
}

TEST(Numbers, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int32_t a, b, c, out;
    } cases[] = {
        {10, 96, 72, 13},       {3, 1, 2, 2},  {-3, 1, 2, -2},
        {5, 1, -2, -3},         {1, 1, 0, -1}, {2000000000, 2, 4, 1000000000},
        {2000000000, 4, 1, -1},
    };
    for (auto c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(Numbers, LeadingNumbersAndSidesStayWithin32Bits) {
    struct Case {
        const char* text;
        int32_t out;
    } cases[] = {
        {"12abc", 12},
        {"  -7", -7},
        {"+3", 3},
        {"", 0},
        {"x1", 0},
        {"- 1", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
    };
    for (auto c : cases) {
        EXPECT_EQ(LeadingLong(c.text), c.out) << c.text;
    }
    EXPECT_EQ(SideLength(INT32_MIN, INT32_MAX), 4294967295u);
    EXPECT_EQ(SideLength(-5, 5), 10u);
    EXPECT_EQ(SideLength(5, -5), 0u) << "a reversed side";
    EXPECT_EQ(SideLength(INT32_MAX, INT32_MIN), 0u);
}

TEST(Numbers, FormattingIgnoresTheUserLocale) {
    // A locale with a decimal comma, if the machine has one; the C locale is used regardless.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    CString text;
    text.Format("%.2f", 1.5);
    EXPECT_EQ(text, "1.50");
    EXPECT_DOUBLE_EQ(ParseDoubleCLocale("2.25"), 2.25);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(CString, HoldsZeroBytesAndEditsLikeTheFramework) {
    CString bytes("a\0b", 3);
    EXPECT_EQ(bytes.GetLength(), 3);
    EXPECT_EQ(bytes[1], '\0');

    CString label("P$-$");
    EXPECT_EQ(label.Replace("$", "12"), 2);
    EXPECT_EQ(label, "P12-12");
    EXPECT_EQ(label.Left(3), "P12");
    EXPECT_EQ(label.Mid(4), "12");
    EXPECT_EQ(label.Mid(1, 2), "12");
    EXPECT_EQ(label.Mid(40), "");
    EXPECT_EQ(label.ReverseFind('-'), 3);

    CString path("/x/y/file.ZPD");
    path.MakeLower();
    EXPECT_EQ(path, "/x/y/file.zpd");

    char* buffer = label.GetBuffer(16);
    buffer[0] = 'Q';
    buffer[1] = '\0';
    label.ReleaseBuffer();
    EXPECT_EQ(label, "Q");
}

TEST(CodePage, RoundTripsChineseThroughGbk) {
    const CString main = GbkFromUtf8("主图");
    ASSERT_EQ(main.GetLength(), 4);
    EXPECT_EQ(static_cast<unsigned char>(main[0]), 0xD6);
    EXPECT_EQ(static_cast<unsigned char>(main[1]), 0xF7);
    EXPECT_EQ(Utf8FromGbk(main), "主图");
    EXPECT_EQ(Utf8FromGbk(std::string_view("\xFF\x41", 2)).back(), 'A') << "bad bytes do not stop the rest";
    // Converters are reused: one left in the middle of a character converts the next text whole.
    EXPECT_EQ(Utf8FromGbk(std::string_view("A\xD6", 2)), "A?");
    EXPECT_EQ(Utf8FromGbk(main), "主图");
}

TEST(CodePage, AnsiPathsBecomeWideCharactersOnlyWhenTheyFit) {
    const CString path = GbkFromUtf8("/图/a.png");
    wchar_t wide[16];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0), 9) << "size asked, zero included";
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 16), 9);
    EXPECT_EQ(std::wstring(wide), L"/\u56fe/a.png");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, path, path.GetLength(), wide, 16), 8) << "no zero without -1";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 8), 0) << "one short of the zero";
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 16), 0);
}

TEST(CodePage, WideTextComesBackAsAnsiOnlyWhenItFits) {
    const CString expected = GbkFromUtf8("JPEG 图");
    char text[16];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"JPEG \u56fe", -1, nullptr, 0), 8)
        << "size asked, zero included";
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, L"JPEG \u56fe", -1, text, 16), 8);
    EXPECT_EQ(CString(text), expected);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"JPEG \u56fe", 4, text, 16), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"JPEG \u56fe", -1, text, 7), 0) << "one short of the zero";
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, text, 16), 0);
}

TEST(Collections, ListKeepsOrderThroughInsertAndRemove) {
    CList<int, int> list(10);
    list.AddTail(2);
    list.AddHead(1);
    list.AddTail(4);
    list.InsertAfter(list.FindIndex(1), 3);
    list.RemoveAt(list.FindIndex(0));
    std::vector<int> seen;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        seen.push_back(list.GetNext(pos));
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.GetCount(), 2);
}
