#include "engine/store/LibraryFrame.h"

#include "Delvane.h"
#include "engine/store/FillPatterns.h"

#include <dlfcn.h>

namespace {
// The library is known by the base address at which it was loaded.
HINSTANCE LibraryInstance() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryInstance), &info) && info.dli_fbase) {
        return info.dli_fbase;
    }
    return nullptr;
}
} // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE state(LibraryInstance());
    return &state;
}

CDelvaneApp::CDelvaneApp() : CWinApp(nullptr, AfxGetStaticModuleState()) {}

BOOL CDelvaneApp::InitInstance() {
    CWinApp::InitInstance();
    return TRUE;
}

int CDelvaneApp::ExitInstance() {
    DeleteFillPatternBitmaps();
    return CWinApp::ExitInstance();
}

BEGIN_MESSAGE_MAP(CDelvaneApp, CWinApp)
END_MESSAGE_MAP()

// The library-wide objects, in the order of their lifetimes: the bitmaps are built first and
// destroyed last (slot 5 first), the application object lies between, and the framework's load
// and unload steps run InitInstance after it is built and ExitInstance before it goes.
CBitmap FillPatternBitmaps[FillPatternSlotCount];

namespace {
CDelvaneApp theApp;

struct LibraryLifetime {
    LibraryLifetime() {
        EngineModuleScope scope;
        theApp.InitInstance();
    }
    ~LibraryLifetime() {
        EngineModuleScope scope;
        theApp.ExitInstance();
    }
};
LibraryLifetime lifetime;
} // namespace

CDelvaneApp& DelvaneApp() {
    return theApp;
}

extern "C" DELVANE_API HINSTANCE zp7100() {
    EngineModuleScope scope;
    return AfxGetResourceHandle();
}

extern "C" DELVANE_API void Zp7314() {
    EngineModuleScope scope;
    LoadFillPatternBitmaps();
}
