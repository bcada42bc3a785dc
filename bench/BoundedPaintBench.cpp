// Paints of single elements that reach far beyond the page, through zp7107 into a page-sized memory
// DC: a thick dashed line 1e9 long, a thick solid circle of radius 1e7, a filled rectangle whose
// corners are rounded with a radius of 1.6 million, and fills of 200 large and 4000 contours. Each should
// take a few milliseconds, whatever lies outside the page.

#include "BenchStreams.h"
#include "Delvane.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void Paint(benchmark::State& state, const bench::StreamBytes& stream) {
    const auto store = stream.File();
    bench::Page page;
    for (auto _ : state) {
        zp7107(0, 0, &page.dc, store.get(), 1.0, bench::kTenthsMmPerPixel96, bench::kTenthsMmPerPixel96, 1);
    }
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

} // namespace
