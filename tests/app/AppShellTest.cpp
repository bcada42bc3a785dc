#include "Delvane.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Resources.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
const char* OpenFailure = "试图打开不同版本的图元文件,打开文件失败.";

std::string ValidStream() {
    CMemFile store(1024);
    SHORT paper = 9, orientation = 1, frame = 0;
    double sx = 254.0 / 96, sy = 254.0 / 96;
    RECT margins{191, 254, 191, 254};
    zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
    return std::string(reinterpret_cast<const char*>(store.Data()), static_cast<size_t>(store.GetLength()));
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowSystem : public ::testing::Environment {
public:
    void TearDown() override { AfxWinTerm(); }
};
const auto* const windowSystem = ::testing::AddGlobalTestEnvironment(new WindowSystem);

// A program folder of its own, answered message boxes and a fresh application object.
class AppShell : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("velmora-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        AfxSetModuleFileNameForTest((folder / "velmora").c_str());
        AfxSetProfileFolder((folder / "config").c_str());
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return IDOK;
        });
        AfxWinInit();
    }
    void TearDown() override {
        if (app) {
            if (app->m_pMainWnd) {
                app->CloseAllDocuments(TRUE);
                app->m_pMainWnd->DestroyWindow();
            }
            app->ExitInstance();
            app.reset();
        }
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        AfxSetShellOpenHook(nullptr);
        AfxSetDialogHook(nullptr);
        AfxSetCommandLine({});
        fs::remove_all(folder);
    }
    BOOL Start(std::vector<CString> arguments = {}) {
        AfxSetCommandLine(arguments);
        app = std::make_unique<CvelmoraApp>();
        return app->InitInstance();
    }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    int OpenDocuments() const { return app->m_pDocManager->GetOpenDocumentCount(); }

    fs::path folder;
    std::vector<std::string> messages;
    std::unique_ptr<CvelmoraApp> app;
};
} // namespace

TEST_F(AppShell, StartsWithoutADocumentWithMenu128AndWithAFileWithMenu129) {
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(Frame()->GetShownMenu(), Frame()->m_hMenuDefault);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ProgramFolder, CString((folder.string() + "/").c_str())); // case and "/" kept
    for (const char* sub : {"temp", "map", "parts"}) {
        EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
    }
}

TEST_F(AppShell, CommandLineFileOpensItsDocumentAndAFailingOneStopsStartUp) {
    WriteFile(folder / "plan.zpd", ValidStream());
    ASSERT_TRUE(Start({CString((folder / "plan.zpd").c_str())}));
    EXPECT_EQ(OpenDocuments(), 1);
    EXPECT_NE(Frame()->GetShownMenu(), Frame()->m_hMenuDefault);
    CMenu* shown = CMenu::FromHandle(Frame()->GetShownMenu());
    EXPECT_EQ(shown->GetMenuItemCount(), 5); // 文件 编辑 图元 窗口 帮助
    TearDown();
    SetUp();
    WriteFile(folder / "broken.zpd", "not a drawing");
    EXPECT_FALSE(Start({CString((folder / "broken.zpd").c_str())}));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), OpenFailure);
}

TEST_F(AppShell, TempLosesOnlyOldUndoFilesAndAPlainFileNamedMapStopsStartUp) {
    fs::create_directories(folder / "temp");
    for (const char* name : {"undo.1", "undo.tmp", "other.txt"}) {
        WriteFile(folder / "temp" / name, "x");
    }
    ASSERT_TRUE(Start());
    EXPECT_FALSE(fs::exists(folder / "temp" / "undo.1"));
    EXPECT_FALSE(fs::exists(folder / "temp" / "undo.tmp"));
    EXPECT_TRUE(fs::exists(folder / "temp" / "other.txt"));
    TearDown();
    SetUp();
    WriteFile(folder / "map", "a file, not a folder");
    EXPECT_FALSE(Start());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "创建图片文件目录错误.");
}

TEST_F(AppShell, OpenRefusesEmptyDamagedAndExtensionlessFilesAndAcceptsAStreamUnderAnyName) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"empty.zpd", "", false},
        {"damaged.zpd", std::string(300, 'z'), false},
        {"readme", ValidStream().substr(0, 50), false},
        {"plan.dat", ValidStream(), true},
        {"fake.png", "no image reader accepts this", false},
    };
    for (const auto& c : cases) {
        WriteFile(folder / c.name, c.bytes);
        messages.clear();
        CDocument* doc = app->OpenDocumentFile((folder / c.name).c_str());
        EXPECT_EQ(doc != nullptr, c.opens) << c.name;
        if (!c.opens) {
            ASSERT_FALSE(messages.empty()) << c.name;
            EXPECT_EQ(messages.back(), OpenFailure) << c.name;
        }
    }
    EXPECT_EQ(OpenDocuments(), 1);
}

TEST_F(AppShell, ASaveThatCannotCompactLeavesTheOldFileAndReportsIt) {
    ASSERT_TRUE(Start());
    std::string original = ValidStream();
    WriteFile(folder / "plan.zpd", original);
    auto* doc = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / "plan.zpd").c_str()));
    ASSERT_NE(doc, nullptr);
    // Damage the store: the compaction has nothing sound to write.
    doc->DocumentStore->SetLength(10);
    doc->SetModifiedFlag(TRUE);
    messages.clear();
    EXPECT_FALSE(doc->OnSaveDocument((folder / "plan.zpd").c_str()));
    EXPECT_EQ(ReadFile(folder / "plan.zpd"), original);
    EXPECT_FALSE(messages.empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(fs::exists(folder / "plan.zpd.saving~"));
}

TEST_F(AppShell, AboutLinkOpensTheConfiguredAddressThroughTheHook) {
    ASSERT_TRUE(Start());
    std::vector<std::string> opened;
    AfxSetShellOpenHook([&](const CString& target) {
        opened.push_back(std::string(target.View()));
        return true;
    });
    AfxSetDialogHook([](CDialog& dialog) -> INT_PTR {
        auto& about = dynamic_cast<CAboutDlg&>(dialog);
        about.m_link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        about.m_link.SendMessage(WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(about.m_link.CurrentColor(), RGB(0, 128, 128)); // visited
        return IDOK;
    });
    app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ProductWebAddress);
}

TEST_F(AppShell, RecentFilesSurviveARestart) {
    WriteFile(folder / "plan.zpd", ValidStream());
    ASSERT_TRUE(Start({CString((folder / "plan.zpd").c_str())}));
    ASSERT_NE(app->m_pRecentFileList, nullptr);
    EXPECT_EQ(app->m_pRecentFileList->m_nSize, 10);
    app->CloseAllDocuments(TRUE);
    app->m_pMainWnd->DestroyWindow();
    app->ExitInstance();
    app.reset();
    ASSERT_TRUE(Start());
    ASSERT_GE(app->m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*app->m_pRecentFileList)[0], CString((folder / "plan.zpd").c_str()));
}
