#pragma once
// What the device-context sources (DC.cpp, DCLines.cpp, DCShapes.cpp, DCBlits.cpp, DCText.cpp)
// share: the helpers that map to the device and make pens and brushes, and DrawOps, the raster
// drawing machinery of the primitives. The helpers are inline here because every LineTo and fill
// calls several of them; called out of line across files, they slowed a one-pixel LineTo by more
// than half. Included only by those.

#include "platform/gdi/DC.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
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
#include <unordered_map>

using raster::FromColorRef;
using raster::RoundToInt;

inline int SaturatedAdd(int64_t a, int64_t b) {
    return SaturateToInt32(a + b);
}

inline QString TextFromGbk(LPCTSTR text, int count) {
    if (text == nullptr) {
        return {};
    }
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    const std::string_view bytes(text, length);
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    }
    return QString::fromStdString(Utf8FromGbk(bytes));
}

inline DCData& Data(const CDC* dc) {
    return *dc->m_hDC;
}

// The world transform followed by the viewport's shift, as their product (the shift adds to the
// world's own), without a product for each line drawn.
inline QTransform DeviceTransformOf(const DCData& d) {
    const QPoint o = d.state.viewportOrg;
    if (d.state.graphicsMode != GM_ADVANCED || d.state.world.isIdentity()) {
        return QTransform::fromTranslate(o.x(), o.y());
    }
    const QTransform& w = d.state.world;
    if (o.isNull()) {
        return w;
    }
    return QTransform(w.m11(), w.m12(), w.m21(), w.m22(), w.dx() + o.x(), w.dy() + o.y());
}

// The device offset of a DC whose logical coordinates only shift by whole pixels, the usual case.
inline bool WholePixelShift(const DCData& d, int64_t* dx, int64_t* dy) {
    if (d.state.graphicsMode == GM_ADVANCED && !d.state.world.isIdentity()) {
        return false;
    }
    *dx = d.state.viewportOrg.x();
    *dy = d.state.viewportOrg.y();
    return true;
}

inline QPoint ToDevice(const DCData& d, int x, int y) {
    const QPointF p = DeviceTransformOf(d).map(QPointF(x, y));
    return QPoint(RoundToInt(p.x()), RoundToInt(p.y()));
}

inline bool IsRaster(const DCData& d) {
    return d.target == DCData::Target::Image && d.image != nullptr;
}

inline QPainter* PreparePainter(DCData& d) {
    d.lineStateCurrent = false;
    QPainter* p = d.painter.get();
    if (p == nullptr || !p->isActive()) {
        return nullptr;
    }
    p->resetTransform();
    if (d.state.hasClip) {
        p->setClipRegion(d.state.clip);
    } else {
        p->setClipping(false);
    }
    p->setTransform(DeviceTransformOf(d));
    p->setRenderHint(QPainter::Antialiasing, false);
    // Each primitive sets what it strokes and fills; nothing carries over from the last one.
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::NoBrush);
    p->setBackgroundMode(d.state.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(QColor(QRgb(FromColorRef(d.state.bkColor))));
    return p;
}

inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline bool PenIsNull(const GdiObjectData* pen) {
    return pen == nullptr || (pen->penStyle & PS_STYLE_MASK) == PS_NULL;
}

inline double DevicePenWidth(const DCData& d) {
    const GdiObjectData* pen = d.state.pen.get();
    if (pen == nullptr) {
        return 0;
    }
    if (d.state.graphicsMode != GM_ADVANCED || d.state.world.isIdentity()) {
        return pen->penWidth; // every line of a plain paint asks
    }
    return pen->penWidth * std::sqrt(std::abs(d.state.world.determinant()));
}

inline bool PenIsThin(const DCData& d) {
    return DevicePenWidth(d) <= 1.0;
}

// A geometric pen's ends and joins, as its style bits name them; round when none is named.
inline Qt::PenCapStyle PenCapStyle(int penStyle) {
    const int cap = penStyle & PS_ENDCAP_MASK;
    return cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap;
}
inline Qt::PenJoinStyle PenJoinStyle(int penStyle) {
    const int join = penStyle & PS_JOIN_MASK;
    return join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin;
}

