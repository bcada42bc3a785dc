/*
 * Walks the element records of a stream and paints the ones that may show onto a device context.
 * DrawElements bundles its arguments, two highlight pens and a style cache into an ElementPass,
 * then visits records through the bounds index or one after another. DrawRecord picks a case by
 * kind; the case copies the record's fixed part, scales it to device units, and closed shapes fill
 * before they are stroked. Stroke runs a case's outline once, or twice for a multi-selection. The
 * DC is shared state: highlight pens stay selected between records, so DrawElements must put a
 * stock pen back before its own pens go.
 */
#include "engine/render/ElementRenderer.h"

#include "engine/render/Arrowheads.h"
#include "engine/render/BoundsIndex.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/RecordCulling.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/render/TextDrawing.h"
#include "engine/store/RecordData.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Two pi. With a start angle of 0 it makes the arc functions go once round, which is how
// DrawCircle gets a circle out of them.
const float kFullCircle = static_cast<float>(PI + PI);

// Appends to out without clearing it, so the caller passes a fresh list.
void DevicePointList(const ElementPass& pass, const std::vector<tagPOINTF>& points, CList<tagPOINTF>* out) {
    for (const tagPOINTF& p : points) {
        out->AddTail(pass.Device(p));
    }
}

// Keeps a pen selected for one scope and puts the previous one back. GDI does not properly delete
// a pen that is still selected, and a pen lent by PassStyles may be replaced at a later request,
// so neither may stay in the DC. The pen must outlive this object: declare it first.
class SelectedPen {
public:
    SelectedPen(CDC* dc, CPen* pen) : dc_(dc), previous_(dc->SelectObject(pen)) {}
    ~SelectedPen() { dc_->SelectObject(previous_); }
    // A copy would put the previous pen back a second time, at a moment when another pen may be in
    // use.
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

private:
    CDC* dc_;
    // Not necessarily the DC's original pen: after a halo pass it is the halo pen.
    CPen* previous_;
};

// The halo pass of a multi-selection, then the pass in the element's own pen; an element pen that
// cannot be made leaves that pass out.
template <class Outline>
void Stroke(const ElementPass& pass, const ElementHeader& header, PenStyle style, Outline&& outline) {
    // The halo goes down first so that the element's own pen lies on top of it. The handle is null
    // when DrawElements could not create the pen; the element is then still drawn in its own pen.
    // The halo pen is not deselected here, which is allowed because it lives until DrawElements
    // returns.
    if (pass.InMultiSelection(header) && pass.haloPen->GetSafeHandle() != nullptr) {
        pass.dc->SelectObject(pass.haloPen);
        outline();
    }
    // Mode 1 narrows the pen to one pixel only while more than one element is selected, so a thin
    // line stays visible inside its halo. A single selected element keeps its normal width.
    const uint8_t widthMode = header.state == StateSelected ? 1 : 0;
    if (CPen* pen = pass.styles->Pen(style.lineStyle, style.colour, widthMode)) {
        SelectedPen selected(pass.dc, pen);
        // Second possible call of the same callable: an outline may read its captured points but
        // must not consume or change them.
        outline();
    }
}

void DrawLabel(const ElementPass& pass, const ElementHeader& header, const CString& text, uint8_t flip,
               tagPOINTF anchor, const FontBlock& font) {
    if (text.IsEmpty()) {
        return;
    }
    // The flag asks DrawTextElement for a frame, and the pen for it has to be in the DC before
    // that call. FramePen gives the halo pen in a multi-selection and the hairline pen otherwise.
    const bool frame = pass.Emphasised(header);
    if (frame) {
        SelectPenIfMade(pass.dc, pass.FramePen(header));
    }
    DrawTextElement(text.GetString(), static_cast<uint32_t>(text.GetLength()), frame ? 1 : 0, flip, anchor.x,
                    anchor.y, &font, pass.zoom, pass.tenthsMmPerPixelY, pass.whitePage, pass.dc);
}

// Erases the area (unless the fill is solid) and fills it; pattern 7 fills nothing.
void FillRegionWith(const ElementPass& pass, CRgn* region, uint8_t pattern, CBrush* brush) {
    if (pattern == FillNone) {
        return;
    }
    // The old content is painted over in the page's erase colour before a hatch goes on. A solid
    // brush covers every pixel of the region anyway, so it skips this step.
    if (pattern != FillSolid) {
        CBrush erase;
        if (erase.CreateSolidBrush(EraseColour(pass.whitePage))) {
            pass.dc->FillRgn(region, &erase);
        }
    }
    pass.dc->FillRgn(region, brush);
}

std::vector<POINT> IntegerPoints(const CList<tagPOINTF>& points) {
    std::vector<POINT> out;
    out.reserve(static_cast<size_t>(points.GetCount()));
    // GetNext returns the current point and moves pos on, which is why the loop header has no step
    // of its own.
    for (POSITION pos = points.GetHeadPosition(); pos != nullptr;) {
        const tagPOINTF& p = points.GetNext(pos);
        out.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
    }
    return out;
}

void DrawLine(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<LineRecord>();
    // Both ends are scaled once, outside the callable, so the halo and the element's pen follow
    // exactly the same pixels.
    const tagPOINTF a = pass.Device(r.from), b = pass.Device(r.to);
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawStyledSegment(a.x, a.y, b.x, b.y, r.pen.lineStyle, pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY,
                          pass.dc);
    });
}

// Serves freehand lines and splines, which share one record layout: the fixed part holds the pen
// and the points follow it in the stream. The kind only decides whether the points are joined by
// straight segments or by a curve.
void DrawPointList(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<PointListRecord>();
    CList<tagPOINTF> points;
    DevicePointList(pass, ReadRecordPoints(walker, *pass.stream), &points);
    const bool spline = walker.Kind() == ElementSpline;
    Stroke(pass, r.start.header, r.pen, [&] {
        if (spline) {
            DrawStyledSpline(&points, r.pen.lineStyle, pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY,
                             pass.dc);
        } else {
            DrawStyledPolyline(&points, r.pen.lineStyle, pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY,
                               pass.dc);
        }
    });
}

void DrawCircle(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<CircleRecord>();
    const tagPOINTF c = pass.Device(r.centre);
    const double dx = double(r.centre.x) - r.rim.x, dy = double(r.centre.y) - r.rim.y;
    // The radius is measured in drawing units with doubles and scaled afterwards. With centre (10,
    // 10), rim point (13, 14) and zoom 2 the distance is 5 and the radius 10 pixels.
    const auto radius = static_cast<float>(std::sqrt(dx * dx + dy * dy) * pass.zoom);
    if (r.fill.pattern != FillNone) {
        // A null brush leaves out the fill alone; the outline is still stroked. The brush belongs
        // to the pass and is used up here, before Stroke asks the same cache for a pen.
        if (CBrush* brush = pass.styles->Brush(r.fill.pattern, r.fill.colour)) {
            FillArcRegion(c.x, c.y, radius, 0.0f, kFullCircle, r.fill.pattern, pass.dc, brush, pass.whitePage);
        }
    }
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawStyledArc(c.x, c.y, radius, 0.0f, kFullCircle, r.pen.lineStyle, pass.tenthsMmPerPixelX,
                      pass.tenthsMmPerPixelY, pass.dc);
    });
}

void DrawArc(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<ThreePointRecord>();
    // The points are scaled before the arc is computed, so centre and radius come out in pixels
    // and need no further zoom.
    const tagPOINTF p0 = pass.Device(r.points[0]), p1 = pass.Device(r.points[1]),
                    p2 = pass.Device(r.points[2]);
    float cx, cy, radius, start, end;
    // Three points that give no arc draw nothing at all, not even a chord between them.
    if (!ArcFromThreePoints(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, &cx, &cy, &radius, &start, &end)) {
        return;
    }
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawStyledArc(cx, cy, radius, start, end, r.pen.lineStyle, pass.tenthsMmPerPixelX,
                      pass.tenthsMmPerPixelY, pass.dc);
    });
}

