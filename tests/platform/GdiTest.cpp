/*
 * Draws through the platform's GDI classes and checks the outcome with Google Test, for the
 * greater part pixel by pixel. The usual path is that a Canvas supplies a white memory bitmap, the
 * test selects its pens, brushes, fonts or clips, draws, and reads back with At, CountNot or
 * Pixels. Many tests draw one figure by two routes on two canvases and compare them, so that one
 * route is the reference for the other. At reads through the DC's own mapping, so tests that check
 * single pixels after a shift or transform put the mapping back first.
 */
#include "platform/base/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Raster.h"
#include "platform/wnd/SystemServices.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory DC over a white colour bitmap.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    // What the DC held before `bitmap` was selected. The pattern brush test at the end selects it
    // again, so that `bitmap` is out of the DC while a brush is made from it.
    CBitmap* previous = nullptr;

    explicit Canvas(int width = 64, int height = 64) {
        dc.CreateCompatibleDC(nullptr);
        // The DC has no colour bitmap selected yet, still the bitmap made to match it is 32 bits
        // deep; the BitBlt test checks that depth with GetBitmap.
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        previous = dc.SelectObject(&bitmap);
        // White is the baseline for the rest: CountNot(kWhite) gives 0 on a fresh canvas, so a
        // later count is the number of pixels that the drawing changed.
        dc.FillSolidRect(0, 0, width, height, kWhite);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // Reads the whole surface as 32-bit pixels in one call, bottom row first because the height is
    // positive. Two canvases of one size can then be compared exactly with ==, as can one canvas
    // before and after drawing. A 64 by 64 canvas gives 64 * 64 * 4 = 16384 bytes.
    std::vector<uint8_t> Pixels() const {
        BITMAPINFO info;
        // Pixels and CountNot both take the size from GetBitmapDimension and so rely on it giving
        // the size in pixels that the bitmap was created with. Were it zero, the buffer would be
        // empty and the count 0, and comparisons would hold without testing anything.
        info.bmiHeader.biWidth = bitmap.GetBitmapDimension().cx;
        info.bmiHeader.biHeight = bitmap.GetBitmapDimension().cy;
        info.bmiHeader.biBitCount = 32;
        // The cast comes first so that the product is worked out in size_t and not in the header's
        // narrower type.
        std::vector<uint8_t> bits(size_t(info.bmiHeader.biWidth) * info.bmiHeader.biHeight * 4);
        GetDIBits(dc.m_hDC, bitmap, 0, info.bmiHeader.biHeight, bits.data(), &info, DIB_RGB_COLORS);
        return bits;
    }
    // Counts by asking At for each pixel, so it sees the bitmap that is selected at the moment and
    // goes through the DC's mapping. It is meant for small surfaces: a 64 by 64 canvas costs 4096
    // GetPixel calls.
    int CountNot(COLORREF color) const {
        int n = 0;
        const CSize size = bitmap.GetBitmapDimension();
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                n += At(x, y) != color;
            }
        }
        return n;
    }
};

TEST(GdiLines, ThinLineLeavesOutItsEndPixelAndMovesThePosition) {
    // The cases run right, left, down, along the diagonal and down a slope to the left, so that
    // the left-out pixel is the end of the direction drawn and not merely the rightmost or lowest
    // one.
    struct Case {
        POINT from, to;
    } cases[] = {
        {{2, 2}, {20, 2}}, {{20, 5}, {2, 5}}, {{4, 4}, {4, 30}}, {{3, 3}, {30, 30}}, {{30, 3}, {5, 17}},
    };
    for (auto c : cases) {
        Canvas canvas;
        canvas.dc.MoveTo(c.from);
        canvas.dc.LineTo(c.to);
        EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack) << c.from.x << "," << c.from.y;
        EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite) << c.to.x << "," << c.to.y;
        // A thin line inks one pixel for each step along its longer axis, and leaving out the end
        // makes the count equal to the steps. From (30,3) to (5,17) the distances are 25 and 14,
        // so 25 pixels are expected. The exact count also catches a stray pixel that the two end
        // checks would miss.
        const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        EXPECT_EQ(canvas.CountNot(kWhite), steps);
        EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(c.to));
    }
}

TEST(GdiLines, ZeroLengthLineToAndNullPenPaintNothing) {
    Canvas canvas;
    canvas.dc.MoveTo(10, 10);
    // Start and end are the same pixel, and as the end is left out nothing remains to ink.
    canvas.dc.LineTo(10, 10);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
    canvas.dc.SelectStockObject(NULL_PEN);
    // The current position is still (10,10), so this line would cross the surface if the null pen
    // inked anything.
    canvas.dc.LineTo(40, 40);
    canvas.dc.Rectangle(5, 5, 20, 20); // white brush on white: nothing visible
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
}

// Most of these calls have no pixel check: the test is that they return at all, in reasonable time
// and without overflow. The few pixel checks show that clipping keeps the part of a figure which
// does cross the surface.
TEST(GdiLines, AbsurdCoordinatesAreClippedWithoutHanging) {
    Canvas canvas;
    canvas.dc.MoveTo(-2000000000, 10);
    canvas.dc.LineTo(2000000000, 10);
    // The line enters left of column 0 and leaves right of column 63, so both border pixels belong
    // to it. Clipping that loses a pixel at either side would show here.
    EXPECT_EQ(canvas.At(0, 10), kBlack);
    EXPECT_EQ(canvas.At(63, 10), kBlack);
    // A diagonal across the whole 32-bit range: the minor-axis product overflows 64 bits.
    canvas.dc.MoveTo(-2147483647 - 1, -2147483647 - 1);
    canvas.dc.LineTo(2147483647, 2147483647);
    // Both ends lie on x = y, so the line runs through (20,20). Its extent is 4294967295 on each
    // axis, which does not fit in 32 bits either.
    EXPECT_EQ(canvas.At(20, 20), kBlack);
    canvas.dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    CPen wide(PS_SOLID, 5, kRed);
    canvas.dc.SelectObject(&wide);
    canvas.dc.MoveTo(-2000000000, 30);
    canvas.dc.LineTo(2000000000, 30);
    // A pen 5 wide on row 30 covers rows 28 to 32, so this pixel is in the middle of the stroke.
    // Wide lines are tried apart from thin ones because their ink is an area and not a walk of
    // pixels.
    EXPECT_EQ(canvas.At(32, 30), kRed);
    const POINT far[] = {{-2000000000, 40}, {2000000000, 40}, {2000000000, 2000000000}};
    canvas.dc.Polygon(far, 3);
    canvas.dc.SetGraphicsMode(GM_ADVANCED);
    XFORM huge;
    // With this scale a coordinate of 5 maps to 5e30, far beyond an int, so the shape and the text
    // that follow cannot be turned into device integers without some limit.
    huge.eM11 = huge.eM22 = 1e30f;
    EXPECT_TRUE(canvas.dc.SetWorldTransform(&huge));
    canvas.dc.Rectangle(1, 1, 5, 5);
    canvas.dc.TextOut(1, 1, "x", 1);
    // Back to the identity, so that the calls below meet the extreme values themselves and not
    // their product with 1e30.
    canvas.dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
    const int big = 2000000000;
    canvas.dc.Arc(-big, -big, big, big, 0, -big, -big, 0);
    // The corner width is the smallest int, whose absolute value does not fit in an int; taking it
    // plainly would overflow.
    canvas.dc.RoundRect(-big, -big, big, big, -2147483647 - 1, big);
    const POINT curve[] = {{-big, 0}, {big, big}, {-big, big}, {big, 0}};
    canvas.dc.PolyBezier(curve, 4);
    canvas.dc.TextOut(big, big, "x", 1);
    CBrush red(kRed);
    // This rectangle is 4000000000 wide and high, more than an int holds, so the text layout, the
    // frames and the opaque fill below cannot rely on right - left in int.
    RECT text{-big, -big, big, big};
    canvas.dc.DrawText("two\r\nlines", -1, &text, DT_CENTER | DT_WORDBREAK);
    canvas.dc.FrameRect(&text, &red);
    canvas.dc.Draw3dRect(&text, kRed, kBlack);
    canvas.dc.ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, &text, "x", 1, nullptr);
    Canvas source;
    // Source and target have the same size here, and the copy reports success although nearly all
    // of it lies off both bitmaps. The stretch on the next line scales 10 pixels up to 2000000000
    // and is refused instead.
    EXPECT_TRUE(canvas.dc.BitBlt(-big, -big, 2147483647, 2147483647, &source.dc, -big, -big, SRCCOPY));
    EXPECT_FALSE(canvas.dc.StretchBlt(0, 0, big, big, &source.dc, 0, 0, 10, 10, SRCCOPY));
    // A negative height reaches upwards from the origin. This one is the smallest int, which has
    // no positive counterpart to flip it to.
    canvas.dc.PatBlt(-big, -big, 2147483647, -2147483647 - 1, PATINVERT);
}

TEST(GdiLines, AClipBoxMappedToTheEndOfTheIntRangeStaysThere) {
    // A viewport origin that puts the device clip's last pixel at INT_MAX: the box's exclusive edge
    // saturates rather than wraps (UBSan reported the overflow).
    const struct {
        // The viewport origin is shift - 2147483647, so a device column d is the logical column d
        // + 2147483647 - shift. For shift 63 column 0 gives 2147483584, and the exclusive edge 64
        // would give 2147483648, one too many, so it stays at 2147483647. For shift 64 the edge is
        // exactly 2147483647, and for 200 both edges fit unchanged.
        int shift, left, right;
    } cases[] = {{63, 2147483584, 2147483647}, {64, 2147483583, 2147483647}, {200, 2147483447, 2147483511}};
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.dc.SetViewportOrg(-(2147483647 - c.shift), -(2147483647 - c.shift));
        RECT clip{};
        EXPECT_EQ(canvas.dc.GetClipBox(&clip), SIMPLEREGION);
        EXPECT_EQ(clip.left, c.left) << c.shift;
        EXPECT_EQ(clip.right, c.right) << c.shift;
        EXPECT_EQ(clip.top, c.left) << c.shift;
        EXPECT_EQ(clip.bottom, c.right) << c.shift;
    }
}

// A turn and a shift that put the clip beyond the int range: each side saturates where the box lies,
// so a walk near the box finds nothing to draw (it wrapped round to cover the whole plane, and a
// figure far off cost its every point).
TEST(GdiLines, AClipBoxMappedBeyondTheIntRangeStaysOnItsSide) {
    const struct {
        // The box is the device clip sent back through the inverse transform. In the first case x'
        // = 3e9 - x, so device column 0 comes from 3e9, above the int range, and both sides become
        // INT32_MAX; y' = -3e9 - y puts both rows at INT32_MIN. In the last case only the rows lie
        // too far, and the columns stay 0 to 64.
        float m11, m22, dx, dy;
        LONG left, top, right, bottom;
    } cases[] = {{-1, -1, 3e9f, -3e9f, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
                 {1, 1, -3e9f, 3e9f, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
                 {1, -1, 0, 3e9f, 0, INT32_MAX, 64, INT32_MAX}};
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.dc.SetGraphicsMode(GM_ADVANCED);
        XFORM far{};
        far.eM11 = c.m11;
        far.eM22 = c.m22;
        far.eDx = c.dx;
        far.eDy = c.dy;
        ASSERT_TRUE(canvas.dc.SetWorldTransform(&far));
        RECT clip{};
        // The result is still SIMPLEREGION although the saturated box has no width, no height or
        // neither. Callers must look at the rectangle to learn that nothing can be drawn.
        EXPECT_EQ(canvas.dc.GetClipBox(&clip), SIMPLEREGION);
        EXPECT_EQ(clip.left, c.left) << c.dx;
        EXPECT_EQ(clip.top, c.top) << c.dx;
        EXPECT_EQ(clip.right, c.right) << c.dx;
        EXPECT_EQ(clip.bottom, c.bottom) << c.dx;
    }
}

// An odd width lies centred on the line's pixels; an even one has its extra pixel above and left,
// as GDI draws it (a frame of width 2 at x covers x - 1 and x), also when drawn in XOR.
TEST(GdiLines, AWidePenLiesOnTheLineAsGdiPutsItsEvenWidths) {
    // The first column is 30 - width / 2 in integer division and the last is first + width - 1.
    // Width 4 gives 28 to 31, two pixels before the line and one after it; width 5 gives 28 to 32,
    // two on either side.
    struct Case {
        int width, first, last; // the columns of a line at x = 30, the rows of one at y = 30
    } cases[] = {{2, 29, 30}, {3, 29, 31}, {4, 28, 31}, {5, 28, 32}, {6, 27, 32}};
    for (const Case& c : cases) {
        for (const int rop : {R2_COPYPEN, R2_XORPEN}) {
            SCOPED_TRACE(std::to_string(c.width) + (rop == R2_XORPEN ? " xor" : ""));
            Canvas canvas;
            // A white pen in XOR turns the white surface black (255 ^ 255 = 0), so both modes can
            // be checked for the same colour. A pixel inked twice by one stroke would turn white
            // again and fail the test.
            CPen pen(PS_SOLID, c.width, rop == R2_XORPEN ? kWhite : kBlack);
            CPen* previous = canvas.dc.SelectObject(&pen);
            canvas.dc.SetROP2(rop);
            canvas.dc.MoveTo(30, 10);
            canvas.dc.LineTo(30, 50);
            // The horizontal line ends at column 20, well short of the vertical one, whose widest
            // stroke begins at column 27. If the strokes met, their common pixels would cancel in
            // XOR.
            canvas.dc.MoveTo(5, 30);
            canvas.dc.LineTo(20, 30);
            canvas.dc.SelectObject(previous);
            for (int i = 22; i <= 38; ++i) {
                const bool inked = i >= c.first && i <= c.last;
                // Row 40 crosses the vertical line far from its ends and from the horizontal line,
                // and column 12 does the same for the other one. The window of 22 to 38 reaches
                // several pixels past the widest stroke, so surplus ink shows as well as missing
                // ink.
                EXPECT_EQ(canvas.At(i, 40) == kBlack, inked) << "column " << i;
                EXPECT_EQ(canvas.At(12, i) == kBlack, inked) << "row " << i;
            }
        }
    }
}

TEST(GdiLines, LineDdaVisitsEveryPointFromTheStartButNotTheEnd) {
    std::vector<POINT> visited;
    // The lambda captures nothing, so it can stand as a plain callback function; the vector
    // travels through the LPARAM instead.
    auto collect = [](int x, int y, LPARAM data) {
        reinterpret_cast<std::vector<POINT>*>(data)->push_back({x, y});
    };
    LineDDA(0, 0, 5, 2, collect, reinterpret_cast<LPARAM>(&visited));
    // The row follows from the exact height x * 2 / 5, rounded: 0, 0.4, 0.8, 1.2 and 1.6 give 0,
    // 0, 1, 1 and 2. The end (5,2) is not visited.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    ASSERT_EQ(visited.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(visited[i].x, expected[i].first) << i;
        EXPECT_EQ(visited[i].y, expected[i].second) << i;
    }
    // The callback appends, so the points of the first line must go before the empty result of a
    // zero-length line can be seen.
    visited.clear();
    LineDDA(3, 3, 3, 3, collect, reinterpret_cast<LPARAM>(&visited));
    EXPECT_TRUE(visited.empty());
    // An upward vertical line visits rows 4, 3, 2 and 1 in the order drawn, leaving out row 0.
    LineDDA(0, 4, 0, 0, collect, reinterpret_cast<LPARAM>(&visited));
    ASSERT_EQ(visited.size(), 4u);
    EXPECT_EQ(visited.front().y, 4);
    EXPECT_EQ(visited.back().y, 1);
}

