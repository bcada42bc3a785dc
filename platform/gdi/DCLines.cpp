// Paths and lines: BeginPath to StrokeAndFillPath, MoveTo and LineTo with GDI's end-pixel rule,
// polylines, Bezier curves and arcs. Relies on DCInternal.h for the device mapping, the pens and
// DrawOps, which sets a thin line's pixels.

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

// ---- paths

bool AddToPath(DCData& d, const QPainterPath& logical) {
    if (!d.inPath) {
        return false;
    }
    d.path.addPath(DeviceTransformOf(d).map(logical));
    return true;
}

namespace {
// Begun or abandoned, a path starts empty and unclosed.
BOOL ResetPath(CDC* dc, HDC handle, bool open) {
    if (handle == nullptr) {
        return FALSE;
    }
    DCData& d = Data(dc);
    d.inPath = open;
    d.pathClosed = false;
    d.path = QPainterPath();
    return TRUE;
}
} // namespace

BOOL CDC::BeginPath() {
    return ResetPath(this, m_hDC, true);
}

BOOL CDC::EndPath() {
    if (m_hDC == nullptr || !Data(this).inPath) {
        return FALSE;
    }
    Data(this).inPath = false;
    Data(this).pathClosed = true;
    return TRUE;
}

BOOL CDC::AbortPath() {
    return ResetPath(this, m_hDC, false);
}

BOOL CDC::CloseFigure() {
    if (m_hDC == nullptr || !Data(this).inPath) {
        return FALSE;
    }
    Data(this).path.closeSubpath();
    return TRUE;
}

static BOOL PaintPath(CDC* dc, bool fill, bool stroke) {
    if (dc->m_hDC == nullptr || !dc->m_hDC->pathClosed) {
        return FALSE;
    }
    DCData& d = *dc->m_hDC;
    QPainterPath path = d.path;
    path.setFillRule(d.state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    d.path = QPainterPath();
    d.pathClosed = false;
    if (IsRaster(d)) {
        DrawOps ops{d};
        raster::Target target(*d.image, d.state);
        if (fill) {
            raster::PaintCoverage(target, raster::Cover(path, target.Bounds()),
                                  raster::BrushSource(d.state.brush.get(), d.state), d.state.rop2);
        }
        if (stroke && !PenIsNull(d.state.pen.get())) {
            ops.WideStroke(path);
        }
        return TRUE;
    }
    if (QPainter* p = PreparePainter(d)) {
        p->resetTransform();
        p->setPen(stroke ? VectorPen(d) : QPen(Qt::NoPen));
        p->setBrush(fill ? VectorBrush(d, d.state.brush.get()) : QBrush(Qt::NoBrush));
        p->drawPath(path);
    }
    return TRUE;
}

BOOL CDC::FillPath() {
    return PaintPath(this, true, false);
}
BOOL CDC::StrokePath() {
    return PaintPath(this, false, true);
}
BOOL CDC::StrokeAndFillPath() {
    return PaintPath(this, true, true);
}

// ---- lines

CPoint CDC::MoveTo(int x, int y) {
    if (m_hDC == nullptr) {
        return {};
    }
    DCData& d = Data(this);
    const QPoint previous = std::exchange(d.state.position, QPoint(x, y));
    if (d.inPath) {
        d.path.moveTo(DeviceTransformOf(d).map(QPointF(x, y)));
    }
    return {previous.x(), previous.y()};
}
CPoint CDC::MoveTo(POINT point) {
    return MoveTo(point.x, point.y);
}

CPoint CDC::GetCurrentPosition() const {
    return m_hDC != nullptr ? CPoint(Data(this).state.position.x(), Data(this).state.position.y()) : CPoint();
}

BOOL CDC::LineTo(int x, int y) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QPoint from = d.state.position;
    d.state.position = QPoint(x, y);
    if (d.inPath) {
        if (d.path.elementCount() == 0) {
            d.path.moveTo(DeviceTransformOf(d).map(QPointF(from)));
        }
        d.path.lineTo(DeviceTransformOf(d).map(QPointF(x, y)));
        return TRUE;
    }
    if (PenIsNull(d.state.pen.get())) {
        return TRUE;
    }
    if (IsRaster(d)) {
        int64_t dx = 0, dy = 0;
        if (WholePixelShift(d, &dx, &dy)) {
            const QPoint ends[2] = {QPoint(SaturatedAdd(from.x(), dx), SaturatedAdd(from.y(), dy)),
                                    QPoint(SaturatedAdd(x, dx), SaturatedAdd(y, dy))};
            DrawOps{d}.Lines(ends, 2);
            return TRUE;
        }
        const QPoint ends[2] = {ToDevice(d, from.x(), from.y()), ToDevice(d, x, y)};
        DrawOps{d}.Lines(ends, 2);
    } else if (d.recording && !d.state.hasClip) {
        // A line left out of a recording costs none of the painter's state.
        const GdiObjectData& pen = *d.state.pen;
        const QTransform toDevice = DeviceTransformOf(d);
        if (d.recording->LeavesOut(VectorPenWidth(pen), toDevice, from, QPoint(x, y))) {
            return TRUE;
        }
        // The vector pen is made from these three alone.
        if (d.lineStateCurrent && d.lineStatePenColor == pen.color && d.lineStatePenWidth == pen.penWidth &&
            d.lineStatePenStyle == pen.penStyle && d.lineStateTransform == toDevice &&
            d.lineStateBkMode == d.state.bkMode && d.lineStateBkColor == d.state.bkColor) {
            d.painter->drawLine(from, QPoint(x, y));
        } else if (QPainter* p = PreparePainter(d)) {
            p->setPen(VectorPen(d));
            p->drawLine(from, QPoint(x, y));
            d.lineStateCurrent = true;
            d.lineStatePenColor = pen.color;
            d.lineStatePenWidth = pen.penWidth;
            d.lineStatePenStyle = pen.penStyle;
            d.lineStateTransform = toDevice;
            d.lineStateBkMode = d.state.bkMode;
            d.lineStateBkColor = d.state.bkColor;
        }
    } else if (QPainter* p = PreparePainter(d)) {
        p->setPen(VectorPen(d));
        if (d.recording && d.recording->LeavesOut(p->pen().width(), p->transform(), from, QPoint(x, y))) {
            return TRUE;
        }
        p->drawLine(from, QPoint(x, y));
    }
    return TRUE;
}
BOOL CDC::LineTo(POINT point) {
    return LineTo(point.x, point.y);
}

