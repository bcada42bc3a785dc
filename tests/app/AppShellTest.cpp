#include "Delvane.h"
#include "ProgramFolder.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Resources.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/Shell.h"
#include "support/ModalScript.h"
#include "support/StreamBuilder.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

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

// A drawing at the view's own pixel size (so that opening rescales nothing) holding a deleted line
// between two live ones: compaction must drop it.
std::string StreamWithADeletedRecord() {
    DrawingSetBlock head = ExampleHead();
    head.scaleX = head.scaleY = 254.0 / 96.0;
    Bytes bytes = StreamBuilder(head)
                      .Add(LineBytes({1, 1}, {50, 50}))
                      .Add(LineBytes({2, 2}, {60, 60}, StateDeleted))
                      .Add(TextBytes({10, 10}, "kept"))
                      .Build();
    return std::string(bytes.begin(), bytes.end());
}

std::string PngPicture() {
    Gdiplus::Bitmap bitmap(4, 3);
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        CString bytes;
        if (std::wstring(encoders[i].MimeType) == L"image/png" &&
            bitmap.Save(&bytes, &encoders[i].Clsid) == Gdiplus::Ok) {
            return std::string(bytes.View());
        }
    }
    return {};
}

std::string ContentOfFile(CFile& file) {
    Bytes bytes = ContentOf(file);
    return std::string(bytes.begin(), bytes.end());
}

// The name and pattern pairs of a file dialog's filter.
std::vector<std::pair<std::string, std::string>> FilterEntries(const CString& filter) {
    std::vector<std::string> parts;
    std::string_view rest = filter.View();
    while (!rest.empty()) {
        size_t end = rest.find('\0');
        parts.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        entries.emplace_back(parts[i], parts[i + 1]);
    }
    return entries;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder of its own, answered message boxes and a fresh application object.
class AppShell : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder("shell");
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT type) {
            messages.push_back(Utf8FromGbk(text));
            types.push_back(type);
            return answer;
        });
        AfxWinInit();
    }
    void TearDown() override {
        EndProgram(app);
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        AfxSetShellOpenHook(nullptr);
        AfxSetDialogHook(nullptr);
        AfxSetFileDialogHook(nullptr);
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
    std::vector<UINT> types;
    int answer = IDOK;
    std::unique_ptr<CvelmoraApp> app;
};
} // namespace

TEST_F(AppShell, StartsWithoutADocumentWithMenu128AndWithAFileWithMenu129) {
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_TRUE(Frame()->IsZoomed()) << "shown maximised";
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(Frame()->GetShownMenu(), Frame()->m_hMenuDefault);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Utf8FromGbk(Frame()->StatusBar.GetPaneText(0)), "就绪");
    EXPECT_EQ(ProgramFolder, CString((folder.string() + "/").c_str())); // case and "/" kept
    for (const char* sub : {"temp", "map", "parts"}) {
        EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
    }
}

TEST_F(AppShell, CommandLineFileOpensItsDocumentAndAFailingOneStopsStartUp) {
    WriteFile(folder / "plan.zpd", ValidStream());
    ASSERT_TRUE(Start({CString((folder / "plan.zpd").c_str())}));
    EXPECT_EQ(OpenDocuments(), 1);
    EXPECT_TRUE(Frame()->IsZoomed());
    POSITION pos = app->m_pDocManager->GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = app->m_pDocManager->GetNextDocTemplate(pos);
    ASSERT_NE(docTemplate->m_hMenuShared, nullptr);
    EXPECT_EQ(Frame()->GetShownMenu(), docTemplate->m_hMenuShared) << "menu 129";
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
        {"photo.png", PngPicture(), true},
    };
    for (const auto& c : cases) {
        WriteFile(folder / c.name, c.bytes);
        messages.clear();
        CDocument* doc = app->OpenDocumentFile((folder / c.name).c_str());
        EXPECT_EQ(doc != nullptr, c.opens) << c.name;
        if (!c.opens) {
            ASSERT_FALSE(messages.empty()) << c.name;
            EXPECT_EQ(messages.back(), OpenFailure) << c.name;
            EXPECT_EQ(types.back(), MB_OK | MB_ICONWARNING) << c.name;
        }
    }
    EXPECT_EQ(OpenDocuments(), 2);
}

