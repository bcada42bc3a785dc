#include "engine/render/TextOutline.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"

#include "PointLists.h"
#include "RasterCanvas.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kScreen = 254.0 / 96.0;

FontBlock Block(const char* face, int32_t angle = 0, uint32_t size = 120) {
    FontBlock block{};
    std::strncpy(block.face, face, sizeof(block.face) - 1);
    block.size = size;
    block.angle = angle;
    return block;
}

struct Outline {
    std::vector<tagPOINTF> points;
    float far[2] = {-1, -1};
};

Outline Build(CDC* dc, const std::string& text, const FontBlock& block, float ax = 50, float ay = 40) {
    CList<tagPOINTF> out;
    Outline o;
    BuildTextOutline(ax, ay, text.data(), static_cast<int32_t>(text.size()) + 1, 1, o.far, &block, &out, 1.0,
                     kScreen, dc);
    o.points = ToVector(out);
    return o;
}

// The extent of a line in the element font, measured the way the outline measures it.
CSize Extent(CDC* dc, const FontBlock& block, const std::string& line) {
    CFont font;
    EXPECT_TRUE(CreateElementFont(&font, &block, 1.0, kScreen));
    CFont* previous = dc->SelectObject(&font);
    const CSize size = dc->GetTextExtent(line.data(), static_cast<int>(line.size()));
    dc->SelectObject(previous);
    return size;
}

} // namespace

TEST(TextOutline, SplitsAtCrLfAndKeepsDoubleBytePairs) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"AB", {"AB"}},
        {"AB\r\nCD", {"AB", "CD"}},
        {"AB\r\n", {"AB"}},
        {"A\r\n\r\nB", {"A", " ", "B"}},
        {"A\rB\nC", {"A\rB\nC"}},
        // A byte pair above 161 is one character; a lead byte before CR LF stays alone.
        {"\xB0\xB1\r\nX", {"\xB0\xB1", "X"}},
        {"\xD6\x0D\x0AX", {"\xD6", "X"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const TextLine& line : SplitTextLines(c.text.data(), static_cast<int32_t>(c.text.size()) + 1)) {
            got.push_back(line.bytes);
        }
        EXPECT_EQ(got, c.lines) << c.text;
    }
    // The count is the length plus one: nothing at or past the last text byte is read.
    const char unterminated[3] = {'A', '\xB0', '\xB1'};
    std::vector<TextLine> lines = SplitTextLines(unterminated, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].bytes, "A\xB0");
    EXPECT_TRUE(SplitTextLines(nullptr, 5).empty());
    EXPECT_TRUE(SplitTextLines("AB", -3).empty());
}

