// What a person meets at the drawing view and its frame, driven by real Qt events on the program's
// own windows: the cursor that follows its reasons, the keys that open the property page, the view that knows
// it is the active one (the grid's coordinate label follows the pointer), the caption that names the active
// document.

#include "AppFixture.h"
#include "DialogDriving.h"
#include "app/shell/Resources.h"
#include "app/shell/ViewCursors.h"
#include "platform/wnd/MessageLoop.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QtTest/QTest>

namespace {
using namespace app_fixture;

// The program started as a person starts it, with or without a drawing on the command line.
class ViewSurface : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder("surface");
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return IDOK;
        });
        AfxWinInit();
    }
    void TearDown() override {
        EndProgram(app);
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        AfxSetFileDialogHook(nullptr);
        AfxSetCommandLine({});
        fs::remove_all(folder);
    }
    // Starts the program; a drawing named `name` is written and given on the command line.
    bool Start(const std::string& name = "") {
        std::vector<CString> arguments;
        if (!name.empty()) {
            WriteFile(folder / name, PortraitDrawing().Add(ThinLine({10, 10}, {100, 100})).Build());
            arguments.push_back(CString((folder / name).c_str()));
        }
        AfxSetCommandLine(arguments);
        app = std::make_unique<CvelmoraApp>();
        if (!app->InitInstance()) {
            return false;
        }
        AfxPumpMessages();
        view = ActiveView();
        return true;
    }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    CvelmoraView* ActiveView() const {
        CMDIChildWnd* child = Frame()->MDIGetActive();
        return child ? dynamic_cast<CvelmoraView*>(child->GetActiveView()) : nullptr;
    }
    CvelmoraView* OpenLine() {
        if (!Start("drawing.zpd") || !view) {
            return nullptr;
        }
        view->SetFocus();
        AfxPumpMessages();
        return view;
    }
    std::string Caption() const { return Frame()->GetWidget()->windowTitle().toStdString(); }
    QWidget* Widget() const { return view->GetWidget(); }
    void FrameCommand(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        AfxPumpMessages();
    }
    void ClickPane(int pane) {
        QList<QLabel*> labels = qobject_cast<QStatusBar*>(Frame()->StatusBar.GetWidget())
                                    ->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_GT(labels.size(), pane);
        QTest::mouseClick(labels[pane], Qt::LeftButton);
        AfxPumpMessages();
    }
    // Client pixels of a document point.
    QPoint At(float x, float y) const {
        const auto& g = view->PageGeometry;
        return QPoint(int(x * g.zoom + g.printableRect.left + view->ViewportOrigin.x),
                      int(y * g.zoom + g.printableRect.top + view->ViewportOrigin.y));
    }
    void Move(float x, float y) {
        QTest::mouseMove(Widget(), At(x, y));
        AfxPumpMessages();
    }
    // Where the coordinate label of a pointer at document (x, y) stands on the view's surface.
    QImage LabelArea(float x, float y) const {
        return view->GetSurface()->copy(QRect(At(x, y) + QPoint(32, 4), QSize(90, 16)));
    }
    // The cursor seen over the view, and the cursor resource it is (0 for a standard shape).
    Qt::CursorShape Shown() const { return Widget()->cursor().shape(); }
    UINT ShownResource() const { return CursorResourceId(GetCursor()); }
    // The key goes to the view; a modal window that it opens is noted and closed.
    QString KeyOpens(Qt::Key key, Qt::KeyboardModifiers mods) {
        QString opened;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                opened = modal->windowTitle();
                Click(modal, IDCANCEL);
            }
        });
        watch.start(5);
        QTest::keyClick(Widget(), key, mods);
        AfxPumpMessages();
        QTest::qWait(20);
        return opened;
    }

    fs::path folder;
    std::vector<std::string> messages;
    std::unique_ptr<CvelmoraApp> app;
    CvelmoraView* view = nullptr;
};
} // namespace

