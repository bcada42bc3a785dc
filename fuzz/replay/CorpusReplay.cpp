// Replays every input kept under fuzz/corpus through the harness body it was found with, so that
// a fault once found stays mended. A body aborts on a broken property; the sanitizers report the
// rest. Each input's name goes to stderr first, which ctest shows when the run fails.

#include "fuzz/harness/FuzzHarnesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> InputsOf(const char* harness) {
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path folder = std::filesystem::path(FUZZ_CORPUS_DIR) / harness;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class CorpusReplay : public testing::TestWithParam<FuzzHarness> {};

TEST_P(CorpusReplay, EveryKeptInputRunsClean) {
    const std::vector<std::filesystem::path> inputs = InputsOf(GetParam().name);
    ASSERT_FALSE(inputs.empty()) << "no inputs under fuzz/corpus/" << GetParam().name;
    for (const auto& path : inputs) {
        std::fprintf(stderr, "replay %s\n", path.string().c_str());
        std::ifstream file(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        GetParam().body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, CorpusReplay, testing::ValuesIn(FuzzHarnesses),
                         [](const testing::TestParamInfo<FuzzHarness>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
