// Each row of pixel centres is a line in the logical plane, where the stroke is the set of points
// within half the pen's width of the line drawn: a band and two discs, whose intersections with the
// row's line are intervals, and whose union (the stroke is convex) is their hull.

#include "platform/gdi/MagnifiedRoundStroke.h"

#include "platform/base/Numbers.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Interval {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(low <= high); }
    void Hull(const Interval& other) {
        if (!other.Empty()) {
            low = std::min(low, other.low);
            high = std::max(high, other.high);
        }
    }
    void Meet(const Interval& other) {
        low = std::max(low, other.low);
        high = std::min(high, other.high);
    }
};

// The x for which from <= start + x * slope <= to.
Interval Between(double start, double slope, double from, double to) {
    if (slope == 0.0) {
        return start >= from && start <= to ? Interval{-std::numeric_limits<double>::infinity(),
                                                       std::numeric_limits<double>::infinity()}
                                            : Interval{};
    }
    const double a = (from - start) / slope, b = (to - start) / slope;
    return {std::min(a, b), std::max(a, b)};
}

// The x for which start + x * step lies within `radius` of `centre`.
Interval WithinDisc(QPointF start, QPointF step, QPointF centre, double radius) {
    const QPointF off = start - centre;
    const double a = QPointF::dotProduct(step, step);
    const double halfB = QPointF::dotProduct(off, step);
    const double c = QPointF::dotProduct(off, off) - radius * radius;
    const double quarterDiscriminant = halfB * halfB - a * c;
    if (!(a > 0.0) || quarterDiscriminant < 0.0) {
        return {};
    }
    // The root of the larger magnitude first, the other from their product: no cancellation.
    const double q = -halfB - std::copysign(std::sqrt(quarterDiscriminant), halfB);
    if (q == 0.0) {
        return {0.0, 0.0};
    }
    const double r1 = q / a, r2 = c / q;
    return {std::min(r1, r2), std::max(r1, r2)};
}

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11() + t.m12() + t.m21() + t.m22() + t.dx() + t.dy());
}

// The points within `radius` of the line from a to b.
struct Capsule {
    Capsule(QPointF from, QPointF to, double r) : a(from), b(to), radius(r), length(QLineF(a, b).length()) {
        along = length > 0.0 ? (b - a) / length : QPointF(1.0, 0.0);
        across = QPointF(-along.y(), along.x());
    }

    // The x for which start + x * step lies within.
    Interval Crossing(QPointF start, QPointF step) const {
        const double across0 = QPointF::dotProduct(start - a, across),
                     acrossStep = QPointF::dotProduct(step, across);
        const double along0 = QPointF::dotProduct(start - a, along),
                     alongStep = QPointF::dotProduct(step, along);
        // Within the box of square caps first: most crossings of a thin stroke end there.
        const Interval strip = Between(across0, acrossStep, -radius, radius);
        Interval box = strip;
        box.Meet(Between(along0, alongStep, -radius, length + radius));
        if (box.Empty()) {
            return box;
        }
        Interval inside = WithinDisc(start, step, a, radius);
        inside.Hull(WithinDisc(start, step, b, radius));
        if (length > 0.0) {
            Interval band = strip;
            band.Meet(Between(along0, alongStep, 0.0, length));
            inside.Hull(band);
        }
        return inside;
    }

    QPointF a, b;
    double radius, length;
    QPointF along, across;
};

} // namespace

std::optional<MagnifiedRoundStroke> MagnifiedRoundStroke::For(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const QTransform t = painter.combinedTransform();
    const QPen& pen = painter.pen();
    if (device == nullptr || device->devType() != QInternal::Image || t.type() > QTransform::TxShear ||
        painter.testRenderHint(QPainter::Antialiasing) || pen.style() != Qt::SolidLine ||
        pen.capStyle() != Qt::RoundCap || pen.isCosmetic() || pen.brush().style() != Qt::SolidPattern ||
        !Finite(t) ||
        !(pen.widthF() * LargestStretch(t.m11(), t.m12(), t.m21(), t.m22()) >= kSmallestWidth)) {
        return std::nullopt;
    }
    bool invertible = false;
    const QTransform inverse = t.inverted(&invertible);
    if (!invertible || !Finite(inverse)) {
        return std::nullopt;
    }
    MagnifiedRoundStroke stroke;
    stroke.toDevice_ = t;
    stroke.toLogical_ = inverse;
    stroke.radius_ = pen.widthF() / 2.0;
    stroke.width_ = device->width();
    stroke.height_ = device->height();
    return stroke;
}

std::vector<QRect> MagnifiedRoundStroke::Spans(const QLineF& line) const {
    std::vector<QRect> spans;
    // Qt strokes nothing for a line of no length, whatever its caps.
    if (!std::isfinite(line.x1() + line.y1() + line.x2() + line.y2()) ||
        (line.x1() == line.x2() && line.y1() == line.y2()) || width_ <= 0 || height_ <= 0) {
        return spans;
    }
    const Capsule capsule(line.p1(), line.p2(), radius_);
    // Moving a pixel right, and a pixel down, in the plane.
    const QPointF right(toLogical_.m11(), toLogical_.m12()), down(toLogical_.m21(), toLogical_.m22());

    // The rows the stroke spans between the first and last columns of pixel centres: its top and
    // bottom where they lie between them, else where it crosses them (the stroke is convex).
    Interval rows;
    const double firstCentre = 0.5, lastCentre = width_ - 0.5;
    for (const double x : {firstCentre, lastCentre}) {
        rows.Hull(capsule.Crossing(toLogical_.map(QPointF(x, 0.0)), down));
    }
    const double reach = std::hypot(toDevice_.m12(), toDevice_.m22());
    const QPointF topward = QPointF(toDevice_.m12(), toDevice_.m22()) * (radius_ / reach);
    for (const QPointF end : {capsule.a, capsule.b}) {
        for (const QPointF extreme : {toDevice_.map(end - topward), toDevice_.map(end + topward)}) {
            if (extreme.x() >= firstCentre && extreme.x() <= lastCentre) {
                rows.Hull({extreme.y(), extreme.y()});
            }
        }
    }
    if (rows.Empty() || !std::isfinite(rows.low + rows.high)) {
        return spans;
    }
    const double firstRow = std::max(std::ceil(rows.low - 0.5), 0.0);
    const double lastRow = std::min(std::floor(rows.high - 0.5), height_ - 1.0);
    for (int y = TruncateToInt(firstRow); y <= TruncateToInt(lastRow); ++y) {
        const Interval inside = capsule.Crossing(toLogical_.map(QPointF(0.0, y + 0.5)), right);
        if (inside.Empty()) {
            continue;
        }
        const double first = std::max(std::ceil(inside.low - 0.5), 0.0);
        const double last = std::min(std::floor(inside.high - 0.5), width_ - 1.0);
        if (!(first <= last)) {
            continue;
        }
        const QRect run(TruncateToInt(first), y, TruncateToInt(last - first) + 1, 1);
        if (!spans.empty() && spans.back().bottom() == y - 1 && spans.back().left() == run.left() &&
            spans.back().right() == run.right()) {
            spans.back().setBottom(y);
        } else {
            spans.push_back(run);
        }
    }
    return spans;
}

void MagnifiedRoundStroke::Fill(QPainter& painter, const QLineF& line) const {
    const std::vector<QRect> spans = Spans(line);
    if (spans.empty()) {
        return;
    }
    const QBrush brush = painter.pen().brush();
    painter.save();
    painter.resetTransform();
    for (const QRect& span : spans) {
        painter.fillRect(span, brush);
    }
    painter.restore();
}