TEST_F(AppShell, SaveAsWritesTheCompactedStreamAndClearsTheModifiedFlag) {
    ASSERT_TRUE(Start());
    const std::string original = StreamWithADeletedRecord();
    WriteFile(folder / "plan.zpd", original);
    auto* doc = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / "plan.zpd").c_str()));
    ASSERT_NE(doc, nullptr);
    CMemFile expected(1024);
    ASSERT_EQ(zp7108(doc->DocumentStore, &expected), 1);
    ASSERT_LT(expected.GetLength(), original.size()) << "the deleted line is dropped";
    doc->SetModifiedFlag(TRUE);

    const fs::path copy = folder / "copy.zpd";
    AfxSetFileDialogHook([&](CFileDialog& dialog, CString& path) {
        EXPECT_FALSE(dialog.m_ofn.strFile.IsEmpty());
        path = copy.c_str();
        return IDOK;
    });
    messages.clear();
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    AfxSetFileDialogHook(nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(copy), ContentOfFile(expected));
    EXPECT_EQ(ReadFile(folder / "plan.zpd"), original) << "Save As leaves the old file alone";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), CString(copy.c_str()));
    EXPECT_FALSE(fs::exists(folder / "copy.zpd.saving~"));

    app->CloseAllDocuments(TRUE);
    auto* reopened = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile(copy.c_str()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ContentOfFile(*reopened->DocumentStore), ContentOfFile(expected));
    EXPECT_FALSE(reopened->IsModified());
}

TEST_F(AppShell, TheViewDrawsTheLiveElementsOfItsDocumentOnThePage) {
    ASSERT_TRUE(Start());
    WriteFile(folder / "plan.zpd", StreamWithADeletedRecord());
    CDocument* doc = app->OpenDocumentFile((folder / "plan.zpd").c_str());
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = doc->GetNextView(pos);
    view->SendMessage(WM_PAINT);
    QImage* surface = view->GetSurface();
    ASSERT_NE(surface, nullptr);
    ASSERT_GT(surface->width(), 100);
    ASSERT_GT(surface->height(), 100);
    const QRgb page = qRgb(204, 232, 207);
    // Document (0, 0) is the printable area's corner; the live line runs to (50, 50), the deleted
    // one on to (60, 60).
    const RECT& corner = dynamic_cast<CvelmoraView*>(view)->PageGeometry.printableRect;
    struct Probe {
        int x, y;
        bool inked;
    } probes[] = {{30, 30, true}, {45, 45, true}, {57, 57, false}, {100, 30, false}};
    for (const Probe& p : probes) {
        EXPECT_EQ(surface->pixel(corner.left + p.x, corner.top + p.y) != page, p.inked) << p.x << "," << p.y;
    }
}

TEST_F(AppShell, FileDialogsListTheDrawingFilterThenEveryEncoderAndProposeTheNameWithoutExtension) {
    ASSERT_TRUE(Start());
    UINT encoderCount = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&encoderCount, &size);
    ASSERT_GT(encoderCount, 0u);
    for (BOOL open : {TRUE, FALSE}) {
        std::vector<std::pair<std::string, std::string>> entries;
        AfxSetFileDialogHook([&](CFileDialog& dialog, CString&) {
            entries = FilterEntries(dialog.m_ofn.strFilter);
            EXPECT_EQ(dialog.m_ofn.strDefExt, "zpd");
            EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
            EXPECT_EQ(dialog.m_ofn.strInitialDir, ProgramFolder + "map/");
            return IDCANCEL;
        });
        CString name("plan.zpd");
        EXPECT_FALSE(app->m_pDocManager->DoPromptFileName(name, open ? AFX_IDS_OPENFILE : AFX_IDS_SAVEFILE, 0,
                                                          open, nullptr));
        ASSERT_EQ(entries.size(), 1 + encoderCount + (open ? 1 : 0)) << open;
        EXPECT_EQ(entries.front(),
                  std::make_pair(std::string("velmora Files (*.zpd)"), std::string("*.zpd")));
        const auto& encoder = entries[1];
        EXPECT_EQ(encoder.first.substr(encoder.first.size() - 2), " )") << encoder.first;
        EXPECT_NE(encoder.first.find(" (" + encoder.second + " )"), std::string::npos) << encoder.first;
        if (open) {
            EXPECT_EQ(entries.back().first.rfind("All images (", 0), 0u);
            EXPECT_NE(entries.back().second.find(encoder.second + ";"), std::string::npos);
        }
    }
    struct Case {
        const char* given;
        const char* proposed;
    } proposals[] = {
        {"/work/plan.zpd", "/work/plan"},
        {"/work/plan.v2.zpd", "/work/plan.v2"},
        {"/work/.zpd", "/work/.zpd"},
        {"/work.old/plan", "/work.old/plan"},
        {".zpd", ".zpd"},
    };
    for (const Case& c : proposals) {
        CString proposed;
        AfxSetFileDialogHook([&](CFileDialog& dialog, CString&) {
            proposed = dialog.m_ofn.strFile;
            return IDCANCEL;
        });
        CString name(c.given);
        app->m_pDocManager->DoPromptFileName(name, AFX_IDS_SAVEFILE, 0, FALSE, nullptr);
        EXPECT_EQ(proposed, c.proposed) << c.given;
        EXPECT_EQ(name, c.given) << "a cancelled dialog leaves the name";
    }
}

