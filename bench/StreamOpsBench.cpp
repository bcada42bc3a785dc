// Validating and rescaling a large stream for a new pixel size, then compacting it into the reused
// save buffer, against a memcpy of the same bytes, timed side by side in every iteration: the
// ratio is the figure that counts, the absolute times vary with the machine.

#include "Delvane.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr double ScaleA = 2.6458333;
constexpr double ScaleB = 2.1166667;

template <class Body>
void Append(CMemFile& file, uint32_t kind, Body body, uint8_t state, const void* variable = nullptr,
            uint32_t variableLength = 0) {
    body.start.header = {kind, 1, state, {}, static_cast<uint32_t>(sizeof(Body) + variableLength)};
    file.Write(&body, sizeof(Body));
    if (variableLength != 0) {
        file.Write(variable, variableLength);
    }
}

// About 100 MB of `count` records in turn: lines, circles, rectangles, arcs, texts and freehand
// lines of 38 points (120 bytes a record on average); one record in 64 is deleted.
std::vector<BYTE> BuildStreamBytes(int count) {
    CMemFile file;
    double scale = ScaleA;
    SHORT paper = 9, orientation = 1, frame = 0;
    RECT margins{191, 254, 191, 254};
    zp7101(&file, &paper, &orientation, &frame, &scale, &scale, &margins);
    file.Seek(-static_cast<LONGLONG>(sizeof(EndRecord)), CFile::end);
    std::vector<tagPOINTF> points(38);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = {float(i) * 3.5f, float(i) * 1.25f};
    }
    const char text[] = "inspection point";
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<float>(i % 4000);
        const uint8_t state = i % 64 == 63 ? StateDeleted : StateNormal;
        switch (i % 6) {
        case 0: {
            LineRecord line{};
            line.from = {at, at + 1};
            line.to = {at + 50, at + 20};
            Append(file, ElementLine, line, state);
            break;
        }
        case 1: {
            CircleRecord circle{};
            circle.centre = {at, at};
            circle.rim = {at + 30, at};
            Append(file, ElementCircle, circle, state);
            break;
        }
        case 2: {
            RectangleRecord rectangle{};
            rectangle.corners[0] = {at, at};
            rectangle.corners[1] = {at, at + 40};
            rectangle.corners[2] = {at + 60, at + 40};
            rectangle.corners[3] = {at + 60, at};
            Append(file, ElementRectangle, rectangle, state);
            break;
        }
        case 3: {
            ThreePointRecord arc{};
            arc.points[0] = {at, at};
            arc.points[1] = {at + 10, at + 12};
            arc.points[2] = {at + 20, at};
            Append(file, ElementArc, arc, state);
            break;
        }
        case 4: {
            TextRecord label{};
            label.font.size = 120;
            label.anchor = {at, at};
            label.textLength = sizeof(text) - 1;
            Append(file, ElementText, label, state, text, label.textLength);
            break;
        }
        default: {
            PointListRecord list{};
            list.pointCount = static_cast<uint32_t>(points.size());
            Append(file, ElementFreehand, list, state, points.data(),
                   static_cast<uint32_t>(points.size() * sizeof(tagPOINTF)));
            break;
        }
        }
    }
    const EndRecord end;
    file.Write(&end, sizeof(end));
    return std::vector<BYTE>(file.Data(), file.Data() + file.GetLength());
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One iteration: zp7101 with the other pixel size (so every record is rescaled) and zp7108 into the
// save buffer, and a memcpy of the stream's bytes into a buffer of their size; the two sides take
// turns to go first.
void ValidateRescaleCompactAgainstMemcpy(benchmark::State& state) {
    const std::vector<BYTE> bytes = BuildStreamBytes(static_cast<int>(state.range(0)));
    CMemFile store;
    store.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    CMemFile saveBuffer;
    std::vector<BYTE> copy(bytes.size());
    // Both targets are touched once, so neither side pays for first-touch page faults.
    zp7108(&store, &saveBuffer);
    std::memcpy(copy.data(), bytes.data(), bytes.size());

    double rescaleTime = 0, compactTime = 0, memcpyTime = 0;
    bool toB = true;
    bool opsFirst = true;
    auto copyBytes = [&] {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), store.Data(), bytes.size());
        benchmark::ClobberMemory();
        memcpyTime += Seconds(std::chrono::steady_clock::now() - start);
    };
    for (auto _ : state) {
        SHORT paper = 0, orientation = 0, frame = 0;
        RECT margins{};
        double sx = toB ? ScaleB : ScaleA, sy = sx;
        if (!opsFirst) {
            copyBytes();
        }
        const auto start = std::chrono::steady_clock::now();
        const BYTE valid = zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
        const auto rescaled = std::chrono::steady_clock::now();
        const BYTE compacted = zp7108(&store, &saveBuffer);
        const auto end = std::chrono::steady_clock::now();
        if (opsFirst) {
            copyBytes();
        }
        if (valid != 2 || compacted != 1) {
            state.SkipWithError("the stream did not rescale and compact");
            break;
        }
        rescaleTime += Seconds(rescaled - start);
        compactTime += Seconds(end - rescaled);
        state.SetIterationTime(Seconds(end - start));
        toB = !toB;
        opsFirst = !opsFirst;
    }
    const double opsTime = rescaleTime + compactTime;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["records"] = double(state.range(0));
    state.counters["ns_per_record"] = opsTime / iterations / double(state.range(0)) * 1e9;
    state.counters["rescale_ms"] = rescaleTime / iterations * 1e3;
    state.counters["compact_ms"] = compactTime / iterations * 1e3;
    state.counters["memcpy_ms"] = memcpyTime / iterations * 1e3;
    state.counters["ratio_to_memcpy"] = memcpyTime > 0 ? opsTime / memcpyTime : 0;
}
BENCHMARK(ValidateRescaleCompactAgainstMemcpy)
    ->Arg(833000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
