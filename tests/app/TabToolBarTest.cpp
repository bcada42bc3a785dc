// The main tool bar's two tab rows: where they sit and how they follow the window, how the flat
// tabs paint, what happens without a view; and that a bar's controls and the status panes reach
// the active view through the frame's routing.

#include "app/shell/TabToolBar.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
class WindowSystem : public ::testing::Environment {
public:
    void TearDown() override { AfxWinTerm(); }
};
const auto* const windowSystem = ::testing::AddGlobalTestEnvironment(new WindowSystem);

class TabBar : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("velmora-tabs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        AfxSetModuleFileNameForTest((folder / "velmora").c_str());
        AfxSetProfileFolder((folder / "config").c_str());
        AfxSetMessageBoxHook([](const CString&, const CString&, UINT) { return IDOK; });
        AfxWinInit();
        app = std::make_unique<CvelmoraApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->GetWidget()));
    }
    void TearDown() override {
        app->CloseAllDocuments(TRUE);
        app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        app.reset();
        AfxPumpMessages();
        AfxSetMessageBoxHook(nullptr);
        fs::remove_all(folder);
    }
    static CRect WindowRectIn(CWnd* wnd, CWnd* parent) {
        CRect r;
        wnd->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }
    // Paints the window into its surface, as a paint of the screen would, and reads one pixel.
    static COLORREF Pixel(CWnd* wnd, int x, int y) {
        wnd->SendMessage(WM_PAINT);
        const QRgb p = wnd->GetSurface()->pixel(x, y);
        return RGB(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
                   static_cast<uint8_t>(qBlue(p)));
    }

    fs::path folder;
    std::unique_ptr<CvelmoraApp> app;
    CMainFrame* frame = nullptr;
};
} // namespace

TEST_F(TabBar, BothRowsSitInTheirSlotsAndThePageRowStretchesWithTheWindow) {
    CZpTabToolBar& bar = frame->TabToolBar;
    struct Case {
        int slot;
        UINT id;
        CEnTabCtrl* tabs;
        int width;
    } cases[] = {{15, IDC_DRAWING_TABS, &bar.DrawingTabs, 600}, {17, IDC_PAGE_TABS, &bar.SeriesTabs, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar.GetItemID(c.slot), c.id);
        EXPECT_TRUE(bar.GetButtonStyle(c.slot) & TBBS_SEPARATOR);
        CRect slot;
        bar.GetItemRect(c.slot, &slot);
        const CRect placed = WindowRectIn(c.tabs, &bar);
        EXPECT_EQ(placed.left, slot.left) << c.id;
        EXPECT_EQ(placed.Width(), slot.Width()) << c.id;
        if (c.width) {
            EXPECT_EQ(slot.Width(), c.width);
        }
        EXPECT_EQ(c.tabs->GetDlgCtrlID(), static_cast<int>(c.id));
        EXPECT_EQ(c.tabs->TabDrawMode, 2u);
        EXPECT_TRUE(c.tabs->GetStyle() & TCS_OWNERDRAWFIXED);
    }
    EXPECT_EQ(CEnTabCtrl::TabLookFlags, 3u);
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(ID_EDIT_UNDO)) & TBBS_DROPDOWN);
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(ID_EDIT_REDO)) & TBBS_DROPDOWN);

    frame->GetWidget()->showNormal();
    frame->GetWidget()->resize(1400, 700);
    QApplication::processEvents();
    const int narrow = WindowRectIn(&bar.SeriesTabs, &bar).Width();
    frame->GetWidget()->resize(1700, 700);
    QApplication::processEvents();
    const int wide = WindowRectIn(&bar.SeriesTabs, &bar).Width();
    EXPECT_EQ(wide - narrow, 300) << "the page row takes all the width the window gained";
    CRect slot;
    bar.GetItemRect(17, &slot);
    EXPECT_EQ(slot.Width(), wide);
}

TEST_F(TabBar, WithoutAViewTheIdleUpdateEmptiesAndDisablesBothRows) {
    CZpTabToolBar& bar = frame->TabToolBar;
    bar.DrawingTabs.InsertItem(0, "");
    bar.DrawingTabs.InsertItem(1, GbkFromUtf8("主图"));
    bar.SeriesTabs.InsertItem(0, "");
    AfxUpdateFrameCmdUI(frame);
    for (CEnTabCtrl* tabs : {&bar.DrawingTabs, &bar.SeriesTabs}) {
        EXPECT_EQ(tabs->GetItemCount(), 0);
        EXPECT_FALSE(tabs->IsWindowEnabled());
    }
}