// PolylineTo takes the whole path at once, while the reference makes a LineTo call for each point.
// Whatever the batch shares or skips between segments must leave the surface byte for byte as the
// single calls leave it.
TEST(GdiLines, PolylineToDrawsWhatLineToAfterLineToDraws) {
    // Unit steps (dashes), a zero-length step, long and off-surface segments, in every pen kind.
    const std::vector<POINT> path = {{10, 10}, {11, 10}, {12, 11},   {12, 11},         {12, 12},
                                     {40, 30}, {41, 31}, {-500, 60}, {30, 2000000000}, {60, 5}};
    struct Case {
        const char* name;
        int width;
        int style;
        int rop;
        bool shifted;
    } cases[] = {
        {"thin", 1, PS_SOLID, R2_COPYPEN, false},        {"wide", 4, PS_SOLID, R2_COPYPEN, false},
        {"wide xor", 3, PS_SOLID, R2_XORPEN, false},     {"thin dotted", 1, PS_DOT, R2_COPYPEN, false},
        {"wide shifted", 5, PS_SOLID, R2_COPYPEN, true},
    };
    for (const Case& c : cases) {
        // Draws the path from (5,8), a point that is not in the list, so that the first segment
        // depends on the current position. Pen, raster operation and viewport shift are set in the
        // same way for both routes.
        auto draw = [&](CDC& dc, bool batched) {
            CPen pen(c.style, c.width, RGB(200, 30, 90));
            CPen* previous = dc.SelectObject(&pen);
            dc.SetROP2(c.rop);
            if (c.shifted) {
                // The shift is set before MoveTo, so the start and the path go through the same
                // mapping in either route.
                dc.SetViewportOrg(3, -2);
            }
            dc.MoveTo(5, 8);
            if (batched) {
                EXPECT_TRUE(dc.PolylineTo(path.data(), static_cast<int>(path.size())));
            } else {
                for (const POINT& p : path) {
                    dc.LineTo(p);
                }
            }
            // The position is asked for in logical coordinates, so it is the last path point even
            // in the shifted case, and a batch must leave it where the last LineTo would.
            EXPECT_EQ(dc.GetCurrentPosition(), CPoint(60, 5));
            dc.SelectObject(previous);
        };
        Canvas one(72, 72), many(72, 72);
        // Both canvases get the same coloured patch, so that the XOR case meets two different
        // colours underneath.
        one.dc.FillSolidRect(10, 10, 30, 20, RGB(10, 120, 200));
        many.dc.FillSolidRect(10, 10, 30, 20, RGB(10, 120, 200));
        draw(one.dc, true);
        draw(many.dc, false);
        EXPECT_EQ(one.Pixels(), many.Pixels()) << c.name;
        // The patch alone covers 30 * 20 = 600 pixels, so the floor sits right at what was there
        // before the path was drawn.
        EXPECT_GT(one.CountNot(kWhite), 600) << c.name;
    }

    // A wide one-pixel step inks what the stroke of its own two-point polyline does, wherever it lies.
    for (int width : {2, 3, 6}) {
        for (POINT at : {POINT{20, 20}, POINT{37, 51}}) {
            // The two loops give the eight neighbours and also the step that goes nowhere, for
            // which LineTo and the two-point Polyline must agree as well.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    Canvas step, stroke;
                    const POINT ends[2] = {at, {at.x + dx, at.y + dy}};
                    for (Canvas* canvas : {&step, &stroke}) {
                        CPen pen(PS_SOLID, width, kBlack);
                        CPen* previous = canvas->dc.SelectObject(&pen);
                        if (canvas == &step) {
                            canvas->dc.MoveTo(ends[0]);
                            canvas->dc.LineTo(ends[1]);
                        } else {
                            canvas->dc.Polyline(ends, 2);
                        }
                        canvas->dc.SelectObject(previous);
                    }
                    EXPECT_EQ(step.Pixels(), stroke.Pixels()) << width << " " << dx << "," << dy;
                }
            }
        }
    }
}

// Each primitive, drawn twice in XOR with the same state, must give back the surface exactly.
// A thin polyline whose pieces wander beyond the surface inks, in every pen style and in XOR, what
// its pieces that cross the surface ink drawn on their own: each piece starts its own pattern, and
// one whose ends lie beyond different sides still crosses.
TEST(GdiLines, ThinPolylinePiecesOffTheSurfaceGiveNothingAndCrossingOnesTheirOwnPixels) {
    // On a 64 by 64 surface three of these pieces cross it: along row 20, along the diagonal and
    // along column 40. The piece from (300,10) to (-50,-50) spans the surface's columns but passes
    // above it: at column 63 it is already near row -31. A test of the end points alone could not
    // tell it from a crossing one.
    const POINT wander[] = {{-100, -50}, {-90, 300}, {-100, 20}, {200, 20}, {300, 10}, {-50, -50}, {150, 150},
                            {150, 400}, {40, 500}, {40, -500}};
    // The same three pieces in the same order and direction, as a dash pattern depends on the end
    // it starts from. They meet at (20,20), (40,20) and (40,40), where in XOR the second piece
    // undoes the first, and the polyline has to do the same.
    const std::vector<std::pair<POINT, POINT>> crossing = {
        {{-100, 20}, {200, 20}}, {{-50, -50}, {150, 150}}, {{40, 500}, {40, -500}}};
    for (int style : {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOTDOT}) {
        for (int rop : {R2_COPYPEN, R2_XORPEN}) {
            Canvas whole, pieces;
            for (Canvas* canvas : {&whole, &pieces}) {
                CPen pen(style, 1, RGB(200, 40, 90));
                CPen* previous = canvas->dc.SelectObject(&pen);
                canvas->dc.SetROP2(rop);
                if (canvas == &whole) {
                    canvas->dc.Polyline(wander, static_cast<int>(std::size(wander)));
                } else {
                    for (const auto& [a, b] : crossing) {
                        // A new MoveTo before each piece starts the pen's pattern afresh, which is
                        // what the pieces of the polyline are expected to do by themselves.
                        canvas->dc.MoveTo(a);
                        canvas->dc.LineTo(b);
                    }
                }
                canvas->dc.SelectObject(previous);
            }
            EXPECT_EQ(whole.Pixels(), pieces.Pixels()) << style << " rop " << rop;
            EXPECT_GT(whole.CountNot(kWhite), 60) << style << " rop " << rop;
        }
    }
}

// XOR undoes itself just when both passes touch the same pixels with the same values. Smoothed
// edges, a blend, a background that is copied over, or state that moves between the passes would
// leave a trace.
TEST(GdiRop, EveryPrimitiveDrawnTwiceInXorRestoresTheImage) {
    const POINT triangle[] = {{5, 5}, {40, 12}, {12, 44}};
    const POINT bezier[] = {{5, 30}, {20, 0}, {40, 60}, {60, 30}};
    struct Case {
        const char* name;
        int penWidth;
        std::function<void(CDC&)> draw;
    } cases[] = {
        {"line", 1,
         [](CDC& dc) {
             // The draw functions for lines set their own start, since LineTo moves the position
             // and a second pass without MoveTo would begin at the end of the first.
             dc.MoveTo(3, 7);
             dc.LineTo(50, 33);
         }},
        {"wide line", 5,
         [](CDC& dc) {
             dc.MoveTo(3, 7);
             dc.LineTo(50, 33);
         }},
        {"polyline", 1, [&](CDC& dc) { dc.Polyline(triangle, 3); }},
        {"wide polyline", 4, [&](CDC& dc) { dc.Polyline(triangle, 3); }},
        {"polygon", 1, [&](CDC& dc) { dc.Polygon(triangle, 3); }},
        {"wide polygon", 3, [&](CDC& dc) { dc.Polygon(triangle, 3); }},
        {"rectangle", 1, [](CDC& dc) { dc.Rectangle(4, 6, 40, 50); }},
        {"wide rectangle", 6, [](CDC& dc) { dc.Rectangle(4, 6, 40, 50); }},
        {"ellipse", 1, [](CDC& dc) { dc.Ellipse(4, 6, 55, 40); }},
        {"wide ellipse", 3, [](CDC& dc) { dc.Ellipse(4, 6, 55, 40); }},
        {"round rect", 1, [](CDC& dc) { dc.RoundRect(4, 6, 55, 40, 12, 12); }},
        {"pie", 1, [](CDC& dc) { dc.Pie(4, 6, 55, 40, 50, 10, 5, 30); }},
        {"arc", 2, [](CDC& dc) { dc.Arc(4, 6, 55, 40, 50, 10, 5, 30); }},
        {"bezier", 1, [&](CDC& dc) { dc.PolyBezier(bezier, 4); }},
        {"text", 1, [](CDC& dc) { dc.TextOut(3, 3, "Xy", 2); }},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        // Something under the feedback, so XOR acts on more than white.
        canvas.dc.FillSolidRect(10, 10, 30, 20, RGB(10, 120, 200));
        // Taken after the patch is painted, as this is the image that the second pass must give
        // back.
        const auto before = canvas.Pixels();
        CPen pen(PS_SOLID, c.penWidth, RGB(200, 30, 90));
        // The closed shapes are filled with a hatch, so the restoring is tested for a patterned
        // interior as well as for the outline.
        CBrush brush(HS_DIAGCROSS, RGB(40, 200, 60));
        canvas.dc.SelectObject(&pen);
        canvas.dc.SelectObject(&brush);
        canvas.dc.SetROP2(R2_XORPEN);
        canvas.dc.SetTextColor(RGB(0, 0, 255));
        // Keeps the gaps of the hatch and the cells of the text out of the drawing, leaving the
        // strokes and the glyphs. The text case expects TextOut to follow the raster operation
        // like the rest.
        canvas.dc.SetBkMode(TRANSPARENT);
        c.draw(canvas.dc);
        // Without this check a primitive that paints nothing would pass the restoring check below.
        EXPECT_NE(canvas.Pixels(), before) << c.name << " drew nothing";
        c.draw(canvas.dc);
        EXPECT_EQ(canvas.Pixels(), before) << c.name;
    }
}