TEST_F(AppShell, SaveAsksForANameOnlyWhenThePathIsGone) {
    ASSERT_TRUE(Start());
    WriteFile(folder / "plan.zpd", ValidStream());
    CDocument* doc = app->OpenDocumentFile((folder / "plan.zpd").c_str());
    ASSERT_NE(doc, nullptr);
    int prompts = 0;
    AfxSetFileDialogHook([&](CFileDialog&, CString& path) {
        ++prompts;
        path = (folder / "elsewhere.zpd").c_str();
        return IDOK;
    });
    struct Case {
        bool removeFirst;
        int prompts;
        const char* savedAs;
    } cases[] = {{false, 0, "plan.zpd"}, {true, 1, "elsewhere.zpd"}};
    for (const Case& c : cases) {
        if (c.removeFirst) {
            fs::remove(folder / "plan.zpd");
        }
        prompts = 0;
        doc->SetModifiedFlag(TRUE);
        Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
        EXPECT_EQ(prompts, c.prompts) << c.savedAs;
        EXPECT_TRUE(fs::exists(folder / c.savedAs)) << c.savedAs;
        EXPECT_EQ(doc->GetPathName(), CString((folder / c.savedAs).c_str()));
        EXPECT_FALSE(doc->IsModified()) << c.savedAs;
    }
}

TEST_F(AppShell, ClosingAModifiedDocumentAsksAndFollowsTheAnswer) {
    ASSERT_TRUE(Start());
    const std::string original = StreamWithADeletedRecord();
    struct Case {
        int answer;
        bool staysOpen;
        bool fileRewritten;
    } cases[] = {{IDCANCEL, true, false}, {IDNO, false, false}, {IDYES, false, true}};
    for (const Case& c : cases) {
        WriteFile(folder / "plan.zpd", original);
        CDocument* doc = app->OpenDocumentFile((folder / "plan.zpd").c_str());
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(TRUE);
        messages.clear();
        answer = c.answer;
        Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
        AfxPumpMessages();
        answer = IDOK;
        EXPECT_EQ(messages.size(), 1u) << c.answer;
        EXPECT_EQ(types.back(), MB_YESNOCANCEL | MB_ICONQUESTION) << c.answer;
        EXPECT_EQ(OpenDocuments(), c.staysOpen ? 1 : 0) << c.answer;
        EXPECT_EQ(ReadFile(folder / "plan.zpd") != original, c.fileRewritten) << c.answer;
        app->CloseAllDocuments(TRUE);
    }
}

// Commands without a handler are disabled as the framework does it; the ones the framework, the
// application, the document and the view handle stay enabled.
TEST_F(AppShell, CommandsWithoutAHandlerAreDisabledByTheIdleUpdate) {
    WriteFile(folder / "plan.zpd", ValidStream());
    ASSERT_TRUE(Start({CString((folder / "plan.zpd").c_str())}));
    app->OnIdle(0);
    CMainFrame* frame = Frame();
    struct Case {
        CToolBar* bar;
        UINT id;
        bool enabled;
    } cases[] = {
        {&frame->TabToolBar, ID_FILE_NEW, true},     {&frame->TabToolBar, ID_FILE_OPEN, true},
        {&frame->TabToolBar, ID_FILE_SAVE, true},    {&frame->TabToolBar, ID_APP_ABOUT, true},
        {&frame->TabToolBar, ID_EDIT_UNDO, false},   {&frame->TabToolBar, ID_EDIT_CUT_ELEMENTS, false},
        {&frame->TabToolBar, ID_SERIES, true},       {&frame->ToolsBar, ID_TOOL_FIRST, true},
        {&frame->EditBar, ID_EDIT_SELECT_ALL, true},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.bar->CommandToIndex(c.id), 0) << c.id;
        EXPECT_EQ(bool(c.bar->IsButtonEnabled(c.id)), c.enabled) << c.id;
    }

    // The menus get the same update when a popup opens.
    CMenu* fileMenu = CMenu::FromHandle(frame->GetShownMenu())->GetSubMenu(0);
    frame->OnInitMenuPopup(fileMenu);
    struct MenuCase {
        UINT id;
        bool enabled;
    } items[] = {{ID_FILE_SAVE, true}, {ID_FILE_SAVE_AS, true}, {ID_FILE_CLOSE, true}, {ID_PAGE_SETUP, true}};
    for (const MenuCase& c : items) {
        UINT state = fileMenu->GetMenuState(c.id, MF_BYCOMMAND);
        ASSERT_NE(state, static_cast<UINT>(-1)) << c.id;
        EXPECT_EQ(!(state & MF_GRAYED), c.enabled) << c.id;
    }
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

