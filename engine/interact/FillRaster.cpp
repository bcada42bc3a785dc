#include "engine/interact/FillRaster.h"

#include "engine/render/Arrowheads.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/TextOutline.h"
#include "engine/store/RecordData.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Collections.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const float kFullCircle = static_cast<float>(PI + PI);

// Marks the columns (or rows) lo..hi of a straight run at a fixed row (or column), clipped.
void MarkRun(int64_t lo, int64_t hi, int64_t fixed, bool alongRows, FillSearchGrid* grid) {
    const int64_t limit = alongRows ? grid->Width() : grid->Height();
    for (int64_t v = std::max<int64_t>(lo, 0); v <= std::min<int64_t>(hi, limit - 1); ++v) {
        if (alongRows) {
            grid->Mark(v, fixed);
        } else {
            grid->Mark(fixed, v);
        }
    }
}

class GridPainter {
public:
    GridPainter(int32_t clickX, int32_t clickY, int64_t x0, int64_t y0, FillSearchGrid* grid, double tenthsX,
                double tenthsY, CDC* dc, CFile& stream)
        : clickX_(clickX), clickY_(clickY), x0_(x0), y0_(y0), grid_(grid), tenthsX_(tenthsX),
          tenthsY_(tenthsY), dc_(dc), stream_(stream), shiftX_(static_cast<float>(x0)),
          shiftY_(static_cast<float>(y0)) {}

