#include "engine/interact/ConstructionPreview.h"

#include "engine/render/CurveFlattening.h"
#include "engine/render/EllipseWalk.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/LinePatterns.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/store/DimensionLines.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Overshoot of the extension lines past the dimension line, in pixels.
constexpr double kExtensionOvershoot = 7.0;
// The rubber band of the ellipse tools samples its parameter more coarsely than the element.
constexpr float kPreviewEllipseStep = 0.01f;

void Segment(tagPOINTF a, tagPOINTF b, CDC* dc) {
    DrawPlainSegment(a.x, a.y, b.x, b.y, dc);
}

// One connected line through the points: MoveTo the first, LineTo each next, handed to the DC in
// one PolylineTo, which draws and leaves the position as those LineTo calls would.
void ConnectedLine(const CList<tagPOINTF>& points, CDC* dc) {
    POSITION pos = points.GetHeadPosition();
    if (!pos) {
        return;
    }
    const tagPOINTF& first = points.GetNext(pos);
    dc->MoveTo(TruncateToInt(first.x), TruncateToInt(first.y));
    std::vector<POINT> rest;
    rest.reserve(static_cast<size_t>(points.GetCount()));
    while (pos) {
        const tagPOINTF& p = points.GetNext(pos);
        rest.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
    }
    if (!rest.empty()) {
        dc->PolylineTo(rest.data(), static_cast<int>(rest.size()));
    }
}

void FullCircle(tagPOINTF centre, float radius, CDC* dc) {
    PreviewArc(centre.x, centre.y, radius, 0.0f, static_cast<float>(2.0 * PI), dc);
}

void CircleThrough(tagPOINTF centre, tagPOINTF rim, CDC* dc) {
    FullCircle(centre, PointDistance(centre.x, centre.y, rim.x, rim.y), dc);
}

// Every segment between consecutive points of the list, on the screen.
void ListSegments(const CList<tagPOINTF>& points, const ViewMapping& view, CDC* dc) {
    bool first = true;
    tagPOINTF previous{};
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        const tagPOINTF p = FeedbackPosition(view, points.GetNext(pos));
        if (!first) {
            Segment(previous, p, dc);
        }
        previous = p;
        first = false;
    }
}

// Where the box edge would lie for the undistorted proportions of the chosen picture or part.
void AspectGuide(float ratio, tagPOINTF p0, tagPOINTF c, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                 CDC* dc) {
    const double height = double(c.y) - p0.y;
    if (ratio == 0.0f || TruncateToInt(height) == 0) {
        return;
    }
    const double width = double(c.x) - p0.x;
    const double r = width / height;
    if (r == 0.0) {
        return;
    }
    if (ratio >= std::fabs(r)) {
        const double reach = std::fabs(width / ratio);
        const auto y = static_cast<float>(height >= 0.0 ? p0.y + reach : p0.y - reach);
        if (y != c.y) {
            DrawStyledSegment(p0.x, y, c.x, y, LineDashed, tenthsMmPerPixelX, tenthsMmPerPixelY, dc);
        }
    } else {
        const double reach = std::fabs(height * ratio);
        const auto x = static_cast<float>(width >= 0.0 ? p0.x + reach : p0.x - reach);
        if (x != c.x) {
            DrawStyledSegment(x, p0.y, x, c.y, LineDashed, tenthsMmPerPixelX, tenthsMmPerPixelY, dc);
        }
    }
}

tagPOINTF LastOf(const CList<tagPOINTF>& list) {
    return list.GetTail();
}

void SplineFigure(const tagPOINTF c, const ViewMapping& view, CDC* dc, ToolState* ts) {
    CList<tagPOINTF>& list = ts->pointList;
    if (list.IsEmpty()) {
        return;
    }
    Segment(FeedbackPosition(view, ts->points[0]), c, dc);
    if (ts->stepFlag == 1) {
        // The click that took a new point: the next rubber band starts from it, the curve follows
        // from the next call on.
        ts->points[0] = LastOf(list);
        ts->stepFlag = 0;
        return;
    }
    if (ts->stepCount <= 1) {
        return;
    }
    CList<tagPOINTF> screen;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        screen.AddTail(FeedbackPosition(view, list.GetNext(pos)));
    }
    const tagPOINTF last = screen.GetTail();
    if (last.x != c.x || last.y != c.y) {
        PreviewSpline(&c.x, &screen, dc);
    } else if (ts->stepCount > 2) {
        PreviewSpline(nullptr, &screen, dc);
    }
}

