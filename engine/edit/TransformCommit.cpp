#include "engine/edit/TransformCommit.h"

#include "engine/edit/EditRecords.h"
#include "engine/edit/TextTransforms.h"
#include "engine/edit/TransformPoints.h"
#include "engine/interact/ToolState.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"
#include "platform/base/Numbers.h"

#include <cmath>
#include <vector>

namespace {

enum class Mode { Move, Rotate, HandleDrag };

struct Transform {
    Mode mode = Mode::Move;
    tagPOINTF p0{}, p1{};
    tagPOINTF d{}; // P1 - P0 without the components below one unit
    float rho = 0;
    uint32_t handle = 0;
    double tenthsMmPerPixel = 0;
    CDC* dc = nullptr;
};

float DropBelowOne(float v) {
    return std::fabs(v) < 1.0f ? 0.0f : v;
}

Transform TransformOf(const ToolState& state, double tenthsMmPerPixel, CDC* dc) {
    Transform t;
    t.p0 = state.points[0];
    t.p1 = state.points[1];
    t.mode = state.toolCode == ToolRotateCentreTaken ? Mode::Rotate
             : state.stepCount == 1                  ? Mode::HandleDrag
                                                     : Mode::Move;
    t.d = {DropBelowOne(t.p1.x - t.p0.x), DropBelowOne(t.p1.y - t.p0.y)};
    t.rho = VectorAngle(t.p0.x, t.p0.y, t.p1.x, t.p1.y);
    t.handle = state.pressHandle;
    t.tenthsMmPerPixel = tenthsMmPerPixel;
    t.dc = dc;
    return t;
}

bool IsBreak(const RecordCopy& copy, tagPOINTF p) {
    return copy.Kind() == ElementFill && IsFillContourBreak(p);
}

// Moves or turns one point as the whole selection is moved or turned.
void MovePoint(const Transform& t, tagPOINTF* p) {
    if (t.mode == Mode::Rotate) {
        RotatePoints(t.p0.x, t.p0.y, t.rho, p, nullptr, nullptr, nullptr);
    } else {
        p->x += t.d.x;
        p->y += t.d.y;
    }
}

bool UsesSecondRadius(const RecordCopy& copy) {
    const uint8_t subtype = copy.Get<uint8_t>(offsetof(RayFigureRecord, subtype));
    return subtype == RaysBetweenCircles || subtype == StarPolygon || subtype == SawTeeth;
}

// The text whose box a flipped text or label turns with.
CString TurningText(CFile* store, const RecordWalker& walker, const RecordCopy& copy) {
    switch (copy.Kind()) {
    case ElementText: {
        std::vector<char> text;
        if (!ReadVariableBytes(store, walker, &text)) {
            return CString();
        }
        return CString(text.data(), static_cast<int>(text.size() - 1));
    }
    case ElementAnnotation: {
        const auto r = copy.As<AnnotationRecord>();
        return LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals);
    }
    case ElementNumberedPoint: {
        const auto r = copy.As<NumberedPointRecord>();
        return LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals);
    }
    case ElementDimension: {
        const auto r = copy.As<DimensionRecord>();
        return StoredLabel(r.label);
    }
    default:
        return CString();
    }
}

// A rotation turns a text's anchor and its angle; a flipped one turns with its measured box.
void TurnText(const Transform& t, CFile* store, const RecordWalker& walker, RecordCopy& copy) {
    const EditLayout& layout = copy.Layout();
    tagPOINTF anchor = copy.Point(layout.textAnchor);
    FontBlock font = copy.Get<FontBlock>(layout.font);
    const uint8_t flip = copy.Bytes()[layout.flip];
    int64_t angle = font.angle;
    if (flip == FlipVertical || flip == FlipHorizontal) {
        const CString text = TurningText(store, walker, copy);
        if (text.GetLength() == 0 && copy.Kind() != ElementText) {
            RotatePoints(t.p0.x, t.p0.y, t.rho, &anchor, nullptr, nullptr, nullptr);
        } else {
            RotateFlippedText(t.p0.x, t.p0.y, t.rho, text.GetString(),
                              static_cast<uint32_t>(text.GetLength()), flip, &anchor, &font,
                              t.tenthsMmPerPixel, t.dc);
            angle = font.angle;
        }
    } else {
        RotatePoints(t.p0.x, t.p0.y, t.rho, &anchor, nullptr, nullptr, nullptr);
        angle += TextTurnTenths(t.rho);
    }
    font.angle = NormaliseTextAngle(angle);
    copy.SetPoint(layout.textAnchor, anchor);
    copy.Set(layout.font, font);
}

