#include "engine/render/ArcPatternCount.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"

#include "RasterCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kScreen = 254.0 / 96.0;
constexpr int kSide = 64;

struct Arc {
    float cx, cy, radius, start, end;
};

std::string Describe(const Arc& a) {
    return "centre " + std::to_string(a.cx) + "," + std::to_string(a.cy) + " radius " +
           std::to_string(a.radius) + " angles " + std::to_string(a.start) + " to " + std::to_string(a.end);
}

struct Stroke {
    uint8_t style;
    int width;
    int rop;
    bool advanced;
};

// The arc stroked on a 64 x 64 surface under a clip, counted from its ends where it can be, or
// walked whole.
std::vector<COLORREF> Draw(const Arc& a, const Stroke& s, const RECT& clip, bool wholeWalk) {
    RasterCanvas canvas(kSide, kSide);
    if (!s.advanced) {
        canvas.dc.SetGraphicsMode(GM_COMPATIBLE);
    }
    canvas.dc.IntersectClipRect(&clip);
    canvas.dc.SetROP2(s.rop);
    ScopedPen pen(canvas.dc, s.width, RGB(0, 0, 0));
    CountArcPatternsByWholeWalk(wholeWalk);
    DrawStyledArc(a.cx, a.cy, a.radius, a.start, a.end, s.style, kScreen, kScreen, &canvas.dc);
    CountArcPatternsByWholeWalk(false);
    return canvas.Snapshot();
}

// An arc whose rim passes (x, y) of the surface at the given angle from its centre.
Arc Through(double x, double y, double radius, double angle, float start, float end) {
    return {static_cast<float>(x - radius * std::cos(angle)),
            static_cast<float>(y + radius * std::sin(angle)), static_cast<float>(radius), start, end};
}

} // namespace

// The count of pixel steps the walk's positions give, with the stretches counted from their ends
// in place of their positions, is the whole walk's: a path densified from the positions has the
// same length.
TEST(ArcPatternCount, CountedStretchesAddUpToTheWholeWalk) {
    const Arc arcs[] = {
        Through(30, 30, 1.5e5, 1.2, 0.0f, 6.2831855f),
        Through(10, 50, 2.0e5, 4.0, 3.5f, 1.0f),
        Through(64, 0, 5.0e4, 0.79, 0.0f, 6.2831855f),
        Through(-900, 30, 9.0e5, 2.2, 1.0f, 5.0f),
        {32, 32, 4500, 0.0f, 6.2831855f},
    };
    for (const Arc& a : arcs) {
        auto densifiedCount = [](const std::vector<POINT>& positions) {
            int64_t count = positions.empty() ? 0 : 1;
            for (size_t k = 1; k < positions.size(); ++k) {
                count += std::max(std::llabs(int64_t{positions[k].x} - positions[k - 1].x),
                                  std::llabs(int64_t{positions[k].y} - positions[k - 1].y));
            }
            return count;
        };
        std::vector<POINT> whole;
        ASSERT_TRUE(ArcToPixelPositions(a.cx, a.cy, a.radius, a.start, a.end, &whole));
        std::vector<POINT> walked;
        int64_t counted = 0;
        int skips = 0;
        POINT last{};
        ASSERT_TRUE(WalkArcPositionsNear(
            a.cx, a.cy, a.radius, a.start, a.end, -10, -10, 74, 74,
            [&](POINT p) {
                walked.push_back(p);
                last = p;
            },
            [&](POINT to, int64_t steps) {
                counted += steps;
                ++skips;
                walked.push_back(to); // as if the stretch were one straight line
                counted -= std::max(std::llabs(int64_t{to.x} - last.x), std::llabs(int64_t{to.y} - last.y));
                last = to;
            }));
        EXPECT_GT(skips, 0) << Describe(a);
        EXPECT_EQ(densifiedCount(walked) + counted, densifiedCount(whole)) << Describe(a);
        EXPECT_EQ(walked.back().x, whole.back().x) << Describe(a);
        EXPECT_EQ(walked.back().y, whole.back().y) << Describe(a);
    }
}

// An arc too large for the count to be sure of walks only its steps near the box, and every
// position it gives in the box is the whole walk's there, in the same order; the stretches between
// are counted from their ends. Smaller arcs keep the sure count.
TEST(ArcPatternCount, ArcsBeyondTheSureCountWalkOnlyNearTheBox) {
    struct Case {
        Arc arc;
        bool fromEnds;
    };
    const Case cases[] = {
        // The walk stops after 2^19 steps: these start just before the box.
        {Through(30, 30, 1.0e8, 1.2, 1.19f, 1.21f), true},
        {Through(10, 50, 4.0e7, 2.2, 2.19f, 2.21f), true},
        {Through(64, 0, 2.0e8, 0.79, 0.785f, 0.8f), true},
        {Through(10, 50, 3.0e10, 4.0, 3.5f, 1.0f), true},
        {{5.81747e+32f, 1.04337e-10f, 5.81747e+32f, 0.0f, 6.2831855f}, true}, // positions saturate
        {Through(30, 30, 1.5e5, 1.2, 0.0f, 6.2831855f), false},
        // Steps too short for a sure count, on a circle whose arithmetic is fine: walked whole.
        {{-1153.08f, 889.376f, 1673.12f, 0.478489f, 0.420498f}, false},
        {{32, 32, 1.0e9f, 0.0f, 1.0e-6f}, false}, // a few steps are walked whole
    };
    const RECT box{-10, -10, 74, 74};
    auto within = [&](POINT p) { return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom; };
    for (const Case& c : cases) {
        const Arc& a = c.arc;
        EXPECT_EQ(ArcPatternCountedFromEnds(a.cx, a.cy, a.radius, a.start, a.end), c.fromEnds) << Describe(a);
        std::vector<POINT> whole;
        ASSERT_TRUE(ArcToPixelPositions(a.cx, a.cy, a.radius, a.start, a.end, &whole));
        size_t visited = 0;
        std::vector<POINT> walkedInBox, wholeInBox;
        ASSERT_TRUE(WalkArcPositionsNear(
            a.cx, a.cy, a.radius, a.start, a.end, box.left, box.top, box.right, box.bottom,
            [&](POINT p) {
                ++visited;
                if (within(p)) {
                    walkedInBox.push_back(p);
                }
            },
            [](POINT, int64_t) {}));
        for (const POINT& p : whole) {
            if (within(p)) {
                wholeInBox.push_back(p);
            }
        }
        ASSERT_EQ(walkedInBox.size(), wholeInBox.size()) << Describe(a);
        for (size_t k = 0; k < wholeInBox.size(); ++k) {
            EXPECT_TRUE(walkedInBox[k].x == wholeInBox[k].x && walkedInBox[k].y == wholeInBox[k].y)
                << Describe(a) << " position " << k;
        }
        // Positions beyond the int range saturate into a few; the others are many, and few walked.
        if (c.fromEnds && whole.size() > 4096) {
            EXPECT_LT(visited * 8, whole.size()) << Describe(a);
        }
    }
}