    // Marks the record; true when it is a filled shape or picture holding the click.
    bool Paint(const RecordWalker& walker) {
        switch (walker.Kind()) {
        case ElementLine: {
            const auto r = walker.FixedAs<LineRecord>();
            RasterLine(DocumentCell(r.from), DocumentCell(r.to), grid_);
            return false;
        }
        case ElementFreehand: {
            const std::vector<tagPOINTF> points = ReadRecordPoints(walker, stream_);
            std::vector<GridCell> cells;
            cells.reserve(points.size());
            for (const tagPOINTF& p : points) {
                cells.push_back(DocumentCell(p));
            }
            Polyline(cells);
            return false;
        }
        case ElementCircle: {
            const auto r = walker.FixedAs<CircleRecord>();
            CList<tagPOINTF> outline(10);
            const float radius = PointDistance(r.centre.x, r.centre.y, r.rim.x, r.rim.y);
            const tagPOINTF c = Shifted(r.centre);
            const bool region = r.fill.pattern != FillNone;
            if (!MayMatter(c.x - radius, c.y - radius, c.x + radius, c.y + radius, region)) {
                return false;
            }
            FlattenArc(c.x, c.y, radius, 0.0f, kFullCircle, &outline);
            CurvePolyline(outline);
            return region && CurveHoldsClick(outline);
        }
        case ElementArc: {
            const auto r = walker.FixedAs<ThreePointRecord>();
            const tagPOINTF a = Shifted(r.points[0]), b = Shifted(r.points[1]), c = Shifted(r.points[2]);
            float cx, cy, radius, start, end;
            if (ArcFromThreePoints(a.x, a.y, b.x, b.y, c.x, c.y, &cx, &cy, &radius, &start, &end) &&
                MayMatter(cx - radius, cy - radius, cx + radius, cy + radius, false)) {
                CList<tagPOINTF> outline(10);
                FlattenArc(cx, cy, radius, start, end, &outline);
                CurvePolyline(outline);
            }
            return false;
        }
        case ElementEllipse:
        case ElementHalfEllipse: {
            const auto r = walker.FixedAs<ThreePointRecord>();
            const tagPOINTF a = Shifted(r.points[0]), b = Shifted(r.points[1]), c = Shifted(r.points[2]);
            const bool full = walker.Kind() == ElementEllipse;
            const bool region = full && r.fill.pattern != FillNone;
            // Every point of the ellipse lies within its longer semi-axis of the centre.
            const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
            const double reach = std::max(std::hypot(a.x - mx, a.y - my), std::hypot(c.x - mx, c.y - my));
            if (!MayMatter(mx - reach, my - reach, mx + reach, my + reach, region)) {
                return false;
            }
            CList<tagPOINTF> outline(10);
            FlattenEllipse(a.x, a.y, b.x, b.y, c.x, c.y, full ? 1 : 0, &outline);
            CurvePolyline(outline);
            return region && CurveHoldsClick(outline);
        }
        case ElementRectangle: {
            const auto r = walker.FixedAs<RectangleRecord>();
            tagPOINTF corners[4];
            for (int i = 0; i < 4; ++i) {
                corners[i] = Shifted(r.corners[i]);
            }
            const bool region = r.fill.pattern != FillNone;
            if (!MayMatter(corners, 4, region)) {
                return false;
            }
            CList<tagPOINTF> outline(10);
            RoundedRectangleOutline(corners, r.radii, &outline);
            CurvePolyline(outline);
            return region && CurveHoldsClick(outline);
        }
        case ElementBezier: {
            const auto r = walker.FixedAs<BezierRecord>();
            tagPOINTF p[4];
            for (int i = 0; i < 4; ++i) {
                p[i] = Shifted(r.points[i]);
            }
            if (!MayMatter(p, 4, false)) {
                return false; // the curve stays inside the hull of its control points
            }
            CList<tagPOINTF> outline(10);
            FlattenBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, &outline);
            CurvePolyline(outline);
            return false;
        }
        case ElementSpline:
            PaintSpline(walker);
            return false;
        case ElementText: {
            const auto r = walker.FixedAs<TextRecord>();
            const std::vector<BYTE> text = ReadRecordBytes(walker, stream_);
            RasterTextOutline(reinterpret_cast<const char*>(text.data()), static_cast<uint32_t>(text.size()),
                              r.flip, x0_, y0_, grid_, r.anchor.x, r.anchor.y, r.font, tenthsY_, dc_);
            return false;
        }
        case ElementFill:
            for (const tagPOINTF& p : ReadRecordPoints(walker, stream_)) {
                if (!IsFillContourBreak(p)) {
                    const GridCell cell = DocumentCell(p);
                    grid_->Mark(cell.x, cell.y);
                }
            }
            return false;
        case ElementAnnotation: {
            const auto r = walker.FixedAs<AnnotationRecord>();
            Label(LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals), r.flip,
                  r.labelAnchor, r.font);
            std::vector<GridCell> cells;
            for (const tagPOINTF& p : ReadRecordPoints(walker, stream_)) {
                cells.push_back(DocumentCell(p));
            }
            Polyline(cells);
            return false;
        }
        case ElementDimension: {
            const auto r = walker.FixedAs<DimensionRecord>();
            Label(StoredLabel(r.label), r.flip, r.labelAnchor, r.font);
            CList<tagPOINTF> pairs(10);
            tagPOINTF p[6];
            for (int i = 0; i < 6; ++i) {
                p[i] = Shifted(r.points[i]);
                pairs.AddTail(p[i]);
            }
            BuildDimensionEndMarks(p[4].x, p[4].y, p[5].x, p[5].y, tenthsX_, tenthsY_, &pairs);
            SegmentPairs(pairs);
            return false;
        }
        case ElementPoint:
            MarkNeighbours(DocumentCell(walker.FixedAs<PointRecord>().point));
            return false;
        case ElementNumberedPoint: {
            const auto r = walker.FixedAs<NumberedPointRecord>();
            MarkNeighbours(DocumentCell(r.point));
            Label(LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals), r.flip,
                  {r.point.x + 4.0f, r.point.y}, r.font);
            return false;
        }
        case ElementPicture: {
            const auto r = walker.FixedAs<PictureRecord>();
            Sides(r.corners);
            POINT polygon[4];
            for (int i = 0; i < 4; ++i) {
                polygon[i] = {TruncateToInt(r.corners[i].x), TruncateToInt(r.corners[i].y)};
            }
            return PolygonHoldsClick(polygon, 4);
        }
        case ElementRayFigure:
            PaintRayFigure(walker.FixedAs<RayFigureRecord>());
            return false;
        case ElementPartFigure:
            Sides(walker.FixedAs<PartFigureRecord>().corners);
            return false;
        default:
            return false;
        }
    }

