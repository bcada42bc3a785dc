// The recording's paint engine: each draw and each change of state becomes one command, and lines
// drawn one after another in the same state become one command of many lines.

#include "platform/gdi/Recording.h"

#include "platform/gdi/MagnifiedRoundStroke.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/TextCache.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPicture>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace {

struct PenChange {
    QPen pen;
};
struct BrushChange {
    QBrush brush;
};
struct BrushOriginChange {
    QPointF origin;
};
struct FontChange {
    QFont font;
};
struct BackgroundChange {
    QBrush brush;
};
struct BackgroundModeChange {
    Qt::BGMode mode;
};
struct TransformChange {
    QTransform transform;
};
struct ClipRegionChange {
    QRegion region;
    Qt::ClipOperation operation;
};
struct ClipPathChange {
    QPainterPath path;
    Qt::ClipOperation operation;
};
struct ClipEnabledChange {
    bool enabled;
};
struct HintsChange {
    QPainter::RenderHints hints;
};
struct CompositionChange {
    QPainter::CompositionMode mode;
};
struct OpacityChange {
    qreal opacity;
};
struct LinesDraw {
    std::vector<QLineF> lines;
};
struct PathDraw {
    QPainterPath path;
};
struct PolygonDraw {
    QPolygonF polygon;
    QPaintEngine::PolygonDrawMode mode;
};
struct RectsDraw {
    std::vector<QRectF> rects;
};
// A polygon's region as the DC's fill makes it: its rows' spans, shifted into the area.
struct RegionFill {
    QPolygonF polygon;
    Qt::FillRule rule;
    std::optional<QRect> limit;
    QPoint shift;
    QRect area;
    QRect bounds; // of the region shifted

    std::vector<QRectF> Rects(int fromRow, int toRow) const {
        const QRegion region = raster::ShiftedInto(
            raster::PolyPolygonRegionRows(&polygon, 1, rule, limit ? &*limit : nullptr, fromRow, toRow), shift, area);
        std::vector<QRectF> rects;
        rects.reserve(size_t(region.rectCount()));
        for (const QRect& r : region) {
            rects.emplace_back(r);
        }
        return rects;
    }
};
struct EllipseDraw {
    QRectF box;
};
struct PointsDraw {
    std::vector<QPointF> points;
};
struct ImageDraw {
    QRectF target;
    QImage image;
    QRectF source;
    Qt::ImageConversionFlags flags;
};
struct PixmapDraw {
    QRectF target;
    QPixmap pixmap;
    QRectF source;
};
struct TiledPixmapDraw {
    QRectF target;
    QPixmap pixmap;
    QPointF offset;
};
struct TextDraw {
    QPointF baseline;
    QString text;
    QFont font;
};

using Command = std::variant<PenChange, BrushChange, BrushOriginChange, FontChange, BackgroundChange,
                             BackgroundModeChange, TransformChange, ClipRegionChange, ClipPathChange,
                             ClipEnabledChange, HintsChange, CompositionChange, OpacityChange, LinesDraw, PathDraw,
                             PolygonDraw, RectsDraw, RegionFill, EllipseDraw, PointsDraw, ImageDraw, PixmapDraw,
                             TiledPixmapDraw, TextDraw>;

// Whether a line stroked by the painter's pen can touch the pixels of the image it paints: a pen
// magnified thousands of times (a figure replayed through a placement that stretches it) costs Qt's
// stroker the whole outline of every line, shown or not. Without antialiasing a wide pen's outline
// is filled at pixel centres, so a stroke squeezed between two rows or columns of centres (a
// placement that shrinks one way to nothing) paints none.
bool passOverUnseenLines = true;
bool fillMagnifiedRoundPens = true;
bool scanOnlyShownRows = true;

