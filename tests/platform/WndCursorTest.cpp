// WM_SETCURSOR as the platform sends it: to the window under the pointer before every mouse
// message, with the hit-test code and the mouse message; the parent chooses first; what a window
// does not choose is its own cursor again.

#include "platform/wnd/Cursors.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/Wnd.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Notes each WM_SETCURSOR and mouse message; shows `chosen` for a child when one is given.
class NotingWnd : public CWnd {
public:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override {
        notes.push_back("cursor " + std::string(wnd == this ? "self" : "child") + " " +
                        std::to_string(hitTest) + " " + std::to_string(message));
        if (chosen && wnd != this) {
            SetCursor(chosen);
            return TRUE;
        }
        return CWnd::OnSetCursor(wnd, hitTest, message);
    }
    void OnMouseMove(UINT flags, CPoint point) override {
        notes.push_back("move");
        CWnd::OnMouseMove(flags, point);
    }
    void OnLButtonDown(UINT flags, CPoint point) override {
        notes.push_back("down");
        CWnd::OnLButtonDown(flags, point);
    }
    void OnLButtonUp(UINT flags, CPoint point) override {
        notes.push_back("up");
        CWnd::OnLButtonUp(flags, point);
    }
    std::vector<std::string> notes;
    HCURSOR chosen = nullptr;
};

// Shows the crosshair while `cross` is set and leaves the choice to the platform otherwise.
class CrossWnd : public NotingWnd {
public:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override {
        if (cross) {
            notes.push_back("cross");
            SetCursor(LoadStandardCursor(IDC_CROSS));
            return TRUE;
        }
        return NotingWnd::OnSetCursor(wnd, hitTest, message);
    }
    bool cross = false;
};

class WndCursor : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(
            child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 160}, &parent, 1));
        parent.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        QTest::mouseMove(child.GetWidget(), QPoint(20, 20));
        child.notes.clear();
        parent.notes.clear();
    }
    void TearDown() override { parent.DestroyWindow(); }
    Qt::CursorShape Shown() const { return child.GetWidget()->cursor().shape(); }
    NotingWnd parent;
    CrossWnd child;
};
} // namespace

TEST_F(WndCursor, EveryMouseMessageIsPrecededByTheQuestionWithItsMessage) {
    QTest::mouseMove(child.GetWidget(), QPoint(30, 30));
    QTest::mousePress(child.GetWidget(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseRelease(child.GetWidget(), Qt::LeftButton, {}, QPoint(30, 30));
    const std::string move = std::to_string(WM_MOUSEMOVE), down = std::to_string(WM_LBUTTONDOWN),
                      up = std::to_string(WM_LBUTTONUP);
    // After a button message the window is asked once more, so that its handler's change shows.
    EXPECT_EQ(parent.notes, (std::vector<std::string>{"cursor child 1 " + move, "cursor child 1 " + down,
                                                      "cursor child 1 " + move, "cursor child 1 " + up,
                                                      "cursor child 1 " + move}))
        << "the child's default asks its parent";
    EXPECT_EQ(child.notes, (std::vector<std::string>{"cursor self 1 " + move, "move", "cursor self 1 " + down,
                                                     "down", "cursor self 1 " + move, "cursor self 1 " + up,
                                                     "up", "cursor self 1 " + move}));
}

TEST_F(WndCursor, TheParentsChoiceShowsOverTheChildAndTheChildsOwnComesBack) {
    parent.chosen = LoadStandardCursor(IDC_SIZEWE);
    QTest::mouseMove(child.GetWidget(), QPoint(40, 40));
    EXPECT_EQ(Shown(), Qt::SizeHorCursor);
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_SIZEWE));
    parent.chosen = nullptr;
    QTest::mouseMove(child.GetWidget(), QPoint(41, 40));
    EXPECT_EQ(Shown(), Qt::ArrowCursor) << "nobody chose: the window's own";
    EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_ARROW));
}

// A reason that changes while the pointer stands still: the window hears the question again only
// when the program asks for it, and shows the cursor at once.
TEST_F(WndCursor, RefreshCursorAsksTheWindowUnderThePointerAgain) {
    child.cross = true;
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
    RefreshCursor();
    EXPECT_EQ(Shown(), Qt::CrossCursor);
    child.cross = false;
    RefreshCursor();
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
    // A window that holds the capture hears no question, as on the platform.
    child.cross = true;
    child.SetCapture();
    child.notes.clear();
    RefreshCursor();
    QTest::mouseMove(child.GetWidget(), QPoint(50, 50));
    ReleaseCapture();
    EXPECT_EQ(child.notes, (std::vector<std::string>{"move"}));
}
