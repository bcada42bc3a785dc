// The live preview of a move and a rotation, drawn on every mouse move twice (erase, draw), over a
// selection of mixed elements of which a third are texts and labels, at zoom 1 and 4.

#include "engine/edit/TransformPreview.h"
#include "engine/interact/ToolState.h"
#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The screen's pixel size, about 2.6458. It stays the same at both zooms, since zoom is an
// argument of its own.
constexpr double kScreen = 254.0 / 96.0;

// Takes the body by value, so the header is filled in on a copy and the caller's record stays as
// it was. The length is the fixed part plus the variable bytes, but counts inside the body, such
// as textLength or pointCount, are the caller's to set and must agree with what is passed as
// variable.
template <class Body> void Append(CMemFile& file, uint32_t kind, Body body, std::string_view variable = {}) {
    body.start.header.kind = kind;
    body.start.header.drawingBit = 1;
    body.start.header.state = StateSelected;
    body.start.header.length = static_cast<uint32_t>(sizeof(Body) + variable.size());
    file.Write(&body, sizeof(body));
    if (!variable.empty()) {
        file.Write(variable.data(), static_cast<UINT>(variable.size()));
    }
}

FontBlock Font(uint32_t size) {
    // Zeroed first, so the fields and face bytes not set below are written to the stream as zeros
    // rather than leftovers.
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = size;
    font.angle = 150;
    return font;
}

// Nine kinds in turn; three of them (text, annotation line, numbered point) carry text.
std::unique_ptr<CMemFile> SelectionOf(int count) {
    auto file = std::make_unique<CMemFile>(1 << 16);
    auto head = std::make_unique<DrawingSetBlock>();
    head->magic = StoreMagic;
    head->formatWord = StoreFormat;
    head->drawingCount = 1;
    // The one drawing has bit 1 as its own bit and in its visibility mask, matching the drawingBit
    // of 1 that Append gives every record.
    head->drawings[0].ownBit = 1;
    head->drawings[0].visibilityMask = 1;
    file->Write(head.get(), sizeof(*head));
    // Offsets from an element's own position; case 3 shifts them by x and y, and its label anchor
    // falls on the last one, (60, 20).
    const std::vector<tagPOINTF> leader{{0, 0}, {30, 20}, {60, 20}};
    for (int i = 0; i < count; ++i) {
        // Spreads the elements without a random generator, so every run draws the same picture. x
        // stays within 20 to 1119 and y within 20 to 819; element 30, for example, gets 1110 %
        // 1100 + 20 = 30 and 1590 % 800 + 20 = 810.
        const float x = static_cast<float>((i * 37) % 1100 + 20), y = static_cast<float>((i * 53) % 800 + 20);
        switch (i % 9) {
        case 0: {
            LineRecord r{};
            r.from = {x, y};
            r.to = {x + 60, y + 25};
            Append(*file, ElementLine, r);
            break;
        }
        case 1: {
            TextRecord r{};
            r.font = Font(120);
            // Texts come at i = 1, 10, 19 and so on, nine apart, so the parity alternates and
            // every other text is flipped: 1 is, 10 is not.
            r.flip = i % 2 == 0 ? FlipNone : FlipHorizontal;
            r.anchor = {x, y};
            // The length of the string below without its terminator, which the string_view does
            // not pass on either; the two must change together.
            r.textLength = 11;
            Append(*file, ElementText, r, "Valve DN 50");
            break;
        }
        case 2: {
            CircleRecord r{};
            r.centre = {x, y};
            r.rim = {x + 20, y};
            Append(*file, ElementCircle, r);
            break;
        }
        case 3: {
            AnnotationRecord r{};
            r.font = Font(100);
            r.pointCount = static_cast<uint32_t>(leader.size());
            r.displayNumber = static_cast<uint32_t>(i);
            r.labelAnchor = {x + 60, y + 20};
            std::strcpy(r.label, "A-$");
            std::vector<tagPOINTF> points;
            for (tagPOINTF p : leader) {
                points.push_back({p.x + x, p.y + y});
            }
            // The view only borrows the vector's bytes, which is enough because Append writes them
            // before it returns. Each point is two floats, hence 8 bytes, and three points give
            // 24.
            Append(*file, ElementAnnotation, r,
                   std::string_view(reinterpret_cast<const char*>(points.data()), points.size() * 8));
            break;
        }
        case 4: {
            RectangleRecord r{};
            r.corners[0] = {x, y};
            r.corners[1] = {x, y + 40};
            r.corners[2] = {x + 70, y + 40};
            r.corners[3] = {x + 70, y};
            Append(*file, ElementRectangle, r);
            break;
        }
        case 5: {
            NumberedPointRecord r{};
            r.font = Font(90);
            r.point = {x, y};
            r.displayNumber = static_cast<uint32_t>(i);
            // This label lies inside the fixed record, so unlike a text the point has no variable
            // part.
            std::strcpy(r.label, "P$");
            Append(*file, ElementNumberedPoint, r);
            break;
        }
        case 6: {
            std::vector<tagPOINTF> points;
            for (int k = 0; k < 10; ++k) {
                // A zigzag: y rises by 0, 5, 10 and starts again, while x advances 6 a point, so
                // ten points span 54.
                points.push_back({x + 6.0f * k, y + static_cast<float>((k % 3) * 5)});
            }
            PointListRecord r{};
            r.pointCount = static_cast<uint32_t>(points.size());
            Append(*file, ElementFreehand, r,
                   std::string_view(reinterpret_cast<const char*>(points.data()), points.size() * 8));
            break;
        }
        case 7: {
            ThreePointRecord r{};
            r.points[0] = {x, y};
            r.points[1] = {x + 25, y - 20};
            r.points[2] = {x + 50, y};
            Append(*file, ElementArc, r);
            break;
        }
        default: {
            BezierRecord r{};
            r.points[0] = {x, y};
            r.points[1] = {x + 20, y - 30};
            r.points[2] = {x + 40, y + 30};
            r.points[3] = {x + 60, y};
            Append(*file, ElementBezier, r);
            break;
        }
        }
    }
    const EndRecord end;
    file->Write(&end, sizeof(end));
    return file;
}

