/*
 * Flips or turns records of the store where they lie and journals the change. FlipRotateSelection
 * walks the stream, copies a selected and visible record with its point list, lets
 * FlipOrTurnRecord change them, writes them back and hands the state before and after to the
 * journal writer. Fixed points go to the point functions directly; point lists pass through one
 * pair of memory files shared by the whole walk. The old slots and list must be captured before
 * the change, since copy and list are altered in place.
 */
#include "engine/edit/FlipTurnCommit.h"

#include "engine/edit/EditRecords.h"
#include "engine/edit/PointFlips.h"
#include "engine/edit/TransformPoints.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"

#include <vector>

namespace {

bool IsTurn(uint8_t code) {
    return code == TransformTurn45 || code == TransformTurn90 || code == TransformTurn180;
}

int64_t TurnTenths(uint8_t code) {
    switch (code) {
    case TransformTurn45:
        return 450;
    case TransformTurn90:
        return 900;
    case TransformTurn180:
        return 1800;
    default:
        return 0;
    }
}

// Stages a point list through the point operation of the kind, as the scratch files stand.
struct Scratch {
    CMemFile before{1024};
    CMemFile after{1024};

    // Emptying the file first keeps the tail of an earlier, longer list from staying behind a
    // shorter one.
    void Load(const std::vector<tagPOINTF>& points) {
        before.SetLength(0);
        before.SeekToBegin();
        if (!points.empty()) {
            before.Write(points.data(), static_cast<UINT>(points.size() * sizeof(tagPOINTF)));
        }
        before.SeekToBegin();
    }
    // The list takes its size from the result file, so it follows what the point operation wrote:
    // 24 bytes give three points, an empty file an empty list.
    void Unload(std::vector<tagPOINTF>* points) {
        points->resize(after.GetLength() / sizeof(tagPOINTF));
        after.SeekToBegin();
        if (!points->empty()) {
            after.Read(points->data(), static_cast<UINT>(points->size() * sizeof(tagPOINTF)));
        }
        after.SeekToBegin();
    }
};

// The label or text of a text-bearing record: a flip toggles its FlipState, a turn adds to its
// angle; either way the angle is brought into range.
void FlipOrTurnText(uint8_t code, RecordCopy& copy) {
    const EditLayout& layout = copy.Layout();
    ToggleFlipState(code, &copy.Bytes()[layout.flip]);
    FontBlock font = copy.Get<FontBlock>(layout.font);
    // A flip adds 0 here, so its angle is merely normalised; a turn by 45 degrees adds 450 tenths.
    // The sum is formed in 64 bits so that a large stored angle cannot overflow it.
    font.angle = NormaliseTextAngle(int64_t(font.angle) + TurnTenths(code));
    copy.Set(layout.font, font);
}

// Changes the copy (and list) as the code asks; false when the record needs no rewrite.
bool FlipOrTurnRecord(uint8_t code, RecordCopy& copy, std::vector<tagPOINTF>& list, Scratch& scratch) {
    const EditLayout& layout = copy.Layout();
    // Room for the fixed points of one record; a layout's pointCount must not exceed six.
    tagPOINTF p[6];
    for (uint8_t i = 0; i < layout.pointCount; ++i) {
        p[i] = copy.Point(layout.points[i]);
    }
    auto store = [&] {
        for (uint8_t i = 0; i < layout.pointCount; ++i) {
            copy.SetPoint(layout.points[i], p[i]);
        }
    };
    switch (copy.Kind()) {
    case ElementCircle:
    case ElementPoint:
        return false;
    case ElementLine:
        FlipRotatePoints(code, &p[0], &p[1], nullptr, nullptr, 2);
        store();
        return true;
    case ElementArc:
        FlipRotatePoints(code, &p[0], &p[1], &p[2], nullptr, CentreOfCircle);
        store();
        return true;
    case ElementEllipse:
    case ElementHalfEllipse:
        FlipRotatePoints(code, &p[0], &p[1], &p[2], nullptr, 2);
        store();
        return true;
    case ElementRectangle:
    case ElementPicture:
    case ElementPartFigure:
        FlipRotatePoints(code, &p[0], &p[1], &p[2], &p[3], 4);
        store();
        return true;
    case ElementBezier:
        // The two ends come first because a turn with centre mode 2 measures just the first two:
        // ends (0, 0) and (10, 0) turn about (5, 0) wherever the control points lie. A flip
        // measures all four.
        FlipRotatePoints(code, &p[0], &p[3], &p[1], &p[2], 2);
        store();
        return true;
    case ElementRayFigure:
        // The first point is the centre, so it keeps its place while the others move around it.
        FlipRotatePoints(code, &p[0], &p[1], &p[2], nullptr, CentreAtFirstPoint);
        store();
        return true;
    case ElementFreehand:
    case ElementSpline:
    case ElementFill:
        scratch.Load(list);
        FlipRotatePointStream(copy.Kind() == ElementFill ? 1 : 0, code, &scratch.before, &scratch.after);
        scratch.Unload(&list);
        return true;
    case ElementAnnotation: {
        tagPOINTF anchor = copy.Point(layout.textAnchor);
        scratch.Load(list);
        // The anchor follows the axis or centre found for the list. An empty list leaves it where
        // it is, while the flip state and angle below still change.
        FlipRotateLeaderPoints(code, &scratch.before, &scratch.after, &anchor);
        scratch.Unload(&list);
        copy.SetPoint(layout.textAnchor, anchor);
        FlipOrTurnText(code, copy);
        return true;
    }
    case ElementDimension: {
        tagPOINTF anchor = copy.Point(layout.labelPoint);
        FlipRotateDimensionPoints(code, p, &anchor);
        store();
        copy.SetPoint(layout.labelPoint, anchor);
        FlipOrTurnText(code, copy);
        return true;
    }
    case ElementText:
    case ElementNumberedPoint:
        // No point is stored back for these two kinds; the change lies in the flip state and the
        // angle.
        FlipOrTurnText(code, copy);
        return true;
    default:
        return false;
    }
}

} // namespace

void FlipRotateSelection(uint8_t code, CFile* store, CFile* journal) {
    JournalWriter writer(journal);
    // Runs ahead of the code check, so a code that is neither flip nor turn still gets this far
    // before it returns without touching a record.
    writer.Cut();
    if (!IsTurn(code) && code != TransformFlipHorizontal && code != TransformFlipVertical) {
        return;
    }
    Scratch scratch;
    RecordWalker walker(*store);
    const uint32_t visible = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
    while (walker.Next() == WalkStep::Record) {
        const ElementHeader& header = walker.Header();
        if (header.state != StateSelected || !IsVisibleIn(header.drawingBit, visible)) {
            continue;
        }
        RecordCopy copy(walker);
        std::vector<tagPOINTF> list;
        // A list that cannot be read ends the walk; records rewritten before it keep their new
        // state.
        if (copy.Layout().pointList && !ReadPointList(store, walker, &list)) {
            return;
        }
        UndoTransformHead head{};
        head.transformCode = code;
        head.ordinal = walker.Ordinal();
        copy.NoteSlots(head.slotsBefore, head.extraBefore, &head.flipBefore);
        const std::vector<tagPOINTF> before = writer.Active() ? list : std::vector<tagPOINTF>{};
        if (FlipOrTurnRecord(code, copy, list, scratch)) {
            walker.WriteFixed(copy.Bytes());
            if (copy.Layout().pointList) {
                WritePointList(store, walker, list);
            }
        }
        // Also reached by a record that needed no rewrite, such as a circle; its entry then holds
        // the same state before and after.
        if (writer.Active()) {
            copy.NoteSlots(head.slotsAfter, head.extraAfter, &head.flipAfter);
            writer.Transformed(head, before, list);
        }
    }
}
