/*
 * Builds the end marks of annotation and dimension lines as a flat list of points, two per stroke,
 * and strokes dimension lines with them. Both builders turn the scale into pixel sizes through
 * MarkBuilder, sort the segment into upright, level or slanted, and compare its length with the
 * arrow length to choose arrowheads or squares. The upright and level cases come first because the
 * slanted one divides by both coordinate differences. MarkBuilder only appends, so
 * DrawDimensionLine can put its own strokes into the list ahead of the marks and read everything
 * back in pairs.
 */
#include "engine/render/Arrowheads.h"

#include "engine/render/GeometryKernel.h"
#include "engine/render/LinePatterns.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>

namespace {

// Arrow length 2.4 mm and half-width 0.3 mm, in tenths of a millimetre.
constexpr double kArrowLength = 24.0;
constexpr double kHalfWidth = 3.0;

// The factors become divisors in MarkBuilder, so zero, negative, infinite and NaN values are
// refused before one is built.
bool UsableFactor(double value) {
    return std::isfinite(value) && value > 0.0;
}

class MarkBuilder {
public:
    MarkBuilder(double tx, double ty, CList<tagPOINTF>* out)
        : out_(out), lengthX_(kArrowLength / tx), lengthY_(kArrowLength / ty),
          half_(std::max(TruncateToInt(kHalfWidth / tx), 1)) {}

    struct Sizes {
        int half;       // distance of each barb from the segment, half side of the squares
        double lengthX; // arrow length along x and along y
        double lengthY;
    };
    Sizes Sizes() const { return {half_, lengthX_, lengthY_}; }

    void Add(double x, double y) { out_->AddTail({static_cast<float>(x), static_cast<float>(y)}); }

    void Square(double ex, double ey) {
        const double s = half_;
        const double corners[5][2] = {
            {ex - s, ey - s}, {ex - s, ey + s}, {ex + s, ey + s}, {ex + s, ey - s}, {ex - s, ey - s}};
        // Each side is a pair of its own, so the square takes 8 points; the fifth corner repeats
        // the first to close it.
        for (int i = 0; i < 4; ++i) {
            Add(corners[i][0], corners[i][1]);
            Add(corners[i + 1][0], corners[i + 1][1]);
        }
    }

    void Squares(double ax, double ay, double bx, double by) {
        Square(ax, ay);
        Square(bx, by);
    }

    // Barb 1 to the tip and the tip to barb 2.
    void Arrow(double barb1x, double barb1y, double tipx, double tipy, double barb2x, double barb2y) {
        Add(barb1x, barb1y);
        // The tip is added twice because the list is read in pairs: a single tip would leave barb
        // 2 paired with whatever point follows.
        Add(tipx, tipy);
        Add(tipx, tipy);
        Add(barb2x, barb2y);
    }

    // A slanted arrowhead at tip T whose barbs stand on the perpendicular through Q, the point one
    // arrow length from T along the segment; m = dx/dy of the segment.
    void SlantedArrow(double tx, double ty, double qx, double qy, double m) {
        // The offset runs along (1, -m), perpendicular to the segment's direction (m, 1). The
        // shorter of its two scalings is taken, so neither component exceeds e: m = 0.5 and e = 3
        // give u = 4.5 and v = 9, hence the offset (3, -1.5). The caller must pass an m that is
        // neither 0 nor infinite.
        auto barb = [&](double e, double* x, double* y) {
            // Steeper than 45 degrees: the barb stands s across in x, otherwise s across in y.
            const double u = std::fabs(e) + std::fabs(m * e);
            const double v = std::fabs(e / m) + std::fabs(e);
            if (u < v) {
                *x = qx + e, *y = qy - m * e;
            } else {
                *x = qx - e / m, *y = qy + e;
            }
        };
        double x1, y1, x2, y2;
        barb(half_, &x1, &y1);
        barb(-half_, &x2, &y2);
        Arrow(x1, y1, tx, ty, x2, y2);
    }

private:
    CList<tagPOINTF>* out_;
    double lengthX_;
    double lengthY_;
    int half_;
};

// The tolerance also catches a segment of no length, before anything divides by that length.
bool IsUpright(double ax, double bx) {
    return std::fabs(ax - bx) < 0.1;
}
bool IsLevel(double ay, double by) {
    return std::fabs(ay - by) < 0.1;
}

// Puts the smaller coordinate first (top or left end); the end moved to second place keeps only its
// whole part.
void OrderEnds(float* first, float* second) {
    // Works on the caller's own variables: 10.7 and 4.2 become 4.2 and 10, while ends already in
    // order keep their fractions.
    if (*second < *first) {
        const float former = *first;
        *first = *second;
        *second = static_cast<float>(TruncateToInt(former));
    }
}

} // namespace