TEST_F(TabBar, TheSelectedTabStandsTallerWithLightEdgesAndTabZeroIsNotPainted) {
    CEnTabCtrl& tabs = frame->TabToolBar.DrawingTabs;
    tabs.InsertItem(0, "", 1);
    tabs.InsertItem(1, GbkFromUtf8("主图"));
    tabs.InsertItem(2, GbkFromUtf8("超声波检测"));
    tabs.SetCurSel(1);
    CRect first, selected, other;
    tabs.GetItemRect(0, &first);
    tabs.GetItemRect(1, &selected);
    tabs.GetItemRect(2, &other);
    const COLORREF grey = DefaultTabGrey;
    const COLORREF light = LightenColor(grey, 1.5);
    const COLORREF dark = DarkenColor(grey, 0.75);
    ASSERT_EQ(light, RGB(255, 255, 255));
    const int midSelected = selected.CenterPoint().x;
    const int midOther = other.CenterPoint().x;
    EXPECT_EQ(Pixel(&tabs, midSelected, selected.top - 1), light)
        << "the selected tab's top edge, grown by one";
    EXPECT_EQ(Pixel(&tabs, selected.left, selected.top + 4), light) << "and its left edge";
    EXPECT_EQ(Pixel(&tabs, midOther, other.top + 3), grey) << "an unselected tab has no light top edge";
    EXPECT_EQ(Pixel(&tabs, other.left - 1, other.top + 4), dark) << "but a dark line left of it";
    EXPECT_EQ(Pixel(&tabs, other.right - 1, other.top + 4), dark);
    EXPECT_EQ(Pixel(&tabs, first.right - 1, first.top + 4), grey) << "tab 0 gets no edges";
    EXPECT_EQ(Pixel(&tabs, 0, 0), dark) << "the row's outline";

    tabs.SetCurSel(0);
    EXPECT_EQ(Pixel(&tabs, midSelected, selected.top - 1), grey) << "with tab 0 selected no tab stands out";
}

TEST_F(TabBar, ALongCaptionIsShortenedWithAnEllipsis) {
    CEnTabCtrl& tabs = frame->TabToolBar.DrawingTabs;
    CClientDC dc(&tabs);
    const CString caption = GbkFromUtf8("射线检测附图第十二号补充说明");
    CString shown = caption;
    FitTextToWidth(&dc, shown, 40);
    const std::string text = Utf8FromGbk(shown);
    EXPECT_LT(shown.GetLength(), caption.GetLength());
    EXPECT_EQ(text.substr(text.size() - 3), "…");
    EXPECT_LE(dc.GetTextExtent(shown).cx, 40);
}