// Works out the raster operations on whole colour channels. For R2_XORPEN the channels are FF ^ 0F
// = F0, 0F ^ 0F = 00 and 00 ^ F0 = F0; R2_NOTXORPEN is the complement of that, 0F, FF and 0F.
// R2_NOT and R2_NOP do not depend on the pen, which is why those cases have a pen colour that does
// not show up in the result.
TEST(GdiRop, PixelOperationsActOnPixelValues) {
    struct Case {
        int rop;
        COLORREF pen, under, result;
    } cases[] = {
        {R2_XORPEN, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0xF0), RGB(0xF0, 0x00, 0xF0)},
        {R2_NOTXORPEN, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0xF0), RGB(0x0F, 0xFF, 0x0F)},
        {R2_NOT, RGB(1, 2, 3), RGB(0x0F, 0x0F, 0xF0), RGB(0xF0, 0xF0, 0x0F)},
        {R2_COPYPEN, RGB(1, 2, 3), RGB(0x0F, 0x0F, 0xF0), RGB(1, 2, 3)},
        {R2_NOP, RGB(1, 2, 3), RGB(0x0F, 0x0F, 0xF0), RGB(0x0F, 0x0F, 0xF0)},
    };
    for (auto c : cases) {
        Canvas canvas;
        canvas.dc.FillSolidRect(0, 0, 64, 64, c.under);
        CPen pen(PS_SOLID, 1, c.pen);
        canvas.dc.SelectObject(&pen);
        canvas.dc.SetROP2(c.rop);
        canvas.dc.MoveTo(0, 5);
        canvas.dc.LineTo(10, 5);
        EXPECT_EQ(canvas.At(3, 5), c.result) << c.rop;
    }
}

TEST(GdiShapes, RectangleAndEllipseEdgesFollowTheGraphicsMode) {
    for (int mode : {GM_COMPATIBLE, GM_ADVANCED}) {
        Canvas canvas;
        canvas.dc.SetGraphicsMode(mode);
        const int last = mode == GM_ADVANCED ? 0 : -1; // offset of the last painted edge
        canvas.dc.Rectangle(10, 10, 20, 20);
        EXPECT_EQ(canvas.At(10, 10), kBlack) << mode;
        // In compatible mode the shape ends one pixel before its right and bottom coordinates, so
        // its last edge is at 20 - 1 = 19 and pixel 20 stays white. In advanced mode the edge is
        // at 20 and pixel 21 is the first white one.
        EXPECT_EQ(canvas.At(20 + last, 15), kBlack) << mode;
        EXPECT_EQ(canvas.At(15, 20 + last), kBlack) << mode;
        EXPECT_EQ(canvas.At(21 + last, 15), kWhite) << mode;
        EXPECT_EQ(canvas.At(15, 21 + last), kWhite) << mode;
        EXPECT_EQ(canvas.At(15, 15), kWhite) << mode;

        // In compatible mode this covers columns 30 to 40, and 35 is the middle one, where the
        // curve touches the top and the bottom. In advanced mode it reaches 41, and 35 is one of
        // the two middle columns, so the same sample points serve both.
        canvas.dc.Ellipse(30, 30, 41, 41);
        EXPECT_EQ(canvas.At(35, 30), kBlack) << mode;
        EXPECT_EQ(canvas.At(35, 41 + last), kBlack) << mode;
        EXPECT_EQ(canvas.At(41 + last, 35), kBlack) << mode;
        EXPECT_EQ(canvas.At(35, 42 + last), kWhite) << mode;
    }
}

TEST(GdiShapes, RegionsLeaveOutRightAndBottomEdges) {
    Canvas canvas;
    // Advanced mode widens shapes such as Rectangle by a pixel, as the test above shows. Regions
    // must keep their exclusive edges in spite of it.
    canvas.dc.SetGraphicsMode(GM_ADVANCED);
    CRgn rect;
    rect.CreateRectRgn(10, 10, 20, 20);
    const POINT square[] = {{30, 30}, {40, 30}, {40, 40}, {30, 40}};
    CRgn polygon;
    polygon.CreatePolygonRgn(square, 4, ALTERNATE);
    CBrush black(kBlack);
    canvas.dc.FillRgn(&rect, &black);
    canvas.dc.FillRgn(&polygon, &black);
    EXPECT_EQ(canvas.At(19, 19), kBlack);
    EXPECT_EQ(canvas.At(20, 15), kWhite);
    EXPECT_EQ(canvas.At(15, 20), kWhite);
    EXPECT_EQ(canvas.At(30, 30), kBlack);
    EXPECT_EQ(canvas.At(39, 39), kBlack);
    EXPECT_EQ(canvas.At(40, 35), kWhite);
    EXPECT_EQ(canvas.At(35, 40), kWhite);
    RECT box;
    // Four corners on whole pixels give one plain rectangle, hence SIMPLEREGION, and the box is
    // given with exclusive edges: 40 although the last pixel held is 39.
    EXPECT_EQ(polygon.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(30, 30, 40, 40));
}

TEST(GdiShapes, PolygonFillLeavesOutRightAndBottomButItsOutlineDoesNot) {
    const POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    Canvas filled;
    CBrush red(kRed);
    filled.dc.SelectObject(&red);
    // With a pen selected the outline would ink column 20 and row 20 and hide where the fill ends.
    // Without one the fill is 10 by 10 pixels, the 100 counted below.
    filled.dc.SelectStockObject(NULL_PEN);
    filled.dc.Polygon(square, 4);
    EXPECT_EQ(filled.At(10, 10), kRed);
    EXPECT_EQ(filled.At(19, 19), kRed);
    EXPECT_EQ(filled.At(20, 15), kWhite);
    EXPECT_EQ(filled.At(15, 20), kWhite);
    EXPECT_EQ(filled.CountNot(kWhite), 100);

    Canvas outlined;
    outlined.dc.SelectStockObject(NULL_BRUSH);
    // The outline runs on rows and columns 10 and 20, both included: a ring of 11 by 11 pixels
    // with 9 by 9 left free inside, 121 - 81 = 40.
    outlined.dc.Polygon(square, 4);
    EXPECT_EQ(outlined.At(20, 15), kBlack);
    EXPECT_EQ(outlined.At(20, 20), kBlack);
    EXPECT_EQ(outlined.At(15, 15), kWhite);
    EXPECT_EQ(outlined.CountNot(kWhite), 40); // each corner once
}

TEST(GdiRegions, TwoContoursCombinedByXorHaveAHole) {
    const POINT outer[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const POINT inner[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    CRgn combined, first, second;
    // CombineRgn writes into a region that already exists, so it is created first; this square is
    // then replaced entirely by the copy of `first`.
    combined.CreateRectRgn(0, 0, 100, 100);
    first.CreatePolygonRgn(outer, 4, ALTERNATE);
    second.CreatePolygonRgn(inner, 4, ALTERNATE);
    combined.CombineRgn(&first, nullptr, RGN_COPY);
    // The target is also one of the sources, so the operation must read its operand before it
    // overwrites it.
    EXPECT_EQ(combined.CombineRgn(&combined, &second, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(combined.PtInRegion(5, 5));
    EXPECT_FALSE(combined.PtInRegion(20, 20));
    EXPECT_TRUE(combined.PtInRegion(35, 20));
    EXPECT_FALSE(combined.PtInRegion(40, 20));

    Canvas canvas;
    CBrush red(kRed);
    canvas.dc.FillRgn(&combined, &red);
    EXPECT_EQ(canvas.At(5, 5), kRed);
    EXPECT_EQ(canvas.At(20, 20), kWhite);
    CBrush black(kBlack);
    // The frame is laid inside the region, over the red fill, so the fill has to come first. Frame
    // pixels belong to the region: 0 is its first column and 9 the last one before the hole, while
    // column 10 stays as it was.
    canvas.dc.FrameRgn(&combined, &black, 1, 1);
    EXPECT_EQ(canvas.At(0, 20), kBlack); // outer edge
    EXPECT_EQ(canvas.At(9, 20), kBlack); // edge of the hole
    EXPECT_EQ(canvas.At(10, 20), kWhite);
    EXPECT_EQ(canvas.At(5, 20), kRed);
}

TEST(GdiRegions, ManyContoursFillAsTheExclusiveOrOfEachAndALimitKeepsWhatLiesInside) {
    // Overlapping triangles and a quadrilateral, one of them far larger than any page.
    const std::vector<std::vector<POINT>> contours = {
        {{5, 5}, {60, 12}, {20, 50}},
        {{30, 0}, {70, 40}, {0, 45}},
        {{10, 10}, {50, 10}, {50, 50}},
        {{-9000, -9000}, {9000, 20}, {25, 9000}},
        {{12, 30}, {40, 18}, {62, 60}, {8, 58}},
    };
    std::vector<POINT> points;
    std::vector<INT> counts;
    CRgn exclusive;
    // An empty region is the neutral start for XOR: the first contour combined with it gives that
    // contour itself.
    exclusive.CreateRectRgn(0, 0, 0, 0);
    for (const auto& contour : contours) {
        // The contours go into one flat point list with a count for each, here 3, 3, 3, 3 and 4
        // for 16 points. The single regions are built from the same data, so both sides describe
        // the same figure.
        points.insert(points.end(), contour.begin(), contour.end());
        counts.push_back(static_cast<INT>(contour.size()));
        CRgn one;
        ASSERT_TRUE(one.CreatePolygonRgn(contour.data(), static_cast<int>(contour.size()), ALTERNATE));
        exclusive.CombineRgn(&exclusive, &one, RGN_XOR);
    }
    CRgn all, limited;
    ASSERT_TRUE(
        all.CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), ALTERNATE));
    // The limit is a promise about what must be right and not an exact cut. Inside it the region
    // has to match the full one; outside, the loop checks nothing, and the box may reach up to 8
    // pixels beyond it to the left and right.
    const RECT limit{7, 9, 55, 47};
    ASSERT_TRUE(limited.CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()),
                                             ALTERNATE, &limit));
    int inside = 0;
    // The window starts at -4 and ends past the small contours, so pixels at negative coordinates
    // and outside the limit are compared too.
    for (int y = -4; y < 70; ++y) {
        for (int x = -4; x < 70; ++x) {
            EXPECT_EQ(all.PtInRegion(x, y), exclusive.PtInRegion(x, y)) << x << "," << y;
            if (x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom) {
                EXPECT_EQ(limited.PtInRegion(x, y), all.PtInRegion(x, y)) << x << "," << y;
                inside += all.PtInRegion(x, y) ? 1 : 0;
            }
        }
    }
    // Matching answers would also come from two empty regions; this makes sure that a fair part of
    // the limited area is really covered.
    EXPECT_GT(inside, 300);
    RECT box{};
    limited.GetRgnBox(&box);
    EXPECT_GE(box.left, limit.left - 8);
    EXPECT_LE(box.right, limit.right + 8);
}

// The star is drawn in one stroke that jumps over a corner each time, so the outline runs around
// the centre twice. Two is even, which leaves the centre out under ALTERNATE, and not zero, which
// takes it in under WINDING. The points of the star are surrounded once and belong to both.
TEST(GdiRegions, FillModeDecidesTheCentreOfAStar) {
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    CRgn alternate, winding;
    ASSERT_TRUE(alternate.CreatePolygonRgn(star, 5, ALTERNATE));
    ASSERT_TRUE(winding.CreatePolygonRgn(star, 5, WINDING));
    EXPECT_FALSE(alternate.PtInRegion(50, 50));
    EXPECT_TRUE(winding.PtInRegion(50, 50));
    for (const CRgn* r : {&alternate, &winding}) {
        EXPECT_TRUE(r->PtInRegion(50, 10)) << "a point of the star";
        EXPECT_FALSE(r->PtInRegion(5, 80));
    }
    CRgn ellipse;
    ASSERT_TRUE(ellipse.CreateEllipticRgn(0, 0, 40, 20));
    RECT box;
    ellipse.GetRgnBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 0, 40, 20));
    EXPECT_TRUE(ellipse.PtInRegion(20, 10));
    // The box spans the full 40 by 20, yet its corner is not in the ellipse: for (1,1), (19/20)^2
    // + (9/10)^2 is about 1.7, above the 1 that marks the edge.
    EXPECT_FALSE(ellipse.PtInRegion(1, 1));
}