TEST_F(ViewSurface, AltEnterOpensThePropertyPageOfTheSelection) {
    ASSERT_TRUE(OpenLine());
    EXPECT_TRUE(KeyOpens(Qt::Key_Return, Qt::AltModifier).isEmpty()) << "nothing selected";
    FrameCommand(ID_EDIT_SELECT_ALL);
    ASSERT_EQ(view->State.selectedCount, 1u);
    CString caption;
    ULONGLONG position = 0;
    PropertyItem rows[PropertyRowCapacity];
    ASSERT_EQ(zp7127(view->StoreFile, &caption, &position, rows), 1);
    EXPECT_EQ(KeyOpens(Qt::Key_Return, Qt::AltModifier), QString::fromStdString(Utf8FromGbk(caption)));
    EXPECT_TRUE(KeyOpens(Qt::Key_Return, Qt::NoModifier).isEmpty()) << "Enter alone is no property key";
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

TEST_F(ViewSurface, TheFirstViewOfADrawingFromTheCommandLineShowsTheLabelAtThePointer) {
    ASSERT_TRUE(OpenLine());
    EXPECT_EQ(view->ViewActive, 1);
    ClickPane(1);
    ASSERT_EQ(view->GridOn, 1);
    const QImage beforeA = LabelArea(200, 300), beforeB = LabelArea(300, 500);
    Move(200, 300);
    EXPECT_EQ(view->LabelShown, 1);
    EXPECT_NE(LabelArea(200, 300), beforeA) << "the label beside the pointer";
    Move(300, 500);
    EXPECT_EQ(LabelArea(200, 300), beforeA) << "the label left with the pointer";
    EXPECT_NE(LabelArea(300, 500), beforeB);
}

// Each document window's view hears when its window becomes the active one and when it stops being
// it, and again when the main frame becomes the active window, so that only the active view shows
// the label.
TEST_F(ViewSurface, OnlyTheViewOfTheActiveDocumentWindowIsActive) {
    ASSERT_TRUE(OpenLine());
    CvelmoraView* first = view;
    WriteFile(folder / "second.zpd", PortraitDrawing().Build());
    ASSERT_NE(app->OpenDocumentFile((folder / "second.zpd").c_str()), nullptr);
    AfxPumpMessages();
    CvelmoraView* second = ActiveView();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->ViewActive, 0);
    EXPECT_EQ(second->ViewActive, 1);
    Frame()->MDIActivate(first->GetParentFrame());
    AfxPumpMessages();
    EXPECT_EQ(first->ViewActive, 1);
    EXPECT_EQ(second->ViewActive, 0);

    // The main frame coming back from another window re-activates the active document's view.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    first->ViewActive = 0;
    Frame()->GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()->GetWidget()));
    AfxPumpMessages();
    EXPECT_EQ(first->ViewActive, 1);
    EXPECT_EQ(second->ViewActive, 0);
}

// The main caption names the active document as the platform's frames do: in brackets after the
// program's title while the document window is maximised, after a dash while it is not.
TEST_F(ViewSurface, TheCaptionNamesTheActiveDocumentFromStartToTheLastClose) {
    ASSERT_TRUE(Start("drawing.zpd"));
    EXPECT_EQ(Caption(), "Tamsvel制图 2.0 - [drawing.zpd]");
    CMDIChildWnd* child = Frame()->MDIGetActive();
    child->ShowWindow(SW_RESTORE);
    AfxPumpMessages();
    EXPECT_EQ(Caption(), "Tamsvel制图 2.0 - drawing.zpd");
    child->ShowWindow(SW_SHOWMAXIMIZED);
    AfxPumpMessages();
    EXPECT_EQ(Caption(), "Tamsvel制图 2.0 - [drawing.zpd]");

    AfxSetFileDialogHook([&](CFileDialog&, CString& path) {
        path = (folder / "third.zpd").c_str();
        return IDOK;
    });
    FrameCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(Caption(), "Tamsvel制图 2.0 - [third.zpd]");

    WhenModalShows([](QWidget* d) { Click(d, IDOK); });
    FrameCommand(ID_FILE_NEW);
    EXPECT_EQ(Caption(), "Tamsvel制图 2.0 - [新建部位图1]");
    for (const char* next : {"Tamsvel制图 2.0 - [third.zpd]", "Tamsvel制图 2.0"}) {
        Frame()->GetActiveDocument()->SetModifiedFlag(FALSE);
        FrameCommand(ID_FILE_CLOSE);
        EXPECT_EQ(Caption(), next);
    }
}

TEST_F(ViewSurface, AfterAPanTheNextMoveShowsTheViewsOwnCursor) {
    ASSERT_TRUE(OpenLine());
    Move(200, 300);
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
    QTest::mousePress(Widget(), Qt::MiddleButton, {}, At(200, 300));
    Move(220, 320);
    EXPECT_EQ(ShownResource(), UINT(CursorHand));
    EXPECT_EQ(Shown(), Qt::BitmapCursor);
    Move(230, 330);
    EXPECT_EQ(ShownResource(), UINT(CursorHand)) << "the hand stays while the pan runs";
    QTest::mouseRelease(Widget(), Qt::MiddleButton, {}, At(230, 330));
    AfxPumpMessages();
    Move(240, 340);
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_ARROW));
}

// The pointer stays over the view while the tool is armed and dropped and the selection changes.
TEST_F(ViewSurface, TheCursorFollowsTheToolAndTheSelectionWithoutLeavingTheView) {
    ASSERT_TRUE(OpenLine());
    Move(200, 300);
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
    FrameCommand(ID_TOOL_FIRST);
    EXPECT_EQ(Shown(), Qt::CrossCursor) << "asked again when the tool was chosen";
    Move(210, 300);
    EXPECT_EQ(Shown(), Qt::CrossCursor);
    FrameCommand(ID_TOOL_FIRST);
    Move(220, 300);
    EXPECT_EQ(Shown(), Qt::ArrowCursor) << "the tool dropped";
    FrameCommand(ID_EDIT_SELECT_ALL);
    Move(230, 300);
    EXPECT_EQ(ShownResource(), UINT(CursorOneSelected));
    FrameCommand(ID_EDIT_CLEAR_SELECTION);
    Move(240, 300);
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
}