void DrawEllipse(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<ThreePointRecord>();
    const tagPOINTF p0 = pass.Device(r.points[0]), p1 = pass.Device(r.points[1]),
                    p2 = pass.Device(r.points[2]);
    // Full and half ellipses share the three-point record. Only the full one is a closed shape, so
    // a fill stored with a half ellipse is ignored.
    const uint8_t full = walker.Kind() == ElementEllipse ? 1 : 0;
    if (full == 1 && r.fill.pattern != FillNone) {
        if (CBrush* brush = pass.styles->Brush(r.fill.pattern, r.fill.colour)) {
            FillEllipseRegion(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, 1, r.fill.pattern, pass.dc, brush,
                              pass.whitePage);
        }
    }
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawStyledEllipse(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, full, r.pen.lineStyle, pass.tenthsMmPerPixelX,
                          pass.tenthsMmPerPixelY, pass.dc);
    });
}

} // namespace

// The pen stays selected after the call and the old one is not handed back, so this suits only
// pens that live as long as the pass. When the pen is missing, whatever is selected already goes
// on drawing.
void SelectPenIfMade(CDC* dc, CPen* pen) {
    if (pen != nullptr && pen->GetSafeHandle() != nullptr) {
        dc->SelectObject(pen);
    }
}

// In each result firstTangent lies on the side to the next corner and secondTangent on the side to
// the previous one. The corners must be worked through in order 0 to 3, because each later call
// takes tangents of earlier ones in place of the plain neighbouring corners.
void RoundRectangleCorners(const tagPOINTF corners[4], const float radii[4], CornerRounding rounding[4],
                           uint8_t results[4]) {
    // Presets all points to the corner itself. Where no rounding is written, both tangents then
    // coincide with the corner and the sides simply meet there.
    for (int i = 0; i < 4; ++i) {
        rounding[i] = CornerRounding{corners[i], corners[i], corners[i], corners[i]};
    }
    const tagPOINTF* p = corners;
    // Corner 0 has nothing before it, so its two sides are measured to the real corners 1 and 3.
    results[0] = RoundCorner(radii[0], p[0].x, p[0].y, p[1].x, p[1].y, p[3].x, p[3].y, &rounding[0]);
    // The side back to corner 0 is only free up to where corner 0's arc ends, so that tangent
    // stands in for corner 0. Two large radii on one side therefore cannot overlap.
    results[1] = RoundCorner(radii[1], p[1].x, p[1].y, p[2].x, p[2].y, rounding[0].firstTangent.x,
                             rounding[0].firstTangent.y, &rounding[1]);
    results[2] = RoundCorner(radii[2], p[2].x, p[2].y, p[3].x, p[3].y, rounding[1].firstTangent.x,
                             rounding[1].firstTangent.y, &rounding[2]);
    // The last corner has rounded neighbours on both sides: corner 0 limits it through its second
    // tangent and corner 2 through its first.
    results[3] =
        RoundCorner(radii[3], p[3].x, p[3].y, rounding[0].secondTangent.x, rounding[0].secondTangent.y,
                    rounding[2].firstTangent.x, rounding[2].firstTangent.y, &rounding[3]);
}

