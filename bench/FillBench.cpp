// The fill tool's search on a busy drawing: one click inside a cell of a line grid that holds 500
// small closed shapes, so the answer has 501 contours. (a) a drawing larger than the search window,
// (b) the same density on a 1500 by 1500 drawing searched whole.

#include "engine/interact/FillRegion.h"
#include "engine/interact/ToolState.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kScale = 2.6458333;
constexpr float kCell = 300.0f;

class StreamWriter {
public:
    StreamWriter() {
        const DrawingSetBlock head =
            NewDrawingSetBlock(PaperA4, OrientationLandscape, 1, kScale, kScale, RECT{191, 254, 191, 254});
        file_->Write(&head, sizeof(head));
    }

    template <class Body> void Add(uint32_t kind, Body body, const std::string& variable = {}) {
        body.start.header = {kind, 1, StateNormal, {}, static_cast<uint32_t>(sizeof(Body) + variable.size())};
        file_->Write(&body, sizeof(body));
        if (!variable.empty()) {
            file_->Write(variable.data(), static_cast<UINT>(variable.size()));
        }
        ++count_;
    }
    void Line(float x0, float y0, float x1, float y1) {
        LineRecord r{};
        r.from = {x0, y0};
        r.to = {x1, y1};
        Add(ElementLine, r);
    }
    void Circle(float x, float y, float radius) {
        CircleRecord r{};
        r.fill = {FillNone, 0};
        r.centre = {x, y};
        r.rim = {x + radius, y};
        Add(ElementCircle, r);
    }
    int Count() const { return count_; }
    std::unique_ptr<CMemFile> Finish() {
        const EndRecord end;
        file_->Write(&end, sizeof(end));
        return std::move(file_);
    }

private:
    std::unique_ptr<CMemFile> file_ = std::make_unique<CMemFile>(1024);
    int count_ = 0;
};

// A line grid over size x size with the clicked cell at (cell, cell); 500 small circles in that
// cell; then circles, rectangles, arcs and texts (one in twenty) in the other cells up to `total`.
std::unique_ptr<CMemFile> BuildDrawing(float size, int total) {
    StreamWriter w;
    for (float v = 0; v <= size; v += kCell) {
        w.Line(0, v, size, v);
        w.Line(v, 0, v, size);
    }
    for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 25; ++col) {
            w.Circle(kCell + 10 + 11.5f * col, kCell + 10 + 14 * row, 3);
        }
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, size);
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 120;
    for (int i = 0; w.Count() < total; ++i) {
        const float x = at(random), y = at(random);
        if (x < 2 * kCell + 40 && y < 2 * kCell + 40) {
            continue; // keep the clicked cell and its neighbours' borders as drawn
        }
        switch (i % 20) {
        case 0: {
            TextRecord r{};
            r.font = font;
            r.anchor = {x, y};
            r.textLength = 8;
            w.Add(ElementText, r, "Fill 123");
            break;
        }
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            w.Circle(x, y, 5 + i % 30);
            break;
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12: {
            RectangleRecord r{};
            r.fill = {FillNone, 0};
            r.corners[0] = {x, y};
            r.corners[1] = {x, y + 20};
            r.corners[2] = {x + 30, y + 20};
            r.corners[3] = {x + 30, y};
            r.radii[0] = 4;
            w.Add(ElementRectangle, r);
            break;
        }
        default: {
            ThreePointRecord r{};
            r.points[0] = {x, y};
            r.points[1] = {x + 15, y - 10};
            r.points[2] = {x + 30, y};
            w.Add(ElementArc, r);
            break;
        }
        }
    }
    return w.Finish();
}

void RunSearch(benchmark::State& state, float size, int total) {
    auto store = BuildDrawing(size, total);
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(8, 8, 1, 32, nullptr);
    CBitmap* previous = dc.SelectObject(&bitmap);
    int points = 0;
    for (auto _ : state) {
        ToolState tool;
        FindFillRegion(kCell + 5, kCell + 5, kScale, kScale, store.get(), &tool, &dc);
        points = tool.pointList.GetCount();
        benchmark::DoNotOptimize(points);
    }
    dc.SelectObject(previous);
    state.counters["points"] = points;
}

void BM_FillSearchWindowed(benchmark::State& state) {
    RunSearch(state, 6000.0f, 10000);
}
void BM_FillSearchWholeBox(benchmark::State& state) {
    // The same density as the 6000-unit drawing on a sixteenth of its area.
    RunSearch(state, 1500.0f, 1100);
}

// Absurd coordinates from a damaged or foreign file: a box 10^8 units long and 0.01 high, and a
// closed square beside a line two thousand million units long.
void RunOnLines(benchmark::State& state, const std::vector<std::array<float, 4>>& lines, float x, float y) {
    StreamWriter w;
    for (const auto& l : lines) {
        w.Line(l[0], l[1], l[2], l[3]);
    }
    auto store = w.Finish();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (auto _ : state) {
        ToolState tool;
        FindFillRegion(x, y, kScale, kScale, store.get(), &tool, &dc);
        benchmark::DoNotOptimize(tool.actionPhase);
    }
}
void BM_FillSearchThinLongBox(benchmark::State& state) {
    RunOnLines(state, {{0, 0, 100000000, 0.01f}}, 50, 1.5f);
}
void BM_FillSearchBesideAFarLine(benchmark::State& state) {
    RunOnLines(state, {{0, 0, 40, 0}, {40, 0, 40, 40}, {40, 40, 0, 40}, {0, 40, 0, 0}, {-1e9f, 5, 1e9f, 5}},
               20, 20);
}

} // namespace

BENCHMARK(BM_FillSearchThinLongBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSearchBesideAFarLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSearchWindowed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSearchWholeBox)->Unit(benchmark::kMillisecond);
