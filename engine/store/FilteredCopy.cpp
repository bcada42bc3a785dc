#include "engine/store/FilteredCopy.h"

#include "engine/Delvane.h"
#include "engine/edit/PointFlips.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/TextOutline.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/PartFileSave.h"
#include "engine/store/RecordData.h"
#include "engine/store/RecordScaling.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

constexpr uint32_t CopiedDrawingBit = 0xFFFFFFFF;

bool AcceptsState(uint8_t states, uint8_t state) {
    if (state == StateDeleted) {
        return false;
    }
    return states > 1 || state == states;
}

void GrowBoxByList(RECT* box, const CList<tagPOINTF>& points) {
    for (POSITION pos = points.GetHeadPosition(); pos != nullptr;) {
        const tagPOINTF& p = points.GetNext(pos);
        GrowBox(box, p.x, p.y);
    }
}

// A label as drawn: up to its terminating zero within the field, with "$" replaced by the
// displayed number where the kind numbers its labels.
CString LabelText(const char* field, size_t size, const uint32_t* number, uint8_t decimals) {
    CString label(std::string_view(field, strnlen(field, size)));
    if (number) {
        CString formatted;
        FormatFixedPoint(*number, decimals, &formatted);
        label.Replace("$", formatted);
    }
    return label;
}

struct Measure {
    RECT* box;
    double tenthsMmPerPixelY;
    CDC* dc;

    void Text(tagPOINTF anchor, std::string_view text, const FontBlock& font, uint8_t flip) const {
        if (text.empty() || text.size() >= size_t(INT32_MAX)) {
            return;
        }
        TextOutlineBounds(anchor.x, anchor.y, text.data(), static_cast<int32_t>(text.size() + 1), &font, flip,
                          tenthsMmPerPixelY, dc, box);
    }
    void Label(tagPOINTF anchor, const CString& label, const FontBlock& font, uint8_t flip) const {
        Text(anchor, label.View(), font, flip);
    }
    void Points(const tagPOINTF* points, size_t count) const {
        for (size_t i = 0; i < count; ++i) {
            GrowBox(box, points[i].x, points[i].y);
        }
    }
    void Square(float cx, float cy, float r) const {
        GrowBox(box, cx + r, cy + r);
        GrowBox(box, cx - r, cy - r);
    }
};

// Reads the walked record's point list point by point; false when it cannot be read whole.
template <class Each> bool ForEachListedPoint(const RecordWalker& walker, CFile& file, Each each) {
    walker.SeekToVariableData();
    for (uint32_t i = 0; i < walker.VariableCount(); ++i) {
        tagPOINTF p;
        if (file.Read(&p, sizeof(p)) != sizeof(p)) {
            return false;
        }
        each(p);
    }
    return true;
}

