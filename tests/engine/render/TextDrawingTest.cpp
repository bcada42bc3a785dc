#include "engine/render/TextDrawing.h"
#include "engine/render/RasterCanvas.h"
#include "engine/render/TextOutline.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFrame = RGB(0, 128, 225);

TEST(MakeXform, MatricesOfEveryKind) {
    struct Case {
        uint8_t kind;
        XFORM expected;
    } cases[] = {
        {XformTranslate, {1, 0, 0, 1, 7, -3}},
        {XformRotate, {0, 1, -1, 0, 0, 0}},
        {XformMirrorY, {1, 0, 0, -1, 0, 0}},
        {XformMirrorX, {-1, 0, 0, 1, 0, 0}},
        {9, {1, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        XFORM x;
        MakeXform(c.kind, &x, static_cast<float>(3.1415926535 / 2), 7, -3);
        EXPECT_NEAR(x.eM11, c.expected.eM11, 1e-6) << int(c.kind);
        EXPECT_NEAR(x.eM12, c.expected.eM12, 1e-6) << int(c.kind);
        EXPECT_NEAR(x.eM21, c.expected.eM21, 1e-6) << int(c.kind);
        EXPECT_NEAR(x.eM22, c.expected.eM22, 1e-6) << int(c.kind);
        EXPECT_EQ(x.eDx, c.expected.eDx) << int(c.kind);
        EXPECT_EQ(x.eDy, c.expected.eDy) << int(c.kind);
    }
}

FontBlock Font(int32_t angle = 0) {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 240;
    font.colour = 0;
    font.angle = angle;
    return font;
}

struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

InkBox InkOf(const RasterCanvas& canvas, int width, int height, COLORREF background = kWhite) {
    InkBox box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (canvas.At(x, y) != background) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    }
    return box;
}

InkBox Draw(const std::string& text, uint8_t flip, int32_t angle, bool advanced = true) {
    RasterCanvas canvas(240, 240);
    canvas.dc.SetBkMode(TRANSPARENT);
    if (!advanced) {
        canvas.dc.SetGraphicsMode(GM_COMPATIBLE);
    }
    const FontBlock font = Font(angle);
    DrawTextElement(text.c_str(), static_cast<uint32_t>(text.size()), 0, flip, 100, 100, &font, 1.0,
                    TenthsMmPerPixel96, 1, &canvas.dc);
    EXPECT_TRUE(HasIdentityWorldTransform(canvas.dc));
    return InkOf(canvas, 240, 240);
}

// The ink of "L" lies low on the left: its mirror images show where the mirror went.
TEST(DrawTextElement, FlipsMirrorTheBlockInItsOwnPlace) {
    const InkBox plain = Draw("L", FlipNone, 0);
    ASSERT_GT(plain.count, 20);
    EXPECT_GE(plain.left, 100);
    EXPECT_GE(plain.top, 100);
    for (uint8_t flip : {FlipVertical, FlipHorizontal, FlipBoth}) {
        const InkBox mirrored = Draw("L", flip, 0);
        // Smoothed glyphs cover slightly other pixels when mirrored.
        EXPECT_NEAR(mirrored.count, plain.count, plain.count / 4) << int(flip);
        // In place, within the 5-pixel margin of the line box.
        EXPECT_NEAR(mirrored.left, plain.left, 12) << int(flip);
        EXPECT_NEAR(mirrored.top, plain.top, 2) << int(flip);
        EXPECT_NEAR(mirrored.bottom, plain.bottom, 2) << int(flip);
    }
}

TEST(DrawTextElement, MirroredGlyphsFaceTheOtherWay) {
    auto columnsOfInk = [](uint8_t flip) {
        RasterCanvas canvas(240, 240);
        canvas.dc.SetBkMode(TRANSPARENT);
        const FontBlock font = Font();
        DrawTextElement("L", 1, 0, flip, 100, 100, &font, 1.0, TenthsMmPerPixel96, 1, &canvas.dc);
        const InkBox box = InkOf(canvas, 240, 240);
        // Ink in the bottom row of the glyph, left and right halves.
        const int middle = (box.left + box.right) / 2;
        int left = 0, right = 0;
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                if (canvas.At(x, y) != kWhite) {
                    (x < middle ? left : right) += 1;
                }
            }
        }
        return std::make_pair(left, right);
    };
    const auto plain = columnsOfInk(FlipNone);
    const auto mirrored = columnsOfInk(FlipHorizontal);
    EXPECT_GT(plain.first, plain.second);
    EXPECT_GT(mirrored.second, mirrored.first);
}