// The width of the vector pen for a GDI pen: none (cosmetic) for one pixel or less.
inline int VectorPenWidth(const GdiObjectData& pen) {
    return pen.penWidth <= 1 ? 0 : pen.penWidth;
}

inline QPen VectorPen(const DCData& d) {
    const GdiObjectData* pen = d.state.pen.get();
    if (PenIsNull(pen)) {
        return QPen(Qt::NoPen);
    }
    QPen qpen(ToQColor(pen->color));
    qpen.setWidth(VectorPenWidth(*pen));
    qpen.setCosmetic(pen->penWidth <= 1);
    switch (pen->penStyle & PS_STYLE_MASK) {
    case PS_DASH:
        qpen.setStyle(pen->penWidth <= 1 ? Qt::DashLine : Qt::SolidLine);
        break;
    case PS_DOT:
        qpen.setStyle(pen->penWidth <= 1 ? Qt::DotLine : Qt::SolidLine);
        break;
    case PS_DASHDOT:
        qpen.setStyle(pen->penWidth <= 1 ? Qt::DashDotLine : Qt::SolidLine);
        break;
    case PS_DASHDOTDOT:
        qpen.setStyle(pen->penWidth <= 1 ? Qt::DashDotDotLine : Qt::SolidLine);
        break;
    default:
        break;
    }
    qpen.setCapStyle(PenCapStyle(pen->penStyle));
    qpen.setJoinStyle(PenJoinStyle(pen->penStyle));
    return qpen;
}