// While the second step's rubber band is on the screen (stepCount 0) it is drawn, which erases it
// once the second point is taken (stepFlag 1); stepCount 1 then records that it is gone.
void LeaveSecondStep(tagPOINTF from, tagPOINTF c, CDC* dc, ToolState* ts) {
    if (ts->stepCount == 0) {
        Segment(from, c, dc);
        if (ts->stepFlag == 1) {
            ts->stepCount = 1;
        }
    }
}

} // namespace

void DrawConstructionPreview(uint32_t flags, float x, float y, int32_t originX, int32_t originY, double zoom,
                             double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, ToolState* ts) {
    if (dc == nullptr || ts == nullptr) {
        return;
    }
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    const tagPOINTF c = FeedbackPosition(view, {x, y});
    auto P = [&](int i) { return FeedbackPosition(view, ts->points[i]); };
    const bool moving = ts->actionPhase == PhaseRunning;
    CList<tagPOINTF>& list = ts->pointList;

    switch (ts->armedTool) {
    case ElementLine:
        if (list.IsEmpty()) {
            break;
        }
        if (!moving) {
            ListSegments(list, view, dc);
        }
        Segment(FeedbackPosition(view, LastOf(list)), c, dc);
        break;
    case ElementFreehand:
        if (list.IsEmpty()) {
            break;
        }
        if (moving) {
            Segment(FeedbackPosition(view, LastOf(list)), c, dc);
            // The erasing call of each move appends the previous position once more.
            list.AddTail(DocumentPosition(view, c));
        } else {
            ListSegments(list, view, dc);
            Segment(FeedbackPosition(view, LastOf(list)), c, dc);
        }
        break;
    case ElementCircle:
        CircleThrough(P(0), c, dc);
        break;
    case ElementArc:
        LeaveSecondStep(P(0), c, dc, ts);
        if (ts->stepFlag == 1) {
            const tagPOINTF p0 = P(0), p1 = P(1);
            float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
            if (ArcFromThreePoints(p0.x, p0.y, c.x, c.y, p1.x, p1.y, &cx, &cy, &radius, &start, &end)) {
                PreviewArc(cx, cy, radius, start, end, dc);
            }
        }
        break;
    case ElementDimension:
        LeaveSecondStep(P(0), c, dc, ts);
        if (ts->stepFlag == 1) {
            // The form comes from the document points, as the stored record's does.
            const uint8_t mode = DimensionModeOf(ts->points[0], ts->points[1], flags);
            const tagPOINTF p0 = P(0), p1 = P(1);
            PreviewDimension(mode, p0.x, p0.y, p1.x, p1.y, c.x, c.y, dc);
        }
        break;
    case ElementEllipse:
    case ElementHalfEllipse: {
        if (ts->stepCount == 0) {
            Segment(P(0), c, dc);
            break;
        }
        const tagPOINTF p0 = P(0), p1 = P(1);
        if (!moving) {
            Segment(p0, p1, dc);
        }
        PreviewEllipse(p0.x, p0.y, p1.x, p1.y, c.x, c.y, ts->armedTool == ElementEllipse ? 1 : 0, dc);
        break;
    }
    case ElementPicture:
    case ElementPartFigure:
        AspectGuide(ts->points[2].x, P(0), c, tenthsMmPerPixelX, tenthsMmPerPixelY, dc);
        [[fallthrough]];
    case ElementRectangle: {
        const tagPOINTF p0 = P(0);
        PreviewQuad(p0.x, p0.y, p0.x, c.y, c.x, c.y, c.x, p0.y, dc);
        break;
    }
    case ElementBezier: {
        // P0 .. P3; a larger count comes only from a broken state.
        const int taken = static_cast<int>(std::min<uint32_t>(ts->stepCount, 3));
        Segment(P(taken), c, dc);
        if (!moving) {
            for (int i = 1; i <= taken; ++i) {
                Segment(P(i - 1), P(i), dc);
            }
        }
        if (taken > 1) {
            const tagPOINTF p0 = P(0), p1 = P(1), p2 = P(2);
            PreviewBezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, c.x, c.y, dc);
        }
        break;
    }
    case ElementSpline:
        SplineFigure(c, view, dc, ts);
        break;
    case ElementFill:
        if (ts->actionPhase == PhaseNone && !list.IsEmpty()) {
            DrawFillContours(list, view, dc);
        }
        break;
    case ElementAnnotation: {
        if (list.IsEmpty()) {
            break;
        }
        if (!moving) {
            ListSegments(list, view, dc);
        }
        const tagPOINTF last = FeedbackPosition(view, LastOf(list));
        PreviewSnappedLine(last.x, last.y, c.x, c.y, dc);
        break;
    }
    case ElementRayFigure:
        if (ts->toolOption == RaysOnly || ts->toolOption == RaysWithCircle ||
            ts->toolOption == RegularPolygon) {
            CircleThrough(P(0), c, dc);
        } else if (ts->toolOption <= SawTeeth) {
            if (ts->stepCount == 0) {
                CircleThrough(P(0), c, dc);
            }
            LeaveSecondStep(P(0), c, dc, ts);
            if (ts->stepFlag == 1) {
                const tagPOINTF p0 = ts->points[0], p1 = ts->points[1];
                FullCircle(P(0), static_cast<float>(PointDistance(p0.x, p0.y, p1.x, p1.y) * zoom), dc);
                CircleThrough(P(0), c, dc);
            }
        }
        break;
    }
}

void PreviewQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, CDC* dc) {
    DrawPlainSegment(x0, y0, x1, y1, dc);
    DrawPlainSegment(x1, y1, x2, y2, dc);
    DrawPlainSegment(x2, y2, x3, y3, dc);
    DrawPlainSegment(x3, y3, x0, y0, dc);
}

void PreviewArc(float centreX, float centreY, float radius, float startAngle, float endAngle, CDC* dc) {
    // As a plain arc is drawn: only the runs of the walk near the clip, so that a rubber band circle
    // a million pixels round costs what shows.
    if (DrawPlainArcNearClip(centreX, centreY, radius, startAngle, endAngle, dc)) {
        return;
    }
    // The flattening's steps: consecutive pieces that land on the same pixel draw nothing either way.
    CList<tagPOINTF> points;
    if (ArcToPoints(centreX, centreY, radius, startAngle, endAngle, &points)) {
        ConnectedLine(points, dc);
    }
}

void SnapLineAngle(float x0, float y0, float* x1, float* y1) {
    if (x0 == *x1 || y0 == *y1) {
        return;
    }
    const double a = VectorAngle(x0, y0, *x1, *y1) * 180.0 / PI;
    auto within = [a](double low, double high) { return low < a && a < high; };
    if (within(0, 3) || within(177, 183) || within(357, 360)) {
        *y1 = y0;
        return;
    }
    if (within(87, 93) || within(267, 273)) {
        *x1 = x0;
        return;
    }
    // 330, not 30 or 300: the one slant besides the diagonals that the drawings use.
    for (double target : {45.0, 135.0, 225.0, 315.0, 330.0}) {
        if (within(target - 2, target + 2)) {
            RotatePoint(x0, y0, static_cast<float>((target - a) * PI / 180.0), x1, y1);
            return;
        }
    }
}

void PreviewSnappedLine(float x0, float y0, float x1, float y1, CDC* dc) {
    if (x0 == x1 && y0 == y1) {
        return;
    }
    SnapLineAngle(x0, y0, &x1, &y1);
    DrawPlainSegment(x0, y0, x1, y1, dc);
}

void PreviewDimension(uint32_t flags, float x0, float y0, float x1, float y1, float x2, float y2, CDC* dc) {
    static_assert(uint32_t(DimensionVertical) == AxisLockKeepY &&
                  uint32_t(DimensionHorizontal) == AxisLockKeepX);
    // Ctrl before Shift, as the stored record takes them.
    if (flags & AxisLockKeepY) {
        PreviewDimensionHorizontal(x0, y0, x1, y1, x2, y2, dc);
    } else if (flags & AxisLockKeepX) {
        PreviewDimensionVertical(x0, y0, x1, y1, x2, y2, dc);
    } else {
        PreviewDimensionAligned(x0, y0, x1, y1, x2, y2, dc);
    }
}

namespace {

// The end of an extension line that runs from `from` to the dimension line at `to`, overshooting it
// away from `from`.
float ExtensionEnd(float from, float to) {
    if (to > from) {
        return static_cast<float>(to + kExtensionOvershoot);
    }
    if (to < from) {
        return static_cast<float>(to - kExtensionOvershoot);
    }
    return to;
}

} // namespace