// A link planted under the old temporary name would have sent the drawing elsewhere and left the
// link in place of the document.
TEST_F(AppShell, ASaveWritesOnlyTheDocumentAndKeepsItsPermissions) {
    ASSERT_TRUE(Start());
    WriteFile(folder / "plan.zpd", ValidStream());
    fs::permissions(folder / "plan.zpd", fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(folder / "elsewhere", "someone else's");
    fs::create_symlink(folder / "elsewhere", folder / "plan.zpd.saving~");
    auto* doc = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / "plan.zpd").c_str()));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument((folder / "plan.zpd").c_str()));
    EXPECT_FALSE(fs::is_symlink(folder / "plan.zpd"));
    EXPECT_NE(zp7101(doc->SaveBuffer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(folder / "plan.zpd").size(), doc->SaveBuffer->GetLength());
    EXPECT_EQ(ReadFile(folder / "elsewhere"), "someone else's");
    EXPECT_EQ(fs::status(folder / "plan.zpd").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AppShell, ASaveNeverReplacesAReadOnlyFile) {
    ASSERT_TRUE(Start());
    const std::string original = ValidStream();
    WriteFile(folder / "plan.zpd", original);
    WriteFile(folder / "locked.zpd", "old bytes");
    fs::permissions(folder / "locked.zpd",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto* doc = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / "plan.zpd").c_str()));
    ASSERT_NE(doc, nullptr);
    messages.clear();
    EXPECT_FALSE(doc->OnSaveDocument((folder / "locked.zpd").c_str()));
    EXPECT_EQ(ReadFile(folder / "locked.zpd"), "old bytes");
    EXPECT_FALSE(messages.empty());
    fs::permissions(folder / "locked.zpd", fs::perms::owner_write, fs::perm_options::add);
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

