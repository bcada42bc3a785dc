#include "ProgramFolder.h"
#include "app/shell/MainFrm.h"
#include "app/shell/Resources.h"
#include "app/shell/velmoraApp.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/Shell.h"
#include "support/ModalScript.h"
#include "support/StreamBuilder.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
// An empty drawing at the screen's pixel size.
std::string ValidStream() {
    DrawingSetBlock head = ExampleHead();
    head.scaleX = head.scaleY = 254.0 / 96.0;
    Bytes bytes = StreamBuilder(head).Build();
    return std::string(bytes.begin(), bytes.end());
}

// The program with documents a.zpd, b.zpd and c.zpd open, the last one active.
class DocumentWindows : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder("windows");
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return IDOK;
        });
        AfxWinInit();
        app = std::make_unique<CvelmoraApp>();
        ASSERT_TRUE(app->InitInstance());
        for (const char* name : {"a.zpd", "b.zpd", "c.zpd"}) {
            std::ofstream(folder / name, std::ios::binary) << ValidStream();
            ASSERT_NE(app->OpenDocumentFile((folder / name).c_str()), nullptr);
        }
        AfxPumpMessages();
    }
    void TearDown() override {
        EndProgram(app);
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        fs::remove_all(folder);
    }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    QMdiArea* Area() const { return Frame()->GetWidget()->findChild<QMdiArea*>(); }
    std::vector<CMDIChildWnd*> Children() const { return Frame()->GetChildren(); }
    static QString Title(CMDIChildWnd* child) { return child->GetWidget()->windowTitle(); }
    QMenu* WindowMenu() const {
        for (QAction* action : Frame()->GetWidget()->findChild<QMenuBar*>()->actions()) {
            if (action->menu() && action->text().startsWith(QString::fromUtf8("窗口"))) {
                return action->menu();
            }
        }
        return nullptr;
    }

    fs::path folder;
    std::vector<std::string> messages;
    std::unique_ptr<CvelmoraApp> app;
};
} // namespace

TEST_F(DocumentWindows, RestoredAndTiledWindowsShowTheirDocumentTitles) {
    ASSERT_EQ(Children().size(), 3u);
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    AfxPumpMessages();
    const QRect client = Area()->viewport()->rect();
    int covered = 0;
    for (CMDIChildWnd* child : Children()) {
        EXPECT_FALSE(child->IsZoomed());
        QRect r = child->GetWidget()->geometry();
        EXPECT_EQ(r.width(), client.width()) << "tiled horizontally: full width, one above the other";
        covered += r.height();
    }
    EXPECT_GE(covered, client.height() - 3);
    EXPECT_EQ(Title(Children()[0]), "a.zpd");
    EXPECT_EQ(Title(Children()[1]), "b.zpd");
    EXPECT_EQ(Title(Children()[2]), "c.zpd");
}

// The document title shows once in the main caption: as "[title]" while its window is maximised,
// after the program's title otherwise.
TEST_F(DocumentWindows, TheMainCaptionNamesTheActiveDocumentOnce) {
    auto caption = [this] { return Frame()->GetWidget()->windowTitle(); };
    ASSERT_TRUE(Frame()->MDIGetActive()->IsZoomed());
    EXPECT_EQ(caption().count("c.zpd"), 1) << caption().toStdString();
    EXPECT_TRUE(caption().startsWith(QString::fromUtf8("Tamsvel制图 2.0"))) << caption().toStdString();
    Frame()->MDIGetActive()->ShowWindow(SW_RESTORE);
    AfxPumpMessages();
    EXPECT_EQ(caption(), QString::fromUtf8("Tamsvel制图 2.0 - c.zpd"));
    Frame()->MDIGetActive()->ShowWindow(SW_SHOWMAXIMIZED);
    AfxPumpMessages();
    EXPECT_EQ(caption().count("c.zpd"), 1) << caption().toStdString();
}

TEST_F(DocumentWindows, CascadeGivesEveryWindowAtLeastHalfTheClientArea) {
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE, 0);
    AfxPumpMessages();
    const QRect client = Area()->viewport()->rect();
    QPoint previous(-1, -1);
    for (CMDIChildWnd* child : Children()) {
        QRect r = child->GetWidget()->geometry();
        EXPECT_GE(r.width(), client.width() / 2);
        EXPECT_GE(r.height(), client.height() / 2);
        EXPECT_TRUE(client.contains(r)) << "inside the client area";
        EXPECT_GT(r.left(), previous.x());
        EXPECT_GT(r.top(), previous.y());
        previous = r.topLeft();
        EXPECT_FALSE(Title(child).isEmpty());
    }
}

// The Window menu ends with the open windows, numbered, the active one checked; choosing one by its
// number activates it.
TEST_F(DocumentWindows, TheWindowMenuListsTheWindowsAndActivatesTheChosenOne) {
    QMenu* menu = WindowMenu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList texts;
    QList<bool> checks;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
            checks << action->isChecked();
        }
    }
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[2], "&1 a.zpd");
    EXPECT_EQ(texts[3], "&2 b.zpd");
    EXPECT_EQ(texts[4], "&3 c.zpd");
    EXPECT_EQ(checks, (QList<bool>{false, false, false, false, true}));
    QTest::keyClick(menu, Qt::Key_1);
    AfxPumpMessages();
    EXPECT_EQ(Frame()->MDIGetActive(), Children()[0]);
}

TEST_F(DocumentWindows, CtrlF6GoesToTheNextWindow) {
    ASSERT_EQ(Frame()->MDIGetActive(), Children()[2]);
    QWidget* view = Frame()->MDIGetActive()->GetActiveView()->GetWidget();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F6, Qt::ControlModifier);
    AfxPumpMessages();
    EXPECT_EQ(Frame()->MDIGetActive(), Children()[0]) << "after the last comes the first";
    EXPECT_TRUE(Frame()->MDIGetActive()->IsZoomed()) << "a maximised window hands its state on";
}

TEST_F(DocumentWindows, AFailedOpenLeavesTheWindowsAsTheyWere) {
    CMDIChildWnd* active = Frame()->MDIGetActive();
    ASSERT_TRUE(active->IsZoomed());
    std::ofstream(folder / "broken.zpd", std::ios::binary) << "not a drawing";
    EXPECT_EQ(app->OpenDocumentFile((folder / "broken.zpd").c_str()), nullptr);
    AfxPumpMessages();
    EXPECT_EQ(Frame()->MDIGetActive(), active);
    EXPECT_TRUE(active->IsZoomed());
    EXPECT_EQ(Children().size(), 3u);
}