// state.range(0): element count, (1): tool code, (2): zoom.
void DrawTransformPreviewOfSelection(benchmark::State& state) {
    // Built once outside the loop, so only the drawing is timed.
    auto store = SelectionOf(static_cast<int>(state.range(0)));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    // A new memory DC holds a bitmap of a single pixel; without one of real size selected, nearly
    // all drawing would be clipped away and the timing would mean little.
    bitmap.CreateBitmap(1600, 1200, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    CPen pen(PS_SOLID, 1, RGB(200, 200, 200));
    dc.SelectObject(&pen);
    // With XOR, drawing the same figure a second time restores the pixels, so erasing and drawing
    // are the same call. One iteration is one such call, and a mouse move costs about two.
    dc.SetROP2(R2_XORPEN);
    // No fill, so closed shapes such as rectangles and circles are drawn as outlines only.
    dc.SelectStockObject(NULL_BRUSH);
    ToolState tool;
    tool.toolCode = static_cast<uint8_t>(state.range(1));
    // The point already taken when either tool code is active. The first coordinates passed below
    // differ from it by 30.5 and 52.25, so the two do not coincide.
    tool.points[0] = {400, 300};
    const double zoom = static_cast<double>(state.range(2));
    for (auto _ : state) {
        DrawTransformPreview(store.get(), 430.5f, 352.25f, -20, -10, zoom, kScreen, &dc, &tool);
    }
    // Counts elements rather than calls, so the reported rates for 1000 and 10000 elements can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The product gives 2 * 2 * 2 = 8 runs. The order of the lists must match the range indexes read
// above: element count, tool code, zoom.
BENCHMARK(DrawTransformPreviewOfSelection)
    ->ArgNames({"elements", "code", "zoom"})
    ->ArgsProduct({{1000, 10000}, {ToolMoveBaseTaken, ToolRotateCentreTaken}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace
