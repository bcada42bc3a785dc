/*
 * Moves working copies of elements to where the running tool would put them and draws them in
 * simple strokes. A PreviewTransformed function takes a copied record or point list, shifts its
 * points by the rules for the step's tool code or handle drag, usually through MovePoints,
 * MoveList or MovePoint, and draws the result on the step's device context. The points are changed
 * in place, so a copy serves for one call; passing it again would add the movement twice.
 */
#include "engine/edit/PreviewMembers.h"

#include "engine/interact/ConstructionPreview.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>

namespace {

void Add(tagPOINTF* p, float dx, float dy) {
    p->x += dx;
    p->y += dy;
}

void AddOrigin(const PreviewStep& step, tagPOINTF* p) {
    Add(p, static_cast<float>(step.originX), static_cast<float>(step.originY));
}

void AddOffset(const PreviewStep& step, tagPOINTF* p) {
    Add(p, step.offset.x, step.offset.y);
}

// The common rule for one point outside a handle drag.
void MovePoint(const PreviewStep& step, tagPOINTF* p) {
    // Codes 22 and 4 add the offset instead of the origin; the others add the origin, and 6 and 13
    // then rotate or mirror. The shift must come first because base and mirror line are used as
    // given: with origin and base both (100, 0), the point (10, 0) has to become (110, 0) to
    // circle the base at distance 10.
    switch (step.toolCode) {
    case 22:
    case 4:
        AddOffset(step, p);
        break;
    case 6:
        AddOrigin(step, p);
        RotatePoints(step.base.x, step.base.y, step.angle, p, nullptr, nullptr, nullptr);
        break;
    case 13:
        AddOrigin(step, p);
        MirrorPoint(p, &step.mirror);
        break;
    default:
        AddOrigin(step, p);
        break;
    }
}

// Up to four points of a member with a handle rule.
void MovePoints(const PreviewStep& step, uint32_t handle, std::initializer_list<tagPOINTF*> points) {
    // Callers may list at most four pointers, the size of this array. A listed pointer may be
    // null; such entries and the unused slots are skipped when points are moved one by one.
    std::array<tagPOINTF*, 4> p{};
    size_t i = 0;
    for (tagPOINTF* point : points) {
        p[i++] = point;
    }
    if (step.InHandleDrag()) {
        // A handle above 4 names none of the four points and is passed on as 0.
        const int32_t n = handle <= 4 ? static_cast<int32_t>(handle) : 0;
        MoveCorner(n, p[0], p[1], p[2], p[3], step.originX, step.originY, step.offset.x, step.offset.y);
        return;
    }
    for (tagPOINTF* point : p) {
        if (point != nullptr) {
            MovePoint(step, point);
        }
    }
}

void Polyline(const CList<tagPOINTF>* points, CDC* dc) {
    POSITION pos = points->GetHeadPosition();
    // An empty list has no first point to fetch. A list of one point passes here but draws
    // nothing, since a segment needs a predecessor.
    if (pos == nullptr) {
        return;
    }
    tagPOINTF previous = points->GetNext(pos);
    while (pos != nullptr) {
        const tagPOINTF p = points->GetNext(pos);
        DrawPlainSegment(previous.x, previous.y, p.x, p.y, dc);
        previous = p;
    }
}

void MoveList(const PreviewStep& step, CList<tagPOINTF>* points) {
    for (POSITION pos = points->GetHeadPosition(); pos != nullptr;) {
        MovePoint(step, &points->GetNext(pos));
    }
}

void Segment(tagPOINTF a, tagPOINTF b, CDC* dc) {
    // Coordinates are cut towards zero, not rounded, and GDI's LineTo leaves out the end pixel
    // itself.
    dc->MoveTo(TruncateToInt(a.x), TruncateToInt(a.y));
    dc->LineTo(TruncateToInt(b.x), TruncateToInt(b.y));
}

// Whether every pixel of a circle's flattening, in the current pen, lies outside the visible box:
// its points lie within the radius of the centre and truncation moves them less than a pixel.
bool CircleOutOfSight(const PreviewStep& step, double cx, double cy, double radius) {
    // Without a box, or with a value that is not finite, nothing can be proved, so the answer is
    // false and the caller goes on to draw.
    if (!step.hasVisibleBox || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) {
        return false;
    }
    const double reach = std::fabs(radius) + step.penReach;
    const RECT& box = step.visibleBox;
    // The right and bottom edges of a RECT lie just outside it, hence >= there and < on the other
    // sides. With left 0, right 100 and a reach of 11, a centre at x -12 or 111 is out of sight,
    // while one at -11 is not.
    return cx + reach < box.left || cx - reach >= box.right || cy + reach < box.top ||
           cy - reach >= box.bottom;
}

void Circle(const PreviewStep& step, tagPOINTF centre, tagPOINTF rim) {
    const double dx = double(centre.x) - rim.x, dy = double(centre.y) - rim.y;
    // The rim point counts just for its distance; the sweep starts at angle 0 whatever its
    // direction.
    const auto radius = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (CircleOutOfSight(step, centre.x, centre.y, radius)) {
        return;
    }
    PreviewArc(centre.x, centre.y, radius, 0.0f, static_cast<float>(2 * PI), step.dc);
}

void Quad(const tagPOINTF (&c)[4], CDC* dc) {
    PreviewQuad(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, dc);
}

// Pictures and part figures stay rectangles when a corner is dragged: the opposite corner stays.
void DragRectangle(const PreviewStep& step, uint32_t handle, tagPOINTF (&c)[4]) {
    if (step.InHandleDrag() && handle >= 1 && handle <= 4) {
        // Must be taken before MoveCorner overwrites the corner. The origin is added so that the
        // old position is on the same footing as the moved corners. Handles count from 1, so
        // handle 3 is c[2].
        tagPOINTF old = c[handle - 1];
        AddOrigin(step, &old);
        MoveCorner(static_cast<int32_t>(handle), &c[0], &c[1], &c[2], &c[3], step.originX, step.originY,
                   step.offset.x, step.offset.y);
        DragRectangleCorner(&c[0], &c[1], &c[2], &c[3], old.x, old.y, static_cast<uint8_t>(handle));
        return;
    }
    // Also takes a handle drag whose handle is outside 1 to 4; no corner is then singled out for
    // the rectangle rule.
    MovePoints(step, handle, {&c[0], &c[1], &c[2], &c[3]});
}

} // namespace

