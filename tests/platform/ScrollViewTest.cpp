// The scroll view's own bars, driven by real Qt mouse events on them: which bars show, the client
// area they leave, the requests they send and the pixels every scroll moves.

#include "platform/gdi/DC.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"
#include "support/PaintedArea.h"
#include "support/ScrollBarParts.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {
// Each 4 x 4 block of the total area has a colour of its own, so a probe tells which logical point
// a client pixel shows.
QRgb PatternAt(int x, int y) {
    return qRgb((x / 4) % 256, (y / 4) % 256, 90);
}

class PatternView : public CScrollView {
public:
    void OnDraw(CDC* dc) override {
        ++paints;
        dc->GetClipBox(&paintBox);
        const CPoint origin = dc->GetViewportOrg();
        CRect client;
        GetClientRect(&client);
        client.OffsetRect(-origin.x, -origin.y);
        for (int y = client.top / 4 * 4; y < client.bottom; y += 4) {
            for (int x = client.left / 4 * 4; x < client.right; x += 4) {
                const QRgb c = PatternAt(x, y);
                dc->FillSolidRect(x, y, 4, 4, RGB(qRed(c), qGreen(c), qBlue(c)));
            }
        }
    }
    // The last WM_SIZE delivered: bars that come or go send one of their own from within.
    void OnSize(UINT type, int cx, int cy) override {
        sized = CSize(cx, cy);
        CScrollView::OnSize(type, cx, cy);
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override {
        codes.push_back(code);
        CScrollView::OnHScroll(code, pos, bar);
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override {
        codes.push_back(code);
        CScrollView::OnVScroll(code, pos, bar);
    }
    int paints = 0;
    CRect paintBox; // logical, of the last paint
    CSize sized;
    std::vector<UINT> codes;
};

QScrollBar* Bar(CWnd* wnd, Qt::Orientation orientation) {
    for (QScrollBar* bar : wnd->GetWidget()->findChildren<QScrollBar*>()) {
        if (bar->orientation() == orientation && !bar->isHidden()) {
            return bar;
        }
    }
    return nullptr;
}

QRect Part(QScrollBar* bar, QStyle::SubControl part) {
    return ScrollBarPart(bar, part);
}

class ScrollView : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        view = new PatternView; // a view deletes itself when its window goes
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        AfxPumpMessages();
    }
    void TearDown() override {
        view->DestroyWindow();
        AfxPumpMessages();
    }
    CRect Client() const {
        CRect client;
        view->GetClientRect(&client);
        return client;
    }
    // Every probed client pixel shows the pattern at itself plus the scroll position, but those of
    // `except` (client coordinates).
    void ExpectPatternAtScroll(const char* when, const QRect& except = QRect()) {
        const QImage screen = view->GetSurface()->copy();
        const CPoint at = view->GetScrollPosition();
        const CRect client = Client();
        ASSERT_EQ(screen.size(), QSize(client.Width(), client.Height())) << when;
        int wrong = 0;
        for (int y = 0; y < client.Height(); y += 3) {
            for (int x = 0; x < client.Width(); x += 3) {
                if (!except.contains(x, y)) {
                    wrong += (screen.pixel(x, y) & 0xFFFFFF) != (PatternAt(x + at.x, y + at.y) & 0xFFFFFF);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << when << " at " << at.x << ", " << at.y;
    }
    PatternView* view = nullptr;
};
} // namespace

TEST_F(ScrollView, BarsShowWhileTheTotalExceedsTheClientAndTakeTheirThickness) {
    const int t = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(t, 0);
    ASSERT_EQ(GetSystemMetrics(SM_CYHSCROLL), t);
    struct Case {
        SIZE total;
        bool horizontal, vertical;
    } cases[] = {
        {{280, 180}, false, false}, {{300, 200}, false, false}, // exactly the window: no bar
        {{600, 150}, true, false},  {{250, 500}, false, true},
        {{299, 500}, true, true}, // the vertical bar leaves too little width
        {{600, 195}, true, true}, // the horizontal bar leaves too little height
        {{600, 600}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total.cx << " x " << c.total.cy);
        view->SetScrollSizes(MM_TEXT, c.total);
        AfxPumpMessages();
        QScrollBar* h = Bar(view, Qt::Horizontal);
        QScrollBar* v = Bar(view, Qt::Vertical);
        EXPECT_EQ(h != nullptr, c.horizontal);
        EXPECT_EQ(v != nullptr, c.vertical);
        const CRect client = Client();
        EXPECT_EQ(client.Width(), 300 - (c.vertical ? t : 0));
        EXPECT_EQ(client.Height(), 200 - (c.horizontal ? t : 0));
        EXPECT_EQ(view->sized, CSize(client.Width(), client.Height())) << "WM_SIZE tells the client size";
        if (h) {
            EXPECT_EQ(h->geometry(), QRect(0, client.Height(), client.Width(), t));
            EXPECT_EQ(view->GetScrollLimit(SB_HORZ), c.total.cx - client.Width());
        }
        if (v) {
            EXPECT_EQ(v->geometry(), QRect(client.Width(), 0, t, client.Height()));
            EXPECT_EQ(view->GetScrollLimit(SB_VERT), c.total.cy - client.Height());
        }
        ExpectPatternAtScroll("after the sizes");
    }

    // Scrolled to the far corner, then the window grows until the total fits: the bars go, the
    // position returns to the start and the whole window is client area again.
    view->ScrollToPosition(CPoint(10000, 10000));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(600 - 300 + t, 600 - 200 + t));
    view->MoveWindow(0, 0, 650, 620);
    AfxPumpMessages();
    EXPECT_EQ(Bar(view, Qt::Horizontal), nullptr);
    EXPECT_EQ(Bar(view, Qt::Vertical), nullptr);
    EXPECT_EQ(Client(), CRect(0, 0, 650, 620));
    EXPECT_EQ(view->sized, CSize(650, 620));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    ExpectPatternAtScroll("after the window grew");
}

TEST_F(ScrollView, ArrowsGrooveThumbAndWheelMoveThePixelsAndPaintOnlyTheUncoveredStrip) {
    view->SetScrollSizes(MM_TEXT, CSize(800, 600)); // page a tenth (80, 60), line a tenth of that
    AfxPumpMessages();
    QScrollBar* h = Bar(view, Qt::Horizontal);
    QScrollBar* v = Bar(view, Qt::Vertical);
    ASSERT_TRUE(h && v);
    const CRect client = Client();

    struct Step {
        const char* what;
        QScrollBar* bar;
        QStyle::SubControl part;
        UINT code;
        CPoint expected;
    } steps[] = {
        {"right arrow", h, QStyle::SC_ScrollBarAddLine, SB_LINEDOWN, {8, 0}},
        {"groove right of the thumb", h, QStyle::SC_ScrollBarAddPage, SB_PAGEDOWN, {88, 0}},
        {"down arrow", v, QStyle::SC_ScrollBarAddLine, SB_LINEDOWN, {88, 6}},
        {"left arrow", h, QStyle::SC_ScrollBarSubLine, SB_LINEUP, {80, 6}},
        {"groove above the thumb", v, QStyle::SC_ScrollBarSubPage, SB_PAGEUP, {80, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A mark drawn straight onto the window: the scroll carries it along with the drawing.
        {
            CClientDC dc(view);
            dc.FillSolidRect(100, 60, 30, 30, RGB(0, 0, 0));
        }
        AfxPumpMessages();
        view->codes.clear();
        const int paints = view->paints;
        const CPoint before = view->GetScrollPosition();
        const QRect part = Part(s.bar, s.part);
        ASSERT_FALSE(part.isEmpty());
        PaintedArea painted(view->GetWidget());
        QTest::mousePress(s.bar, Qt::LeftButton, {}, part.center());
        EXPECT_EQ(view->paints, paints + 1) << "painted at once, before the next input";
        QTest::mouseRelease(s.bar, Qt::LeftButton, {}, part.center());
        AfxPumpMessages();
        ASSERT_EQ(view->codes.size(), 2u);
        EXPECT_EQ(view->codes[0], s.code);
        EXPECT_EQ(view->codes[1], UINT(SB_ENDSCROLL));
        EXPECT_EQ(view->GetScrollPosition(), s.expected);
        EXPECT_EQ(h->value(), s.expected.x) << "the thumb shows the position";
        EXPECT_EQ(v->value(), s.expected.y);

        // The paint drew the uncovered strip alone, and the screen repainted no more than it.
        const CSize by(s.expected.x - before.x, s.expected.y - before.y);
        CRect strip = client;
        if (by.cx > 0) {
            strip.left = client.right - by.cx;
        } else if (by.cx < 0) {
            strip.right = -by.cx;
        } else if (by.cy > 0) {
            strip.top = client.bottom - by.cy;
        } else {
            strip.bottom = -by.cy;
        }
        strip.OffsetRect(s.expected.x, s.expected.y);
        EXPECT_EQ(view->paintBox, strip);
        EXPECT_EQ(painted.pixels, static_cast<long>(strip.Width()) * strip.Height());

        const QRect mark = QRect(100, 60, 30, 30).translated(-by.cx, -by.cy);
        const QImage screen = view->GetSurface()->copy();
        EXPECT_EQ(screen.pixel(mark.center()) & 0xFFFFFF, 0u) << "the mark moved with the pixels";
        ExpectPatternAtScroll(s.what, mark);
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }

    // At the start the left arrow changes nothing and paints nothing.
    view->ScrollToPosition(CPoint(0, 0));
    const int paints = view->paints;
    QTest::mouseClick(h, Qt::LeftButton, {}, Part(h, QStyle::SC_ScrollBarSubLine).center());
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(view->paints, paints);

    // The thumb dragged to the right: the view follows every step of the drag.
    view->codes.clear();
    const QPoint grip = Part(h, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(h, Qt::LeftButton, {}, grip);
    QTest::mouseMove(h, grip + QPoint(20, 0));
    const int halfway = view->GetScrollPosition().x;
    EXPECT_GT(halfway, 0);
    ExpectPatternAtScroll("halfway through the drag");
    EXPECT_LT(view->paintBox.Width(), client.Width()) << "a strip, not the client";
    QTest::mouseMove(h, grip + QPoint(40, 0));
    QTest::mouseRelease(h, Qt::LeftButton, {}, grip + QPoint(40, 0));
    const int dragged = view->GetScrollPosition().x;
    EXPECT_GT(dragged, halfway);
    EXPECT_EQ(h->value(), dragged);
    ASSERT_GE(view->codes.size(), 4u);
    EXPECT_EQ(view->codes.front(), UINT(SB_THUMBTRACK));
    EXPECT_EQ(view->codes[view->codes.size() - 2], UINT(SB_THUMBPOSITION));
    EXPECT_EQ(view->codes.back(), UINT(SB_ENDSCROLL));
    ExpectPatternAtScroll("after the drag");

    // The wheel over a bar belongs to the window, which scrolls three lines down a notch.
    const QPoint over = h->rect().center();
    QWheelEvent wheel(QPointF(over), QPointF(h->mapToGlobal(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h, &wheel);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(dragged, 18));
}

TEST_F(ScrollView, PositionsSetWithoutRedrawWaitForThePaintAndScrollsToAPositionPaintAtOnce) {
    view->SetScrollSizes(MM_TEXT, CSize(800, 600));
    AfxPumpMessages();
    const int limitX = view->GetScrollLimit(SB_HORZ), limitY = view->GetScrollLimit(SB_VERT);
    ASSERT_GT(limitX, 0);

    // The bar's position alone: nothing is painted until the window paints for another reason.
    int paints = view->paints;
    EXPECT_EQ(view->SetScrollPos(SB_HORZ, 50, FALSE), 0);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 50);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(50, 0));
    EXPECT_EQ(Bar(view, Qt::Horizontal)->value(), 50);
    AfxPumpMessages();
    EXPECT_EQ(view->paints, paints);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    ExpectPatternAtScroll("after the next paint");
    EXPECT_EQ(view->SetScrollPos(SB_VERT, 100000, TRUE), 0);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), limitY) << "kept within the range";

    // A printing DC is not shifted by the scroll.
    for (BOOL printing : {FALSE, TRUE}) {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.m_bPrinting = printing;
        view->OnPrepareDC(&dc);
        EXPECT_EQ(dc.GetViewportOrg(), printing ? CPoint(0, 0) : CPoint(-50, -limitY)) << printing;
    }

    // A scroll to a position paints at once, kept within the range.
    struct Case {
        CPoint asked, shown;
    } cases[] = {{{30, 20}, {30, 20}}, {{-5, 40}, {0, 40}}, {{100000, -1}, {limitX, 0}}};
    for (const Case& c : cases) {
        paints = view->paints;
        view->ScrollToPosition(c.asked);
        EXPECT_EQ(view->GetScrollPosition(), c.shown);
        EXPECT_EQ(view->paints, paints + 1);
        ExpectPatternAtScroll("after a scroll to a position");
    }
}
