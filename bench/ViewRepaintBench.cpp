// A repaint of the drawing view holding 10 000 elements, at zoom 1 and at the largest zoom the
// 7000-pixel rule allows for A4, side by side with the engine's renderer alone drawing the same
// drawing into a bitmap of the visible area. The program runs headless in a 1280 x 1024 main
// window; the counters give both times per repaint and their ratio. A second benchmark holds the
// repaint at the deepest zoom against the repaint at zoom 1, in turn, seven rounds.

#include "ViewProgram.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>

namespace {

using bench::TheProgram;
using bench::Program;

// Zooms by wheel notches until the 7000-pixel rule refuses the next one.
void ZoomToLimit(CvelmoraView* view) {
    for (int i = 0; i < 200; ++i) {
        const double before = view->PageGeometry.zoom;
        view->OnMouseWheel(0, 120, CPoint(0, 0));
        if (view->PageGeometry.zoom == before) {
            return;
        }
    }
}

void BM_ViewRepaint(benchmark::State& state) {
    Program& program = TheProgram();
    CvelmoraView* view = program.view;
    QImage* surface = view->GetSurface();
    view->OnMButtonDblClk(0, CPoint(0, 0));
    if (state.range(0) == 1) {
        ZoomToLimit(view);
    }
    const auto& g = view->PageGeometry;
    bench::VisibleArea area(view);
    CDC& memory = area.memory;
    const CRect& shown = area.shown;

    using Clock = std::chrono::steady_clock;
    double viewSeconds = 0, rendererSeconds = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        view->Invalidate(FALSE);
        view->UpdateWindow();
        const auto b = Clock::now();
        zp7107(0, 0, &memory, view->StoreFile, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, 0);
        const auto c = Clock::now();
        benchmark::DoNotOptimize(surface->constBits());
        viewSeconds += std::chrono::duration<double>(b - a).count();
        rendererSeconds += std::chrono::duration<double>(c - b).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["zoom"] = g.zoom;
    state.counters["view_ms"] = viewSeconds / n * 1000;
    state.counters["renderer_ms"] = rendererSeconds / n * 1000;
    state.counters["ratio"] = rendererSeconds > 0 ? viewSeconds / rendererSeconds : 0;
    state.counters["visible_px"] = static_cast<double>(shown.Width()) * shown.Height();
}
BENCHMARK(BM_ViewRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Zoom 1 and the deepest zoom in turn, a few repaints each a round; the medians of the rounds.
void BM_DeepZoomAgainstZoomOne(benchmark::State& state) {
    CvelmoraView* view = TheProgram().view;
    constexpr int kRounds = 7, kRepaints = 3;
    std::vector<double> one, deep;
    double deepZoom = 0;
    auto time = [&](std::vector<double>& into) {
        const auto a = std::chrono::steady_clock::now();
        for (int i = 0; i < kRepaints; ++i) {
            view->Invalidate(FALSE);
            view->UpdateWindow();
        }
        const auto b = std::chrono::steady_clock::now();
        into.push_back(std::chrono::duration<double, std::milli>(b - a).count() / kRepaints);
    };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            view->OnMButtonDblClk(0, CPoint(0, 0));
            time(one);
            ZoomToLimit(view);
            deepZoom = view->PageGeometry.zoom;
            time(deep);
        }
    }
    const double a = bench::Median(one), b = bench::Median(deep);
    state.counters["zoom"] = deepZoom;
    state.counters["zoom1_ms"] = a;
    state.counters["deep_ms"] = b;
    state.counters["ratio"] = a > 0 ? b / a : 0;
}
BENCHMARK(BM_DeepZoomAgainstZoomOne)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
