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

namespace {

using raster::FromColorRef;

using raster::RoundToInt;

int SaturatedAdd(int64_t a, int64_t b) {
    return static_cast<int>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

QString TextFromGbk(LPCTSTR text, int count) {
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

DCData& Data(const CDC* dc) {
    return *dc->m_hDC;
}

QTransform DeviceTransformOf(const DCData& d) {
    QTransform t = d.state.graphicsMode == GM_ADVANCED ? d.state.world : QTransform();
    return t * QTransform::fromTranslate(d.state.viewportOrg.x(), d.state.viewportOrg.y());
}

// The device offset of a DC whose logical coordinates only shift by whole pixels, the usual case.
bool WholePixelShift(const DCData& d, int64_t* dx, int64_t* dy) {
    if (d.state.graphicsMode == GM_ADVANCED && !d.state.world.isIdentity()) {
        return false;
    }
    *dx = d.state.viewportOrg.x();
    *dy = d.state.viewportOrg.y();
    return true;
}

QPoint ToDevice(const DCData& d, int x, int y) {
    const QPointF p = DeviceTransformOf(d).map(QPointF(x, y));
    return QPoint(RoundToInt(p.x()), RoundToInt(p.y()));
}

bool IsRaster(const DCData& d) {
    return d.target == DCData::Target::Image && d.image != nullptr;
}

QPainter* PreparePainter(DCData& d) {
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

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

bool PenIsNull(const GdiObjectData* pen) {
    return pen == nullptr || (pen->penStyle & PS_STYLE_MASK) == PS_NULL;
}

double DevicePenWidth(const DCData& d) {
    const GdiObjectData* pen = d.state.pen.get();
    if (pen == nullptr) {
        return 0;
    }
    if (d.state.graphicsMode != GM_ADVANCED || d.state.world.isIdentity()) {
        return pen->penWidth; // every line of a plain paint asks
    }
    return pen->penWidth * std::sqrt(std::abs(d.state.world.determinant()));
}

bool PenIsThin(const DCData& d) {
    return DevicePenWidth(d) <= 1.0;
}

QPen VectorPen(const DCData& d) {
    const GdiObjectData* pen = d.state.pen.get();
    if (PenIsNull(pen)) {
        return QPen(Qt::NoPen);
    }
    QPen qpen(ToQColor(pen->color));
    qpen.setWidth(pen->penWidth <= 1 ? 0 : pen->penWidth);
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
    const int cap = pen->penStyle & PS_ENDCAP_MASK;
    qpen.setCapStyle(cap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                     : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                               : Qt::RoundCap);
    const int join = pen->penStyle & PS_JOIN_MASK;
    qpen.setJoinStyle(join == PS_JOIN_BEVEL   ? Qt::BevelJoin
                      : join == PS_JOIN_MITER ? Qt::MiterJoin
                                              : Qt::RoundJoin);
    return qpen;
}

QBrush VectorBrush(const DCData& d, const GdiObjectData* brush) {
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
QRectF BoxRect(const DCData& d, int x1, int y1, int x2, int y2) {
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

void KeepRecent(DCData& d, std::shared_ptr<GdiObjectData> previous) {
    if (!previous || previous->stock) {
        return;
    }
    d.recent.push_back(std::move(previous));
    if (d.recent.size() > 16) {
        d.recent.pop_front();
    }
}

template <typename T> T* SelectInto(DCData& d, std::shared_ptr<GdiObjectData>& slot, T* object) {
    if (object == nullptr || object->m_hObject == nullptr) {
        return nullptr;
    }
    auto next = GdiObjectData::Share(object->m_hObject);
    if (!next) {
        return nullptr;
    }
    auto previous = std::move(slot);
    slot = std::move(next);
    T* result = previous ? static_cast<T*>(CGdiObject::FromHandle(previous.get())) : nullptr;
    KeepRecent(d, std::move(previous));
    return result;
}

// Cosmetic pen styles of GDI, in pixels: on, off, on, off ...
const std::vector<int>& StylePattern(int style) {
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

} // namespace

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
        for (size_t s = 0; s + 1 < count; ++s) {
            const QPoint a = points[s], b = points[s + 1];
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

    // Wide lines through device points, as LineTo after LineTo strokes them. With the copy operation
    // the union of the segments is painted once, and one-pixel steps (the dashes of patterned lines)
    // reuse the coverage of their direction, shifted: a stroke does not change under whole-pixel moves.
    void WideLines(const QPoint* points, size_t count) {
        if (count < 2) {
            return;
        }
        raster::Target target(*d.image, d.state);
        const raster::Source ink = raster::SolidSource(FromColorRef(d.state.pen->color));
        if (d.state.rop2 != R2_COPYPEN) {
            for (size_t s = 0; s + 1 < count; ++s) {
                raster::PaintCoverage(target, SegmentCoverage(points[s], points[s + 1], target.Bounds()), ink,
                                      d.state.rop2);
            }
            return;
        }
        const int64_t reach = static_cast<int64_t>(std::ceil(DevicePenWidth(d))) + 2;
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
        std::optional<raster::Coverage> steps[9];
        const QRect stepLimit(int(-reach - 2), int(-reach - 2), int(2 * reach + 5), int(2 * reach + 5));
        for (size_t s = 0; s + 1 < count; ++s) {
            const QPoint a = points[s], b = points[s + 1];
            const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
            if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
                std::optional<raster::Coverage>& step = steps[(dy + 1) * 3 + dx + 1];
                if (!step) {
                    step = SegmentCoverage(QPoint(0, 0), QPoint(int(dx), int(dy)), stepLimit);
                }
                add(*step, a.x(), a.y());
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
        const int cap = pen->penStyle & PS_ENDCAP_MASK;
        stroker.setCapStyle(cap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                            : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                      : Qt::RoundCap);
        const int join = pen->penStyle & PS_JOIN_MASK;
        stroker.setJoinStyle(join == PS_JOIN_BEVEL   ? Qt::BevelJoin
                             : join == PS_JOIN_MITER ? Qt::MiterJoin
                                                     : Qt::RoundJoin);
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

    void FillDeviceRegion(const QRegion& region, const raster::Source& source, int rop) {
        raster::Target target(*d.image, d.state);
        raster::PaintRegion(target, region, source, rop);
    }

    // Device points of logical ones.
    std::vector<QPoint> Points(const POINT* points, int count) const {
        std::vector<QPoint> out;
        out.reserve(count);
        for (int i = 0; i < count; ++i) {
            out.push_back(ToDevice(d, points[i].x, points[i].y));
        }
        return out;
    }
};

// ---- access for the rest of the platform

void GdiAccess::AttachImage(CDC& dc, QImage* image) {
    DCData* d = dc.CreateOwnData();
    d->target = DCData::Target::Image;
    d->image = image;
}

BOOL GdiAccess::AttachPrinter(CDC& dc, QPrinter* printer) {
    if (printer == nullptr) {
        return FALSE;
    }
    DCData* d = dc.CreateOwnData();
    d->target = DCData::Target::Printer;
    d->printer = printer;
    d->painter = std::make_unique<QPainter>();
    if (!d->painter->begin(printer)) {
        dc.DeleteDC();
        return FALSE;
    }
    dc.m_bPrinting = TRUE;
    return TRUE;
}

void GdiAccess::AttachPrinterCaps(CDC& dc, QPrinter* printer) {
    DCData* d = dc.CreateOwnData();
    d->target = DCData::Target::Printer;
    d->printer = printer;
    dc.m_bPrinting = TRUE;
}

DCData* GdiAccess::Data(const CDC& dc) {
    return dc.m_hDC;
}
QPainter* GdiAccess::Painter(const CDC& dc) {
    return dc.m_hDC != nullptr ? dc.m_hDC->painter.get() : nullptr;
}
QTransform GdiAccess::DeviceTransform(const CDC& dc) {
    return dc.m_hDC != nullptr ? DeviceTransformOf(*dc.m_hDC) : QTransform();
}

// ---- CDC lifetime

CDC::CDC() = default;

CDC::~CDC() {
    DeleteDC();
}

DCData* CDC::CreateOwnData() {
    DeleteDC();
    EnsureGuiApplication();
    own_ = new DCData;
    own_->owner = this;
    own_->state.pen = StockObject(BLACK_PEN);
    own_->state.brush = StockObject(WHITE_BRUSH);
    own_->state.font = StockObject(SYSTEM_FONT);
    m_hDC = own_;
    m_hAttribDC = own_;
    return own_;
}

CDC* CDC::FromHandle(HDC handle) {
    return handle != nullptr ? handle->owner : nullptr;
}

BOOL CDC::CreateCompatibleDC(CDC* /*dc*/) {
    DCData* d = CreateOwnData();
    d->target = DCData::Target::Image;
    d->memory = true;
    CBitmap initial;
    initial.CreateBitmap(1, 1, 1, 1, nullptr);
    d->defaultBitmap = GdiObjectData::Share(initial.m_hObject);
    d->bitmap = d->defaultBitmap;
    d->image = &d->bitmap->image;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (own_ == nullptr) {
        return FALSE;
    }
    if (own_->painter && own_->painter->isActive()) {
        own_->painter->end();
    }
    delete own_;
    own_ = nullptr;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    m_bPrinting = FALSE;
    return TRUE;
}

BOOL CDC::Attach(HDC handle) {
    if (handle == nullptr || m_hDC != nullptr) {
        return FALSE;
    }
    m_hDC = handle;
    m_hAttribDC = handle;
    m_bPrinting = handle->target == DCData::Target::Printer;
    return TRUE;
}

HDC CDC::Detach() {
    HDC handle = m_hDC;
    if (handle == own_) {
        return nullptr; // a DC this object made is deleted, not detached
    }
    m_hDC = own_;
    m_hAttribDC = own_;
    m_bPrinting = FALSE;
    return handle;
}

void CDC::SetAttribDC(HDC attribDC) {
    m_hAttribDC = attribDC;
}
void CDC::SetOutputDC(HDC outputDC) {
    m_hDC = outputDC;
}
void CDC::ReleaseAttribDC() {
    m_hAttribDC = m_hDC;
}
void CDC::ReleaseOutputDC() {
    m_hDC = own_;
}

// ---- objects

CPen* CDC::SelectObject(CPen* pen) {
    return m_hDC != nullptr ? SelectInto(Data(this), Data(this).state.pen, pen) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return m_hDC != nullptr ? SelectInto(Data(this), Data(this).state.brush, brush) : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    return m_hDC != nullptr ? SelectInto(Data(this), Data(this).state.font, font) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (m_hDC == nullptr || !Data(this).memory || bitmap == nullptr || bitmap->m_hObject == nullptr) {
        return nullptr;
    }
    DCData& d = Data(this);
    CBitmap* previous = SelectInto(d, d.bitmap, bitmap);
    d.image = &d.bitmap->image;
    return previous;
}

int CDC::SelectObject(CRgn* region) {
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (object == nullptr || object->m_hObject == nullptr) {
        return nullptr;
    }
    switch (object->m_hObject->kind) {
    case GdiObjectData::Kind::Pen:
        return SelectObject(static_cast<CPen*>(object));
    case GdiObjectData::Kind::Brush:
        return SelectObject(static_cast<CBrush*>(object));
    case GdiObjectData::Kind::Font:
        return SelectObject(static_cast<CFont*>(object));
    case GdiObjectData::Kind::Bitmap:
        return SelectObject(static_cast<CBitmap*>(object));
    case GdiObjectData::Kind::Region:
        SelectClipRgn(static_cast<CRgn*>(object));
        return nullptr;
    }
    return nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ handle) {
    CGdiObject* previous = SelectObject(CGdiObject::FromHandle(handle));
    return previous != nullptr ? previous->m_hObject : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ stock = GetStockObject(index);
    return stock != nullptr ? SelectObject(CGdiObject::FromHandle(stock)) : nullptr;
}

CPen* CDC::GetCurrentPen() const {
    return m_hDC != nullptr ? CPen::FromHandle(Data(this).state.pen.get()) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const {
    return m_hDC != nullptr ? CBrush::FromHandle(Data(this).state.brush.get()) : nullptr;
}
CFont* CDC::GetCurrentFont() const {
    return m_hDC != nullptr ? CFont::FromHandle(Data(this).state.font.get()) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const {
    return m_hDC != nullptr ? CBitmap::FromHandle(Data(this).bitmap.get()) : nullptr;
}

// ---- state

#define DC_STATE_SETTER(Setter, Getter, Type, field)                                                         \
    Type CDC::Setter(Type value) {                                                                           \
        if (m_hDC == nullptr) {                                                                              \
            return Type{};                                                                                   \
        }                                                                                                    \
        const Type previous = Data(this).state.field;                                                        \
        Data(this).state.field = value;                                                                      \
        return previous;                                                                                     \
    }                                                                                                        \
    Type CDC::Getter() const {                                                                               \
        return m_hDC != nullptr ? Data(this).state.field : Type{};                                           \
    }

DC_STATE_SETTER(SetTextColor, GetTextColor, COLORREF, textColor)
DC_STATE_SETTER(SetBkColor, GetBkColor, COLORREF, bkColor)
DC_STATE_SETTER(SetStretchBltMode, GetStretchBltMode, int, stretchMode)
DC_STATE_SETTER(SetTextAlign, GetTextAlign, UINT, textAlign)
#undef DC_STATE_SETTER

int CDC::SetBkMode(int mode) {
    if (m_hDC == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) {
        return 0;
    }
    return std::exchange(Data(this).state.bkMode, mode);
}
int CDC::GetBkMode() const {
    return m_hDC != nullptr ? Data(this).state.bkMode : 0;
}

int CDC::SetROP2(int mode) {
    if (m_hDC == nullptr || mode < R2_BLACK || mode > R2_WHITE) {
        return 0;
    }
    return std::exchange(Data(this).state.rop2, mode);
}
int CDC::GetROP2() const {
    return m_hDC != nullptr ? Data(this).state.rop2 : 0;
}

int CDC::SetPolyFillMode(int mode) {
    if (m_hDC == nullptr || (mode != ALTERNATE && mode != WINDING)) {
        return 0;
    }
    return std::exchange(Data(this).state.polyFillMode, mode);
}
int CDC::GetPolyFillMode() const {
    return m_hDC != nullptr ? Data(this).state.polyFillMode : 0;
}

int CDC::SetMapMode(int mode) {
    return m_hDC != nullptr && mode == MM_TEXT ? MM_TEXT : 0;
}
int CDC::GetMapMode() const {
    return MM_TEXT;
}

int CDC::SetGraphicsMode(int mode) {
    if (m_hDC == nullptr || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) {
        return 0;
    }
    return std::exchange(Data(this).state.graphicsMode, mode);
}
int CDC::GetGraphicsMode() const {
    return m_hDC != nullptr ? Data(this).state.graphicsMode : 0;
}

static QTransform FromXform(const XFORM& x) {
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

// Singular or non-finite matrices are refused, as GDI refuses them.
static bool UsableTransform(const QTransform& t) {
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), t.determinant()};
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return t.determinant() != 0.0;
}

BOOL CDC::SetWorldTransform(const XFORM* xform) {
    if (m_hDC == nullptr || xform == nullptr || Data(this).state.graphicsMode != GM_ADVANCED) {
        return FALSE;
    }
    const QTransform t = FromXform(*xform);
    if (!UsableTransform(t)) {
        return FALSE;
    }
    Data(this).state.world = t;
    return TRUE;
}

BOOL CDC::GetWorldTransform(XFORM* xform) const {
    if (m_hDC == nullptr || xform == nullptr) {
        return FALSE;
    }
    const QTransform& t = Data(this).state.world;
    *xform =
        XFORM{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
    return TRUE;
}

BOOL CDC::ModifyWorldTransform(const XFORM* xform, DWORD mode) {
    if (m_hDC == nullptr || Data(this).state.graphicsMode != GM_ADVANCED) {
        return FALSE;
    }
    QTransform& world = Data(this).state.world;
    if (mode == MWT_IDENTITY) {
        world = QTransform();
        return TRUE;
    }
    if (xform == nullptr) {
        return FALSE;
    }
    const QTransform t = FromXform(*xform);
    QTransform result;
    if (mode == MWT_LEFTMULTIPLY) {
        result = t * world; // the new matrix acts first on drawn points
    } else if (mode == MWT_RIGHTMULTIPLY) {
        result = world * t;
    } else {
        return FALSE;
    }
    if (!UsableTransform(result)) {
        return FALSE;
    }
    world = result;
    return TRUE;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    if (m_hDC == nullptr) {
        return {};
    }
    const QPoint previous = std::exchange(Data(this).state.viewportOrg, QPoint(x, y));
    return {previous.x(), previous.y()};
}
CPoint CDC::SetViewportOrg(POINT point) {
    return SetViewportOrg(point.x, point.y);
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    const CPoint previous = GetViewportOrg();
    SetViewportOrg(previous.x + dx, previous.y + dy);
    return previous;
}
CPoint CDC::GetViewportOrg() const {
    return m_hDC != nullptr ? CPoint(Data(this).state.viewportOrg.x(), Data(this).state.viewportOrg.y())
                            : CPoint();
}

void CDC::LPtoDP(LPPOINT points, int count) const {
    if (m_hDC == nullptr || points == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToDevice(Data(this), points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}
void CDC::LPtoDP(LPRECT rect) const {
    LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::DPtoLP(LPPOINT points, int count) const {
    if (m_hDC == nullptr || points == nullptr) {
        return;
    }
    const QTransform inverse = DeviceTransformOf(Data(this)).inverted();
    for (int i = 0; i < count; ++i) {
        const QPointF p = inverse.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{RoundToInt(p.x()), RoundToInt(p.y())};
    }
}
void CDC::DPtoLP(LPRECT rect) const {
    DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}

int CDC::SaveDC() {
    if (m_hDC == nullptr) {
        return 0;
    }
    Data(this).saved.push_back(Data(this).state);
    return static_cast<int>(Data(this).saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    auto& saved = Data(this).saved;
    const int count = static_cast<int>(saved.size());
    const int index = savedDC < 0 ? count + savedDC + 1 : savedDC;
    if (index < 1 || index > count) {
        return FALSE;
    }
    Data(this).state = saved[index - 1];
    saved.resize(index - 1);
    return TRUE;
}

// ---- clipping

static int RegionKind(const QRegion& region) {
    return region.isEmpty() ? NULLREGION : region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static QRegion DeviceRegionOfRect(const DCData& d, int x1, int y1, int x2, int y2) {
    const QRectF box(QPointF(std::min(x1, x2), std::min(y1, y2)),
                     QPointF(std::max(x1, x2), std::max(y1, y2)));
    const QPolygonF mapped = DeviceTransformOf(d).map(QPolygonF(box));
    return raster::PolygonRegion(mapped, Qt::OddEvenFill);
}

int CDC::SelectClipRgn(CRgn* region) {
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
    if (m_hDC == nullptr) {
        return ERROR;
    }
    DCState& s = Data(this).state;
    if (region == nullptr || region->m_hObject == nullptr) {
        if (mode != RGN_COPY) {
            return ERROR;
        }
        s.hasClip = false;
        s.clip = QRegion();
        return SIMPLEREGION;
    }
    const QRegion& r = region->m_hObject->region;
    if (mode == RGN_COPY || !s.hasClip) {
        if (mode == RGN_DIFF && !s.hasClip) {
            return ERROR;
        }
        s.clip = mode == RGN_AND || mode == RGN_OR || mode == RGN_XOR || mode == RGN_COPY ? r : QRegion();
    } else {
        switch (mode) {
        case RGN_AND:
            s.clip = s.clip.intersected(r);
            break;
        case RGN_OR:
            s.clip = s.clip.united(r);
            break;
        case RGN_XOR:
            s.clip = s.clip.xored(r);
            break;
        case RGN_DIFF:
            s.clip = s.clip.subtracted(r);
            break;
        default:
            return ERROR;
        }
    }
    s.hasClip = true;
    return RegionKind(s.clip);
}

static QRegion CurrentClipOrDevice(const DCData& d) {
    if (d.state.hasClip) {
        return d.state.clip;
    }
    if (d.image != nullptr) {
        return QRegion(d.image->rect());
    }
    // A printer's device is its printable area, with the origin at its top left corner.
    if (d.target == DCData::Target::Printer && d.printer != nullptr) {
        const QRect paint = d.printer->pageLayout().paintRectPixels(d.printer->resolution());
        return QRegion(0, 0, paint.width(), paint.height());
    }
    return QRegion(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    if (m_hDC == nullptr) {
        return ERROR;
    }
    DCData& d = Data(this);
    d.state.clip = CurrentClipOrDevice(d).intersected(DeviceRegionOfRect(d, x1, y1, x2, y2));
    d.state.hasClip = true;
    return RegionKind(d.state.clip);
}
int CDC::IntersectClipRect(LPCRECT rect) {
    return rect != nullptr ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    if (m_hDC == nullptr) {
        return ERROR;
    }
    DCData& d = Data(this);
    d.state.clip = CurrentClipOrDevice(d).subtracted(DeviceRegionOfRect(d, x1, y1, x2, y2));
    d.state.hasClip = true;
    return RegionKind(d.state.clip);
}
int CDC::ExcludeClipRect(LPCRECT rect) {
    return rect != nullptr ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::GetClipBox(LPRECT rect) const {
    if (m_hDC == nullptr || rect == nullptr) {
        return ERROR;
    }
    const DCData& d = Data(this);
    QRegion region = CurrentClipOrDevice(d);
    if (d.image != nullptr) {
        region &= d.image->rect();
    }
    const QRect box = DeviceTransformOf(d).inverted().mapRect(region.boundingRect());
    *rect = raster::RectOfPixels(box);
    return RegionKind(region);
}

// ---- device caps

int CDC::GetDeviceCaps(int index) const {
    const DCData* d = m_hAttribDC != nullptr ? m_hAttribDC : m_hDC;
    if (d == nullptr) {
        return 0;
    }
    if (d->target == DCData::Target::Picture && d->reference != nullptr && d->reference != d) {
        return CDC::FromHandle(d->reference) != nullptr ? CDC::FromHandle(d->reference)->GetDeviceCaps(index)
                                                        : 0;
    }
    if (d->target == DCData::Target::Printer && d->printer != nullptr) {
        const int dpi = d->printer->resolution();
        const QRect paint = d->printer->pageLayout().paintRectPixels(dpi);
        const QRect full = d->printer->pageLayout().fullRectPixels(dpi);
        switch (index) {
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dpi;
        case HORZRES:
            return paint.width();
        case VERTRES:
            return paint.height();
        case HORZSIZE:
            return MulDiv(paint.width(), 254, dpi * 10);
        case VERTSIZE:
            return MulDiv(paint.height(), 254, dpi * 10);
        case PHYSICALWIDTH:
            return full.width();
        case PHYSICALHEIGHT:
            return full.height();
        case PHYSICALOFFSETX:
            return paint.left() - full.left();
        case PHYSICALOFFSETY:
            return paint.top() - full.top();
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return 0x7E99;
        default:
            return 0;
        }
    }
    const int ppi = ScreenPixelsPerInch();
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        screen = s->size();
    }
    switch (index) {
    case TECHNOLOGY:
        return d->target == DCData::Target::Picture ? DT_METAFILE : DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return ppi;
    case HORZRES:
        return screen.width();
    case VERTRES:
        return screen.height();
    case HORZSIZE:
        return MulDiv(screen.width(), 254, ppi * 10);
    case VERTSIZE:
        return MulDiv(screen.height(), 254, ppi * 10);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0x7E99;
    default:
        return 0;
    }
}

// ---- paths

namespace {

bool AddToPath(DCData& d, const QPainterPath& logical) {
    if (!d.inPath) {
        return false;
    }
    d.path.addPath(DeviceTransformOf(d).map(logical));
    return true;
}

} // namespace

BOOL CDC::BeginPath() {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    Data(this).inPath = true;
    Data(this).pathClosed = false;
    Data(this).path = QPainterPath();
    return TRUE;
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
    if (m_hDC == nullptr) {
        return FALSE;
    }
    Data(this).inPath = false;
    Data(this).pathClosed = false;
    Data(this).path = QPainterPath();
    return TRUE;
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
    } else if (QPainter* p = PreparePainter(d)) {
        p->setPen(VectorPen(d));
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

BOOL CDC::Polyline(const POINT* points, int count) {
    if (m_hDC == nullptr || points == nullptr || count < 2) {
        return FALSE;
    }
    DCData& d = Data(this);
    QPainterPath logical;
    logical.moveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        logical.lineTo(points[i].x, points[i].y);
    }
    if (AddToPath(d, logical)) {
        return TRUE;
    }
    if (IsRaster(d)) {
        DrawOps ops{d};
        ops.StrokePoints(ops.Points(points, count), false);
    } else if (QPainter* p = PreparePainter(d)) {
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

namespace {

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

} // namespace

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRectF box = BoxRect(d, x1, y1, x2, y2).adjusted(0, 0, -1, -1);
    const QPainterPath logical = ArcPath(box, POINT{x3, y3}, POINT{x4, y4}, false);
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

BOOL CDC::Arc(LPCRECT rect, POINT start, POINT end) {
    return rect != nullptr &&
           Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}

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
        // One fill of the whole region with the brush set once: a recording keeps a brush with each
        // change of it, a pattern brush as an encoded image, and a fill rectangle by rectangle would
        // keep (and replay) two for every row of the region.
        QPainterPath path;
        path.addRegion(region);
        p->setPen(Qt::NoPen);
        p->setBrush(deviceBrush);
        p->drawPath(path);
    }
}

QRegion LogicalRegionToDevice(const DCData& d, const QRegion& region) {
    const QTransform t = DeviceTransformOf(d);
    if (t.type() <= QTransform::TxTranslate) {
        return region.translated(RoundToInt(t.dx()), RoundToInt(t.dy()));
    }
    QRegion mapped;
    for (const QRect& r : region) {
        mapped = mapped.united(raster::PolygonRegion(
            t.map(QPolygonF(QRectF(r.left(), r.top(), double(r.width()), double(r.height())))),
            Qt::OddEvenFill));
    }
    return mapped;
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
    FillDeviceRegion(Data(this), LogicalRegionToDevice(Data(this), region->m_hObject->region),
                     brush->m_hObject, R2_COPYPEN);
    return TRUE;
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
    FillDeviceRegion(Data(this), LogicalRegionToDevice(Data(this), region->m_hObject->region),
                     Data(this).state.brush.get(), Data(this).state.rop2);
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

// ---- pixels and blits

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    if (m_hDC == nullptr) {
        return CLR_INVALID;
    }
    DCData& d = Data(this);
    if (IsRaster(d)) {
        const QPoint p = ToDevice(d, x, y);
        raster::Target target(*d.image, d.state);
        if (!target.Contains(p.x(), p.y())) {
            return CLR_INVALID;
        }
        raster::WritePixel(*d.image, p.x(), p.y(), FromColorRef(color));
        return raster::ToColorRef(raster::ReadPixel(*d.image, p.x(), p.y()));
    }
    if (QPainter* p = PreparePainter(d)) {
        p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    }
    return color;
}
COLORREF CDC::SetPixel(POINT point, COLORREF color) {
    return SetPixel(point.x, point.y, color);
}
BOOL CDC::SetPixelV(int x, int y, COLORREF color) {
    return SetPixel(x, y, color) != CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (m_hDC == nullptr || !IsRaster(Data(this))) {
        return CLR_INVALID;
    }
    const DCData& d = Data(this);
    const QPoint p = ToDevice(d, x, y);
    if (!d.image->rect().contains(p)) {
        return CLR_INVALID;
    }
    return raster::ToColorRef(raster::ReadPixel(*d.image, p.x(), p.y()));
}
COLORREF CDC::GetPixel(POINT point) const {
    return GetPixel(point.x, point.y);
}

namespace {

bool RopUsesSource(DWORD rop) {
    const uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// Composes source pixels (already in device colours, one per destination pixel) onto a raster DC.
void BlitImage(DCData& d, const QRect& deviceRect, const QImage* source, DWORD rop) {
    raster::Target target(*d.image, d.state);
    const raster::Source brush = raster::BrushSource(d.state.brush.get(), d.state);
    const QRect area = deviceRect & target.Bounds();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!target.Contains(x, y)) {
                continue;
            }
            uint32_t s = 0;
            if (source != nullptr) {
                const int sx = x - deviceRect.left();
                const int sy = y - deviceRect.top();
                if (!source->rect().contains(sx, sy)) {
                    continue;
                }
                s = raster::ReadPixel(*source, sx, sy);
            }
            const uint32_t pattern = brush.At(x, y).value_or(0);
            raster::WritePixel(*d.image, x, y,
                               raster::ApplyRop3(rop, pattern, s, raster::ReadPixel(*d.image, x, y)));
        }
    }
}

// The pixels of a source DC's rectangle as RGB32, with monochrome sources coloured by the
// destination's text (0 bits) and background (1 bits) colours as GDI does.
QImage SourcePixels(const DCData& source, const DCData& destination, QRect rect) {
    QImage out(rect.size(), QImage::Format_RGB32);
    out.fill(0xFFFFFFFF);
    const QImage& image = *source.image;
    const bool mono = image.format() == QImage::Format_Mono;
    const uint32_t ink = FromColorRef(destination.state.textColor);
    const uint32_t paper = FromColorRef(destination.state.bkColor);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int sx = rect.left() + x;
            const int sy = rect.top() + y;
            if (!image.rect().contains(sx, sy)) {
                continue;
            }
            uint32_t value = raster::ReadPixel(image, sx, sy);
            if (mono) {
                value = value != 0 ? paper : ink;
            }
            raster::WritePixel(out, x, y, value);
        }
    }
    return out;
}

} // namespace

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (m_hDC == nullptr || RopUsesSource(rop)) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QPoint p = ToDevice(d, x, y);
    const QRect rect = raster::GdiRect(p.x(), p.y(), int64_t(p.x()) + width, int64_t(p.y()) + height);
    if (IsRaster(d)) {
        BlitImage(d, rect, nullptr, rop);
    } else if (QPainter* painter = PreparePainter(d)) {
        painter->resetTransform();
        if (rop == BLACKNESS) {
            painter->fillRect(rect, Qt::black);
        } else if (rop == WHITENESS) {
            painter->fillRect(rect, Qt::white);
        } else {
            painter->fillRect(rect, VectorBrush(d, d.state.brush.get()));
        }
    }
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop) {
    if (!RopUsesSource(rop)) {
        return PatBlt(x, y, width, height, rop);
    }
    if (width <= 0 || height <= 0) {
        return width == 0 || height == 0;
    }
    return StretchBlt(x, y, width, height, source, xSource, ySource, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                     int sourceWidth, int sourceHeight, DWORD rop) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    if (!RopUsesSource(rop)) {
        return PatBlt(x, y, width, height, rop);
    }
    if (source == nullptr || source->m_hDC == nullptr || !IsRaster(*source->m_hDC) || width == 0 ||
        height == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return FALSE;
    }
    DCData& d = Data(this);
    const DCData& s = *source->m_hDC;
    const QPoint sp = ToDevice(s, xSource, ySource);
    const QPoint dp = ToDevice(d, x, y);
    const QRect sourceRect =
        raster::GdiRect(sp.x(), sp.y(), int64_t(sp.x()) + sourceWidth, int64_t(sp.y()) + sourceHeight);
    QRect destination = raster::GdiRect(dp.x(), dp.y(), int64_t(dp.x()) + width, int64_t(dp.y()) + height);
    const bool mirror = (width < 0) != (sourceWidth < 0);
    const bool flip = (height < 0) != (sourceHeight < 0);
    const bool stretched = destination.size() != sourceRect.size();
    QImage pixels;
    if (!stretched && !mirror && !flip) {
        // A plain copy touches only what lies inside both images.
        QRect visible = sourceRect & s.image->rect();
        visible.translate(destination.topLeft() - sourceRect.topLeft());
        if (IsRaster(d)) {
            visible &= d.image->rect();
        }
        if (visible.isEmpty()) {
            return TRUE;
        }
        pixels = SourcePixels(s, d, visible.translated(sourceRect.topLeft() - destination.topLeft()));
        destination = visible;
    } else {
        // Stretches are limited to what a page or a window can hold.
        constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;
        if (int64_t(sourceRect.width()) * sourceRect.height() > kMaxPixels ||
            int64_t(destination.width()) * destination.height() > kMaxPixels) {
            return FALSE;
        }
        pixels = SourcePixels(s, d, sourceRect);
        if (mirror || flip) {
            pixels = pixels.mirrored(mirror, flip);
        }
        if (stretched) {
            pixels = pixels.scaled(destination.size(), Qt::IgnoreAspectRatio,
                                   d.state.stretchMode == HALFTONE ? Qt::SmoothTransformation
                                                                   : Qt::FastTransformation);
        }
    }
    if (pixels.isNull()) {
        return FALSE;
    }
    if (IsRaster(d)) {
        BlitImage(d, destination, &pixels, rop);
    } else if (QPainter* p = PreparePainter(d)) {
        p->resetTransform();
        p->drawImage(destination, pixels);
    }
    return TRUE;
}

// ---- text

namespace {

struct TextLayout {
    std::shared_ptr<const CachedFont> cached;
    const QFont& font;
    const QFontMetrics& metrics;
    double escapement = 0; // degrees, anticlockwise

    explicit TextLayout(std::shared_ptr<const CachedFont> from)
        : cached(std::move(from)), font(cached->font), metrics(cached->metrics),
          escapement(cached->escapement) {}
};

TextLayout LayoutOf(const DCData& d) {
    const GdiObjectData* fontData = d.state.font.get();
    return TextLayout(CachedFontFor(fontData != nullptr ? fontData->logFont : LOGFONT{}));
}

QSize ExtentOf(const TextLayout& layout, const QString& text) {
    return CachedExtent(*layout.cached, text);
}

// Unturned text under a whole-pixel device translation looks the same wherever it lies: its glyph
// coverage comes from the cache, placed at the reference point.
bool PaintCachedLine(DCData& d, raster::Target& target, const TextLayout& layout, const QTransform& toDevice,
                     const QRectF& cell, QPointF baseline, const QString& text) {
    if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != std::floor(toDevice.dx()) ||
        toDevice.dy() != std::floor(toDevice.dy()) || std::fabs(toDevice.dx()) > double(1 << 30) ||
        std::fabs(toDevice.dy()) > double(1 << 30)) {
        return false;
    }
    const int64_t tx = static_cast<int64_t>(toDevice.dx()), ty = static_cast<int64_t>(toDevice.dy());
    const QRect box(
        QPoint(TruncateToInt(std::floor(cell.left() - 2)), TruncateToInt(std::floor(cell.top() - 2))),
        QPoint(TruncateToInt(std::ceil(cell.right() + 2)), TruncateToInt(std::ceil(cell.bottom() + 2))));
    // A mask as large as a line of enormous glyphs would be far larger than any target: such a line
    // is drawn the uncached way, clipped, instead of rendered whole into memory.
    constexpr int64_t kMaxCachedMaskPixels = int64_t(1) << 22;
    if ((int64_t(box.right()) - box.left() + 1) * (int64_t(box.bottom()) - box.top() + 1) >
        kMaxCachedMaskPixels) {
        return false;
    }
    const QRect& limit = target.Bounds();
    const int64_t left = std::max<int64_t>(box.left() + tx, limit.left());
    const int64_t top = std::max<int64_t>(box.top() + ty, limit.top());
    const int64_t right = std::min<int64_t>(box.right() + tx, limit.right());
    const int64_t bottom = std::min<int64_t>(box.bottom() + ty, limit.bottom());
    if (left > right || top > bottom) {
        return true;
    }
    const std::shared_ptr<const LineMask> mask = CachedMask(*layout.cached, text, box, baseline);
    const uint32_t ink = FromColorRef(d.state.textColor);
    const int rop = d.state.rop2;
    QImage& image = *d.image;
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool clipIsRect = target.ClipIsRect();
    for (int64_t py = top; py <= bottom; ++py) {
        const size_t row = size_t(py - ty - box.top());
        const uint8_t* alphas = mask->alpha.data() + row * box.width() - (box.left() + tx);
        uint32_t* line = direct ? reinterpret_cast<uint32_t*>(image.scanLine(int(py))) : nullptr;
        const int64_t inkLeft = std::max<int64_t>(left, box.left() + tx + mask->ink[row].first);
        const int64_t inkRight = std::min<int64_t>(right, box.left() + tx + mask->ink[row].second - 1);
        for (int64_t px = inkLeft; px <= inkRight; ++px) {
            const uint32_t alpha = alphas[px];
            if (alpha == 0 || (!clipIsRect && !target.Contains(int(px), int(py)))) {
                continue;
            }
            if (rop == R2_COPYPEN) {
                const uint32_t under =
                    direct ? line[px] & 0xFFFFFF : raster::ReadPixel(image, int(px), int(py));
                uint32_t blended = alpha == 255 ? ink : 0; // the blend of full cover is the ink
                for (int shift = 0; shift <= 16 && alpha != 255; shift += 8) {
                    const uint32_t a = (ink >> shift) & 0xFF;
                    const uint32_t b = (under >> shift) & 0xFF;
                    blended |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                }
                if (direct) {
                    line[px] = 0xFF000000u | blended;
                } else {
                    raster::WritePixel(image, int(px), int(py), blended);
                }
            } else if (alpha >= 128) {
                target.Plot(int(px), int(py), ink, rop);
            }
        }
    }
    return true;
}

// Draws one line of text with its reference point at a logical position.
void DrawTextLine(DCData& d, QPoint reference, const QString& text, const QRectF* opaqueRect,
                  const QRect* clipRect) {
    const TextLayout layout = LayoutOf(d);
    const QSize extent = ExtentOf(layout, text);
    const UINT align = d.state.textAlign;
    double dx = 0;
    if ((align & TA_CENTER) == TA_CENTER) {
        dx = -extent.width() / 2.0;
    } else if (align & TA_RIGHT) {
        dx = -extent.width();
    }
    double dy = 0;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        dy = -layout.metrics.ascent();
    } else if (align & TA_BOTTOM) {
        dy = -extent.height();
    }
    const QTransform textToLogical =
        QTransform().rotate(-layout.escapement) * QTransform::fromTranslate(reference.x(), reference.y());
    const QTransform toDevice = textToLogical * DeviceTransformOf(d);
    const QRectF cell(dx, dy, extent.width(), extent.height());
    const QPointF baseline(dx, dy + layout.metrics.ascent());

    if (d.inPath) {
        QPainterPath glyphs;
        glyphs.addText(baseline, layout.font, text);
        d.path.addPath(toDevice.map(glyphs));
        return;
    }

    const bool opaque = d.state.bkMode == OPAQUE;
    if (!IsRaster(d)) {
        QPainter* p = PreparePainter(d);
        if (p == nullptr) {
            return;
        }
        if (clipRect != nullptr) {
            p->setClipRect(*clipRect, Qt::IntersectClip);
        }
        if (opaqueRect != nullptr) {
            p->fillRect(*opaqueRect, ToQColor(d.state.bkColor));
        }
        p->setTransform(toDevice);
        if (opaque) {
            p->fillRect(cell, ToQColor(d.state.bkColor));
        }
        p->setFont(layout.font);
        p->setPen(ToQColor(d.state.textColor));
        p->setBackgroundMode(Qt::TransparentMode);
        p->drawText(baseline, text);
        return;
    }

    // Copied only when there is a rectangle to clip to: most lines have none.
    std::optional<DCState> clipped;
    if (clipRect != nullptr) {
        const QRegion r = DeviceRegionOfRect(d, clipRect->left(), clipRect->top(), clipRect->right() + 1,
                                             clipRect->bottom() + 1);
        clipped = d.state;
        clipped->clip = clipped->hasClip ? clipped->clip.intersected(r) : r;
        clipped->hasClip = true;
    }
    raster::Target target(*d.image, clipped ? *clipped : d.state);
    const int rop = d.state.rop2;
    if (opaqueRect != nullptr) {
        QPainterPath box;
        box.addRect(*opaqueRect);
        raster::PaintCoverage(target, raster::Cover(DeviceTransformOf(d).map(box), target.Bounds()),
                              raster::SolidSource(FromColorRef(d.state.bkColor)), rop);
    }
    // The cell as a device path is not needed for the cached glyphs of a transparent line.
    auto deviceCell = [&] {
        QPainterPath cellPath;
        cellPath.addRect(cell);
        return toDevice.map(cellPath);
    };
    if (opaque) {
        raster::PaintCoverage(target, raster::Cover(deviceCell(), target.Bounds()),
                              raster::SolidSource(FromColorRef(d.state.bkColor)), rop);
    }
    // Glyphs go through an antialiased mask; XOR and the other raster operations take the pixels
    // that are at least half covered, so the same text drawn twice cancels out.
    if (layout.escapement == 0 && PaintCachedLine(d, target, layout, toDevice, cell, baseline, text)) {
        return;
    }
    const QRectF cellBox = deviceCell().controlPointRect().adjusted(-2, -2, 2, 2);
    const QRect limit = target.Bounds();
    const QRect bounds(QPoint(TruncateToInt(std::max<double>(std::floor(cellBox.left()), limit.left())),
                              TruncateToInt(std::max<double>(std::floor(cellBox.top()), limit.top()))),
                       QPoint(TruncateToInt(std::min<double>(std::ceil(cellBox.right()), limit.right())),
                              TruncateToInt(std::min<double>(std::ceil(cellBox.bottom()), limit.bottom()))));
    if (bounds.isEmpty()) {
        return;
    }
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setTransform(toDevice * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
        painter.setFont(layout.font);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(baseline, text);
    }
    const uint32_t ink = FromColorRef(d.state.textColor);
    for (int y = 0; y < bounds.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        for (int x = 0; x < bounds.width(); ++x) {
            const uint32_t alpha = row[x] >> 24;
            const int px = bounds.left() + x;
            const int py = bounds.top() + y;
            if (alpha == 0 || !target.Contains(px, py)) {
                continue;
            }
            if (rop == R2_COPYPEN) {
                const uint32_t under = raster::ReadPixel(*d.image, px, py);
                uint32_t blended = alpha == 255 ? ink : 0; // the blend of full cover is the ink
                for (int shift = 0; shift <= 16 && alpha != 255; shift += 8) {
                    const uint32_t a = (ink >> shift) & 0xFF;
                    const uint32_t b = (under >> shift) & 0xFF;
                    blended |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                }
                raster::WritePixel(*d.image, px, py, blended);
            } else if (alpha >= 128) {
                target.Plot(px, py, ink, rop);
            }
        }
    }
}

} // namespace

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
    if (m_hDC == nullptr || text == nullptr) {
        return FALSE;
    }
    return ExtTextOut(x, y, 0, nullptr, text, count < 0 ? UINT(std::strlen(text)) : UINT(count), nullptr);
}
BOOL CDC::TextOut(int x, int y, const CString& text) {
    return TextOut(x, y, text.GetString(), text.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT /*dx*/) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QString line = TextFromGbk(text, text != nullptr ? int(count) : 0);
    QPoint reference(x, y);
    if (d.state.textAlign & TA_UPDATECP) {
        reference = d.state.position;
        d.state.position.rx() += ExtentOf(LayoutOf(d), line).width();
    }
    QRectF opaqueRect;
    QRect clipRect;
    if (rect != nullptr) {
        const CRect r(*rect);
        opaqueRect = QRectF(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
        clipRect = raster::GdiRect(r.left, r.top, r.right, r.bottom);
    }
    DrawTextLine(d, reference, line, (options & ETO_OPAQUE) && rect != nullptr ? &opaqueRect : nullptr,
                 (options & ETO_CLIPPED) && rect != nullptr ? &clipRect : nullptr);
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx) {
    return ExtTextOut(x, y, options, rect, text.GetString(), UINT(text.GetLength()), dx);
}

namespace {
// The one text layout of DrawText; `shown` receives the line as it was drawn (shortened by the
// end ellipsis), for DT_MODIFYSTRING.
int DrawTextInto(CDC* self, LPCTSTR text, int count, LPRECT rect, UINT format, QString* shown) {
    if (self->m_hDC == nullptr || text == nullptr || rect == nullptr) {
        return 0;
    }
    DCData& d = Data(self);
    QString all = TextFromGbk(text, count);
    if (!(format & DT_NOPREFIX)) {
        QString stripped;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i] == QLatin1Char('&') && i + 1 < all.size()) {
                ++i;
            }
            stripped += all[i];
        }
        all = stripped;
    }
    if (format & DT_EXPANDTABS) {
        all.replace(QLatin1Char('\t'), QLatin1String("        "));
    }
    const TextLayout layout = LayoutOf(d);
    // Text rectangles come from controls and layouts; keep their arithmetic inside int range.
    const CRect box = [&] {
        const QRect r = raster::GdiRect(rect->left, rect->top, rect->right, rect->bottom);
        return r.isEmpty() ? CRect(rect->left, rect->top, rect->left, rect->top)
                           : CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }();
    QStringList lines;
    if (format & DT_SINGLELINE) {
        lines << QString(all)
                     .replace(QLatin1String("\r"), QString())
                     .replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        for (QString paragraph : all.split(QLatin1Char('\n'))) {
            paragraph.remove(QLatin1Char('\r'));
            if (!(format & DT_WORDBREAK)) {
                lines << paragraph;
                continue;
            }
            QString current;
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (!current.isEmpty() && layout.metrics.horizontalAdvance(candidate) > box.Width()) {
                    lines << current;
                    current = word;
                } else {
                    current = candidate;
                }
            }
            lines << current;
        }
    }
    bool shortened = false;
    if (format & DT_END_ELLIPSIS) {
        for (QString& line : lines) {
            QString elided = layout.metrics.elidedText(line, Qt::ElideRight, box.Width());
            shortened = shortened || elided != line;
            line = elided;
        }
    }
    // Only a shortened text is given back; an untouched one keeps its bytes.
    if (shown && shortened) {
        *shown = lines.join(QLatin1Char('\n'));
    }
    const int lineHeight = layout.metrics.ascent() + layout.metrics.descent();
    const int height = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const QString& line : lines) {
            width = std::max(width, layout.metrics.horizontalAdvance(line));
        }
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            top = box.top + (box.Height() - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            top = box.bottom - lineHeight;
        }
    }
    const UINT savedAlign = std::exchange(d.state.textAlign, TA_TOP | TA_LEFT);
    const QRect clip = raster::GdiRect(box.left, box.top, box.right, box.bottom);
    for (const QString& line : lines) {
        const int width = layout.metrics.horizontalAdvance(line);
        int left = box.left;
        if (format & DT_CENTER) {
            left = box.left + (box.Width() - width) / 2;
        } else if (format & DT_RIGHT) {
            left = box.right - width;
        }
        DrawTextLine(d, QPoint(left, top), line, nullptr, (format & DT_NOCLIP) ? nullptr : &clip);
        top += lineHeight;
    }
    d.state.textAlign = savedAlign;
    return height;
}
} // namespace

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextInto(this, text, count, rect, format, nullptr);
}

int CDC::DrawText(CString& text, LPRECT rect, UINT format) {
    if (!(format & DT_MODIFYSTRING)) {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    QString shown;
    const int height = DrawTextInto(this, text.GetString(), text.GetLength(), rect, format, &shown);
    if (!shown.isNull()) {
        text = GbkFromUtf8(shown.toStdString());
    }
    return height;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
    const DCData* d = m_hAttribDC != nullptr ? m_hAttribDC : m_hDC;
    if (d == nullptr || text == nullptr) {
        return {};
    }
    // Recordings measure in their own selected font, like the output DC.
    const QSize size = ExtentOf(LayoutOf(m_hDC != nullptr ? *m_hDC : *d), TextFromGbk(text, count));
    return {size.width(), size.height()};
}
CSize CDC::GetTextExtent(const CString& text) const {
    return GetTextExtent(text.GetString(), text.GetLength());
}
CSize CDC::GetOutputTextExtent(LPCTSTR text, int count) const {
    return GetTextExtent(text, count);
}
CSize CDC::GetOutputTextExtent(const CString& text) const {
    return GetTextExtent(text);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
    if (m_hDC == nullptr || metrics == nullptr) {
        return FALSE;
    }
    const TextLayout layout = LayoutOf(Data(this));
    const QFontMetrics& m = layout.metrics;
    const LOGFONT logFont = Data(this).state.font ? Data(this).state.font->logFont : LOGFONT{};
    *metrics = TEXTMETRIC{};
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    metrics->tmHeight = m.ascent() + m.descent();
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - layout.font.pixelSize());
    metrics->tmExternalLeading = std::max(0, m.leading());
    metrics->tmAveCharWidth = m.averageCharWidth();
    metrics->tmMaxCharWidth = m.maxWidth();
    metrics->tmWeight = logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    metrics->tmItalic = logFont.lfItalic;
    metrics->tmUnderlined = logFont.lfUnderline;
    metrics->tmStruckOut = logFont.lfStrikeOut;
    metrics->tmPitchAndFamily = logFont.lfPitchAndFamily;
    metrics->tmCharSet = logFont.lfCharSet;
    return TRUE;
}

int CDC::GetTextFace(int count, LPTSTR faceName) const {
    if (m_hDC == nullptr || faceName == nullptr || count <= 0) {
        return 0;
    }
    const QFont font = LayoutOf(Data(this)).font;
    const CString face = GbkFromUtf8(QFontInfo(font).family().toStdString());
    const int length = std::min(count - 1, face.GetLength());
    std::memcpy(faceName, face.GetString(), length);
    faceName[length] = 0;
    return length;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    if (dc == nullptr || dc->owner == nullptr || size == nullptr || text == nullptr || count < 0) {
        return FALSE;
    }
    *size = dc->owner->GetTextExtent(text, count);
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}

// ---- recordings

CMetaFileDC::CMetaFileDC() = default;
CMetaFileDC::~CMetaFileDC() = default;

BOOL CMetaFileDC::CreateEnhanced(CDC* referenceDC, LPCTSTR fileName, LPCRECT /*bounds*/,
                                 LPCTSTR /*description*/) {
    if (fileName != nullptr) {
        return FALSE;
    }
    DCData* d = CreateOwnData();
    d->target = DCData::Target::Picture;
    d->recording = std::make_unique<EnhMetaFileData>();
    d->painter = std::make_unique<QPainter>();
    if (!d->painter->begin(&d->recording->picture)) {
        DeleteDC();
        return FALSE;
    }
    d->reference = referenceDC != nullptr ? referenceDC->m_hAttribDC : nullptr;
    return TRUE;
}

HENHMETAFILE CMetaFileDC::CloseEnhanced() {
    if (own_ == nullptr || own_->target != DCData::Target::Picture || !own_->recording) {
        return nullptr;
    }
    own_->painter->end();
    HENHMETAFILE result = own_->recording.release();
    DeleteDC();
    return result;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metaFile) {
    delete metaFile;
    return metaFile != nullptr;
}

BOOL GetEnhMetaFileBounds(HENHMETAFILE metaFile, RECT* bounds) {
    if (metaFile == nullptr || bounds == nullptr) {
        return FALSE;
    }
    const QRect r = metaFile->picture.boundingRect();
    *bounds = raster::RectOfPixels(r);
    return TRUE;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metaFile, const RECT* bounds) {
    if (dc == nullptr || dc->owner == nullptr || metaFile == nullptr || bounds == nullptr) {
        return FALSE;
    }
    return dc->owner->PlayMetaFile(metaFile, bounds);
}

BOOL CDC::PlayMetaFile(HENHMETAFILE metaFile, LPCRECT bounds) {
    if (m_hDC == nullptr || metaFile == nullptr || bounds == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRect source = metaFile->picture.boundingRect();
    const CRect target(*bounds);
    if (source.isEmpty() || target.IsRectEmpty()) {
        return TRUE;
    }
    const QTransform fit = QTransform::fromTranslate(-source.left(), -source.top()) *
                           QTransform::fromScale(double(target.Width()) / source.width(),
                                                 double(target.Height()) / source.height()) *
                           QTransform::fromTranslate(target.left, target.top) * DeviceTransformOf(d);
    if (IsRaster(d)) {
        QPainter painter(d.image);
        if (d.state.hasClip) {
            painter.setClipRegion(d.state.clip);
        }
        painter.setTransform(fit);
        painter.drawPicture(0, 0, metaFile->picture);
    } else if (QPainter* p = PreparePainter(d)) {
        p->setTransform(fit);
        p->drawPicture(0, 0, metaFile->picture);
    }
    return TRUE;
}

// ---- free functions

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (proc == nullptr) {
        return FALSE;
    }
    raster::WalkLine(x1, y1, x2, y2, 0, INT64_MAX, [&](int x, int y, int64_t) { proc(x, y, data); });
    return TRUE;
}

BOOL LineDDARange(int x1, int y1, int x2, int y2, int64_t first, int64_t last, LINEDDAPROC proc,
                  LPARAM data) {
    if (proc == nullptr) {
        return FALSE;
    }
    raster::WalkLine(x1, y1, x2, y2, first, last, [&](int x, int y, int64_t) { proc(x, y, data); });
    return TRUE;
}

int GetDIBits(HDC /*dc*/, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
    if (bitmap == nullptr || bitmap->kind != GdiObjectData::Kind::Bitmap || info == nullptr ||
        usage != DIB_RGB_COLORS) {
        return 0;
    }
    const QImage& image = bitmap->image;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        h.biBitCount = 32;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32) {
        return 0;
    }
    if (h.biWidth < 0 || h.biWidth > (1 << 20) || h.biHeight < -(1 << 20) || h.biHeight > (1 << 20)) {
        return 0;
    }
    if (h.biWidth == 0 && h.biHeight == 0) {
        h.biWidth = image.width();
        h.biHeight = image.height();
    }
    const int width = std::min<int>(h.biWidth, image.width());
    const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int bytesPerPixel = h.biBitCount / 8;
    const int stride = (h.biWidth * bytesPerPixel + 3) / 4 * 4;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(stride) * rows;
    if (bits == nullptr) {
        return rows;
    }
    if (h.biWidth <= 0 || rows == 0 || startScan >= UINT(rows)) {
        return 0;
    }
    const UINT lines = std::min<UINT>(scanLines, UINT(rows) - startScan);
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT k = 0; k < lines; ++k) {
        const int dibRow = int(startScan + k);
        const int imageRow = h.biHeight > 0 ? rows - 1 - dibRow : dibRow;
        uint8_t* dst = out + size_t(k) * stride;
        if (imageRow < 0 || imageRow >= image.height()) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = raster::ReadPixel(image, x, imageRow);
            dst[x * bytesPerPixel + 0] = rgb & 0xFF;
            dst[x * bytesPerPixel + 1] = (rgb >> 8) & 0xFF;
            dst[x * bytesPerPixel + 2] = (rgb >> 16) & 0xFF;
            if (bytesPerPixel == 4) {
                dst[x * 4 + 3] = 0;
            }
        }
    }
    return static_cast<int>(lines);
}
