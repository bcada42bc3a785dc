#include "engine/render/ElementStyles.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/store/FillPatterns.h"

#include "RasterCanvas.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kScreen = 254.0 / 96.0;
constexpr double kPrinter = 254.0 / 600.0;

LOGPEN PenFor(uint8_t style, int colour, double t, uint8_t mode = 0, uint64_t selected = 0,
              uint8_t white = 0) {
    CPen pen;
    LOGPEN log{};
    EXPECT_TRUE(CreateElementPen(&pen, style, colour, t, mode, selected, white));
    pen.GetLogPen(&log);
    return log;
}

FontBlock Block(uint32_t size, int32_t angle = 0) {
    FontBlock block{};
    std::strcpy(block.face, "Arial");
    block.size = size;
    block.angle = angle;
    return block;
}

} // namespace

TEST(ElementStyles, PenWidthsFollowStyleAndResolution) {
    struct Case {
        uint8_t style;
        double t;
        uint8_t mode;
        uint64_t selected;
        int width;
    } cases[] = {
        {0, kScreen, 0, 0, 1},
        {1, kScreen, 0, 0, 2},
        {2, kScreen, 0, 0, 1},
        {3, kScreen, 0, 0, 2},
        {4, kScreen, 0, 0, 1},
        {5, kScreen, 0, 0, 2},
        {6, kScreen, 0, 0, 1},
        {9, kScreen, 0, 0, 1},
        {0, kPrinter, 0, 0, 8},
        {1, kPrinter, 0, 0, 14},
        {5, kPrinter, 0, 0, 14},
        {6, kPrinter, 0, 0, 8},
        // Halo, hairline, and a selected element alone or in a multi-selection.
        {1, kScreen, 10, 0, 3},
        {1, kPrinter, 10, 0, 15},
        {1, kPrinter, 11, 0, 1},
        {1, kPrinter, 1, 2, 1},
        {1, kPrinter, 1, 1, 14},
        {1, kPrinter, 0, 5, 14},
        // Coarser than about 73 pixels per inch the thin width is 0, passed on as it is.
        {0, 254.0 / 60.0, 0, 0, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(PenFor(c.style, 0, c.t, c.mode, c.selected).lopnWidth.x, c.width)
            << int(c.style) << " " << c.t << " mode " << int(c.mode) << " selected " << c.selected;
    }
}

TEST(ElementStyles, ColourCodesAndFallbacks) {
    const COLORREF expected[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
        RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
    };
    for (int code = 0; code < 16; ++code) {
        EXPECT_EQ(PenFor(0, code, kScreen).lopnColor, expected[code]) << code;
        EXPECT_EQ(BrushColourFromCode(code), expected[code]) << code;
    }
    EXPECT_EQ(PenFor(0, HighlightColourCode, kScreen).lopnColor, RGB(0, 128, 225));
    EXPECT_EQ(BrushColourFromCode(HighlightColourCode), RGB(0, 128, 225));
    // Unknown codes: pens in the page's colour, brushes white whatever the page.
    EXPECT_EQ(PenFor(0, 16, kScreen, 0, 0, 0).lopnColor, RGB(204, 232, 207));
    EXPECT_EQ(PenFor(0, 16, kScreen, 0, 0, 1).lopnColor, RGB(255, 255, 255));
    EXPECT_EQ(PenFor(0, 255, kScreen, 0, 0, 0).lopnColor, RGB(204, 232, 207));
    EXPECT_EQ(BrushColourFromCode(16), RGB(255, 255, 255));
    EXPECT_EQ(EraseColour(0), RGB(204, 232, 207));
    EXPECT_EQ(EraseColour(1), RGB(255, 255, 255));
}

TEST(ElementStyles, BrushesByFillPattern) {
    RasterCanvas canvas(8, 8);
    CBrush solid;
    ASSERT_TRUE(CreateElementBrush(&solid, 6, 9, &canvas.dc));
    LOGBRUSH log{};
    solid.GetLogBrush(&log);
    EXPECT_EQ(log.lbStyle, BS_SOLID);
    EXPECT_EQ(log.lbColor, RGB(255, 0, 0));

    CBrush none;
    EXPECT_TRUE(CreateElementBrush(&none, 7, 9, &canvas.dc));
    EXPECT_EQ(none.GetSafeHandle(), nullptr);

    CBrush fallback;
    ASSERT_TRUE(CreateElementBrush(&fallback, 6, 200, &canvas.dc));
    fallback.GetLogBrush(&log);
    EXPECT_EQ(log.lbColor, RGB(255, 255, 255));
}

TEST(ElementStyles, TextColours) {
    RasterCanvas canvas(4, 4);
    canvas.dc.SetTextColor(RGB(1, 2, 3));
    COLORREF previous = 0;
    SetElementTextColors(12, 0, &canvas.dc, &previous);
    EXPECT_EQ(previous, RGB(1, 2, 3));
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 255));
    EXPECT_EQ(canvas.dc.GetBkColor(), RGB(255, 255, 255));

    SetElementTextColors(HighlightColourCode, 0, &canvas.dc, &previous);
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 128, 225));

    SetElementTextColors(40, 0, &canvas.dc, &previous);
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(204, 232, 207));
    EXPECT_EQ(canvas.dc.GetBkColor(), RGB(204, 232, 207));
    SetElementTextColors(40, 1, &canvas.dc, &previous);
    EXPECT_EQ(canvas.dc.GetTextColor(), RGB(255, 255, 255));
    EXPECT_EQ(canvas.dc.GetBkColor(), RGB(255, 255, 255));
}

