#include "Delvane.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/RenderFixture.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

std::unique_ptr<RenderPage> RenderOne(const Bytes& record, double zoom, uint64_t selected,
                                      const std::string& name, bool white = false) {
    StreamBuilder builder(ExampleHead());
    builder.Add(record);
    auto page = std::make_unique<RenderPage>(int(200 * zoom), int(200 * zoom), white);
    auto store = builder.File();
    page->Draw(*store, zoom, selected);
    page->SavePng(TestOutputPath(name + ".png"));
    return page;
}

struct PicturePlacement {
    const char* name;
    tagPOINTF c0, c1, c2, c3;
    POINT redAt, blueAt; // page pixels at zoom 1
};

TEST(Pictures, DrawnUprightMirroredAndTurnedByTheirCorners) {
    const std::string png = RedBluePng(40, 20);
    const PicturePlacement cases[] = {
        {"picture-upright", {10, 10}, {10, 50}, {90, 50}, {90, 10}, {30, 30}, {70, 30}},
        // C3 left of C0: mirrored left to right.
        {"picture-mirrored", {90, 10}, {90, 50}, {10, 50}, {10, 10}, {70, 30}, {30, 30}},
        // The width edge runs down the page: red on top, blue below.
        {"picture-turned", {60, 10}, {20, 10}, {20, 90}, {60, 90}, {40, 30}, {40, 70}},
    };
    for (const PicturePlacement& c : cases) {
        for (double zoom : {1.0, 2.0}) {
            const auto page = RenderOne(PictureBytes(c.c0, c.c1, c.c2, c.c3, png), zoom, 0,
                                        std::string(c.name) + (zoom == 1.0 ? "-z1" : "-z2"));
            const int z = int(zoom);
            EXPECT_EQ(page->At(c.redAt.x * z, c.redAt.y * z), kRed) << c.name << " zoom " << zoom;
            EXPECT_EQ(page->At(c.blueAt.x * z, c.blueAt.y * z), kBlue) << c.name << " zoom " << zoom;
        }
    }
}

TEST(Pictures, SmallOrBrokenPicturesShowOnlyTheirFrame) {
    const std::string png = RedBluePng(40, 20);
    struct Case {
        const char* name;
        Bytes record;
    } cases[] = {
        {"picture-3px-wide", PictureBytes({10, 10}, {10, 60}, {13, 60}, {13, 10}, png)},
        {"picture-3px-high", PictureBytes({10, 10}, {10, 13}, {90, 13}, {90, 10}, png)},
        {"picture-garbage", PictureBytes({10, 10}, {10, 60}, {90, 60}, {90, 10}, std::string(300, '\x5A'))},
        {"picture-cut-png",
         PictureBytes({10, 10}, {10, 60}, {90, 60}, {90, 10}, png.substr(0, png.size() / 2))},
        {"picture-empty", PictureBytes({10, 10}, {10, 60}, {90, 60}, {90, 10}, "")},
    };
    for (const Case& c : cases) {
        const auto page = RenderOne(c.record, 1.0, 0, c.name);
        EXPECT_EQ(page->Count(kRed, 0, 0, 200, 200), 0) << c.name;
        EXPECT_EQ(page->Count(kBlue, 0, 0, 200, 200), 0) << c.name;
        // The thin white frame along the left edge.
        EXPECT_EQ(page->At(10, 11), RGB(255, 255, 255)) << c.name;
    }
    // Four pixels are enough.
    const auto page =
        RenderOne(PictureBytes({10, 10}, {10, 60}, {14, 60}, {14, 10}, png), 1.0, 0, "picture-4px");
    EXPECT_GT(page->Count(kRed, 11, 11, 14, 59) + page->Count(kBlue, 11, 11, 14, 59), 0);
}

TEST(Pictures, FrameIsThickHighlightInAMultiSelectionAndThinWhiteOtherwise) {
    const std::string png = RedBluePng(40, 20);
    const Bytes selected = PictureBytes({10, 10}, {10, 60}, {90, 60}, {90, 10}, png, StateSelected);
    const auto single = RenderOne(selected, 1.0, 1, "picture-single-selection");
    EXPECT_EQ(single->At(10, 30), RGB(255, 255, 255));
    const auto multi = RenderOne(selected, 1.0, 2, "picture-multi-selection");
    EXPECT_GT(multi->Count(HighlightColour, 5, 20, 15, 40), 20);
}