// The rows of a region filled through the painter that can reach the device's pixels: those of the
// device grown by two pixels, mapped back, two rows more each way. A band of rows cut there ends
// beyond what can show. All rows where the painter draws on a device it cannot see the end of.
std::pair<int, int> RowsShown(const QPainter& painter, QPoint shift) {
    constexpr std::pair<int, int> all{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const QPaintDevice* device = painter.device();
    bool invertible = false;
    const QTransform back = painter.combinedTransform().inverted(&invertible);
    if (!scanOnlyShownRows || device == nullptr || !invertible || device->width() <= 0 || device->height() <= 0) {
        return all;
    }
    const QRectF mapped = back.mapRect(QRectF(-2.0, -2.0, device->width() + 4.0, device->height() + 4.0));
    const double from = std::floor(mapped.top()) - shift.y() - 2.0, to = std::ceil(mapped.bottom()) - shift.y() + 2.0;
    if (!std::isfinite(from) || !std::isfinite(to)) {
        return all;
    }
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    return {int(std::clamp(from, kLow, kHigh)), int(std::clamp(to, kLow, kHigh))};
}

class StrokeReach {
public:
    explicit StrokeReach(const QPainter& painter) {
        const QPaintDevice* device = painter.device();
        const QTransform t = painter.combinedTransform();
        if (device == nullptr || device->devType() != QInternal::Image || t.type() > QTransform::TxShear) {
            return;
        }
        transform_ = t;
        width_ = device->width();
        height_ = device->height();
        const QPen& pen = painter.pen();
        // Qt draws a pen no wider than a pixel after its transform as a thin line, pixel by pixel; its
        // measure of the stretch is one of the matrix's row or column lengths.
        const qreal stretch = std::min(std::max(std::hypot(t.m11(), t.m21()), std::hypot(t.m12(), t.m22())),
                                       std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())));
        if (pen.isCosmetic() || pen.widthF() * stretch <= 2.0) {
            growX_ = growY_ = std::max<qreal>(pen.isCosmetic() ? pen.widthF() : 1.0, 1.0) + 2.0;
        } else {
            // A square cap's corner lies half the width times the square root of two from the line's
            // end; the stroker's arcs stray from the true circle by less than a thousandth.
            const qreal half = pen.widthF() * 0.75 * 1.001;
            centresOnly_ = !painter.testRenderHint(QPainter::Antialiasing);
            // Qt's rasterizer places the outline's points to a 64th of a pixel.
            const qreal margin = centresOnly_ ? 1.0 / 16 : 2.0;
            growX_ = half * std::hypot(t.m11(), t.m21()) + margin;
            growY_ = half * std::hypot(t.m12(), t.m22()) + margin;
        }
        limited_ = std::isfinite(growX_) && std::isfinite(growY_);
    }
    bool MayShow(const QLineF& line) const {
        if (!limited_ || !passOverUnseenLines) {
            return true;
        }
        const QPointF a = transform_.map(line.p1()), b = transform_.map(line.p2());
        if (!std::isfinite(a.x() + a.y() + b.x() + b.y())) {
            return true; // left to Qt, as before
        }
        return Reaches(std::min(a.x(), b.x()) - growX_, std::max(a.x(), b.x()) + growX_, width_) &&
               Reaches(std::min(a.y(), b.y()) - growY_, std::max(a.y(), b.y()) + growY_, height_);
    }