// Move and rotate: every named point, the list and the texts.
void MoveOrTurnRecord(const Transform& t, CFile* store, const RecordWalker& walker, RecordCopy& copy,
                      std::vector<tagPOINTF>& list) {
    const EditLayout& layout = copy.Layout();
    uint8_t count = layout.pointCount;
    if (copy.Kind() == ElementRayFigure && !UsesSecondRadius(copy)) {
        count = 2;
    }
    for (uint8_t i = 0; i < count; ++i) {
        if (layout.points[i] == layout.textAnchor) {
            continue;
        }
        tagPOINTF p = copy.Point(layout.points[i]);
        MovePoint(t, &p);
        copy.SetPoint(layout.points[i], p);
    }
    if (layout.textAnchor != 0) {
        if (t.mode == Mode::Rotate) {
            TurnText(t, store, walker, copy);
        } else {
            tagPOINTF anchor = copy.Point(layout.textAnchor);
            MovePoint(t, &anchor);
            copy.SetPoint(layout.textAnchor, anchor);
        }
    }
    for (tagPOINTF& p : list) {
        if (!IsBreak(copy, p)) {
            MovePoint(t, &p);
        }
    }
}

void SetRadiusByHandle(const Transform& t, RecordCopy& copy) {
    auto r = copy.As<RectangleRecord>();
    const int32_t length = TruncateToInt(std::sqrt(double(t.d.x) * t.d.x + double(t.d.y) * t.d.y));
    if (t.handle == 9) {
        for (float& radius : r.radii) {
            radius = static_cast<float>(length);
        }
    } else {
        CornerRounding rounding[4];
        uint8_t results[4];
        RoundRectangleCorners(r.corners, r.radii, rounding, results);
        const size_t k = t.handle - 5;
        const tagPOINTF centre = rounding[k].centre;
        if (r.radii[k] == 0.0f) {
            r.radii[k] = static_cast<float>(length);
        } else if (TruncateToInt(t.p1.x) == TruncateToInt(centre.x) &&
                   TruncateToInt(t.p1.y) == TruncateToInt(centre.y)) {
            r.radii[k] = 0.0f;
        } else {
            r.radii[k] = static_cast<float>(TruncateToInt(PointDistance(centre.x, centre.y, t.p1.x, t.p1.y)));
        }
    }
    copy.Set(0, r);
}

// The handle's key point of the copy's fixed points goes to P1.
void SetFixedHandle(const Transform& t, RecordCopy& copy, uint32_t points) {
    if (t.handle >= 1 && t.handle <= points) {
        copy.SetPoint(copy.Layout().points[t.handle - 1], t.p1);
    }
}

