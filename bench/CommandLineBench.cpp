// The command line from process start to the written file: `velmora --export` and
// `velmora --print-pdf` of a drawing of 10 000 and of 100 000 lines and rectangles spread over an
// A4 page, each run a fresh process as a report generator starts it. The time per element of the
// two sizes shows the growth: linear when they are about equal.

#include "BenchStreams.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("velmora-bench-cli-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// The drawing file of `count` elements, written once a size.
fs::path Drawing(int count) {
    const fs::path path = Folder() / ("drawing-" + std::to_string(count) + ".zpd");
    if (fs::exists(path)) {
        return path;
    }
    bench::StreamBytes stream;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xs(0.0f, 960.0f), ys(0.0f, 620.0f), size(4.0f, 60.0f);
    for (int i = 0; i < count; ++i) {
        const float x = xs(rng), y = ys(rng), w = size(rng), h = size(rng);
        if (i % 4 == 3) {
            RectangleRecord r{};
            r.pen = {LineThinSolid, static_cast<uint8_t>(i % 16)};
            r.fill = {FillNone, 0};
            r.corners[0] = {x, y};
            r.corners[1] = {x, y + h};
            r.corners[2] = {x + w, y + h};
            r.corners[3] = {x + w, y};
            stream.Add(ElementRectangle, r);
        } else {
            LineRecord r{};
            r.pen = {static_cast<uint8_t>(i % 3 == 0 ? LineThickSolid : LineThinSolid), static_cast<uint8_t>(i % 16)};
            r.from = {x, y};
            r.to = {x + w, y + h};
            stream.Add(ElementLine, r);
        }
    }
    const std::string bytes = bench::ContentOf(*stream.File());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Runs the program to its end; its exit status.
int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = VELMORA_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunJob(benchmark::State& state, const char* mode, const char* extension) {
    const int count = static_cast<int>(state.range(0));
    const fs::path drawing = Drawing(count);
    const fs::path out = Folder() / ("out-" + std::to_string(count) + extension);
    for (auto _ : state) {
        if (RunProgram({mode, out.string(), drawing.string()}) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    state.counters["elements"] = count;
    state.counters["per_element"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ExportPng(benchmark::State& state) {
    RunJob(state, "--export", ".png");
}
void PrintPdf(benchmark::State& state) {
    RunJob(state, "--print-pdf", ".pdf");
}

BENCHMARK(ExportPng)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PrintPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
