#pragma once
// The program's main frame as the bar tests drive it.

#include "ProgramFolder.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/WinApp.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The program started headless in a program folder of its own, with its main frame shown.
class ProgramFrame : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder("frame");
        AfxSetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
        AfxWinInit();
        app = std::make_unique<CvelmoraApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->GetWidget()));
    }
    void TearDown() override {
        EndProgram(app);
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<CvelmoraApp> app;
    CMainFrame* frame = nullptr;
};
