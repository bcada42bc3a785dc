#pragma once
// A program folder of its own for each program test: the program file and its settings lie there,
// so that no test sees another's, nor two runs of the tests on one machine each other's.

#include "platform/wnd/Shell.h"
#include "platform/wnd/WinApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <cstdlib>
#include <unistd.h>

// The window system ends once, after the last program test of the run.
class ProgramWindowSystem : public ::testing::Environment {
public:
    void TearDown() override { AfxWinTerm(); }
};
inline const auto* const programWindowSystem = ::testing::AddGlobalTestEnvironment(new ProgramWindowSystem);

// Makes the empty folder velmora-<kind>-<process>-<test> and starts the program from it; the test
// removes it when done.
inline std::filesystem::path MakeProgramFolder(const std::string& kind) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("velmora-" + kind + "-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    AfxSetModuleFileNameForTest((folder / "velmora").c_str());
    AfxSetProfileFolder((folder / "config").c_str());
    // Recovery copies too: a test never offers another's, nor the user's own.
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    return folder;
}

// Ends a program a test started as a person quits it: its documents closed (the test has answered
// their questions), its main window gone, its exit run.
template <class App> void EndProgram(std::unique_ptr<App>& app) {
    if (!app) {
        return;
    }
    if (app->m_pMainWnd) {
        app->CloseAllDocuments(TRUE);
        app->m_pMainWnd->DestroyWindow();
    }
    app->ExitInstance();
    app.reset();
}