// The part file's green diagonal runs from its top left to its bottom right, its red line along the
// top from the left edge to the middle.
struct PartPlacement {
    const char* name;
    tagPOINTF c0, c1, c2, c3;
    RECT redArea; // page pixels at zoom 1
};

TEST(PartFigures, DrawnThroughTheWorldTransformUprightRotatedAndMirrored) {
    const std::string part = SamplePartFile(50, 40);
    const PartPlacement cases[] = {
        {"part-upright", {20, 20}, {20, 100}, {120, 100}, {120, 20}, {20, 20, 70, 32}},
        // Mirrored: the top edge runs from right to left.
        {"part-mirrored", {120, 20}, {120, 100}, {20, 100}, {20, 20}, {70, 20, 120, 32}},
        // Turned a quarter clockwise: the top edge runs down the right side.
        {"part-turned", {120, 20}, {20, 20}, {20, 120}, {120, 120}, {108, 20, 120, 70}},
    };
    for (const PartPlacement& c : cases) {
        for (double zoom : {1.0, 2.0}) {
            const auto page = RenderOne(PartFigureBytes(c.c0, c.c1, c.c2, c.c3, part), zoom, 0,
                                        std::string(c.name) + (zoom == 1.0 ? "-z1" : "-z2"));
            const int z = int(zoom);
            const RECT& r = c.redArea;
            EXPECT_GT(page->Count(kRed, r.left * z, r.top * z, r.right * z, r.bottom * z), 20 * z)
                << c.name << " zoom " << zoom;
            EXPECT_GT(page->Count(kGreen, 0, 0, 200 * z, 200 * z), 80 * z) << c.name << " zoom " << zoom;
            // Nothing of the part is left of or above its corners.
            EXPECT_EQ(page->Count(kRed, 0, 0, 200 * z, 18 * z), 0) << c.name;
        }
    }
}

TEST(PartFigures, PicturesInsideFollowTheFigureTransform) {
    // A part holding one upright picture, drawn turned a quarter: red must come out on top.
    const std::string part =
        PartFileWith(82, 42, {PictureBytes({1, 1}, {1, 41}, {81, 41}, {81, 1}, RedBluePng(40, 20))});
    const auto page = RenderOne(PartFigureBytes({120, 20}, {40, 20}, {40, 180}, {120, 180}, part), 1.0, 0,
                                "part-with-picture");
    EXPECT_EQ(page->At(80, 50), kRed);
    EXPECT_EQ(page->At(80, 150), kBlue);
}

TEST(PartFigures, SmallEmptyAndDeeplyNestedFiguresShowOnlyTheirFrame) {
    const std::string part = SamplePartFile(50, 40);
    // 3 pixels wide: not drawn; 4: drawn.
    EXPECT_EQ(RenderOne(PartFigureBytes({20, 20}, {20, 100}, {23, 100}, {23, 20}, part), 1.0, 0, "part-3px")
                  ->Count(kGreen, 0, 0, 200, 200),
              0);
    EXPECT_GT(RenderOne(PartFigureBytes({20, 20}, {20, 100}, {24, 100}, {24, 20}, part), 1.0, 0, "part-4px")
                  ->Count(kGreen, 0, 0, 200, 200),
              0);
    // No payload: only the frame of the selection.
    const auto empty = RenderOne(
        PartFigureBytes({20, 20}, {20, 100}, {120, 100}, {120, 20}, "", StateSelected), 1.0, 1, "part-empty");
    EXPECT_EQ(empty->At(20, 60), HighlightColour);
    EXPECT_EQ(empty->Count(kGreen, 0, 0, 200, 200), 0);

    // A part figure inside a part figure is drawn at the nested size.
    auto wrap = [](const std::string& inner) {
        return PartFileWith(102, 82, {PartFigureBytes({1, 1}, {1, 81}, {101, 81}, {101, 1}, inner)});
    };
    const auto nested = RenderOne(PartFigureBytes({20, 20}, {20, 100}, {120, 100}, {120, 20}, wrap(part)),
                                  1.0, 0, "part-nested");
    EXPECT_GT(nested->Count(kGreen, 0, 0, 200, 200), 60);

    // Crafted nesting beyond the bound draws only the frame, without running out of stack.
    std::string deep = part;
    for (int level = 0; level < MaxPartFigureNesting + 4; ++level) {
        deep = wrap(deep);
    }
    const auto tooDeep =
        RenderOne(PartFigureBytes({20, 20}, {20, 100}, {120, 100}, {120, 20}, deep, StateSelected), 1.0, 1,
                  "part-too-deep");
    EXPECT_EQ(tooDeep->Count(kGreen, 0, 0, 200, 200), 0);
    EXPECT_EQ(tooDeep->At(20, 60), HighlightColour);
}