void PreviewTransformedLine(const PreviewStep& step, uint32_t handle, LineRecord* copy) {
    MovePoints(step, handle, {&copy->from, &copy->to});
    DrawPlainSegment(copy->from.x, copy->from.y, copy->to.x, copy->to.y, step.dc);
}

void PreviewTransformedFreehand(const PreviewStep& step, CList<tagPOINTF>* points) {
    MoveList(step, points);
    Polyline(points, step.dc);
}

void PreviewTransformedCircle(const PreviewStep& step, uint32_t handle, CircleRecord* copy) {
    MovePoints(step, handle, {&copy->centre, &copy->rim});
    Circle(step, copy->centre, copy->rim);
}

void PreviewTransformedArc(const PreviewStep& step, uint32_t handle, ThreePointRecord* copy) {
    tagPOINTF* p = copy->points;
    MovePoints(step, handle, {&p[0], &p[1], &p[2]});
    float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
    // The test order matters: centre and radius are looked at only after the construction has
    // succeeded. Points that give no arc draw nothing.
    if (ArcFromThreePoints(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, &cx, &cy, &radius, &start, &end) &&
        !CircleOutOfSight(step, cx, cy, radius)) {
        PreviewArc(cx, cy, radius, start, end, step.dc);
    }
}

void PreviewTransformedEllipse(const PreviewStep& step, uint32_t handle, ThreePointRecord* copy) {
    tagPOINTF* p = copy->points;
    MovePoints(step, handle, {&p[0], &p[1], &p[2]});
    // The 1 asks for the whole ellipse; the half ellipse passes the same three points with 0.
    PreviewEllipse(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, 1, step.dc);
}

void PreviewTransformedHalfEllipse(const PreviewStep& step, uint32_t handle, ThreePointRecord* copy) {
    tagPOINTF* p = copy->points;
    MovePoints(step, handle, {&p[0], &p[1], &p[2]});
    PreviewEllipse(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, 0, step.dc);
}

void PreviewTransformedRectangle(const PreviewStep& step, uint32_t handle, RectangleRecord* copy) {
    tagPOINTF(&c)[4] = copy->corners;
    MovePoints(step, handle, {&c[0], &c[1], &c[2], &c[3]});
    Quad(c, step.dc);
}

