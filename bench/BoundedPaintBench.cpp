// Paints of single elements that reach far beyond the page, through zp7107 into a page-sized memory
// DC: a thick dashed line 1e9 long, a thick solid circle of radius 1e7, a filled rectangle whose
// corners are rounded with a radius of 1.6 million, fills of 200 large and 4000 contours, and a text of
// a million lines. Each should take a few milliseconds, whatever lies outside the page. Mouse moves
// (zp7110, object snap on, no tool armed) over the million-line text and over a filled circle of
// radius 1e6 should take what the pick range holds: under 16 ms and under 5 ms.

#include "BenchStreams.h"
#include "Delvane.h"

#include <benchmark/benchmark.h>

#include "engine/interact/ToolState.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The page bitmap at a zoom, showing the part of the page at `scroll` (device pixels), as the view
// renders only what its client shows.
void Paint(benchmark::State& state, const bench::StreamBytes& stream, double zoom = 1.0, POINT scroll = {0, 0}) {
    const auto store = stream.File();
    bench::Page page;
    page.dc.SetViewportOrg(-scroll.x, -scroll.y);
    for (auto _ : state) {
        zp7107(0, 0, &page.dc, store.get(), zoom, bench::kTenthsMmPerPixel96, bench::kTenthsMmPerPixel96, 1);
    }
}

// Mouse moves back and forth between two points a pixel apart, as the view sends them.
void MoveOver(benchmark::State& state, const bench::StreamBytes& stream, tagPOINTF at, double zoom = 1.0,
              uint64_t selectedCount = 0) {
    const auto store = stream.File();
    bench::Page page;
    ToolState tools{};
    tools.snapOn = 1;
    tools.selectedCount = selectedCount;
    float last[2] = {at.x, at.y};
    int step = 0;
    for (auto _ : state) {
        const float x = at.x + static_cast<float>(step++ % 2);
        zp7110(0, x, at.y, last[0], last[1], 0, 0, zoom, bench::kTenthsMmPerPixel96, bench::kTenthsMmPerPixel96,
               store.get(), &page.dc, &tools);
        last[0] = x;
    }
    state.counters["snap_kind"] = tools.snapKind;
}

void ThickDashedLineOneBillionLong(benchmark::State& state) {
    bench::StreamBytes stream;
    LineRecord r{};
    r.pen = {LineThickDashed, 1};
    r.from = {0, 10};
    r.to = {1e9f, 10};
    stream.Add(ElementLine, r);
    Paint(state, stream);
}
BENCHMARK(ThickDashedLineOneBillionLong)->Unit(benchmark::kMillisecond);

void ThickSolidCircleOfRadiusTenMillion(benchmark::State& state) {
    bench::StreamBytes stream;
    CircleRecord r{};
    r.pen = {LineThickSolid, 1};
    r.fill = {FillNone, 0};
    r.centre = {-1e7f + 500, 400};
    r.rim = {500, 400};
    stream.Add(ElementCircle, r);
    Paint(state, stream);
}
BENCHMARK(ThickSolidCircleOfRadiusTenMillion)->Unit(benchmark::kMillisecond);

void FilledRectangleOfHugeCornerRadius(benchmark::State& state) {
    bench::StreamBytes stream;
    RectangleRecord r{};
    r.pen = {LineThickSolid, 1};
    r.fill = {FillSolid, 3};
    const float far = -1653049.0f;
    r.corners[0] = {5, 5};
    r.corners[1] = {5, 40};
    r.corners[2] = {-1646592.0f, far};
    r.corners[3] = {far, far};
    for (float& radius : r.radii) {
        radius = far;
    }
    stream.Add(ElementRectangle, r);
    Paint(state, stream);
}
BENCHMARK(FilledRectangleOfHugeCornerRadius)->Unit(benchmark::kMillisecond);

