// The view's units, its page laid out in client pixels, the zoom and the pan.

#include "app/shell/MainFrm.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/wnd/SystemServices.h"

#include <algorithm>
#include <cmath>

namespace {
struct PaperSize {
    SHORT code;
    int width, height; // tenths of a millimetre, portrait
};
constexpr PaperSize PaperSizes[] = {
    {0, 8410, 11890}, {1, 5940, 8410},  {66, 4200, 5940}, {8, 2970, 4200},
    {9, 2100, 2970},  {11, 1480, 2100}, {12, 2500, 3540}, {13, 1820, 2570},
    {29, 3240, 4580}, {30, 2290, 3240}, {28, 1620, 2290}, {31, 1140, 1620},
};
constexpr PaperSize A4Paper{9, 2100, 2970};

constexpr float UnitFactors[6] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 10000000.0f};
constexpr const char* UnitNames[6] = {"px", "mm", "cm", "dm", "m", "km"};

void MoveRect(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}
} // namespace

void CvelmoraView::ResetScaleUnits() {
    ScaleUnits.unitKind = 1;
    ScaleUnits.originX = ScaleUnits.originY = 0;
    ScaleUnits.scaleX = ScaleUnits.scaleY = 1;
}

void CvelmoraView::UpdateUnitFactors() {
    if (ScaleUnits.unitKind > 5) {
        return;
    }
    const float unit = UnitFactors[ScaleUnits.unitKind];
    ScaleUnits.factorX = unit / ScaleUnits.scaleX;
    ScaleUnits.factorY = unit / ScaleUnits.scaleY;
    ScaleUnits.unitName = UnitNames[ScaleUnits.unitKind];
}

void CvelmoraView::FormatCoordinates(float x, float y, int label) {
    if (State.snapKind >= 1 && State.snapKind <= 4) {
        x = State.snapPoint.x;
        y = State.snapPoint.y;
    }
    ShownPoint[0] = x;
    ShownPoint[1] = y;
    const ScaleUnitsRecord& u = ScaleUnits;
    if (u.unitKind == 0) {
        CoordTextX.Format("%ld %s", static_cast<long>(TruncateToInt(u.originX + x / u.factorX)),
                          static_cast<const char*>(u.unitName));
        CoordTextY.Format("%ld %s", static_cast<long>(TruncateToInt(u.originY + y / u.factorY)),
                          static_cast<const char*>(u.unitName));
        return;
    }
    const double X = x * PageGeometry.tenthsMmPerPixelX / u.factorX + u.originX;
    const double Y = y * PageGeometry.tenthsMmPerPixelY / u.factorY + u.originY;
    static constexpr const char* labelFormats[6] = {"",        "%.0f %s", "%.1f %s",
                                                    "%.2f %s", "%.3f %s", "%.5f %s"};
    static constexpr const char* barFormats[6] = {"", "%.1f %s", "%.2f %s", "%.2f %s", "%.3f %s", "%.5f %s"};
    const UINT kind = u.unitKind < 5 ? u.unitKind : 5;
    const char* format = (label ? labelFormats : barFormats)[kind];
    CoordTextX.Format(format, X, static_cast<const char*>(u.unitName));
    CoordTextY.Format(format, Y, static_cast<const char*>(u.unitName));
}

void CvelmoraView::UpdateGridCounts() {
    ScaleUnits.gridStepX = ScaleUnits.gridStepY = 50.0f;
    const RECT& r = PageGeometry.printableRect;
    auto count = [](float length) {
        const int whole = TruncateToInt(length);
        return whole / 50 + (whole % 50 > 0 ? 1 : 0);
    };
    ScaleUnits.gridCounts[0] = count(static_cast<float>((r.bottom - r.top) * PageGeometry.tenthsMmPerPixelY));
    ScaleUnits.gridCounts[1] = count(static_cast<float>((r.right - r.left) * PageGeometry.tenthsMmPerPixelX));
}

