// The view's paint: desk, page, shadow and grid around the engine's rendering of the drawing,
// with the engine's XOR feedback and the coordinate label taken off before and put back after.

#include "app/shell/velmoraView.h"
#include "platform/gdi/DC.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
constexpr COLORREF DeskColor = RGB(200, 200, 200);
constexpr COLORREF PageColor = RGB(204, 232, 207);

void FillStrip(CDC* dc, int left, int top, int right, int bottom, COLORREF color) {
    if (right > left && bottom > top) {
        dc->FillSolidRect(left, top, right - left, bottom - top, color);
    }
}

void Outline(CDC* dc, const RECT& r) {
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.left, r.top);
}

// The grid lines [first, second) of `count`, `spacing` pixels apart from 0, that can fall into
// [from, to); all of them when the spacing is no usable number.
std::pair<int, int> GridLinesShown(int count, double spacing, int from, int to) {
    count = std::max(count, 0);
    if (!(spacing > 0) || !std::isfinite(spacing)) {
        return {0, count};
    }
    auto line = [&](double at) { return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(count))); };
    return {line(std::floor(from / spacing) - 1), line(std::ceil(to / spacing) + 1)};
}
} // namespace

void CvelmoraView::DrawOutlines(CDC* dc, const RECT& z) {
    CPen* oldPen = dc->SelectObject(PageGeometry.frame == 1 ? &FramePen : &GuidePen);
    Outline(dc, z);
    if (DrawingBoard) {
        dc->SelectObject(&GuidePen);
        Outline(dc, PageGeometry.pageRect);
    }
    dc->SelectObject(oldPen);
}

BOOL CvelmoraView::OnEraseBkgnd(CDC*) {
    return TRUE;
}

