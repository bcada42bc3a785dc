// The render harness's body over every input kept in fuzz/corpus/RenderFuzz, each run once per
// iteration: the counter slowest_ms is the longest any one input took (it should stay well under a
// second), and peak_rss_mb the process's largest resident size, set-up included, which bounds every
// input's memory (it should stay under 512). The slowest input's name goes to standard error.

#include "fuzz/harness/FuzzHarnesses.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct KeptInput {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<KeptInput> KeptInputs() {
    std::vector<std::filesystem::path> paths;
    const std::filesystem::path folder = std::filesystem::path(FUZZ_CORPUS_DIR) / "RenderFuzz";
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                paths.push_back(entry.path());
            }
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<KeptInput> inputs;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        inputs.push_back({path.filename().string(),
                          {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}});
    }
    return inputs;
}

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void EveryKeptRenderInput(benchmark::State& state) {
    const std::vector<KeptInput> inputs = KeptInputs();
    double slowest = 0.0;
    std::string slowestName;
    for (auto _ : state) {
        for (const KeptInput& input : inputs) {
            const auto start = std::chrono::steady_clock::now();
            FuzzRenderer(input.bytes.data(), input.bytes.size());
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (ms > slowest) {
                slowest = ms;
                slowestName = input.name;
            }
        }
    }
    std::fprintf(stderr, "slowest render input: %s\n", slowestName.c_str());
    state.counters["inputs"] = static_cast<double>(inputs.size());
    state.counters["slowest_ms"] = slowest;
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(EveryKeptRenderInput)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
