// The tab control as the bars use it: the user's click selects and notifies, SetCurSel does not;
// tabs lie side by side at least their minimum width; a row wider than the control gets the
// scroll arrows; and DrawText shortens a caption with an end ellipsis into the string itself.

#include "platform/wnd/TabControl.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
constexpr UINT TabsId = 1100;

class TabHost : public CWnd {
public:
    void OnSelChanging(NMHDR* header, LRESULT* result) {
        log.push_back("changing " + std::to_string(tabs.GetCurSel()));
        *result = refuse ? 1 : 0;
        EXPECT_EQ(header->hwndFrom, tabs.GetSafeHwnd());
    }
    void OnSelChange(NMHDR*, LRESULT* result) {
        log.push_back("change " + std::to_string(tabs.GetCurSel()));
        *result = 0;
    }
    CTabCtrl tabs;
    std::vector<std::string> log;
    bool refuse = false;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TabHost, CWnd)
ON_NOTIFY(TCN_SELCHANGING, TabsId, &TabHost::OnSelChanging)
ON_NOTIFY(TCN_SELCHANGE, TabsId, &TabHost::OnSelChange)
END_MESSAGE_MAP()

class TabControl : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        ASSERT_TRUE(
            host.Create(nullptr, "tabs", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 400, 60}, nullptr, 0));
        ASSERT_TRUE(host.tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 30}, &host, TabsId));
        host.GetWidget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.GetWidget()));
    }
    void TearDown() override { host.DestroyWindow(); }
    void Click(int item) {
        CRect r;
        ASSERT_TRUE(host.tabs.GetItemRect(item, &r));
        QTest::mouseClick(host.tabs.GetWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.CenterPoint().x, r.CenterPoint().y));
    }
    TabHost host;
};
} // namespace

TEST_F(TabControl, OnlyTheUsersClickOnAnotherTabNotifiesTheParent) {
    CTabCtrl& tabs = host.tabs;
    ASSERT_EQ(tabs.InsertItem(0, "", 1), 0);
    ASSERT_EQ(tabs.InsertItem(1, "one"), 1);
    ASSERT_EQ(tabs.InsertItem(5, "two"), 2) << "an index past the end appends";
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.SetCurSel(2), 0);
    EXPECT_EQ(tabs.SetCurSel(7), -1) << "no such tab";
    EXPECT_TRUE(host.log.empty()) << "SetCurSel sends nothing";

    Click(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"changing 2", "change 1"}));
    host.log.clear();
    Click(1);
    EXPECT_TRUE(host.log.empty()) << "the selected tab again";
    host.refuse = true;
    Click(0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"changing 1"}));
    EXPECT_EQ(tabs.GetCurSel(), 1);

    char text[3] = {};
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(tabs.GetItem(2, &item));
    EXPECT_STREQ(text, "tw");
    EXPECT_EQ(item.iImage, -1);
    ASSERT_TRUE(tabs.GetItem(0, &item));
    EXPECT_EQ(item.iImage, 1);

    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(tabs.GetItemCount(), 0);
    EXPECT_EQ(tabs.GetCurSel(), -1);
}

TEST_F(TabControl, TabsLieSideBySideAtLeastTheirMinimumWide) {
    CTabCtrl& tabs = host.tabs;
    tabs.SetMinTabWidth(1);
    tabs.InsertItem(0, "");
    tabs.InsertItem(1, "a longer caption");
    tabs.InsertItem(2, "b");
    CRect empty, wide, narrow;
    ASSERT_TRUE(tabs.GetItemRect(0, &empty));
    ASSERT_TRUE(tabs.GetItemRect(1, &wide));
    ASSERT_TRUE(tabs.GetItemRect(2, &narrow));
    CRect none;
    EXPECT_FALSE(tabs.GetItemRect(3, &none));
    EXPECT_EQ(empty.right, wide.left);
    EXPECT_EQ(wide.right, narrow.left);
    EXPECT_GT(wide.Width(), narrow.Width());
    EXPECT_LT(empty.Width(), narrow.Width()) << "an empty tab is only its padding wide";
    tabs.SetMinTabWidth(80);
    ASSERT_TRUE(tabs.GetItemRect(2, &narrow));
    EXPECT_EQ(narrow.Width(), 80);
    EXPECT_EQ(tabs.HitTest(CPoint(narrow.left + 1, narrow.top + 1)), 2);
    EXPECT_EQ(tabs.HitTest(CPoint(narrow.right + 5, narrow.top + 1)), -1);
}

TEST_F(TabControl, ATooLongRowGetsScrollArrowsThatMoveIt) {
    CTabCtrl& tabs = host.tabs;
    EXPECT_EQ(FindChildWindowOfClass(&tabs, "msctls_updown32"), nullptr);
    for (int i = 0; i < 12; ++i) {
        tabs.InsertItem(i, "caption");
    }
    CWnd* arrows = FindChildWindowOfClass(&tabs, "msctls_updown32");
    ASSERT_NE(arrows, nullptr);
    EXPECT_TRUE(arrows->IsWindowVisible());
    CRect arrowRect, client;
    arrows->GetWindowRect(&arrowRect);
    tabs.ScreenToClient(&arrowRect);
    tabs.GetClientRect(&client);
    EXPECT_EQ(arrowRect.right, client.right) << "the arrows sit at the right edge";

    CRect before, after;
    tabs.GetItemRect(1, &before);
    QTest::mouseClick(arrows->GetWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(arrowRect.Width() - 3, arrowRect.Height() / 2));
    tabs.GetItemRect(1, &after);
    EXPECT_EQ(after.left, before.left - before.Width()) << "the right arrow scrolls one tab";
    QTest::mouseClick(arrows->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, arrowRect.Height() / 2));
    tabs.GetItemRect(1, &after);
    EXPECT_EQ(after.left, before.left);

    tabs.DeleteAllItems();
    EXPECT_FALSE(arrows->IsWindowVisible()) << "nothing to scroll";
}

TEST(DrawTextEllipsis, TheModifiedStringIsCutAndEndsInAnEllipsisOnlyWhenTooWide) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(200, 20, 1, 32, nullptr));
    dc.SelectObject(&bitmap);
    const CString full = GbkFromUtf8("超声波检测附图一号");
    const UINT format = DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX;

    CString fits = full;
    CRect wide(0, 0, 1000, 20);
    dc.DrawText(fits, &wide, format);
    EXPECT_EQ(fits, full);

    CString cut = full;
    CRect narrow(0, 0, dc.GetTextExtent(full).cx / 2, 20);
    dc.DrawText(cut, &narrow, format);
    EXPECT_LT(cut.GetLength(), full.GetLength());
    EXPECT_EQ(Utf8FromGbk(cut.View()).substr(0, 6), "超声");
    EXPECT_EQ(Utf8FromGbk(cut.View()).substr(Utf8FromGbk(cut.View()).size() - 3), "…");
    EXPECT_LE(dc.GetTextExtent(cut).cx, narrow.Width());

    CString kept = full;
    dc.DrawText(static_cast<const CString&>(kept), &narrow, format);
    EXPECT_EQ(kept, full) << "without a writable string nothing is modified";
}
