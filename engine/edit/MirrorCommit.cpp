/*
 * Writes reflected copies of the selected records to a second stream. MirrorSelectedElements
 * builds one Mirror from the tool's first two points, reflects the fixed part of a record copy,
 * writes it, and follows it with the reflected point list or the unchanged variable bytes. Plain
 * points are reflected one by one, while texts and labels go through MirrorText, which settles
 * anchor, font and flip state together.
 */
#include "engine/edit/MirrorCommit.h"

#include "engine/edit/EditRecords.h"
#include "engine/edit/TextTransforms.h"
#include "engine/edit/TransformPoints.h"
#include "engine/interact/ToolState.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/RecordWalker.h"

#include <vector>

namespace {

struct Mirror {
    MirrorLine line;
    float lineAngle = 0; // degrees
    double tenthsMmPerPixel = 0;
    CDC* dc = nullptr;
};

void MirrorAt(const Mirror& m, RecordCopy& copy, size_t offset) {
    tagPOINTF p = copy.Point(offset);
    MirrorPoint(&p, &m.line);
    copy.SetPoint(offset, p);
}

// The text rule on a text or label; an empty one only has its anchor reflected.
void MirrorText(const Mirror& m, RecordCopy& copy, const CString& text) {
    const EditLayout& layout = copy.Layout();
    if (text.GetLength() == 0) {
        MirrorAt(m, copy, layout.textAnchor);
        return;
    }
    tagPOINTF anchor = copy.Point(layout.textAnchor);
    FontBlock font = copy.Get<FontBlock>(layout.font);
    uint8_t flip = copy.Bytes()[layout.flip];
    // The rule gets anchor, font and flip state by address and may change all three, so they are
    // held as locals and put back into the record together.
    MirrorTextAngle(m.lineAngle, text.GetString(), static_cast<uint32_t>(text.GetLength()), &flip, &anchor,
                    &font, &m.line, m.tenthsMmPerPixel, m.dc);
    copy.SetPoint(layout.textAnchor, anchor);
    copy.Set(layout.font, font);
    copy.Bytes()[layout.flip] = flip;
}

void MirrorFixedPart(const Mirror& m, RecordCopy& copy, const std::vector<char>& textBytes) {
    const EditLayout& layout = copy.Layout();
    uint8_t count = layout.pointCount;
    if (copy.Kind() == ElementRayFigure) {
        const uint8_t subtype = copy.Get<uint8_t>(offsetof(RayFigureRecord, subtype));
        if (subtype != RaysBetweenCircles && subtype != StarPolygon && subtype != SawTeeth) {
            // The third point has a meaning for the three subtypes above; for others it is carried
            // over as stored.
            count = 2;
        }
    }
    for (uint8_t i = 0; i < count; ++i) {
        // MirrorText moves the text anchor. Reflecting it here as well would bring it back to
        // where it began.
        if (layout.points[i] != layout.textAnchor) {
            MirrorAt(m, copy, layout.points[i]);
        }
    }
    switch (copy.Kind()) {
    case ElementText:
        // Relies on the terminating zero being present: the six bytes of a five-letter text give
        // length 5.
        MirrorText(m, copy, CString(textBytes.data(), static_cast<int>(textBytes.size() - 1)));
        break;
    case ElementAnnotation: {
        const auto r = copy.As<AnnotationRecord>();
        // The string with the number goes just to the text rule; the copy keeps its stored label.
        MirrorText(m, copy, LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals));
        break;
    }
    case ElementNumberedPoint: {
        const auto r = copy.As<NumberedPointRecord>();
        MirrorText(m, copy, LabelShowingNumber(StoredLabel(r.label), r.displayNumber, r.decimals));
        break;
    }
    case ElementDimension: {
        const auto r = copy.As<DimensionRecord>();
        MirrorText(m, copy, StoredLabel(r.label));
        break;
    }
    default:
        break;
    }
}

void WriteClosingHeader(CFile* copy) {
    const EndRecord end;
    copy->Write(&end, sizeof(end));
}

} // namespace

void MirrorSelectedElements(CFile* store, CFile* copy, ToolState* state, double tenthsMmPerPixel, CDC* dc) {
    const tagPOINTF p0 = state->points[0], p1 = state->points[1];
    Mirror m;
    MakeMirrorLine(&m.line, p0.x, p0.y, p1.x, p1.y);
    // VectorAngle answers in radians; the factor turns them into the degrees that lineAngle holds.
    m.lineAngle = static_cast<float>(VectorAngle(p0.x, p0.y, p1.x, p1.y) * 180.0 / PI);
    m.tenthsMmPerPixel = tenthsMmPerPixel;
    m.dc = dc;

    RecordWalker walker(*store);
    WalkStep step;
    while ((step = walker.Next()) == WalkStep::Record) {
        if (walker.Header().state != StateSelected) {
            continue;
        }
        RecordCopy record(walker);
        std::vector<tagPOINTF> points;
        std::vector<char> bytes; // text, image or part file; a text's with a terminating zero
        const EditLayout& layout = record.Layout();
        bool read = true;
        if (layout.pointList) {
            read = ReadPointList(store, walker, &points);
        } else {
            read = ReadVariableBytes(store, walker, &bytes);
        }
        if (!read) {
            // Set by hand so that the test after the loop still closes the stream behind the
            // copies written so far.
            step = WalkStep::Damaged;
            break;
        }
        MirrorFixedPart(m, record, bytes);
        copy->Write(record.Bytes(), walker.FixedSize());
        for (tagPOINTF& p : points) {
            // A contour break is a marker within the list, not a position. Reflecting it would
            // alter the marker and run two contours together.
            if (!(record.Kind() == ElementFill && IsFillContourBreak(p))) {
                MirrorPoint(&p, &m.line);
            }
        }
        if (!points.empty()) {
            copy->Write(points.data(), static_cast<UINT>(points.size() * sizeof(tagPOINTF)));
        }
        // For a text the last byte is the terminating zero, which is not stored: six bytes held,
        // five written. A text without characters adds nothing behind its fixed part.
        if (bytes.size() > 1) {
            copy->Write(bytes.data(), static_cast<UINT>(bytes.size() - 1));
        }
    }
    if (step == WalkStep::End || step == WalkStep::Damaged) {
        WriteClosingHeader(copy);
    }
}
