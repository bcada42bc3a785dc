// The framework's command paths as the program relies on them: which target of the chain runs a
// command, that a window's PreTranslateMessage sees a key before the accelerators do, and that the
// idle update disables what nobody handles.

#include "platform/wnd/DocView.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/WinApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
// Each target handles the commands from RouteFirst up to its own last id, so the first target
// of the chain that handles an id is known by that id alone.
enum : UINT {
    RouteFirst = 40001,
    ViewLast = 40001,
    DocumentLast = 40002,
    ChildLast = 40003,
    MainLast = 40004,
    AppLast = 40005,
    Unhandled = 40006,
    ViewOnly = 40007,
    DocumentOnly = 40008,
    MainResource = 3900,
    DocResource = 3901,
};

std::vector<std::string>& Handled() {
    static std::vector<std::string> log;
    return log;
}

void Record(const char* target, UINT id) {
    Handled().push_back(std::string(target) + " " + std::to_string(id));
}

class RouteDoc : public CDocument {
    DECLARE_DYNCREATE(RouteDoc)
public:
    void OnRoute(UINT id) { Record("document", id); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteDoc, CDocument)
BEGIN_MESSAGE_MAP(RouteDoc, CDocument)
ON_COMMAND_RANGE(RouteFirst, DocumentLast, &RouteDoc::OnRoute)
ON_COMMAND(DocumentOnly, &RouteDoc::OnRoute)
END_MESSAGE_MAP()

// Keeps F2 to itself, as a view that edits text in place would.
class RouteView : public CView {
    DECLARE_DYNCREATE(RouteView)
public:
    void OnDraw(CDC*) override {}
    void OnRoute(UINT id) { Record("view", id); }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 + 1) {
            Handled().push_back("view keeps F2");
            return TRUE;
        }
        return CView::PreTranslateMessage(msg);
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteView, CView)
BEGIN_MESSAGE_MAP(RouteView, CView)
ON_COMMAND_RANGE(RouteFirst, ViewLast, &RouteView::OnRoute)
ON_COMMAND(ViewOnly, &RouteView::OnRoute)
END_MESSAGE_MAP()

class RouteChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(RouteChild)
public:
    void OnRoute(UINT id) { Record("child frame", id); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(RouteChild, CMDIChildWnd)
ON_COMMAND_RANGE(RouteFirst, ChildLast, &RouteChild::OnRoute)
END_MESSAGE_MAP()

class RouteMain : public CMDIFrameWnd {
public:
    void OnRoute(UINT id) { Record("main frame", id); }
    CToolBar Bar;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RouteMain, CMDIFrameWnd)
ON_COMMAND_RANGE(RouteFirst, MainLast, &RouteMain::OnRoute)
END_MESSAGE_MAP()

class RouteApp : public CWinApp {
public:
    void OnRoute(UINT id) { Record("application", id); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RouteApp, CWinApp)
ON_COMMAND_RANGE(RouteFirst, AppLast, &RouteApp::OnRoute)
END_MESSAGE_MAP()

// F2 and F3 reach commands of the main frame's table, F4 one of the document type's table.
const ACCEL MainKeys[] = {
    {FVIRTKEY, VK_F1 + 1, MainLast},
    {FVIRTKEY, VK_F1 + 2, AppLast},
};
const ACCEL DocumentKeys[] = {
    {FVIRTKEY, VK_F1 + 3, DocumentLast},
};

class CommandRouting : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        Handled().clear();
        app = std::make_unique<RouteApp>();
        AfxRegisterAcceleratorResource(AfxGetResourceHandle(), MainResource, MainKeys, std::size(MainKeys));
        AfxRegisterAcceleratorResource(AfxGetResourceHandle(), DocResource, DocumentKeys,
                                       std::size(DocumentKeys));
        frame = new RouteMain;
        ASSERT_TRUE(frame->LoadFrame(MainResource));
        app->m_pMainWnd = frame;
        const UINT buttons[] = {RouteFirst, DocumentLast, ChildLast, MainLast,
                                AppLast,    Unhandled,    ViewOnly,  DocumentOnly};
        ASSERT_TRUE(frame->Bar.CreateEx(frame) && frame->Bar.SetButtons(buttons, std::size(buttons)));
        frame->DockControlBar(&frame->Bar);
        auto* docTemplate = new CMultiDocTemplate(DocResource, RUNTIME_CLASS(RouteDoc),
                                                  RUNTIME_CLASS(RouteChild), RUNTIME_CLASS(RouteView));
        app->AddDocTemplate(docTemplate);
        frame->ShowWindow(SW_SHOW);
        doc = docTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        POSITION pos = doc->GetFirstViewPosition();
        view = doc->GetNextView(pos);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(frame->GetActiveView(), nullptr) << "the main frame routes through its active child";
        ASSERT_EQ(frame->MDIGetActive()->GetActiveView(), view);
    }
    void TearDown() override {
        app->CloseAllDocuments(TRUE);
        frame->DestroyWindow();
        AfxPumpMessages();
        app.reset();
    }

    std::unique_ptr<RouteApp> app;
    RouteMain* frame = nullptr;
    CDocument* doc = nullptr;
    CView* view = nullptr;
};
} // namespace

TEST_F(CommandRouting, TheFirstTargetOfTheChainThatHandlesACommandRunsIt) {
    struct Case {
        UINT id;
        const char* expected;
    } cases[] = {
        {RouteFirst, "view 40001"},     {DocumentLast, "document 40002"}, {ChildLast, "child frame 40003"},
        {MainLast, "main frame 40004"}, {AppLast, "application 40005"},   {Unhandled, nullptr},
    };
    for (const Case& c : cases) {
        Handled().clear();
        frame->SendMessage(WM_COMMAND, c.id, 0);
        std::vector<std::string> expected;
        if (c.expected) {
            expected.push_back(c.expected);
        }
        EXPECT_EQ(Handled(), expected) << c.id;
    }
}

TEST_F(CommandRouting, AWindowsPreTranslateMessageSeesAKeyBeforeTheAccelerators) {
    struct Case {
        int key;
        std::vector<std::string> expected;
    } cases[] = {
        {Qt::Key_F2, {"view keeps F2"}},     // its accelerator never fires
        {Qt::Key_F3, {"application 40005"}}, // the main frame's table
        {Qt::Key_F4, {"document 40002"}},    // the active document type's table
        {Qt::Key_F5, {}},                    // no accelerator, no command
    };
    view->SetFocus();
    for (const Case& c : cases) {
        Handled().clear();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(view->GetWidget(), &press);
        EXPECT_EQ(Handled(), c.expected) << c.key;
    }
}

TEST_F(CommandRouting, TheIdleUpdateDisablesOnlyCommandsThatNoTargetHandles) {
    struct Case {
        UINT id;
        bool withDocument;
        bool withoutDocument;
    } cases[] = {
        {RouteFirst, true, true},    {AppLast, true, true},     {ViewOnly, true, false},
        {DocumentOnly, true, false}, {Unhandled, false, false},
    };
    app->OnIdle(0);
    for (const Case& c : cases) {
        EXPECT_EQ(bool(frame->Bar.IsButtonEnabled(c.id)), c.withDocument) << c.id;
    }
    app->CloseAllDocuments(TRUE);
    app->OnIdle(0);
    for (const Case& c : cases) {
        EXPECT_EQ(bool(frame->Bar.IsButtonEnabled(c.id)), c.withoutDocument) << c.id;
        // A disabled command does nothing, whoever sends it.
        Handled().clear();
        frame->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(Handled().empty(), !c.withoutDocument) << c.id;
    }
}
