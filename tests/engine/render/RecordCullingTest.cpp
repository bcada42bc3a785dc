// A paint clipped to a strip leaves out the records that cannot reach it: its pixels must be those
// of the full walk under the same clip, for drawings of every kind, thick and dashed pens,
// fills and selections, at the zooms a user works at.

#include "engine/render/RecordCulling.h"
#include "support/RenderedStream.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class RandomDrawing {
public:
    explicit RandomDrawing(unsigned seed) : rng_(seed) {}

    StreamBuilder Build() {
        StreamBuilder builder(ExampleHead());
        // One of every kind where the sample puts it, the culled kinds spread over and off the page.
        for (uint32_t kind = ElementLine; kind <= ElementPartFigure; ++kind) {
            if (getenv("NOSAMPLE") == nullptr) builder.Add(SampleRecord(kind, State()));
        }
        for (int i = 0; i < 80; ++i) {
            const unsigned pick = rng_() % 5;
            if (getenv("KIND") && pick != unsigned(atoi(getenv("KIND")))) continue;
            switch (pick) {
            case 0: {
                LineRecord r{};
                r.pen = Pen();
                r.from = Point();
                r.to = {r.from.x + Span(), r.from.y + Span()};
                builder.Add(RecordBytes(ElementLine, r, {}, State()));
                break;
            }
            case 1: {
                CircleRecord r{};
                r.pen = Pen();
                r.fill = Fill();
                r.centre = Point();
                r.rim = {r.centre.x + Span() / 2, r.centre.y};
                builder.Add(RecordBytes(ElementCircle, r, {}, State()));
                break;
            }
            case 2: {
                RectangleRecord r{};
                r.pen = Pen();
                r.fill = Fill();
                const tagPOINTF a = Point();
                const float w = Span(), h = Span();
                r.corners[0] = a;
                r.corners[1] = {a.x, a.y + h};
                r.corners[2] = {a.x + w, a.y + h};
                r.corners[3] = {a.x + w, a.y};
                if (rng_() % 3 == 0) {
                    r.radii[rng_() % 4] = float(rng_() % 20);
                }
                builder.Add(RecordBytes(ElementRectangle, r, {}, State()));
                break;
            }
            case 3: {
                BezierRecord r{};
                r.pen = Pen();
                r.points[0] = Point();
                for (int k = 1; k < 4; ++k) {
                    r.points[k] = {r.points[0].x + Span(), r.points[0].y + Span()};
                }
                builder.Add(RecordBytes(ElementBezier, r, {}, State()));
                break;
            }
            default: {
                PointRecord r{};
                r.pen = Pen();
                r.point = Point();
                builder.Add(RecordBytes(ElementPoint, r, {}, State()));
                break;
            }
            }
        }
        return builder;
    }

private:
    tagPOINTF Point() { return {float(rng_() % 360), float(rng_() % 260)}; }
    float Span() { return float(int(rng_() % 120) - 60); }
    PenStyle Pen() { return {uint8_t(rng_() % 6), uint8_t(rng_() % 16)}; }
    FillStyle Fill() { return {uint8_t(rng_() % 8), uint8_t(rng_() % 16)}; }
    uint8_t State() { return rng_() % 4 == 0 ? StateSelected : StateNormal; }
    std::mt19937 rng_;
};

} // namespace

// The whole page holds every record with room to spare, so that its paint leaves nothing out.
struct FullWalk {
    FullWalk() { UseRecordCulling(false); }
    ~FullWalk() { UseRecordCulling(true); }
};

TEST(RecordCulling, AStripPaintsThePixelsOfTheFullWalkAtEveryZoom) {
    constexpr int kWidth = 360, kHeight = 260;
    const RECT strips[] = {{0, 117, kWidth, 131}, {203, 0, 211, kHeight}, {40, 40, 41, 250}, {0, 0, kWidth, kHeight}};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const StreamBuilder builder = RandomDrawing(seed).Build();
        const uint64_t selected = seed % 3 == 0 ? 0 : seed % 3 == 1 ? 1 : 5;
        for (double zoom : {1.0, 3.0, 6.1}) {
            for (const RECT& strip : strips) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " zoom " << zoom << " strip " << strip.left
                                                << ", " << strip.top);
                auto store = builder.File();
                RenderPage culled(kWidth, kHeight, seed % 2 == 0), full(kWidth, kHeight, seed % 2 == 0);
                for (RenderPage* page : {&culled, &full}) {
                    page->dc.IntersectClipRect(&strip);
                }
                culled.Draw(*store, zoom, selected);
                {
                    FullWalk reference;
                    full.Draw(*store, zoom, selected);
                }
                int differ = 0, drawn = 0;
                for (int y = strip.top; y < strip.bottom; ++y) {
                    for (int x = strip.left; x < strip.right; ++x) {
                        differ += culled.At(x, y) != full.At(x, y);
                        drawn += full.At(x, y) != full.Background();
                    }
                }
                EXPECT_EQ(differ, 0) << drawn << " pixels drawn";
            }
        }
    }
}
