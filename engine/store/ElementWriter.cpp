#include "engine/store/ElementWriter.h"

#include "Delvane.h"
#include "engine/edit/MirrorCommit.h"
#include "engine/edit/TransformCommit.h"
#include "engine/interact/SelectionState.h"
#include "engine/store/DimensionLines.h"
#include "engine/store/ElementClipboard.h"
#include "engine/store/ElementRecords.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/PartFiles.h"
#include "engine/store/RecordInsertion.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/StreamHead.h"
#include "engine/store/StreamRepair.h"
#include "engine/store/UndoJournal.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

std::vector<tagPOINTF> ListedPoints(const CList<tagPOINTF>& list, bool dropRepeats) {
    std::vector<tagPOINTF> points;
    points.reserve(static_cast<size_t>(list.GetCount()));
    for (POSITION at = list.GetHeadPosition(); at;) {
        const tagPOINTF p = list.GetNext(at);
        if (dropRepeats && !points.empty() && points.back().x == p.x && points.back().y == p.y) {
            continue;
        }
        points.push_back(p);
    }
    return points;
}

std::string_view BytesOf(const std::vector<tagPOINTF>& points) {
    return {reinterpret_cast<const char*>(points.data()), points.size() * sizeof(tagPOINTF)};
}

// The template up to its first zero; the rest of the record's label stays zero.
void CopyLabel(char (&label)[100], const char (&from)[100]) {
    std::memcpy(label, from, strnlen(from, sizeof(from)));
}

FontBlock RecordFont(const ToolState& state) {
    FontBlock font = state.font;
    font.size = FontSizeFromIndex(font.size);
    return font;
}

// Appends records at the store's position, each with the next ordinal.
class RecordSink {
public:
    RecordSink(CFile& store, uint32_t drawingBit, uint32_t firstOrdinal)
        : store_(store), drawingBit_(drawingBit), ordinal_(firstOrdinal) {}

    // `count` is the u32 of points or bytes that the kind's fixed part carries, when it has one.
    template <class Body> void Write(uint32_t kind, Body body, std::string_view variable = {}) {
        if (failed_ || variable.size() > std::numeric_limits<uint32_t>::max() - sizeof(Body)) {
            return;
        }
        body.start.header = {kind,
                             drawingBit_,
                             StateSelected,
                             {0, 0, 0},
                             static_cast<uint32_t>(sizeof(Body) + variable.size())};
        const ULONGLONG at = store_.GetPosition();
        try {
            store_.Write(&body, sizeof(body));
            if (!variable.empty()) {
                store_.Write(variable.data(), static_cast<UINT>(variable.size()));
            }
        } catch (const CFileException&) {
            // Half a record would be taken for a damaged one; the EndRecord goes where it began.
            failed_ = true;
            try {
                store_.SetLength(at);
                store_.Seek(static_cast<LONGLONG>(at), CFile::begin);
            } catch (const CFileException&) {
            }
            return;
        }
        ordinals_.push_back(ordinal_++);
    }

    uint32_t* NextOrdinal() { return &ordinal_; }
    std::vector<uint32_t>& Ordinals() { return ordinals_; }

private:
    CFile& store_;
    uint32_t drawingBit_;
    uint32_t ordinal_;
    std::vector<uint32_t> ordinals_;
    bool failed_ = false;
};

template <class Body> Body WithPen(const ToolState& state) {
    Body body{};
    body.pen = {state.lineStyle, state.lineColour};
    return body;
}

// New closed shapes are filled solid white, so that they cover what lies under them.
constexpr FillStyle NewShapeFill{FillSolid, 15};

void SetBoxCorners(tagPOINTF (&corners)[4], tagPOINTF p0, tagPOINTF p1) {
    corners[0] = {p0.x, p0.y};
    corners[1] = {p0.x, p1.y};
    corners[2] = {p1.x, p1.y};
    corners[3] = {p1.x, p0.y};
}