private:
    // Whether [low, high] along one axis meets the image's pixels, or only their centres.
    bool Reaches(qreal low, qreal high, int pixels) const {
        if (!centresOnly_) {
            return high >= 0.0 && low <= pixels;
        }
        const qreal first = std::max<qreal>(std::ceil(low - 0.5), 0.0);
        const qreal last = std::min<qreal>(std::floor(high - 0.5), pixels - 1);
        return first <= last;
    }

    bool limited_ = false;
    bool centresOnly_ = false;
    QTransform transform_;
    int width_ = 0, height_ = 0;
    qreal growX_ = 0.0, growY_ = 0.0;
};

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags dirty = state.state();
        if ((dirty & DirtyPen) && Changes(pen_, state.pen())) {
            penHalf_ = state.pen().width() / 2;
            Keep(PenChange{state.pen()});
        }
        if ((dirty & DirtyBrush) && Changes(brush_, state.brush())) {
            Keep(BrushChange{state.brush()});
        }
        if ((dirty & DirtyBrushOrigin) && Changes(brushOrigin_, state.brushOrigin())) {
            Keep(BrushOriginChange{state.brushOrigin()});
        }
        if ((dirty & DirtyFont) && Changes(font_, state.font())) {
            Keep(FontChange{state.font()});
        }
        if ((dirty & DirtyBackground) && Changes(background_, state.backgroundBrush())) {
            Keep(BackgroundChange{state.backgroundBrush()});
        }
        if ((dirty & DirtyBackgroundMode) && Changes(backgroundMode_, state.backgroundMode())) {
            Keep(BackgroundModeChange{state.backgroundMode()});
        }
        // Before the clip: a clip is given under the transform of its time.
        if ((dirty & DirtyTransform) && Changes(transform_, state.transform())) {
            Keep(TransformChange{state.transform()});
        }
        if (dirty & DirtyClipRegion) {
            Keep(ClipRegionChange{state.clipRegion(), state.clipOperation()});
            ClipTo(QRectF(state.clipRegion().boundingRect()), state.clipOperation());
        }
        if (dirty & DirtyClipPath) {
            Keep(ClipPathChange{state.clipPath(), state.clipOperation()});
            ClipTo(state.clipPath().boundingRect(), state.clipOperation());
        }
        if (dirty & DirtyClipEnabled) {
            Keep(ClipEnabledChange{state.isClipEnabled()});
            clipEnabled_ = state.isClipEnabled();
        }
        if ((dirty & DirtyHints) && Changes(hints_, state.renderHints())) {
            Keep(HintsChange{state.renderHints()});
        }
        if ((dirty & DirtyCompositionMode) && Changes(composition_, state.compositionMode())) {
            Keep(CompositionChange{state.compositionMode()});
        }
        if ((dirty & DirtyOpacity) && Changes(opacity_, state.opacity())) {
            Keep(OpacityChange{state.opacity()});
        }
    }

    void drawLines(const QLineF* lines, int count) override {
        if (count <= 0) {
            return;
        }
        if (!storing_) {
            for (int i = 0; i < count; ++i) {
                Touch(QRectF(lines[i].p1(), lines[i].p2()).normalized(), true);
            }
            return;
        }
        LinesDraw* run = commands_.empty() ? nullptr : std::get_if<LinesDraw>(&commands_.back());
        if (run == nullptr) {
            commands_.push_back(LinesDraw{});
            run = &std::get<LinesDraw>(commands_.back());
        }
        for (int i = 0; i < count; ++i) {
            run->lines.push_back(lines[i]);
            Touch(QRectF(lines[i].p1(), lines[i].p2()).normalized(), true);
        }
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawPath(const QPainterPath& path) override {
        Keep(PathDraw{path});
        Touch(path.boundingRect(), true);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count <= 0) {
            return;
        }
        QPolygonF polygon(count);
        std::copy(points, points + count, polygon.begin());
        Touch(polygon.boundingRect(), true);
        Keep(PolygonDraw{std::move(polygon), mode});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        if (count <= 0) {
            return;
        }
        QPolygonF polygon(count);
        for (int i = 0; i < count; ++i) {
            polygon[i] = QPointF(points[i]);
        }
        Touch(polygon.boundingRect(), true);
        Keep(PolygonDraw{std::move(polygon), mode});
    }
    void drawRects(const QRectF* rects, int count) override {
        if (count <= 0) {
            return;
        }
        if (pendingFill_ != nullptr) {
            // The fill's bounds, drawn through the painter so that its state comes first.
            Touch(rects[0].normalized(), true);
            Keep(RegionFill(*pendingFill_));
            return;
        }
        RectsDraw draw{std::vector<QRectF>(rects, rects + count)};
        QRectF box = rects[0].normalized();
        for (int i = 1; i < count; ++i) {
            box |= rects[i].normalized();
        }
        Touch(box, true);
        Keep(std::move(draw));
    }
    void drawRects(const QRect* rects, int count) override {
        std::vector<QRectF> converted(rects, rects + std::max(count, 0));
        drawRects(converted.data(), int(converted.size()));
    }
    void drawEllipse(const QRectF& box) override {
        Keep(EllipseDraw{box});
        Touch(box.normalized(), true);
    }
    void drawEllipse(const QRect& box) override { drawEllipse(QRectF(box)); }
    void drawPoints(const QPointF* points, int count) override {
        if (count <= 0) {
            return;
        }
        PointsDraw draw{std::vector<QPointF>(points, points + count)};
        for (const QPointF& p : draw.points) {
            Touch(QRectF(p, p), true);
        }
        Keep(std::move(draw));
    }
    void drawPoints(const QPoint* points, int count) override {
        std::vector<QPointF> converted(points, points + std::max(count, 0));
        drawPoints(converted.data(), int(converted.size()));
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        Keep(ImageDraw{target, image, source, flags});
        Touch(target.normalized(), false);
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        Keep(PixmapDraw{target, pixmap, source});
        Touch(target.normalized(), false);
    }
    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override {
        Keep(TiledPixmapDraw{target, pixmap, offset});
        Touch(target.normalized(), false);
    }
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        // The painter draws underlines and strike-outs itself, as commands of their own.
        QFont font = item.font();
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
        Keep(TextDraw{baseline, item.text(), font});
    }

    void Play(QPainter& painter) const;
    // A region fill through the painter, which draws on this engine's recording.
    void FillRegion(QPainter& painter, const RegionFill& fill) {
        if (fill.bounds.isEmpty()) {
            return;
        }
        pendingFill_ = &fill;
        const QRectF bounds(fill.bounds);
        painter.drawRects(&bounds, 1);
        pendingFill_ = nullptr;
    }
    QRect Bounds() const { return touched_ ? QRect(QPoint(left_, top_), QPoint(right_, bottom_)) : QRect(); }
    void KeepBoundsOnly() {
        storing_ = false;
        commands_.clear();
        commands_.shrink_to_fit();
    }
    bool KeepsBoundsOnly() const { return !storing_; }