namespace {

struct CornerArc {
    // False for a square corner or one whose points give no arc; the other fields must not be used
    // then.
    bool present = false;
    float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
};

CornerArc ArcOfCorner(const CornerRounding& c, uint8_t result) {
    CornerArc arc;
    // Only a result of 1 counts as a rounded corner. The arc runs from firstTangent through
    // arcMiddle to secondTangent.
    if (result == 1) {
        arc.present = ArcFromThreePoints(c.firstTangent.x, c.firstTangent.y, c.arcMiddle.x, c.arcMiddle.y,
                                         c.secondTangent.x, c.secondTangent.y, &arc.cx, &arc.cy, &arc.radius,
                                         &arc.start, &arc.end);
    }
    return arc;
}

// Where a fill's region needs building: the DC's clip box, with a margin that keeps the cut edges
// off the target (the frame of a selected fill lies inside its edge). False when the DC has none.
bool FillLimit(const ElementPass& pass, RECT* limit) {
    // For a clip box of 0, 0, 800, 600 the limit becomes -4, -4, 804, 604.
    constexpr int kMargin = 4;
    RECT clip{};
    if (pass.dc->GetClipBox(&clip) == ERROR) {
        return false;
    }
    *limit = RECT{TruncateToIntOffset(clip.left, -kMargin), TruncateToIntOffset(clip.top, -kMargin),
                  TruncateToIntOffset(clip.right, kMargin), TruncateToIntOffset(clip.bottom, kMargin)};
    return true;
}

void DrawRectangle(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<RectangleRecord>();
    tagPOINTF corners[4];
    float radii[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = pass.Device(r.corners[i]);
        // Radii are lengths, so they scale by the same zoom as the corners; only then do the two
        // fit together in RoundRectangleCorners.
        radii[i] = static_cast<float>(r.radii[i] * pass.zoom);
    }
    CornerRounding c[4];
    uint8_t results[4];
    RoundRectangleCorners(corners, radii, c, results);
    // The arcs are worked out once and serve the fill as well as one or two stroke passes.
    CornerArc arcs[4];
    for (int i = 0; i < 4; ++i) {
        arcs[i] = ArcOfCorner(c[i], results[i]);
    }

    if (r.fill.pattern != FillNone) {
        if (CBrush* brush = pass.styles->Brush(r.fill.pattern, r.fill.colour)) {
            // Corners of a huge radius give millions of outline points; only what the target shows
            // is built. Which pixels of a row are inside depends only on the edges crossing it: a
            // corner's arc near the rows of the limit, its ends kept, with edges that stay above or
            // below them in place of the rest, gives the same pixels there.
            RECT limit{};
            const bool limited = FillLimit(pass, &limit);
            CList<tagPOINTF> outline;
            // Goes round corner by corner: the arc if there is one, then the side to the next
            // corner. Corner 3 wraps to corner 0 and closes the shape. If all corners are square
            // and keep their presets, this yields p0, p1, p1, p2, p2, p3, p3, p0, whose repeated
            // points enclose no extra area.
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                if (arcs[i].present) {
                    const CornerArc& a = arcs[i];
                    if (limited) {
                        // Sideways the arc is practically unlimited. An edge far to the left of
                        // the target still decides whether the pixels to its right are inside, so
                        // only rows may be cut away, never columns.
                        constexpr double kWide = 1.0e30;
                        ArcToPixelPointRuns(a.cx, a.cy, a.radius, a.start, a.end, -kWide, double(limit.top) - 1.0,
                                            kWide, double(limit.bottom) + 1.0, true,
                                            [&](const CList<tagPOINTF>& run) { AppendWithoutDuplicates(run, &outline); });
                    } else {
                        FlattenArc(a.cx, a.cy, a.radius, a.start, a.end, &outline);
                    }
                }
                outline.AddTail(c[i].firstTangent);
                outline.AddTail(c[j].secondTangent);
            }
            const std::vector<POINT> points = IntegerPoints(outline);
            FillPolygonPoints(points.data(), points.size(), limited ? &limit : nullptr, r.fill.pattern, pass.dc,
                              brush, pass.whitePage);
        }
    }

    Stroke(pass, r.start.header, r.pen, [&] {
        const uint8_t style = r.pen.lineStyle;
        for (const CornerArc& arc : arcs) {
            if (arc.present) {
                DrawStyledArc(arc.cx, arc.cy, arc.radius, arc.start, arc.end, style, pass.tenthsMmPerPixelX,
                              pass.tenthsMmPerPixelY, pass.dc);
            }
        }
        // The sides run between tangents, not between corners, so they start and stop where the
        // arcs do. Each side starts at corner i and ends at the corner after it.
        for (int i = 0; i < 4; ++i) {
            const tagPOINTF a = c[i].firstTangent, b = c[(i + 1) % 4].secondTangent;
            DrawStyledSegment(a.x, a.y, b.x, b.y, style, pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY,
                              pass.dc);
        }
    });
}

void DrawBezier(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<BezierRecord>();
    tagPOINTF p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = pass.Device(r.points[i]);
    }
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawStyledBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, r.pen.lineStyle,
                         pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY, pass.dc);
    });
}