// Help > About is closed as a person closes it: by the mouse or the keyboard, with no window
// manager. Hovering the link first must not keep the mouse: the click on OK reaches OK.
TEST_F(AppShell, AboutBoxClosesByItsButtonEnterAndEscEvenAfterHoveringTheLink) {
    ASSERT_TRUE(Start());
    std::vector<std::string> opened;
    AfxSetShellOpenHook([&](const CString& target) {
        opened.push_back(std::string(target.View()));
        return true;
    });
    auto ok = [](QWidget* box) { return DialogControl<QPushButton>(box, IDOK); };
    const std::pair<const char*, std::function<void(QWidget*)>> cases[] = {
        {"click OK", [&](QWidget* box) { QTest::mouseClick(ok(box), Qt::LeftButton); }},
        {"Enter", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Esc", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"hover the link, then click OK",
         [&](QWidget* box) {
             QWidget* link = DialogControl(box, IDC_HYPERLINK);
             ASSERT_NE(link, nullptr);
             MovePointerOver(link);
             EXPECT_NE(CWnd::GetCapture(), nullptr) << "the link holds the mouse while hovered";
             MovePointerOver(ok(box));
             EXPECT_EQ(CWnd::GetCapture(), nullptr) << "leaving the link lets the mouse go";
             QTest::mouseClick(ok(box), Qt::LeftButton);
         }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        WhenModalShows(act);
        app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box closed";
    }
    EXPECT_TRUE(opened.empty()) << "no click reached the link";
}

// One file is one document however its path is written: typed relative on the command line, by
// its full path, with "." and ".." steps, or through a link. Two documents of one file would
// lose one copy's changes on save.
// A real click on the link opens the address on the button's release and leaves the box open.
TEST_F(AppShell, ClickingTheAboutLinkOpensTheAddress) {
    ASSERT_TRUE(Start());
    std::vector<std::string> opened;
    AfxSetShellOpenHook([&](const CString& target) {
        opened.push_back(std::string(target.View()));
        return true;
    });
    WhenModalShows([&](QWidget* box) {
        QWidget* link = DialogControl(box, IDC_HYPERLINK);
        MovePointerOver(link);
        QTest::mousePress(link, Qt::LeftButton);
        EXPECT_TRUE(opened.empty()) << "not before the release";
        QTest::mouseRelease(link, Qt::LeftButton);
        EXPECT_EQ(opened, std::vector<std::string>{ProductWebAddress});
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AppShell, TheAboutBoxShowsTheProgramIconAndTheWholeLink) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame()->GetWidget()->windowIcon().isNull()) << "the main window carries the icon";
    bool checked = false;
    WhenModalShows([&](QWidget* box) {
        auto* icon = DialogControl<QLabel>(box, IDC_PROGRAM_ICON);
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        auto* link = DialogControl<QLabel>(box, IDC_HYPERLINK);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->text().contains(QString::fromUtf8(ProductWebAddress)));
        // Fitted to its text in its own font, whatever the box's width in dialog units gives.
        EXPECT_EQ(link->width(),
                  QFontMetrics(link->font()).horizontalAdvance(QString::fromUtf8(ProductWebAddress)));
        EXPECT_GE(link->width(), link->sizeHint().width()) << "the whole text is shown";
        EXPECT_TRUE(link->font().underline());
        EXPECT_LE(link->geometry().right(), box->width()) << "and stays inside the box";
        checked = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    app->OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(checked);
}

// Files dropped on the main window open as documents; one that cannot be opened is reported as
// any failed open is.
TEST_F(AppShell, FilesDroppedOnTheMainWindowOpenAsDocuments) {
    ASSERT_TRUE(Start());
    WriteFile(folder / "a.zpd", ValidStream());
    WriteFile(folder / "b.zpd", ValidStream());
    WriteFile(folder / "broken.zpd", "not a drawing");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "a.zpd").string())),
                  QUrl::fromLocalFile(QString::fromStdString((folder / "broken.zpd").string())),
                  QUrl::fromLocalFile(QString::fromStdString((folder / "b.zpd").string()))});
    QWidget* window = Frame()->GetWidget();
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    messages.clear();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_EQ(OpenDocuments(), 2);
    EXPECT_EQ(messages, std::vector<std::string>{OpenFailure});
}

TEST_F(AppShell, AFileOpensAsOneDocumentWhateverPathNamesIt) {
    WriteFile(folder / "plan.zpd", ValidStream());
    fs::create_directories(folder / "sub");
    fs::create_symlink(folder / "plan.zpd", folder / "link.zpd");
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    const bool started = Start({CString("plan.zpd")});
    fs::current_path(before);
    ASSERT_TRUE(started);
    ASSERT_EQ(OpenDocuments(), 1);
    CDocument* doc = app->OpenDocumentFile((folder / "plan.zpd").c_str());
    const CString full((folder / "plan.zpd").c_str());
    EXPECT_EQ(doc->GetPathName(), full);
    for (const fs::path& other :
         {folder / "sub" / ".." / "plan.zpd", folder / "." / "plan.zpd", folder / "link.zpd"}) {
        EXPECT_EQ(app->OpenDocumentFile(other.c_str()), doc) << other;
    }
    EXPECT_EQ(OpenDocuments(), 1);
    ASSERT_GE(app->m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*app->m_pRecentFileList)[0], full);
    EXPECT_EQ(app->m_pRecentFileList->GetSize(), 1) << "one entry for the one file";
}

TEST_F(AppShell, RecentFilesSurviveARestart) {
    WriteFile(folder / "plan.zpd", ValidStream());
    ASSERT_TRUE(Start({CString((folder / "plan.zpd").c_str())}));
    ASSERT_NE(app->m_pRecentFileList, nullptr);
    EXPECT_EQ(app->m_pRecentFileList->m_nSize, 10);
    EndProgram(app);
    ASSERT_TRUE(Start());
    ASSERT_GE(app->m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*app->m_pRecentFileList)[0], CString((folder / "plan.zpd").c_str()));

    // The menu entry opens it; once the file is gone the entry reports the failure and goes.
    Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
    EXPECT_EQ(OpenDocuments(), 1);
    app->CloseAllDocuments(TRUE);
    fs::remove(folder / "plan.zpd");
    messages.clear();
    Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
    EXPECT_EQ(OpenDocuments(), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), OpenFailure);
    EXPECT_EQ(app->m_pRecentFileList->GetSize(), 0);
}

