#include "engine/render/ElementRenderer.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/RenderFixture.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Scene {
    double zoom;
    bool white;
    std::initializer_list<size_t> selected;
    const char* name;
};

std::unique_ptr<RenderPage> Render(const StreamBuilder& builder, double zoom, bool white, uint64_t count,
                                   const std::string& name) {
    auto page = std::make_unique<RenderPage>(int(820 * zoom), int(520 * zoom), white);
    auto store = builder.File();
    page->Draw(*store, zoom, count);
    page->SavePng(TestOutputPath(name + ".png"));
    return page;
}

TEST(ElementRenderer, FixtureScenes) {
    const Scene scenes[] = {
        {1, false, {}, "fixture-z1-page"},
        {2, false, {}, "fixture-z2-page"},
        {1, true, {}, "fixture-z1-white"},
        {1, false, {FixLine}, "fixture-z1-one-selected"},
        {2, true, {FixLine, FixCircle}, "fixture-z2-white-two-selected"},
    };
    for (const Scene& s : scenes) {
        const StreamBuilder builder = FixtureStream(s.selected);
        Render(builder, s.zoom, s.white, s.selected.size(), s.name);
    }
}

} // namespace