private:
    void Keep(Command&& command) {
        if (storing_) {
            commands_.push_back(std::move(command));
        }
    }

    template <class T>
    static bool Changes(std::optional<T>& current, const T& next) {
        if (current && *current == next) {
            return false;
        }
        current = next;
        return true;
    }

    void ClipTo(const QRectF& logical, Qt::ClipOperation operation) {
        const QRectF device = Transform().mapRect(logical);
        if (operation == Qt::NoClip) {
            clip_.reset();
        } else if (operation == Qt::IntersectClip && clip_) {
            clip_ = *clip_ & device;
        } else {
            clip_ = device;
        }
        clipEnabled_ = operation != Qt::NoClip;
    }

    // Grows the bounds by a box drawn, in the painter's coordinates: widened by half a stroking
    // pen's whole width, mapped, cut to the clip.
    void Touch(QRectF box, bool stroked) {
        if (box.width() <= 0.0 && box.height() <= 0.0) {
            return;
        }
        if (stroked) {
            box.adjust(-penHalf_, -penHalf_, penHalf_, penHalf_);
        }
        Edges e = Mapped(box);
        if (clipEnabled_ && clip_) {
            e = {std::max(e.left, clip_->left()), std::max(e.top, clip_->top()), std::min(e.right, clip_->right()),
                 std::min(e.bottom, clip_->bottom())};
            if (e.left >= e.right || e.top >= e.bottom) {
                return; // what a box cut to nothing leaves
            }
        }
        if (e.right - e.left <= 0.0 && e.bottom - e.top <= 0.0) {
            return;
        }
        if (!std::isfinite(e.left) || !std::isfinite(e.top) || !std::isfinite(e.right) || !std::isfinite(e.bottom)) {
            return;
        }
        // Within a range whose widths an int holds, as QRect computes them.
        const auto whole = [](double v) { return int(std::clamp(v, -double(1 << 29), double(1 << 29))); };
        const int left = whole(std::floor(e.left)), top = whole(std::floor(e.top));
        const int right = whole(std::ceil(e.right)) - 1, bottom = whole(std::ceil(e.bottom)) - 1;
        if (!touched_) {
            touched_ = true;
            left_ = left, top_ = top, right_ = right, bottom_ = bottom;
            return;
        }
        left_ = std::min(left_, left), top_ = std::min(top_, top);
        right_ = std::max(right_, right), bottom_ = std::max(bottom_, bottom);
    }

    struct Edges {
        double left, top, right, bottom;
    };
    // A mapping that keeps the axes maps each edge on its own, so that a box within another never
    // maps beyond it by a rounding: the bounds of a chain of lines are those of its ends.
    Edges Mapped(const QRectF& box) const {
        const QTransform& t = Transform();
        if (t.type() > QTransform::TxScale) {
            const QRectF mapped = t.mapRect(box);
            return {mapped.left(), mapped.top(), mapped.right(), mapped.bottom()};
        }
        const double x1 = t.m11() * box.left() + t.dx(), x2 = t.m11() * box.right() + t.dx();
        const double y1 = t.m22() * box.top() + t.dy(), y2 = t.m22() * box.bottom() + t.dy();
        return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    }

    const QTransform& Transform() const {
        static const QTransform identity;
        return transform_ ? *transform_ : identity;
    }

    std::vector<Command> commands_;
    const RegionFill* pendingFill_ = nullptr;
    bool storing_ = true;
    std::optional<QPen> pen_;
    int penHalf_ = 0; // of the default pen, one pixel wide
    std::optional<QBrush> brush_;
    std::optional<QPointF> brushOrigin_;
    std::optional<QFont> font_;
    std::optional<QBrush> background_;
    std::optional<Qt::BGMode> backgroundMode_;
    std::optional<QTransform> transform_;
    std::optional<QPainter::RenderHints> hints_;
    std::optional<QPainter::CompositionMode> composition_;
    std::optional<qreal> opacity_;
    std::optional<QRectF> clip_; // device box of the clip
    bool clipEnabled_ = false;
    bool touched_ = false;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // pixels, inclusive
};