void DrawText(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<TextRecord>();
    const ElementHeader& header = r.start.header;
    const tagPOINTF anchor = pass.Device(r.anchor);
    if (r.textLength > 0) {
        // The characters follow the fixed part in the stream. They are read only when the record
        // claims to have any.
        std::vector<BYTE> text = ReadRecordBytes(walker, *pass.stream);
        // Taken before the zero is appended, so the terminator is not counted as a character to
        // draw.
        const auto length = static_cast<uint32_t>(text.size());
        text.push_back(0);
        const bool frame = pass.Emphasised(header);
        if (frame) {
            SelectPenIfMade(pass.dc, pass.FramePen(header));
        }
        DrawTextElement(reinterpret_cast<const char*>(text.data()), length, frame ? 1 : 0, r.flip, anchor.x,
                        anchor.y, &r.font, pass.zoom, pass.tenthsMmPerPixelY, pass.whitePage, pass.dc);
    }
    // Marks the anchor of a selected text with a small black dot. It stands outside the length
    // test, so a selected text without characters can still be seen. The hairline pen is used even
    // in a multi-selection, unlike for the frame.
    if (pass.Emphasised(header)) {
        SelectPenIfMade(pass.dc, pass.hairlinePen);
        pass.dc->SelectStockObject(BLACK_BRUSH);
        pass.dc->Ellipse(TruncateToIntOffset(anchor.x, -2), TruncateToIntOffset(anchor.y, -2),
                         TruncateToIntOffset(anchor.x, 2), TruncateToIntOffset(anchor.y, 2));
    }
}

// Every contour closed by a break becomes a polygon; together they fill by the odd-even rule, which
// is the exclusive or of their own fills, so a contour inside another makes a hole. Only the part
// the DC can show is built, however many and however large the contours. False when no contour
// made a region.
bool BuildFillRegion(const ElementPass& pass, const std::vector<tagPOINTF>& points, CRgn* combined) {
    // corners holds the points of all accepted contours back to back and counts the size of each;
    // start is where the contour being collected begins. A contour of 4 points followed by one of
    // 2 leaves counts at {4} and corners cut back to 4 entries.
    std::vector<POINT> corners;
    std::vector<INT> counts;
    size_t start = 0;
    for (const tagPOINTF& p : points) {
        if (!IsFillContourBreak(p)) {
            // Truncates in drawing units first and again after scaling. At zoom 1.5 an x of 10.7
            // becomes 10 and then 15, whereas scaling directly would give 16.
            corners.push_back({TruncateToInt(TruncateToInt(p.x) * pass.zoom),
                               TruncateToInt(TruncateToInt(p.y) * pass.zoom)});
            continue;
        }
        // A contour of fewer than three points encloses nothing.
        if (corners.size() - start >= 3) {
            counts.push_back(static_cast<INT>(corners.size() - start));
            start = corners.size();
        } else {
            corners.resize(start);
        }
    }
    // Points after the last break may still sit in corners, but no count covers them, so they take
    // no part in the region.
    if (counts.empty()) {
        return false;
    }
    RECT limit{};
    const bool limited = FillLimit(pass, &limit);
    CRgn region;
    if (!region.CreatePolyPolygonRgn(corners.data(), counts.data(), static_cast<int>(counts.size()),
                                     ALTERNATE, limited ? &limit : nullptr)) {
        return false;
    }
    // CopyRgn writes into a region that exists already, so the caller has to create combined
    // beforehand.
    return combined->CopyRgn(&region) != ERROR;
}

void DrawFill(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<FillRecord>();
    CBrush brush;
    // Succeeds for the empty pattern too, without making a GDI brush. Such a fill goes on, so that
    // it can still show its frame when selected. For a hatch the call also sets the DC's text and
    // background colours, which the fill below relies on.
    if (!CreateElementBrush(&brush, r.fill.pattern, r.fill.colour, pass.dc)) {
        return;
    }
    CRgn combined;
    if (!combined.CreateRectRgn(0, 0, 100, 100)) {
        return;
    }
    // The rectangle only stands in until the first contour: a fill without a closed contour shows
    // nothing, not a placeholder square.
    if (!BuildFillRegion(pass, ReadRecordPoints(walker, *pass.stream), &combined)) {
        return;
    }
    FillRegionWith(pass, &combined, r.fill.pattern, &brush);
    // The frame is drawn over the fill along the inside of the region, two pixels wide in a
    // multi-selection and one pixel otherwise.
    if (pass.Emphasised(r.start.header)) {
        CBrush frame;
        if (CreateElementBrush(&frame, FillSolid, HighlightColourCode, pass.dc)) {
            const int width = pass.InMultiSelection(r.start.header) ? 2 : 1;
            pass.dc->FrameRgn(&combined, &frame, width, width);
        }
    }
}