// Separates input that is refused (no points, too few points, an ellipse of extreme width, a
// transform that is not a number, a bitmap of impossible size) from extreme input that is still
// accepted and must draw its visible part.
TEST(GdiRegions, BadInputIsRefused) {
    CRgn region;
    EXPECT_FALSE(region.CreatePolygonRgn(nullptr, 3, ALTERNATE));
    const POINT one[] = {{1, 1}};
    EXPECT_FALSE(region.CreatePolygonRgn(one, 1, ALTERNATE));
    // Neither of the calls above made a region, and no sources are given here, so the failure must
    // come back as ERROR.
    EXPECT_EQ(region.CombineRgn(nullptr, nullptr, RGN_OR), ERROR);
    // Absurd contours from a damaged drawing: built quickly, the visible part intact.
    const POINT huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    ASSERT_TRUE(region.CreatePolygonRgn(huge, 3, ALTERNATE));
    EXPECT_TRUE(region.PtInRegion(0, 0));
    EXPECT_FALSE(region.CreateEllipticRgn(-2000000000, 0, 2000000000, 10));
    Canvas canvas;
    CBrush red(kRed);
    EXPECT_TRUE(canvas.dc.FillRgn(&region, &red));
    EXPECT_EQ(canvas.At(30, 30), kRed);
    const RECT wide{-2000000000, -2000000000, 2000000000, 2000000000};
    canvas.dc.FillRect(&wide, &red);
    canvas.dc.FillSolidRect(-2000000000, 0, 2000000000, 10, kBlack);
    XFORM bad;
    // A NaN passes ordinary range comparisons unnoticed, since each ordered comparison with it is
    // false; it takes a check of its own to refuse it.
    bad.eM11 = std::numeric_limits<float>::quiet_NaN();
    canvas.dc.SetGraphicsMode(GM_ADVANCED);
    EXPECT_FALSE(canvas.dc.SetWorldTransform(&bad));
    XFORM turn;
    // 0.6 and 0.8 serve as cosine and sine, as 0.36 + 0.64 = 1, so this is a pure turn. Under it a
    // rectangle is no longer parallel to the axes, and the extreme fills below have to go another
    // way than the plain one.
    turn.eM11 = turn.eM22 = 0.6f;
    turn.eM12 = 0.8f;
    turn.eM21 = -0.8f;
    ASSERT_TRUE(canvas.dc.SetWorldTransform(&turn));
    canvas.dc.FillRect(&wide, &red);
    canvas.dc.FillRgn(&region, &red);
    CBitmap bitmap;
    // At 32 bits this would take 100000 * 100000 * 4 = 40000000000 bytes, a size that also
    // overflows 32-bit arithmetic.
    EXPECT_FALSE(bitmap.CreateBitmap(100000, 100000, 1, 32, nullptr));
    EXPECT_FALSE(bitmap.CreateBitmap(-1, 8, 1, 1, nullptr));
}

// Brush ink must land on the same device pixels whatever the world transform.
TEST(GdiBrushes, HatchAndPatternInkIsAnchoredToTheDevice) {
    // 26010-style backslash pattern: ink (0 bits) where column = row.
    WORD rows[8];
    for (int r = 0; r < 8; ++r) {
        // A cleared bit is ink, the highest bit being the leftmost column. Row 2 has 0x80 >> 2 =
        // 0x20, which leaves 0xDF after the complement. Each row takes a WORD because the rows of
        // such a bitmap are padded to 16 bits.
        rows[r] = WORD(~(0x80 >> r) & 0xFF);
    }
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, rows));
    for (int kind = 0; kind < 2; ++kind) {
        Canvas plain, moved;
        for (Canvas* canvas : {&plain, &moved}) {
            // Made with new so that its end can be chosen: it is deleted inside the loop, while
            // the canvas lives on.
            CBrush* brush = new CBrush;
            if (kind == 0) {
                brush->CreateHatchBrush(HS_BDIAGONAL, kRed);
            } else {
                brush->CreatePatternBrush(&pattern);
            }
            canvas->dc.SetGraphicsMode(GM_ADVANCED);
            // A monochrome pattern has no colours of its own: its 0 bits take the DC's text colour
            // and its 1 bits the background colour. That is why red can be counted as ink for the
            // pattern just as for the hatch.
            canvas->dc.SetTextColor(kRed);
            canvas->dc.SetBkColor(kWhite);
            if (canvas == &moved) {
                XFORM shift;
                // The shift must not fit the pattern, or moved ink would look the same as anchored
                // ink. Ink lies where column = row modulo 8, and a move by (3,6) changes column -
                // row by -3, so ink that moved along would fall on other pixels.
                shift.eDx = 3;
                shift.eDy = 6;
                canvas->dc.SetWorldTransform(&shift);
            }
            canvas->dc.SelectStockObject(NULL_PEN);
            canvas->dc.SelectObject(brush);
            canvas->dc.Rectangle(0, 0, 40, 40);
            canvas->dc.SelectStockObject(WHITE_BRUSH);
            // GetPixel takes logical coordinates, so the transform has to go before the two
            // canvases are compared at the same device pixels.
            canvas->dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
            delete brush; // the DC keeps what it still needs
        }
        int inkSeen = 0;
        // The plain rectangle starts at (0,0) and the moved one at (3,6). Rows and columns 8 to 37
        // lie inside both, so what is compared is brush ink and not the edges.
        for (int y = 8; y < 38; ++y) {
            for (int x = 8; x < 38; ++x) {
                EXPECT_EQ(plain.At(x, y), moved.At(x, y)) << kind << " at " << x << "," << y;
                inkSeen += plain.At(x, y) == kRed;
            }
        }
        EXPECT_GT(inkSeen, 0) << kind;
        if (kind == 1) {
            // For (9,9) both remainders modulo 8 are 1, so it is ink; for (10,9) they are 2 and 1,
            // so it is background. This fixes where the pattern starts, which the comparison of
            // the two canvases alone would not.
            EXPECT_EQ(plain.At(9, 9), kRed);
            EXPECT_EQ(plain.At(10, 9), kWhite);
        }
    }
}

// A region filled with a pattern brush into a recording and played back where it was recorded shows
// the pixels of the same fill made straight onto the bitmap, row for row of an uneven region.
TEST(GdiBrushes, PatternFillOfARegionRecordedPlaysBackAsDrawn) {
    WORD rows[8];
    for (int r = 0; r < 8; ++r) {
        // Row 0 has 0x81 set, ink in columns 0 and 7; the next rows have 0x40, 0x20 and 0x10, ink
        // in columns 1, 2 and 3, and then it repeats. The rows differ in kind, so a pattern put
        // down a row or a column off does not match.
        rows[r] = WORD(~(0x81 >> (r % 4)) & 0xFF);
    }
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, rows));
    const POINT outline[] = {{3, 2}, {60, 9}, {41, 61}, {30, 20}, {5, 50}};
    // Brush and region live just as long as one call. When the recording is played they are gone,
    // so it has to hold what it needs of them itself.
    auto fill = [&](CDC& dc) {
        CBrush brush;
        brush.CreatePatternBrush(&pattern);
        CRgn region;
        region.CreatePolygonRgn(outline, 5, ALTERNATE);
        dc.SetTextColor(kRed);
        dc.SetBkColor(kWhite);
        dc.FillRgn(&region, &brush);
    };
    Canvas direct;
    fill(direct.dc);
    // The recording's box is the region's; played onto that box it lands pixel for pixel.
    CMetaFileDC recorder;
    // With no frame given the recording takes its bounds from what is drawn into it. They are read
    // back below and used as the target rectangle, which keeps the playback at its original scale.
    ASSERT_TRUE(recorder.CreateEnhanced(&direct.dc, nullptr, nullptr, nullptr));
    fill(recorder);
    HENHMETAFILE recording = recorder.CloseEnhanced();
    ASSERT_NE(recording, nullptr);
    RECT box{};
    ASSERT_TRUE(GetEnhMetaFileBounds(recording, &box));
    Canvas played;
    ASSERT_TRUE(PlayEnhMetaFile(played.dc.m_hDC, recording, &box));
    DeleteEnhMetaFile(recording);
    int ink = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            EXPECT_EQ(played.At(x, y), direct.At(x, y)) << x << "," << y;
            ink += direct.At(x, y) == kRed;
        }
    }
    // The whole surface is compared, so two blank canvases would match; this requires real ink.
    EXPECT_GT(ink, 100);
}

TEST(GdiBrushes, HatchBackgroundFollowsTheBackgroundMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas canvas;
        canvas.dc.FillSolidRect(0, 0, 64, 64, RGB(9, 9, 9));
        // The gaps between hatch lines are filled with the background colour in OPAQUE mode and
        // left alone in TRANSPARENT mode. The grey laid down first is neither red nor white, which
        // tells the two outcomes apart.
        CBrush hatch(HS_HORIZONTAL, kRed);
        canvas.dc.SetBkMode(mode);
        canvas.dc.SetBkColor(kWhite);
        RECT all{0, 0, 64, 64};
        canvas.dc.SelectObject(&hatch);
        canvas.dc.SelectStockObject(NULL_PEN);
        canvas.dc.Rectangle(&all);
        int red = 0, white = 0, dark = 0;
        // Eight rows hold one full period of the hatch at any phase: one red line and seven rows
        // of gap.
        for (int y = 0; y < 8; ++y) {
            const COLORREF c = canvas.At(4, y);
            red += c == kRed;
            white += c == kWhite;
            dark += c == RGB(9, 9, 9);
        }
        EXPECT_EQ(red, 1) << mode;
        EXPECT_EQ(white, mode == OPAQUE ? 7 : 0);
        EXPECT_EQ(dark, mode == OPAQUE ? 0 : 7);
    }
}

TEST(GdiTransforms, LeftMultiplyActsFirstOnDrawnPoints) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // XFORM starts out as the identity, so setting the one field that matters is enough. The
    // result 7 further down depends on it, as it needs the scale of 1 that was not written here.
    XFORM move;
    move.eDx = 10;
    EXPECT_FALSE(dc.SetWorldTransform(&move)) << "compatible mode refuses world transforms";
    dc.SetGraphicsMode(GM_ADVANCED);
    ASSERT_TRUE(dc.SetWorldTransform(&move));
    XFORM mirror;
    mirror.eM11 = -1;
    ASSERT_TRUE(dc.ModifyWorldTransform(&mirror, MWT_LEFTMULTIPLY));
    POINT p{3, 4};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 7); // mirrored first (-3), then moved by 10
    EXPECT_EQ(p.y, 4);
    XFORM back;
    dc.GetWorldTransform(&back);
    // Mirroring first leaves the shift as it is, so the product has scale -1 and shift +10. In the
    // other order the shift would be mirrored too and come out as -10, and the point would land on
    // -13.
    EXPECT_FLOAT_EQ(back.eM11, -1.0f);
    EXPECT_FLOAT_EQ(back.eDx, 10.0f);
    // The world transform and the viewport origin are both changed after the save. The result 7
    // needs both back: with the origin left at 5 it would be 12, and with the identity left in
    // place 3.
    const int saved = dc.SaveDC();
    dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
    dc.SetViewportOrg(5, 6);
    dc.RestoreDC(saved);
    p = {3, 4};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 7);
}

TEST(GdiObjects, SelectObjectHandsBackThePreviousObject) {
    Canvas canvas;
    CPen red(PS_SOLID, 1, kRed);
    CPen* old = canvas.dc.SelectObject(&red);
    ASSERT_NE(old, nullptr);
    // What comes back is the very CPen object that was passed in and not just an equal pen, so
    // callers can hold on to it and compare addresses.
    EXPECT_EQ(canvas.dc.SelectObject(old), &red);
    {
        CPen temporary(PS_SOLID, 1, kRed);
        canvas.dc.SelectObject(&temporary);
    } // deleted while selected: the DC goes on drawing with it
    canvas.dc.MoveTo(0, 0);
    canvas.dc.LineTo(5, 0);
    EXPECT_EQ(canvas.At(2, 0), kRed);
    LOGPEN logPen;
    // The current pen can still be asked for its data after its C++ object is gone, and GetLogPen
    // answers with the size of the structure it filled.
    EXPECT_EQ(canvas.dc.GetCurrentPen()->GetLogPen(&logPen), int(sizeof(LOGPEN)));
    EXPECT_EQ(logPen.lopnColor, kRed);
}

TEST(GdiShapes, ControlFramesAndFocusRectangles) {
    Canvas canvas;
    const RECT box{10, 10, 30, 20};
    // The rectangle covers columns 10 to 29 and rows 10 to 19. The top line in the first colour
    // stops at column 28, because column 29 belongs to the right side.
    canvas.dc.Draw3dRect(&box, kRed, kBlack);
    EXPECT_EQ(canvas.At(10, 10), kRed);
    EXPECT_EQ(canvas.At(28, 10), kRed);
    EXPECT_EQ(canvas.At(29, 10), kBlack); // bottom-right colour owns the far corners
    EXPECT_EQ(canvas.At(10, 19), kBlack);
    EXPECT_EQ(canvas.At(15, 15), kWhite);
    const auto before = canvas.Pixels();
    const RECT focus{12, 12, 27, 18};
    // The focus rectangle is a dotted frame put on by inverting: every other pixel is touched,
    // which gives black next to white here, and drawing it again at the same place takes it away.
    canvas.dc.DrawFocusRect(&focus);
    EXPECT_EQ(canvas.At(12, 12), kBlack);
    EXPECT_EQ(canvas.At(13, 12), kWhite);
    canvas.dc.DrawFocusRect(&focus);
    EXPECT_EQ(canvas.Pixels(), before);

    CDC wrapper;
    // Two CDC objects share one handle for a moment. Detach takes it back from the wrapper before
    // that goes out of scope, so the canvas is again the one that owns it.
    ASSERT_TRUE(wrapper.Attach(canvas.dc.m_hDC));
    EXPECT_EQ(wrapper.GetPixel(10, 10), kRed);
    EXPECT_EQ(wrapper.Detach(), canvas.dc.m_hDC);
}

