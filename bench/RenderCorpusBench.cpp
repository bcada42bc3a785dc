// The render harness's body over every input kept in fuzz/corpus/RenderFuzz, one benchmark each:
// each should take well under a second. The counter peak_rss_mb is the process's largest resident
// size so far, set-up included, so its value after the last input bounds every input's memory; it
// should stay under 512.

#include "fuzz/harness/FuzzHarnesses.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void RenderInput(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        FuzzRenderer(bytes.data(), bytes.size());
    }
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}

const bool registered = [] {
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path folder = std::filesystem::path(FUZZ_CORPUS_DIR) / "RenderFuzz";
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        benchmark::RegisterBenchmark(("RenderFuzz/" + path.filename().string()).c_str(),
                                     [bytes](benchmark::State& state) { RenderInput(state, bytes); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