// The page and the printable area at the zoom, before the 20-pixel desk border and the centring.
static void PlacePage(PageGeometryRecord& g) {
    const double tx = g.tenthsMmPerPixelX, ty = g.tenthsMmPerPixelY, zoom = g.zoom;
    const RECT& mm = g.printableRectMm;
    // However wide the margins, at least one pixel of the page stays printable.
    const int pw = std::max(1, TruncateToInt((double(mm.right) - mm.left) / tx + 0.5));
    const int ph = std::max(1, TruncateToInt((double(mm.bottom) - mm.top) / ty + 0.5));
    g.printableRect = RECT{0, 0, pw, ph};
    g.pageRect = RECT{0, 0, TruncateToInt(pw * zoom), TruncateToInt(ph * zoom)};
    const float dx = static_cast<float>(zoom * g.margins.left / tx + 0.5);
    const float dy = static_cast<float>(zoom * g.margins.top / ty + 0.5);
    g.pageRect.right += TruncateToInt(static_cast<float>(g.margins.right * zoom / tx + 0.5) + dx);
    g.pageRect.bottom += TruncateToInt(static_cast<float>(g.margins.bottom * zoom / ty + 0.5) + dy);
    MoveRect(g.printableRect, TruncateToInt(dx), TruncateToInt(dy));
}

void CvelmoraView::LayoutPage() {
    PageGeometryRecord& g = PageGeometry;
    // A paper code this program does not know (a foreign file) is laid out as A4; the stream
    // keeps its own code.
    PaperSize paper = A4Paper;
    for (const PaperSize& p : PaperSizes) {
        if (p.code == g.paper) {
            paper = p;
        }
    }
    int width = paper.width, height = paper.height;
    if (g.orientation != 1) {
        std::swap(width, height);
    }
    g.paperRect = RECT{0, 0, width, height};
    // Margins of a damaged file can lie anywhere in their range: the edges saturate.
    g.printableRectMm = RECT{g.margins.left, g.margins.top, TruncateToInt(double(width) - g.margins.right),
                             TruncateToInt(double(height) - g.margins.bottom)};
    PlacePage(g);
    const int w = g.pageRect.right - g.pageRect.left + 40, h = g.pageRect.bottom - g.pageRect.top + 40;
    if (w >= 0 && h >= 0) {
        // Bars that come or go resize the client area; the centring below follows, so the size
        // handler must not recentre a page that is half laid out.
        const UINT relayout = RelayoutInProgress;
        RelayoutInProgress = 1;
        SetScrollSizes(MM_TEXT, CSize(w, h));
        RelayoutInProgress = relayout;
    }
    MoveRect(g.pageRect, 20, 20);
    MoveRect(g.printableRect, 20, 20);
    CRect client;
    GetClientRect(&client);
    CentringOffset.x = std::max(0, (client.Width() - w) / 2);
    CentringOffset.y = std::max(0, (client.Height() - h) / 2);
    MoveRect(g.pageRect, CentringOffset.x, CentringOffset.y);
    MoveRect(g.printableRect, CentringOffset.x, CentringOffset.y);
    UpdateGridCounts();
    FrameInset = g.frame == 1 ? static_cast<int>(60.0 * 0.05 / g.tenthsMmPerPixelX) : 0;
}

