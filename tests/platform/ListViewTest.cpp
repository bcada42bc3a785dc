// The report list control as the owner-drawn grids use it: rows painted by the owner at the
// height it measures, cell rectangles and hit tests in client coordinates, scrolling a row into
// view, and what the user's scrolling, wheel, header drags and row clicks tell the list.

#include "platform/wnd/ListView.h"
#include "platform/gdi/DC.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr UINT ListDialogId = 9201;
constexpr UINT ListId = 1353;
// The fill, the ground and the grid lines' RGB(192, 192, 192) all differ, so one sampled pixel
// tells which layer was painted last at that spot.
constexpr COLORREF CellColor = RGB(200, 30, 30);
constexpr COLORREF Ground = RGB(200, 200, 200);

// LVS_OWNERDRAWFIXED makes the list ask its owner for the row height and for the painting of rows.
// Positions and sizes are in dialog units, not pixels, so the tests read rectangles from the
// control instead of assuming them.
const DLGITEMTEMPLATE ListItems[] = {
    {"SysListView32", "", ListId, 7, 7, 200, 80,
     DWORD{LVS_REPORT} | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", "OK", IDOK, 7, 92, 50, 14, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP},
};
const DLGTEMPLATE ListTemplate = {"List", 214, 112, ListItems, std::size(ListItems)};

// Paints cell (row, 1) of every row and records what the control asked of it.
class TestList : public CListCtrl {
public:
    // Each struct is kept by value because the control's own lives only for the call; the hDC in a
    // kept copy must not be used after that paint. Only column 1 is filled, which leaves column 0
    // to show the list's background.
    void DrawItem(DRAWITEMSTRUCT* item) override {
        drawn.push_back(*item);
        CRect cell;
        if (GetSubItemRect(static_cast<int>(item->itemID), 1, LVIR_LABEL, cell)) {
            CDC::FromHandle(item->hDC)->FillSolidRect(&cell, CellColor);
        }
    }
    // A negative lfHeight of -20 gives 1 + 20 = 21, and a positive 20 gives 21 as well. With no
    // font set, itemHeight keeps the value the control passed in, but the call is still counted.
    void MeasureItem(MEASUREITEMSTRUCT* item) override {
        ++measures;
        LOGFONT lf{};
        if (GetFont() && GetFont()->GetLogFont(&lf)) {
            item->itemHeight = static_cast<UINT>(lf.lfHeight < 0 ? 1 - lf.lfHeight : lf.lfHeight + 1);
        }
    }
    // The press is recorded as the row under it, or -1 for none. Selection is the base handler's
    // work, so skipping that call while clicksSelect is false leaves the list unselected.
    void OnLButtonDown(UINT flags, CPoint point) override {
        clicks.push_back(HitTest(point));
        if (clicksSelect) {
            CListCtrl::OnLButtonDown(flags, point);
        }
    }
    // Records the request without calling the base, yet the scrolling test still expects the bar
    // to move: the list must scroll without help from this handler.
    void OnVScroll(UINT code, UINT, CScrollBar* bar) override { scrolls.push_back({code, bar}); }
    // Unlike OnVScroll, this passes the message on, since the base call is what lets the wheel
    // scroll the list.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override {
        wheels.push_back(delta);
        return CListCtrl::OnMouseWheel(flags, delta, point);
    }
    // The cast holds because NMHEADER begins with an NMHDR. A nonzero result refuses the divider
    // drag; zero lets it go on.
    void OnBeginTrack(NMHDR* header, LRESULT* result) {
        tracks.push_back(reinterpret_cast<NMHEADER*>(header)->iItem);
        *result = refuseTrack ? 1 : 0;
    }

    std::vector<DRAWITEMSTRUCT> drawn;
    int measures = 0;
    std::vector<int> clicks;
    bool clicksSelect = false;
    // A null bar means the request came from the list's own scroll bar and not from a separate
    // scroll bar control.
    struct Scroll {
        UINT code;
        CScrollBar* bar;
    };
    std::vector<Scroll> scrolls;
    std::vector<short> wheels;
    std::vector<int> tracks;
    bool refuseTrack = false;
    DECLARE_MESSAGE_MAP()
};

// The header is a child of the list and notifies it under control id 0, hence the 0 in the entry.
// The other handlers are virtual overrides and need no entry here.
BEGIN_MESSAGE_MAP(TestList, CListCtrl)
ON_NOTIFY(HDN_BEGINTRACK, 0, &TestList::OnBeginTrack)
END_MESSAGE_MAP()

