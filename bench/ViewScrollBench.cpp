// One step of the vertical scroll bar's arrow in the drawing view, against a full repaint of the
// view at the same place, with 10 000 and 100 000 elements at zoom 1. The program runs headless;
// each round times a few steps (down and up in turn) and then as many full repaints, seven rounds
// in all, and the counters give the medians of the rounds and their ratio.

#include "ViewProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

CvelmoraView* ViewOf(int count) {
    static std::map<int, CvelmoraView*> views;
    CvelmoraView*& view = views[count];
    if (!view) {
        view = bench::TheProgram().Open(count);
        view->OnMButtonDblClk(0, CPoint(0, 0)); // zoom 1
        view->ScrollToPosition(CPoint(0, 200));
        AfxPumpMessages();
    }
    return view;
}

void BM_ArrowStepAgainstFullRepaint(benchmark::State& state) {
    CvelmoraView* view = ViewOf(static_cast<int>(state.range(0)));
    constexpr int kRounds = 7, kSteps = 4;
    std::vector<double> steps, repaints;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto a = Clock::now();
            for (int i = 0; i < kSteps; ++i) {
                view->SendMessage(WM_VSCROLL, i % 2 == 0 ? SB_LINEDOWN : SB_LINEUP, 0);
            }
            auto b = Clock::now();
            steps.push_back(std::chrono::duration<double, std::milli>(b - a).count() / kSteps);
            a = Clock::now();
            for (int i = 0; i < kSteps; ++i) {
                view->Invalidate(FALSE);
                view->UpdateWindow();
            }
            b = Clock::now();
            repaints.push_back(std::chrono::duration<double, std::milli>(b - a).count() / kSteps);
            AfxPumpMessages();
        }
    }
    const double step = bench::Median(steps), repaint = bench::Median(repaints);
    state.counters["elements"] = static_cast<double>(state.range(0));
    state.counters["step_ms"] = step;
    state.counters["repaint_ms"] = repaint;
    state.counters["ratio"] = repaint > 0 ? step / repaint : 0;
}
BENCHMARK(BM_ArrowStepAgainstFullRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