// The list is written whole at each change, so a restart finds every entry in its place.
TEST_F(AppShell, EveryRecentFileKeepsItsPlaceAcrossARestart) {
    ASSERT_TRUE(Start());
    for (int i = 4; i >= 1; --i) {
        app->AddToRecentFileList(("/d/p" + std::to_string(i) + ".zpd").c_str());
    }
    app->AddToRecentFileList("/d/p3.zpd");
    EndProgram(app);
    ASSERT_TRUE(Start());
    ASSERT_NE(app->m_pRecentFileList, nullptr);
    const char* expected[] = {"/d/p3.zpd", "/d/p1.zpd", "/d/p2.zpd", "/d/p4.zpd"};
    ASSERT_EQ(app->m_pRecentFileList->GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*app->m_pRecentFileList)[i], CString(expected[i])) << i;
    }
}

// Grid, snap and board start raised and sink while on; enlarge and shrink always stand out; the
// spacer has no frame.
TEST_F(AppShell, StatusPanesShowTheirTogglesAndButtonsByTheirFrames) {
    ASSERT_TRUE(Start());
    CzpStatusBar& bar = Frame()->StatusBar;
    ASSERT_EQ(bar.GetCount(), 13);
    const UINT ids[] = {ID_SEPARATOR,         ID_INDICATOR_GRID,   ID_INDICATOR_SNAP,   ID_INDICATOR_BOARD,
                        ID_INDICATOR_ENLARGE, ID_INDICATOR_SHRINK, ID_INDICATOR_SPACER, ID_INDICATOR_ZOOM,
                        ID_INDICATOR_X,       ID_INDICATOR_Y,      ID_INDICATOR_CAPS,   ID_INDICATOR_NUM,
                        ID_INDICATOR_SCRL};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
    }
    auto* widget = qobject_cast<QStatusBar*>(bar.GetWidget());
    ASSERT_NE(widget, nullptr);
    QList<QLabel*> labels = widget->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 13);
    auto frameOf = [&](int pane) {
        const QLabel* label = labels[pane];
        return label->frameShape() == QFrame::NoFrame ? 0 : label->frameShadow() == QFrame::Raised ? 1 : -1;
    };
    struct Case {
        int pane;
        int raised; // 1 raised, -1 sunken, 0 no frame
    } atStart[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {7, -1}, {8, -1}};
    for (const Case& c : atStart) {
        EXPECT_EQ(frameOf(c.pane), c.raised) << c.pane;
    }
    EXPECT_EQ(Utf8FromGbk(bar.GetPaneText(4)), " 图像+ ");
    UINT id, style;
    int width;
    bar.GetPaneInfo(6, id, style, width);
    EXPECT_EQ(style & (SBPS_NOBORDERS | SBPS_DISABLED), SBPS_NOBORDERS | SBPS_DISABLED);

    // The grid turned on and enlarge touched: the toggle sinks, the button stays raised.
    bar.SetPaneStyle(1, bar.GetPaneStyle(1) & ~SBPS_POPOUT);
    bar.SetPaneStyle(4, bar.GetPaneStyle(4));
    EXPECT_EQ(frameOf(1), -1);
    EXPECT_EQ(frameOf(4), 1);
}

// Help opens the help file beside the program; a missing one is reported and nothing opens.
TEST_F(AppShell, HelpOpensTheHelpFileBesideTheProgramAndAMissingOneIsReported) {
    ASSERT_TRUE(Start());
    std::vector<std::string> opened;
    AfxSetShellOpenHook([&](const CString& target) {
        opened.push_back(Utf8FromGbk(target));
        return true;
    });
    const std::string helpFile = folder.string() + "/velmora 帮助.chm";
    for (bool present : {false, true}) {
        if (present) {
            WriteFile(fs::u8path(helpFile), "help");
        }
        opened.clear();
        messages.clear();
        Frame()->SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
        EXPECT_EQ(opened, present ? std::vector<std::string>{helpFile} : std::vector<std::string>{})
            << present;
        ASSERT_EQ(messages.size(), present ? 0u : 1u) << present;
        if (!present) {
            EXPECT_NE(messages[0].find(helpFile), std::string::npos) << messages[0];
        }
    }
    opened.clear();
    Frame()->SendMessage(WM_COMMAND, ID_UPDATE_SITE, 0);
    EXPECT_EQ(opened, std::vector<std::string>{ProductWebAddress});
}

