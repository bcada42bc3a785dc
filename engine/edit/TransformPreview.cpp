/*
 * Draws how the selected elements would look if the current transform or handle drag ended at the
 * cursor. DrawTransformPreview turns the tool state into one PreviewStep, then hands each selected
 * record, or only the pressed one, to PreviewRecord. That scales a copy of the record's points by
 * the zoom and passes it on to the drawing call for its kind; the screen origin is not in those
 * points but comes in through the step. Texts and labels go through DrawLabel, which builds an
 * outline as a point list and lets PreviewTextOutline transform and stroke it.
 */
#include "engine/edit/TransformPreview.h"

#include "engine/edit/PointFlips.h"
#include "engine/edit/TextTransforms.h"
#include "engine/interact/ToolState.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/render/TextOutline.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <cmath>
#include <vector>

namespace {

tagPOINTF Scaled(tagPOINTF p, double zoom) {
    return {static_cast<float>(p.x * zoom), static_cast<float>(p.y * zoom)};
}

void ScalePoint(tagPOINTF* p, double zoom) {
    *p = Scaled(*p, zoom);
}

// The record's point list, scaled; false on a short read.
bool ReadScaledList(CFile* store, const RecordWalker& walker, double zoom, bool keepBreaks,
                    std::vector<tagPOINTF>* buffer, CList<tagPOINTF>* list) {
    // The buffer belongs to the PreviewCall and is resized for each record. Points are appended to
    // the list, so the caller must have emptied it.
    buffer->resize(walker.VariableCount());
    walker.SeekToVariableData();
    const UINT bytes = static_cast<UINT>(buffer->size() * sizeof(tagPOINTF));
    if (bytes != 0 && store->Read(buffer->data(), bytes) != bytes) {
        return false;
    }
    for (tagPOINTF p : *buffer) {
        // A contour break is a marker and not a position. It keeps its exact value, because
        // scaling could stop it from being recognised as a break.
        list->AddTail(keepBreaks && IsFillContourBreak(p) ? p : Scaled(p, zoom));
    }
    return true;
}

// What one preview pass carries from record to record. It is filled by position in
// DrawTransformPreview, so a new or reordered field must be matched there. The buffer and the list
// are scratch space whose contents last only until the next record or label.
struct PreviewCall {
    CFile* store;
    double zoom;
    double tenthsMmPerPixel;
    PreviewStep step;
    uint32_t pressHandle;
    tagPOINTF cursor; // the cursor on the screen, untruncated
    std::vector<tagPOINTF> buffer;
    CList<tagPOINTF> list{10};
};

// The offset is a parameter of its own because a dimension's label can stay in place while the
// step's offset follows the cursor. The anchor must already be scaled but must not include the
// origin.
void DrawLabel(PreviewCall& call, const CString& text, uint8_t flip, tagPOINTF anchor, const FontBlock& font,
               tagPOINTF offset) {
    if (text.GetLength() == 0) {
        return;
    }
    // The list is shared with the record's own points, so whatever it held must have been drawn
    // before this call.
    call.list.RemoveAll();
    BuildFlippedTextOutline(text.GetString(), text.GetLength(), flip, anchor.x, anchor.y, &font, call.zoom,
                            call.tenthsMmPerPixel, &call.list, call.step.dc);
    PreviewTextOutline(call.step, offset, &call.list);
}

void Ring(CDC* dc, tagPOINTF at) {
    // The hollow brush keeps the ellipse from painting over what lies inside it. The previous
    // brush is put back afterwards, so the caller's DC keeps its selection.
    CGdiObject* previous = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Ellipse(TruncateToInt(at.x - 6), TruncateToInt(at.y - 6), TruncateToInt(at.x + 6),
                TruncateToInt(at.y + 6));
    if (previous != nullptr) {
        dc->SelectObject(previous);
    }
}

// A drag of a corner-radius handle shows the radius guide instead of the outline.
void DrawRadiusGuide(PreviewCall& call, RectangleRecord r) {
    const PreviewStep& step = call.step;
    CDC* dc = step.dc;
    // Handle 9 has no corner of its own, so its guide runs from the press point to the cursor and
    // needs no rounding geometry.
    if (call.pressHandle == 9) {
        DrawPlainSegment(step.base.x, step.base.y, call.cursor.x, call.cursor.y, dc);
        Ring(dc, call.cursor);
        return;
    }
    if (call.pressHandle > 8) {
        return;
    }
    CornerRounding rounding[4];
    uint8_t results[4];
    // The corners and radii arrive already scaled by the zoom, so the centres and arc middles come
    // out in screen size, still without the origin.
    RoundRectangleCorners(r.corners, r.radii, rounding, results);
    // The caller passes handles from 5 up and the test above stops those over 8, so k is 0 to 3;
    // handle 7 gives corner 2. A smaller handle would wrap round and index far outside the arrays.
    const size_t k = call.pressHandle - 5;
    CornerRounding& o = rounding[k];
    // With a zero result the arc middle stands in for the centre. The guide then runs from the
    // handle's old place to its dragged place.
    if (results[k] == 0) {
        o.centre = o.arcMiddle;
    }
    // The centre gets only the origin and so stays put, while the arc middle gets the full offset
    // and follows the drag. The line between them shows the change.
    o.centre.x += static_cast<float>(step.originX);
    o.centre.y += static_cast<float>(step.originY);
    o.arcMiddle.x += step.offset.x;
    o.arcMiddle.y += step.offset.y;
    DrawPlainSegment(o.centre.x, o.centre.y, o.arcMiddle.x, o.arcMiddle.y, dc);
    Ring(dc, o.arcMiddle);
}

// Draws the walker's selected record; false when its data ends early.
bool PreviewRecord(PreviewCall& call, const RecordWalker& walker) {
    const double zoom = call.zoom;
    const PreviewStep& step = call.step;
    const uint32_t handle = call.pressHandle;
    // The cases that read a point list append to it, so the points of the record before must go
    // first.
    call.list.RemoveAll();
    switch (walker.Kind()) {
    case ElementLine: {
        auto r = walker.FixedAs<LineRecord>();
        ScalePoint(&r.from, zoom);
        ScalePoint(&r.to, zoom);
        PreviewTransformedLine(step, handle, &r);
        return true;
    }
    case ElementFreehand:
        if (!ReadScaledList(call.store, walker, zoom, false, &call.buffer, &call.list)) {
            return false;
        }
        PreviewTransformedFreehand(step, &call.list);
        return true;
    case ElementCircle: {
        auto r = walker.FixedAs<CircleRecord>();
        ScalePoint(&r.centre, zoom);
        ScalePoint(&r.rim, zoom);
        PreviewTransformedCircle(step, handle, &r);
        return true;
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse: {
        auto r = walker.FixedAs<ThreePointRecord>();
        for (tagPOINTF& p : r.points) {
            ScalePoint(&p, zoom);
        }
        if (walker.Kind() == ElementArc) {
            PreviewTransformedArc(step, handle, &r);
        } else if (walker.Kind() == ElementEllipse) {
            PreviewTransformedEllipse(step, handle, &r);
        } else {
            PreviewTransformedHalfEllipse(step, handle, &r);
        }
        return true;
    }
    case ElementRectangle: {
        auto r = walker.FixedAs<RectangleRecord>();
        for (tagPOINTF& p : r.corners) {
            ScalePoint(&p, zoom);
        }
        for (float& radius : r.radii) {
            radius = static_cast<float>(radius * zoom);
        }
        // The radius handles start at 5. Outside a handle drag the handle number does not matter
        // here and the whole rectangle is previewed.
        if (step.InHandleDrag() && handle >= 5) {
            DrawRadiusGuide(call, r);
        } else {
            PreviewTransformedRectangle(step, handle, &r);
        }
        return true;
    }
    case ElementBezier: {
        auto r = walker.FixedAs<BezierRecord>();
        for (tagPOINTF& p : r.points) {
            ScalePoint(&p, zoom);
        }
        PreviewTransformedBezier(step, handle, &r);
        return true;
    }
    case ElementSpline:
        if (!ReadScaledList(call.store, walker, zoom, false, &call.buffer, &call.list)) {
            return false;
        }
        PreviewTransformedSpline(step, handle, &call.list);
        return true;
    case ElementText: {
        const auto r = walker.FixedAs<TextRecord>();
        // An empty text counts as drawn. Returning false here would end the walk and leave the
        // selected records after it without a preview.
        if (r.textLength == 0) {
            return true;
        }
        // The extra zero byte ends the text, whatever the stored bytes hold.
        std::vector<char> text(size_t(walker.VariableLength()) + 1, '\0');
        walker.SeekToVariableData();
        const auto length = static_cast<UINT>(walker.VariableLength());
        if (call.store->Read(text.data(), length) != length) {
            return false;
        }
        DrawLabel(call, CString(text.data(), static_cast<int>(length)), r.flip, Scaled(r.anchor, zoom),
                  r.font, step.offset);
        return true;
    }
    case ElementFill:
        if (!ReadScaledList(call.store, walker, zoom, true, &call.buffer, &call.list)) {
            return false;
        }
        PreviewTransformedFill(step, &call.list);
        return true;
    case ElementAnnotation: {
        const auto r = walker.FixedAs<AnnotationRecord>();
        if (!ReadScaledList(call.store, walker, zoom, false, &call.buffer, &call.list)) {
            return false;
        }
        // Handle 1 is the label and the other handles belong to the leader. A handle drag draws
        // only the part being dragged; any other transform draws both. The leader has to come
        // first because DrawLabel empties the list that holds its points.
        if (!(step.InHandleDrag() && handle == 1)) {
            PreviewTransformedLeader(step, handle - 1, &call.list);
        }
        if (!(step.InHandleDrag() && handle != 1)) {
            DrawLabel(call, LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals), r.flip,
                      Scaled(r.labelAnchor, zoom), r.font, step.offset);
        }
        return true;
    }
    case ElementDimension: {
        auto r = walker.FixedAs<DimensionRecord>();
        for (tagPOINTF& p : r.points) {
            ScalePoint(&p, zoom);
        }
        ScalePoint(&r.labelAnchor, zoom);
        tagPOINTF labelOffset = step.offset;
        // Dragging handle 1 moves the label alone, and the dimension's lines are not drawn. The
        // line points are numbered from handle 2, so handle 2 is point 0.
        if (!(step.InHandleDrag() && handle == 1)) {
            PreviewTransformedDimension(step, handle - 2, &r);
            if (step.InHandleDrag()) {
                // While another handle is dragged the label keeps its place: it gets the bare
                // origin instead of the offset, which contains the cursor's movement.
                labelOffset = {static_cast<float>(step.originX), static_cast<float>(step.originY)};
            }
        }
        DrawLabel(call, StoredLabel(r.label), r.flip, r.labelAnchor, r.font, labelOffset);
        return true;
    }
    case ElementPoint: {
        auto r = walker.FixedAs<PointRecord>();
        ScalePoint(&r.point, zoom);
        PreviewTransformedPoint(step, &r);
        return true;
    }
    case ElementNumberedPoint: {
        const auto r = walker.FixedAs<NumberedPointRecord>();
        tagPOINTF anchor = Scaled(r.point, zoom);
        // The gap is added after scaling, so it stays 4 screen units at every zoom.
        anchor.x += 4.0f;
        DrawLabel(call, LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals), r.flip, anchor,
                  r.font, step.offset);
        return true;
    }
    case ElementPicture: {
        auto r = walker.FixedAs<PictureRecord>();
        for (tagPOINTF& p : r.corners) {
            ScalePoint(&p, zoom);
        }
        PreviewTransformedPicture(step, handle, &r);
        return true;
    }
    case ElementRayFigure: {
        auto r = walker.FixedAs<RayFigureRecord>();
        ScalePoint(&r.centre, zoom);
        ScalePoint(&r.radius1, zoom);
        ScalePoint(&r.radius2, zoom);
        PreviewTransformedRayCircle(r.subtype, step, handle, &r);
        return true;
    }
    case ElementPartFigure: {
        auto r = walker.FixedAs<PartFigureRecord>();
        for (tagPOINTF& p : r.corners) {
            ScalePoint(&p, zoom);
        }
        PreviewTransformedPart(step, handle, &r);
        return true;
    }
    default:
        // An unknown kind is reported like a short read, so in a walk over the selection no later
        // record is previewed.
        return false;
    }
}

