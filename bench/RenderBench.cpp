// The curve and pattern paths every drawn element goes through: flattening of circles, ellipses and
// Bezier curves, the spline, densifying, and a dashed stroke laid pixel by pixel on a memory DC.

#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/LinePatterns.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/StyledPrimitives.h"
#include "platform/gdi/DC.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kScreen = 254.0 / 96.0;

void FlattenCircle(benchmark::State& state) {
    const float radius = static_cast<float>(state.range(0));
    for (auto _ : state) {
        CList<tagPOINTF> points;
        FlattenArc(5000, 5000, radius, 0, 0, &points);
        benchmark::DoNotOptimize(points.GetCount());
    }
}
BENCHMARK(FlattenCircle)->Arg(10)->Arg(150)->Arg(1500)->Arg(5000);

void FlattenFullEllipse(benchmark::State& state) {
    for (auto _ : state) {
        CList<tagPOINTF> points;
        FlattenEllipse(100, 500, 900, 500, 500, 300, 1, &points);
        benchmark::DoNotOptimize(points.GetCount());
    }
}
BENCHMARK(FlattenFullEllipse);

void FlattenCurvedBezier(benchmark::State& state) {
    for (auto _ : state) {
        CList<tagPOINTF> points;
        FlattenBezier(0, 0, 300, 900, 700, -900, 1000, 0, &points);
        benchmark::DoNotOptimize(points.GetCount());
    }
}
BENCHMARK(FlattenCurvedBezier);

void SplineThroughClicks(benchmark::State& state) {
    CList<tagPOINTF> clicks;
    for (int i = 0; i < state.range(0); ++i) {
        clicks.AddTail({static_cast<float>(i * 37), static_cast<float>((i % 2) * 80)});
    }
    std::vector<POINT> out;
    for (auto _ : state) {
        SplineCurve curve(nullptr, &clicks, clicks.GetCount());
        curve.Build();
        out.resize(static_cast<size_t>(curve.CountPoints()));
        int index = 0;
        curve.EmitPoints(out.data(), &index);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(SplineThroughClicks)->Arg(10)->Arg(200);

void DensifyLongPolyline(benchmark::State& state) {
    CList<tagPOINTF> corners;
    for (int i = 0; i < 20; ++i) {
        corners.AddTail({static_cast<float>((i % 2) * 900), static_cast<float>(i * 50)});
    }
    for (auto _ : state) {
        CList<tagPOINTF> dense;
        DensifyPath(&corners, &dense);
        benchmark::DoNotOptimize(dense.GetCount());
    }
}
BENCHMARK(DensifyLongPolyline);

void DashedPageWidthLine(benchmark::State& state) {
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(1000, 200, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    const uint8_t style = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        DrawStyledSegment(0, 100, 999, 140, style, kScreen, kScreen, &dc);
    }
}
BENCHMARK(DashedPageWidthLine)->Arg(2)->Arg(4)->Arg(6);

} // namespace