// Grows the box by the drawn extent of the walked record; false when its data cannot be read.
bool MeasureRecord(const RecordWalker& walker, CFile& source, const Measure& measure) {
    RECT* box = measure.box;
    auto grow = [&](tagPOINTF p) { GrowBox(box, p.x, p.y); };
    switch (walker.Kind()) {
    case ElementLine: {
        const auto r = walker.FixedAs<LineRecord>();
        measure.Points(&r.from, 1);
        measure.Points(&r.to, 1);
        return true;
    }
    case ElementFreehand:
    case ElementSpline:
        return ForEachListedPoint(walker, source, grow);
    case ElementFill:
        return ForEachListedPoint(walker, source, [&](tagPOINTF p) {
            if (!IsFillContourBreak(p)) {
                grow(p);
            }
        });
    case ElementCircle: {
        const auto r = walker.FixedAs<CircleRecord>();
        measure.Square(r.centre.x, r.centre.y, PointDistance(r.centre.x, r.centre.y, r.rim.x, r.rim.y));
        return true;
    }
    case ElementArc: {
        const auto r = walker.FixedAs<ThreePointRecord>();
        float cx, cy, radius, start, end;
        if (ArcFromThreePoints(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y, r.points[2].x,
                               r.points[2].y, &cx, &cy, &radius, &start, &end)) {
            ArcPositionBox(cx, cy, radius, start, end, box);
        }
        return true;
    }
    case ElementEllipse:
    case ElementHalfEllipse: {
        const auto r = walker.FixedAs<ThreePointRecord>();
        CList<tagPOINTF> points;
        FlattenEllipse(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y, r.points[2].x,
                       r.points[2].y, walker.Kind() == ElementEllipse ? 1 : 0, &points);
        GrowBoxByList(box, points);
        return true;
    }
    case ElementRectangle: {
        const auto r = walker.FixedAs<RectangleRecord>();
        measure.Points(r.corners, 4);
        return true;
    }
    case ElementBezier: {
        const auto r = walker.FixedAs<BezierRecord>();
        measure.Points(r.points, 4);
        return true;
    }
    case ElementText: {
        const auto r = walker.FixedAs<TextRecord>();
        if (walker.VariableCount() == 0 || walker.VariableCount() >= uint32_t(INT32_MAX)) {
            return true;
        }
        const std::vector<BYTE> text = ReadRecordBytes(walker, source);
        if (text.size() != walker.VariableCount()) {
            return false;
        }
        measure.Text(r.anchor, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                     r.font, r.flip);
        return true;
    }
    case ElementAnnotation: {
        const auto r = walker.FixedAs<AnnotationRecord>();
        if (!ForEachListedPoint(walker, source, grow)) {
            return false;
        }
        measure.Label(r.labelAnchor, LabelText(r.label, sizeof(r.label), &r.displayNumber, r.decimals),
                      r.font, r.flip);
        return true;
    }
    case ElementDimension: {
        const auto r = walker.FixedAs<DimensionRecord>();
        measure.Points(r.points, 6);
        measure.Label(r.labelAnchor, LabelText(r.label, sizeof(r.label), nullptr, 0), r.font, r.flip);
        return true;
    }
    case ElementPoint: {
        const auto r = walker.FixedAs<PointRecord>();
        measure.Points(&r.point, 1);
        return true;
    }
    case ElementNumberedPoint: {
        const auto r = walker.FixedAs<NumberedPointRecord>();
        measure.Points(&r.point, 1);
        measure.Label({r.point.x + 4.0f, r.point.y},
                      LabelText(r.label, sizeof(r.label), &r.displayNumber, r.decimals), r.font, r.flip);
        return true;
    }
    case ElementPicture: {
        const auto r = walker.FixedAs<PictureRecord>();
        measure.Points(r.corners, 4);
        return true;
    }
    case ElementRayFigure: {
        const auto r = walker.FixedAs<RayFigureRecord>();
        auto radiusTo = [&](tagPOINTF p) {
            return TruncateToInt(PointDistance(r.centre.x, r.centre.y, p.x, p.y));
        };
        if (r.subtype == RaysOnly || r.subtype == RaysWithCircle || r.subtype == RegularPolygon) {
            measure.Square(r.centre.x, r.centre.y, float(radiusTo(r.radius1)));
        } else if (r.subtype == RaysBetweenCircles) {
            measure.Square(r.centre.x, r.centre.y, float(std::max(radiusTo(r.radius1), radiusTo(r.radius2))));
        }
        return true;
    }
    case ElementPartFigure: {
        const auto r = walker.FixedAs<PartFigureRecord>();
        measure.Points(r.corners, 4);
        return true;
    }
    default:
        return true;
    }
}

// Moves every record behind the target's head so that the box starts at (1, 1).
void MoveCopiedRecords(CFile& target, uint8_t mode, const RECT& box) {
    const auto dx = static_cast<float>(1 - int64_t(box.left));
    const auto dy = static_cast<float>(1 - int64_t(box.top));
    auto move = [&](RecordWalker& walker) {
        while (walker.Next() == WalkStep::Record) {
            if (!OffsetWalkedRecord(walker, target, dx, dy)) {
                return;
            }
        }
    };
    if (mode == CopyForPart) {
        RecordWalker walker(target, sizeof(PartHeader));
        move(walker);
    } else {
        RecordWalker walker(target);
        move(walker);
    }
}

} // namespace

void GrowBox(RECT* box, float x, float y) {
    const int32_t ix = TruncateToInt(x);
    const int32_t iy = TruncateToInt(y);
    box->left = std::min(box->left, ix);
    box->top = std::min(box->top, iy);
    box->right = std::max(box->right, ix);
    box->bottom = std::max(box->bottom, iy);
}

