#include "engine/interact/StreamBounds.h"

#include "engine/render/Arrowheads.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/TextOutline.h"
#include "engine/store/RecordData.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Collections.h"
#include "platform/base/Numbers.h"

#include <cmath>

namespace {

void GrowByList(tagPOINTF* min, tagPOINTF* max, const CList<tagPOINTF>& points) {
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        const tagPOINTF p = points.GetNext(pos);
        GrowBounds(min, max, &p, nullptr);
    }
}

// The two corners of the square about a centre, r on every side.
void GrowBySquare(tagPOINTF* min, tagPOINTF* max, tagPOINTF centre, double r) {
    const tagPOINTF high{static_cast<float>(centre.x + r), static_cast<float>(centre.y + r)};
    const tagPOINTF low{static_cast<float>(centre.x - r), static_cast<float>(centre.y - r)};
    GrowBounds(min, max, &high, &low);
}

class BoundsWalk {
public:
    BoundsWalk(tagPOINTF* min, tagPOINTF* max, double tenthsX, double tenthsY, CFile& stream, CDC* dc)
        : min_(min), max_(max), tenthsX_(tenthsX), tenthsY_(tenthsY), stream_(stream), dc_(dc) {}

    void Grow(const RecordWalker& walker) {
        switch (walker.Kind()) {
        case ElementLine: {
            const auto r = walker.FixedAs<LineRecord>();
            GrowBounds(min_, max_, &r.from, &r.to);
            break;
        }
        case ElementFreehand:
        case ElementFill:
            for (const tagPOINTF& p : ReadRecordPoints(walker, stream_)) {
                if (walker.Kind() == ElementFreehand || !IsFillContourBreak(p)) {
                    GrowBounds(min_, max_, &p, nullptr);
                }
            }
            break;
        case ElementCircle: {
            const auto r = walker.FixedAs<CircleRecord>();
            GrowBySquare(min_, max_, r.centre, PointDistance(r.centre.x, r.centre.y, r.rim.x, r.rim.y));
            break;
        }
        case ElementArc: {
            const auto r = walker.FixedAs<ThreePointRecord>();
            float cx, cy, radius, start, end;
            if (ArcFromThreePoints(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y, r.points[2].x,
                                   r.points[2].y, &cx, &cy, &radius, &start, &end)) {
                CList<tagPOINTF> arc(10);
                FlattenArc(cx, cy, radius, start, end, &arc);
                GrowByList(min_, max_, arc);
            }
            break;
        }
        case ElementEllipse:
        case ElementHalfEllipse: {
            const auto r = walker.FixedAs<ThreePointRecord>();
            CList<tagPOINTF> outline(10);
            FlattenEllipse(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y, r.points[2].x,
                           r.points[2].y, walker.Kind() == ElementEllipse ? 1 : 0, &outline);
            GrowByList(min_, max_, outline);
            break;
        }
        case ElementRectangle: {
            const auto r = walker.FixedAs<RectangleRecord>();
            GrowBounds(min_, max_, &r.corners[0], &r.corners[1]);
            GrowBounds(min_, max_, &r.corners[2], &r.corners[3]);
            break;
        }
        case ElementBezier: {
            const auto r = walker.FixedAs<BezierRecord>();
            GrowBounds(min_, max_, &r.points[0], &r.points[1]);
            GrowBounds(min_, max_, &r.points[2], &r.points[3]);
            break;
        }
        case ElementSpline:
            GrowBySpline(walker);
            break;
        case ElementText: {
            const auto r = walker.FixedAs<TextRecord>();
            const std::vector<BYTE> text = ReadRecordBytes(walker, stream_);
            TextBounds(reinterpret_cast<const char*>(text.data()), static_cast<uint32_t>(text.size()), r.flip,
                       min_, max_, r.anchor.x, r.anchor.y, r.font, tenthsY_, dc_);
            break;
        }
        case ElementAnnotation: {
            const auto r = walker.FixedAs<AnnotationRecord>();
            const CString label = LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals);
            GrowByLabel(label, r.flip, r.labelAnchor, r.font);
            for (const tagPOINTF& p : ReadRecordPoints(walker, stream_)) {
                GrowBounds(min_, max_, &p, nullptr);
            }
            break;
        }
        case ElementDimension: {
            const auto r = walker.FixedAs<DimensionRecord>();
            GrowByLabel(StoredLabel(r.label), r.flip, r.labelAnchor, r.font);
            for (int i = 0; i < 6; i += 2) {
                GrowBounds(min_, max_, &r.points[i], &r.points[i + 1]);
            }
            CList<tagPOINTF> marks(10);
            BuildDimensionEndMarks(r.points[4].x, r.points[4].y, r.points[5].x, r.points[5].y, tenthsX_,
                                   tenthsY_, &marks);
            GrowByList(min_, max_, marks);
            break;
        }
        case ElementPoint: {
            const auto r = walker.FixedAs<PointRecord>();
            GrowBounds(min_, max_, &r.point, nullptr);
            break;
        }
        case ElementNumberedPoint: {
            const auto r = walker.FixedAs<NumberedPointRecord>();
            GrowBounds(min_, max_, &r.point, nullptr);
            const CString label = LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals);
            GrowByLabel(label, r.flip, {r.point.x + 4.0f, r.point.y}, r.font);
            break;
        }
        case ElementPicture: {
            const auto r = walker.FixedAs<PictureRecord>();
            GrowBounds(min_, max_, &r.corners[0], &r.corners[1]);
            GrowBounds(min_, max_, &r.corners[2], &r.corners[3]);
            break;
        }
        case ElementRayFigure:
            GrowByRayFigure(walker.FixedAs<RayFigureRecord>());
            break;
        case ElementPartFigure: {
            const auto r = walker.FixedAs<PartFigureRecord>();
            GrowBounds(min_, max_, &r.corners[0], &r.corners[1]);
            GrowBounds(min_, max_, &r.corners[2], &r.corners[3]);
            break;
        }
        default:
            break;
        }
    }