// A handle drag; answers the TransformCode of the entry.
uint8_t DragHandle(const Transform& t, CFile* store, const RecordWalker& walker, RecordCopy& copy,
                   std::vector<tagPOINTF>& list) {
    const EditLayout& layout = copy.Layout();
    const uint32_t h = t.handle;
    switch (copy.Kind()) {
    case ElementFreehand:
    case ElementText:
    case ElementFill:
    case ElementPoint:
    case ElementNumberedPoint: {
        Transform whole = t;
        whole.mode = Mode::Move;
        MoveOrTurnRecord(whole, store, walker, copy, list);
        return TransformMove;
    }
    case ElementRayFigure:
        if (h == 1) {
            Transform whole = t;
            whole.mode = Mode::Move;
            MoveOrTurnRecord(whole, store, walker, copy, list);
            return TransformMove;
        }
        if (h == 2 || (h == 3 && UsesSecondRadius(copy))) {
            SetFixedHandle(t, copy, 3);
        }
        return TransformHandleDrag;
    case ElementRectangle:
        if (h >= 5 && h <= 9) {
            SetRadiusByHandle(t, copy);
        } else {
            SetFixedHandle(t, copy, 4);
        }
        return TransformHandleDrag;
    case ElementSpline:
        if (h >= 1 && h <= list.size()) {
            const size_t i = h - 1;
            auto same = [&](size_t j) { return list[j].x == t.p1.x && list[j].y == t.p1.y; };
            const bool ontoNeighbour = (i > 0 && same(i - 1)) || (i + 1 < list.size() && same(i + 1));
            if (!ontoNeighbour) {
                list[i] = t.p1;
            }
        }
        return TransformHandleDrag;
    case ElementAnnotation:
        if (h == 1) {
            copy.SetPoint(layout.textAnchor, t.p1);
        } else if (h >= 2 && h - 2 < list.size()) {
            list[h - 2] = t.p1;
        }
        return TransformHandleDrag;
    case ElementDimension: {
        if (h == 1) {
            copy.SetPoint(layout.labelPoint, t.p1);
        } else if (h >= 2 && h <= 5) {
            auto r = copy.As<DimensionRecord>();
            auto middle = [&] {
                return tagPOINTF{static_cast<float>((double(r.points[4].x) + r.points[5].x) / 2),
                                 static_cast<float>((double(r.points[4].y) + r.points[5].y) / 2)};
            };
            constexpr uint32_t kPointOfHandle[4] = {0, 2, 4, 5};
            const uint32_t moved = kPointOfHandle[h - 2];
            const tagPOINTF before = middle();
            r.points[moved] = t.p1;
            AdjustDimensionPoints(r.points, moved);
            const tagPOINTF after = middle();
            r.labelAnchor.x = static_cast<float>(r.labelAnchor.x + (double(after.x) - before.x));
            r.labelAnchor.y = static_cast<float>(r.labelAnchor.y + (double(after.y) - before.y));
            copy.Set(0, r);
        }
        return TransformHandleDrag;
    }
    case ElementPicture:
    case ElementPartFigure:
        if (h >= 1 && h <= 4) {
            tagPOINTF c[4];
            for (int i = 0; i < 4; ++i) {
                c[i] = copy.Point(layout.points[size_t(i)]);
            }
            const tagPOINTF old = c[h - 1];
            c[h - 1] = t.p1;
            DragRectangleCorner(&c[0], &c[1], &c[2], &c[3], old.x, old.y, static_cast<uint8_t>(h));
            for (int i = 0; i < 4; ++i) {
                copy.SetPoint(layout.points[size_t(i)], c[i]);
            }
        }
        return TransformHandleDrag;
    default: // line, circle, arc, ellipse, half-ellipse, Bezier: the h-th key point
        SetFixedHandle(t, copy, layout.pointCount);
        return TransformHandleDrag;
    }
}

// Transforms the walker's record in place and journals it; false when its data cannot be read.
bool TransformRecord(const Transform& t, CFile* store, RecordWalker& walker, uint32_t ordinal,
                     JournalWriter* journal) {
    RecordCopy copy(walker);
    std::vector<tagPOINTF> list;
    if (copy.Layout().pointList && !ReadPointList(store, walker, &list)) {
        return false;
    }
    UndoTransformHead head{};
    head.ordinal = ordinal;
    copy.NoteSlots(head.slotsBefore, head.extraBefore, &head.flipBefore);
    const std::vector<tagPOINTF> before = journal && journal->Active() ? list : std::vector<tagPOINTF>{};

    uint8_t code = TransformMove;
    if (t.mode == Mode::HandleDrag) {
        code = DragHandle(t, store, walker, copy, list);
    } else {
        MoveOrTurnRecord(t, store, walker, copy, list);
        code = t.mode == Mode::Rotate ? TransformRotate : TransformMove;
    }

    walker.WriteFixed(copy.Bytes());
    if (copy.Layout().pointList) {
        WritePointList(store, walker, list);
    }
    if (journal && journal->Active()) {
        head.transformCode = code;
        copy.NoteSlots(head.slotsAfter, head.extraAfter, &head.flipAfter);
        journal->Transformed(head, before, list);
    }
    return true;
}

} // namespace

void TransformSelectedElements(CFile* store, CFile* journal, ToolState* state, double tenthsMmPerPixel,
                               CDC* dc) {
    JournalWriter writer(journal);
    writer.Cut();
    const Transform t = TransformOf(*state, tenthsMmPerPixel, dc);

    if (t.mode == Mode::HandleDrag) {
        uint32_t ordinal = 0;
        const bool known = RecordIndexAtPosition(store, state->pressRecordPos, &ordinal);
        RecordWalker walker(*store, state->pressRecordPos);
        if (walker.Next() == WalkStep::Record && walker.Header().state == StateSelected) {
            TransformRecord(t, store, walker, ordinal, known ? &writer : nullptr);
        }
        return;
    }
    RecordWalker walker(*store);
    while (walker.Next() == WalkStep::Record) {
        if (walker.Header().state != StateSelected) {
            continue;
        }
        if (!TransformRecord(t, store, walker, walker.Ordinal(), &writer)) {
            return;
        }
    }
}
