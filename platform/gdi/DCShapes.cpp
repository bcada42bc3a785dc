// Filled shapes and brush fills: polygons, rectangles, ellipses, rounded rectangles and pies with
// the edge rules of the graphics modes, and rectangles and regions filled, framed and inverted.
// Relies on DCInternal.h for the mapping, pens, brushes, DrawOps, and the path and arc of
// DCLines.cpp.

#include "platform/gdi/DC.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DCInternal.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/TextCache.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

// ---- filled shapes

namespace {

// Draws a closed logical shape: the area path decides the filled pixels, the centre line is where
// a wide pen runs.
BOOL DrawShape(DCData& d, const QPainterPath& area, const QPainterPath& centreLine, bool fill = true) {
    if (AddToPath(d, area)) {
        return TRUE;
    }
    if (IsRaster(d)) {
        const QTransform t = DeviceTransformOf(d);
        DrawOps{d}.Shape(t.map(area), t.map(centreLine), fill);
    } else if (QPainter* p = PreparePainter(d)) {
        p->setPen(VectorPen(d));
        p->setBrush(fill ? VectorBrush(d, d.state.brush.get()) : QBrush(Qt::NoBrush));
        p->drawPath(centreLine);
    }
    return TRUE;
}

QPainterPath RectPath(const QRectF& r) {
    QPainterPath p;
    p.addRect(r);
    return p;
}

} // namespace

BOOL CDC::Polygon(const POINT* points, int count) {
    if (points == nullptr || count < 2) {
        return FALSE;
    }
    return PolyPolygon(points, &count, 1);
}

BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygonCount) {
    if (m_hDC == nullptr || points == nullptr || counts == nullptr || polygonCount <= 0) {
        return FALSE;
    }
    DCData& d = Data(this);
    QPainterPath logical;
    logical.setFillRule(d.state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const POINT* p = points;
    for (int i = 0; i < polygonCount; ++i) {
        if (counts[i] < 2) {
            return FALSE;
        }
        logical.moveTo(p[0].x, p[0].y);
        for (int k = 1; k < counts[i]; ++k) {
            logical.lineTo(p[k].x, p[k].y);
        }
        logical.closeSubpath();
        p += counts[i];
    }
    if (AddToPath(d, logical)) {
        return TRUE;
    }
    if (!IsRaster(d)) {
        if (QPainter* painter = PreparePainter(d)) {
            painter->setPen(VectorPen(d));
            painter->setBrush(VectorBrush(d, d.state.brush.get()));
            painter->drawPath(logical);
        }
        return TRUE;
    }
    // Polygons fill the pixels whose centres lie inside and stroke their edges like LineTo.
    DrawOps ops{d};
    raster::Target target(*d.image, d.state);
    QPainterPath device = DeviceTransformOf(d).map(logical);
    device.setFillRule(logical.fillRule());
    raster::PaintCoverage(target, raster::Cover(device, target.Bounds()),
                          raster::BrushSource(d.state.brush.get(), d.state), d.state.rop2);
    p = points;
    for (int i = 0; i < polygonCount; ++i) {
        ops.StrokePoints(ops.Points(p, counts[i]), true);
        p += counts[i];
    }
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRectF box = BoxRect(d, x1, y1, x2, y2);
    return DrawShape(d, RectPath(box), RectPath(box.adjusted(0.5, 0.5, -0.5, -0.5)));
}
BOOL CDC::Rectangle(LPCRECT rect) {
    return rect != nullptr && Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRectF box = BoxRect(d, x1, y1, x2, y2);
    QPainterPath area;
    area.addEllipse(box);
    QPainterPath centre;
    centre.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    return DrawShape(d, area, centre);
}
BOOL CDC::Ellipse(LPCRECT rect) {
    return rect != nullptr && Ellipse(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRectF box = BoxRect(d, x1, y1, x2, y2);
    QPainterPath area;
    area.addRoundedRect(box, std::abs(double(x3)) / 2.0, std::abs(double(y3)) / 2.0);
    QPainterPath centre;
    centre.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), std::abs(double(x3)) / 2.0,
                          std::abs(double(y3)) / 2.0);
    return DrawShape(d, area, centre);
}
BOOL CDC::RoundRect(LPCRECT rect, POINT corner) {
    return rect != nullptr && RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRectF box = BoxRect(d, x1, y1, x2, y2);
    return DrawShape(d, ArcPath(box, POINT{x3, y3}, POINT{x4, y4}, true),
                     ArcPath(box.adjusted(0.5, 0.5, -0.5, -0.5), POINT{x3, y3}, POINT{x4, y4}, true));
}
BOOL CDC::Pie(LPCRECT rect, POINT start, POINT end) {
    return rect != nullptr &&
           Pie(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}

// ---- brush fills

namespace {

void FillDeviceRegion(DCData& d, const QRegion& region, const GdiObjectData* brush, int rop) {
    if (IsRaster(d)) {
        DrawOps{d}.FillDeviceRegion(region, raster::BrushSource(brush, d.state), rop);
    } else if (QPainter* p = PreparePainter(d)) {
        const QBrush qbrush = VectorBrush(d, brush);
        p->resetTransform();
        QBrush deviceBrush = qbrush;
        deviceBrush.setTransform(QTransform());
        // One fill of all the region's rectangles with the brush set once: a recording keeps the
        // brush with each change of it, and a fill rectangle by rectangle would keep (and replay) two
        // for every row of the region.
        thread_local std::vector<QRectF> rects;
        rects.clear();
        for (const QRect& r : region) {
            rects.emplace_back(r);
        }
        p->setPen(Qt::NoPen);
        p->setBrush(deviceBrush);
        p->drawRects(rects.data(), int(rects.size()));
        if (rects.capacity() > 4096) {
            std::vector<QRectF>().swap(rects);
        }
    }
}

// The device pixels a raster target shows, or none for the other targets, which keep all.
std::optional<QRect> ShownPixels(const DCData& d) {
    if (!IsRaster(d)) {
        return std::nullopt;
    }
    QRect shown = d.image->rect();
    if (d.state.hasClip) {
        shown &= d.state.clip.boundingRect();
    }
    return shown;
}

// Rectangles of a logical region mapped to the device as polygons and filled together: the union of
// their own fills, found in one scan by winding, as they all turn one way and each winds once round
// what it holds. United one by one, a region of thousands of rows took time in the square of their
// number. The polygons' room is kept from one fill to the next.
class MappedRectangles {
public:
    explicit MappedRectangles(const QTransform& t) : t_(t) {}
    ~MappedRectangles() {
        if (room_.size() > 4096) {
            room_.resize(4096);
        }
    }
    MappedRectangles(const MappedRectangles&) = delete;
    MappedRectangles& operator=(const MappedRectangles&) = delete;

    // Corners in the order of a polygon made of the rectangle, mapped one by one as Qt maps it.
    void Add(int left, int top, int width, int height) {
        if (count_ == room_.size()) {
            room_.emplace_back();
        }
        QPolygonF& outline = room_[count_++];
        outline.resize(5);
        const QRectF r(left, top, double(width), double(height));
        outline[0] = t_.map(r.topLeft());
        outline[1] = t_.map(r.topRight());
        outline[2] = t_.map(r.bottomRight());
        outline[3] = t_.map(r.bottomLeft());
        outline[4] = outline[0];
    }
    QRegion Region(const std::optional<QRect>& shown) const {
        return raster::PolyPolygonRegion(room_.data(), count_, Qt::WindingFill, shown ? &*shown : nullptr);
    }

private:
    static std::vector<QPolygonF>& Room() {
        thread_local std::vector<QPolygonF> room;
        return room;
    }
    const QTransform t_;
    std::vector<QPolygonF>& room_ = Room();
    size_t count_ = 0;
};

QRegion LogicalRegionToDevice(const DCData& d, const QRegion& region) {
    const QTransform t = DeviceTransformOf(d);
    if (t.type() <= QTransform::TxTranslate) {
        // Nothing beyond the range a device rectangle keeps can show.
        const QRect device = raster::GdiRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        return raster::ShiftedInto(region, QPoint(RoundToInt(t.dx()), RoundToInt(t.dy())), device);
    }
    MappedRectangles mapped(t);
    for (const QRect& r : region) {
        mapped.Add(r.left(), r.top(), r.width(), r.height());
    }
    return mapped.Region(ShownPixels(d));
}

// A logical region filled on the device: under a shift alone a raster target takes it with the shift,
// uncopied (a drawing fills thousands of small regions a paint).
void FillLogicalRegion(DCData& d, const QRegion& region, const GdiObjectData* brush, int rop) {
    const QTransform t = DeviceTransformOf(d);
    if (IsRaster(d) && t.type() <= QTransform::TxTranslate) {
        DrawOps{d}.FillDeviceRegion(region, raster::BrushSource(brush, d.state), rop,
                                    QPoint(RoundToInt(t.dx()), RoundToInt(t.dy())));
        return;
    }
    FillDeviceRegion(d, LogicalRegionToDevice(d, region), brush, rop);
}

} // namespace

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (m_hDC == nullptr || rect == nullptr || brush == nullptr || brush->m_hObject == nullptr) {
        return;
    }
    FillDeviceRegion(Data(this),
                     DeviceRegionOfRect(Data(this), rect->left, rect->top, rect->right, rect->bottom),
                     brush->m_hObject, R2_COPYPEN);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (m_hDC == nullptr || rect == nullptr) {
        return;
    }
    // Like the framework, this paints with the background colour and leaves it set.
    SetBkColor(color);
    CBrush brush(color);
    FillRect(rect, &brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    const RECT rect{x, y, SaturatedAdd(x, cx), SaturatedAdd(y, cy)};
    FillSolidRect(&rect, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (m_hDC == nullptr || rect == nullptr || brush == nullptr || brush->m_hObject == nullptr) {
        return;
    }
    const CRect r(*rect);
    if (r.IsRectEmpty()) {
        return;
    }
    const QRegion outer = DeviceRegionOfRect(Data(this), r.left, r.top, r.right, r.bottom);
    const QRegion inner = DeviceRegionOfRect(Data(this), SaturatedAdd(r.left, 1), SaturatedAdd(r.top, 1),
                                             SaturatedAdd(r.right, -1), SaturatedAdd(r.bottom, -1));
    FillDeviceRegion(Data(this),
                     int64_t(r.right) - r.left > 2 && int64_t(r.bottom) - r.top > 2 ? outer.subtracted(inner)
                                                                                    : outer,
                     brush->m_hObject, R2_COPYPEN);
}

void CDC::InvertRect(LPCRECT rect) {
    if (m_hDC == nullptr || rect == nullptr) {
        return;
    }
    const auto black = StockObject(BLACK_BRUSH);
    FillDeviceRegion(Data(this),
                     DeviceRegionOfRect(Data(this), rect->left, rect->top, rect->right, rect->bottom),
                     black.get(), R2_NOT);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (rect != nullptr) {
        Draw3dRect(rect->left, rect->top, SaturatedAdd(rect->right, -int64_t(rect->left)),
                   SaturatedAdd(rect->bottom, -int64_t(rect->top)), topLeft, bottomRight);
    }
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    FillSolidRect(x, y, SaturatedAdd(cx, -1), 1, topLeft);
    FillSolidRect(x, y, 1, SaturatedAdd(cy, -1), topLeft);
    FillSolidRect(SaturatedAdd(x, cx), y, -1, cy, bottomRight);
    FillSolidRect(x, SaturatedAdd(y, cy), cx, -1, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) {
    if (m_hDC == nullptr || rect == nullptr) {
        return;
    }
    const CRect r(*rect);
    if (r.IsRectEmpty() || int64_t(r.right) - r.left > 65536 || int64_t(r.bottom) - r.top > 65536) {
        return;
    }
    QRegion dots;
    for (int x = r.left; x < r.right; x += 2) {
        dots += QRect(x, r.top, 1, 1);
        dots += QRect(x, r.bottom - 1, 1, 1);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        dots += QRect(r.left, y, 1, 1);
        dots += QRect(r.right - 1, y, 1, 1);
    }
    const auto black = StockObject(BLACK_BRUSH);
    FillDeviceRegion(Data(this), LogicalRegionToDevice(Data(this), dots), black.get(), R2_NOT);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
    if (m_hDC == nullptr || region == nullptr || region->m_hObject == nullptr || brush == nullptr ||
        brush->m_hObject == nullptr) {
        return FALSE;
    }
    FillLogicalRegion(Data(this), region->m_hObject->region, brush->m_hObject, R2_COPYPEN);
    return TRUE;
}

BOOL CDC::FillPolygonRgn(const POINT* points, int count, int fillMode, LPCRECT limit, CBrush* brush) {
    if (m_hDC == nullptr || points == nullptr || count < 2 || brush == nullptr || brush->m_hObject == nullptr ||
        (fillMode != ALTERNATE && fillMode != WINDING)) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QTransform t = DeviceTransformOf(d);
    std::optional<QRect> within;
    if (limit != nullptr) {
        within = raster::GdiRect(limit->left, limit->top, limit->right, limit->bottom);
    }
    if (IsRaster(d) && t.type() <= QTransform::TxTranslate) {
        raster::Target target(*d.image, d.state);
        // Under a rectangular clip the visible pixels are those of the region moved by the shift and
        // cut to the bounds, as FillRgn paints them; the moves are in 64 bits, as a far-off transform
        // needs.
        if (target.ClipIsRect()) {
            thread_local QPolygonF polygon;
            polygon.resize(count);
            QPointF* corner = polygon.data();
            for (int i = 0; i < count; ++i) {
                corner[i] = QPointF(points[i].x, points[i].y);
            }
            const int64_t dx = RoundToInt(t.dx()), dy = RoundToInt(t.dy());
            const QRect bounds = target.Bounds();
            const raster::Source source = raster::BrushSource(brush->m_hObject, d.state);
            raster::SpanPainter painter(target, source, R2_COPYPEN);
            raster::ScanPolyPolygon(
                &polygon, 1, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill, within ? &*within : nullptr,
                [&](int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
                    const int64_t y0 = std::max<int64_t>(top + dy, bounds.top());
                    const int64_t y1 = std::min<int64_t>(bottom + dy, bounds.bottom());
                    if (y0 > y1) {
                        return;
                    }
                    for (const auto& [first, second] : spans) {
                        const int64_t x0 = std::max<int64_t>(first + dx, bounds.left());
                        const int64_t x1 = std::min<int64_t>(second - 1 + dx, bounds.right());
                        if (x0 <= x1) {
                            painter.Paint(int(x0), int(x1), int(y0), int(y1));
                        }
                    }
                });
            if (polygon.capacity() > (1 << 16)) {
                polygon = QPolygonF();
            }
            return TRUE;
        }
    }
    if (d.recording && t.type() <= QTransform::TxTranslate) {
        // A recording keeps the polygon and scans its rows when played, where it knows which show:
        // the region of a part figure placed large has a row for every pixel of its height.
        if (QPainter* p = PreparePainter(d)) {
            QPolygonF polygon(count);
            for (int i = 0; i < count; ++i) {
                polygon[i] = QPointF(points[i].x, points[i].y);
            }
            QBrush deviceBrush = VectorBrush(d, brush->m_hObject);
            deviceBrush.setTransform(QTransform());
            p->resetTransform();
            p->setPen(Qt::NoPen);
            p->setBrush(deviceBrush);
            d.recording->picture->FillPolygonRegion(*p, polygon,
                                                    fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill, within,
                                                    QPoint(RoundToInt(t.dx()), RoundToInt(t.dy())),
                                                    raster::GdiRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
        }
        return TRUE;
    }
    if (const std::optional<QRect> shown = ShownPixels(d); shown && t.type() > QTransform::TxTranslate) {
        // The region's rectangles as CreatePolyPolygonRgn makes them (rows of the same spans one
        // band), mapped as FillRgn maps them, without the region: only the logical rows that can
        // reach the shown pixels are scanned (a part figure drawn small has many to each pixel).
        QRectF reach = t.inverted().mapRect(QRectF(*shown)).adjusted(-2, -2, 2, 2);
        reach &= QRectF(-double(1 << 30), -double(1 << 30), 2.0 * (1 << 30), 2.0 * (1 << 30));
        QRect scanned(QPoint(TruncateToInt(std::floor(reach.left())), TruncateToInt(std::floor(reach.top()))),
                      QPoint(TruncateToInt(std::ceil(reach.right())), TruncateToInt(std::ceil(reach.bottom()))));
        if (limit != nullptr) {
            scanned &= *within;
        }
        if (scanned.isEmpty()) {
            return TRUE;
        }
        thread_local QPolygonF polygon;
        polygon.resize(count);
        for (int i = 0; i < count; ++i) {
            polygon[i] = QPointF(points[i].x, points[i].y);
        }
        MappedRectangles mapped(t);
        thread_local std::vector<std::pair<int, int>> bandSpans;
        bandSpans.clear();
        int bandTop = 0, bandBottom = std::numeric_limits<int>::min();
        const auto closeBand = [&] {
            for (const auto& [first, second] : bandSpans) {
                mapped.Add(first, bandTop, second - first, bandBottom - bandTop + 1);
            }
        };
        raster::ScanPolyPolygon(&polygon, 1, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill, &scanned,
                                [&](int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
                                    if (top == bandBottom + 1 && spans == bandSpans) {
                                        bandBottom = bottom;
                                        return;
                                    }
                                    closeBand();
                                    bandSpans = spans;
                                    bandTop = top;
                                    bandBottom = bottom;
                                });
        closeBand();
        if (polygon.capacity() > (1 << 16)) {
            polygon = QPolygonF();
        }
        FillDeviceRegion(d, mapped.Region(shown), brush->m_hObject, R2_COPYPEN);
        return TRUE;
    }
    CRgn region;
    const INT counts = count;
    return region.CreatePolyPolygonRgn(points, &counts, 1, fillMode, limit) && FillRgn(&region, brush);
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
    if (m_hDC == nullptr || region == nullptr || region->m_hObject == nullptr || brush == nullptr ||
        brush->m_hObject == nullptr || width < 0 || height < 0) {
        return FALSE;
    }
    const QRegion r = region->m_hObject->region;
    // The frame is what of the region is within width (height) pixels of its outside.
    const QRegion inner = r.intersected(r.translated(width, 0))
                              .intersected(r.translated(-width, 0))
                              .intersected(r.translated(0, height))
                              .intersected(r.translated(0, -height));
    FillDeviceRegion(Data(this), LogicalRegionToDevice(Data(this), r.subtracted(inner)), brush->m_hObject,
                     R2_COPYPEN);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region) {
    if (m_hDC == nullptr || region == nullptr || region->m_hObject == nullptr) {
        return FALSE;
    }
    FillLogicalRegion(Data(this), region->m_hObject->region, Data(this).state.brush.get(), Data(this).state.rop2);
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region) {
    if (m_hDC == nullptr || region == nullptr || region->m_hObject == nullptr) {
        return FALSE;
    }
    const auto black = StockObject(BLACK_BRUSH);
    FillDeviceRegion(Data(this), LogicalRegionToDevice(Data(this), region->m_hObject->region), black.get(),
                     R2_NOT);
    return TRUE;
}