void PreviewTransformedLeader(const PreviewStep& step, uint32_t handle, CList<tagPOINTF>* points) {
    if (step.InHandleDrag()) {
        // Handles count from 1 along the list. A handle of 0 or past the end matches no point, and
        // the whole leader then moves by the origin.
        uint32_t number = 1;
        for (POSITION pos = points->GetHeadPosition(); pos != nullptr; ++number) {
            tagPOINTF& p = points->GetNext(pos);
            if (number == handle) {
                AddOffset(step, &p);
            } else {
                AddOrigin(step, &p);
            }
        }
    } else {
        MoveList(step, points);
    }
    Polyline(points, step.dc);
}

void PreviewTransformedDimension(const PreviewStep& step, uint32_t handle, DimensionRecord* copy) {
    tagPOINTF* q = copy->points;
    // Reads points 4 and 5 as they stand at the moment of the call, so it can be asked before and
    // after they move.
    auto middle = [&] {
        return tagPOINTF{static_cast<float>((double(q[4].x) + q[5].x) / 2),
                         static_cast<float>((double(q[4].y) + q[5].y) / 2)};
    };
    if (step.InHandleDrag()) {
        // Handles count from 0 here, unlike in the leader and the spline, and pick points 0, 2, 4
        // and 5. The value 6 stands for no point, as the loop below ends at 5.
        constexpr uint32_t kPointOfHandle[4] = {0, 2, 4, 5};
        const uint32_t dragged = handle < 4 ? kPointOfHandle[handle] : 6;
        tagPOINTF before = middle();
        // With the origin added to the old middle, the shift common to all points drops out of the
        // difference taken below, and just the effect of the drag remains.
        AddOrigin(step, &before);
        for (uint32_t i = 0; i < 6; ++i) {
            if (i == dragged) {
                AddOffset(step, &q[i]);
            } else {
                AddOrigin(step, &q[i]);
            }
        }
        // Needs all six points in their moved places. The middle is read again after this call, so
        // that the label follows the adjusted points.
        AdjustDimensionPoints(q, dragged);
        const tagPOINTF after = middle();
        // With points 4 and 5 at x 0 and 20 and an origin of 100, the old middle counts as 110; a
        // drag that brings it to 115 moves the label by 5.
        copy->labelAnchor.x = static_cast<float>(copy->labelAnchor.x + (double(after.x) - before.x));
        copy->labelAnchor.y = static_cast<float>(copy->labelAnchor.y + (double(after.y) - before.y));
    } else if (step.toolCode == 6) {
        for (int i = 0; i < 6; ++i) {
            AddOrigin(step, &q[i]);
        }
        // One call takes at most four points, so the six are split into two calls with the same
        // base and angle. The origin has been added to them all before.
        RotatePoints(step.base.x, step.base.y, step.angle, &q[0], &q[1], &q[2], nullptr);
        RotatePoints(step.base.x, step.base.y, step.angle, &q[3], &q[4], &q[5], nullptr);
    } else {
        for (int i = 0; i < 6; ++i) {
            MovePoint(step, &q[i]);
        }
    }
    Segment(q[0], q[1], step.dc);
    Segment(q[2], q[3], step.dc);
    Segment(q[4], q[5], step.dc);
}

void PreviewTransformedPoint(const PreviewStep& step, PointRecord* copy) {
    MovePoint(step, &copy->point);
    // In 64 bits: a damaged record may put the point at the end of the integer range.
    const int64_t x = TruncateToInt(copy->point.x), y = TruncateToInt(copy->point.y);
    // GDI leaves out the right and bottom edge of the box: a point at (10, 10) gives the box 9 to
    // 12 and a dot over pixels 9 to 11.
    step.dc->Ellipse(SaturateToInt32(x - 1), SaturateToInt32(y - 1), SaturateToInt32(x + 2), SaturateToInt32(y + 2));
}

void PreviewTransformedBezier(const PreviewStep& step, uint32_t handle, BezierRecord* copy) {
    tagPOINTF* p = copy->points;
    MovePoints(step, handle, {&p[0], &p[1], &p[2], &p[3]});
    PreviewBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, step.dc);
}

