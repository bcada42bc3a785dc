#pragma once
// The running program for tests that open drawings in it: a program folder of its own, answered
// message boxes, and drawings written to files and opened as a person opens them.

#include "Delvane.h"
#include "ProgramFolder.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Shell.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app_fixture {
namespace fs = std::filesystem;

// A thin solid line in colour 0 (black).
inline Bytes ThinLine(tagPOINTF from, tagPOINTF to) {
    LineRecord line{};
    line.pen = {LineThinSolid, 0};
    line.from = from;
    line.to = to;
    return RecordBytes(ElementLine, line);
}

// A drawing made at 96 pixels per inch on A4 portrait with the usual margins.
inline StreamBuilder PortraitDrawing(int16_t frame = 0) {
    return StreamBuilder(NewDrawingSetBlock(PaperA4, OrientationPortrait, frame, 254.0 / 96, 254.0 / 96,
                                            RECT{191, 254, 191, 254}));
}

inline void WriteFile(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RunningApp : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder("app");
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return answer;
        });
        AfxWinInit();
        AfxSetCommandLine({});
        app = std::make_unique<CvelmoraApp>();
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override {
        if (app && app->m_pMainWnd) {
            answer = IDNO;
        }
        EndProgram(app);
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        AfxSetDialogHook(nullptr);
        AfxSetFileDialogHook(nullptr);
        fs::remove_all(folder);
    }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    // Opens the drawing written to `name` in the program folder.
    CvelmoraDoc* Open(const StreamBuilder& drawing, const std::string& name = "plan.zpd") {
        WriteFile(folder / name, drawing.Build());
        return dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / name).c_str()));
    }
    static CvelmoraView* ViewOf(CDocument* doc) {
        POSITION pos = doc->GetFirstViewPosition();
        return dynamic_cast<CvelmoraView*>(doc->GetNextView(pos));
    }

    fs::path folder;
    std::vector<std::string> messages;
    int answer = IDOK;
    std::unique_ptr<CvelmoraApp> app;
};
} // namespace app_fixture