// A person pointing at a menu entry reads its prompt in the status bar; leaving the menu brings
// back the idle prompt. A tool button explains itself in a tip.
TEST_F(AppShell, MenuEntriesPromptInTheStatusBarAndToolButtonsHaveTips) {
    ASSERT_TRUE(Start());
    auto* statusBar = qobject_cast<QStatusBar*>(Frame()->StatusBar.GetWidget());
    QLabel* messagePane = statusBar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).first();
    QMenu* file = nullptr;
    for (QAction* action : Frame()->GetWidget()->findChild<QMenuBar*>()->actions()) {
        if (action->menu() && action->text().startsWith(QString::fromUtf8("文件"))) {
            file = action->menu();
        }
    }
    ASSERT_NE(file, nullptr);
    file->popup(Frame()->GetWidget()->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QAction* open = nullptr;
    for (QAction* action : file->actions()) {
        if (action->text().startsWith(QString::fromUtf8("打开"))) {
            open = action;
        }
    }
    ASSERT_NE(open, nullptr);
    MovePointerOver(file);
    QTest::mouseMove(file->windowHandle(), file->actionGeometry(open).center());
    EXPECT_EQ(messagePane->text(), QString::fromUtf8("打开一个现有文档"));
    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_EQ(messagePane->text(), QString::fromUtf8("就绪"));

    // Pointing at a tool button prompts the same way.
    auto* tools = qobject_cast<QToolBar*>(Frame()->ToolsBar.GetWidget());
    MovePointerOver(tools->widgetForAction(tools->actions().first()));
    EXPECT_EQ(messagePane->text(), QString::fromUtf8("绘制直线"));

    // Every command of the menus and bars has its prompt and tip; a button shows the tip.
    QList<QToolButton*> buttons = Frame()->GetWidget()->findChildren<QToolButton*>();
    int withTips = 0;
    for (QToolButton* button : buttons) {
        if (button->defaultAction() && !button->defaultAction()->isSeparator() &&
            !button->defaultAction()->icon().isNull()) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->defaultAction()->text().toStdString();
            ++withTips;
        }
    }
    EXPECT_GT(withTips, 40);
    const UINT commands[] = {ID_FILE_CLOSE,
                             ID_FILE_SAVE_AS,
                             ID_PAGE_SETUP,
                             ID_FILE_PRINT_PREVIEW,
                             ID_APP_EXIT,
                             ID_EDIT_DELETE_ELEMENTS,
                             32860,
                             32868,
                             ID_SET_SCALE,
                             ID_WINDOW_CASCADE,
                             ID_HELP_CONTENTS,
                             ID_TOOL_FIRST,
                             ID_TOOL_LAST,
                             ID_SELECT_KIND_FIRST,
                             ID_CLEAR_KIND_FIRST + 17,
                             32796,
                             ID_FILE_MRU_FILE1 + 9};
    for (UINT id : commands) {
        CString text;
        EXPECT_TRUE(AfxLoadString(id, text) && !text.IsEmpty()) << id;
    }
}

// The lock-key panes claim nothing the platform cannot tell.
TEST_F(AppShell, TheLockKeyPanesStayBlankWithoutAKnownState) {
    ASSERT_TRUE(Start());
    AfxPumpMessages();
    CzpStatusBar& bar = Frame()->StatusBar;
    auto* widget = qobject_cast<QStatusBar*>(bar.GetWidget());
    QList<QLabel*> labels = widget->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (int pane : {10, 11, 12}) {
        EXPECT_TRUE(labels[pane]->text().isEmpty()) << pane;
    }
}

// Recent files are numbered as the platform numbers them, with long paths shortened in the menu.
TEST_F(AppShell, RecentFileEntriesAreNumberedOneToTenAndLongPathsShortened) {
    ASSERT_TRUE(Start());
    const std::string deep = "/srv/inspections/2026/plant-north/boilers/unit-7/plan.zpd";
    for (int i = 10; i >= 1; --i) {
        app->AddToRecentFileList(i == 1 ? deep.c_str() : ("/d/p" + std::to_string(i) + ".zpd").c_str());
    }
    CMenu* popup = CMenu::FromHandle(Frame()->GetShownMenu())->GetSubMenu(0);
    Frame()->OnInitMenuPopup(popup);
    std::vector<std::string> texts;
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        UINT id = popup->GetMenuItemID(i);
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16) {
            CString text;
            popup->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            texts.push_back(std::string(text.View()));
        }
    }
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "&1 /srv/.../unit-7/plan.zpd");
    EXPECT_EQ(texts[1], "&2 /d/p2.zpd");
    EXPECT_EQ(texts[8], "&9 /d/p9.zpd");
    EXPECT_EQ(texts[9], "1&0 /d/p10.zpd");

    const std::pair<const char*, const char*> shortened[] = {
        {"/a/b.zpd", "/a/b.zpd"},
        {"/one/two/three/four/five/six/file.zpd", "/one/.../five/six/file.zpd"},
        {"/a/averyveryverylongfilenamethatfillsall.zpd", "averyveryverylongfilenamethatfillsall.zpd"},
        {"relative/folder/with/many/parts/x.zpd", "relative/.../many/parts/x.zpd"},
    };
    for (const auto& [path, shown] : shortened) {
        EXPECT_EQ(std::string(AbbreviatePath(path, 30).View()), shown) << path;
    }
}