TEST(PartFigures, LeaveNoTransformBehind) {
    StreamBuilder builder(ExampleHead());
    builder.Add(PartFigureBytes({120, 20}, {120, 100}, {20, 100}, {20, 20}, SamplePartFile(50, 40)));
    RenderPage page(200, 200, true);
    auto store = builder.File();
    page.Draw(*store, 1.0, 0);
    EXPECT_TRUE(HasIdentityWorldTransform(page.dc));
}

Bytes OutlinedCircle(uint8_t style, tagPOINTF centre, tagPOINTF rim) {
    CircleRecord circle{};
    circle.pen = {style, 4};
    circle.fill = {FillNone, 0};
    circle.centre = centre;
    circle.rim = rim;
    return RecordBytes(ElementCircle, circle);
}

Bytes StyledLine(uint8_t style, tagPOINTF from, tagPOINTF to) {
    LineRecord line{};
    line.pen = {style, 4};
    line.from = from;
    line.to = to;
    return RecordBytes(ElementLine, line);
}

// A freehand line of `count` points from x0 in steps of dx, going between y0 and y1.
Bytes Zigzag(int count, float x0, float dx, float y0, float y1) {
    std::vector<tagPOINTF> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({x0 + float(i) * dx, i % 2 == 0 ? y0 : y1});
    }
    return PointListBytes(ElementFreehand, points);
}

} // namespace

// Part previews record their part figures. A figure of many lines, only part of which can reach the
// page, is recorded again without the rest; the page shows what the whole recording shows. Its
// frame comes from a first recording that keeps only bounds once past its first lines: the circle
// and line drawn last give the frame's edges there.
TEST(PartFigures, RecordedOnlyWhereTheyCanReachThePageShowWhatTheWholeRecordingShows) {
    const auto heavyPart = [](uint8_t style) {
        return PartFileWith(200, 180,
                            {OutlinedCircle(style, {100, 90}, {10, 90}), Zigzag(4200, 0, 0.047f, 10, 170),
                             LineBytes({0, 0}, {200, 180}), OutlinedCircle(style, {100, 90}, {-2, 90}),
                             StyledLine(style, {-6, 100}, {100, 195})});
    };
    const auto nested = [](const std::string& inner) {
        return PartFileWith(100, 80, {PartFigureBytes({10, 10}, {10, 70}, {90, 70}, {90, 10}, inner)});
    };
    struct Placement {
        const char* name;
        tagPOINTF c0, c1, c2, c3;
    } placements[] = {
        {"inside", {4, 4}, {4, 60}, {60, 60}, {60, 4}},
        {"partly-off", {-90, -20}, {-90, 50}, {40, 50}, {40, -20}},
        {"turned-and-mirrored", {50, 70}, {-10, 70}, {-10, -5}, {50, -5}},
    };
    const auto preview = [](const std::string& part, bool whole) {
        RecordPartFiguresWhole(whole);
        auto page = std::make_unique<RenderPage>(64, 64, false);
        auto file = MemFileOf(Bytes(part.begin(), part.end()));
        RECT size{};
        EXPECT_EQ(zp7191(&page->dc, file.get(), TenthsMmPerPixel96, TenthsMmPerPixel96, &size), 1);
        RecordPartFiguresWhole(false);
        return page;
    };
    for (uint8_t style = LineThinSolid; style <= LineDoubleDotDash; ++style) {
        for (const Placement& p : placements) {
            for (bool deep : {false, true}) {
                // Every style partly off the page; the other placements and the nested figures in a
                // thin and a thick style.
                if ((p.name != std::string("partly-off") || deep) && style != LineThinSolid &&
                    style != LineThickDashed) {
                    continue;
                }
                const std::string inner = deep ? nested(heavyPart(style)) : heavyPart(style);
                const std::string part =
                    PartFileWith(64, 64, {PartFigureBytes(p.c0, p.c1, p.c2, p.c3, inner)});
                const auto whole = preview(part, true);
                const auto cut = preview(part, false);
                int differing = 0, ink = 0;
                for (int y = 0; y < 64; ++y) {
                    for (int x = 0; x < 64; ++x) {
                        differing += cut->At(x, y) != whole->At(x, y);
                        ink += whole->At(x, y) != whole->Background();
                    }
                }
                const std::string name =
                    std::string(p.name) + (deep ? "-nested" : "") + "-style" + std::to_string(style);
                EXPECT_EQ(differing, 0) << name;
                EXPECT_GT(ink, 40) << name;
                if (differing != 0 || ink <= 40) {
                    whole->SavePng(TestOutputPath("part-whole-" + name + ".png"));
                    cut->SavePng(TestOutputPath("part-cut-" + name + ".png"));
                }
            }
        }
    }
}

