#pragma once
// The library's own application object and module state. Every export except zp7113 to zp7116,
// zp7119 and Zp7313 runs inside an EngineModuleScope, so resource lookups and AfxGetApp answer
// for the library, and the caller's state comes back on every exit, exceptions included.

#include "platform/wnd/WinApp.h"

class CDelvaneApp : public CWinApp {
public:
    CDelvaneApp();
    BOOL InitInstance() override;
    // Deletes the fill-pattern bitmaps that hold one, slot 0 first.
    int ExitInstance() override;

    DECLARE_MESSAGE_MAP()
};

// The engine's module state; each module has its own, so it lives here and not in the platform.
AFX_MODULE_STATE* AfxGetStaticModuleState();

class EngineModuleScope {
public:
    EngineModuleScope() : guard_(AfxGetStaticModuleState()) {}
    EngineModuleScope(const EngineModuleScope&) = delete;
    EngineModuleScope& operator=(const EngineModuleScope&) = delete;

private:
    AFX_MAINTAIN_STATE2 guard_;
};

CDelvaneApp& DelvaneApp();