void DrawAnnotation(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<AnnotationRecord>();
    const std::vector<tagPOINTF> stored = ReadRecordPoints(walker, *pass.stream);
    std::vector<tagPOINTF> points;
    points.reserve(stored.size());
    for (const tagPOINTF& p : stored) {
        points.push_back(pass.Device(p));
    }
    CList<tagPOINTF> arrow;
    // The arrow belongs to the first leader segment and needs both its ends; with fewer than two
    // points the list stays empty and its loop below does nothing.
    if (points.size() >= 2) {
        BuildAnnotationArrow(points[0].x, points[0].y, points[1].x, points[1].y, pass.tenthsMmPerPixelX,
                             pass.tenthsMmPerPixelY, &arrow);
    }
    Stroke(pass, r.start.header, r.pen, [&] {
        const double tx = pass.tenthsMmPerPixelX, ty = pass.tenthsMmPerPixelY;
        for (size_t i = 1; i < points.size(); ++i) {
            DrawLeaderSegment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, r.pen.lineStyle, tx,
                              ty, pass.dc);
        }
        // The arrow list holds separate segments, two points each, not a connected line. Four
        // points give the segments 0-1 and 2-3.
        for (POSITION pos = arrow.GetHeadPosition(); pos != nullptr;) {
            const tagPOINTF a = arrow.GetNext(pos);
            // pos is null after the first GetNext when a point has no partner; calling GetNext
            // again would read past the end of the list.
            if (pos == nullptr) {
                break;
            }
            const tagPOINTF b = arrow.GetNext(pos);
            DrawLeaderSegment(a.x, a.y, b.x, b.y, r.pen.lineStyle, tx, ty, pass.dc);
        }
    });
    // Unlike a dimension label, this one is built from the stored text together with the record's
    // number and decimals. It comes after the stroke, so the text lies over the leader lines.
    DrawLabel(pass, r.start.header, LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals),
              r.flip, pass.Device(r.labelAnchor), r.font);
}

void DrawDimension(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<DimensionRecord>();
    // The six points flattened to x, y pairs: point i goes to entries 2i and 2i + 1, so point 2
    // fills entries 4 and 5.
    float points[12];
    for (int i = 0; i < 6; ++i) {
        const tagPOINTF p = pass.Device(r.points[i]);
        points[2 * i] = p.x;
        points[2 * i + 1] = p.y;
    }
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawDimensionLine(points, r.pen.lineStyle, pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY, pass.dc);
    });
    // A dimension label is drawn as it stands, "$" included.
    DrawLabel(pass, r.start.header, StoredLabel(r.label), r.flip, pass.Device(r.labelAnchor), r.font);
}

// A disc in the element's colour, its pen keeping its width when selected.
void DrawDisc(const ElementPass& pass, PenStyle style, int left, int top, int right, int bottom) {
    CPen pen;
    if (!CreateElementPen(&pen, style.lineStyle, style.colour, pass.tenthsMmPerPixelX, 0, pass.selectedCount,
                          pass.whitePage)) {
        return;
    }
    // Declared after the pen, so it is destroyed first and the pen is already out of the DC when
    // it is deleted.
    SelectedPen selected(pass.dc, &pen);
    CBrush brush;
    // Without a brush the disc is still drawn, with the brush the DC happens to hold.
    if (!CreateElementBrush(&brush, FillSolid, style.colour, pass.dc)) {
        pass.dc->Ellipse(left, top, right, bottom);
        return;
    }
    CBrush* previousBrush = pass.dc->SelectObject(&brush);
    pass.dc->Ellipse(left, top, right, bottom);
    // The local brush has to leave the DC before its destructor runs at the end of the function.
    pass.dc->SelectObject(previousBrush);
}