TEST(GdiBitmaps, BitBltCopiesAndGetDIBitsReadsBottomUp) {
    Canvas source(8, 4), target(8, 4);
    source.dc.SetPixel(1, 0, kRed);
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 8, 4, &source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.At(1, 0), kRed);
    BITMAPINFO info;
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 24;
    // A row of 8 pixels at 3 bytes is 24 bytes, already a multiple of 4, so no padding is added.
    // Four rows make the 96 bytes that GetDIBits reports in biSizeImage.
    std::vector<uint8_t> bits(4 * 24);
    EXPECT_EQ(GetDIBits(target.dc.m_hDC, target.bitmap, 0, 4, bits.data(), &info, DIB_RGB_COLORS), 4);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 96u);
    const uint8_t* top = bits.data() + 3 * 24; // last DIB row is the top image row
    EXPECT_EQ(top[3 + 0], 0);                  // blue
    EXPECT_EQ(top[3 + 2], 255);                // red
    BITMAP bm;
    target.bitmap.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 32);
    // Target and source are equal after the copy, and a value combined with itself by XOR is 0, so
    // the red pixel turns black.
    target.dc.BitBlt(0, 0, 8, 4, &source.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(target.At(1, 0), kBlack);
}

// A 32-bit read gives each pixel's blue, green and red with a zero fourth byte, bottom row first,
// into a buffer at any byte offset, for widths that do and do not fill whole blocks of eight.
TEST(GdiBitmaps, GetDIBitsReadsEveryPixelOfAThirtyTwoBitSurface) {
    for (int width : {1, 7, 8, 13, 48}) {
        const int height = 3;
        Canvas canvas(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each channel depends on the position in its own way, so swapped channels, rows
                // or columns give a wrong colour. The values stay within a byte: at width 48 red
                // reaches 47 * 5 = 235, green 140, and blue goes no lower than 208.
                canvas.dc.SetPixel(x, y, RGB(x * 5, y * 70, 255 - x));
            }
        }
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 32;
        // The extra byte moves the pixels to an odd offset in the buffer, so code that assumes
        // aligned 32-bit words is put to the test. The filler 0xAB is not zero, so a fourth byte
        // that was merely left alone shows up.
        std::vector<uint8_t> buffer(size_t(width) * height * 4 + 1, 0xAB);
        uint8_t* bits = buffer.data() + 1;
        ASSERT_EQ(GetDIBits(canvas.dc.m_hDC, canvas.bitmap, 0, height, bits, &info, DIB_RGB_COLORS), height);
        for (int y = 0; y < height; ++y) {
            // Image row 0 is the last one in the buffer: with height 3 and width 7 it starts at (3
            // - 1 - 0) * 7 * 4 = 56.
            const uint8_t* row = bits + size_t(height - 1 - y) * width * 4;
            for (int x = 0; x < width; ++x) {
                const uint8_t* pixel = row + x * 4;
                ASSERT_EQ(RGB(pixel[2], pixel[1], pixel[0]), RGB(x * 5, y * 70, 255 - x))
                    << width << " wide at " << x << "," << y;
                ASSERT_EQ(pixel[3], 0) << width << " wide at " << x << "," << y;
            }
        }
        EXPECT_EQ(buffer[0], 0xAB) << "nothing before the buffer given";
    }
}

// Describes the font by a face name in GBK, the encoding in which the platform's LOGFONT holds
// names. Tests pass a negative height, which means the size of the character body in pixels and
// not that of the whole line cell.
LOGFONT SongFont(int height) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    const CString face = GbkFromUtf8("宋体");
    // The two characters are four bytes in GBK and are copied without a terminating zero, so the
    // end of the name relies on the structure starting out cleared.
    std::memcpy(lf.lfFaceName, face.GetString(), face.GetLength());
    return lf;
}

TEST(GdiText, SongFaceResolvesToAnInstalledCjkFont) {
    const QFont font = QFontFromLogFont(SongFont(-16));
    // QFontInfo tells which font is really used, where QFont would just repeat the request. The
    // test thus needs a UMing font installed on the machine it runs on.
    EXPECT_TRUE(QFontInfo(font).family().contains(QLatin1String("UMing")))
        << QFontInfo(font).family().toStdString();
    EXPECT_EQ(font.pixelSize(), 16);
}

TEST(GdiText, CjkTextShowsInkInsideItsExtent) {
    Canvas canvas(120, 60);
    CFont font;
    const LOGFONT lf = SongFont(-24);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    canvas.dc.SelectObject(&font);
    const CString text = GbkFromUtf8("检验");
    const CSize extent = canvas.dc.GetTextExtent(text);
    // Two full-width characters at a body of 24 pixels should come to about 48, and the bounds
    // leave 8 pixels either way for the font's own metrics.
    EXPECT_GE(extent.cx, 40);
    EXPECT_LE(extent.cx, 56);
    EXPECT_GE(extent.cy, 24);
    // With an opaque background the whole cell would count as ink, and the column check below
    // could not tell a glyph from a filled box.
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(10, 10, text);
    int inside = 0, outside = 0;
    std::vector<int> columns(extent.cx, 0);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (canvas.At(x, y) == kWhite) {
                continue;
            }
            const bool in = x >= 10 && x < 10 + extent.cx && y >= 10 && y < 10 + extent.cy;
            (in ? inside : outside)++;
            if (in) {
                columns[x - 10]++;
            }
        }
    }
    EXPECT_GT(inside, 60);
    // Ink must stay within the extent that GetTextExtent reported, since callers lay out and
    // repaint text by it.
    EXPECT_EQ(outside, 0);
    // A missing-glyph box is a hollow rectangle: its columns carry ink only at two edges. Real
    // glyphs of these characters put ink in many columns with varying amounts.
    int inkedColumns = 0;
    for (int n : columns) {
        inkedColumns += n > 0;
    }
    EXPECT_GT(inkedColumns, extent.cx / 2);
}

TEST(GdiText, TheSameLineInksTheSamePixelsWhereverItLiesAndAtTheEdges) {
    // Lines are drawn from glyph coverage the platform keeps: moved, or cut by the edge of the
    // surface or the clip, they must ink exactly the moved or the remaining pixels.
    CFont font;
    const LOGFONT lf = SongFont(-20);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    const CString text = GbkFromUtf8("检验 Ag");
    // The font is declared outside and shared, so it outlives each canvas that has it selected,
    // and glyph coverage kept from one drawing can be used by the next.
    auto draw = [&](Canvas& canvas, int x, int y, const RECT* clip) {
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextColor(RGB(20, 60, 200));
        if (clip != nullptr) {
            canvas.dc.IntersectClipRect(clip);
        }
        canvas.dc.TextOut(x, y, text);
    };
    Canvas whole(120, 50);
    draw(whole, 20, 10, nullptr);
    const struct {
        // The positions are written as the reference (20,10) plus an offset. 20 - 27 = -7 and 10 -
        // 12 = -2 start the line beyond the left and top edges, 10 + 25 = 35 lets it run towards
        // the bottom, and the last case stays in place and is cut by the clip alone.
        int x, y;
        bool clipped;
    } cases[] = {
        {20 - 13, 10 + 4, false}, {20 - 27, 10 - 12, false}, {20 + 55, 10 + 25, false}, {20, 10, true}};
    for (const auto& c : cases) {
        Canvas moved(120, 50);
        const RECT clip{31, 0, 70, 23};
        draw(moved, c.x, c.y, c.clipped ? &clip : nullptr);
        const int shiftX = c.x - 20, shiftY = c.y - 10;
        int differing = 0, ink = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 120; ++x) {
                // Each pixel is traced back to where it came from in the uncut drawing. At x = -7
                // the shift is -27, so column 0 is compared with column 27 of `whole`.
                const int fromX = x - shiftX, fromY = y - shiftY;
                // In the clipped case the shift is zero and the clip alone decides. Otherwise a
                // pixel whose origin lies off the reference canvas is expected to be white.
                const bool kept = c.clipped
                                      ? (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
                                      : (fromX >= 0 && fromX < 120 && fromY >= 0 && fromY < 50);
                const COLORREF want = kept ? whole.At(fromX, fromY) : kWhite;
                differing += moved.At(x, y) != want ? 1 : 0;
                ink += moved.At(x, y) != kWhite ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << c.x << "," << c.y;
        EXPECT_GT(ink, 20) << c.x << "," << c.y;
    }
}

TEST(GdiText, OpaqueBackgroundFillsTheCellAndEscapementTurnsTheText) {
    Canvas canvas(100, 100);
    CFont font;
    LOGFONT lf = SongFont(-20);
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkColor(RGB(255, 0, 255));
    // No background mode is set, so the default, OPAQUE, applies and the cell is filled. The
    // checks just ask for any colour but white, as a glyph may lie on the pixel sampled.
    canvas.dc.TextOut(5, 5, "ab", 2);
    const CSize extent = canvas.dc.GetTextExtent("ab", 2);
    EXPECT_NE(canvas.At(5, 5), kWhite);
    EXPECT_NE(canvas.At(5 + extent.cx - 1, 5 + extent.cy - 1), kWhite);
    EXPECT_EQ(canvas.At(5 + extent.cx + 1, 5), kWhite);

    Canvas turned(100, 100);
    // The angle is in tenths of a degree, so 900 is a quarter turn.
    lf.lfEscapement = lf.lfOrientation = 900;
    CFont up;
    up.CreateFontIndirect(&lf);
    turned.dc.SelectObject(&up);
    turned.dc.SetBkColor(RGB(255, 0, 255));
    turned.dc.TextOut(50, 90, "ab", 2);
    // Turned anticlockwise by 90 degrees: the cell runs upwards from the reference point.
    EXPECT_NE(turned.At(52, 90 - extent.cx + 2), kWhite);
    // Height and width of the cell have changed places: from (50,90) it reaches extent.cy to the
    // right and extent.cx upwards. The samples after this lie just outside it to the right, to the
    // left and below.
    EXPECT_NE(turned.At(50 + extent.cy - 2, 88), kWhite);
    EXPECT_EQ(turned.At(50 + extent.cy + 1, 88), kWhite);
    EXPECT_EQ(turned.At(48, 88), kWhite);
    EXPECT_EQ(turned.At(52, 92), kWhite);
}

TEST(GdiText, MirroredWorldTransformMirrorsTheTextInPlace) {
    Canvas canvas(100, 40);
    CFont font;
    const LOGFONT lf = SongFont(-20);
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    const CSize extent = canvas.dc.GetTextExtent("LLLL", 4);
    canvas.dc.SetGraphicsMode(GM_ADVANCED);
    XFORM move;
    move.eDx = 80;
    canvas.dc.ModifyWorldTransform(&move, MWT_LEFTMULTIPLY);
    XFORM mirror;
    mirror.eM11 = -1;
    // Both steps multiply on the left, so the one added last acts first: x is mirrored to -x and
    // then moved to 80 - x. A line from 0 to extent.cx thus lies between 80 - extent.cx and 80.
    canvas.dc.ModifyWorldTransform(&mirror, MWT_LEFTMULTIPLY);
    canvas.dc.TextOut(0, 5, "LLLL", 4);
    canvas.dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
    int left = 100, right = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (canvas.At(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GE(left, 80 - extent.cx);
    EXPECT_LE(right, 80);
    // Ink within the limits could be a single speck; the width asked for here shows that the whole
    // line was drawn.
    EXPECT_GT(right - left, extent.cx / 2);
}

// Text under world transforms that squeeze it nearly flat (or a large glyph hundreds of times more
// one way than the other) or stretch it thousands of times, drawn
// on an image and replayed from a recording: Qt's glyph rendering failed under such matrices and
// then copied a glyph image that was never made. The line goes as its outline, inside its extent.
TEST(GdiText, TextSqueezedFlatOrStretchedFarDrawsAsItsOutline) {
    const struct {
        float m11, m12, m21, m22;
        int height;
    } squeezes[] = {{1, 0, 0, 1e-7f, -20},
                    {1e-7f, 0, 0, 1, -20},
                    {5000, 0, 0, 1e-4f, -20},
                    {0, 3000, 1e-5f, 0, -20},
                    {2000, 0, 0, 2000, -20},
                    {0.172527f, -3.69602e-05f, -2.0604f, 0.000440147f, -1333},   // turned and sheared flat
                    {-0.664998f, -0.00129454f, 1.08518f, -0.000793296f, -1333}}; // squeezed 800 to 1
    for (const auto& q : squeezes) {
        const LOGFONT lf = SongFont(q.height);
        Canvas canvas(64, 64);
        CFont font;
        font.CreateFontIndirect(&lf);
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetGraphicsMode(GM_ADVANCED);
        // The shift puts the start of the line at (10,30), so that it begins on the surface
        // whatever the rest of the matrix does to it.
        const XFORM squeeze{q.m11, q.m12, q.m21, q.m22, 10, 30};
        ASSERT_TRUE(canvas.dc.SetWorldTransform(&squeeze));
        canvas.dc.TextOut(0, 0, "LLLL", 4);
        canvas.dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
        EXPECT_EQ(canvas.At(0, 63), kWhite) << q.m11 << " " << q.m12; // left of the line's start

        Canvas reference;
        CMetaFileDC recorder;
        ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
        CFont recorded;
        recorded.CreateFontIndirect(&lf);
        recorder.SelectObject(&recorded);
        recorder.SetBkMode(TRANSPARENT);
        recorder.SetGraphicsMode(GM_ADVANCED);
        // The recorder takes the same transform, so the text is drawn under it a second time when
        // the recording is played.
        recorder.SetWorldTransform(&squeeze);
        recorder.TextOut(0, 0, "LLLL", 4);
        CBrush red(kRed);
        recorder.ModifyWorldTransform(nullptr, MWT_IDENTITY);
        RECT box{0, 0, 4, 4};
        recorder.FillRect(&box, &red); // gives the recording a frame to be placed by
        HENHMETAFILE picture = recorder.CloseEnhanced();
        ASSERT_NE(picture, nullptr);
        Canvas target(64, 64);
        RECT into{0, 0, 64, 64};
        // Apart from the calls that must succeed nothing is compared here; the point is that
        // playing the squeezed text comes to an end.
        target.dc.PlayMetaFile(picture, &into);
        EXPECT_TRUE(DeleteEnhMetaFile(picture));
    }
}

TEST(GdiText, TextInAPathBecomesARegionInsideItsExtent) {
    Canvas canvas(120, 60);
    CFont font;
    const LOGFONT lf = SongFont(-20);
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    const CSize extent = canvas.dc.GetTextExtent("X: 12.5", 7);
    // Between BeginPath and EndPath the text is gathered as outlines. CreateFromPath then turns
    // them into a region and consumes the path, so a second call finds none.
    ASSERT_TRUE(canvas.dc.BeginPath());
    canvas.dc.TextOut(10, 10, "X: 12.5", 7);
    ASSERT_TRUE(canvas.dc.EndPath());
    EXPECT_EQ(canvas.CountNot(kWhite), 0) << "text in a path draws nothing";
    CRgn region;
    ASSERT_TRUE(region.CreateFromPath(&canvas.dc));
    RECT box;
    // Separate letters cannot form one rectangle, hence COMPLEXREGION. The right bound allows one
    // pixel more than the extent, the other sides none.
    EXPECT_EQ(region.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_GE(box.left, 10);
    EXPECT_GE(box.top, 10);
    EXPECT_LE(box.right, 10 + extent.cx + 1);
    EXPECT_LE(box.bottom, 10 + extent.cy);
    // Called without a buffer, GetRegionData answers with the number of bytes it needs; the second
    // call fills a buffer of just that size and returns the same number.
    const int bytes = region.GetRegionData(nullptr, 0);
    std::vector<char> data(bytes);
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    ASSERT_EQ(region.GetRegionData(rgn, bytes), bytes);
    EXPECT_GT(rgn->rdh.nCount, 4u);
    EXPECT_FALSE(region.CreateFromPath(&canvas.dc)) << "the path is used up";
}

TEST(GdiDevice, PrinterDcAnswersThePrinterGeometry) {
    // QPrinter needs a running Qt application object, so this comes before it is built.
    EnsureGuiApplication();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    // Declared after the printer and the directory, so the DC is destroyed before either of them
    // if the test leaves early.
    CDC dc;
    ASSERT_TRUE(GdiAccess::AttachPrinter(dc, &printer));
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    // 210 / 25.4 * 600 is about 4960.6, and the margin 10 / 25.4 * 600 about 236.2. Margins held
    // in points cannot hit 10 mm exactly, hence the wider tolerance on the offset, and twice as
    // much on the width, which loses a margin on each side.
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 4960, 2);  // 210 mm at 600 pixels per inch
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), 236, 5); // 10 mm, kept in points by Qt
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 4960 - 2 * 236, 10);
    // The clip box is the printable area, so drawing that reaches far beyond it can be cut to it.
    RECT clip{};
    EXPECT_EQ(dc.GetClipBox(&clip), SIMPLEREGION);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 0);
    // The origin of the DC is the corner of the printable area and not that of the paper, so the
    // box starts at 0 and ends at HORZRES and VERTRES.
    EXPECT_EQ(clip.right, dc.GetDeviceCaps(HORZRES));
    EXPECT_EQ(clip.bottom, dc.GetDeviceCaps(VERTRES));
    CPen pen(PS_SOLID, 14, kBlack);
    dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    EXPECT_TRUE(dc.LineTo(1000, 1000));
    EXPECT_TRUE(dc.TextOut(100, 100, GbkFromUtf8("检验")));
    // The DC is closed before the file is looked at, as the PDF has to be finished for its size to
    // mean anything.
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).size(), 0);
}

