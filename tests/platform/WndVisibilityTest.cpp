#include "platform/wnd/WinApp.h"
#include "platform/wnd/Wnd.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// A window made without WS_VISIBLE stays hidden until it is shown, also when it was made before
// its parent appeared; one made with WS_VISIBLE appears with its parent.
TEST(WndVisibility, AChildMadeWithoutWsVisibleStaysHiddenWhenItsParentIsShown) {
    AfxWinInit();
    CWnd parent, shown, hidden, inner;
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 300, 200}, nullptr, 0));
    ASSERT_TRUE(shown.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, &parent, 1));
    ASSERT_TRUE(hidden.Create(nullptr, nullptr, WS_CHILD, RECT{60, 0, 110, 50}, &parent, 2));
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &hidden, 3));
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
    EXPECT_TRUE(shown.IsWindowVisible());
    EXPECT_FALSE(hidden.IsWindowVisible());
    EXPECT_FALSE(inner.IsWindowVisible()) << "a visible child of a hidden window is not seen";
    hidden.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hidden.IsWindowVisible());
    EXPECT_TRUE(inner.IsWindowVisible());
    parent.DestroyWindow();
}
