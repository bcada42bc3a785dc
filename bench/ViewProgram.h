#pragma once
// The program itself, headless in a 1280 x 1024 main window, with documents of many elements for the
// view's benchmarks: lines, rectangles, circles spread over an A4 portrait page at the screen's
// pixel size.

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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

// An A4 portrait drawing at the screen's pixel size: lines, rectangles, circles and texts spread
// over the printable area.
inline std::string ManyElements(int count) {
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
    for (int i = 0; i < count; ++i) {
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
        // A folder of this process: the view benchmarks of every checkout on the machine would
        // share one, and each run empties it at its start. Those of ended runs are cleared.
        const std::string prefix = "velmora-view-bench-";
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 &&
                !std::filesystem::exists("/proc/" + name.substr(prefix.size()), ignored)) {
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
        folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        AfxSetModuleFileNameForTest((folder / "velmora").c_str());
        AfxSetProfileFolder((folder / "config").c_str());
        AfxSetMessageBoxHook([](const CString&, const CString&, UINT) { return int(IDOK); });
        AfxWinInit();
        app = std::make_unique<CvelmoraApp>();
        app->InitInstance();
        app->m_pMainWnd->MoveWindow(0, 0, 1280, 1024);
        AfxPumpMessages();
        view = Open(10000);
    }
    // A document of `count` elements in a window of its own.
    CvelmoraView* Open(int count) {
        const auto path = folder / ("bench" + std::to_string(count) + ".zpd");
        std::ofstream(path, std::ios::binary) << ManyElements(count);
        CDocument* doc = app->OpenDocumentFile(path.c_str());
        POSITION pos = doc->GetFirstViewPosition();
        auto* opened = static_cast<CvelmoraView*>(doc->GetNextView(pos));
        AfxPumpMessages();
        return opened;
    }
    std::filesystem::path folder;
    std::unique_ptr<CvelmoraApp> app;
    CvelmoraView* view = nullptr;
};

inline Program& TheProgram() {
    static Program program;
    return program;
}

// A bitmap of the part of the printable area that the view shows, mapped as the view maps its own,
// for the engine's renderer alone to draw into.
struct VisibleArea {
    explicit VisibleArea(CvelmoraView* view) {
        const auto& g = view->PageGeometry;
        CRect client;
        view->GetClientRect(&client);
        client.OffsetRect(-view->ViewportOrigin.x, -view->ViewportOrigin.y);
        const RECT& pr = g.printableRect;
        const CRect z(pr.left, pr.top, pr.left + static_cast<int>((pr.right - pr.left) * g.zoom),
                      pr.top + static_cast<int>((pr.bottom - pr.top) * g.zoom));
        shown.IntersectRect(z, client);
        Make(CPoint(z.left - shown.left, z.top - shown.top));
    }
    // A new bitmap of the same area as `other`'s.
    explicit VisibleArea(const VisibleArea& other) : shown(other.shown) { Make(other.origin); }
    VisibleArea& operator=(const VisibleArea&) = delete;

    CRect shown;
    CPoint origin; // of the printable area in the bitmap
    CDC screen, memory;
    CBitmap bitmap;

private:
    void Make(CPoint at) {
        origin = at;
        screen.CreateCompatibleDC(nullptr);
        memory.CreateCompatibleDC(&screen);
        memory.SetGraphicsMode(GM_ADVANCED);
        bitmap.CreateCompatibleBitmap(&screen, shown.Width(), shown.Height());
        memory.SelectObject(&bitmap);
        memory.SetViewportOrg(origin.x, origin.y);
    }
};

// The median of what was measured.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace bench