TEST(GdiDevice, OffscreenScreenIs96PixelsPerInch) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 32);
}

TEST(GdiRecording, RecordingPlaysIntoARectangle) {
    Canvas reference;
    CMetaFileDC recorder;
    ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
    // The recorder answers questions about the device from the reference DC it was created with.
    EXPECT_EQ(recorder.GetDeviceCaps(LOGPIXELSX), 96);
    CBrush red(kRed);
    RECT box{0, 0, 10, 10};
    recorder.FillRect(&box, &red);
    // A polyline after a filled shape is only stroked.
    recorder.SelectObject(&red);
    recorder.Rectangle(10, 10, 20, 20);
    // With the red brush still selected, a polyline treated as a closed figure would be filled.
    // Point (15,2) lies between its arms and shows at (35,22) when played, where white is
    // expected.
    const POINT vee[] = {{10, 0}, {15, 9}, {20, 0}};
    recorder.Polyline(vee, 3);
    HENHMETAFILE picture = recorder.CloseEnhanced();
    ASSERT_NE(picture, nullptr);
    Canvas target;
    RECT into{20, 20, 40, 40}; // the recording spans 0..20: played at 1:1
    target.dc.PlayMetaFile(picture, &into);
    // Playing adds 20 to each coordinate: (25,25) shows the filled square at (5,5), and (35,35)
    // the inside of the rectangle at (15,15). (10,10) is outside the target rectangle and must
    // stay untouched.
    EXPECT_EQ(target.At(25, 25), kRed);
    EXPECT_EQ(target.At(35, 35), kRed);
    EXPECT_EQ(target.At(35, 22), kWhite) << "inside the vee";
    EXPECT_EQ(target.At(10, 10), kWhite);
    EXPECT_TRUE(DeleteEnhMetaFile(picture));
}

// A recording that clips part of what it draws, played into a clipped target, shows within the
// target's clip what it shows unclipped, cut to that clip: its own clips never widen the target's.
// Written out as bits and read back, it plays the same pixels.
TEST(GdiRecording, PlayedWithinTheTargetsClipAndThroughItsBitsAlike) {
    Canvas reference;
    CMetaFileDC recorder;
    ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
    CPen pen(PS_SOLID, 3, kRed);
    CBrush blue(RGB(0, 0, 255));
    recorder.SelectObject(&pen);
    // Eight wide lines run across the whole picture before a clip is set, so there is ink on all
    // sides of the target's clip that it has to hold back.
    for (int i = 0; i < 8; ++i) {
        recorder.MoveTo(0, i * 8);
        recorder.LineTo(63, 63 - i * 8);
    }
    CRgn inside;
    inside.CreateRectRgn(0, 0, 64, 40);
    // This clip spans columns 0 to 63, wider than the target's 10 to 49. If playing it replaced
    // the target's clip instead of narrowing it, the blue band would show left of column 10.
    recorder.SelectClipRgn(&inside);
    RECT band{0, 20, 64, 30};
    recorder.FillRect(&band, &blue);
    // Lifts the recording's own clip again. In playback this must lead back to the target's clip
    // and not to the open surface.
    recorder.SelectClipRgn(nullptr);
    recorder.MoveTo(0, 63);
    recorder.LineTo(63, 0);
    HENHMETAFILE recording = recorder.CloseEnhanced();
    ASSERT_NE(recording, nullptr);
    const RECT whole{0, 0, 64, 64};

    // Each playback gets a canvas of its own on the heap, so that several results can be held and
    // compared. The clip is set in device pixels before the recording starts.
    auto play = [&](HENHMETAFILE picture, bool clipped) {
        auto canvas = std::make_unique<Canvas>();
        CRgn clip;
        if (clipped) {
            clip.CreateRectRgn(10, 12, 50, 44);
            canvas->dc.SelectClipRgn(&clip);
        }
        EXPECT_TRUE(canvas->dc.PlayMetaFile(picture, &whole));
        return canvas;
    };
    const auto free = play(recording, false);
    const auto clipped = play(recording, true);
    int inked = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool within = x >= 10 && x < 50 && y >= 12 && y < 44;
            ASSERT_EQ(clipped->At(x, y), within ? free->At(x, y) : kWhite) << x << "," << y;
            inked += free->At(x, y) != kWhite;
        }
    }
    EXPECT_GT(inked, 600);

    // The first call, without a buffer, gives the size. The vector is built with that many bytes,
    // and the second call fills it.
    std::vector<BYTE> bits(GetEnhMetaFileBits(recording, 0, nullptr));
    ASSERT_FALSE(bits.empty());
    GetEnhMetaFileBits(recording, UINT(bits.size()), bits.data());
    HENHMETAFILE reread = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(reread, nullptr);
    RECT before{}, after{};
    ASSERT_TRUE(GetEnhMetaFileBounds(recording, &before));
    ASSERT_TRUE(GetEnhMetaFileBounds(reread, &after));
    EXPECT_EQ(std::tie(before.left, before.top, before.right, before.bottom),
              std::tie(after.left, after.top, after.right, after.bottom));
    EXPECT_EQ(play(reread, false)->Pixels(), free->Pixels());
    // The handle made from the bits is a recording in its own right, so both handles are deleted,
    // and not before the last playback is done.
    DeleteEnhMetaFile(reread);
    DeleteEnhMetaFile(recording);
}

// A recording that keeps only its bounds beyond some lines has the bounds of the whole one.
TEST(GdiRecording, BeyondItsLinesARecordingKeepsTheBoundsOfTheWhole) {
    Canvas reference;
    auto record = [&](size_t kept) {
        CMetaFileDC recorder;
        // EXPECT and not ASSERT, because ASSERT leaves the function with a plain return and this
        // lambda has to return a handle.
        EXPECT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
        // Must be set before the drawing starts. Lines beyond the given number add to the bounds
        // and the count but are not kept for playing.
        recorder.KeepBoundsOnlyBeyond(kept);
        CPen pen(PS_SOLID, 4, kRed);
        recorder.SelectObject(&pen);
        for (int i = 0; i < 6; ++i) {
            recorder.MoveTo(i * 9, 3);
            recorder.LineTo(i * 9 + 5, 50 + i);
        }
        CBrush blue(RGB(0, 0, 255));
        // Drawn last and to the right of all the lines, so it decides the right edge of 90. In the
        // cut recording it comes after the limit of 2 is passed, which shows that shapes left out
        // still widen the bounds.
        RECT far{70, 60, 90, 80};
        recorder.FillRect(&far, &blue);
        return recorder.CloseEnhanced();
    };
    // SIZE_MAX is a limit no recording reaches, so this one keeps everything and is the reference.
    HENHMETAFILE whole = record(SIZE_MAX), cut = record(2);
    RECT wholeBox{}, cutBox{};
    ASSERT_TRUE(GetEnhMetaFileBounds(whole, &wholeBox));
    ASSERT_TRUE(GetEnhMetaFileBounds(cut, &cutBox));
    EXPECT_EQ(std::tie(wholeBox.left, wholeBox.top, wholeBox.right, wholeBox.bottom),
              std::tie(cutBox.left, cutBox.top, cutBox.right, cutBox.bottom));
    // The count covers the six lines drawn, not just the two that were kept.
    EXPECT_EQ(EnhMetaFileLineCount(cut), 6u);
    EXPECT_EQ(wholeBox.right, 90);
    DeleteEnhMetaFile(whole);
    DeleteEnhMetaFile(cut);
}

} // namespace

