// Opening a 100 MB document to its first painted view, against reading the same file into memory
// and one redraw of it by the engine into a new bitmap of the visible area. The document holds
// freehand lines of 200 points and lines over an A4 page. Each round opens, paints and closes the
// document, and reads and redraws, the two in turn going first; nine rounds, the counters give the
// medians and their ratio, and the ratio the same open work would give against a redraw five times
// faster.
//
// The redraw's bitmap is made for each redraw, as the view makes one for each paint: drawn into one
// bitmap kept from round to round, the same redraw costs 60 to 80 ms less, and the difference was
// counted as the open's work.
//
// On the shared machine the redraw of this store moves by 15 to 40 % in spells of seconds, while a
// loop of plain arithmetic keeps its time; a spell that changes between the two sides' medians
// moves their difference by 100 ms or more. So the open's work outside the redraw is taken in each
// round from the open and the redraw beside it, and the ratio at a five times faster redraw is the
// median of the rounds' own; the ratio of the medians is kept as `ratio_at_5x_redraw_of_medians`.

#include "ViewProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

std::string HundredMegabytes() {
    CMemFile store(1024);
    SHORT paper = 9, orientation = 1, frame = 0;
    double sx = 254.0 / 96.0, sy = 254.0 / 96.0;
    RECT margins{191, 254, 191, 254};
    zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
    std::string bytes = bench::ContentOf(store);
    bytes.resize(bytes.size() - sizeof(EndRecord));
    std::mt19937 random(7110);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    std::vector<tagPOINTF> points(200);
    while (bytes.size() < 100'000'000) {
        PointListRecord r{};
        r.start.header = {ElementFreehand, 1, StateNormal, {}, 0};
        r.pointCount = static_cast<uint32_t>(points.size());
        r.start.header.length = static_cast<uint32_t>(sizeof r + points.size() * sizeof(tagPOINTF));
        float x = uniform(10, 630), y = uniform(10, 910);
        for (tagPOINTF& p : points) {
            p = {x, y};
            x = std::clamp(x + uniform(-3, 3), 0.0f, 640.0f);
            y = std::clamp(y + uniform(-3, 3), 0.0f, 920.0f);
        }
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        bytes.append(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(tagPOINTF));
    }
    const EndRecord end;
    bytes.append(reinterpret_cast<const char*>(&end), sizeof end);
    return bytes;
}

void BM_OpenAgainstReadAndRedraw(benchmark::State& state) {
    bench::Program& program = bench::TheProgram();
    const auto path = program.folder / "hundred.zpd";
    { std::ofstream(path, std::ios::binary) << HundredMegabytes(); }
    constexpr int kRounds = 9;
    std::vector<double> opens, references, reads;
    double megabytes = 0;
    // The view's visible area and scale, known from the first open; later rounds take turns to
    // open first or to read and redraw first.
    std::unique_ptr<bench::VisibleArea> area;
    double zoom = 1, tx = 1, ty = 1;
    auto openOnce = [&] {
        const auto a = Clock::now();
        CDocument* doc = program.app->OpenDocumentFile(path.c_str());
        POSITION pos = doc->GetFirstViewPosition();
        auto* view = static_cast<CvelmoraView*>(doc->GetNextView(pos));
        view->UpdateWindow();
        opens.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        if (!area) {
            const auto& g = view->PageGeometry;
            area = std::make_unique<bench::VisibleArea>(view);
            zoom = g.zoom;
            tx = g.tenthsMmPerPixelX;
            ty = g.tenthsMmPerPixelY;
        }
        doc->OnCloseDocument();
        AfxPumpMessages();
    };
    // The same visible area as the view's, drawn from a fresh read of the file into a bitmap made
    // for the redraw, as the view's paint makes its own.
    auto readAndRedraw = [&] {
        const auto a = Clock::now();
        CFile file;
        file.Open(path.c_str(), CFile::modeRead);
        CMemFile store(1024);
        store.ReadFrom(file);
        file.Close();
        reads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        bench::VisibleArea target(*area);
        zp7107(0, 0, &target.memory, &store, zoom, tx, ty, 0);
        references.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        megabytes = static_cast<double>(store.GetLength()) / 1e6;
    };
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 1) {
                readAndRedraw();
                openOnce();
            } else {
                openOnce();
                readAndRedraw();
            }
        }
    }
    std::filesystem::remove(path);
    const double open = bench::Median(opens), reference = bench::Median(references);
    state.counters["MB"] = megabytes;
    state.counters["open_ms"] = open;
    state.counters["read_redraw_ms"] = reference;
    state.counters["ratio"] = reference > 0 ? open / reference : 0;
    // What the open does besides reading and one redraw: with a redraw five times faster, the ratio
    // would be (outside + redraw / 5) / (read + redraw / 5), where outside holds the open's read.
    auto atFifthRedraw = [](double opened, double read, double redraw) {
        return (opened - redraw + redraw / 5) / (read + redraw / 5);
    };
    std::vector<double> outside, ratios;
    for (size_t i = 0; i < opens.size(); ++i) {
        const double redraw = references[i] - reads[i];
        outside.push_back(opens[i] - redraw);
        ratios.push_back(atFifthRedraw(opens[i], reads[i], redraw));
    }
    const double read = bench::Median(reads);
    state.counters["read_ms"] = read;
    state.counters["open_outside_redraw_ms"] = bench::Median(outside);
    state.counters["ratio_at_5x_redraw"] = bench::Median(ratios);
    state.counters["ratio_at_5x_redraw_of_medians"] = atFifthRedraw(open, read, reference - read);
}
BENCHMARK(BM_OpenAgainstReadAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