void WriteRecords(RecordSink& sink, CFile* store, CFile* journal, ToolState& state,
                  double tenthsMmPerPixelY) {
    const tagPOINTF* p = state.points;
    switch (state.armedTool) {
    case ElementLine: {
        const std::vector<tagPOINTF> points = ListedPoints(state.pointList, false);
        for (size_t i = 1; i < points.size(); ++i) {
            auto line = WithPen<LineRecord>(state);
            line.from = points[i - 1];
            line.to = points[i];
            sink.Write(ElementLine, line);
        }
        break;
    }
    case ElementFreehand:
    case ElementSpline: {
        if (state.pointList.IsEmpty()) {
            break;
        }
        // Every sampled position of a freehand line arrives twice; a spline keeps its points.
        const std::vector<tagPOINTF> points =
            ListedPoints(state.pointList, state.armedTool == ElementFreehand);
        auto record = WithPen<PointListRecord>(state);
        record.pointCount = static_cast<uint32_t>(points.size());
        sink.Write(state.armedTool, record, BytesOf(points));
        break;
    }
    case ElementCircle: {
        auto circle = WithPen<CircleRecord>(state);
        circle.fill = NewShapeFill;
        circle.centre = p[0];
        circle.rim = p[1];
        sink.Write(ElementCircle, circle);
        break;
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse: {
        auto record = WithPen<ThreePointRecord>(state);
        if (state.armedTool == ElementArc) {
            // start, a point on the arc, end
            record.points[0] = p[0], record.points[1] = p[2], record.points[2] = p[1];
        } else {
            record.points[0] = p[0], record.points[1] = p[1], record.points[2] = p[2];
        }
        if (state.armedTool == ElementEllipse) {
            record.fill = NewShapeFill;
        }
        sink.Write(state.armedTool, record);
        break;
    }
    case ElementRectangle: {
        auto rectangle = WithPen<RectangleRecord>(state);
        rectangle.fill = NewShapeFill;
        SetBoxCorners(rectangle.corners, p[0], p[1]);
        sink.Write(ElementRectangle, rectangle);
        break;
    }
    case ElementBezier: {
        auto bezier = WithPen<BezierRecord>(state);
        std::memcpy(bezier.points, p, sizeof(bezier.points));
        sink.Write(ElementBezier, bezier);
        break;
    }
    case ElementText: {
        TextRecord text{};
        text.font = RecordFont(state);
        text.anchor = p[0];
        text.textLength = static_cast<uint32_t>(state.text.GetLength());
        sink.Write(ElementText, text, state.text.View());
        break;
    }
    case ElementFill: {
        if (state.pointList.IsEmpty()) {
            break;
        }
        const std::vector<tagPOINTF> points = ListedPoints(state.pointList, false);
        FillRecord fill{};
        fill.fill = {state.fillPattern, state.fillColour};
        fill.pointCount = static_cast<uint32_t>(points.size());
        sink.Write(ElementFill, fill, BytesOf(points));
        break;
    }
    case ElementAnnotation: {
        SeriesRecord* series = state.annotationSeries;
        if (state.pointList.IsEmpty() || !series) {
            break;
        }
        const std::vector<tagPOINTF> points = ListedPoints(state.pointList, true);
        auto note = WithPen<AnnotationRecord>(state);
        note.font = RecordFont(state);
        note.pointCount = static_cast<uint32_t>(points.size());
        note.seriesIndex = static_cast<uint16_t>((state.seriesIndices >> 8) & 0xFF);
        note.systemNumber = series->nextSystemNumber;
        note.displayNumber = series->nextDisplayNumber;
        note.decimals = series->decimals;
        note.labelAnchor = {points.back().x, static_cast<float>(double(points.back().y) - 18.0)};
        CopyLabel(note.label, series->labelTemplate);
        sink.Write(ElementAnnotation, note, BytesOf(points));
        ++series->nextSystemNumber;
        ++series->nextDisplayNumber;
        break;
    }
    case ElementDimension: {
        auto dimension = WithPen<DimensionRecord>(state);
        dimension.font = RecordFont(state);
        ComputeDimensionLines(state.points, &dimension.font.angle,
                              static_cast<uint8_t>(state.mouseFlags & 0xFF), tenthsMmPerPixelY);
        const int order[6] = {0, 3, 1, 4, 5, 6};
        for (int i = 0; i < 6; ++i) {
            dimension.points[i] = p[order[i]];
        }
        dimension.labelAnchor = p[2];
        sink.Write(ElementDimension, dimension);
        break;
    }
    case ElementPoint: {
        auto point = WithPen<PointRecord>(state);
        point.point = p[0];
        sink.Write(ElementPoint, point);
        break;
    }
    case ElementNumberedPoint: {
        SeriesRecord* series = state.pointSeries;
        if (!series) {
            break;
        }
        auto point = WithPen<NumberedPointRecord>(state);
        point.font = RecordFont(state);
        point.point = p[0];
        point.seriesIndex = static_cast<uint16_t>(state.seriesIndices & 0xFF);
        point.systemNumber = series->nextSystemNumber;
        point.displayNumber = series->nextDisplayNumber;
        point.decimals = series->decimals;
        CopyLabel(point.label, series->labelTemplate);
        sink.Write(ElementNumberedPoint, point);
        ++series->nextSystemNumber;
        ++series->nextDisplayNumber;
        break;
    }
    case ElementPicture: {
        auto picture = WithPen<PictureRecord>(state);
        picture.imageLength = static_cast<uint32_t>(state.pictureBytes.GetLength());
        SetBoxCorners(picture.corners, p[0], p[1]);
        sink.Write(ElementPicture, picture, state.pictureBytes.View());
        break;
    }
    case ElementRayFigure: {
        auto figure = WithPen<RayFigureRecord>(state);
        figure.subtype = static_cast<uint8_t>(state.toolOption & 0xFF);
        figure.rayCount = static_cast<uint8_t>(state.rayCount & 0xFF);
        figure.centre = p[0];
        figure.radius1 = p[1];
        const bool twoCircles = figure.subtype == RaysBetweenCircles || figure.subtype == StarPolygon ||
                                figure.subtype == SawTeeth;
        figure.radius2 = twoCircles ? p[2] : tagPOINTF{0.0f, 0.0f};
        sink.Write(ElementRayFigure, figure);
        break;
    }
    case ElementPartFigure:
        InsertPartFile(store, journal, sink.NextOrdinal(), &sink.Ordinals(), &state);
        break;
    default:
        break;
    }
}

} // namespace

