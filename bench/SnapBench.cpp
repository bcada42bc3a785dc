// One mouse move of the object snap over a drawing of every element kind (5 % texts), with the line
// tool armed so that the alignment guides are searched too. Without the store's index the first two
// cursors make the search visit every record: over empty paper nothing is found, over the
// bottom-most element it is found last; the third lies amid the elements, where the most of them are
// within its reach.

#include "engine/interact/Snap.h"
#include "engine/interact/WorkingCopy.h"
#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/gdi/DC.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kScreen = 254.0 / 96.0;

using Bytes = std::vector<BYTE>;

template <class Body> void Append(Bytes& stream, uint32_t kind, Body body, const std::string& variable = {}) {
    body.start.header.kind = kind;
    body.start.header.drawingBit = 1;
    body.start.header.state = StateNormal;
    body.start.header.length = static_cast<uint32_t>(sizeof(Body) + variable.size());
    const size_t at = stream.size();
    stream.resize(at + sizeof(Body) + variable.size());
    std::memcpy(stream.data() + at, &body, sizeof(Body));
    std::memcpy(stream.data() + at + sizeof(Body), variable.data(), variable.size());
}

std::string PointBytes(const std::vector<tagPOINTF>& points) {
    return std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(tagPOINTF));
}

FontBlock BenchFont() {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 120;
    return font;
}