TEST(ElementStyles, FontHeightsThroughMulDiv) {
    struct Case {
        uint32_t size;
        double zoom;
        double t;
        int height;
    } cases[] = {
        {120, 1.0, kScreen, -16},   {120, 1.5, kScreen, -24}, {105, 1.0, kScreen, -14},
        {120, 1.0, kPrinter, -100}, {90, 0.5, kScreen, -6},
    };
    for (auto c : cases) {
        CFont font;
        const FontBlock block = Block(c.size);
        ASSERT_TRUE(CreateElementFont(&font, &block, c.zoom, c.t)) << c.size << " " << c.zoom;
        LOGFONT log{};
        font.GetLogFont(&log);
        EXPECT_EQ(log.lfHeight, c.height) << c.size << " " << c.zoom;
        EXPECT_EQ(log.lfCharSet, GB2312_CHARSET);
        EXPECT_EQ(log.lfWeight, FW_NORMAL);
        EXPECT_STREQ(log.lfFaceName, "Arial");
    }

    FontBlock turned = Block(120, 900);
    turned.bold = 1;
    turned.italic = 1;
    turned.underline = 1;
    CFont font;
    ASSERT_TRUE(CreateElementFont(&font, &turned, 1.0, kScreen));
    LOGFONT log{};
    font.GetLogFont(&log);
    EXPECT_EQ(log.lfEscapement, 900);
    EXPECT_EQ(log.lfOrientation, 900);
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(log.lfItalic, 1);
    EXPECT_EQ(log.lfUnderline, 1);
}

TEST(ElementStyles, UnusableSizesAndFactorsMakeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CFont font;
    const FontBlock zero = Block(0);
    EXPECT_FALSE(CreateElementFont(&font, &zero, 1.0, kScreen));
    const FontBlock small = Block(50);
    EXPECT_FALSE(CreateElementFont(&font, &small, 0.1, kScreen)); // -7 * 0.1 truncates to 0
    const FontBlock huge = Block(4000000000u);
    EXPECT_FALSE(CreateElementFont(&font, &huge, 1.0, kScreen));
    const FontBlock normal = Block(120);
    EXPECT_FALSE(CreateElementFont(&font, &normal, nan, kScreen));
    EXPECT_FALSE(CreateElementFont(&font, &normal, 1.0, 0.0));

    // A face that fills all 64 bytes without a terminating zero is cut to what LOGFONT holds.
    FontBlock unterminated = Block(120);
    std::memset(unterminated.face, 'A', sizeof(unterminated.face));
    ASSERT_TRUE(CreateElementFont(&font, &unterminated, 1.0, kScreen));
    LOGFONT log{};
    font.GetLogFont(&log);
    EXPECT_EQ(std::strlen(log.lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));

    CPen pen;
    EXPECT_FALSE(CreateElementPen(&pen, 0, 0, nan, 0, 0, 0));
    EXPECT_FALSE(CreateElementPen(&pen, 0, 0, -1.0, 0, 0, 0));
    EXPECT_FALSE(CreateElementPen(&pen, 0, 0, std::numeric_limits<double>::infinity(), 0, 0, 0));
}

