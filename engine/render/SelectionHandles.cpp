#include "engine/render/SelectionHandles.h"

#include "engine/render/ElementRenderer.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/RecordData.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kMarkerRed = RGB(255, 0, 0);
constexpr COLORREF kGuideGrey = RGB(150, 150, 150);

// A pen for one marker; when it cannot be made the marker uses the DC's current pen.
class MarkerPen {
public:
    MarkerPen(CDC* dc, int width, COLORREF colour) : dc_(dc) {
        if (pen_.CreatePen(PS_SOLID, width, colour)) {
            previous_ = dc_->SelectObject(&pen_);
            selected_ = true;
        }
    }
    ~MarkerPen() {
        if (selected_) {
            dc_->SelectObject(previous_);
        }
    }
    MarkerPen(const MarkerPen&) = delete;
    MarkerPen& operator=(const MarkerPen&) = delete;

private:
    CDC* dc_;
    CPen pen_;
    CPen* previous_ = nullptr;
    bool selected_ = false;
};

void Segment(CDC* dc, tagPOINTF a, tagPOINTF b) {
    dc->MoveTo(TruncateToInt(a.x), TruncateToInt(a.y));
    dc->LineTo(TruncateToInt(b.x), TruncateToInt(b.y));
}

class HandleDrawing {
public:
    HandleDrawing(CDC* dc, double zoom) : dc_(dc), zoom_(zoom) {}

    void Square(tagPOINTF p) const { DrawHandleSquare(&p, zoom_, dc_); }
    void Squares(const tagPOINTF* points, size_t count) const {
        for (size_t i = 0; i < count; ++i) {
            Square(points[i]);
        }
    }
    void Crossed(tagPOINTF p, uint8_t width) const { DrawCrossedHandle(Device(p), dc_, width); }
    tagPOINTF Device(tagPOINTF p) const {
        return {static_cast<float>(p.x * zoom_), static_cast<float>(p.y * zoom_)};
    }
    CDC* Dc() const { return dc_; }
    double Zoom() const { return zoom_; }

private:
    CDC* dc_;
    double zoom_;
};

void RectangleHandles(const HandleDrawing& draw, const RectangleRecord& r) {
    tagPOINTF corners[4];
    float radii[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = draw.Device(r.corners[i]);
        radii[i] = static_cast<float>(r.radii[i] * draw.Zoom());
    }
    CornerRounding c[4];
    uint8_t results[4];
    RoundRectangleCorners(corners, radii, c, results);
    CDC* dc = draw.Dc();
    for (int i = 0; i < 4; ++i) {
        DrawHandleSquareAt(corners[i], dc);
        if (results[i] == 0) {
            DrawCrossedHandle(c[i].arcMiddle, dc, 1);
        } else if (results[i] == 1) {
            {
                MarkerPen grey(dc, 1, kGuideGrey);
                Segment(dc, c[i].centre, c[i].firstTangent);
                Segment(dc, c[i].centre, c[i].arcMiddle);
                Segment(dc, c[i].centre, c[i].secondTangent);
            }
            DrawRadiusHandle(c[i].arcMiddle, c[i].centre, dc);
        }
        if (i == 0) {
            // The ninth key point of the snap search, beyond the sharp-corner marker when there is one.
            const tagPOINTF base = results[0] == 0 ? c[0].arcMiddle : corners[0];
            DrawCrossedHandle({base.x + RectangleMarkerOffset, base.y}, dc, 2);
        }
    }
}

} // namespace

namespace {

// A box of whole-pixel offsets around a truncated point, saturated at the end of the int32 range.
struct MarkerBox {
    MarkerBox(tagPOINTF p, int low, int high)
        : left(TruncateToIntOffset(p.x, low)), top(TruncateToIntOffset(p.y, low)),
          right(TruncateToIntOffset(p.x, high)), bottom(TruncateToIntOffset(p.y, high)) {}
    int left, top, right, bottom;
};

} // namespace

void DrawHandleSquareAt(tagPOINTF point, CDC* dc) {
    const MarkerBox box(point, -6, 7);
    dc->MoveTo(box.left, box.top);
    dc->LineTo(box.left, box.bottom);
    dc->LineTo(box.right, box.bottom);
    dc->LineTo(box.right, box.top);
    dc->LineTo(box.left, box.top);
}

void DrawHandleSquare(tagPOINTF* point, double zoom, CDC* dc) {
    point->x = static_cast<float>(point->x * zoom);
    point->y = static_cast<float>(point->y * zoom);
    DrawHandleSquareAt(*point, dc);
}