class ListDialog : public CDialog {
public:
    // The fixture constructs the dialog before SetUp registers the template, so the id must not be
    // looked up before DoModal.
    ListDialog() : CDialog(ListDialogId) {}
    BOOL OnInitDialog() override {
        // Must come first: the base runs DoDataExchange, which attaches list to its control.
        // Before that, the calls below would have no window to act on.
        CDialog::OnInitDialog();
        LOGFONT lf{};
        lf.lfHeight = -20;
        font.CreateFontIndirect(&lf);
        list.SetFont(&font);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list.SetBkColor(Ground);
        // Three columns of 120 pixels make rows 360 wide, a figure the bounds and divider checks
        // rely on.
        for (int c = 0; c < 3; ++c) {
            list.InsertColumn(c, "", LVCFMT_LEFT, 120);
        }
        // Thirty rows of 21 pixels need 630, more than the list can show, so there is something to
        // scroll. Item data starts at 100 so that it can't be mistaken for a row index.
        for (int r = 0; r < 30; ++r) {
            list.InsertItem(r, "");
            list.SetItemData(r, static_cast<DWORD_PTR>(100 + r));
        }
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, ListId, list); }
    TestList list;
    // The control uses the font without owning it, so it is a member that lasts as long as the
    // dialog.
    CFont font;
};

class ListView : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        AfxRegisterDialogResource(AfxGetResourceHandle(), ListDialogId, &ListTemplate);
    }
    // Runs the script on the shown dialog, then closes it.
    void Run(const std::function<void(QTreeWidget*)>& script) {
        // The script has to be set up before DoModal, which doesn't return until the dialog
        // closes. Capturing by reference is fine because the script runs inside that call.
        WhenModalShows([&](QWidget* d) {
            auto* tree = DialogControl<QTreeWidget>(d, ListId);
            ASSERT_NE(tree, nullptr);
            // Lets pending layout and paint events run, so the script sees final geometry.
            QApplication::processEvents();
            script(tree);
            // A failed ASSERT in the script returns only from the script, so Escape is still sent
            // and DoModal can end.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
    }
    // Client coordinates count from the top of the control, header included, while mouse events
    // and grabs use the viewport below it. With a header 24 pixels high, row 0 spans 24 to 45, its
    // centre is 34, and the result is y = 10.
    static QPoint InRows(QTreeWidget* tree, const CRect& r) {
        return QPoint(r.CenterPoint().x, r.CenterPoint().y) - tree->viewport()->geometry().topLeft();
    }
    // Grabbing renders the viewport anew, so it also calls the owner's DrawItem and adds to drawn.
    static COLORREF Shown(QTreeWidget* tree, QPoint inRows) {
        const QRgb p = tree->viewport()->grab().toImage().pixel(inRows);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    ListDialog dialog;
};
} // namespace

TEST_F(ListView, TheOwnerPaintsEachRowInClientCoordinatesAtTheHeightItMeasures) {
    Run([&](QTreeWidget* tree) {
        TestList& list = dialog.list;
        EXPECT_GE(list.measures, 1);
        CRect first, second;
        ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
        ASSERT_TRUE(list.GetItemRect(1, &second, LVIR_BOUNDS));
        EXPECT_EQ(first.Height(), 21) << "1 less the font's height of -20";
        EXPECT_EQ(second.top, first.bottom);
        EXPECT_EQ(first.Width(), 360) << "the bounds span the three columns";

        // Clearing first makes front() the first row of this grab and not one from an earlier
        // paint.
        list.drawn.clear();
        tree->viewport()->grab();
        ASSERT_FALSE(list.drawn.empty());
        const DRAWITEMSTRUCT& row0 = list.drawn.front();
        EXPECT_EQ(row0.CtlType, UINT(ODT_LISTVIEW));
        EXPECT_EQ(row0.CtlID, ListId);
        EXPECT_EQ(row0.itemID, 0u);
        EXPECT_EQ(row0.itemData, 100u);
        EXPECT_EQ(CRect(row0.rcItem), first);

        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_LABEL, cell));
        EXPECT_EQ(cell.left, first.left + 120);
        EXPECT_EQ(Shown(tree, InRows(tree, cell)), CellColor) << "the owner's fill lands on its cell";
        CRect zero;
        ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_LABEL, zero));
        EXPECT_EQ(Shown(tree, InRows(tree, zero)), Ground) << "the list's background colour under the rest";
        // Right and bottom are exclusive, so this is the cell's last pixel, where its vertical and
        // horizontal grid lines meet. DrawItem filled it too, so grey here means the lines came
        // later.
        EXPECT_EQ(
            Shown(tree, QPoint(cell.right - 1, cell.bottom - 1) - tree->viewport()->geometry().topLeft()),
            RGB(192, 192, 192))
            << "grid lines over the owner's drawing";

        const int asked = list.measures;
        LOGFONT lf{};
        lf.lfHeight = -30;
        CFont larger;
        larger.CreateFontIndirect(&lf);
        list.SetFont(&larger);
        QApplication::processEvents();
        EXPECT_GT(list.measures, asked) << "a new font is measured again";
        ASSERT_TRUE(list.GetItemRect(0, &first, LVIR_BOUNDS));
        EXPECT_EQ(first.Height(), 31);
        // larger is destroyed when the script ends, so the list gets the dialog's font back before
        // then.
        list.SetFont(&dialog.font);
    });
}

