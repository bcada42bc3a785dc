// The bounds a recording keeps when it keeps nothing else: lines drawn as one chain grow them as the
// same lines drawn one by one, and a DC where that could differ refuses the chain.

#include "platform/gdi/DC.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    Canvas() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 64, 64);
        previous = dc.SelectObject(&bitmap);
    }
    ~Canvas() { dc.SelectObject(previous); }
};

// Dashes along a line that runs right and down, as a pattern walk draws them: each dash a move and
// a line to each of its pixels, the first of them of no length.
struct Dash {
    std::vector<POINT> points;
};
std::vector<Dash> Dashes(POINT start, int count) {
    std::vector<Dash> dashes;
    for (int i = 0; i < count; ++i) {
        Dash dash;
        for (int k = 0; k < 4; ++k) {
            const int step = i * 7 + k;
            dash.points.push_back({start.x + step, start.y + step / 3});
        }
        dashes.push_back(dash);
    }
    return dashes;
}

struct Setting {
    const char* name;
    std::function<void(CDC&)> prepare;
    const RECT* reach;
};

std::tuple<LONG, LONG, LONG, LONG> Box(HENHMETAFILE recording) {
    RECT box{};
    EXPECT_TRUE(GetEnhMetaFileBounds(recording, &box));
    return {box.left, box.top, box.right, box.bottom};
}

} // namespace

TEST(RecordingBounds, AChainOfLinesGrowsABoundsOnlyRecordingAsItsLinesDrawnOneByOne) {
    const RECT wide{-500, -500, 500, 500};
    const auto world = [](float m11, float m22, float dx, float dy) {
        return [=](CDC& dc) {
            dc.SetGraphicsMode(GM_ADVANCED);
            const XFORM xform{m11, 0, 0, m22, dx, dy};
            dc.SetWorldTransform(&xform);
        };
    };
    const Setting settings[] = {
        {"plain", [](CDC&) {}, nullptr},
        {"shifted", [](CDC& dc) { dc.SetViewportOrg(7, -3); }, nullptr},
        {"scaled-by-an-odd-factor", world(0.37f, 2.3f, 0.5f, -1.25f), nullptr},
        {"mirrored", world(-1.5f, -0.7f, 3.0f, 2.0f), nullptr},
        {"within-a-reach", world(0.37f, 2.3f, 0.5f, -1.25f), &wide},
    };
    for (const Setting& s : settings) {
        for (int width : {1, 5}) {
            Canvas reference;
            const auto record = [&](bool chained) {
                CMetaFileDC recorder;
                EXPECT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
                if (s.reach != nullptr) {
                    recorder.KeepOnlyReaching(*s.reach, nullptr);
                }
                recorder.KeepBoundsOnlyBeyond(0);
                CPen pen(PS_SOLID, width, RGB(200, 0, 0));
                recorder.SelectObject(&pen);
                s.prepare(recorder);
                recorder.MoveTo(20, 20); // the first line turns the recording to bounds only
                recorder.LineTo(21, 20);
                EXPECT_TRUE(recorder.KeepsOnlyBounds()) << s.name;
                const std::vector<Dash> dashes = Dashes({-40, 11}, 12);
                size_t lines = 0;
                for (const Dash& dash : dashes) {
                    recorder.MoveTo(dash.points.front());
                    for (const POINT& p : dash.points) {
                        if (!chained) {
                            recorder.LineTo(p);
                        }
                        ++lines;
                    }
                }
                if (chained) {
                    // The first dash's first line is of no length: its second point starts the box.
                    EXPECT_TRUE(recorder.BoundChain(dashes.front().points[0], dashes.back().points.back(), lines))
                        << s.name;
                }
                const CPoint at = recorder.GetCurrentPosition();
                EXPECT_EQ(std::make_tuple(at.x, at.y),
                          std::make_tuple(dashes.back().points.back().x, dashes.back().points.back().y))
                    << s.name;
                return recorder.CloseEnhanced();
            };
            HENHMETAFILE byLines = record(false), byChain = record(true);
            const std::string name = std::string(s.name) + " pen " + std::to_string(width);
            EXPECT_EQ(Box(byChain), Box(byLines)) << name;
            EXPECT_EQ(EnhMetaFileLineCount(byChain), EnhMetaFileLineCount(byLines)) << name;
            EXPECT_EQ(EnhMetaFileLineCount(byLines), 49u) << name;
            DeleteEnhMetaFile(byLines);
            DeleteEnhMetaFile(byChain);
        }
    }
}

// Where one line's bounds are not the box of its ends (a turn, a clip), or where some of the chain's
// lines could be left out, or while the recording still keeps its lines, the chain is refused and
// nothing is drawn or counted.
TEST(RecordingBounds, AChainIsRefusedWhereItsBoundsCouldDifferFromItsLines) {
    const RECT narrow{0, 0, 30, 30};
    struct Refusal {
        const char* name;
        std::function<void(CDC&)> prepare;
        const RECT* reach;
        size_t linesKept;
    } refusals[] = {
        {"turned", [](CDC& dc) {
             dc.SetGraphicsMode(GM_ADVANCED);
             const XFORM turn{0.8f, 0.6f, -0.6f, 0.8f, 0, 0};
             dc.SetWorldTransform(&turn);
         }, nullptr, 0},
        {"clipped", [](CDC& dc) { dc.IntersectClipRect(0, 0, 40, 40); }, nullptr, 0},
        {"crossing-the-reach", [](CDC&) {}, &narrow, 0},
        {"still-keeping-lines", [](CDC&) {}, nullptr, SIZE_MAX},
    };
    for (const Refusal& s : refusals) {
        Canvas reference;
        CMetaFileDC recorder;
        ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
        if (s.reach != nullptr) {
            recorder.KeepOnlyReaching(*s.reach, nullptr);
        }
        recorder.KeepBoundsOnlyBeyond(s.linesKept);
        CPen pen(PS_SOLID, 1, RGB(200, 0, 0));
        recorder.SelectObject(&pen);
        recorder.MoveTo(5, 5);
        recorder.LineTo(9, 6);
        s.prepare(recorder);
        EXPECT_FALSE(recorder.BoundChain({2, 2}, {60, 20}, 10)) << s.name;
        const CPoint at = recorder.GetCurrentPosition();
        EXPECT_EQ(std::make_tuple(at.x, at.y), std::make_tuple(9L, 6L)) << s.name;
        HENHMETAFILE recording = recorder.CloseEnhanced();
        EXPECT_EQ(EnhMetaFileLineCount(recording), 1u) << s.name;
        const auto [left, top, right, bottom] = Box(recording);
        EXPECT_LE(right, 11) << s.name;
        DeleteEnhMetaFile(recording);
    }
    Canvas raster;
    EXPECT_FALSE(raster.dc.KeepsOnlyBounds());
    EXPECT_FALSE(raster.dc.BoundChain({0, 0}, {10, 10}, 3));
}