private:
    // Whether a shape within this box (shifted units) can mark a cell or, for a filled shape, hold
    // the click. Most elements of a large drawing lie outside the window; they need not be flattened
    // to find that they mark nothing. Two units of slack cover the rounding of the flattened points,
    // and a box that is not finite is always drawn.
    bool MayMatter(double minX, double minY, double maxX, double maxY, bool region) const {
        const double slack = 2.0;
        const bool reachesGrid = !(maxX < -slack || maxY < -slack || minX > grid_->Width() + slack ||
                                   minY > grid_->Height() + slack);
        if (reachesGrid || !region) {
            return reachesGrid;
        }
        const double clickX = double(clickX_) - x0_, clickY = double(clickY_) - y0_;
        return !(clickX < minX - slack || clickX > maxX + slack || clickY < minY - slack ||
                 clickY > maxY + slack);
    }
    bool MayMatter(const tagPOINTF* points, int count, bool region) const {
        double minX = points[0].x, minY = points[0].y, maxX = points[0].x, maxY = points[0].y;
        for (int i = 1; i < count; ++i) {
            minX = std::min<double>(minX, points[i].x);
            minY = std::min<double>(minY, points[i].y);
            maxX = std::max<double>(maxX, points[i].x);
            maxY = std::max<double>(maxY, points[i].y);
        }
        return MayMatter(minX, minY, maxX, maxY, region) || !std::isfinite(minX + minY + maxX + maxY);
    }

    GridCell DocumentCell(tagPOINTF p) const {
        return {int64_t(TruncateToInt(p.x)) - x0_, int64_t(TruncateToInt(p.y)) - y0_};
    }
    tagPOINTF Shifted(tagPOINTF p) const { return {p.x - shiftX_, p.y - shiftY_}; }
    static GridCell CurveCell(tagPOINTF q) { return {TruncateToInt(q.x), TruncateToInt(q.y)}; }

    void Polyline(const std::vector<GridCell>& cells) {
        if (cells.empty()) {
            return;
        }
        grid_->Mark(cells[0].x, cells[0].y);
        for (size_t i = 1; i < cells.size(); ++i) {
            RasterLine(cells[i - 1], cells[i], grid_);
        }
    }

    void CurvePolyline(const CList<tagPOINTF>& points) {
        std::vector<GridCell> cells;
        cells.reserve(static_cast<size_t>(points.GetCount()));
        for (POSITION pos = points.GetHeadPosition(); pos;) {
            cells.push_back(CurveCell(points.GetNext(pos)));
        }
        Polyline(cells);
    }

    void SegmentPairs(const CList<tagPOINTF>& points) {
        POSITION pos = points.GetHeadPosition();
        for (int i = 0; i + 1 < points.GetCount(); i += 2) {
            const tagPOINTF a = points.GetNext(pos);
            const tagPOINTF b = points.GetNext(pos);
            RasterLine(CurveCell(a), CurveCell(b), grid_);
        }
    }

    void Sides(const tagPOINTF (&corners)[4]) {
        for (int i = 0; i < 4; ++i) {
            RasterLine(DocumentCell(corners[i]), DocumentCell(corners[(i + 1) % 4]), grid_);
        }
    }

    void MarkNeighbours(GridCell c) {
        grid_->Mark(c.x - 1, c.y);
        grid_->Mark(c.x + 1, c.y);
        grid_->Mark(c.x, c.y - 1);
        grid_->Mark(c.x, c.y + 1);
    }

    void Label(const CString& label, uint8_t flip, tagPOINTF anchor, const FontBlock& font) {
        if (!label.IsEmpty()) {
            RasterTextOutline(label.GetString(), static_cast<uint32_t>(label.GetLength()), flip, x0_, y0_,
                              grid_, anchor.x, anchor.y, font, tenthsY_, dc_);
        }
    }

    void PaintSpline(const RecordWalker& walker) {
        CList<tagPOINTF> points(10);
        for (const tagPOINTF& p : ReadRecordPoints(walker, stream_)) {
            points.AddTail(p);
        }
        SplineCurve curve(nullptr, &points, points.GetCount());
        curve.Build();
        std::vector<POINT> emitted(static_cast<size_t>(curve.CountPoints()));
        int index = 0;
        curve.EmitPoints(emitted.data(), &index);
        for (size_t i = 1; i < emitted.size(); ++i) {
            RasterLine({emitted[i - 1].x - x0_, emitted[i - 1].y - y0_},
                       {emitted[i].x - x0_, emitted[i].y - y0_}, grid_);
        }
    }

    void PaintRayFigure(const RayFigureRecord& r) {
        const tagPOINTF c = Shifted(r.centre), p1 = Shifted(r.radius1), p2 = Shifted(r.radius2);
        const auto circle = [&](tagPOINTF rim) {
            CList<tagPOINTF> outline(10);
            FlattenArc(c.x, c.y, PointDistance(r.centre.x, r.centre.y, rim.x, rim.y), 0.0f, kFullCircle,
                       &outline);
            CurvePolyline(outline);
        };
        if (r.subtype == RaysWithCircle || r.subtype == RaysBetweenCircles) {
            circle(r.radius1);
        }
        if (r.subtype == RaysBetweenCircles) {
            circle(r.radius2);
        }
        CList<tagPOINTF> rays(10);
        FlattenRayCircleFigure(c.x, c.y, p1.x, p1.y, p2.x, p2.y, r.subtype, r.rayCount, &rays);
        SegmentPairs(rays);
    }

    // The outline of a filled curve or rectangle, back in document integers.
    bool CurveHoldsClick(const CList<tagPOINTF>& outline) const {
        std::vector<POINT> polygon;
        polygon.reserve(static_cast<size_t>(outline.GetCount()));
        for (POSITION pos = outline.GetHeadPosition(); pos;) {
            const tagPOINTF q = outline.GetNext(pos);
            polygon.push_back({SaturateToInt32(int64_t(TruncateToInt(q.x)) + x0_),
                               SaturateToInt32(int64_t(TruncateToInt(q.y)) + y0_)});
        }
        return PolygonHoldsClick(polygon.data(), static_cast<int>(polygon.size()));
    }

    bool PolygonHoldsClick(const POINT* polygon, int count) const {
        if (count < 2) {
            return false;
        }
        // A region never reaches past the box of its points, so most shapes are answered without
        // building one.
        int32_t left = polygon[0].x, right = polygon[0].x, top = polygon[0].y, bottom = polygon[0].y;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, polygon[i].x);
            right = std::max(right, polygon[i].x);
            top = std::min(top, polygon[i].y);
            bottom = std::max(bottom, polygon[i].y);
        }
        if (clickX_ < left || clickX_ >= right || clickY_ < top || clickY_ >= bottom) {
            return false;
        }
        CRgn region;
        return region.CreatePolygonRgn(polygon, count, ALTERNATE) && region.PtInRegion(clickX_, clickY_);
    }

    int32_t clickX_;
    int32_t clickY_;
    int64_t x0_;
    int64_t y0_;
    FillSearchGrid* grid_;
    double tenthsX_;
    double tenthsY_;
    CDC* dc_;
    CFile& stream_;
    float shiftX_;
    float shiftY_;
};

} // namespace