// A figure placed thousands of pixels large whose one dashed arc has more dashes than its first
// recording keeps lines: that recording keeps only bounds from the arc's start and walks only the
// dashes near the ends of the arc, fewer than it keeps, yet the figure shows what its whole
// recording shows.
TEST(PartFigures, OneLongDashedArcPastTheLinesKeptShowsAsTheWholeRecording) {
    for (uint8_t style : {LineDashed, LineThickDashed, LineDashDot}) {
        // About (10, 190), 180 round, from 20 to 70 degrees: its end at 20 degrees gives the frame's
        // lower right corner, placed on the page.
        ThreePointRecord arc{};
        arc.pen = {style, 4};
        arc.points[0] = {179.14f, 128.44f};
        arc.points[1] = {137.28f, 62.72f};
        arc.points[2] = {71.56f, 20.86f};
        const std::string inner = PartFileWith(200, 200, {RecordBytes(ElementArc, arc)});
        const std::string part =
            PartFileWith(64, 64, {PartFigureBytes({-7960, -7960}, {-7960, 40}, {40, 40}, {40, -7960}, inner)});
        std::unique_ptr<RenderPage> pages[2];
        for (bool whole : {false, true}) {
            RecordPartFiguresWhole(whole);
            pages[whole] = std::make_unique<RenderPage>(64, 64, false);
            auto file = MemFileOf(Bytes(part.begin(), part.end()));
            RECT size{};
            EXPECT_EQ(zp7191(&pages[whole]->dc, file.get(), TenthsMmPerPixel96, TenthsMmPerPixel96, &size), 1);
            RecordPartFiguresWhole(false);
        }
        int differing = 0, ink = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                differing += pages[0]->At(x, y) != pages[1]->At(x, y);
                ink += pages[1]->At(x, y) != pages[1]->Background();
            }
        }
        EXPECT_EQ(differing, 0) << int(style);
        EXPECT_GT(ink, 20) << int(style);
        if (differing != 0 || ink <= 20) {
            pages[0]->SavePng(TestOutputPath("long-arc-cut-" + std::to_string(style) + ".png"));
            pages[1]->SavePng(TestOutputPath("long-arc-whole-" + std::to_string(style) + ".png"));
        }
    }
}

// A part file whose records reach far beyond the box it declares is damaged: what lies farther off
// than the part's own size is left out of its recording, so the figure shows the part's box as a
// sound part shows it, at the cost of that box (a dashed circle a million pixels round, walked
// whole, would take seconds).
TEST(PartFigures, WhatADamagedPartDrawsFarBeyondItsBoxIsLeftOut) {
    const Bytes line = LineBytes({0, 0}, {100, 80});
    const std::string sound = PartFileWith(100, 80, {line});
    const std::string damaged = PartFileWith(
        100, 80, {OutlinedCircle(LineThickDashed, {1.0e6f, 40}, {1.0e5f, 40}), line, Zigzag(200, 5000, 5, -3000, 3000)});
    const auto preview = [](const std::string& inner) {
        const std::string part = PartFileWith(64, 64, {PartFigureBytes({4, 4}, {4, 60}, {60, 60}, {60, 4}, inner)});
        auto page = std::make_unique<RenderPage>(64, 64, false);
        auto file = MemFileOf(Bytes(part.begin(), part.end()));
        RECT size{};
        EXPECT_EQ(zp7191(&page->dc, file.get(), TenthsMmPerPixel96, TenthsMmPerPixel96, &size), 1);
        return page;
    };
    const auto expected = preview(sound);
    const auto shown = preview(damaged);
    int differing = 0, ink = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            differing += shown->At(x, y) != expected->At(x, y);
            ink += expected->At(x, y) != expected->Background();
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 40);
    if (differing != 0) {
        expected->SavePng(TestOutputPath("part-sound.png"));
        shown->SavePng(TestOutputPath("part-damaged.png"));
    }
}