void PreviewDimensionVertical(float x0, float y0, float x1, float y1, float /*x2*/, float y2, CDC* dc) {
    if (y0 == y1 && y1 == y2) {
        DrawPlainSegment(x0, y0, x1, y1, dc);
        return;
    }
    DrawPlainSegment(x0, y0, x0, ExtensionEnd(y0, y2), dc);
    DrawPlainSegment(x1, y1, x1, ExtensionEnd(y1, y2), dc);
    DrawPlainSegment(x0, y2, x1, y2, dc);
}

void PreviewDimensionHorizontal(float x0, float y0, float x1, float y1, float x2, float /*y2*/, CDC* dc) {
    if (x0 == x1 && x1 == x2) {
        DrawPlainSegment(x0, y0, x1, y1, dc);
        return;
    }
    DrawPlainSegment(x0, y0, ExtensionEnd(x0, x2), y0, dc);
    DrawPlainSegment(x1, y1, ExtensionEnd(x1, x2), y1, dc);
    DrawPlainSegment(x2, y0, x2, y1, dc);
}

void PreviewDimensionAligned(float x0, float y0, float x1, float y1, float x2, float y2, CDC* dc) {
    if (std::fabs(double(x0) - x1) < 0.1) {
        PreviewDimensionHorizontal(x0, y0, x1, y1, x2, y2, dc);
        return;
    }
    if (std::fabs(double(y0) - y1) < 0.1) {
        PreviewDimensionVertical(x0, y0, x1, y1, x2, y2, dc);
        return;
    }
    const double k = (double(x1) - x0) / (double(y1) - y0);
    // The foot of p on the line through q parallel to p0 - p1.
    auto foot = [k](double px, double py, double qx, double qy) {
        const double fy = (k * px + py + k * k * qy - k * qx) / (k * k + 1.0);
        return tagPOINTF{static_cast<float>(qx + k * (fy - qy)), static_cast<float>(fy)};
    };
    const tagPOINTF f0 = foot(x0, y0, x2, y2);
    const tagPOINTF f1 = foot(x1, y1, x2, y2);
    tagPOINTF e0 = f0;
    tagPOINTF e1 = f1;
    const double dx = std::fabs(double(f0.x) - x0);
    const double dy = std::fabs(double(f0.y) - y0);
    if (dy < dx && dx > kExtensionOvershoot) {
        e0.x = ExtensionEnd(x0, f0.x);
        e0.y = static_cast<float>(y0 - k * (double(e0.x) - x0));
        e1 = foot(x1, y1, e0.x, e0.y);
    } else if (dx < dy && dy > kExtensionOvershoot) {
        e0.y = ExtensionEnd(y0, f0.y);
        e0.x = static_cast<float>((k * x0 + y0 - e0.y) / k);
        e1 = foot(x1, y1, e0.x, e0.y);
    }
    Segment(f0, f1, dc);
    Segment({x0, y0}, e0, dc);
    Segment({x1, y1}, e1, dc);
}

void PreviewBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, CDC* dc) {
    // The subdivision's points are averages of the control points, so every chord keeps to their
    // box: a curve whose box stays off the clip has nothing to draw, and a chord beyond one side
    // of the clip draws nothing either.
    double left = 0, top = 0, right = 0, bottom = 0;
    const bool clipped = StrokeReachOf(dc, &left, &top, &right, &bottom);
    auto beyond = [&](double lowX, double lowY, double highX, double highY) {
        return clipped && (highX < left || lowX > right || highY < top || lowY > bottom);
    };
    if (beyond(std::min({x0, x1, x2, x3}) - 1.0, std::min({y0, y1, y2, y3}) - 1.0,
               std::max({x0, x1, x2, x3}) + 1.0, std::max({y0, y1, y2, y3}) + 1.0)) {
        // The pen goes where the last chord would have left it: the curve's end, unless the
        // subdivision has no chord at all (a curve that ends where it starts, or one not finite).
        const bool finite = std::isfinite(double(x0) + x1 + x2 + x3 + y0 + y1 + y2 + y3);
        if (finite && (x0 != x3 || y0 != y3)) {
            dc->MoveTo(TruncateToInt(x3), TruncateToInt(y3));
        }
        return;
    }
    // The pen is left where the last chord drawn whole would leave it.
    std::optional<tagPOINTF> skippedEnd;
    auto draw = [&](const BezierPiece& piece) {
        if (piece.noChord) {
            return true;
        }
        const POINT a{TruncateToInt(piece.from.x), TruncateToInt(piece.from.y)};
        const POINT b{TruncateToInt(piece.to.x), TruncateToInt(piece.to.y)};
        // A subtree away from the clip ends where its last chord does.
        if (piece.away ||
            beyond(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y))) {
            skippedEnd = piece.to;
            return true;
        }
        skippedEnd.reset();
        Segment(piece.from, piece.to, dc);
        return true;
    };
    if (clipped) {
        WalkBezierPiecesNear(x0, y0, x1, y1, x2, y2, x3, y3, {left, top, right, bottom}, draw);
    } else {
        WalkBezierPieces(x0, y0, x1, y1, x2, y2, x3, y3, draw);
    }
    if (skippedEnd) {
        dc->MoveTo(TruncateToInt(skippedEnd->x), TruncateToInt(skippedEnd->y));
    }
}