// Elements fill x 0..880, y 0..700 of the page; the cursor's empty paper is at x 1000.
void AppendElement(Bytes& s, int index, std::mt19937& rng) {
    std::uniform_real_distribution<float> xs(0.0f, 840.0f), ys(0.0f, 660.0f), size(8.0f, 40.0f);
    const float x = xs(rng), y = ys(rng), w = size(rng), h = size(rng);
    const tagPOINTF a{x, y}, b{x + w, y + h}, m{x + w / 2, y + h / 4};
    // One in twenty is a text; the others run through every other kind.
    if (index % 20 == 19) {
        TextRecord t{};
        t.font = BenchFont();
        t.anchor = a;
        const std::string text = "Item " + std::to_string(index);
        t.textLength = static_cast<uint32_t>(text.size());
        Append(s, ElementText, t, text);
        return;
    }
    static constexpr uint32_t kinds[] = {
        ElementLine,        ElementFreehand,  ElementCircle, ElementArc,           ElementEllipse,
        ElementHalfEllipse, ElementRectangle, ElementBezier, ElementSpline,        ElementFill,
        ElementAnnotation,  ElementDimension, ElementPoint,  ElementNumberedPoint, ElementPicture,
        ElementRayFigure,   ElementPartFigure};
    const uint32_t kind = kinds[index % 17];
    switch (kind) {
    case ElementLine: {
        LineRecord r{};
        r.from = a;
        r.to = b;
        Append(s, kind, r);
        break;
    }
    case ElementFreehand:
    case ElementSpline: {
        const std::vector<tagPOINTF> points{a, m, b, {x + w, y}, {x + w / 3, y + h}};
        PointListRecord r{};
        r.pointCount = static_cast<uint32_t>(points.size());
        Append(s, kind, r, PointBytes(points));
        break;
    }
    case ElementCircle: {
        CircleRecord r{};
        r.fill = {static_cast<uint8_t>(index % 3 == 0 ? FillSolid : FillNone), 0};
        r.centre = a;
        r.rim = {x + w, y};
        Append(s, kind, r);
        break;
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse: {
        ThreePointRecord r{};
        r.fill = {FillSolid, 0};
        r.points[0] = a;
        r.points[1] = kind == ElementArc ? m : tagPOINTF{x + w, y};
        r.points[2] = kind == ElementArc ? b : tagPOINTF{x + w / 2, y + h / 3};
        Append(s, kind, r);
        break;
    }
    case ElementRectangle: {
        RectangleRecord r{};
        r.fill = {FillGrid, 0};
        r.corners[0] = a;
        r.corners[1] = {x, y + h};
        r.corners[2] = b;
        r.corners[3] = {x + w, y};
        r.radii[0] = index % 2 ? 4.0f : 0.0f;
        Append(s, kind, r);
        break;
    }
    case ElementBezier: {
        BezierRecord r{};
        r.points[0] = a;
        r.points[1] = {x, y + h};
        r.points[2] = {x + w, y - h};
        r.points[3] = b;
        Append(s, kind, r);
        break;
    }
    case ElementFill: {
        const std::vector<tagPOINTF> points{a, {x, y + h}, b, {x + w, y}, FillContourBreak};
        FillRecord r{};
        r.fill = {FillSolid, 0};
        r.pointCount = static_cast<uint32_t>(points.size());
        Append(s, kind, r, PointBytes(points));
        break;
    }
    case ElementAnnotation: {
        const std::vector<tagPOINTF> leader{a, m, b};
        AnnotationRecord r{};
        r.font = BenchFont();
        r.pointCount = static_cast<uint32_t>(leader.size());
        r.displayNumber = static_cast<uint32_t>(index);
        r.labelAnchor = {x + w, y + h};
        std::strcpy(r.label, "A$");
        Append(s, kind, r, PointBytes(leader));
        break;
    }
    case ElementDimension: {
        DimensionRecord r{};
        r.font = BenchFont();
        r.points[0] = a;
        r.points[1] = {x, y + h};
        r.points[2] = {x + w, y};
        r.points[3] = b;
        r.points[4] = {x, y + h / 2};
        r.points[5] = {x + w, y + h / 2};
        r.labelAnchor = {x + w / 2, y + h / 2};
        std::strcpy(r.label, "25.0");
        Append(s, kind, r);
        break;
    }
    case ElementPoint: {
        PointRecord r{};
        r.point = a;
        Append(s, kind, r);
        break;
    }
    case ElementNumberedPoint: {
        NumberedPointRecord r{};
        r.font = BenchFont();
        r.point = a;
        r.displayNumber = static_cast<uint32_t>(index);
        std::strcpy(r.label, "P$");
        Append(s, kind, r);
        break;
    }
    case ElementPicture: {
        PictureRecord r{};
        r.corners[0] = a;
        r.corners[1] = {x, y + h};
        r.corners[2] = b;
        r.corners[3] = {x + w, y};
        Append(s, kind, r);
        break;
    }
    case ElementRayFigure: {
        RayFigureRecord r{};
        r.subtype = static_cast<uint8_t>(index % 6);
        r.rayCount = 8;
        r.centre = a;
        r.radius1 = {x + w, y};
        r.radius2 = {x + w / 2, y};
        Append(s, kind, r);
        break;
    }
    case ElementPartFigure: {
        PartFigureRecord r{};
        r.corners[0] = a;
        r.corners[1] = {x, y + h};
        r.corners[2] = b;
        r.corners[3] = {x + w, y};
        Append(s, kind, r);
        break;
    }
    }
}

struct Drawing {
    CMemFile store;
    tagPOINTF bottomPoint{};
};

// The first record, the bottom-most, is a point on its own at the page's right edge.
void BuildDrawing(Drawing& d, int count) {
    DrawingSetBlock head =
        NewDrawingSetBlock(PaperA4, OrientationLandscape, 1, kScreen, kScreen, RECT{191, 254, 191, 254});
    Bytes s(sizeof(head));
    std::memcpy(s.data(), &head, sizeof(head));
    d.bottomPoint = {1000.0f, 200.0f};
    PointRecord bottom{};
    bottom.point = d.bottomPoint;
    Append(s, ElementPoint, bottom);
    std::mt19937 rng(7);
    for (int i = 1; i < count; ++i) {
        AppendElement(s, i, rng);
    }
    const EndRecord end;
    const size_t at = s.size();
    s.resize(at + sizeof(end));
    std::memcpy(s.data() + at, &end, sizeof(end));
    d.store.Write(s.data(), static_cast<UINT>(s.size()));
}

void SnapMove(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const double zoom = static_cast<double>(state.range(1));
    const bool overElement = state.range(2) == 1;
    const bool amid = state.range(2) == 2;
    Drawing drawing;
    BuildDrawing(drawing, count);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ToolState ts;
    ts.snapOn = 1;
    ts.armedTool = ElementLine;
    const tagPOINTF cursor = amid          ? tagPOINTF{440.0f, 350.0f}
                             : overElement ? tagPOINTF{drawing.bottomPoint.x + 1.0f, drawing.bottomPoint.y}
                                           : tagPOINTF{1000.0f, 500.0f};
    // The first move after a change of the store indexes it (SnapFirstMoveAfterEdit); this one is
    // every move after it.
    UpdateSnapPoint(cursor.x, cursor.y, zoom, kScreen, kScreen, &drawing.store, &dc, &ts);
    for (auto _ : state) {
        ts.snapKind = 0;
        UpdateSnapPoint(cursor.x, cursor.y, zoom, kScreen, kScreen, &drawing.store, &dc, &ts);
        benchmark::DoNotOptimize(ts.snapKind);
    }
    if (!amid && (ts.snapKind == SnapKeyPoint) != overElement) {
        state.SkipWithError("the cursor did not find what the case expects");
    }
    state.SetLabel(amid ? "amid the drawing" : overElement ? "bottom-most element" : "empty paper");
}
BENCHMARK(SnapMove)
    ->ArgNames({"elements", "zoom", "onElement"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first move after an edit: one byte of the store's head rewritten as it was, then a move over
// empty paper, which examines again only the records that the changed byte touches (none).
void SnapFirstMoveAfterEdit(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(1));
    Drawing drawing;
    BuildDrawing(drawing, static_cast<int>(state.range(0)));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ToolState ts;
    ts.snapOn = 1;
    ts.armedTool = ElementLine;
    for (auto _ : state) {
        BYTE first = 0;
        drawing.store.SeekToBegin();
        drawing.store.Read(&first, 1);
        drawing.store.SeekToBegin();
        drawing.store.Write(&first, 1);
        ts.snapKind = 0;
        UpdateSnapPoint(1000.0f, 500.0f, zoom, kScreen, kScreen, &drawing.store, &dc, &ts);
        benchmark::DoNotOptimize(ts.snapKind);
    }
}
BENCHMARK(SnapFirstMoveAfterEdit)
    ->ArgNames({"elements", "zoom"})
    ->ArgsProduct({{100000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first move after the commonest edit: an element added as a commit adds it (the one added
// before deselected, the new line written over the EndRecord, the stream ended again), then a move
// over empty paper. The index examines the two changed records again, not the drawing.
void SnapFirstMoveAfterAppend(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(1));
    Drawing drawing;
    BuildDrawing(drawing, static_cast<int>(state.range(0)));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ToolState ts;
    ts.snapOn = 1;
    ts.armedTool = ElementLine;
    UpdateSnapPoint(1000.0f, 500.0f, zoom, kScreen, kScreen, &drawing.store, &dc, &ts);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xs(0.0f, 840.0f), ys(0.0f, 660.0f);
    LONGLONG added = -1;
    const EndRecord end;
    for (auto _ : state) {
        if (added >= 0) {
            const uint8_t normal = StateNormal;
            drawing.store.Seek(added + static_cast<LONGLONG>(offsetof(ElementHeader, state)), CFile::begin);
            drawing.store.Write(&normal, 1);
        }
        LineRecord line{};
        line.start.header = {ElementLine, 1, StateSelected, {}, sizeof line};
        line.from = {xs(rng), ys(rng)};
        line.to = {line.from.x + 20.0f, line.from.y + 10.0f};
        added = static_cast<LONGLONG>(drawing.store.GetLength() - sizeof(end));
        drawing.store.Seek(added, CFile::begin);
        drawing.store.Write(&line, sizeof line);
        drawing.store.Write(&end, sizeof end);
        ts.snapKind = 0;
        UpdateSnapPoint(1000.0f, 500.0f, zoom, kScreen, kScreen, &drawing.store, &dc, &ts);
        benchmark::DoNotOptimize(ts.snapKind);
    }
}
BENCHMARK(SnapFirstMoveAfterAppend)
    ->ArgNames({"elements", "zoom"})
    ->ArgsProduct({{100000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The share of a move that goes into the zoomed copy alone.
void WorkingCopyOnly(benchmark::State& state) {
    Drawing drawing;
    BuildDrawing(drawing, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMemFile copy(1024);
        benchmark::DoNotOptimize(
            BuildWorkingCopy(&drawing.store, static_cast<double>(state.range(1)), &copy));
    }
}
BENCHMARK(WorkingCopyOnly)
    ->ArgNames({"elements", "zoom"})
    ->ArgsProduct({{10000, 100000}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace
