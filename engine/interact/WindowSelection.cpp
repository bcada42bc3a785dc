#include "engine/interact/WindowSelection.h"

#include "engine/interact/SelectionState.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/TextOutline.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Window {
    POINT topLeft;
    POINT bottomRight;

    bool Holds(POINT p) const {
        return topLeft.x <= p.x && p.x <= bottomRight.x && topLeft.y <= p.y && p.y <= bottomRight.y;
    }
    // A coordinate that is not finite lies nowhere.
    bool Holds(tagPOINTF p) const {
        return std::isfinite(p.x) && std::isfinite(p.y) &&
               Holds(POINT{TruncateToInt(p.x), TruncateToInt(p.y)});
    }
    template <class Points> bool HoldsAll(const Points& points) const {
        for (const tagPOINTF& p : points) {
            if (!Holds(p)) {
                return false;
            }
        }
        return true;
    }
    bool HoldsAll(const CList<tagPOINTF>& points) const {
        for (POSITION pos = points.GetHeadPosition(); pos;) {
            if (!Holds(points.GetNext(pos))) {
                return false;
            }
        }
        return true;
    }
    // For elements whose outline may be empty: with no point at all, inside no window.
    bool HoldsAllOfSome(const std::vector<tagPOINTF>& points) const {
        return !points.empty() && HoldsAll(points);
    }
    bool HoldsAllOfSome(const CList<tagPOINTF>& points) const {
        return !points.IsEmpty() && HoldsAll(points);
    }
};

Window WindowOf(const POINT* topLeft, const POINT* bottomRight) {
    return {*topLeft, *bottomRight};
}

bool CircleInside(float cx, float cy, float radius, const Window& window) {
    return WindowTestArc(cx, cy, radius, 0.0f, static_cast<float>(2.0 * PI), &window.topLeft,
                         &window.bottomRight);
}

// The record's variable points; false when they cannot be read whole.
bool ReadPoints(CFile& store, const RecordWalker& walker, std::vector<tagPOINTF>* points) {
    points->resize(walker.VariableCount());
    if (points->empty()) {
        return true;
    }
    walker.SeekToVariableData();
    const auto bytes = static_cast<UINT>(points->size() * sizeof(tagPOINTF));
    return store.Read(points->data(), bytes) == bytes;
}

bool ReadText(CFile& store, const RecordWalker& walker, std::string* text) {
    text->assign(walker.VariableCount(), '\0');
    if (text->empty()) {
        return true;
    }
    walker.SeekToVariableData();
    return store.Read(text->data(), static_cast<UINT>(text->size())) == text->size();
}

bool TextInside(const TextRecord& record, const std::string& text, double tenthsMmPerPixelY, CDC* dc,
                const Window& window) {
    if (dc == nullptr || text.size() >= size_t(INT32_MAX)) {
        return false;
    }
    CList<tagPOINTF> outline;
    BuildFlippedTextOutline(record.anchor.x, record.anchor.y, text.c_str(),
                            static_cast<int32_t>(text.size() + 1), record.flip, &record.font, &outline, 1.0,
                            tenthsMmPerPixelY, dc);
    if (outline.IsEmpty()) {
        // Nothing measured (an empty text, a font that cannot be made): the anchor is all it has.
        return window.Holds(record.anchor);
    }
    return window.HoldsAll(outline);
}

bool FillInside(const std::vector<tagPOINTF>& points, const Window& window) {
    bool any = false;
    for (const tagPOINTF& p : points) {
        if (IsFillContourBreak(p)) {
            continue;
        }
        if (!window.Holds(p)) {
            return false;
        }
        any = true;
    }
    return any;
}

enum class Verdict { Inside, Outside, Damaged };

Verdict Examine(CFile& store, const RecordWalker& walker, double tenthsMmPerPixelY, CDC* dc,
                const Window& window) {
    const POINT* tl = &window.topLeft;
    const POINT* br = &window.bottomRight;
    auto verdict = [](bool inside) { return inside ? Verdict::Inside : Verdict::Outside; };
    switch (walker.Kind()) {
    case ElementLine: {
        const auto r = walker.FixedAs<LineRecord>();
        return verdict(window.Holds(r.from) && window.Holds(r.to));
    }
    case ElementFreehand:
    case ElementAnnotation: {
        // Consecutive segments of the points, the leader's alone for an annotation.
        std::vector<tagPOINTF> points;
        if (!ReadPoints(store, walker, &points)) {
            return Verdict::Damaged;
        }
        return verdict(window.HoldsAllOfSome(points));
    }
    case ElementSpline: {
        std::vector<tagPOINTF> points;
        if (!ReadPoints(store, walker, &points)) {
            return Verdict::Damaged;
        }
        CList<tagPOINTF> list;
        for (const tagPOINTF& p : points) {
            list.AddTail(p);
        }
        return verdict(WindowTestSpline(&list, tl, br));
    }
    case ElementCircle: {
        const auto r = walker.FixedAs<CircleRecord>();
        return verdict(CircleInside(r.centre.x, r.centre.y,
                                    PointDistance(r.centre.x, r.centre.y, r.rim.x, r.rim.y), window));
    }
    case ElementArc: {
        const auto r = walker.FixedAs<ThreePointRecord>();
        float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
        return verdict(ArcFromThreePoints(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y,
                                          r.points[2].x, r.points[2].y, &cx, &cy, &radius, &start, &end) &&
                       WindowTestArc(cx, cy, radius, start, end, tl, br));
    }
    case ElementEllipse:
    case ElementHalfEllipse: {
        const auto r = walker.FixedAs<ThreePointRecord>();
        return verdict(WindowTestEllipse(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y,
                                         r.points[2].x, r.points[2].y,
                                         walker.Kind() == ElementEllipse ? 1 : 0, tl, br));
    }
    case ElementRectangle:
        // The rounded outline lies within the corners.
        return verdict(window.HoldsAll(walker.FixedAs<RectangleRecord>().corners));
    case ElementBezier: {
        const auto r = walker.FixedAs<BezierRecord>();
        const tagPOINTF* p = r.points;
        return verdict(
            WindowTestBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, tl, br));
    }
    case ElementText: {
        std::string text;
        if (!ReadText(store, walker, &text)) {
            return Verdict::Damaged;
        }
        return verdict(TextInside(walker.FixedAs<TextRecord>(), text, tenthsMmPerPixelY, dc, window));
    }
    case ElementFill: {
        std::vector<tagPOINTF> points;
        if (!ReadPoints(store, walker, &points)) {
            return Verdict::Damaged;
        }
        return verdict(FillInside(points, window));
    }
    case ElementDimension:
        // The label and its anchor are not tested.
        return verdict(window.HoldsAll(walker.FixedAs<DimensionRecord>().points));
    case ElementPoint:
        return verdict(window.Holds(walker.FixedAs<PointRecord>().point));
    case ElementNumberedPoint:
        return verdict(window.Holds(walker.FixedAs<NumberedPointRecord>().point));
    case ElementPicture:
        return verdict(window.HoldsAll(walker.FixedAs<PictureRecord>().corners));
    case ElementPartFigure:
        return verdict(window.HoldsAll(walker.FixedAs<PartFigureRecord>().corners));
    case ElementRayFigure: {
        const auto r = walker.FixedAs<RayFigureRecord>();
        return verdict(WindowTestRayCircleFigure(r.centre.x, r.centre.y, r.radius1.x, r.radius1.y,
                                                 r.radius2.x, r.radius2.y, r.subtype, r.rayCount, tl, br));
    }
    }
    return Verdict::Outside;
}

} // namespace

void DrawSelectionRect(CDC* dc, const float* p0, const float* p1, int32_t originX, int32_t originY,
                       double zoom) {
    if (dc == nullptr || p0 == nullptr || p1 == nullptr) {
        return;
    }
    const int32_t x0 = TruncateToInt(p0[0] * zoom + originX);
    const int32_t y0 = TruncateToInt(p0[1] * zoom + originY);
    const int32_t x1 = TruncateToInt(p1[0] * zoom + originX);
    const int32_t y1 = TruncateToInt(p1[1] * zoom + originY);
    dc->MoveTo(x0, y0);
    dc->LineTo(x0, y1);
    dc->LineTo(x1, y1);
    dc->LineTo(x1, y0);
    dc->LineTo(x0, y0);
}

bool FinishWindowSelection(CDC* dc, ToolState* ts, int32_t originX, int32_t originY, double zoom,
                           double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t clickMode,
                           CFile* store, CFile* journal) {
    const tagPOINTF p0 = ts->points[0];
    const tagPOINTF p1 = ts->points[1];
    DrawSelectionRect(dc, &p0.x, &p1.x, originX, originY, zoom);

    const int32_t left = TruncateToInt(std::min(p0.x, p1.x));
    const int32_t right = TruncateToInt(std::max(p0.x, p1.x));
    const int32_t top = TruncateToInt(std::min(p0.y, p1.y));
    const int32_t bottom = TruncateToInt(std::max(p0.y, p1.y));
    const int64_t extent = std::llabs(int64_t(left) - right) + std::llabs(int64_t(top) - bottom);
    if (clickMode == 1 && extent < 3) {
        SetAllSelection(store, journal, 0);
    } else {
        SelectElementsInRect(store, journal, tenthsMmPerPixelX, tenthsMmPerPixelY, left, top, right, bottom,
                             dc);
    }

    const uint64_t before = ts->selectedCount;
    UpdateSelectionInfo(store, ts);
    ts->toolCode = ToolIdle;
    ts->actionPhase = PhaseNone;
    return ts->selectedCount != before;
}