TEST(DrawTextElement, AFramedBlockOfThreeLinesShowsThreeBoxes) {
    RasterCanvas canvas(240, 240);
    canvas.dc.SetBkMode(TRANSPARENT);
    CPen framePen(PS_SOLID, 1, kFrame);
    canvas.dc.SelectObject(&framePen);
    const FontBlock font = Font();
    const std::string text = "A\r\nBB\r\nCCC";
    DrawTextElement(text.c_str(), static_cast<uint32_t>(text.size()), 1, FlipNone, 60, 40, &font, 1.0,
                    TenthsMmPerPixel96, 1, &canvas.dc);
    // Down the column just inside the left margin, every box contributes its top and bottom edge.
    int edges = 0;
    bool inside = false;
    for (int y = 0; y < 240; ++y) {
        const bool frame = canvas.At(56, y) == kFrame && canvas.At(70, y) == kFrame;
        edges += frame && !inside ? 1 : 0;
        inside = frame;
    }
    EXPECT_GE(edges, 4);
    EXPECT_LE(edges, 6);
    EXPECT_EQ(canvas.At(55, 38), kWhite);
    EXPECT_EQ(canvas.At(55, 60), kFrame);
}

TEST(DrawTextElement, WithoutWorldTransformsAFlippedTextStaysUnmirroredInPlace) {
    const InkBox plain = Draw("L", FlipNone, 0, false);
    const InkBox flipped = Draw("L", FlipHorizontal, 0, false);
    EXPECT_EQ(flipped.left, plain.left);
    EXPECT_EQ(flipped.top, plain.top);
    EXPECT_EQ(flipped.count, plain.count);
}

TEST(DrawTextElement, TurnedAndMirroredBlocksStayNearTheirPlainPlace) {
    const InkBox plain = Draw("Long", FlipNone, 900);
    const InkBox mirrored = Draw("Long", FlipHorizontal, 900);
    ASSERT_GT(plain.count, 20);
    // Turned a quarter anticlockwise, the block rises above the anchor.
    EXPECT_LE(plain.bottom, 101);
    // The line box is mirrored in place; the glyphs' ink sits off its middle by the descent.
    EXPECT_NEAR(mirrored.left, plain.left, 8);
    EXPECT_NEAR(mirrored.right, plain.right, 8);
    EXPECT_NEAR(mirrored.top, plain.top, 12);
    EXPECT_NEAR(mirrored.count, plain.count, plain.count / 4);
}