void BuildAnnotationArrow(float ax, float ay, float bx, float by, double tenthsMmPerPixelX,
                          double tenthsMmPerPixelY, CList<tagPOINTF>* out) {
    if (!UsableFactor(tenthsMmPerPixelX) || !UsableFactor(tenthsMmPerPixelY)) {
        return;
    }
    MarkBuilder marks(tenthsMmPerPixelX, tenthsMmPerPixelY, out);
    const auto [s, dx, dy] = marks.Sizes();
    if (IsUpright(ax, bx)) {
        // The arrow length is cut to whole pixels for this test: with dy = 9.6, a segment of 9.3
        // still gets an arrowhead and one of 8.9 gets squares.
        if (std::fabs(double(ay) - by) < TruncateToInt(dy)) {
            marks.Squares(ax, ay, bx, by);
        } else if (ay <= by) {
            // The barbs lie on B's side of the tip, so the sign of the length follows the
            // direction from A to B.
            marks.Arrow(ax - s, ay + dy, ax, ay, ax + s, ay + dy);
        } else {
            marks.Arrow(bx - s, ay - dy, bx, ay, bx + s, ay - dy);
        }
        return;
    }
    if (IsLevel(ay, by)) {
        if (std::fabs(double(ax) - bx) < TruncateToInt(dx)) {
            marks.Squares(ax, ay, bx, by);
        } else if (ax <= bx) {
            marks.Arrow(ax + dx, ay - s, ax, ay, ax + dx, ay + s);
        } else {
            marks.Arrow(ax - dx, by - s, ax, by, ax - dx, by + s);
        }
        return;
    }
    const double length = PointDistance(ax, ay, bx, by);
    if (length < TruncateToInt(dx)) {
        marks.Squares(ax, ay, bx, by);
        return;
    }
    // With finite coordinates both differences are at least 0.1 here, so m is finite and not 0, as
    // SlantedArrow needs.
    const double m = (double(bx) - ax) / (double(by) - ay);
    marks.SlantedArrow(ax, ay, ax + dx * (double(bx) - ax) / length, ay + dy * (double(by) - ay) / length, m);
}

void BuildDimensionEndMarks(float ax, float ay, float bx, float by, double tenthsMmPerPixelX,
                            double tenthsMmPerPixelY, CList<tagPOINTF>* out) {
    if (!UsableFactor(tenthsMmPerPixelX) || !UsableFactor(tenthsMmPerPixelY)) {
        return;
    }
    MarkBuilder marks(tenthsMmPerPixelX, tenthsMmPerPixelY, out);
    const auto [s, dx, dy] = marks.Sizes();
    if (IsUpright(ax, bx)) {
        // Once ordered, the first end takes its barbs at plus the length and the second at minus,
        // with no test of direction.
        OrderEnds(&ay, &by);
        // Two arrowheads have to fit end to end. The length is doubled before it is cut, so 9.6
        // gives a limit of 19, not 18.
        if (std::fabs(double(ay) - by) < TruncateToInt(2.0 * dy)) {
            marks.Squares(ax, ay, bx, by);
        } else {
            marks.Arrow(ax - s, ay + dy, ax, ay, ax + s, ay + dy);
            marks.Arrow(bx - s, by - dy, bx, by, bx + s, by - dy);
        }
        return;
    }
    if (IsLevel(ay, by)) {
        OrderEnds(&ax, &bx);
        if (std::fabs(double(ax) - bx) < TruncateToInt(2.0 * dx)) {
            marks.Squares(ax, ay, bx, by);
        } else {
            marks.Arrow(ax + dx, ay - s, ax, ay, ax + dx, ay + s);
            marks.Arrow(bx - dx, by - s, bx, by, bx - dx, by + s);
        }
        return;
    }
    const double length = PointDistance(ax, ay, bx, by);
    if (length < TruncateToInt(2.0 * dx)) {
        marks.Squares(ax, ay, bx, by);
        return;
    }
    const double m = (double(bx) - ax) / (double(by) - ay);
    // The signed direction does here what ordering the ends does above: it points from A to B, so
    // A's barbs go along it and B's against it. Both heads share m because they lie on one line.
    const double ux = (double(bx) - ax) / length;
    const double uy = (double(by) - ay) / length;
    marks.SlantedArrow(ax, ay, ax + dx * ux, ay + dy * uy, m);
    marks.SlantedArrow(bx, by, bx - dx * ux, by - dy * uy, m);
}

void DrawDimensionLine(const float* points, uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                       CDC* dc) {
    // The array must hold twelve floats, which cannot be checked here.
    if (!points || style > 6 || !UsableFactor(tenthsMmPerPixelX) || !UsableFactor(tenthsMmPerPixelY)) {
        return;
    }
    CList<tagPOINTF> strokes;
    for (int i = 0; i < 6; ++i) {
        strokes.AddTail({points[2 * i], points[2 * i + 1]});
    }
    // The last of the three segments, from the fifth point to the sixth, is the one that gets the
    // end marks.
    BuildDimensionEndMarks(points[8], points[9], points[10], points[11], tenthsMmPerPixelX, tenthsMmPerPixelY,
                           &strokes);
    for (POSITION pos = strokes.GetHeadPosition(); pos;) {
        const tagPOINTF a = strokes.GetNext(pos);
        // GetNext has already moved pos on, so a null here means a point without a partner, which
        // is dropped.
        if (!pos) {
            break;
        }
        const tagPOINTF b = strokes.GetNext(pos);
        CList<tagPOINTF> stroke;
        stroke.AddTail(a);
        stroke.AddTail(b);
        StrokeStyledPath(&stroke, style, tenthsMmPerPixelX, tenthsMmPerPixelY, 1, dc);
    }
}