// A display surface shows nothing outside its clip box; on a picture or a printer every curve is
// drawn.
void SetVisibleBox(CDC* dc, PreviewStep* step) {
    RECT box{};
    CPen* pen = dc->GetCurrentPen();
    LOGPEN logPen{};
    // The box is only set once the device is a raster display and the pen and clip box have both
    // been read. After any early return the step is left as it was.
    if (dc->GetDeviceCaps(TECHNOLOGY) != DT_RASDISPLAY || !pen || pen->GetLogPen(&logPen) == 0 ||
        dc->GetClipBox(&box) == ERROR) {
        return;
    }
    step->hasVisibleBox = true;
    step->visibleBox = box;
    // The pen width plus 2 is the margin for strokes whose geometry lies just outside the box; a
    // pen of width 5 gives 7.
    step->penReach = std::fabs(double(logPen.lopnWidth.x)) + 2.0;
}

} // namespace

void BuildFlippedTextOutline(const char* text, int32_t length, uint8_t flipState, float anchorX,
                             float anchorY, const FontBlock* font, double zoom, double tenthsMmPerPixel,
                             CList<tagPOINTF>* points, CDC* dc) {
    // The call below passes length + 1, which would overflow for INT32_MAX.
    if (length < 0 || length == INT32_MAX) {
        return;
    }
    tagPOINTF far{anchorX, anchorY};
    BuildTextOutline(anchorX, anchorY, text, length + 1, 1, &far.x, font, points, zoom, tenthsMmPerPixel, dc);
    if (flipState == FlipNone) {
        return;
    }
    // The far point must be turned about the anchor by the font's angle before it can serve as the
    // second reference point of a flip. An unflipped text has no use for it and has already
    // returned.
    RotatePoint(anchorX, anchorY, TextTurnAngle(font->angle), &far.x, &far.y);
    tagPOINTF anchor{anchorX, anchorY};
    if (flipState == FlipVertical) {
        FlipPointList(TransformFlipVertical, &anchor, &far, points);
    } else if (flipState == FlipHorizontal) {
        FlipPointList(TransformFlipHorizontal, &anchor, &far, points);
    } else {
        // Any remaining flip state gets both flips, one after the other, on the same points and
        // with the same two reference points.
        FlipPointList(TransformFlipVertical, &anchor, &far, points);
        FlipPointList(TransformFlipHorizontal, &anchor, &far, points);
    }
}