// Twenty lines, one of them empty and one Chinese, drawn once on a canvas that shows the whole block
// and again clipped to small windows of it, where the lines far from the window are left out: every
// pixel in each window is the same, for turned, mirrored and framed blocks. (Glyphs turned by other
// than quarter turns are smoothed a little differently where a clip edge cuts them, clipped or not;
// StyledPrimitives.ClippedTextLinesAreTheLinesOfTheWholeWalk covers those angles.)
TEST(DrawTextElement, AClipWindowShowsThePixelsOfTheWholeBlock) {
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        text += i == 7 ? "" : i == 12 ? "\xD6\xD0\xB9\xFA Wide line" : "Line " + std::to_string(i);
        text += i < 20 ? "\r\n" : "";
    }
    constexpr int kWhole = 720;
    constexpr float kAnchor = 360;
    struct Case {
        int32_t angle;
        uint8_t flip;
        uint8_t frame;
    } cases[] = {
        {0, FlipNone, 0},       {0, FlipNone, 1},     {900, FlipNone, 1},     {1800, FlipNone, 1},
        {2700, FlipNone, 0},    {-900, FlipNone, 1},  {0, FlipHorizontal, 1}, {1800, FlipBoth, 0},
        {2700, FlipVertical, 1},
    };
    for (const Case& c : cases) {
        FontBlock font = Font(c.angle);
        font.size = 120;
        auto draw = [&](RasterCanvas& canvas, const RECT* window) {
            canvas.dc.SetBkMode(TRANSPARENT);
            if (window) {
                canvas.dc.IntersectClipRect(window);
            }
            CPen framePen(PS_SOLID, 3, kFrame);
            CPen* previous = canvas.dc.SelectObject(&framePen);
            DrawTextElement(text.c_str(), static_cast<uint32_t>(text.size()), c.frame, c.flip, kAnchor, kAnchor,
                            &font, 1.0, TenthsMmPerPixel96, 1, &canvas.dc);
            canvas.dc.SelectObject(previous);
            canvas.dc.SelectClipRgn(nullptr);
        };
        RasterCanvas whole(kWhole, kWhole);
        draw(whole, nullptr);
        std::vector<POINT> ink;
        for (int y = 0; y < kWhole; ++y) {
            for (int x = 0; x < kWhole; ++x) {
                if (whole.At(x, y) != kWhite) {
                    ink.push_back({x, y});
                }
            }
        }
        ASSERT_GT(ink.size(), 500u) << c.angle;
        const InkBox box = InkOf(whole, kWhole, kWhole);
        ASSERT_TRUE(box.left > 0 && box.top > 0 && box.right < kWhole - 1 && box.bottom < kWhole - 1) << c.angle;
        // Windows about inked pixels from the first to the last, each holding a few lines.
        const int w = 90, h = 40;
        for (size_t k = 0; k < 5; ++k) {
            const POINT centre = ink[k * (ink.size() - 1) / 4];
            const RECT window{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
            RasterCanvas clipped(kWhole, kWhole);
            draw(clipped, &window);
            int differing = 0;
            for (int y = window.top; y < window.bottom; ++y) {
                for (int x = window.left; x < window.right; ++x) {
                    differing += clipped.At(x, y) != whole.At(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0) << c.angle << " flip " << int(c.flip) << " frame " << int(c.frame) << " at "
                                    << centre.x << "," << centre.y;
        }
    }
}

// A text of one line is drawn without the clip's choice of lines; a block whose only line ends in
// CR LF goes through that choice. Both must leave the same pixels, clipped or not.
TEST(DrawTextElement, ATextOfOneLineShowsThePixelsOfTheSameLineInABlock) {
    const std::string line = "P17 DN50 \xD6\xD0\xB9\xFA";
    constexpr int kSide = 300;
    const RECT through{120, 60, 190, 130}, away{0, 0, 40, 40}, edge{95, 0, 300, 103};
    struct Case {
        int32_t angle;
        uint8_t flip;
        uint8_t frame;
        const RECT* window;
    } cases[] = {
        {0, FlipNone, 0, nullptr},  {0, FlipNone, 0, &through},   {0, FlipNone, 1, &edge},
        {0, FlipNone, 0, &away},    {450, FlipNone, 0, &through}, {1800, FlipNone, 1, &edge},
        {-900, FlipNone, 0, &away}, {0, FlipBoth, 0, &through},   {900, FlipVertical, 1, nullptr},
    };
    for (const Case& c : cases) {
        const FontBlock font = Font(c.angle);
        std::vector<COLORREF> pixels[2];
        for (int lines = 0; lines < 2; ++lines) {
            const std::string text = lines == 0 ? line : line + "\r\n";
            RasterCanvas canvas(kSide, kSide);
            canvas.dc.SetBkMode(TRANSPARENT);
            if (c.window) {
                canvas.dc.IntersectClipRect(c.window);
            }
            DrawTextElement(text.c_str(), static_cast<uint32_t>(text.size()), c.frame, c.flip, 100, 100, &font,
                            1.0, TenthsMmPerPixel96, 1, &canvas.dc);
            canvas.dc.SelectClipRgn(nullptr);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    pixels[lines].push_back(canvas.At(x, y));
                }
            }
        }
        EXPECT_EQ(pixels[0], pixels[1]) << c.angle << " flip " << int(c.flip) << " frame " << int(c.frame);
        if (c.window == nullptr) {
            EXPECT_GT(kSide * kSide - std::count(pixels[0].begin(), pixels[0].end(), kWhite), 100) << "ink";
        }
    }
}

} // namespace