void CvelmoraView::UpdateScrollLayout() {
    PageGeometryRecord& g = PageGeometry;
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL), barWidth = GetSystemMetrics(SM_CXVSCROLL);
    CRect client;
    GetClientRect(&client);
    int cw = client.Width(), ch = client.Height();
    const int oldW = g.pageRect.right - g.pageRect.left + 40, oldH = g.pageRect.bottom - g.pageRect.top + 40;
    // The overflows are the ranges the bars show now, so that a position keeps its share of the
    // range; measured against the client without bars, each zoom would shift the view by a bar's
    // thickness.
    const float oldOverX = static_cast<float>(oldW - cw), oldOverY = static_cast<float>(oldH - ch);
    // Both tests against the client as it stands: each tells whether that bar is shown.
    const bool shownX = oldW > cw, shownY = oldH > ch;
    if (shownX) {
        ch += barHeight;
    }
    if (shownY) {
        cw += barWidth;
    }

    PlacePage(g);
    MoveRect(g.pageRect, 20, 20);
    MoveRect(g.printableRect, 20, 20);
    const int w = g.pageRect.right - g.pageRect.left + 40, h = g.pageRect.bottom - g.pageRect.top + 40;
    bool needX = false, needY = false;
    for (int pass = 0; pass < 2; ++pass) {
        if (!needX && cw < w) {
            needX = true;
            ch -= barHeight;
        }
        if (!needY && ch < h) {
            needY = true;
            cw -= barWidth;
        }
    }
    CentringOffset.x = std::max(0, (cw - w) / 2);
    CentringOffset.y = std::max(0, (ch - h) / 2);
    MoveRect(g.pageRect, CentringOffset.x, CentringOffset.y);
    MoveRect(g.printableRect, CentringOffset.x, CentringOffset.y);

    // Positions are set without a redraw: the caller repaints once the layout is done.
    const float newOverX = static_cast<float>(w - cw), newOverY = static_cast<float>(h - ch);
    const CPoint position = GetScrollPosition();
    auto keep = [](float oldOver, float newOver, int oldPosition) {
        return oldOver > 0 && newOver > 0 ? static_cast<int>(newOver * std::abs(oldPosition) / oldOver) : 0;
    };
    const bool shrunkX = ViewportOrigin.x < 0 && oldOverX > newOverX;
    const bool shrunkY = ViewportOrigin.y < 0 && oldOverY > newOverY;
    if (shrunkX) {
        SetScrollPos(SB_HORZ, keep(oldOverX, newOverX, position.x), FALSE);
    }
    if (shrunkY) {
        SetScrollPos(SB_VERT, keep(oldOverY, newOverY, position.y), FALSE);
    }
    if (w >= 0 && h >= 0) {
        SetScrollSizes(MM_TEXT, CSize(w, h));
    }
    auto place = [](float oldOver, float newOver, int oldPosition) {
        if (newOver <= 0) {
            return 0;
        }
        if (oldOver <= 0) {
            return static_cast<int>(newOver / 2);
        }
        return static_cast<int>(newOver * std::abs(oldPosition) / oldOver);
    };
    if (needX && !shrunkX) {
        SetScrollPos(SB_HORZ, place(oldOverX, newOverX, position.x), FALSE);
    }
    if (needY && !shrunkY) {
        SetScrollPos(SB_VERT, place(oldOverY, newOverY, position.y), FALSE);
    }
    // A direction without a bar stands at 0 (the scroll sizes saw to it).
    const CPoint shown = GetScrollPosition();
    ViewportOrigin = CPoint(-shown.x, -shown.y);
}

void CvelmoraView::OnSize(UINT type, int cx, int cy) {
    CScrollView::OnSize(type, cx, cy);
    if (RelayoutInProgress == 1 || !StoreFile) {
        return;
    }
    PageGeometryRecord& g = PageGeometry;
    MoveRect(g.pageRect, -CentringOffset.x, -CentringOffset.y);
    MoveRect(g.printableRect, -CentringOffset.x, -CentringOffset.y);
    CRect client;
    GetClientRect(&client);
    const int w = g.pageRect.right - g.pageRect.left + 40, h = g.pageRect.bottom - g.pageRect.top + 40;
    CentringOffset.x = std::max(0, (client.Width() - w) / 2);
    CentringOffset.y = std::max(0, (client.Height() - h) / 2);
    MoveRect(g.pageRect, CentringOffset.x, CentringOffset.y);
    MoveRect(g.printableRect, CentringOffset.x, CentringOffset.y);
    const CPoint shown = GetScrollPosition();
    ViewportOrigin = CPoint(-shown.x, -shown.y);
}

void CvelmoraView::DocumentPoint(CPoint client, float* out) const {
    const RECT& r = PageGeometry.printableRect;
    out[0] = static_cast<float>((client.x - r.left - ViewportOrigin.x) / PageGeometry.zoom);
    out[1] = static_cast<float>((client.y - r.top - ViewportOrigin.y) / PageGeometry.zoom);
}

void CvelmoraView::FollowCursorAfterRelayout(CPoint client) {
    DocumentPoint(client, CursorPoint);
    LastPoint[0] = CursorPoint[0];
    LastPoint[1] = CursorPoint[1];
    if (GetKeyState(VK_SHIFT) < 0) {
        LastPoint[0] = State.axisLockPoint.x;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        LastPoint[1] = State.axisLockPoint.y;
    }
}