void WriteElementRecord(CFile* store, CFile* journal, ToolState* state, double tenthsMmPerPixelY) {
    if (!store || !state) {
        return;
    }
    try {
        const ULONGLONG position = store->GetPosition();
        uint32_t ordinal = 0;
        if (!RecordIndexAtPosition(store, position, &ordinal)) {
            journal = nullptr;
            ordinal = 0;
        }
        store->Seek(static_cast<LONGLONG>(position), CFile::begin);
        const uint32_t drawingBit = InsertionDrawingBit(*store, *state);
        RecordSink sink(*store, drawingBit, ordinal);
        WriteRecords(sink, store, journal, *state, tenthsMmPerPixelY);
        JournalWriter writer(journal);
        for (uint32_t added : sink.Ordinals()) {
            if (!writer.ElementAdded(added)) {
                break;
            }
        }
    } catch (const CFileException&) {
    }
}

namespace {

void ResetAction(ToolState& state) {
    state.actionPhase = PhaseNone;
    state.snapKind = 0;
    state.toolCode = ToolIdle;
    state.transformCommand = TransformCommandNone;
    state.pointList.RemoveAll();
    if (state.armedTool != 0) {
        state.lastTool = state.armedTool;
    }
    if (state.armedTool != ElementNumberedPoint) {
        state.armedTool = 0;
    }
}

} // namespace

bool CommitNewElement(CFile* store, CFile* journal, ToolState* state, double tenthsMmPerPixelY) {
    ULONGLONG end = 0;
    if (!store || !state || !FindClosingEndRecord(*store, &end)) {
        return false;
    }
    SetAllSelection(store, journal, 0);
    store->Seek(static_cast<LONGLONG>(end), CFile::begin);
    WriteElementRecord(store, journal, state, tenthsMmPerPixelY);
    WriteEndRecord(*store);
    UpdateSelectionInfo(store, state);
    return true;
}

extern "C" DELVANE_API void zp7105(CFile* store, CFile* journal, double tenthsMmPerPixelY, CDC* dc,
                                   ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return;
    }
    try {
        if (state->armedTool != 0 && state->actionPhase == PhaseComplete && store) {
            CommitNewElement(store, journal, state, tenthsMmPerPixelY);
        } else if (state->armedTool == 0 && store && state->toolCode == ToolMirrorFirstTaken) {
            // The sources are deleted or deselected only when their copies can go in behind them.
            if (FindClosingEndRecord(*store)) {
                CMemFile copies(1024);
                MirrorSelectedElements(store, &copies, state, tenthsMmPerPixelY, dc);
                if (state->deleteSources == 1) {
                    DeleteSelectedRecords(store, journal);
                } else {
                    SetAllSelection(store, journal, 0);
                }
                InsertRecordsFromStream(InsertionDrawingBit(*store, *state), store, &copies, journal, state);
                UpdateSelectionInfo(store, state);
            }
            state->deleteSources = 0;
        } else if (state->armedTool == 0 && store) {
            TransformSelectedElements(store, journal, state, tenthsMmPerPixelY, dc);
        }
    } catch (const CFileException&) {
    }
    ResetAction(*state);
}