CDC* CvelmoraView::FeedbackDC(bool transparent) {
    CDC* dc = GetDC();
    dc->SetROP2(R2_XORPEN);
    dc->SelectObject(&FeedbackPen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->SetViewportOrg(ViewportOrigin.x, ViewportOrigin.y);
    if (transparent) {
        dc->SetBkMode(TRANSPARENT);
    }
    return dc;
}

void CvelmoraView::ReleaseFeedbackDC(CDC* dc) {
    ReleaseDC(dc);
}

void CvelmoraView::DrawRubberBand() {
    if (!StoreFile) {
        return;
    }
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    zp7118(LastPoint[0], LastPoint[1], g.printableRect.left, g.printableRect.top, g.zoom, g.tenthsMmPerPixelX,
           g.tenthsMmPerPixelY, dc, StoreFile, &State);
    ReleaseFeedbackDC(dc);
}

void CvelmoraView::DrawCoordinateLabel(float x, float y) {
    CDC* dc = GetDC();
    dc->SetROP2(R2_XORPEN);
    dc->SelectStockObject(NULL_BRUSH);
    dc->SetBkMode(TRANSPARENT);
    dc->SetViewportOrg(ViewportOrigin.x, ViewportOrigin.y);
    dc->SelectObject(&LabelPen);
    if (LabelFont.GetSafeHandle()) {
        dc->SelectObject(&LabelFont);
    }
    const PageGeometryRecord& g = PageGeometry;
    const int tx = static_cast<int>(x * g.zoom + g.printableRect.left - ViewportOrigin.x + 32.0);
    const int ty = static_cast<int>(y * g.zoom + g.printableRect.top - ViewportOrigin.y + 6.0);
    dc->BeginPath();
    dc->TextOut(tx, ty, LabelText);
    dc->EndPath();
    CRgn region;
    if (region.CreateFromPath(dc)) {
        const int bytes = region.GetRegionData(nullptr, 0);
        if (bytes > static_cast<int>(sizeof(RGNDATAHEADER))) {
            std::vector<BYTE> data(static_cast<size_t>(bytes));
            auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
            region.GetRegionData(rgn, bytes);
            const auto* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
            for (DWORD i = 0; i < rgn->rdh.nCount; ++i) {
                // Each row of each rectangle once, so that a second drawing takes it all off.
                for (int row = rects[i].top; row < rects[i].bottom; ++row) {
                    dc->MoveTo(rects[i].left, row);
                    dc->LineTo(rects[i].right, row);
                }
            }
        }
    }
    ReleaseDC(dc);
}

BOOL CvelmoraView::OnScrollBy(CSize size, BOOL doScroll) {
    // The scroll moves the feedback's pixels with the drawing's; the paint of the uncovered strip
    // takes it off where they went and shows it again where it belongs.
    const bool wasMoved = FeedbackMoved;
    FeedbackMoved = FeedbackMoved || doScroll;
    const BOOL moved = CScrollView::OnScrollBy(size, doScroll);
    if (!moved) {
        FeedbackMoved = wasMoved;
    }
    return moved;
}

void CvelmoraView::OnDraw(CDC* dc) {
    if (!GetDocument() || !StoreFile) {
        return;
    }
    if (dc->IsPrinting()) {
        DrawPrintPage(dc);
        return;
    }
    CFont* oldFont = ViewFont.GetSafeHandle() ? dc->SelectObject(&ViewFont) : nullptr;
    PreviousViewportOrigin = ViewportOrigin;
    ViewportOrigin = dc->GetViewportOrg();
    const PageGeometryRecord& g = PageGeometry;
    CRect client;
    GetClientRect(&client);
    client.OffsetRect(-ViewportOrigin.x, -ViewportOrigin.y);
    const RECT& pr = g.printableRect;
    const CRect z(pr.left, pr.top, pr.left + static_cast<int>((pr.right - pr.left) * g.zoom),
                  pr.top + static_cast<int>((pr.bottom - pr.top) * g.zoom));

    // The feedback was drawn at the previous scroll position: take it off there, or where a scroll
    // moved its pixels (what that leaves in the uncovered strip, the paint covers).
    const bool feedbackMoved = FeedbackMoved;
    FeedbackMoved = false;
    {
        const CPoint now = ViewportOrigin;
        ViewportOrigin = feedbackMoved ? now : PreviousViewportOrigin;
        DrawRubberBand();
        if (GridOn && LabelShown) {
            DrawCoordinateLabel(CursorPoint[0], CursorPoint[1]);
            LabelShown = 0;
        }
        ViewportOrigin = now;
    }
    State.snapKind = 0;
    State.snapStatus = 0;
    for (float* p : {LastPoint, CursorPoint}) {
        p[0] = static_cast<float>((p[0] * g.zoom + PreviousViewportOrigin.x - ViewportOrigin.x) / g.zoom);
        p[1] = static_cast<float>((p[1] * g.zoom + PreviousViewportOrigin.y - ViewportOrigin.y) / g.zoom);
    }
    if (FollowInPaint) {
        FollowCursorAfterRelayout(*FollowInPaint);
        FollowInPaint.reset();
    }

    // What this paint must draw, when less than the client area.
    CRect clipBox;
    const CRect* paintBox = nullptr;
    if (dc->GetClipBox(&clipBox) != ERROR && !(clipBox == client)) {
        paintBox = &clipBox;
    }
    dc->SetBkMode(TRANSPARENT);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc)) {
        return;
    }
    memory.SetGraphicsMode(GM_ADVANCED);
    CBitmap bitmap;
    CRect r, shown;
    CSize area; // of the bitmap
    const CRect& page = g.pageRect;
    if (!DrawingBoard) {
        FillStrip(dc, client.left, client.top, page.left, client.bottom, DeskColor);
        FillStrip(dc, page.right, client.top, client.right, client.bottom, DeskColor);
        FillStrip(dc, client.left, page.bottom, client.right, client.bottom, DeskColor);
        FillStrip(dc, client.left, client.top, client.right, page.top, DeskColor);
        // The strips stop FrameInset short of the outline; the frame's pen, at least twice as wide,
        // covers that gap on each side (an even width has its extra pixel above and left, as GDI
        // puts it), so that no pixel of the page keeps what an earlier paint left there.
        FillStrip(dc, page.left, page.top, z.left - FrameInset, page.bottom, PageColor);
        FillStrip(dc, z.right + FrameInset, page.top, page.right, page.bottom, PageColor);
        FillStrip(dc, page.left, z.bottom + FrameInset, page.right, page.bottom, PageColor);
        FillStrip(dc, page.left, page.top, page.right, z.top - FrameInset, PageColor);
        CPen* oldPen = dc->SelectObject(&ShadowPens[0]);
        CRect ring = page;
        for (int i = 0; i < 9; ++i) {
            ring.InflateRect(1, 1);
            dc->SelectObject(&ShadowPens[i]);
            if (i < 4) {
                dc->MoveTo(ring.left, ring.top);
                dc->LineTo(ring.left, ring.bottom);
                dc->LineTo(ring.right, ring.bottom);
                dc->LineTo(ring.right, ring.top);
                dc->LineTo(ring.left, ring.top);
            } else {
                const int k = i - 4;
                dc->MoveTo(ring.left, ring.top + k);
                dc->LineTo(ring.left, ring.bottom - k);
                dc->MoveTo(ring.left + k, ring.bottom);
                dc->LineTo(ring.right - k, ring.bottom);
                dc->MoveTo(ring.right, ring.bottom - k);
                dc->LineTo(ring.right, ring.top + k);
                dc->MoveTo(ring.right - k, ring.top);
                dc->LineTo(ring.left + k, ring.top);
            }
        }
        dc->SelectObject(oldPen);
        // Only the part of the printable area that the client shows is rendered: at a high zoom
        // the whole area would be a bitmap of many million pixels for every paint.
        // and of that only what this paint must draw (after a scroll, the uncovered strip).
        shown.IntersectRect(z, client);
        if (paintBox) {
            shown.IntersectRect(shown, *paintBox);
        }
        if (shown.IsRectEmpty() || !bitmap.CreateCompatibleBitmap(dc, shown.Width(), shown.Height())) {
            DrawOutlines(dc, z);
            if (oldFont) {
                dc->SelectObject(oldFont);
            }
            ShowFeedback();
            return;
        }
        area = shown.Size();
        memory.SelectObject(&bitmap);
        memory.SetViewportOrg(z.left - shown.left, z.top - shown.top);
        memory.FillSolidRect(shown.left - z.left, shown.top - z.top, shown.Width(), shown.Height(),
                             PageColor);
        r = CRect(0, 0, z.Width(), z.Height());
    } else {
        if (client.right <= 0 || client.bottom <= 0 ||
            !bitmap.CreateCompatibleBitmap(dc, client.right, client.bottom)) {
            return;
        }
        area = CSize(client.right, client.bottom);
        memory.SelectObject(&bitmap);
        memory.SetViewportOrg(ViewportOrigin.x, ViewportOrigin.y);
        // Outside the paint's box the bitmap never reaches the screen; the renderer skips what
        // lies there.
        if (paintBox) {
            memory.IntersectClipRect(paintBox);
        }
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        r = z;
    }
    memory.SetBkColor(PageColor);
    memory.SelectObject(&GridPen);
    if (GridOn) {
        // Only the lines that fall into the bitmap: a damaged page can be millions of steps wide,
        // and every paint would draw them all.
        const CPoint org = memory.GetViewportOrg();
        const auto rows =
            GridLinesShown(ScaleUnits.gridCounts[0], ScaleUnits.gridStepY * g.zoom / g.tenthsMmPerPixelY,
                           -org.y - r.top, -org.y - r.top + area.cy);
        for (int i = rows.first; i < rows.second; ++i) {
            const int y = static_cast<int>(i * ScaleUnits.gridStepY * g.zoom / g.tenthsMmPerPixelY + r.top);
            memory.MoveTo(r.left, y);
            memory.LineTo(r.right, y);
        }
        const auto columns =
            GridLinesShown(ScaleUnits.gridCounts[1], ScaleUnits.gridStepX * g.zoom / g.tenthsMmPerPixelX,
                           -org.x - r.left, -org.x - r.left + area.cx);
        for (int i = columns.first; i < columns.second; ++i) {
            const int x = static_cast<int>(i * ScaleUnits.gridStepX * g.zoom / g.tenthsMmPerPixelX + r.left);
            memory.MoveTo(x, r.top);
            memory.LineTo(x, r.bottom);
        }
        memory.SelectObject(&ShadowPens[3]);
        if (ScaleUnits.originY < 0) {
            int y0 = static_cast<int>(ScaleUnits.factorY * -ScaleUnits.originY * g.zoom);
            if (ScaleUnits.unitKind != 0) {
                y0 = static_cast<int>(y0 / g.tenthsMmPerPixelY);
            }
            memory.MoveTo(r.left, r.top + y0);
            memory.LineTo(r.right, r.top + y0);
        }
        if (ScaleUnits.originX < 0) {
            int x0 = static_cast<int>(ScaleUnits.factorX * -ScaleUnits.originX * g.zoom);
            if (ScaleUnits.unitKind != 0) {
                x0 = static_cast<int>(x0 / g.tenthsMmPerPixelX);
            }
            memory.MoveTo(r.left + x0, r.top);
            memory.LineTo(r.left + x0, r.bottom);
        }
    }
    if (DrawingBoard) {
        memory.SetViewportOrg(z.left + ViewportOrigin.x, z.top + ViewportOrigin.y);
    }
    zp7107(static_cast<UINT>(State.selectedCount), static_cast<UINT>(State.selectedCount >> 32), &memory,
           StoreFile, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, DrawingBoard);
    if (HighlightOn) {
        zp7129(&memory, StoreFile, g.zoom, g.tenthsMmPerPixelX, g.tenthsMmPerPixelY,
               static_cast<UINT>(HighlightedRecordPos), static_cast<UINT>(HighlightedRecordPos >> 32));
    }
    memory.SetViewportOrg(0, 0);
    if (!DrawingBoard) {
        dc->BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), &memory, 0, 0, SRCCOPY);
    } else {
        dc->BitBlt(client.left, client.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    }
    memory.DeleteDC();
    DrawOutlines(dc, z);
    if (oldFont) {
        dc->SelectObject(oldFont);
    }
    ShowFeedback();
}

void CvelmoraView::ShowFeedback() {
    DrawRubberBand();
    if (GridOn && ViewActive) {
        FormatCoordinates(CursorPoint[0], CursorPoint[1], 1);
        LabelText.Format("%s %s", static_cast<const char*>(CoordTextX), static_cast<const char*>(CoordTextY));
        DrawCoordinateLabel(CursorPoint[0], CursorPoint[1]);
        LabelShown = 1;
    }
}

void CvelmoraView::HideFeedback() {
    DrawRubberBand();
    if (GridOn && LabelShown) {
        DrawCoordinateLabel(CursorPoint[0], CursorPoint[1]);
        LabelShown = 0;
    }
}