namespace {

// Ink positions of a hatch within its 8 x 8 cell, rows from the top, columns from the left.
bool BackslashInk(int col, int row) {
    return col == row;
}
bool SlashInk(int col, int row) {
    return col == 7 - row;
}
bool GridInk(int col, int row) {
    return col == 3 || row == 3;
}
bool DiagonalGridInk(int col, int row) {
    return col == row || col == 7 - row;
}
bool HorizontalInk(int, int row) {
    return row == 3;
}
bool VerticalInk(int col, int) {
    return col == 3;
}

class PatternBrushes : public ::testing::Test {
protected:
    void SetUp() override { LoadFillPatternBitmaps(); }
    void TearDown() override { DeleteFillPatternBitmaps(); }
};

} // namespace

TEST_F(PatternBrushes, HatchInkInTheElementColourOnWhite) {
    struct Case {
        uint8_t pattern;
        bool (*ink)(int, int);
    } cases[] = {{0, BackslashInk},  {1, SlashInk},    {2, GridInk},      {3, DiagonalGridInk},
                 {4, HorizontalInk}, {5, VerticalInk}, {9, BackslashInk}, {255, BackslashInk}};
    for (auto c : cases) {
        RasterCanvas canvas(16, 16, RGB(1, 2, 3));
        canvas.dc.SetTextColor(RGB(7, 7, 7));
        CBrush brush;
        ASSERT_TRUE(CreateElementBrush(&brush, c.pattern, 4, &canvas.dc)) << int(c.pattern);
        EXPECT_EQ(canvas.dc.GetTextColor(), RGB(0, 0, 128));
        EXPECT_EQ(canvas.dc.GetBkColor(), RGB(255, 255, 255));
        const RECT all{0, 0, 16, 16};
        canvas.dc.FillRect(&all, &brush);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const COLORREF want = c.ink(x % 8, y % 8) ? RGB(0, 0, 128) : RGB(255, 255, 255);
                ASSERT_EQ(canvas.At(x, y), want) << int(c.pattern) << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(PatternBrushes, HatchStaysOnTheDeviceGridUnderAWorldTransform) {
    // The same device area filled once directly and once through a translated world transform: the
    // hatch is tiled from the device origin, so every pixel matches.
    auto fill = [](float dx, float dy) {
        RasterCanvas canvas(100, 100);
        const XFORM shift{1, 0, 0, 1, dx, dy};
        EXPECT_TRUE(canvas.dc.SetWorldTransform(&shift));
        CBrush brush;
        EXPECT_TRUE(CreateElementBrush(&brush, 3, 9, &canvas.dc));
        FillArcRegion(50 - dx, 50 - dy, 30, 0, 0, 3, &canvas.dc, &brush, 1);
        // Pixels are read back in device coordinates.
        canvas.dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
        return canvas.Snapshot();
    };
    const std::vector<COLORREF> plain = fill(0, 0);
    EXPECT_EQ(fill(3, 5), plain);
    EXPECT_EQ(fill(-11, 2), plain);
    EXPECT_EQ(plain[48 * 100 + 48], RGB(255, 0, 0));
    EXPECT_EQ(plain[48 * 100 + 49], RGB(255, 255, 255));
}

TEST(ElementStyles, UnloadedPatternGivesNoBrush) {
    DeleteFillPatternBitmaps();
    RasterCanvas canvas(4, 4);
    CBrush brush;
    EXPECT_FALSE(CreateElementBrush(&brush, 2, 0, &canvas.dc));
}