TEST_F(ListView, HitTestAndCellRectanglesFollowTheRowsWhenARowIsScrolledIntoView) {
    Run([&](QTreeWidget* tree) {
        TestList& list = dialog.list;
        // Scrolled sideways first, so the test can show that EnsureVisible leaves this offset
        // alone and that rectangles move left by it.
        tree->horizontalScrollBar()->setValue(30);
        CRect last;
        ASSERT_TRUE(list.GetItemRect(29, &last, LVIR_BOUNDS));
        const QRect rows = tree->viewport()->geometry();
        EXPECT_GT(last.top, rows.bottom()) << "the last row starts out of view";

        // FALSE asks for the whole row, not just a part of it, to be in view.
        ASSERT_TRUE(list.EnsureVisible(29, FALSE));
        ASSERT_TRUE(list.GetItemRect(29, &last, LVIR_BOUNDS));
        // QRect::bottom() is the last row of pixels inside, while CRect's bottom is one past it;
        // the 1 makes them comparable.
        EXPECT_LE(last.bottom, rows.bottom() + 1);
        EXPECT_GE(last.top, rows.top());
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 30) << "only the rows scroll";
        EXPECT_EQ(last.left, rows.left() - 30);

        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(29, 2, LVIR_LABEL, cell));
        // The points sit on the edges: a cell's left and top belong to it, one pixel higher is row
        // 28, and its right is already outside.
        struct Case {
            CPoint point;
            int row;
        } cases[] = {
            {cell.CenterPoint(), 29},
            {CPoint(cell.left, cell.top), 29},
            {CPoint(cell.left, cell.top - 1), 28},
            {CPoint(cell.right, cell.top), -1},            // right of the last column
            {CPoint(rows.left() + 5, rows.top() - 2), -1}, // on the header
        };
        for (const Case& c : cases) {
            EXPECT_EQ(list.HitTest(c.point), c.row) << c.point.x << "," << c.point.y;
        }
        EXPECT_FALSE(list.GetSubItemRect(29, 3, LVIR_LABEL, cell)) << "no fourth column";
        EXPECT_FALSE(list.GetItemRect(30, &cell, LVIR_BOUNDS));
    });
}

TEST_F(ListView, ScrollingTheWheelAndADividerDragTellTheList) {
    Run([&](QTreeWidget* tree) {
        TestList& list = dialog.list;
        QScrollBar* bar = tree->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // Three pixels above the bar's lower end lies the line-down arrow.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
        ASSERT_FALSE(list.scrolls.empty());
        EXPECT_EQ(list.scrolls.front().code, UINT(SB_LINEDOWN));
        EXPECT_EQ(list.scrolls.front().bar, nullptr) << "the list's own scroll bar";
        EXPECT_GT(bar->value(), 0) << "and the list scrolled";

        list.scrolls.clear();
        const int before = bar->value();
        QWidget* rows = tree->viewport();
        const QPoint at = rows->rect().center();
        // An angle of -120 is one notch towards the user, which scrolls down.
        QWheelEvent wheel(at, rows->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        ASSERT_EQ(list.wheels.size(), 1u);
        EXPECT_EQ(list.wheels.front(), -120);
        EXPECT_TRUE(list.scrolls.empty()) << "the wheel is no scroll-bar request";
        EXPECT_GT(bar->value(), before) << "the wheel took its normal course";

        QHeaderView* header = tree->header();
        QWidget* headings = header->viewport();
        // The last pixel of column 0, at 0 + 120 - 1 = 119, is close enough to the boundary to
        // grab the divider.
        const int divider = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        const int y = header->height() / 2;
        list.refuseTrack = true;
        QTest::mousePress(headings, Qt::LeftButton, {}, QPoint(divider, y));
        QTest::mouseMove(headings, QPoint(divider + 40, y));
        QTest::mouseRelease(headings, Qt::LeftButton, {}, QPoint(divider + 40, y));
        ASSERT_EQ(list.tracks, std::vector<int>{0});
        EXPECT_EQ(list.GetColumnWidth(0), 120) << "a refused drag resizes nothing";

        list.refuseTrack = false;
        // The same position still works because the refused drag left the width at 120; moving 40
        // further gives 160.
        QTest::mousePress(headings, Qt::LeftButton, {}, QPoint(divider, y));
        QTest::mouseMove(headings, QPoint(divider + 40, y));
        QTest::mouseRelease(headings, Qt::LeftButton, {}, QPoint(divider + 40, y));
        EXPECT_EQ(list.tracks, (std::vector<int>{0, 0}));
        EXPECT_EQ(list.GetColumnWidth(0), 160);

        // The position is read after the resize: 160 + 50 = 210, well away from the dividers at
        // 160 and 280.
        QTest::mouseClick(headings, Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 50, y));
        EXPECT_EQ(list.tracks.size(), 2u) << "a press inside a heading starts no drag";
    });
}

TEST_F(ListView, ARowClickReachesTheListAndSelectsOnlyThroughItsDefault) {
    Run([&](QTreeWidget* tree) {
        TestList& list = dialog.list;
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(2, 1, LVIR_LABEL, cell));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, InRows(tree, cell));
        // The click was sent in viewport coordinates. Had the header's height not been added back
        // before the handler, HitTest would have found a different row.
        ASSERT_EQ(list.clicks, std::vector<int>{2}) << "in client coordinates";
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1) << "a handler that keeps the press: no selection";

        list.clicksSelect = true;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, InRows(tree, cell));
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    });
}