void TextOutlineBounds(float anchorX, float anchorY, const char* text, int32_t count, const FontBlock* font,
                       uint8_t flip, double tenthsMmPerPixelY, CDC* dc, RECT* box) {
    if (!dc || !font || !text || !box) {
        return;
    }
    CList<tagPOINTF> outline;
    tagPOINTF far{anchorX, anchorY};
    BuildTextOutline(anchorX, anchorY, text, count, 1, &far.x, font, &outline, 1.0, tenthsMmPerPixelY, dc);
    if (flip != FlipNone) {
        RotatePoint(anchorX, anchorY, TextTurnAngle(font->angle), &far.x, &far.y);
        tagPOINTF anchor{anchorX, anchorY};
        if (flip == FlipVertical || flip == FlipBoth) {
            FlipPointList(TransformFlipVertical, &anchor, &far, &outline);
        }
        if (flip == FlipHorizontal || flip == FlipBoth) {
            FlipPointList(TransformFlipHorizontal, &anchor, &far, &outline);
        }
    }
    GrowBoxByList(box, outline);
}

uint8_t CopyFilteredRecords(uint8_t mode, CFile* source, CFile* target, double /*tenthsMmPerPixelX*/,
                            double tenthsMmPerPixelY, CDC* dc, const CString* path, RECT* box,
                            uint8_t states) {
    RECT measured = EmptyMeasuredBox;
    if (box) {
        *box = measured;
    }
    if (!source || !target) {
        return 0;
    }
    try {
        target->SetLength(0);
        target->SeekToBegin();
        RecordWalker walker(*source);
        if (!walker.HasHead() || walker.Last() == WalkStep::Damaged) {
            return 0;
        }
        DrawingSetBlock head = walker.Head();
        if (mode == CopyForPart) {
            const PartHeader part{head.magic, head.formatWord, 0, 0, 0, 0};
            target->Write(&part, sizeof(part));
        } else {
            head.trailingLength = 0;
            target->Write(&head, sizeof(head));
        }
        const uint32_t visible = CurrentVisibilityMask(head);
        const Measure measure{&measured, tenthsMmPerPixelY, dc};
        bool copiedAny = false;
        bool complete = true;
        for (;;) {
            const WalkStep step = walker.Next();
            if (step != WalkStep::Record) {
                complete = step != WalkStep::Damaged;
                break;
            }
            const ElementHeader& header = walker.Header();
            if (!IsVisibleIn(header.drawingBit, visible) || !AcceptsState(states, header.state)) {
                continue;
            }
            ElementHeader copied = header;
            copied.state = StateNormal;
            copied.drawingBit = CopiedDrawingBit;
            const ULONGLONG recordStart = target->GetPosition();
            if (!CopyWalkedRecord(walker, *source, *target, copied) ||
                !MeasureRecord(walker, *source, measure)) {
                // A record that cannot be read whole is left out.
                target->SetLength(recordStart);
                target->Seek(static_cast<LONGLONG>(recordStart), CFile::begin);
                complete = false;
                break;
            }
            copiedAny = true;
        }
        WriteEndRecord(*target);
        MoveCopiedRecords(*target, mode, measured);

        if (mode == CopyForPart) {
            if (box) {
                *box = measured;
            }
            if (!copiedAny || !complete || !path) {
                return 0;
            }
            PartHeader part{head.magic, head.formatWord, 0, 0, 0, 0};
            part.right = SaturateToInt32(int64_t(measured.right) - measured.left + 2);
            part.bottom = SaturateToInt32(int64_t(measured.bottom) - measured.top + 2);
            target->SeekToBegin();
            target->Write(&part, sizeof(part));
            return SavePartFile(*path, *target) ? 1 : 0;
        }

        measured.right = SaturateToInt32(int64_t(measured.right) + 2);
        measured.bottom = SaturateToInt32(int64_t(measured.bottom) + 2);
        if (box) {
            *box = measured;
        }
        if (head.currentDrawing < MaxDrawings) {
            const bool wide =
                int64_t(measured.right) - measured.left > int64_t(measured.bottom) - measured.top;
            head.drawings[head.currentDrawing].orientation =
                wide ? OrientationLandscape : OrientationPortrait;
        }
        target->SeekToBegin();
        target->Write(&head, sizeof(head));
        return 1;
    } catch (const CFileException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

extern "C" DELVANE_API BYTE zp7109(CFile* source, CFile* target, double tenthsMmPerPixelX,
                                   double tenthsMmPerPixelY, CDC* dc, RECT* page) {
    EngineModuleScope scope;
    return CopyFilteredRecords(CopyForPictureExport, source, target, tenthsMmPerPixelX, tenthsMmPerPixelY, dc,
                               nullptr, page, 2);
}