void DrawPoint(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<PointRecord>();
    // Truncated before scaling, as fill contours are. At zoom 3 an x of 10.7 lands on 30, where
    // Device would give 32.1.
    const double x0 = TruncateToInt(r.point.x) * pass.zoom;
    const double y0 = TruncateToInt(r.point.y) * pass.zoom;
    if (pass.InMultiSelection(r.start.header)) {
        SelectPenIfMade(pass.dc, pass.haloPen);
        // The hollow brush leaves the inside of the halo ring open, so the drawing beneath it
        // stays visible.
        pass.dc->SelectStockObject(HOLLOW_BRUSH);
        pass.dc->Ellipse(TruncateToInt(x0 - 4), TruncateToInt(y0 - 4), TruncateToInt(x0 + 4),
                         TruncateToInt(y0 + 4));
    }
    // For x0 of 10 the box runs from 9 to 12. GDI leaves out the right and bottom edges, which
    // puts pixel 10 in the middle.
    DrawDisc(pass, r.pen, TruncateToInt(x0 - 1), TruncateToInt(y0 - 1), TruncateToInt(x0 + 2),
             TruncateToInt(y0 + 2));
}

void DrawNumberedPoint(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<NumberedPointRecord>();
    const tagPOINTF p = pass.Device(r.point);
    // The label starts 4 pixels right of the point at any zoom, since the offset is added after
    // scaling. The disc is drawn after it and so stays on top.
    DrawLabel(pass, r.start.header, LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals),
              r.flip, {p.x + 4.0f, p.y}, r.font);
    DrawDisc(pass, r.pen, TruncateToIntOffset(p.x, -1), TruncateToIntOffset(p.y, -1),
             TruncateToIntOffset(p.x, 2), TruncateToIntOffset(p.y, 2));
}

void DrawRayFigure(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<RayFigureRecord>();
    const tagPOINTF c = pass.Device(r.centre), a = pass.Device(r.radius1), b = pass.Device(r.radius2);
    Stroke(pass, r.start.header, r.pen, [&] {
        DrawRayCircleFigure(c.x, c.y, a.x, a.y, b.x, b.y, r.subtype, r.rayCount, r.pen.lineStyle,
                            pass.tenthsMmPerPixelX, pass.tenthsMmPerPixelY, pass.dc);
    });
}

// The kind alone selects the case. Cases shared by two kinds ask the walker for the kind again to
// tell them apart.
void DrawRecord(const ElementPass& pass, const RecordWalker& walker) {
    switch (walker.Kind()) {
    case ElementLine:
        return DrawLine(pass, walker);
    case ElementFreehand:
    case ElementSpline:
        return DrawPointList(pass, walker);
    case ElementCircle:
        return DrawCircle(pass, walker);
    case ElementArc:
        return DrawArc(pass, walker);
    case ElementEllipse:
    case ElementHalfEllipse:
        return DrawEllipse(pass, walker);
    case ElementRectangle:
        return DrawRectangle(pass, walker);
    case ElementBezier:
        return DrawBezier(pass, walker);
    case ElementText:
        return DrawText(pass, walker);
    case ElementFill:
        return DrawFill(pass, walker);
    case ElementAnnotation:
        return DrawAnnotation(pass, walker);
    case ElementDimension:
        return DrawDimension(pass, walker);
    case ElementPoint:
        return DrawPoint(pass, walker);
    case ElementNumberedPoint:
        return DrawNumberedPoint(pass, walker);
    case ElementPicture:
        return DrawPictureRecord(pass, walker);
    case ElementRayFigure:
        return DrawRayFigure(pass, walker);
    case ElementPartFigure:
        return DrawPartFigureRecord(pass, walker);
    // A record of an unknown kind draws nothing, and the walk goes on with the next one.
    default:
        return;
    }
}

} // namespace