BOOL CDC::PolylineTo(const POINT* points, int count) {
    if (m_hDC == nullptr || points == nullptr || count < 0) {
        return FALSE;
    }
    DCData& d = Data(this);
    if (count == 0) {
        return TRUE;
    }
    if (d.inPath || !IsRaster(d)) {
        for (int i = 0; i < count; ++i) {
            LineTo(points[i]);
        }
        return TRUE;
    }
    const QPoint from = d.state.position;
    d.state.position = QPoint(points[count - 1].x, points[count - 1].y);
    if (PenIsNull(d.state.pen.get())) {
        return TRUE;
    }
    std::vector<QPoint> device;
    device.reserve(size_t(count) + 1);
    int64_t ox = 0, oy = 0;
    if (WholePixelShift(d, &ox, &oy) && ox == 0 && oy == 0) {
        device.push_back(from); // the page bitmap's case: logical points are device points
        for (int i = 0; i < count; ++i) {
            device.emplace_back(points[i].x, points[i].y);
        }
    } else if (WholePixelShift(d, &ox, &oy)) {
        device.push_back(QPoint(SaturatedAdd(from.x(), ox), SaturatedAdd(from.y(), oy)));
        for (int i = 0; i < count; ++i) {
            device.push_back(QPoint(SaturatedAdd(points[i].x, ox), SaturatedAdd(points[i].y, oy)));
        }
    } else {
        device.push_back(ToDevice(d, from.x(), from.y()));
        for (int i = 0; i < count; ++i) {
            device.push_back(ToDevice(d, points[i].x, points[i].y));
        }
    }
    DrawOps{d}.Lines(device.data(), device.size());
    return TRUE;
}

bool CDC::KeepsOnlyBounds() const {
    if (m_hDC == nullptr) {
        return false;
    }
    const DCData& d = Data(this);
    return d.recording && d.recording->picture->KeepsBoundsOnly() && !d.state.hasClip && !d.inPath &&
           DeviceTransformOf(d).type() <= QTransform::TxScale;
}

BOOL CDC::BoundChain(POINT from, POINT to, size_t lines) {
    if (!KeepsOnlyBounds() || lines == 0) {
        return FALSE;
    }
    DCData& d = Data(this);
    if (PenIsNull(d.state.pen.get())) {
        d.state.position = QPoint(to.x, to.y); // nothing drawn and nothing counted, as line by line
        return TRUE;
    }
    // With every point of the lines within the reach, each line's grown box overlaps it: none is
    // left out. (QRectF::contains refuses the flat box of a level chain.)
    const QRectF box = DeviceTransformOf(d).mapRect(QRectF(QPointF(from.x, from.y), QPointF(to.x, to.y)).normalized());
    const QRectF reach(d.recording->reach);
    if (d.recording->reachLimited && !(box.left() >= reach.left() && box.right() <= reach.right() &&
                                       box.top() >= reach.top() && box.bottom() <= reach.bottom())) {
        return FALSE;
    }
    d.recording->linesSeen += lines - 1; // LineTo counts the last
    MoveTo(from);
    return LineTo(to);
}

size_t CDC::LinesLeftToKeep() const {
    if (m_hDC == nullptr) {
        return SIZE_MAX;
    }
    const DCData& d = Data(this);
    if (!d.recording || d.recording->linesKept == SIZE_MAX) {
        return SIZE_MAX;
    }
    if (d.recording->picture->KeepsBoundsOnly()) {
        return 0;
    }
    return d.recording->linesKept - std::min(d.recording->linesSeen, d.recording->linesKept);
}