void SelectElementsInRect(CFile* store, CFile* journal, double /*tenthsMmPerPixelX*/,
                          double tenthsMmPerPixelY, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          CDC* dc) {
    if (store == nullptr) {
        return;
    }
    const Window window{{left, top}, {right, bottom}};
    // A record inside the window has every tested point in it after truncation, and its curve
    // points within a float rounding of its bounds: two units round the window hold them all.
    const DeviceBox area{left - 2.0, top - 2.0, right + 2.0, bottom + 2.0};
    ChangeVisibleStatesMeeting(store, journal, StateSelected, area, [&](const RecordWalker& walker) {
        if (walker.Header().state != StateNormal) {
            return RecordChoice::Pass;
        }
        switch (Examine(*store, walker, tenthsMmPerPixelY, dc, window)) {
        case Verdict::Inside:
            return RecordChoice::Take;
        case Verdict::Damaged:
            return RecordChoice::Stop;
        case Verdict::Outside:
            break;
        }
        return RecordChoice::Pass;
    });
}

bool PointsInRect(const POINT* a, const POINT* b, const POINT* c, const POINT* d, const POINT* topLeft,
                  const POINT* bottomRight) {
    const Window window = WindowOf(topLeft, bottomRight);
    for (const POINT* p : {a, b, c, d}) {
        if (p != nullptr && !window.Holds(*p)) {
            return false;
        }
    }
    return true;
}

bool SegmentInRect(const POINT* a, const POINT* b, const POINT* topLeft, const POINT* bottomRight) {
    return PointsInRect(a, b, nullptr, nullptr, topLeft, bottomRight);
}

bool WindowTestArc(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   const POINT* topLeft, const POINT* bottomRight) {
    CList<tagPOINTF> points;
    return ArcToPoints(centreX, centreY, radius, startAngle, endAngle, &points) &&
           WindowOf(topLeft, bottomRight).HoldsAll(points);
}

bool WindowTestRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                               float radius2Y, uint8_t subtype, int32_t rayCount, const POINT* topLeft,
                               const POINT* bottomRight) {
    if (!AllFinite({centreX, centreY, radius1X, radius1Y, radius2X, radius2Y})) {
        return false;
    }
    const Window window = WindowOf(topLeft, bottomRight);
    CList<tagPOINTF> segments;
    FlattenRayCircleFigure(centreX, centreY, radius1X, radius1Y, radius2X, radius2Y, subtype, rayCount,
                           &segments);
    if (!window.HoldsAll(segments)) {
        return false;
    }
    if (subtype == RaysWithCircle || subtype == RaysBetweenCircles) {
        if (!CircleInside(centreX, centreY, PointDistance(centreX, centreY, radius1X, radius1Y), window)) {
            return false;
        }
        return subtype != RaysBetweenCircles ||
               CircleInside(centreX, centreY, PointDistance(centreX, centreY, radius2X, radius2Y), window);
    }
    if (segments.IsEmpty()) {
        // An unknown subtype or no rays: no outline to test, only the stored points.
        return window.HoldsAll(
            std::initializer_list<tagPOINTF>{{centreX, centreY}, {radius1X, radius1Y}, {radius2X, radius2Y}});
    }
    return true;
}

bool WindowTestEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                       const POINT* topLeft, const POINT* bottomRight) {
    CList<tagPOINTF> points;
    if (!EllipseToPoints(x0, y0, x1, y1, x2, y2, full, &points)) {
        return false;
    }
    const Window window = WindowOf(topLeft, bottomRight);
    // A half ellipse's axis is drawn too.
    if (!full && !(window.Holds(tagPOINTF{x0, y0}) && window.Holds(tagPOINTF{x1, y1}))) {
        return false;
    }
    return window.HoldsAll(points);
}

bool WindowTestBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      const POINT* topLeft, const POINT* bottomRight) {
    const Window window = WindowOf(topLeft, bottomRight);
    return WalkBezierPieces(x0, y0, x1, y1, x2, y2, x3, y3, [&](const BezierPiece& piece) {
        return !piece.noChord && window.Holds(piece.from) && window.Holds(piece.to);
    });
}

bool WindowTestSpline(const CList<tagPOINTF>* points, const POINT* topLeft, const POINT* bottomRight) {
    if (points == nullptr) {
        return false;
    }
    const Window window = WindowOf(topLeft, bottomRight);
    SplineCurve spline(nullptr, points, points->GetCount());
    spline.Build();
    const int count = spline.CountPoints();
    if (count < 2) {
        // One point, or every point the same: no curve, only the stored points.
        return window.HoldsAllOfSome(*points);
    }
    std::vector<POINT> curve(static_cast<size_t>(count));
    int index = 0;
    spline.EmitPoints(curve.data(), &index);
    return std::all_of(curve.begin(), curve.begin() + index, [&](POINT p) { return window.Holds(p); });
}