void PreviewSpline(const float* extraPoint, const CList<tagPOINTF>* points, CDC* dc) {
    if (points == nullptr) {
        return;
    }
    SplineCurve spline(extraPoint, points, points->GetCount());
    spline.Build();
    // Under a thin pen every segment is drawn on its own: the runs of the curve near the clip,
    // each a polyline, give the pixels of the whole one.
    double left = 0, top = 0, right = 0, bottom = 0;
    LOGPEN pen{};
    const CPen* current = dc->GetCurrentPen();
    if (current && current->GetLogPen(&pen) && pen.lopnWidth.x <= 1 &&
        StrokeReachOf(dc, &left, &top, &right, &bottom)) {
        // A thin line of no length draws nothing, and runs that meet on one pixel draw as one
        // polyline: a curve that crowds its steps on a few pixels costs those pixels, not its steps.
        std::vector<POINT> joined;
        auto draw = [&] {
            if (joined.size() >= 2) {
                dc->Polyline(joined.data(), static_cast<int>(joined.size()));
            }
            joined.clear();
        };
        auto same = [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; };
        spline.EmitPointRunsNear(left, top, right, bottom, [&](const std::vector<POINT>& run) {
            if (!joined.empty() && !same(joined.back(), run.front())) {
                draw();
            }
            for (const POINT& p : run) {
                if (joined.empty() || !same(joined.back(), p)) {
                    joined.push_back(p);
                }
            }
        });
        draw();
        return;
    }
    const int count = spline.CountPoints();
    if (count < 2) {
        return;
    }
    std::vector<POINT> curve(static_cast<size_t>(count));
    int index = 0;
    spline.EmitPoints(curve.data(), &index);
    if (index >= 2) {
        DrawPolylineNearClip(curve.data(), index, dc);
    }
}

void PreviewEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full, CDC* dc) {
    const float mx = static_cast<float>(x0 + (double(x1) - x0) * 0.5);
    const float my = static_cast<float>(y0 + (double(y1) - y0) * 0.5);
    // Under a thin pen the outline's stretches away from the clip are each one line that draws
    // nothing there; the pen is left where the whole outline leaves it.
    double left = 0, top = 0, right = 0, bottom = 0;
    LOGPEN pen{};
    const CPen* current = dc->GetCurrentPen();
    if (current && current->GetLogPen(&pen) && pen.lopnWidth.x <= 1 &&
        StrokeReachOf(dc, &left, &top, &right, &bottom)) {
        std::vector<POINT> positions;
        if (!EllipsePositionsNear(x0, y0, x1, y1, x2, y2, full, kPreviewEllipseStep, left, top, right, bottom,
                                  &positions)) {
            return;
        }
        DrawPlainSegment(mx, my, x2, y2, dc);
        dc->MoveTo(positions.front());
        if (positions.size() > 1) {
            dc->PolylineTo(positions.data() + 1, static_cast<int>(positions.size() - 1));
        }
        return;
    }
    CList<tagPOINTF> points;
    if (!EllipseToPoints(x0, y0, x1, y1, x2, y2, full, &points, kPreviewEllipseStep)) {
        return;
    }
    DrawPlainSegment(mx, my, x2, y2, dc);
    ConnectedLine(points, dc);
}

void DrawFillContours(const CList<tagPOINTF>& points, const ViewMapping& view, CDC* dc) {
    bool moveNext = true;
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        const tagPOINTF stored = points.GetNext(pos);
        if (IsFillContourBreak(stored)) {
            moveNext = true;
            continue;
        }
        const tagPOINTF p = FeedbackPosition(view, stored);
        if (moveNext) {
            dc->MoveTo(TruncateToInt(p.x), TruncateToInt(p.y));
            moveNext = false;
        } else {
            dc->LineTo(TruncateToInt(p.x), TruncateToInt(p.y));
        }
    }
}