void DrawCrossedHandle(tagPOINTF point, CDC* dc, uint8_t penWidth) {
    MarkerPen red(dc, penWidth, kMarkerRed);
    DrawHandleSquareAt(point, dc);
    const MarkerBox box(point, -6, 6);
    dc->MoveTo(box.left, box.top);
    dc->LineTo(box.right, box.bottom);
    dc->MoveTo(box.left, box.bottom);
    dc->LineTo(box.right, box.top);
}

void DrawRadiusHandle(tagPOINTF circlePoint, tagPOINTF dotPoint, CDC* dc) {
    MarkerPen red(dc, 2, kMarkerRed);
    dc->SelectStockObject(HOLLOW_BRUSH);
    const MarkerBox circle(circlePoint, -6, 6);
    dc->Ellipse(circle.left, circle.top, circle.right, circle.bottom);
    const MarkerBox dot(dotPoint, -1, 1);
    dc->Ellipse(dot.left, dot.top, dot.right, dot.bottom);
}

bool DrawSelectionHandles(CDC* dc, const RecordWalker& walker, CFile* stream, double zoom) {
    if (walker.Last() != WalkStep::Record || dc == nullptr || stream == nullptr) {
        return false;
    }
    const HandleDrawing draw(dc, zoom);
    switch (walker.Kind()) {
    case ElementLine: {
        const auto r = walker.FixedAs<LineRecord>();
        draw.Square(r.from);
        draw.Square(r.to);
        break;
    }
    case ElementFreehand: {
        const std::vector<tagPOINTF> points = ReadRecordPoints(walker, *stream);
        if (!points.empty()) {
            draw.Square(points.front());
            draw.Square(points.back());
        }
        break;
    }
    case ElementSpline: {
        const std::vector<tagPOINTF> points = ReadRecordPoints(walker, *stream);
        draw.Squares(points.data(), points.size());
        break;
    }
    case ElementCircle: {
        const auto r = walker.FixedAs<CircleRecord>();
        draw.Square(r.centre);
        draw.Square(r.rim);
        break;
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse:
        draw.Squares(walker.FixedAs<ThreePointRecord>().points, 3);
        break;
    case ElementRectangle:
        RectangleHandles(draw, walker.FixedAs<RectangleRecord>());
        break;
    case ElementBezier:
        draw.Squares(walker.FixedAs<BezierRecord>().points, 4);
        break;
    case ElementText:
        draw.Square(walker.FixedAs<TextRecord>().anchor);
        break;
    case ElementFill:
        break;
    case ElementAnnotation: {
        const std::vector<tagPOINTF> points = ReadRecordPoints(walker, *stream);
        draw.Squares(points.data(), points.size());
        draw.Crossed(walker.FixedAs<AnnotationRecord>().labelAnchor, 1);
        break;
    }
    case ElementDimension: {
        const auto r = walker.FixedAs<DimensionRecord>();
        for (int i : {0, 2, 4, 5}) {
            draw.Square(r.points[i]);
        }
        draw.Crossed(r.labelAnchor, 1);
        break;
    }
    case ElementPoint:
        draw.Square(walker.FixedAs<PointRecord>().point);
        break;
    case ElementNumberedPoint:
        draw.Square(walker.FixedAs<NumberedPointRecord>().point);
        break;
    case ElementPicture:
        draw.Squares(walker.FixedAs<PictureRecord>().corners, 4);
        break;
    case ElementRayFigure: {
        const auto r = walker.FixedAs<RayFigureRecord>();
        draw.Square(r.centre);
        draw.Square(r.radius1);
        if (r.subtype == RaysBetweenCircles || r.subtype == StarPolygon || r.subtype == SawTeeth) {
            draw.Square(r.radius2);
        }
        break;
    }
    case ElementPartFigure:
        draw.Squares(walker.FixedAs<PartFigureRecord>().corners, 4);
        break;
    default:
        return false;
    }
    return true;
}

bool DrawSelectionHandles(CDC* dc, CFile* stream, double zoom, const ElementHeader& header) {
    if (stream == nullptr) {
        return false;
    }
    RecordWalker walker(*stream, stream->GetPosition());
    if (walker.Next() != WalkStep::Record || walker.Kind() != header.kind) {
        return false;
    }
    const bool drawn = DrawSelectionHandles(dc, walker, stream, zoom);
    stream->Seek(static_cast<LONGLONG>(walker.EndPosition()), CFile::begin);
    return drawn;
}
