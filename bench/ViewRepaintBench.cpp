// A repaint of the drawing view holding 10 000 elements, at zoom 1 and at the largest zoom the
// 7000-pixel rule allows for A4, side by side with the engine's renderer alone drawing the same
// drawing into a bitmap of the visible area. The program runs headless in a 1280 x 1024 main
// window; the counters give both times per repaint and their ratio.

#include "BenchStreams.h"
#include "Delvane.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/WinApp.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// An A4 portrait drawing at the screen's pixel size: lines, rectangles, circles and texts spread
// over the printable area.
std::string TenThousandElements() {
    CMemFile store(1024);
    SHORT paper = 9, orientation = 1, frame = 0;
    double sx = 254.0 / 96.0, sy = 254.0 / 96.0;
    RECT margins{191, 254, 191, 254};
    zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
    std::string bytes(static_cast<size_t>(store.GetLength()), '\0');
    store.SeekToBegin();
    store.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    bytes.resize(bytes.size() - sizeof(EndRecord));
    std::mt19937 random(7107);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto append = [&](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    for (int i = 0; i < 10000; ++i) {
        const float x = uniform(10, 630), y = uniform(10, 910);
        if (i % 4 == 3) {
            CircleRecord r{};
            r.start.header = {ElementCircle, 1, StateNormal, {}, sizeof r};
            r.centre = {x, y};
            r.rim = {x + uniform(2, 20), y};
            append(&r, sizeof r);
        } else if (i % 4 == 2) {
            RectangleRecord r{};
            r.start.header = {ElementRectangle, 1, StateNormal, {}, sizeof r};
            const float w = uniform(4, 40), h = uniform(4, 40);
            r.corners[0] = {x, y};
            r.corners[1] = {x, y + h};
            r.corners[2] = {x + w, y + h};
            r.corners[3] = {x + w, y};
            append(&r, sizeof r);
        } else {
            LineRecord r{};
            r.start.header = {ElementLine, 1, StateNormal, {}, sizeof r};
            r.from = {x, y};
            r.to = {x + uniform(-40, 40), y + uniform(-40, 40)};
            append(&r, sizeof r);
        }
    }
    const EndRecord end;
    append(&end, sizeof end);
    return bytes;
}

struct Program {
    Program() {
        folder = fs::temp_directory_path() / "velmora-view-bench";
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        AfxSetModuleFileNameForTest((folder / "velmora").c_str());
        AfxSetProfileFolder((folder / "config").c_str());
        AfxSetMessageBoxHook([](const CString&, const CString&, UINT) { return int(IDOK); });
        AfxWinInit();
        app = std::make_unique<CvelmoraApp>();
        app->InitInstance();
        app->m_pMainWnd->MoveWindow(0, 0, 1280, 1024);
        AfxPumpMessages();
        std::ofstream(folder / "bench.zpd", std::ios::binary) << TenThousandElements();
        CDocument* doc = app->OpenDocumentFile((folder / "bench.zpd").c_str());
        POSITION pos = doc->GetFirstViewPosition();
        view = static_cast<CvelmoraView*>(doc->GetNextView(pos));
        AfxPumpMessages();
    }
    fs::path folder;
    std::unique_ptr<CvelmoraApp> app;
    CvelmoraView* view = nullptr;
};

Program& TheProgram() {
    static Program program;
    return program;
}

// Zooms by wheel notches until the 7000-pixel rule refuses the next one.
void ZoomToLimit(CvelmoraView* view) {
    for (int i = 0; i < 200; ++i) {
        const double before = view->PageGeometry.zoom;
        view->OnMouseWheel(0, 120, CPoint(0, 0));
        if (view->PageGeometry.zoom == before) {
            return;
        }
    }
}

void BM_ViewRepaint(benchmark::State& state) {
    Program& program = TheProgram();
    CvelmoraView* view = program.view;
    QImage* surface = view->GetSurface();
    view->OnMButtonDblClk(0, CPoint(0, 0));
    if (state.range(0) == 1) {
        ZoomToLimit(view);
    }
    // The visible part of the printable area, and where document (0, 0) lies in it.
    const auto& g = view->PageGeometry;
    CRect client;
    view->GetClientRect(&client);
    client.OffsetRect(-view->ViewportOrigin.x, -view->ViewportOrigin.y);
    const RECT& pr = g.printableRect;
    const CRect z(pr.left, pr.top, pr.left + static_cast<int>((pr.right - pr.left) * g.zoom),
                  pr.top + static_cast<int>((pr.bottom - pr.top) * g.zoom));
    CRect shown;
    shown.IntersectRect(z, client);
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    memory.SetGraphicsMode(GM_ADVANCED);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, shown.Width(), shown.Height());
    memory.SelectObject(&bitmap);
    memory.SetViewportOrg(z.left - shown.left, z.top - shown.top);

    using Clock = std::chrono::steady_clock;
    double viewSeconds = 0, rendererSeconds = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        view->Invalidate(FALSE);
        view->UpdateWindow();
        const auto b = Clock::now();
        zp7107(0, 0, &memory, view->StoreFile, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, 0);
        const auto c = Clock::now();
        benchmark::DoNotOptimize(surface->constBits());
        viewSeconds += std::chrono::duration<double>(b - a).count();
        rendererSeconds += std::chrono::duration<double>(c - b).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["zoom"] = g.zoom;
    state.counters["view_ms"] = viewSeconds / n * 1000;
    state.counters["renderer_ms"] = rendererSeconds / n * 1000;
    state.counters["ratio"] = rendererSeconds > 0 ? viewSeconds / rendererSeconds : 0;
    state.counters["visible_px"] = static_cast<double>(shown.Width()) * shown.Height();
}
BENCHMARK(BM_ViewRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