void RecordingEngine::Play(QPainter& painter) const {
    painter.save();
    const QTransform base = painter.worldTransform();
    // A recorded clip replaces only what the recording clipped: the painter's own clip stays.
    const bool outerClipped = painter.hasClipping();
    const QRegion outerClip = outerClipped ? painter.clipRegion() : QRegion();
    QTransform recorded;
    const auto restoreOuterClip = [&] {
        painter.setWorldTransform(base);
        if (outerClipped) {
            painter.setClipRegion(outerClip);
        } else {
            painter.setClipping(false);
        }
        painter.setWorldTransform(recorded * base);
    };
    const auto clipOperation = [&](Qt::ClipOperation operation) {
        if (operation == Qt::ReplaceClip || (operation == Qt::IntersectClip && !painter.hasClipping())) {
            restoreOuterClip();
            return outerClipped ? Qt::IntersectClip : Qt::ReplaceClip;
        }
        return operation;
    };
    for (const Command& command : commands_) {
        std::visit(
            Overloaded{
                [&](const PenChange& c) { painter.setPen(c.pen); },
                [&](const BrushChange& c) { painter.setBrush(c.brush); },
                [&](const BrushOriginChange& c) { painter.setBrushOrigin(c.origin); },
                [&](const FontChange& c) { painter.setFont(c.font); },
                [&](const BackgroundChange& c) { painter.setBackground(c.brush); },
                [&](const BackgroundModeChange& c) { painter.setBackgroundMode(c.mode); },
                [&](const TransformChange& c) {
                    recorded = c.transform;
                    painter.setWorldTransform(recorded * base);
                },
                [&](const ClipRegionChange& c) {
                    if (c.operation == Qt::NoClip) {
                        restoreOuterClip();
                    } else {
                        painter.setClipRegion(c.region, clipOperation(c.operation));
                    }
                },
                [&](const ClipPathChange& c) {
                    if (c.operation == Qt::NoClip) {
                        restoreOuterClip();
                    } else {
                        painter.setClipPath(c.path, clipOperation(c.operation));
                    }
                },
                [&](const ClipEnabledChange& c) {
                    if (!c.enabled) {
                        restoreOuterClip();
                    }
                },
                [&](const HintsChange& c) {
                    painter.setRenderHints(~c.hints, false);
                    painter.setRenderHints(c.hints, true);
                },
                [&](const CompositionChange& c) { painter.setCompositionMode(c.mode); },
                [&](const OpacityChange& c) { painter.setOpacity(c.opacity); },
                [&](const LinesDraw& c) {
                    // Each line stroked on its own, as it was drawn: a wide pen strokes lines given
                    // together as one outline, whose fill costs its rows times all their edges.
                    const StrokeReach reach(painter);
                    const std::optional<MagnifiedRoundStroke> magnified =
                        fillMagnifiedRoundPens ? MagnifiedRoundStroke::For(painter) : std::nullopt;
                    for (const QLineF& line : c.lines) {
                        if (!reach.MayShow(line)) {
                            continue;
                        }
                        if (magnified) {
                            magnified->Fill(painter, line);
                        } else {
                            painter.drawLine(line);
                        }
                    }
                },
                [&](const PathDraw& c) { painter.drawPath(c.path); },
                [&](const PolygonDraw& c) {
                    switch (c.mode) {
                    case QPaintEngine::PolylineMode:
                        painter.drawPolyline(c.polygon);
                        break;
                    case QPaintEngine::ConvexMode:
                        painter.drawConvexPolygon(c.polygon);
                        break;
                    case QPaintEngine::WindingMode:
                        painter.drawPolygon(c.polygon, Qt::WindingFill);
                        break;
                    default:
                        painter.drawPolygon(c.polygon, Qt::OddEvenFill);
                        break;
                    }
                },
                [&](const RectsDraw& c) { painter.drawRects(c.rects.data(), int(c.rects.size())); },
                [&](const RegionFill& c) {
                    // Into another recording it goes as it is, to be scanned where that one is played.
                    if (auto* outer = dynamic_cast<Recording*>(painter.device())) {
                        outer->engine_->FillRegion(painter, c);
                        return;
                    }
                    const auto [from, to] = RowsShown(painter, c.shift);
                    const std::vector<QRectF> rects = c.Rects(from, to);
                    painter.drawRects(rects.data(), int(rects.size()));
                },
                [&](const EllipseDraw& c) { painter.drawEllipse(c.box); },
                [&](const PointsDraw& c) { painter.drawPoints(c.points.data(), int(c.points.size())); },
                [&](const ImageDraw& c) { painter.drawImage(c.target, c.image, c.source, c.flags); },
                [&](const PixmapDraw& c) { painter.drawPixmap(c.target, c.pixmap, c.source); },
                [&](const TiledPixmapDraw& c) { painter.drawTiledPixmap(c.target, c.pixmap, c.offset); },
                [&](const TextDraw& c) {
                    const QFont current = painter.font();
                    painter.setFont(c.font);
                    DrawTextLine(painter, c.baseline, c.text);
                    painter.setFont(current);
                },
            },
            command);
    }
    painter.restore();
}