TEST_F(TabBar, OverflowingTabsGetFlatArrowsOnePixelInsideTheRightEdge) {
    CEnTabCtrl& tabs = frame->TabToolBar.SeriesTabs;
    tabs.InsertItem(0, "");
    for (int i = 1; i < 40; ++i) {
        tabs.InsertItem(i, GbkFromUtf8("测点序列"));
    }
    tabs.SendMessage(WM_PAINT); // takes the arrows over
    tabs.SendMessage(WM_PAINT); // and moves them in
    ASSERT_EQ(tabs.SpinSubclassed, 1);
    CWnd* arrows = FindChildWindowOfClass(&tabs, "msctls_updown32");
    ASSERT_EQ(arrows, &tabs.TabArrows);
    CRect client;
    tabs.GetClientRect(&client);
    const CRect placed = WindowRectIn(arrows, &tabs);
    EXPECT_EQ(placed.right, client.right - 1);
    tabs.SendMessage(WM_PAINT);
    EXPECT_EQ(WindowRectIn(arrows, &tabs).right, client.right - 1) << "moved once, not on every paint";
    EXPECT_EQ(Pixel(arrows, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the flat frame";
    EXPECT_EQ(Pixel(arrows, placed.Width() / 2 - 1, placed.Height() / 2), GetSysColor(COLOR_BTNHIGHLIGHT))
        << "around the left half too";
}

// ---- routing of bar controls and status panes to the active view

namespace {
enum : UINT { RouteMainId = 3950, RouteDocId = 3951, BarTabsId = 1100, BarComboId = 1074 };

std::vector<std::string>& Heard() {
    static std::vector<std::string> log;
    return log;
}

class BarDoc : public CDocument {
    DECLARE_DYNCREATE(BarDoc)
};
IMPLEMENT_DYNCREATE(BarDoc, CDocument)

class BarView : public CView {
    DECLARE_DYNCREATE(BarView)
public:
    void OnDraw(CDC*) override {}
    void OnTabChange(NMHDR* header, LRESULT* result) {
        Heard().push_back(
            "tab " + std::to_string(static_cast<CTabCtrl*>(CWnd::FromHandle(header->hwndFrom))->GetCurSel()));
        *result = 0;
    }
    void OnComboChange() { Heard().push_back("combo"); }
    void OnPaneClick(NMHDR* header, LRESULT* result) {
        Heard().push_back("pane " + std::to_string(reinterpret_cast<NMMOUSE*>(header)->dwItemSpec));
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(BarView, CView)
BEGIN_MESSAGE_MAP(BarView, CView)
ON_NOTIFY(TCN_SELCHANGE, BarTabsId, &BarView::OnTabChange)
ON_CBN_SELCHANGE(BarComboId, &BarView::OnComboChange)
ON_NOTIFY(NM_CLICK, AFX_IDW_STATUS_BAR, &BarView::OnPaneClick)
END_MESSAGE_MAP()

class BarMain : public CMDIFrameWnd {
public:
    CToolBar Bar;
    CStatusBar Status;
    CTabCtrl Tabs;
    CComboBox Combo;
};

class BarRouting : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        Heard().clear();
        app = std::make_unique<CWinApp>();
        frame = new BarMain;
        ASSERT_TRUE(frame->LoadFrame(RouteMainId));
        app->m_pMainWnd = frame;
        const UINT buttons[] = {ID_FILE_NEW, 0, ID_FILE_OPEN, 0};
        ASSERT_TRUE(frame->Bar.CreateEx(frame) && frame->Bar.SetButtons(buttons, std::size(buttons)));
        const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
        ASSERT_TRUE(frame->Status.Create(frame) && frame->Status.SetIndicators(panes, std::size(panes)));
        frame->DockControlBar(&frame->Bar);
        frame->Bar.SetButtonInfo(1, BarTabsId, TBBS_SEPARATOR, 200);
        frame->Bar.SetButtonInfo(3, BarComboId, TBBS_SEPARATOR, 90);
        auto* docTemplate = new CMultiDocTemplate(RouteDocId, RUNTIME_CLASS(BarDoc),
                                                  RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(BarView));
        app->AddDocTemplate(docTemplate);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->GetWidget()));
        CRect tabsSlot, comboSlot;
        frame->Bar.GetItemRect(1, &tabsSlot);
        frame->Bar.GetItemRect(3, &comboSlot);
        ASSERT_EQ(tabsSlot.Width(), 200);
        ASSERT_EQ(comboSlot.Width(), 90);
        ASSERT_TRUE(frame->Tabs.Create(WS_CHILD | WS_VISIBLE, tabsSlot, &frame->Bar, BarTabsId));
        comboSlot.bottom += 200;
        ASSERT_TRUE(frame->Combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, comboSlot, &frame->Bar,
                                        BarComboId));
        frame->Tabs.InsertItem(0, "first");
        frame->Tabs.InsertItem(1, "second");
        frame->Combo.AddString("one");
        frame->Combo.AddString("two");
        doc = docTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        app->CloseAllDocuments(TRUE);
        frame->DestroyWindow();
        AfxPumpMessages();
        app.reset();
    }
    std::unique_ptr<CWinApp> app;
    BarMain* frame = nullptr;
    CDocument* doc = nullptr;
};
} // namespace

TEST_F(BarRouting, ATabClickAComboChoiceAndAPaneClickReachTheActiveView) {
    CRect second;
    frame->Tabs.GetItemRect(1, &second);
    QTest::mouseClick(frame->Tabs.GetWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(second.CenterPoint().x, second.CenterPoint().y));
    auto* combo = qobject_cast<QComboBox*>(frame->Combo.GetWidget());
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QList<QLabel*> labels = qobject_cast<QStatusBar*>(frame->Status.GetWidget())
                                ->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 3);
    QTest::mouseClick(labels[2], Qt::LeftButton);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"tab 1", "combo", "pane 2"}));

    // With the document closed nothing handles them, and nothing breaks.
    app->CloseAllDocuments(TRUE);
    AfxPumpMessages();
    Heard().clear();
    QTest::mouseClick(labels[1], Qt::LeftButton);
    EXPECT_TRUE(Heard().empty());
}