bool DrawElements(uint8_t embedded, uint8_t metafileMode, uint32_t drawingMask, CDC* dc, CFile* stream,
                  double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t whitePage,
                  uint64_t selectedCount, int nestingDepth) {
    // Nothing to draw on or read from counts as success, because no record was found damaged.
    if (dc == nullptr || stream == nullptr) {
        return true;
    }
    // Either pen may fail to be created, for instance with a zero pixel factor. The results are
    // not checked here; the places that use the pens test their handles.
    CPen haloPen, hairlinePen;
    CreateElementPen(&haloPen, LineThickSolid, HighlightColourCode, tenthsMmPerPixelX, PenWidthHalo,
                     selectedCount, whitePage);
    CreateElementPen(&hairlinePen, LineThickSolid, HighlightColourCode, tenthsMmPerPixelX, PenWidthHairline,
                     selectedCount, whitePage);
    PassStyles styles(dc, tenthsMmPerPixelX, selectedCount, whitePage);
    const ElementPass pass{dc,          stream,        zoom,         tenthsMmPerPixelX, tenthsMmPerPixelY,
                           whitePage,   selectedCount, metafileMode, nestingDepth,      &haloPen,
                           &hairlinePen, &styles};

    // Records that cannot reach the clip are passed over before any of their work; with the
    // store's bounds index, before they are even read.
    const CullingBox culling = CullingBoxOf(pass);
    std::shared_ptr<const BoundsIndex> index;
    // The index serves only document streams, and only when there is a clip to compare with. If
    // none is used, index stays null and the plain walk below does the same job by reading every
    // record.
    if (culling.active && embedded == 0 && zoom > 0 && BoundsIndexOn()) {
        index = BoundsIndexFor(stream);
    }
    // Both ways of visiting records end here, so the same tests decide with or without the index.
    // The cheap header tests come before the culling test.
    const auto drawIfShown = [&](const RecordWalker& walker) {
        const ElementHeader& header = walker.Header();
        if (header.state == StateDeleted || !IsVisibleIn(header.drawingBit, drawingMask)) {
            return;
        }
        if (RecordMayShow(pass, walker, culling)) {
            DrawRecord(pass, walker);
        }
    };
    WalkStep step;
    if (index) {
        RecordWalker walker(*stream);
        // This path reads only records that meet the area and does not itself reach the end of the
        // stream, so the outcome starts as the one the index holds. A record that cannot be read
        // replaces it.
        step = index->End();
        const DeviceBox area{culling.left, culling.top, culling.right, culling.bottom};
        index->ForEachMeeting(zoom, area, [&](const RecordBox& box) {
            // SkipTo only positions the walker; Next must follow to read the record before its
            // header can be used.
            walker.SkipTo(box.position, box.ordinal);
            if (walker.Next() != WalkStep::Record) {
                step = walker.Last();
                return false;
            }
            drawIfShown(walker);
            return true;
        });
    } else {
        // A part file begins with a PartHeader, which the walker has to step over to reach the
        // first record.
        std::unique_ptr<RecordWalker> walker =
            embedded == 1 ? std::make_unique<RecordWalker>(*stream, sizeof(PartHeader))
                          : std::make_unique<RecordWalker>(*stream);
        while ((step = walker->Next()) == WalkStep::Record) {
            drawIfShown(*walker);
        }
    }
    // A halo or hairline pen may still be selected. Both are locals, so they must leave the DC
    // before they are deleted on return.
    dc->SelectStockObject(BLACK_PEN);
    return step != WalkStep::Damaged;
}

// Follows the same order of points as the fill in DrawRectangle, but builds the arcs whole, with
// no clip limit. Points are appended to out, which is not cleared first.
void RoundedRectangleOutline(const tagPOINTF corners[4], const float radii[4], CList<tagPOINTF>* out) {
    CornerRounding c[4];
    uint8_t results[4];
    RoundRectangleCorners(corners, radii, c, results);
    for (int i = 0; i < 4; ++i) {
        const CornerArc arc = ArcOfCorner(c[i], results[i]);
        if (arc.present) {
            FlattenArc(arc.cx, arc.cy, arc.radius, arc.start, arc.end, out);
        }
        out->AddTail(c[i].firstTangent);
        out->AddTail(c[(i + 1) % 4].secondTangent);
    }
}