void Recording::FillPolygonRegion(QPainter& painter, const QPolygonF& polygon, Qt::FillRule rule,
                                  const std::optional<QRect>& limit, QPoint shift, const QRect& area) {
    RegionFill fill{polygon, rule, limit, shift, area, QRect()};
    const QRect bounds = raster::PolyPolygonBounds(&polygon, 1, rule, limit ? &*limit : nullptr);
    if (bounds.isEmpty()) {
        return;
    }
    fill.bounds = raster::ShiftedInto(QRegion(bounds), shift, area).boundingRect();
    if (fill.bounds.size() != bounds.size()) {
        // Cut by the area, the region's own bounds can lie within its box: they are its rows'.
        fill.bounds = raster::ShiftedInto(raster::PolyPolygonRegion(&polygon, 1, rule, limit ? &*limit : nullptr),
                                          shift, area)
                          .boundingRect();
    }
    engine_->FillRegion(painter, fill);
}

void Recording::ScanOnlyShownRows(bool on) {
    scanOnlyShownRows = on;
}

void Recording::PassOverUnseenLines(bool on) {
    passOverUnseenLines = on;
}

void Recording::FillMagnifiedRoundPens(bool on) {
    fillMagnifiedRoundPens = on;
}

Recording::Recording() : engine_(std::make_unique<RecordingEngine>()) {}
Recording::~Recording() = default;

QPaintEngine* Recording::paintEngine() const {
    return engine_.get();
}

QRect Recording::BoundingRect() const {
    return engine_->Bounds();
}

void Recording::Play(QPainter& painter) const {
    engine_->Play(painter);
}

void Recording::KeepBoundsOnly() {
    engine_->KeepBoundsOnly();
}

bool Recording::KeepsBoundsOnly() const {
    return engine_->KeepsBoundsOnly();
}

int Recording::metric(PaintDeviceMetric metric) const {
    // Sizes are the bounds'; resolutions and depth those Qt's own pictures answer.
    static const QPicture reference;
    const QRect bounds = engine_->Bounds();
    switch (metric) {
    case PdmWidth:
        return bounds.width();
    case PdmHeight:
        return bounds.height();
    case PdmWidthMM:
        return int(bounds.width() * 25.4 / reference.logicalDpiX());
    case PdmHeightMM:
        return int(bounds.height() * 25.4 / reference.logicalDpiY());
    case PdmNumColors:
        return reference.colorCount();
    case PdmDepth:
        return reference.depth();
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return reference.logicalDpiX();
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return reference.logicalDpiY();
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}