// Every patterned style, pen and raster operation, in both graphics modes, inks what the whole walk
// inks: arcs from a few pixels to ten million round, whole circles and arcs both ways round,
// crossing the clip, running along its edge and wholly outside it.
TEST(ArcPatternCount, PatternedArcsInkWhatTheirWholeWalkInks) {
    const Arc arcs[] = {
        {32, 32, 5, 0.0f, 6.2831855f},
        {30, 34, 300, 0.3f, 4.0f},
        Through(32, 32, 4500, 2.0, 0.0f, 6.2831855f),
        Through(20, 40, 1.5e5, 1.2, 0.0f, 6.2831855f),
        Through(0, 32, 2.0e5, 3.1415926, 5.0f, 0.5f), // along the clip's left edge, the end before the start
        Through(50, 10, 6.0e5, 0.7854, 0.5f, 1.2f),   // near a diagonal
        Through(32, -40, 3.0e5, 1.5707963, 0.0f, 6.2831855f), // just outside the top
        Through(300, 300, 2.5e5, 3.9, 0.0f, 6.2831855f),      // wholly outside
        Through(40, 40, 1.0e6, 5.9, 5.0f, 0.5f),
        Through(12, 50, 1.0e7, 2.3, 0.0f, 6.2831855f),
    };
    const RECT clips[] = {{0, 0, kSide, kSide}, {8, 20, 40, 44}};
    for (const Arc& a : arcs) {
        for (uint8_t style = 2; style <= 6; ++style) {
            for (const Stroke s : {Stroke{style, 1, R2_COPYPEN, true}, Stroke{style, 3, R2_XORPEN, false},
                                   Stroke{style, 1, R2_NOT, false}}) {
                for (const RECT& clip : clips) {
                    EXPECT_EQ(Draw(a, s, clip, false), Draw(a, s, clip, true))
                        << Describe(a) << " style " << int(style) << " width " << s.width << " rop " << s.rop
                        << " clip " << clip.left;
                }
            }
        }
    }
}

// Random arcs crossing the surface, of radii from a thousand to a few million pixels.
TEST(ArcPatternCount, RandomArcsInkWhatTheirWholeWalkInks) {
    std::mt19937 random(20261225);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const RECT clip{0, 0, kSide, kSide};
    for (int n = 0; n < 60; ++n) {
        const double radius = std::pow(10.0, 3.0 + 3.5 * unit(random));
        const float start = static_cast<float>(-7.0 + 14.0 * unit(random));
        const float end = static_cast<float>(-7.0 + 14.0 * unit(random));
        const Arc a =
            Through(kSide * unit(random), kSide * unit(random), radius, 2.0 * PI * unit(random), start, end);
        const Stroke s{static_cast<uint8_t>(2 + n % 5), n % 3 == 0 ? 3 : 1, n % 2 ? R2_XORPEN : R2_COPYPEN,
                       n % 4 != 0};
        EXPECT_EQ(Draw(a, s, clip, false), Draw(a, s, clip, true))
            << Describe(a) << " style " << int(s.style);
    }
}

// A circle whose box only just reaches the surface, past any edge, is not left out by its box: its
// pixels are those of its walk drawn through a list of its points, which looks at no box.
TEST(ArcPatternCount, CirclesJustBeyondTheSurfaceAreNotCulledByTheirBox) {
    const Arc arcs[] = {
        Through(32, -2, 1.0e5, 4.712389, 0.0f, 6.2831855f),  // its lowest pixel two rows above
        Through(20, 66, 2.0e5, 1.5707963, 0.0f, 6.2831855f), // its highest two rows below
        Through(-3, 40, 3.0e4, 0.0, 0.0f, 6.2831855f),       // its rightmost three columns left
        Through(67, 10, 5.0e4, 3.1415926, 2.0f, 4.0f),       // its leftmost three columns right
    };
    const RECT clip{0, 0, kSide, kSide};
    for (const Arc& a : arcs) {
        for (uint8_t style = 2; style <= 6; ++style) {
            for (int width : {1, 3, 5}) {
                const Stroke s{style, width, R2_COPYPEN, true};
                const std::vector<COLORREF> drawn = Draw(a, s, clip, false);
                DrawArcsThroughPointLists(true);
                const std::vector<COLORREF> listed = Draw(a, s, clip, true);
                DrawArcsThroughPointLists(false);
                EXPECT_EQ(drawn, listed) << Describe(a) << " style " << int(style) << " width " << width;
            }
        }
    }
}