// With no drawing open the work area below the bars shows its background only: the frame's dock
// bars, whose sides are Qt's tool-bar areas, have no window of their own to show.
TEST_F(AppShell, TheEmptyWorkAreaShowsNothingButItsBackground) {
    ASSERT_TRUE(Start());
    auto* window = qobject_cast<QMainWindow*>(Frame()->GetWidget());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    AfxPumpMessages();
    for (UINT side :
         {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
        ASSERT_NE(Frame()->GetDockBar(side), nullptr) << side;
        EXPECT_FALSE(Frame()->GetDockBar(side)->IsWindowVisible()) << side;
    }
    auto* area = qobject_cast<QMdiArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    const QImage work = area->grab().toImage();
    ASSERT_FALSE(work.isNull());
    const QRgb background = work.pixel(work.width() / 2, work.height() / 2);
    int others = 0;
    for (int y = 0; y < work.height(); ++y) {
        for (int x = 0; x < work.width(); ++x) {
            others += work.pixel(x, y) != background;
        }
    }
    EXPECT_EQ(others, 0) << "pixels of another window over the empty work area";
}

// The frame's dock bars are the program's; the tab bar and the attribute bar, both docked on top
// without a rectangle, each take a row of their own.
TEST_F(AppShell, TheTopBarsTakeARowEachInTheProgramsDockBars) {
    ASSERT_TRUE(Start());
    AfxPumpMessages();
    for (UINT side :
         {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
        EXPECT_NE(dynamic_cast<CZpDockBar*>(Frame()->GetDockBar(side)), nullptr) << side;
    }
    const QRect tabs = Frame()->TabToolBar.GetWidget()->geometry();
    const QRect attributes = Frame()->AttributeBar.GetWidget()->geometry();
    EXPECT_LE(tabs.bottom(), attributes.top()) << "the attribute bar lies below the tab bar";
    EXPECT_EQ(tabs.left(), attributes.left());
    const QRect tools = Frame()->ToolsBar.GetWidget()->geometry();
    const QRect edits = Frame()->EditBar.GetWidget()->geometry();
    EXPECT_LT(tools.right(), edits.left()) << "the tools on the left, the edit bar on the right";
}

// Installed deep in the file system, the program still makes its folders beside itself.
TEST_F(AppShell, TheProgramFolderIsTheWholePathOfTheExecutablesFolder) {
    fs::path deep = folder;
    while (deep.string().size() < 300) {
        deep /= "a-rather-long-folder-name";
    }
    fs::create_directories(deep);
    AfxSetModuleFileNameForTest((deep / "velmora").c_str());
    ASSERT_TRUE(Start());
    EXPECT_EQ(std::string(ProgramFolder.View()), deep.string() + "/");
    for (const char* made : {"temp", "map", "parts"}) {
        EXPECT_TRUE(fs::is_directory(deep / made)) << made;
    }
}

// On this platform an argument that starts with "/" is a path, whatever follows; "-" marks a switch.
TEST_F(AppShell, ACommandLineArgumentStartingWithASlashIsAPath) {
    ASSERT_TRUE(Start());
    const std::pair<std::vector<CString>, std::pair<int, const char*>> cases[] = {
        {{"/plan.zpd"}, {CCommandLineInfo::FileOpen, "/plan.zpd"}},
        {{"/p"}, {CCommandLineInfo::FileOpen, "/p"}},
        {{"/srv/d/plan.zpd"}, {CCommandLineInfo::FileOpen, "/srv/d/plan.zpd"}},
        {{"-p", "/srv/d/plan.zpd"}, {CCommandLineInfo::FilePrint, "/srv/d/plan.zpd"}},
    };
    for (const auto& [arguments, expected] : cases) {
        AfxSetCommandLine(arguments);
        CCommandLineInfo info;
        app->ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, expected.first) << arguments.back().GetString();
        EXPECT_EQ(std::string(info.m_strFileName.View()), expected.second);
    }
}