// Works in two passes: the first changes the listed points in place, the second strokes them in
// groups of four. The list therefore has to be rebuilt before it can be drawn again. The offset
// argument counts only for tool codes 22 and 4.
void PreviewTextOutline(const PreviewStep& step, tagPOINTF offset, CList<tagPOINTF>* points) {
    const auto ox = static_cast<float>(step.originX), oy = static_cast<float>(step.originY);
    for (POSITION pos = points->GetHeadPosition(); pos != nullptr;) {
        tagPOINTF& p = points->GetNext(pos);
        switch (step.toolCode) {
        case 22:
        case 4:
            // The offset already contains the origin, so adding the origin as well would shift the
            // text twice.
            p.x += offset.x;
            p.y += offset.y;
            break;
        case 6:
            // The origin goes in before the turn because step.base, the centre, is a screen
            // position that includes it. The mirror line below is in the same coordinates and
            // needs the same order.
            p.x += ox;
            p.y += oy;
            RotatePoints(step.base.x, step.base.y, step.angle, &p, nullptr, nullptr, nullptr);
            break;
        case 13:
            p.x += ox;
            p.y += oy;
            MirrorPoint(&p, &step.mirror);
            break;
        default:
            p.x += ox;
            p.y += oy;
            break;
        }
    }
    POSITION pos = points->GetHeadPosition();
    while (pos != nullptr) {
        tagPOINTF box[4];
        int n = 0;
        while (n < 4 && pos != nullptr) {
            box[n++] = points->GetNext(pos);
        }
        // Only full groups are drawn. From a list of 10 points come two closed boxes, and the last
        // two points are dropped.
        if (n < 4) {
            break;
        }
        for (int i = 0; i < 4; ++i) {
            const tagPOINTF a = box[i], b = box[(i + 1) % 4];
            DrawPlainSegment(a.x, a.y, b.x, b.y, step.dc);
        }
    }
}

void DrawTransformPreview(CFile* store, float x, float y, int32_t originX, int32_t originY, double zoom,
                          double tenthsMmPerPixelY, CDC* dc, ToolState* state) {
    const tagPOINTF p0 = state->points[0];
    PreviewCall call{store, zoom, tenthsMmPerPixelY, {}, state->pressHandle, {}, {}};
    PreviewStep& step = call.step;
    step.toolCode = state->toolCode;
    step.handleDrag = state->stepCount == 1 ? 1 : 0;
    step.originX = originX;
    step.originY = originY;
    step.dc = dc;
    step.base = {static_cast<float>(p0.x * zoom + originX), static_cast<float>(p0.y * zoom + originY)};
    // Added to a scaled point, this offset both moves it and places it on the screen. With zoom 2,
    // origin 10, P0 at 5 and the cursor at 8 it is 3 * 2 + 10 = 16. A stored 7 scales to 14 and
    // lands on 30, which is (7 + 3) * 2 + 10.
    step.offset = {static_cast<float>((x - p0.x) * zoom + originX),
                   static_cast<float>((y - p0.y) * zoom + originY)};
    // The angle is taken from unscaled coordinates. Zoom is the same on both axes and the origin
    // shifts both points alike, so it also holds on the screen.
    step.angle = VectorAngle(p0.x, p0.y, x, y);
    // The mirror line ends at the cursor with its y truncated to a whole unit, as the commit's P1.
    const double wholeX = TruncateToInt(x), wholeY = TruncateToInt(y);
    MakeMirrorLine(&step.mirror, step.base.x, step.base.y, static_cast<float>(x * zoom + originX),
                   static_cast<float>(wholeY * zoom + originY));
    call.cursor = {static_cast<float>(x * zoom + originX), static_cast<float>(y * zoom + originY)};
    SetVisibleBox(dc, &step);

    const bool handleDrag = state->stepCount == 1;
    // These three tools get a guide line from the first point to the cursor. Its end is cut to
    // whole units before the zoom, so at zoom 2 a cursor at 7.8 gives 14 plus the origin, not
    // 15.6.
    if (!handleDrag && (step.toolCode == ToolMoveBaseTaken || step.toolCode == ToolRotateCentreTaken ||
                        step.toolCode == ToolMirrorFirstTaken)) {
        dc->MoveTo(TruncateToInt(step.base.x), TruncateToInt(step.base.y));
        dc->LineTo(TruncateToInt(wholeX * zoom + originX), TruncateToInt(wholeY * zoom + originY));
    }

    if (handleDrag) {
        // A handle drag concerns only the record that was pressed. It is drawn only if a record
        // can still be read at that position and is still selected.
        RecordWalker walker(*store, state->pressRecordPos);
        if (walker.Next() == WalkStep::Record && walker.Header().state == StateSelected) {
            PreviewRecord(call, walker);
        }
        return;
    }
    RecordWalker walker(*store);
    while (walker.Next() == WalkStep::Record) {
        // Unselected records are passed over without reading their data. The first selected one
        // that cannot be previewed ends the walk, and what was drawn before it stays.
        if (walker.Header().state == StateSelected && !PreviewRecord(call, walker)) {
            return;
        }
    }
}