private:
    void GrowByLabel(const CString& label, uint8_t flip, tagPOINTF anchor, const FontBlock& font) {
        if (!label.IsEmpty()) {
            TextBounds(label.GetString(), static_cast<uint32_t>(label.GetLength()), flip, min_, max_,
                       anchor.x, anchor.y, font, tenthsY_, dc_);
        }
    }

    void GrowBySpline(const RecordWalker& walker) {
        CList<tagPOINTF> points(10);
        for (const tagPOINTF& p : ReadRecordPoints(walker, stream_)) {
            points.AddTail(p);
        }
        SplineCurve curve(nullptr, &points, points.GetCount());
        curve.Build();
        std::vector<POINT> emitted(static_cast<size_t>(curve.CountPoints()));
        int index = 0;
        curve.EmitPoints(emitted.data(), &index);
        for (const POINT& q : emitted) {
            const tagPOINTF p{static_cast<float>(q.x), static_cast<float>(q.y)};
            GrowBounds(min_, max_, &p, nullptr);
        }
    }

    void GrowByRayFigure(const RayFigureRecord& r) {
        const double r1 = TruncateToInt(PointDistance(r.centre.x, r.centre.y, r.radius1.x, r.radius1.y));
        if (r.subtype == RaysWithCircle) {
            GrowBySquare(min_, max_, r.centre, r1);
        } else if (r.subtype == RaysBetweenCircles) {
            const double r2 = TruncateToInt(PointDistance(r.centre.x, r.centre.y, r.radius2.x, r.radius2.y));
            GrowBySquare(min_, max_, r.centre, std::max(r1, r2));
        } else {
            CList<tagPOINTF> rays(10);
            FlattenRayCircleFigure(r.centre.x, r.centre.y, r.radius1.x, r.radius1.y, r.radius2.x, r.radius2.y,
                                   r.subtype, r.rayCount, &rays);
            GrowByList(min_, max_, rays);
        }
    }

    tagPOINTF* min_;
    tagPOINTF* max_;
    double tenthsX_;
    double tenthsY_;
    CFile& stream_;
    CDC* dc_;
};

} // namespace

void GrowBounds(tagPOINTF* min, tagPOINTF* max, const tagPOINTF* p, const tagPOINTF* q) {
    for (const tagPOINTF* point : {p, q}) {
        if (!point) {
            continue;
        }
        if (point->x < min->x) {
            min->x = point->x;
        }
        if (point->y < min->y) {
            min->y = point->y;
        }
        if (point->x > max->x) {
            max->x = point->x;
        }
        if (point->y > max->y) {
            max->y = point->y;
        }
    }
}

void TextBounds(const char* text, uint32_t length, uint8_t flip, tagPOINTF* min, tagPOINTF* max,
                float anchorX, float anchorY, const FontBlock& font, double tenthsMmPerPixelY, CDC* dc) {
    CList<tagPOINTF> outline(10);
    if (length < uint32_t(INT32_MAX)) {
        BuildFlippedTextOutline(anchorX, anchorY, text, static_cast<int32_t>(length + 1), flip, &font,
                                &outline, 1.0, tenthsMmPerPixelY, dc);
    }
    GrowByList(min, max, outline);
}

void StreamBounds(tagPOINTF* min, tagPOINTF* max, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                  CFile* stream, CDC* dc) {
    RecordWalker walker(*stream);
    if (!walker.HasHead()) {
        return;
    }
    const uint32_t mask = CurrentVisibilityMask(walker.Head());
    BoundsWalk bounds(min, max, tenthsMmPerPixelX, tenthsMmPerPixelY, *stream, dc);
    while (walker.Next() == WalkStep::Record) {
        const ElementHeader& header = walker.Header();
        if (header.state != StateDeleted && IsVisibleIn(header.drawingBit, mask)) {
            bounds.Grow(walker);
        }
    }
}