inline QBrush VectorBrush(const DCData& d, const GdiObjectData* brush) {
    if (brush == nullptr) {
        return QBrush(Qt::NoBrush);
    }
    switch (brush->brushStyle) {
    case BS_SOLID:
        return QBrush(ToQColor(brush->color));
    case BS_HATCHED: {
        static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(ToQColor(brush->color), styles[std::clamp(brush->hatch, 0, 5)]);
    }
    case BS_PATTERN: {
        QImage tile = brush->pattern.convertToFormat(QImage::Format_RGB32);
        if (brush->pattern.format() == QImage::Format_Mono) {
            const raster::Source s = raster::BrushSource(brush, d.state);
            for (int y = 0; y < tile.height(); ++y) {
                for (int x = 0; x < tile.width(); ++x) {
                    raster::WritePixel(tile, x, y, s.At(x, y).value_or(0));
                }
            }
        }
        QBrush qbrush(tile);
        // Anchor the tiles at the device origin.
        qbrush.setTransform(DeviceTransformOf(d).inverted());
        return qbrush;
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

// The device-space outline of a GDI box: compatible mode leaves out the right and bottom edges.
inline QRectF BoxRect(const DCData& d, int x1, int y1, int x2, int y2) {
    const int l = std::min(x1, x2);
    const int t = std::min(y1, y2);
    double r = std::max(x1, x2);
    double b = std::max(y1, y2);
    if (d.state.graphicsMode == GM_ADVANCED) {
        r += 1;
        b += 1;
    }
    return QRectF(l, t, r - l, b - t);
}

// Cosmetic pen styles of GDI, in pixels: on, off, on, off ...
inline const std::vector<int>& StylePattern(int style) {
    static const std::vector<int> none;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return none;
    }
}

QRegion DeviceRegionOfRect(const DCData& d, int x1, int y1, int x2, int y2);
bool AddToPath(DCData& d, const QPainterPath& logical);
QPainterPath ArcPath(const QRectF& box, POINT start, POINT end, bool pie);

// ---- drawing machinery shared by the primitives

struct DrawOps {
    DCData& d;

    // Thin lines through device points, each end pixel left out, as LineTo after LineTo draws them.
    void ThinLines(const QPoint* points, size_t count) {
        if (count < 2) {
            return;
        }
        raster::Target target(*d.image, d.state);
        const GdiObjectData* pen = d.state.pen.get();
        const uint32_t color = FromColorRef(pen->color);
        const uint32_t background = FromColorRef(d.state.bkColor);
        const bool opaque = d.state.bkMode == OPAQUE;
        const int rop = d.state.rop2;
        const auto& pattern = StylePattern(pen->penStyle & PS_STYLE_MASK);
        int period = 0;
        for (int n : pattern) {
            period += n;
        }
        // Every segment starts its own pattern and keeps to the box of its ends, so one whose ends
        // both lie beyond the same side of the target has nothing to give.
        const QRect& bounds = target.Bounds();
        const int left = bounds.left(), top = bounds.top(), right = bounds.right(), bottom = bounds.bottom();
        for (size_t s = 0; s + 1 < count; ++s) {
            const QPoint a = points[s], b = points[s + 1];
            if ((a.x() < left && b.x() < left) || (a.x() > right && b.x() > right) ||
                (a.y() < top && b.y() < top) || (a.y() > bottom && b.y() > bottom)) {
                continue;
            }
            const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
            if (period == 0 && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
                // A one-pixel step, as curves are made of: its start pixel, or nothing.
                if (dx != 0 || dy != 0) {
                    target.Plot(a.x(), a.y(), color, rop);
                }
                continue;
            }
            const auto [first, last] = raster::LineRangeInside(a.x(), a.y(), b.x(), b.y(), target.Bounds());
            if (period == 0) {
                raster::WalkLine(a.x(), a.y(), b.x(), b.y(), first, last,
                                 [&](int x, int y, int64_t) { target.Plot(x, y, color, rop); });
                continue;
            }
            raster::WalkLine(a.x(), a.y(), b.x(), b.y(), first, last, [&](int x, int y, int64_t i) {
                int at = static_cast<int>(i % period);
                size_t k = 0;
                while (at >= pattern[k]) {
                    at -= pattern[k];
                    ++k;
                }
                if (k % 2 == 0) {
                    target.Plot(x, y, color, rop);
                } else if (opaque) {
                    target.Plot(x, y, background, rop);
                }
            });
        }
    }

    // Where a wide pen's centre runs relative to the device points of its line. GDI centres an odd
    // width on the points' pixels and gives an even width its extra half above and left: a line of
    // width 2 at x covers x - 1 and x, one of width 4 covers x - 2 to x + 1.
    QPointF PenCentreOffset() const {
        const double width = std::max(DevicePenWidth(d), 1.0);
        const double whole = std::round(width);
        const bool even = std::fabs(width - whole) < 1e-9 && std::fmod(whole, 2.0) == 0.0;
        return even ? QPointF(0.0, 0.0) : QPointF(0.5, 0.5);
    }

    // The pixels a wide pen covers along one segment, each segment on its own as LineTo strokes it.
    raster::Coverage SegmentCoverage(QPoint a, QPoint b, const QRect& limit) const {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        return raster::Cover(Stroke(path.translated(PenCentreOffset())), limit);
    }

    // The coverage of a short segment from the origin, shared by every segment of the same steps
    // in the same pen: a stroke does not change under whole-pixel moves, and the same short strokes
    // (handle squares, dashes, the steps of curves) come paint after paint. A few hundred are kept.
    const raster::Coverage* ShortSegmentCoverage(int64_t dx, int64_t dy, int64_t reach) const {
        constexpr int64_t kShort = 32;
        // A pen wider than a short segment is long covers more than is worth keeping.
        if (dx < -kShort || dx > kShort || dy < -kShort || dy > kShort || reach > 2 * kShort) {
            return nullptr;
        }
        struct Key {
            double width;
            int style;
            int dx, dy;
            bool operator==(const Key&) const = default;
        };
        struct KeyHash {
            size_t operator()(const Key& k) const {
                return std::hash<double>()(k.width) ^ (size_t(k.style) << 20) ^ (size_t(k.dx + 64) << 8) ^
                       size_t(k.dy + 64);
            }
        };
        thread_local std::unordered_map<Key, raster::Coverage, KeyHash> kept;
        const Key key{DevicePenWidth(d), d.state.pen->penStyle, int(dx), int(dy)};
        if (const auto found = kept.find(key); found != kept.end()) {
            return &found->second;
        }
        if (kept.size() >= 512) {
            kept.clear();
        }
        const QRect whole(int(std::min<int64_t>(dx, 0) - reach - 2), int(std::min<int64_t>(dy, 0) - reach - 2),
                          int(std::abs(dx) + 2 * reach + 5), int(std::abs(dy) + 2 * reach + 5));
        return &kept.emplace(key, SegmentCoverage(QPoint(0, 0), QPoint(int(dx), int(dy)), whole)).first->second;
    }

    // Wide lines through device points, as LineTo after LineTo strokes them. With the copy operation
    // the union of the segments is painted once; short segments take their kept coverage, shifted.
    void WideLines(const QPoint* points, size_t count) {
        if (count < 2) {
            return;
        }
        raster::Target target(*d.image, d.state);
        const raster::Source ink = raster::SolidSource(FromColorRef(d.state.pen->color));
        const int64_t reach = static_cast<int64_t>(std::ceil(DevicePenWidth(d))) + 2;
        if (d.state.rop2 != R2_COPYPEN) {
            for (size_t s = 0; s + 1 < count; ++s) {
                const QPoint a = points[s], b = points[s + 1];
                if (const raster::Coverage* kept =
                        ShortSegmentCoverage(int64_t(b.x()) - a.x(), int64_t(b.y()) - a.y(), reach)) {
                    raster::Coverage moved = *kept;
                    moved.bounds.translate(a);
                    raster::PaintCoverage(target, moved, ink, d.state.rop2);
                } else {
                    raster::PaintCoverage(target, SegmentCoverage(a, b, target.Bounds()), ink, d.state.rop2);
                }
            }
            return;
        }
        int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
        for (size_t s = 0; s < count; ++s) {
            left = std::min<int64_t>(left, points[s].x());
            right = std::max<int64_t>(right, points[s].x());
            top = std::min<int64_t>(top, points[s].y());
            bottom = std::max<int64_t>(bottom, points[s].y());
        }
        const QRect& bounds = target.Bounds();
        left = std::max<int64_t>(left - reach, bounds.left());
        top = std::max<int64_t>(top - reach, bounds.top());
        right = std::min<int64_t>(right + reach, bounds.right());
        bottom = std::min<int64_t>(bottom + reach, bounds.bottom());
        if (left > right || top > bottom) {
            return;
        }
        raster::Coverage all;
        all.bounds = QRect(int(left), int(top), int(right - left + 1), int(bottom - top + 1));
        all.on.assign(size_t(all.bounds.width()) * all.bounds.height(), 0);
        auto add = [&](const raster::Coverage& c, int shiftX, int shiftY) {
            for (int y = c.bounds.top(); y <= c.bounds.bottom(); ++y) {
                const int64_t ty = int64_t(y) + shiftY - all.bounds.top();
                if (ty < 0 || ty >= all.bounds.height()) {
                    continue;
                }
                const uint8_t* from = c.on.data() + size_t(y - c.bounds.top()) * c.bounds.width();
                uint8_t* to = all.on.data() + size_t(ty) * all.bounds.width();
                for (int x = 0; x < c.bounds.width(); ++x) {
                    const int64_t tx = int64_t(c.bounds.left()) + x + shiftX - all.bounds.left();
                    if (from[x] != 0 && tx >= 0 && tx < all.bounds.width()) {
                        to[tx] = 1;
                    }
                }
            }
        };
        for (size_t s = 0; s + 1 < count; ++s) {
            const QPoint a = points[s], b = points[s + 1];
            // A segment whose pen cannot reach the painted box adds nothing.
            if (std::max(a.x(), b.x()) + reach < all.bounds.left() || std::min(a.x(), b.x()) - reach > all.bounds.right() ||
                std::max(a.y(), b.y()) + reach < all.bounds.top() || std::min(a.y(), b.y()) - reach > all.bounds.bottom()) {
                continue;
            }
            if (const raster::Coverage* kept =
                    ShortSegmentCoverage(int64_t(b.x()) - a.x(), int64_t(b.y()) - a.y(), reach)) {
                add(*kept, a.x(), a.y());
            } else {
                add(SegmentCoverage(a, b, all.bounds), 0, 0);
            }
        }
        raster::PaintCoverage(target, all, ink, R2_COPYPEN);
    }

    void Lines(const QPoint* points, size_t count) {
        if (PenIsThin(d)) {
            ThinLines(points, count);
        } else {
            WideLines(points, count);
        }
    }

    QPainterPath Stroke(const QPainterPath& centreLine) const {
        const GdiObjectData* pen = d.state.pen.get();
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(DevicePenWidth(d), 1.0));
        stroker.setCapStyle(PenCapStyle(pen->penStyle));
        stroker.setJoinStyle(PenJoinStyle(pen->penStyle));
        return stroker.createStroke(centreLine).simplified();
    }

    // A wide pen along a device path whose points are pixel positions.
    void WideStroke(const QPainterPath& devicePath) {
        raster::Target target(*d.image, d.state);
        const QPainterPath centred = devicePath.translated(PenCentreOffset());
        const QPainterPath outline = Stroke(centred);
        const raster::Coverage c = raster::Cover(outline, target.Bounds());
        raster::PaintCoverage(target, c, raster::SolidSource(FromColorRef(d.state.pen->color)), d.state.rop2);
    }

    // An open or closed run of device points in the current pen.
    void StrokePoints(const std::vector<QPoint>& points, bool closed) {
        if (PenIsNull(d.state.pen.get()) || points.size() < 2) {
            return;
        }
        if (PenIsThin(d)) {
            ThinLines(points.data(), points.size());
            if (closed) {
                const QPoint closing[2] = {points.back(), points.front()};
                ThinLines(closing, 2);
            }
            return;
        }
        QPainterPath path;
        path.moveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
        if (closed) {
            path.closeSubpath();
        }
        WideStroke(path);
    }

    // A closed shape given as a device path: interior in the brush, outline in the pen. A thin
    // outline is the shape's own border pixels; a wide one is centred on the border.
    void Shape(const QPainterPath& devicePath, const QPainterPath& centreLine, bool fill) {
        raster::Target target(*d.image, d.state);
        const raster::Coverage area = raster::Cover(devicePath, target.Bounds().adjusted(-1, -1, 1, 1));
        const bool pen = !PenIsNull(d.state.pen.get());
        const bool thin = PenIsThin(d);
        raster::Coverage border;
        if (pen && thin) {
            border = raster::Boundary(area);
        }
        if (fill) {
            const raster::Source brush = raster::BrushSource(d.state.brush.get(), d.state);
            raster::PaintCoverage(target, pen && thin ? raster::Subtract(area, border) : area, brush,
                                  d.state.rop2);
        }
        if (!pen) {
            return;
        }
        if (thin) {
            raster::PaintCoverage(target, border, raster::SolidSource(FromColorRef(d.state.pen->color)),
                                  d.state.rop2);
        } else {
            const QPainterPath outline = Stroke(centreLine);
            raster::PaintCoverage(target, raster::Cover(outline, target.Bounds()),
                                  raster::SolidSource(FromColorRef(d.state.pen->color)), d.state.rop2);
        }
    }

    void FillDeviceRegion(const QRegion& region, const raster::Source& source, int rop, QPoint offset = QPoint()) {
        raster::Target target(*d.image, d.state);
        raster::PaintRegion(target, region, source, rop, offset);
    }

    // Device points of logical ones.
    std::vector<QPoint> Points(const POINT* points, int count) const {
        std::vector<QPoint> out;
        out.reserve(count);
        int64_t dx = 0, dy = 0;
        if (WholePixelShift(d, &dx, &dy)) {
            // A whole-pixel shift rounds to itself: the sum, saturated, is what the mapping gives,
            // without a transform built and applied for each of a curve's points.
            for (int i = 0; i < count; ++i) {
                out.emplace_back(SaturatedAdd(points[i].x, dx), SaturatedAdd(points[i].y, dy));
            }
            return out;
        }
        for (int i = 0; i < count; ++i) {
            out.push_back(ToDevice(d, points[i].x, points[i].y));
        }
        return out;
    }
};