TEST(TextOutline, BoxesAndFarCornerForOneToThreeLines) {
    RasterCanvas canvas(16, 16);
    const FontBlock block = Block("Arial");
    const CSize ab = Extent(&canvas.dc, block, "AB");
    const CSize wide = Extent(&canvas.dc, block, "WWWW");
    ASSERT_GT(ab.cx, 0);

    Outline one = Build(&canvas.dc, "AB", block);
    ASSERT_EQ(one.points.size(), 4u);
    const tagPOINTF box[4] = {
        {45, 40}, {45, 40.0f + ab.cy}, {55.0f + ab.cx, 40.0f + ab.cy}, {55.0f + ab.cx, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(one.points[i].x, box[i].x, 1e-3) << i;
        EXPECT_NEAR(one.points[i].y, box[i].y, 1e-3) << i;
    }
    EXPECT_EQ(one.far[0], 55.0f + ab.cx);
    EXPECT_EQ(one.far[1], 40.0f + ab.cy);

    Outline two = Build(&canvas.dc, "AB\r\nWWWW", block);
    ASSERT_EQ(two.points.size(), 8u);
    EXPECT_NEAR(two.points[4].y, 40.0f + ab.cy, 1e-3);
    EXPECT_EQ(two.far[0], 55.0f + wide.cx);
    EXPECT_EQ(two.far[1], 40.0f + ab.cy + wide.cy);

    // An empty middle line is one space wide and moves the next line down.
    const CSize space = Extent(&canvas.dc, block, " ");
    Outline three = Build(&canvas.dc, "AB\r\n\r\nAB", block);
    ASSERT_EQ(three.points.size(), 12u);
    EXPECT_NEAR(three.points[6].x, 55.0f + space.cx, 1e-3);
    EXPECT_EQ(three.far[1], 40.0f + ab.cy + space.cy + ab.cy);

    EXPECT_EQ(Build(&canvas.dc, "AB\r\n", block).points.size(), 4u);

    Outline empty = Build(&canvas.dc, "", block);
    EXPECT_TRUE(empty.points.empty());
    EXPECT_EQ(empty.far[0], 50);
    EXPECT_EQ(empty.far[1], 40);

    // No font at this size: nothing, and the far corner is not written.
    Outline none = Build(&canvas.dc, "AB", Block("Arial", 0, 0));
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(none.far[0], -1);
}

TEST(TextOutline, TurnedTextExtendsUpwardsAndKeepsAnUnturnedFarCorner) {
    RasterCanvas canvas(16, 16);
    const FontBlock block = Block("Arial", 900);
    const CSize ab = Extent(&canvas.dc, block, "AB");
    Outline turned = Build(&canvas.dc, "AB", block);
    ASSERT_EQ(turned.points.size(), 4u);
    // (A.x + width + 5, A.y) turns to (A.x, A.y - width - 5).
    EXPECT_NEAR(turned.points[3].x, 50, 1e-3);
    EXPECT_NEAR(turned.points[3].y, 40.0 - ab.cx - 5, 1e-3);
    EXPECT_EQ(turned.far[0], 55.0f + ab.cx);
    EXPECT_EQ(turned.far[1], 40.0f + ab.cy);
}

// With a window, the boxes of the lines near it are those of the whole outline, corner for corner,
// and a box left out lies wholly beyond the window; the far corner, when asked for, is the whole one.
TEST(TextOutline, AWindowKeepsTheBoxesNearItExactly) {
    RasterCanvas canvas(16, 16);
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += i == 3 ? "" : std::string(static_cast<size_t>(1 + i % 7), 'W');
        text += i < 19 ? "\r\n" : "";
    }
    const int32_t count = static_cast<int32_t>(text.size()) + 1;
    for (int32_t angle : {0, 300, 900, -1350, 1800}) {
        const FontBlock block = Block("Arial", angle);
        CList<tagPOINTF> all;
        float far[2] = {0, 0};
        BuildTextOutline(100, 120, text.data(), count, 1, far, &block, &all, 1.0, kScreen, &canvas.dc);
        const std::vector<tagPOINTF> whole = ToVector(all);
        ASSERT_EQ(whole.size(), 80u);
        for (const RECT window : {RECT{90, 150, 200, 160}, RECT{0, 0, 400, 400}, RECT{50, 200, 51, 201},
                                  RECT{-500, -500, -400, -400}}) {
            for (uint8_t wantFar : {0, 1}) {
                CList<tagPOINTF> near;
                float nearFar[2] = {-1, -1};
                BuildTextOutline(100, 120, text.data(), count, wantFar, nearFar, &block, &near, 1.0, kScreen,
                                 &canvas.dc, &window);
                const std::vector<tagPOINTF> kept = ToVector(near);
                ASSERT_EQ(kept.size() % 4, 0u);
                if (wantFar) {
                    EXPECT_EQ(nearFar[0], far[0]);
                    EXPECT_EQ(nearFar[1], far[1]);
                } else {
                    EXPECT_EQ(nearFar[0], -1);
                }
                // The kept boxes are a run of the whole outline's boxes.
                size_t from = 0;
                while (from < whole.size() && !kept.empty() &&
                       !(whole[from].x == kept[0].x && whole[from].y == kept[0].y)) {
                    from += 4;
                }
                ASSERT_LE(from + kept.size(), whole.size()) << angle;
                for (size_t i = 0; i < kept.size(); ++i) {
                    EXPECT_EQ(kept[i].x, whole[from + i].x) << angle << " " << i;
                    EXPECT_EQ(kept[i].y, whole[from + i].y) << angle << " " << i;
                }
                // Every box left out misses the window.
                for (size_t b = 0; b < whole.size(); b += 4) {
                    if (b >= from && b < from + kept.size()) {
                        continue;
                    }
                    float left = whole[b].x, right = left, top = whole[b].y, bottom = top;
                    for (size_t i = b; i < b + 4; ++i) {
                        left = std::min(left, whole[i].x);
                        right = std::max(right, whole[i].x);
                        top = std::min(top, whole[i].y);
                        bottom = std::max(bottom, whole[i].y);
                    }
                    const bool misses = right < window.left - 1 || left > window.right + 1 ||
                                        bottom < window.top - 1 || top > window.bottom + 1;
                    // A turned box's corners may straddle the window while the box misses it; the
                    // straight ones must miss it plainly.
                    if (angle % 900 == 0) {
                        EXPECT_TRUE(misses) << angle << " box " << b / 4;
                    }
                }
            }
        }
        // A window about line 10 keeps far fewer than all twenty.
        CList<tagPOINTF> one;
        const tagPOINTF middle = whole[40];
        const RECT pixel{TruncateToInt(middle.x), TruncateToInt(middle.y), TruncateToInt(middle.x) + 1,
                         TruncateToInt(middle.y) + 1};
        BuildTextOutline(100, 120, text.data(), count, 0, nullptr, &block, &one, 1.0, kScreen, &canvas.dc, &pixel);
        EXPECT_GE(one.GetCount(), 4);
        EXPECT_LE(one.GetCount(), 7 * 4) << angle;
    }
}

TEST(TextOutline, ChineseTextShowsGlyphsNotBoxes) {
    // Two different characters in the Song face: real glyphs differ, missing-glyph boxes would not.
    const FontBlock block = Block(GbkFromUtf8("宋体").GetString());
    auto render = [&](const char* utf8) {
        RasterCanvas canvas(64, 40);
        CFont font;
        EXPECT_TRUE(CreateElementFont(&font, &block, 2.0, kScreen));
        CFont* previous = canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextColor(RGB(0, 0, 0));
        const CString text = GbkFromUtf8(utf8);
        DrawTextLines(4, 4, text.GetString(), text.GetLength() + 1, 0, &canvas.dc);
        canvas.dc.SelectObject(previous);
        return canvas.Snapshot();
    };
    const std::vector<COLORREF> zhong = render("中");
    const std::vector<COLORREF> guo = render("国");
    int ink = 0;
    for (COLORREF c : zhong) {
        ink += c != RGB(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
    EXPECT_NE(zhong, guo);
}