BOOL CvelmoraView::OnMouseWheel(UINT, short delta, CPoint point) {
    if (PanState == 2) {
        PanState = 0;
        return TRUE;
    }
    if (PanState == 1 || !StoreFile) {
        return TRUE;
    }
    if (GridOn && LabelShown) {
        DrawCoordinateLabel(CursorPoint[0], CursorPoint[1]);
        LabelShown = 0;
    }
    PageGeometryRecord& g = PageGeometry;
    const float e = static_cast<float>(delta / 1200.0);
    if (e < 0 && g.zoom <= 0.01) {
        ShowPaneText(0, GbkFromUtf8("已无法进一步缩小."));
        return TRUE;
    }
    if (e >= 0) {
        const double height = g.pageRect.bottom - g.pageRect.top, width = g.pageRect.right - g.pageRect.left;
        if ((1 + e) * height > 7000 || (1 + e) * width > 7000) {
            ShowPaneText(0, GbkFromUtf8("已无法进一步放大."));
            return TRUE;
        }
    }
    g.zoom = std::max(0.01, g.zoom + e * g.zoom);
    ZoomText.Format(GbkFromUtf8("缩放 %.2f"), g.zoom);
    ShowPaneText(7, ZoomText);
    RelayoutInProgress = 1;
    UpdateScrollLayout();
    ScreenToClient(&point);
    FollowCursorAfterRelayout(point);
    RelayoutInProgress = 0;
    Invalidate(FALSE);
    UpdateWindow();
    return TRUE;
}

void CvelmoraView::OnMButtonDblClk(UINT, CPoint point) {
    if (!StoreFile) {
        return;
    }
    PageGeometry.zoom = 1.0;
    ZoomText.Format(GbkFromUtf8("缩放 %.2f"), PageGeometry.zoom);
    ShowPaneText(7, ZoomText);
    RelayoutInProgress = 1;
    UpdateScrollLayout();
    FollowCursorAfterRelayout(point);
    RelayoutInProgress = 0;
    Invalidate(FALSE);
    UpdateWindow();
}

void CvelmoraView::OnMButtonDown(UINT, CPoint point) {
    if (GridOn && LabelShown) {
        DrawCoordinateLabel(CursorPoint[0], CursorPoint[1]);
        LabelShown = 0;
    }
    PanState = 1;
    PanStart = point;
}

void CvelmoraView::OnMButtonUp(UINT, CPoint point) {
    if (PanState != 1) {
        return;
    }
    PanState = 2;
    const PageGeometryRecord& g = PageGeometry;
    CRect client;
    GetClientRect(&client);
    const int overX = g.pageRect.right - g.pageRect.left + 40 - client.Width();
    const int overY = g.pageRect.bottom - g.pageRect.top + 40 - client.Height();
    CPoint position = GetScrollPosition();
    bool moved = false;
    const int dragX = PanStart.x - point.x, dragY = PanStart.y - point.y;
    if (overX > 0 && dragX != 0) {
        position.x = std::clamp(dragX + position.x, 0, overX);
        moved = true;
    }
    if (overY > 0 && dragY != 0) {
        position.y = std::clamp(dragY + position.y, 0, overY);
        moved = true;
    }
    if (!moved) {
        return;
    }
    const CPoint before = GetScrollPosition();
    SetScrollPos(SB_HORZ, position.x, TRUE);
    SetScrollPos(SB_VERT, position.y, TRUE);
    const CPoint shown = GetScrollPosition();
    RelayoutInProgress = 1;
    if (shown != before && StoreFile) {
        // As the bars and the wheel scroll: the pixels that stay in view move, the feedback's with
        // them, and the paint of the uncovered strips takes it off where they went and shows it
        // again at the release point.
        FeedbackMoved = true;
        FollowInPaint = point;
        ScrollWindowEx(before.x - shown.x, before.y - shown.y, nullptr, nullptr, nullptr, nullptr,
                       SW_INVALIDATE);
        UpdateWindow();
        ViewportOrigin = CPoint(-shown.x, -shown.y);
        if (FollowInPaint) {
            FollowInPaint.reset();
            HideFeedback();
            FollowCursorAfterRelayout(point);
            ShowFeedback();
        }
    } else {
        ViewportOrigin = CPoint(-shown.x, -shown.y);
        FollowCursorAfterRelayout(point);
        Invalidate(FALSE);
        UpdateWindow();
    }
    RelayoutInProgress = 0;
}
