// Walking and rescaling a large stream: both must stay linear in the stream's length, with no
// allocation per record.

#include "Delvane.h"
#include "engine/store/RecordWalker.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A stream of `count` records: lines, texts and freehand lines of 50 points, in turn.
CMemFile* BuildStream(int count) {
    auto* file = new CMemFile;
    double scale = 2.6458333;
    SHORT paper = 9, orientation = 1, frame = 0;
    RECT margins{191, 254, 191, 254};
    // Run on an empty file, this call supplies the opening of the stream, so the records below
    // need only be added behind it.
    zp7101(file, &paper, &orientation, &frame, &scale, &scale, &margins);
    // Steps back over the closing EndRecord so that the first record overwrites it. Without the
    // seek, the records would land behind an end mark.
    file->Seek(-static_cast<LONGLONG>(sizeof(EndRecord)), CFile::end);
    std::vector<tagPOINTF> points(50, tagPOINTF{3.0f, 4.0f});
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0: {
            LineRecord line{};
            line.start.header = {ElementLine, 1, StateNormal, {}, sizeof(line)};
            line.to = {float(i), float(i)};
            file->Write(&line, sizeof(line));
            break;
        }
        case 1: {
            TextRecord text{};
            // The header's length counts the fixed part and the 10 text bytes written after it, so
            // it must change together with textLength and the second Write.
            text.start.header = {ElementText, 1, StateNormal, {}, sizeof(text) + 10};
            text.textLength = 10;
            text.font.size = 120;
            file->Write(&text, sizeof(text));
            file->Write("0123456789", 10);
            break;
        }
        default: {
            PointListRecord list{};
            // Fifty points of two floats add 400 bytes to the fixed part, and the header must
            // carry that sum.
            const auto length = static_cast<uint32_t>(sizeof(list) + points.size() * sizeof(tagPOINTF));
            list.start.header = {ElementFreehand, 1, StateNormal, {}, length};
            list.pointCount = static_cast<uint32_t>(points.size());
            file->Write(&list, sizeof(list));
            file->Write(points.data(), static_cast<UINT>(points.size() * sizeof(tagPOINTF)));
            break;
        }
        }
    }
    // Replaces the end mark overwritten above; with a count of 0 it simply puts one back.
    const EndRecord end;
    file->Write(&end, sizeof(end));
    // The caller owns the file and deletes it after its timing loop.
    return file;
}

void WalkStream(benchmark::State& state) {
    CMemFile* file = BuildStream(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A walker is used up by one pass, so each iteration makes its own over the unchanged
        // file.
        RecordWalker walker(*file);
        uint32_t records = 0;
        while (walker.Next() == WalkStep::Record) {
            ++records;
        }
        benchmark::DoNotOptimize(records);
    }
    // N is the record count. The mix of three kinds is fixed, so bytes grow in step with N and a
    // linear fit covers both.
    state.SetComplexityN(state.range(0));
    delete file;
}
BENCHMARK(WalkStream)->Range(1 << 10, 1 << 17)->Complexity(benchmark::oN);

void RescaleStream(benchmark::State& state) {
    CMemFile* file = BuildStream(static_cast<int>(state.range(0)));
    bool up = true;
    for (auto _ : state) {
        // The file keeps its scaled coordinates between iterations, so the factors alternate: 1.25
        // * 0.8 = 1. Repeating one factor would drive the coordinates towards overflow or zero
        // over a long run.
        zp7194(file, up ? 1.25f : 0.8f, up ? 1.25f : 0.8f, 1, 0);
        up = !up;
    }
    state.SetComplexityN(state.range(0));
    delete file;
}
BENCHMARK(RescaleStream)->Range(1 << 10, 1 << 17)->Complexity(benchmark::oN);

} // namespace
