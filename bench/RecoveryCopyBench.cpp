// A view repaint while a 100 MB document's recovery copy is written, side by side with the same
// repaint while nothing is written, in one run: the copy is taken on the user-interface thread (one
// memory copy, counted apart as take_ms) and written on the background writer, so the repaint must
// not slow down by more than a tenth (ratio at most 1.1). The document (A4 landscape) holds 10 000
// lines and a trailing block that brings it to 100 MB; the program runs headless in a 1280 x 1024
// window.

#include "BenchStreams.h"
#include "Delvane.h"
#include "app/shell/Recovery.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/BackgroundWriter.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/WinApp.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t HundredMegabytes = 100u * 1024 * 1024;

std::string LargeDrawing() {
    const bench::StreamBytes empty;
    std::string bytes = bench::ContentOf(*empty.File());
    bytes.resize(bytes.size() - sizeof(EndRecord));
    // The trailing block, which every walk skips, makes up the size.
    auto* head = reinterpret_cast<DrawingSetBlock*>(bytes.data());
    const size_t trailing = HundredMegabytes - bytes.size();
    head->trailingLength = static_cast<uint32_t>(trailing);
    bytes.append(trailing, '\0');
    std::mt19937 random(7107);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    for (int i = 0; i < 10000; ++i) {
        LineRecord r{};
        r.start.header = {ElementLine, 1, StateNormal, {}, sizeof r};
        r.from = {uniform(10, 1000), uniform(10, 600)};
        r.to = {r.from.x + uniform(-40, 40), r.from.y + uniform(-40, 40)};
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    const EndRecord end;
    bytes.append(reinterpret_cast<const char*>(&end), sizeof end);
    return bytes;
}

struct Program {
    Program() {
        folder = fs::temp_directory_path() / ("velmora-recovery-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        AfxSetModuleFileNameForTest((folder / "velmora").c_str());
        AfxSetProfileFolder((folder / "config").c_str());
        AfxSetMessageBoxHook([](const CString&, const CString&, UINT) { return int(IDOK); });
        AfxWinInit();
        app = std::make_unique<CvelmoraApp>();
        app->InitInstance();
        app->m_pMainWnd->MoveWindow(0, 0, 1280, 1024);
        AfxPumpMessages();
        std::ofstream(folder / "large.zpd", std::ios::binary) << LargeDrawing();
        doc = static_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / "large.zpd").c_str()));
        POSITION pos = doc->GetFirstViewPosition();
        view = static_cast<CvelmoraView*>(doc->GetNextView(pos));
        AfxPumpMessages();
    }
    ~Program() { fs::remove_all(folder); }
    fs::path folder;
    std::unique_ptr<CvelmoraApp> app;
    CvelmoraDoc* doc = nullptr;
    CvelmoraView* view = nullptr;
};

void BM_RepaintWhileTheRecoveryCopyIsWritten(benchmark::State& state) {
    static Program program;
    RecoveryCopies* copies = RecoveryCopies::Active();
    if (!copies || !program.doc) {
        state.SkipWithError("no recovery copies");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto repaint = [&] {
        const auto a = Clock::now();
        program.view->Invalidate(FALSE);
        program.view->UpdateWindow();
        return std::chrono::duration<double>(Clock::now() - a).count();
    };
    constexpr int Repaints = 10;
    double idle = 0, writing = 0, take = 0;
    int writingCount = 0;
    for (auto _ : state) {
        for (int i = 0; i < Repaints; ++i) {
            idle += repaint();
        }
        program.doc->SetModifiedFlag(TRUE);
        const auto a = Clock::now();
        copies->Tick();
        take += std::chrono::duration<double>(Clock::now() - a).count();
        // Repaints for as long as the write runs.
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            copies->Writer().Wait();
            done = true;
        });
        for (int i = 0; i < Repaints || !done; ++i) {
            writing += repaint();
            ++writingCount;
            if (i > 1000) {
                break;
            }
        }
        waiter.join();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["idle_ms"] = idle / (n * Repaints) * 1000;
    state.counters["writing_ms"] = writing / writingCount * 1000;
    state.counters["ratio"] = idle > 0 ? (writing / writingCount) / (idle / (n * Repaints)) : 0;
    state.counters["take_ms"] = take / n * 1000;
}
BENCHMARK(BM_RepaintWhileTheRecoveryCopyIsWritten)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