bool CDC::KeepOnlyBoundsBefore(size_t lines) {
    if (lines > LinesLeftToKeep()) {
        EnhMetaFileData& recording = *Data(this).recording;
        if (!recording.picture->KeepsBoundsOnly()) {
            recording.picture->KeepBoundsOnly();
        }
        // It counts as past its count from here, as the line past it would have made it, whatever
        // of those lines a walk for bounds alone then leaves out.
        recording.linesSeen = std::max(recording.linesSeen, recording.linesKept + 1);
    }
    return KeepsOnlyBounds();
}

BOOL CDC::BoundsHold(const RECT& box) const {
    if (!KeepsOnlyBounds()) {
        return FALSE;
    }
    const DCData& d = Data(this);
    if (PenIsNull(d.state.pen.get())) {
        return TRUE; // lines in it would grow nothing
    }
    const QRect bounds = d.recording->picture->BoundingRect();
    if (bounds.isEmpty()) {
        return FALSE;
    }
    // No less than a line within the box grows them by: half the pen's width, mapped, to whole pixels.
    const qreal grow = VectorPenWidth(*d.state.pen) / 2 + 1;
    const QRectF device = DeviceTransformOf(d).mapRect(
        QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)).normalized().adjusted(-grow, -grow, grow, grow));
    return std::floor(device.left()) >= bounds.left() && std::floor(device.top()) >= bounds.top() &&
           std::ceil(device.right()) - 1 <= bounds.right() && std::ceil(device.bottom()) - 1 <= bounds.bottom();
}

BOOL CDC::Polyline(const POINT* points, int count) {
    if (m_hDC == nullptr || points == nullptr || count < 2) {
        return FALSE;
    }
    DCData& d = Data(this);
    // The raster case strokes the device points themselves: a path of a million points would cost
    // more than the pixels it leads to.
    if (!d.inPath && IsRaster(d)) {
        DrawOps ops{d};
        ops.StrokePoints(ops.Points(points, count), false);
        return TRUE;
    }
    QPainterPath logical;
    logical.moveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        logical.lineTo(points[i].x, points[i].y);
    }
    if (AddToPath(d, logical)) {
        return TRUE;
    }
    if (QPainter* p = PreparePainter(d)) {
        p->setPen(VectorPen(d));
        p->drawPath(logical);
    }
    return TRUE;
}

static std::vector<QPoint> FlattenDevice(const DCData& d, const QPainterPath& logical) {
    std::vector<QPoint> out;
    for (const QPolygonF& polygon : DeviceTransformOf(d).map(logical).toSubpathPolygons()) {
        for (const QPointF& p : polygon) {
            const QPoint q(RoundToInt(p.x()), RoundToInt(p.y()));
            if (out.empty() || out.back() != q) {
                out.push_back(q);
            }
        }
    }
    return out;
}

// A curve given in logical coordinates, stroked with the current pen: into an open path, as points
// on a raster surface, or as the path itself on a vector device.
static BOOL StrokeLogicalCurve(DCData& d, const QPainterPath& logical) {
    if (AddToPath(d, logical)) {
        return TRUE;
    }
    if (IsRaster(d)) {
        DrawOps{d}.StrokePoints(FlattenDevice(d, logical), false);
    } else if (QPainter* p = PreparePainter(d)) {
        p->setPen(VectorPen(d));
        p->drawPath(logical);
    }
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* points, int count) {
    if (m_hDC == nullptr || points == nullptr || count < 4 || (count - 1) % 3 != 0) {
        return FALSE;
    }
    DCData& d = Data(this);
    QPainterPath logical;
    logical.moveTo(points[0].x, points[0].y);
    for (int i = 1; i + 2 < count; i += 3) {
        logical.cubicTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                        points[i + 2].y);
    }
    return StrokeLogicalCurve(d, logical);
}

// The elliptic arc of a GDI box from the radial through start to the radial through end,
// anticlockwise on the screen, as a path in logical coordinates.
QPainterPath ArcPath(const QRectF& box, POINT start, POINT end, bool pie) {
    const QPointF c = box.center();
    auto angle = [&](POINT p) { return std::atan2(-(p.y - c.y()), p.x - c.x()) * 180.0 / 3.1415926535; };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    while (sweep <= 0) {
        sweep += 360.0;
    }
    QPainterPath path;
    if (pie) {
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
    }
    return path;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRectF box = BoxRect(d, x1, y1, x2, y2).adjusted(0, 0, -1, -1);
    const QPainterPath logical = ArcPath(box, POINT{x3, y3}, POINT{x4, y4}, false);
    return StrokeLogicalCurve(d, logical);
}

BOOL CDC::Arc(LPCRECT rect, POINT start, POINT end) {
    return rect != nullptr &&
           Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}