void RasterLine(GridCell a, GridCell b, FillSearchGrid* grid) {
    if (a.x == b.x && a.y == b.y) {
        grid->Mark(a.x, a.y);
        return;
    }
    if (a.x == b.x) {
        MarkRun(std::min(a.y, b.y), std::max(a.y, b.y), a.x, false, grid);
        return;
    }
    if (a.y == b.y) {
        MarkRun(std::min(a.x, b.x), std::max(a.x, b.x), a.y, true, grid);
        return;
    }
    const bool shallow = std::llabs(b.x - a.x) > std::llabs(b.y - a.y);
    // Walk along the longer axis from the lower end; u is that axis, v the other.
    int64_t au = shallow ? a.x : a.y, av = shallow ? a.y : a.x;
    int64_t bu = shallow ? b.x : b.y, bv = shallow ? b.y : b.x;
    if (bu < au) {
        std::swap(au, bu);
        std::swap(av, bv);
    }
    const float slope = static_cast<float>(double(bv - av) / double(bu - au));
    const int64_t uLimit = shallow ? grid->Width() : grid->Height();
    const int64_t vLimit = shallow ? grid->Height() : grid->Width();
    for (int64_t u = std::max<int64_t>(au, 0); u <= std::min<int64_t>(bu - 1, uLimit - 1); ++u) {
        const double v = double(av) + std::trunc(double(u - au) * double(slope));
        if (v >= 0 && v < double(vLimit)) {
            const int64_t cellV = TruncateToInt(v);
            if (shallow) {
                grid->Mark(u, cellV);
            } else {
                grid->Mark(cellV, u);
            }
        }
    }
    grid->Mark(a.x, a.y);
    grid->Mark(b.x, b.y);
}

void RasterTextOutline(const char* text, uint32_t length, uint8_t flip, int64_t x0, int64_t y0,
                       FillSearchGrid* grid, float anchorX, float anchorY, const FontBlock& font,
                       double tenthsMmPerPixelY, CDC* dc) {
    CList<tagPOINTF> outline(10);
    if (length < uint32_t(INT32_MAX)) {
        BuildFlippedTextOutline(anchorX, anchorY, text, static_cast<int32_t>(length + 1), flip, &font,
                                &outline, 1.0, tenthsMmPerPixelY, dc);
    }
    POSITION pos = outline.GetHeadPosition();
    for (int box = 0; box < outline.GetCount() / 4; ++box) {
        GridCell c[4];
        for (GridCell& cell : c) {
            const tagPOINTF p = outline.GetNext(pos);
            cell = {int64_t(TruncateToInt(p.x)) - x0, int64_t(TruncateToInt(p.y)) - y0};
        }
        for (int i = 0; i < 4; ++i) {
            RasterLine(c[i], c[(i + 1) % 4], grid);
        }
    }
}

bool RasterizeRecords(int32_t clickX, int32_t clickY, int64_t x0, int64_t y0, FillSearchGrid* grid,
                      double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CFile* stream) {
    RecordWalker walker(*stream);
    if (!walker.HasHead()) {
        return false;
    }
    const uint32_t mask = CurrentVisibilityMask(walker.Head());
    GridPainter painter(clickX, clickY, x0, y0, grid, tenthsMmPerPixelX, tenthsMmPerPixelY, dc, *stream);
    for (;;) {
        switch (walker.Next()) {
        case WalkStep::Record: {
            const ElementHeader& header = walker.Header();
            if (header.state != StateDeleted && IsVisibleIn(header.drawingBit, mask) &&
                painter.Paint(walker)) {
                return true;
            }
            break;
        }
        case WalkStep::End:
        case WalkStep::EndOfData:
            return true;
        case WalkStep::Damaged:
            return false;
        }
    }
}