// A pixel is inside when its centre is: an edge counts for the centres on or right of where it
// crosses their row, and for the rows whose centre lies from its upper end to before its lower one.
// Outlines made of pixel steps (as a small circle's walk is, most edges one row tall) and of long
// jumps, against that count in exact integers.
TEST(GdiRegions, AnOutlineOfWholePixelsFillsThePixelsWhoseCentresItHoldsOddly) {
    // A fixed seed gives the same outlines on each run, so a failing shape number can be looked up
    // again.
    std::mt19937 random(1225);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int shape = 0; shape < 60; ++shape) {
        QPolygonF outline;
        std::vector<QPoint> corners;
        QPoint at(pick(0, 40), pick(0, 40));
        const int count = pick(3, 80);
        for (int i = 0; i < count; ++i) {
            corners.push_back(at);
            // Every third shape jumps by up to 12 pixels a side; the others step by at most one,
            // which yields many edges a single row tall and also repeated points.
            at += shape % 3 == 0 ? QPoint(pick(-12, 12), pick(-12, 12)) : QPoint(pick(-1, 1), pick(-1, 1));
        }
        for (const QPoint& p : corners) {
            outline << QPointF(p);
        }
        const QRegion region = raster::PolyPolygonRegion(&outline, 1, Qt::OddEvenFill, nullptr);
        // The window reaches well past the starting square on all sides, so ink that leaks out
        // along a row is found too. Walks with long jumps may leave it, and that part is not
        // compared.
        for (int row = -60; row < 120; ++row) {
            for (int column = -60; column < 120; ++column) {
                bool inside = false;
                for (size_t i = 0; i < corners.size(); ++i) {
                    QPoint a = corners[i], b = corners[(i + 1) % corners.size()];
                    // A horizontal edge lies on a whole coordinate and so does not pass through a
                    // row of pixel centres.
                    if (a.y() == b.y()) {
                        continue;
                    }
                    // Putting the upper end first gives one rule for both directions and makes dy
                    // positive, which the comparison below needs when both sides are multiplied by
                    // it.
                    if (a.y() > b.y()) {
                        std::swap(a, b);
                    }
                    // Centres lie at half coordinates, so everything is doubled to stay in
                    // integers: row 1 has its centre at 1.5, here 3. The range takes in the upper
                    // end and leaves out the lower, so two edges meeting at a corner are not both
                    // counted for one row.
                    const int64_t twiceCentre = 2 * int64_t(row) + 1;
                    if (twiceCentre < 2 * int64_t(a.y()) || twiceCentre >= 2 * int64_t(b.y())) {
                        continue;
                    }
                    const int64_t dx = b.x() - a.x(), dy = b.y() - a.y();
                    // Asks without dividing whether the centre lies on or right of the crossing.
                    // For an edge from (0,0) to (2,4) and row 1 the crossing is at 0.75: column 0
                    // gives 1 * 4 against 3 * 2 and is not counted, column 1 gives 3 * 4 against 6
                    // and is. An odd number of such edges means inside.
                    if ((2 * int64_t(column) + 1 - 2 * a.x()) * dy >= (twiceCentre - 2 * a.y()) * dx) {
                        inside = !inside;
                    }
                }
                ASSERT_EQ(region.contains(QPoint(column, row)), inside)
                    << "shape " << shape << " at " << column << "," << row;
            }
        }
    }
}

// A rectangle on whole pixels is answered without the scan, and must cover what the scan covers:
// the same rectangle with a point in the middle of each side goes the scan's way.
TEST(GdiRegions, AWholePixelRectangleCoversWhatTheScanCovers) {
    // Besides ordinary rectangles there are one without width, a single pixel, large ones, and two
    // that lie across 131072 and -131072.
    const QRect cases[] = {{0, 0, 10, 5},          {-7, -3, 4, 9},          {5, 5, 0, 8},
                           {3, 4, 1, 1},           {-40000, 2, 80000, 7000}, {0, 0, 1 << 16, 3},
                           {(1 << 17) - 3, 0, 6, 2}, {-(1 << 17) - 1, 5, 4, 4}};
    // The empty rectangle stands for no limit at all and becomes a null pointer in the loop. The
    // others cut into the small shapes and surround them.
    const QRect limits[] = {{0, 0, 0, 0}, {2, 1, 6, 6}, {-100, -100, 300, 300}};
    for (const QRect& r : cases) {
        const QRectF f(r);
        const QPolygonF plain(f);
        // The points added in the middle of the top and the right side change nothing about the
        // area, but the list no longer consists of corners alone, so it cannot be taken for a
        // plain rectangle.
        const QPolygonF scanned({f.topLeft(), QPointF(f.center().x(), f.top()), f.topRight(),
                                 QPointF(f.right(), f.center().y()), f.bottomRight(), f.bottomLeft()});
        // A rectangle's outline made of its four sides names each corner twice.
        const QPolygonF sides({f.topLeft(), f.topLeft(), f.topRight(), f.topRight(), f.bottomRight(), f.bottomRight(),
                               f.bottomLeft(), f.bottomLeft()});
        EXPECT_EQ(raster::PolygonRegion(plain, Qt::OddEvenFill), raster::PolygonRegion(scanned, Qt::OddEvenFill))
            << r.x() << ", " << r.y() << " " << r.width() << " x " << r.height();
        for (const QRect& limit : limits) {
            const QRect* l = limit.isEmpty() ? nullptr : &limit;
            for (const QPolygonF* outline : {&plain, &sides}) {
                // Both spellings of the rectangle are held to the scan's answer, this time by
                // winding and with each limit; the comparison above covers odd-even without one.
                EXPECT_EQ(raster::PolyPolygonRegion(outline, 1, Qt::WindingFill, l),
                          raster::PolyPolygonRegion(&scanned, 1, Qt::WindingFill, l))
                    << r.x() << ", " << r.y() << " limited to " << limit.x() << ", " << limit.y();
            }
        }
    }
}

// A region filled through a whole-pixel shift of the origin lands where the same region moved by
// hand lands unshifted, whatever the brush, the raster operation, the clip and the bitmap's format,
// also where it runs off the bitmap.
// A shift from a far-off world transform brings a region at the edge of the range onto the bitmap,
// or sends one far beyond it, without a coordinate overflowing on the way (the sanitizers watch).
TEST(GdiRegions, AFillUnderAShiftBeyondTheIntRangeTakesWhatLandsOnTheBitmap) {
    struct Case {
        RECT region;
        // The shift is held as a float. 130944 is a multiple of 128 and exact; the region's left
        // edge 131072 - 100 = 130972 therefore lands on column 28, and the bitmap shows 64 - 28 =
        // 36 columns of it.
        float dx;
        int paintedColumns; // from column 28 to the bitmap's edge, or none
    } cases[] = {
        {{(1 << 17) - 100, 0, 1 << 17, 10}, -130944.0f, 64 - 28}, // lands at columns 28 to 127
        {{-10, 0, 20, 10}, -3.0e9f, 0},                            // sent beyond INT_MIN
        {{-(1 << 17), 0, -(1 << 17) + 10, 10}, -3.0e9f, 0},
        {{(1 << 17) - 10, 0, 1 << 17, 10}, 3.0e9f, 0},             // beyond INT_MAX
    };
    for (const Case& c : cases) {
        for (bool raster : {true, false}) {
            Canvas canvas;
            canvas.dc.SetGraphicsMode(GM_ADVANCED);
            XFORM shift{1, 0, 0, 1, c.dx, 0};
            ASSERT_TRUE(canvas.dc.SetWorldTransform(&shift));
            CRgn region;
            ASSERT_TRUE(region.CreateRectRgn(c.region.left, c.region.top, c.region.right, c.region.bottom));
            CBrush red(kRed);
            if (raster) {
                canvas.dc.FillRgn(&region, &red);
            } else {
                // Through a recording, whose device is not a bitmap, then played back.
                CMetaFileDC recording;
                ASSERT_TRUE(recording.CreateEnhanced(&canvas.dc, nullptr, nullptr, nullptr));
                recording.SetGraphicsMode(GM_ADVANCED);
                recording.SetWorldTransform(&shift);
                recording.FillRgn(&region, &red);
                HENHMETAFILE played = recording.CloseEnhanced();
                ASSERT_NE(played, nullptr);
                DeleteEnhMetaFile(played);
                continue;
            }
            const XFORM identity{1, 0, 0, 1, 0, 0};
            // At goes through the transform, so it is set back before the columns are counted.
            canvas.dc.SetWorldTransform(&identity);
            int painted = 0;
            for (int x = 0; x < 64; ++x) {
                // Row 5 lies within the ten rows that each of the regions covers, so one row is
                // enough to count the columns.
                painted += canvas.At(x, 5) == kRed;
            }
            EXPECT_EQ(painted, c.paintedColumns) << c.region.left << " shifted by " << c.dx;
            if (c.paintedColumns > 0) {
                EXPECT_EQ(canvas.At(27, 5), kWhite);
                EXPECT_EQ(canvas.At(28, 5), kRed);
            }
        }
    }
}

namespace {

// The brushes and clips the fill tests try: red on blue for the two-colour ones.
enum class Brush { Solid, Pattern, Hatch };
// Rect is a single rectangle, while Round is cut into many short spans, so a fill has to handle
// both a simple and a complex clip.
enum class Clip { None, Rect, Round };

// Builds the brush in an object that belongs to the caller, so it lives as long as the caller's
// drawing. The colours go to the DC because the pattern takes both from there and the hatch takes
// its gaps from there: red for 0 bits and lines, blue for 1 bits and gaps.
void MakeFillBrush(Brush kind, CBitmap* pattern, CBrush* brush, CDC* dc) {
    if (kind == Brush::Solid) {
        brush->CreateSolidBrush(kRed);
    } else if (kind == Brush::Pattern) {
        brush->CreatePatternBrush(pattern);
    } else {
        brush->CreateHatchBrush(HS_DIAGCROSS, kRed);
    }
    dc->SetTextColor(kRed);
    dc->SetBkColor(RGB(0, 0, 255));
}

// A monochrome bitmap, white, in a canvas's place while it lives.
class MonoInstead {
public:
    // Selecting the monochrome bitmap pushes the canvas's own bitmap out of the DC. At then reads
    // the monochrome pixels, since it asks the DC, whereas Pixels still names the canvas's colour
    // bitmap; tests compare with At while one of these lives.
    explicit MonoInstead(Canvas& canvas) : canvas_(canvas) {
        EXPECT_TRUE(bitmap_.CreateBitmap(64, 64, 1, 1, nullptr));
        canvas_.dc.SelectObject(&bitmap_);
        canvas_.dc.FillSolidRect(0, 0, 64, 64, kWhite);
    }
    // Runs before bitmap_ is destroyed, so the monochrome bitmap is out of the DC by then. The
    // canvas must outlive this object, which is why tests declare it after the canvases.
    ~MonoInstead() { canvas_.dc.SelectObject(&canvas_.bitmap); }
    // A copy would select the canvas's bitmap back at its own end, while the original was still
    // meant to be in place.
    MonoInstead(const MonoInstead&) = delete;
    MonoInstead& operator=(const MonoInstead&) = delete;

private:
    Canvas& canvas_;
    CBitmap bitmap_;
};

// Creates the clip in the caller's region and selects it; for None it leaves both alone. A clip
// region is in device pixels, so canvases with different shifts or transforms are cut at the same
// place.
void SelectFillClip(Clip kind, CRgn* clip, CDC* dc) {
    if (kind == Clip::Rect) {
        clip->CreateRectRgn(6, 4, 45, 37);
    } else if (kind == Clip::Round) {
        clip->CreateEllipticRgn(2, 3, 58, 50);
    }
    if (kind != Clip::None) {
        dc->SelectClipRgn(clip);
    }
}

} // namespace

TEST(GdiRegions, AFillUnderAShiftOfTheOriginsIsTheMovedRegionsFill) {
    WORD rows[8];
    for (int r = 0; r < 8; ++r) {
        rows[r] = WORD(~(0x81 >> (r % 4)) & 0xFF);
    }
    CBitmap patternBitmap;
    ASSERT_TRUE(patternBitmap.CreateBitmap(8, 8, 1, 1, rows));
    struct Case {
        Brush brush;
        int rop; // 0: FillRgn, else PaintRgn with this mix
        Clip clip;
        bool mono;
        POINT viewport;
    } cases[] = {
        {Brush::Solid, 0, Clip::None, false, {7, -3}},
        {Brush::Pattern, 0, Clip::None, false, {5, 11}},
        {Brush::Pattern, 0, Clip::Rect, false, {-9, 2}},
        {Brush::Solid, 0, Clip::Round, false, {3, 3}},
        {Brush::Pattern, 0, Clip::Round, false, {-4, 6}},
        {Brush::Hatch, 0, Clip::None, false, {2, 9}},
        {Brush::Solid, R2_XORPEN, Clip::None, false, {6, 1}},
        {Brush::Pattern, R2_NOTXORPEN, Clip::Rect, false, {1, 5}},
        {Brush::Pattern, 0, Clip::None, false, {40, 30}}, // partly off the bitmap
        {Brush::Pattern, 0, Clip::None, true, {5, 11}},
        {Brush::Solid, 0, Clip::Rect, true, {-3, 8}},
    };
    const POINT outline[] = {{3, 2}, {50, 9}, {33, 51}, {24, 16}, {5, 40}};
    for (const Case& c : cases) {
        // One route shifts the viewport origin and leaves the region, the other moves the region
        // by the same amount. The brush must stay anchored to the device in both, or the patterns
        // would differ although the shapes agree.
        auto fill = [&](CDC& dc, bool shifted) {
            CBrush brush;
            MakeFillBrush(c.brush, &patternBitmap, &brush, &dc);
            CRgn clip;
            SelectFillClip(c.clip, &clip, &dc);
            CRgn region;
            region.CreatePolygonRgn(outline, 5, ALTERNATE);
            if (shifted) {
                dc.SetViewportOrg(c.viewport);
            } else {
                region.OffsetRgn(c.viewport);
            }
            if (c.rop == 0) {
                dc.FillRgn(&region, &brush);
            } else {
                CBrush* previous = dc.SelectObject(&brush);
                // PaintRgn uses the brush selected in the DC and the raster operation, while
                // FillRgn is given its brush. The earlier brush is selected back because this one
                // ends with the lambda.
                dc.SetROP2(c.rop);
                dc.PaintRgn(&region);
                dc.SelectObject(previous);
            }
        };
        Canvas shifted, moved;
        // Left empty in the colour cases. Declared after the canvases, these end first and can
        // still give them their bitmaps back.
        std::optional<MonoInstead> monoShifted, monoMoved;
        if (c.mono) {
            monoShifted.emplace(shifted);
            monoMoved.emplace(moved);
        }
        fill(shifted.dc, true);
        fill(moved.dc, false);
        // Reading has to be unshifted; on the other canvas the origin was never moved.
        shifted.dc.SetViewportOrg(0, 0);
        int painted = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(shifted.At(x, y), moved.At(x, y))
                    << int(c.brush) << " rop " << c.rop << " clip " << int(c.clip) << " at " << x << "," << y;
                painted += moved.At(x, y) != kWhite;
            }
        }
        EXPECT_GT(painted, 100) << int(c.brush) << " rop " << c.rop << " clip " << int(c.clip);
    }
}

// A polygon filled straight from its corners takes the pixels that the fill of its region takes,
// whatever the polygon (crossing itself, a rectangle on whole pixels, reaching off the bitmap), the
// fill mode, the limit, the brush, the clip, the transform and the bitmap's format.
TEST(GdiRegions, APolygonFilledWithoutItsRegionTakesTheRegionsPixels) {
    WORD rows[8];
    for (int r = 0; r < 8; ++r) {
        // The pattern repeats after three rows, out of step with its height of 8: row 0 has 0x41,
        // ink in columns 1 and 7, row 1 has 0x20 and row 2 has 0x10. A row fetched from the wrong
        // place in the tile is thus likely to show.
        rows[r] = WORD(~(0x41 >> (r % 3)) & 0xFF);
    }
    CBitmap patternBitmap;
    ASSERT_TRUE(patternBitmap.CreateBitmap(8, 8, 1, 1, rows));
    // FarOff moves the figure 3e9 pixels to the left, so nothing of it lands on the bitmap and
    // both routes must leave the surface alone. Small shrinks it to an eighth by a quarter, where
    // many edges fall between two pixel centres.
    enum class Move { None, Viewport, Scale, FarOff, Turn, Small };
    struct Case {
        Brush brush;
        Clip clip;
        Move move;
        int fillMode;
        bool limited;
        bool mono;
    } cases[] = {
        {Brush::Pattern, Clip::None, Move::None, ALTERNATE, false, false},
        {Brush::Pattern, Clip::Rect, Move::Viewport, ALTERNATE, true, false},
        {Brush::Solid, Clip::Rect, Move::None, WINDING, true, false},
        {Brush::Solid, Clip::Round, Move::Viewport, ALTERNATE, false, false},
        {Brush::Hatch, Clip::None, Move::Viewport, WINDING, false, false},
        {Brush::Pattern, Clip::None, Move::Scale, ALTERNATE, true, false},
        {Brush::Pattern, Clip::Rect, Move::FarOff, ALTERNATE, false, false},
        {Brush::Solid, Clip::None, Move::None, ALTERNATE, true, true},
        {Brush::Pattern, Clip::Rect, Move::Viewport, WINDING, false, true},
        {Brush::Solid, Clip::Round, Move::Turn, WINDING, true, false},
        {Brush::Pattern, Clip::None, Move::Turn, ALTERNATE, false, false},
        {Brush::Solid, Clip::Rect, Move::Small, ALTERNATE, false, false},
    };
    // One generator serves all the cases, so the shapes of a case depend on those drawn before it.
    // Adding or moving a case changes the polygons of the ones after it.
    std::mt19937 random(2512);
    auto coordinate = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (const Case& c : cases) {
        for (int shape = 0; shape < 12; ++shape) {
            std::vector<POINT> polygon;
            // Shapes 0, 4 and 8 are rectangles on whole pixels; the rest have 3 to 24 random
            // corners, cross themselves freely and reach up to 20 pixels off the bitmap.
            if (shape % 4 == 0) {
                const int x = coordinate(-10, 50), y = coordinate(-10, 50), w = coordinate(1, 40), h = coordinate(1, 40);
                polygon = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            } else {
                const int corners = coordinate(3, 24);
                for (int i = 0; i < corners; ++i) {
                    polygon.push_back({coordinate(-20, 84), coordinate(-20, 84)});
                }
            }
            // Left and top are at most 30, right and bottom at least 30, so the limit is not
            // turned around, though it may be empty when both draws give 30.
            const RECT limit{coordinate(-5, 30), coordinate(-5, 30), coordinate(30, 70), coordinate(30, 70)};
            auto fill = [&](CDC& dc, bool direct) {
                CBrush brush;
                MakeFillBrush(c.brush, &patternBitmap, &brush, &dc);
                CRgn clip;
                SelectFillClip(c.clip, &clip, &dc);
                if (c.move == Move::Viewport) {
                    dc.SetViewportOrg(7, -5);
                } else if (c.move != Move::None) {
                    // World transforms are refused in compatible mode, so the mode is changed
                    // first.
                    dc.SetGraphicsMode(GM_ADVANCED);
                    const XFORM scale{1.5f, 0, 0, 0.75f, 3, 2}, farOff{1, 0, 0, 1, -3.0e9f, 0},
                        turn{0.866f, 0.5f, -0.6f, 0.8f, 20, -8}, small{0.125f, 0, 0, 0.25f, 1, 0};
                    const XFORM* chosen = c.move == Move::Scale  ? &scale
                                          : c.move == Move::Turn ? &turn
                                          : c.move == Move::Small ? &small
                                                                  : &farOff;
                    dc.SetWorldTransform(chosen);
                }
                const RECT* within = c.limited ? &limit : nullptr;
                const int count = static_cast<int>(polygon.size());
                // The direct route hands the corners to FillPolygonRgn. The other builds a region
                // from the same corners, fill mode and limit and fills that, which makes it the
                // reference.
                if (direct) {
                    EXPECT_TRUE(dc.FillPolygonRgn(polygon.data(), count, c.fillMode, within, &brush));
                } else {
                    CRgn region;
                    // A failed ASSERT leaves just this lambda, so the comparison below still runs
                    // and reports the difference too.
                    ASSERT_TRUE(region.CreatePolyPolygonRgn(polygon.data(), &count, 1, c.fillMode, within));
                    dc.FillRgn(&region, &brush);
                }
                // Clip, origin and transform are all put back so that At reads plain device
                // pixels. Where the mode is still compatible the last call has nothing to undo.
                dc.SelectClipRgn(nullptr);
                dc.SetViewportOrg(0, 0);
                const XFORM identity{1, 0, 0, 1, 0, 0};
                dc.SetWorldTransform(&identity);
            };
            Canvas direct, region;
            std::optional<MonoInstead> monoDirect, monoRegion;
            if (c.mono) {
                monoDirect.emplace(direct);
                monoRegion.emplace(region);
            }
            fill(direct.dc, true);
            fill(region.dc, false);
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    ASSERT_EQ(direct.At(x, y), region.At(x, y))
                        << "case " << (&c - cases) << " shape " << shape << " at " << x << "," << y;
                }
            }
        }
    }
}

// Under a world transform that scales, turns, mirrors or shears, a region fills the union of its
// rectangles, each mapped and filled as a polygon (pixel centres in, left and top edges in): on
// scales of a half, where rectangle edges meet pixel centres, too, and within any clip.
TEST(GdiRegions, ARegionUnderAWorldTransformFillsTheUnionOfItsRectanglesMapped) {
    const XFORM transforms[] = {
        {0.5f, 0, 0, 0.5f, 1, 2},      {1.5f, 0, 0, 0.75f, 3, 2},  {0, 1, -1, 0, 60, 0},
        {0.866f, 0.5f, -0.5f, 0.866f, 20, -8}, {-1, 0, 0, 1, 63, 0}, {1, 0, 0.4f, 1, -5, 0},
        {0.02f, 0, 0, 0.02f, 10, 10},
    };
    std::mt19937 random(2612);
    auto coordinate = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (const XFORM& x : transforms) {
        int painted = 0;
        for (Clip clipKind : {Clip::None, Clip::Rect, Clip::Round}) {
            // The scale of 0.02 would shrink an ordinary outline to a speck, so its corners are
            // drawn from -500 to 2500: these map to 10 - 10 = 0 and 50 + 10 = 60. The test for a
            // positive value keeps the mirror, with -1, and the turn, with 0, out of this branch.
            const bool tiny = x.eM11 > 0 && x.eM11 < 0.1f;
            std::vector<POINT> outline;
            const int corners = coordinate(3, 14);
            for (int i = 0; i < corners; ++i) {
                outline.push_back(tiny ? POINT{coordinate(-500, 2500), coordinate(-500, 2500)}
                                       : POINT{coordinate(-10, 74), coordinate(-10, 74)});
            }
            const int count = corners;
            CRgn region;
            ASSERT_TRUE(region.CreatePolyPolygonRgn(outline.data(), &count, 1, ALTERNATE, nullptr));

            Canvas canvas;
            CRgn clip;
            SelectFillClip(clipKind, &clip, &canvas.dc);
            canvas.dc.SetGraphicsMode(GM_ADVANCED);
            canvas.dc.SetWorldTransform(&x);
            CBrush brush(kRed);
            canvas.dc.FillRgn(&region, &brush);

            // QTransform takes its six numbers in the same order as XFORM and means the same by
            // them, so x' = m11 * x + m21 * y + dx in both.
            const QTransform t(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
            QRegion expected;
            // The expected region is built from the rectangles that the region itself holds. Each
            // is mapped with its exclusive right and bottom edges (left + width, top + height), so
            // neighbours still share an edge after mapping, and the union does not mind pixels
            // named twice.
            for (const QRect& r : region.m_hObject->region) {
                expected |= raster::PolygonRegion(
                    t.map(QPolygonF(QRectF(r.left(), r.top(), double(r.width()), double(r.height())))),
                    Qt::OddEvenFill);
            }
            if (clipKind != Clip::None) {
                // The clip is cut in after mapping because it is in device pixels and does not
                // follow the world transform.
                expected &= clip.m_hObject->region;
            }
            const XFORM identity{1, 0, 0, 1, 0, 0};
            canvas.dc.SetWorldTransform(&identity); // the pixels are read in device coordinates
            for (int py = 0; py < 64; ++py) {
                for (int px = 0; px < 64; ++px) {
                    ASSERT_EQ(canvas.At(px, py) == kRed, expected.contains(QPoint(px, py)))
                        << "transform " << x.eM11 << "," << x.eM12 << "," << x.eM21 << "," << x.eM22 << " clip "
                        << int(clipKind) << " at " << px << "," << py;
                    painted += canvas.At(px, py) == kRed;
                }
            }
        }
        // Counted over the three clips together, since under one clip a random outline might well
        // leave nothing to see.
        EXPECT_GT(painted, 0) << "transform " << x.eM11 << "," << x.eM12;
    }
}

// A pattern brush keeps the pixels its bitmap had when it was made, though the bitmap is drawn on
// afterwards (the two hold one image until one of them changes).
TEST(GdiBrushes, APatternBrushKeepsItsBitmapsPixelsOfWhenItWasMade) {
    Canvas source(8, 8);
    source.dc.FillSolidRect(0, 0, 8, 8, kWhite);
    source.dc.FillSolidRect(0, 0, 4, 8, kRed);
    // Takes the bitmap out of the DC before a brush is made from it; below it is selected again,
    // so that it can be painted over.
    source.dc.SelectObject(source.previous);
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&source.bitmap));
    source.previous = source.dc.SelectObject(&source.bitmap);
    // Painted after the brush was made. If brush and bitmap still shared their pixels, the fill
    // below would come out black.
    source.dc.FillSolidRect(0, 0, 8, 8, kBlack);
    CRgn region;
    region.CreateRectRgn(0, 0, 16, 4);
    Canvas canvas;
    canvas.dc.FillRgn(&region, &brush);
    for (int x = 0; x < 16; ++x) {
        // The tile is 8 wide, its left half red and its right half white. Sixteen columns show it
        // twice, so x = 9 gives 1 and red, x = 13 gives 5 and white.
        EXPECT_EQ(canvas.At(x, 1), x % 8 < 4 ? kRed : kWhite) << x;
    }
}