// range(0) triangles, each with corners anywhere on the page and one of them range(1) pixels away
// in any direction, closed by contour breaks: every contour crosses most of the page.
void FillOfManyContours(benchmark::State& state) {
    std::mt19937 random(3141);
    const float reach = static_cast<float>(state.range(1));
    auto page = [&](float size) { return std::uniform_real_distribution<float>(0, size)(random); };
    auto far = [&] { return std::uniform_real_distribution<float>(-reach, reach)(random); };
    std::vector<tagPOINTF> points;
    for (int64_t k = 0; k < state.range(0); ++k) {
        points.push_back({page(bench::kPageWidth) + far(), page(bench::kPageHeight) + far()});
        points.push_back({page(bench::kPageWidth), page(bench::kPageHeight)});
        points.push_back({page(bench::kPageWidth), page(bench::kPageHeight)});
        points.push_back(FillContourBreak);
    }
    bench::StreamBytes stream;
    FillRecord r{};
    r.fill = {FillSolid, 3};
    r.pointCount = static_cast<uint32_t>(points.size());
    stream.Add(ElementFill, r, points.data(), points.size() * sizeof(tagPOINTF));
    Paint(state, stream);
}
BENCHMARK(FillOfManyContours)
    ->ArgNames({"contours", "reach"})
    ->Args({200, 100000})
    ->Args({4000, 2000})
    ->Unit(benchmark::kMillisecond);

// A million lines "Line 0000001" to "Line 1000000" in 12-point type, some 16 pixels apart at zoom 1:
// a block 16 million pixels high, anchored at `top`.
bench::StreamBytes MillionLineText(float top) {
    std::string text;
    text.reserve(14u * 1000000u);
    char line[16];
    for (int i = 1; i <= 1000000; ++i) {
        std::snprintf(line, sizeof line, "Line %07d\r\n", i);
        text += line;
    }
    text.resize(text.size() - 2);
    TextRecord r{};
    r.font = bench::Font(120);
    r.anchor = {40, top};
    r.textLength = static_cast<uint32_t>(text.size());
    bench::StreamBytes stream;
    stream.Add(ElementText, r, text.data(), text.size());
    return stream;
}

void TextOfOneMillionLines(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0));
    // At zoom 6 the client shows the middle of the page; at zoom 1 the whole page.
    const POINT scroll = zoom == 1.0 ? POINT{0, 0} : POINT{int(zoom * 300), int(zoom * 250)};
    Paint(state, MillionLineText(40), zoom, scroll);
}
BENCHMARK(TextOfOneMillionLines)->ArgName("zoom")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// The same text anchored so far above the page that only its last lines fall on it: every line before
// them is passed over.
void TextOfOneMillionLinesEndingOnThePage(benchmark::State& state) {
    Paint(state, MillionLineText(-16.0e6f + 400));
}
BENCHMARK(TextOfOneMillionLinesEndingOnThePage)->Unit(benchmark::kMillisecond);

void MouseMoveOverTextOfOneMillionLines(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0));
    MoveOver(state, MillionLineText(40), {90, 300}, zoom);
}
BENCHMARK(MouseMoveOverTextOfOneMillionLines)->ArgName("zoom")->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

// A solid circle of radius 1e6 about the middle of the page, and one whose rim crosses the page, under
// the cursor, unselected and selected.
void MouseMoveOverFilledCircleOfRadiusOneMillion(benchmark::State& state) {
    const bool selected = state.range(1) == 1;
    CircleRecord r{};
    r.pen = {LineThinSolid, 1};
    r.fill = {FillSolid, 3};
    const bool rimOnPage = state.range(0) == 1;
    r.centre = rimOnPage ? tagPOINTF{-1e6f + 500, 400} : tagPOINTF{560, 400};
    r.rim = {r.centre.x + 1e6f, r.centre.y};
    bench::StreamBytes stream;
    stream.Add(ElementCircle, r, nullptr, 0, selected ? StateSelected : StateNormal);
    MoveOver(state, stream, {480, 380}, 1.0, selected ? 1 : 0);
}
BENCHMARK(MouseMoveOverFilledCircleOfRadiusOneMillion)
    ->ArgNames({"rim_on_page", "selected"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