void PreviewTransformedSpline(const PreviewStep& step, uint32_t handle, CList<tagPOINTF>* points) {
    if (step.InHandleDrag()) {
        // The dragged point stays where it was when it would land exactly on a neighbour.
        uint32_t number = 1;
        // Refers to the predecessor inside the list, which has been moved by the time it is
        // compared.
        tagPOINTF* previous = nullptr;
        for (POSITION pos = points->GetHeadPosition(); pos != nullptr; ++number) {
            tagPOINTF& p = points->GetNext(pos);
            if (number == handle) {
                tagPOINTF moved = p;
                AddOffset(step, &moved);
                tagPOINTF next{};
                const bool hasNext = pos != nullptr;
                if (hasNext) {
                    // GetNext has already advanced pos, so it names the following point. That one
                    // has not been moved yet, so a copy of it gets the origin for the comparison.
                    next = points->GetAt(pos);
                    AddOrigin(step, &next);
                }
                const bool onPrevious =
                    previous != nullptr && previous->x == moved.x && previous->y == moved.y;
                const bool onNext = hasNext && next.x == moved.x && next.y == moved.y;
                // With x values 0 and 10 at equal y, origin 0 and handle 2, an offset of -10 in x
                // would land on the first point, so the second stays at 10. The comparison is
                // exact; a landing place slightly beside the neighbour is accepted.
                if (onPrevious || onNext) {
                    AddOrigin(step, &p);
                } else {
                    p = moved;
                }
            } else {
                AddOrigin(step, &p);
            }
            previous = &p;
        }
    } else {
        MoveList(step, points);
    }
    PreviewSpline(nullptr, points, step.dc);
}

void PreviewTransformedFill(const PreviewStep& step, CList<tagPOINTF>* points) {
    bool startContour = true;
    for (POSITION pos = points->GetHeadPosition(); pos != nullptr;) {
        tagPOINTF& p = points->GetNext(pos);
        // Tested before the point is moved, since a shifted marker might no longer be recognised.
        // The point after it opens a new contour with MoveTo, so no line joins the two.
        if (IsFillContourBreak(p)) {
            startContour = true;
            continue;
        }
        MovePoint(step, &p);
        if (startContour) {
            step.dc->MoveTo(TruncateToInt(p.x), TruncateToInt(p.y));
            startContour = false;
        } else {
            // No closing line is added; a contour looks closed here when its last point repeats
            // its first.
            step.dc->LineTo(TruncateToInt(p.x), TruncateToInt(p.y));
        }
    }
}

void PreviewTransformedPicture(const PreviewStep& step, uint32_t handle, PictureRecord* copy) {
    DragRectangle(step, handle, copy->corners);
    Quad(copy->corners, step.dc);
}

void PreviewTransformedPart(const PreviewStep& step, uint32_t handle, PartFigureRecord* copy) {
    DragRectangle(step, handle, copy->corners);
    Quad(copy->corners, step.dc);
}

void PreviewTransformedRayCircle(uint8_t subtype, const PreviewStep& step, uint32_t handle,
                                 RayFigureRecord* copy) {
    const bool second = subtype == RaysBetweenCircles || subtype == StarPolygon || subtype == SawTeeth;
    // Null for subtypes without a second circle, so that the loops and calls below leave the
    // stored radius2 as it is.
    tagPOINTF* r2 = second ? &copy->radius2 : nullptr;
    // Dragging the centre takes the rim points along by the same offset, which keeps the radii:
    // centre (0, 0) and rim (5, 0) with offset (3, 0) become (3, 0) and (8, 0), still 5 apart.
    if (step.InHandleDrag() && handle == 1) {
        for (tagPOINTF* p : {&copy->centre, &copy->radius1, r2}) {
            if (p != nullptr) {
                AddOffset(step, p);
            }
        }
    } else if (step.toolCode == 6 && !step.InHandleDrag()) {
        for (tagPOINTF* p : {&copy->centre, &copy->radius1, r2}) {
            if (p != nullptr) {
                AddOrigin(step, p);
            }
        }
        RotatePoints(step.base.x, step.base.y, step.angle, &copy->centre, &copy->radius1, r2, nullptr);
    } else {
        // Takes the remaining handles of a drag, with the centre as point 1 and the rim points as
        // 2 and 3, and the tools that do not rotate.
        MovePoints(step, handle, {&copy->centre, &copy->radius1, r2});
    }
    Circle(step, copy->centre, copy->radius1);
    if (second) {
        Circle(step, copy->centre, copy->radius2);
    }
    // Drawn even when the circles were skipped as out of sight, since that test covers just the
    // circles.
    Segment(copy->centre, copy->radius1, step.dc);
}
