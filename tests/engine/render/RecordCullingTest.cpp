// A paint clipped to a strip leaves out the records that cannot reach it, through the store's bounds
// index and the test of each record: its pixels must be those of the full walk under the same clip,
// for drawings of every kind, thick and dashed pens, fills, turned texts and selections, at the zooms
// a user works at, and still after the store is edited.

#include "engine/render/RecordCulling.h"
#include "engine/interact/RandomElements.h"
#include "engine/render/BoundsIndex.h"
#include "support/RenderedStream.h"
#include "support/StreamBuilder.h"

#include "engine/store/RecordWalker.h"

#include "platform/base/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <tuple>

namespace {

// Turns a seed into a stream of records. The records' own fields are drawn from one generator, so
// the order of the draws is part of the result: a draw added or moved changes the drawings that
// follow it for every seed.
class RandomDrawing {
public:
    explicit RandomDrawing(unsigned seed) : rng_(seed) {}

    // Moves the generator on, so a second call on the same object would give another drawing. The
    // tests make a new object for each seed.
    StreamBuilder Build() {
        StreamBuilder builder(ExampleHead());
        // One of every kind where the sample puts it, random ones of every kind and turned texts
        // among them, the culled kinds spread over and off the page.
        for (uint32_t kind = ElementLine; kind <= ElementPartFigure; ++kind) {
            builder.Add(SampleRecord(kind, State()));
        }
        RandomElements others(rng_(), 360.0f);
        std::vector<tagPOINTF> keyPoints;
        for (int i = 0; i < 80; ++i) {
            // Of the seven values, 5 and 6 add a finished record and go straight on to the next
            // round. 0 to 3 are the shapes below, and 4 reaches the default case as a point.
            const unsigned pick = rng_() % 7;
            switch (pick) {
            case 5:
                builder.Add(others.Element(&keyPoints));
                continue;
            case 6:
                builder.Add(TurnedText(others, rng_));
                continue;
            default:
                break;
            }
            switch (pick) {
            case 0: {
                LineRecord r{};
                r.pen = Pen();
                r.from = Point();
                // Either span may be negative, so lines run in every direction and may leave the
                // page: from x 350 a span of 59 ends at 409, past a width of 360.
                r.to = {r.from.x + Span(), r.from.y + Span()};
                builder.Add(RecordBytes(ElementLine, r, {}, State()));
                break;
            }
            case 1: {
                CircleRecord r{};
                r.pen = Pen();
                r.fill = Fill();
                r.centre = Point();
                // The rim lies level with the centre, at most 30 away and on either side. A span
                // of 0 gives a circle of no radius, which has to be culled and drawn alike too.
                r.rim = {r.centre.x + Span() / 2, r.centre.y};
                builder.Add(RecordBytes(ElementCircle, r, {}, State()));
                break;
            }
            case 2: {
                RectangleRecord r{};
                r.pen = Pen();
                r.fill = Fill();
                const tagPOINTF a = Point();
                // A negative width or height turns the corners round: from (100, 100) with a width
                // of -20 the last two corners lie at x 80, so corner 0 is not always the top left
                // one.
                const float w = Span(), h = Span();
                r.corners[0] = a;
                r.corners[1] = {a.x, a.y + h};
                r.corners[2] = {a.x + w, a.y + h};
                r.corners[3] = {a.x + w, a.y};
                if (rng_() % 3 == 0) {
                    // At most one corner gets a radius, 0 to 19; the others keep the zero of the
                    // initialiser. The right side of an assignment is evaluated first since C++17,
                    // so the radius is drawn before the corner.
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
                    // The other three points stay within 60 of the first along each axis, so the
                    // curve is local and a strip can miss it.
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
    // Whole coordinates from 0 to 359 and 0 to 259, which fill a page of 360 by 260 at zoom 1. At
    // zoom 3 a point at x 200 lands on 600, so many records then lie off the page. Braces evaluate
    // left to right, so x is drawn before y.
    tagPOINTF Point() { return {float(rng_() % 360), float(rng_() % 260)}; }
    // Gives -60 to 59. The cast comes before the subtraction because the generator's numbers are
    // unsigned: 10 - 60 would otherwise wrap round to a huge value.
    float Span() { return float(int(rng_() % 120) - 60); }
    PenStyle Pen() { return {uint8_t(rng_() % 6), uint8_t(rng_() % 16)}; }
    FillStyle Fill() { return {uint8_t(rng_() % 8), uint8_t(rng_() % 16)}; }
    uint8_t State() { return rng_() % 4 == 0 ? StateSelected : StateNormal; }
    std::mt19937 rng_;
};

} // namespace

// The whole page holds every record with room to spare, so that its paint leaves nothing out.
struct FullWalk {
    // The switch is not tied to a page or store, so it holds for every draw made while the object
    // lives. Keep the object in a block around the reference draw alone.
    FullWalk() { UseRecordCulling(false); }
    // Turns culling on whatever it was before. With two of these nested, the end of the inner one
    // would already end the full walk of the outer one.
    ~FullWalk() { UseRecordCulling(true); }
};

namespace {

// Counts the strip's pixels that differ between two pages, and those the reference drew.
std::pair<int, int> StripDifference(const RenderPage& page, const RenderPage& reference, const RECT& strip) {
    // The strip's right and bottom are left out, as in any RECT, which matches the pixels a clip
    // to the same rectangle lets through. Both pages must cover the strip.
    int differ = 0, drawn = 0;
    for (int y = strip.top; y < strip.bottom; ++y) {
        for (int x = strip.left; x < strip.right; ++x) {
            differ += page.At(x, y) != reference.At(x, y);
            drawn += reference.At(x, y) != reference.Background();
        }
    }
    return {differ, drawn};
}

} // namespace

TEST(RecordCulling, AStripPaintsThePixelsOfTheFullWalkAtEveryZoom) {
    constexpr int kWidth = 360, kHeight = 260;
    const RECT strips[] = {{0, 117, kWidth, 131}, {203, 0, 211, kHeight}, {40, 40, 41, 250}, {0, 0, kWidth, kHeight}};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const StreamBuilder builder = RandomDrawing(seed).Build();
        // The number of selected elements that Draw is told, not a count of the records marked
        // selected: seed 3 gives 0, seed 1 gives 1 and seed 2 gives 5, so that none, one and
        // several are all tried.
        const uint64_t selected = seed % 3 == 0 ? 0 : seed % 3 == 1 ? 1 : 5;
        for (double zoom : {1.0, 3.0, 6.1}) {
            // The page painted whole, as a full repaint paints it: a strip shows what it shows.
            auto store = builder.File();
            RenderPage page(kWidth, kHeight, seed % 2 == 0);
            page.Draw(*store, zoom, selected);
            for (const RECT& strip : strips) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " zoom " << zoom << " strip " << strip.left
                                                << ", " << strip.top);
                auto store = builder.File();
                // Both pages take the same background choice as the whole page above; otherwise
                // every pixel left blank would count as a difference.
                RenderPage culled(kWidth, kHeight, seed % 2 == 0), full(kWidth, kHeight, seed % 2 == 0);
                for (RenderPage* page : {&culled, &full}) {
                    // The clip has to be set before Draw, since it limits only what is drawn
                    // afterwards.
                    page->dc.IntersectClipRect(&strip);
                }
                culled.Draw(*store, zoom, selected);
                {
                    // Lives to the end of this block, so culling is on again before the next
                    // strip's culled page is drawn.
                    FullWalk reference;
                    full.Draw(*store, zoom, selected);
                }
                const auto [differ, drawn] = StripDifference(culled, full, strip);
                EXPECT_EQ(differ, 0) << drawn << " pixels drawn";
                // The two clipped pages could agree and both be wrong at the strip's edge. Only
                // the page drawn without a clip shows whether clipping itself changed a pixel.
                EXPECT_EQ(StripDifference(culled, page, strip).first, 0) << "against the whole page";
            }
        }
    }
}

// Circles and rectangles across the edges of a scroll's strip, of every fill pattern and pen the
// records take (thin, thick, the halo of a multi-selection), with radii from under a pixel to far
// beyond the page: the strip shows the pixels of the whole page at every zoom.
TEST(RecordCulling, FillsAndWidePensAcrossAStripEdgeShowTheWholePagesPixels) {
    constexpr int kWidth = 360, kHeight = 260;
    const RECT strip{0, 117, kWidth, 131};
    for (double zoom : {1.0, 3.0, 6.1}) {
        // A new stream for each zoom, because the positions below are worked out in page pixels
        // and divided by the zoom. The shapes thus keep their places relative to the strip's
        // edges.
        StreamBuilder builder(ExampleHead());
        int n = 0;
        for (uint8_t pattern = 0; pattern <= 7; ++pattern) {
            for (double radius : {0.4, 2.3, 9.0, 26.0, 170.0, 2600.0}) {
                for (double edge : {double(strip.top), double(strip.bottom)}) {
                    // Distances of the centre from the edge, in radii. The outer two put the
                    // outline just past the edge, the inner two across it. With radius 26, zoom 3
                    // and the edge at 117, -1.04 puts the centre at 35.88 and the circle's lowest
                    // point at 113.88, about 3 pixels short.
                    for (double offset : {-1.04, -0.45, 0.3, 1.02}) {
                        ++n;
                        // Every fifth shape is selected while the pen style repeats every six. As
                        // 5 and 6 share no factor, each style comes up both selected and not.
                        const uint8_t state = n % 5 == 0 ? StateSelected : StateNormal;
                        const PenStyle pen{uint8_t(n % 6), uint8_t(n % 16)};
                        // The remainder is taken of 37 * n before 20 is added, so the pixel column
                        // lies between 20 and 339: n = 9 gives 333 % 320 + 20 = 33.
                        const float x = float((20 + 37 * n % 320) / zoom);
                        const float y = float((edge + offset * radius * zoom) / zoom);
                        CircleRecord circle{};
                        circle.pen = pen;
                        circle.fill = {pattern, uint8_t(n % 16)};
                        circle.centre = {x, y};
                        circle.rim = {x + float(radius), y};
                        builder.Add(RecordBytes(ElementCircle, circle, {}, state));
                        RectangleRecord box{};
                        box.pen = pen;
                        box.fill = circle.fill;
                        const float w = float(radius * 1.7), h = float(radius * 2.0);
                        // Starting one radius above the centre and two radii high, the box covers
                        // the same rows as the circle and so meets the strip's edge at the same
                        // offsets.
                        const float top = y - float(radius);
                        box.corners[0] = {x, top};
                        box.corners[1] = {x, top + h};
                        box.corners[2] = {x + w, top + h};
                        box.corners[3] = {x + w, top};
                        builder.Add(RecordBytes(ElementRectangle, box, {}, state));
                    }
                }
            }
        }
        // The same records are drawn with both counts, so only the look of the selected ones
        // changes between the two rounds.
        for (uint64_t selected : {uint64_t{1}, uint64_t{5}}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " selected " << selected);
            auto store = builder.File();
            RenderPage page(kWidth, kHeight, false), shown(kWidth, kHeight, false);
            page.Draw(*store, zoom, selected);
            shown.dc.IntersectClipRect(&strip);
            shown.Draw(*store, zoom, selected);
            const auto [differ, drawn] = StripDifference(shown, page, strip);
            EXPECT_EQ(differ, 0) << drawn << " pixels drawn";
            // Two blank strips would also show no difference. More than half of the strip's 360 *
            // 14 = 5040 pixels must therefore be drawn.
            EXPECT_GT(drawn, kWidth * (strip.bottom - strip.top) / 2);
        }
    }
}

namespace {

// Boxes in the order the index visits them. No finite side lies beyond an infinite one, so the
// area rules nothing out and two indexes can be compared in full.
std::vector<RecordBox> EveryBox(const BoundsIndex& index) {
    std::vector<RecordBox> boxes;
    const double inf = HUGE_VAL;
    index.ForEachMeeting(1.0, {-inf, -inf, inf, inf}, [&](const RecordBox& box) {
        boxes.push_back(box);
        return true;
    });
    return boxes;
}

// Where the walk of the store ends (its EndRecord, or the end of what it holds).
LONGLONG EndOfRecords(CFile& store) {
    RecordWalker walker(store);
    // Next does all the work. Any step other than a record ends the loop, and the position is read
    // after that step, so it is where the walk stopped and not where the last record starts.
    while (walker.Next() == WalkStep::Record) {
    }
    return static_cast<LONGLONG>(walker.Position());
}

// Writes over the old end record, if there is one, and puts a new one behind the added record, so
// the store ends properly again and a further call finds the right place.
void Append(CMemFile& store, const Bytes& record) {
    store.Seek(EndOfRecords(store), CFile::begin);
    store.Write(record.data(), static_cast<UINT>(record.size()));
    const Bytes end = EndRecordBytes();
    store.Write(end.data(), static_cast<UINT>(end.size()));
}

// The header of the n-th record, rewritten by `edit`.
void EditRecord(CMemFile& store, int n, const std::function<void(Bytes&)>& edit) {
    RecordWalker walker(store);
    for (int i = 0; i <= n; ++i) {
        // A failed assertion leaves only this function, before anything is written. The calling
        // test records the failure and goes on.
        ASSERT_EQ(walker.Next(), WalkStep::Record);
    }
    // Only a copy of the record's fixed part is handed out, and it is written back to the same
    // place. An edit must keep its size: a longer one would run over the bytes that follow.
    Bytes fixed(walker.Fixed(), walker.Fixed() + walker.FixedSize());
    edit(fixed);
    store.Seek(static_cast<LONGLONG>(walker.Position()), CFile::begin);
    store.Write(fixed.data(), static_cast<UINT>(fixed.size()));
}

} // namespace

// Between paints the store changes the ways a user changes it; the index brought up to date must be
// the one made afresh, and the strip's pixels those of the full walk.
TEST(RecordCulling, AnEditedStoreIsIndexedAndPaintedAsAfresh) {
    // The edits build on each other: each seed has one store that goes through all of them in this
    // order. The last edit needs a record at index 20, which the cut to forty records before it
    // leaves in place.
    constexpr int kWidth = 360, kHeight = 260;
    const RECT strip{0, 100, kWidth, 160};
    struct Edit {
        const char* what;
        std::function<void(CMemFile&)> change;
    } edits[] = {
        {"a line added",
         [](CMemFile& s) {
             // Lies wholly inside the strip at zoom 1, in rows 110 to 150. At zoom 3 it covers
             // rows 330 to 450 and must be left out without a trace.
             Append(s, LineBytes({5, 110}, {300, 150}, StateSelected));
         }},
        {"the last one deselected, a circle added",
         [](CMemFile& s) {
             RecordWalker walker(s);
             ULONGLONG last = 0;
             while (walker.Next() == WalkStep::Record) {
                 last = walker.Position();
             }
             // A single byte is overwritten in place here. The record is the line added by the
             // edit before, which was the last one in the store.
             s.Seek(static_cast<LONGLONG>(last) + offsetof(ElementHeader, state), CFile::begin);
             const uint8_t normal = StateNormal;
             s.Write(&normal, 1);
             CircleRecord r{};
             r.fill = {0, 3};
             // The radius of 30 makes the circle span rows 100 to 160 at zoom 1, exactly the
             // strip's edges.
             r.centre = {200, 130};
             r.rim = {230, 130};
             Append(s, RecordBytes(ElementCircle, r, {}, StateSelected));
         }},
        {"a line in the middle moved into the strip",
         [](CMemFile& s) {
             EditRecord(s, 30, [](Bytes& fixed) {
                 // Which kind stands at this index depends on the seed. If it is not a line, the
                 // bytes go back unchanged and the index must cope with an edit that altered
                 // nothing.
                 if (ReadAt<uint32_t>(fixed, 0) == ElementLine) {
                     WriteAt(fixed, offsetof(LineRecord, from), tagPOINTF{10, 120});
                     WriteAt(fixed, offsetof(LineRecord, to), tagPOINTF{350, 140});
                 }
             });
         }},
        {"the first one deleted",
         [](CMemFile& s) {
             // Only the state changes. The record keeps its bytes and its length, so the ones
             // behind it stay where they are.
             EditRecord(s, 0, [](Bytes& fixed) { fixed[offsetof(ElementHeader, state)] = StateDeleted; });
         }},
        {"cut behind the fortieth record",
         [](CMemFile& s) {
             RecordWalker walker(s);
             for (int i = 0; i < 40; ++i) {
                 walker.Next();
             }
             // Drops the end record along with the later records, so the walk now has to stop at
             // the end of the file itself.
             s.SetLength(walker.EndPosition());
         }},
        {"a length past the end",
         [](CMemFile& s) {
             EditRecord(s, 20, [](Bytes& fixed) {
                 // Claims 1,073,741,824 bytes, far more than the store holds. This runs last
                 // because it damages the store for whatever would follow.
                 WriteAt<uint32_t>(fixed, offsetof(ElementHeader, length), 1u << 30);
             });
         }},
    };
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const auto store = RandomDrawing(seed).Build().File();
        for (const Edit& edit : edits) {
            for (double zoom : {1.0, 3.0}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << edit.what << ", zoom " << zoom);
                // This page is never compared. It is painted so that the store has been drawn with
                // culling before the edit; otherwise the index asked for below might have nothing
                // old to bring up to date.
                RenderPage before(kWidth, kHeight, false);
                before.dc.IntersectClipRect(&strip);
                before.Draw(*store, zoom, 1);
            }
            edit.change(*store);
            const auto updated = BoundsIndexFor(store.get());
            ASSERT_NE(updated, nullptr);
            BoundsIndex afresh;
            // A new index has nothing to build on, so this update has to take in the whole store
            // and serves as the reference.
            afresh.Update(*store, 0);
            const std::vector<RecordBox> got = EveryBox(*updated), want = EveryBox(afresh);
            // Must stop the test on a mismatch, as the loop below uses one index for both lists.
            ASSERT_EQ(got.size(), want.size());
            EXPECT_EQ(updated->End(), afresh.End());
            for (size_t i = 0; i < got.size(); ++i) {
                const auto fields = [](const RecordBox& b) {
                    return std::make_tuple(b.position, b.length, b.ordinal, b.left, b.top, b.right, b.bottom,
                                           b.pad);
                };
                EXPECT_EQ(fields(got[i]), fields(want[i])) << "record " << i;
            }
            for (double zoom : {1.0, 3.0}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << edit.what << ", zoom " << zoom);
                RenderPage culled(kWidth, kHeight, false), full(kWidth, kHeight, false);
                for (RenderPage* page : {&culled, &full}) {
                    page->dc.IntersectClipRect(&strip);
                }
                // Drawn with the index as updated after the edit, before the full walk of the same
                // store.
                culled.Draw(*store, zoom, 1);
                {
                    FullWalk reference;
                    full.Draw(*store, zoom, 1);
                }
                int differ = 0;
                for (int y = strip.top; y < strip.bottom; ++y) {
                    for (int x = strip.left; x < strip.right; ++x) {
                        differ += culled.At(x, y) != full.At(x, y);
                    }
                }
                EXPECT_EQ(differ, 0);
            }
        }
    }
}

// The index passes over a record only when its box at the zoom misses the area: records whose box
// ends just at, just inside or just outside an area's side, at zooms and sides that are not whole,
// are visited whenever their zoomed box meets the area (a point's pad included).
TEST(RecordCulling, TheIndexVisitsEveryRecordWhoseZoomedBoxMeetsTheArea) {
    const DeviceBox areas[] = {{0, 117, 360, 131}, {203.5, -40, 211.25, 2.6e3}, {-1e4, 1e4 - 0.5, 1e4, 1e4 + 11}};
    for (double zoom : {0.37, 1.0, 3.0, 6.1}) {
        for (const DeviceBox& area : areas) {
            StreamBuilder builder(ExampleHead());
            std::vector<std::pair<tagPOINTF, tagPOINTF>> lines;
            std::vector<tagPOINTF> points;
            // Each side of the area, approached from both sides in steps finer than a pixel.
            for (double nudge = -2.5; nudge <= 2.5; nudge += 0.125) {
                // The nudge is in page pixels and is divided by the zoom together with the side,
                // so the steps are equally fine on the page at every zoom. 0.125 is exact in
                // binary, so the loop takes 41 steps and includes both 0 and 2.5.
                const double x0 = (area.left + nudge) / zoom, x1 = (area.right + nudge) / zoom;
                const double y0 = (area.top + nudge) / zoom, y1 = (area.bottom + nudge) / zoom;
                const double midX = (area.left + area.right) / 2 / zoom, midY = (area.top + area.bottom) / 2 / zoom;
                // One line for each side, 30 long before zooming, reaching the side from outside
                // and centred on the area the other way. With the left side at 0 and zoom 1, a
                // nudge of -0.125 ends the line just short of the area and 0 makes it touch.
                for (auto [a, b] : {std::pair{tagPOINTF{float(x0 - 30), float(midY)}, tagPOINTF{float(x0), float(midY)}},
                                    std::pair{tagPOINTF{float(x1), float(midY)}, tagPOINTF{float(x1 + 30), float(midY)}},
                                    std::pair{tagPOINTF{float(midX), float(y0 - 30)}, tagPOINTF{float(midX), float(y0)}},
                                    std::pair{tagPOINTF{float(midX), float(y1)}, tagPOINTF{float(midX), float(y1 + 30)}}}) {
                    // Kept in the order they are added, because the walk below matches records to
                    // this list by counting.
                    lines.emplace_back(a, b);
                    builder.Add(LineBytes(a, b));
                }
                PointRecord r{};
                // Five page pixels to the left of the nudged side, so that the point reaches it
                // only through its pad of 5.
                r.point = {float(x0 - 5 / zoom), float(midY)};
                points.push_back(r.point);
                builder.Add(RecordBytes(ElementPoint, r));
            }
            auto store = builder.File();
            BoundsIndex index;
            index.Update(*store, 0);
            std::vector<uint32_t> visited;
            index.ForEachMeeting(zoom, area, [&](const RecordBox& box) {
                visited.push_back(box.ordinal);
                return true;
            });
            // The rule the index is held to, written out independently of it. Touching counts as
            // meeting, and the pad is added after zooming: at zoom 3 a right end of -1 gives -3
            // and misses an area starting at 0, but with a pad of 5 it gives 2 and meets it.
            auto meets = [&](double left, double top, double right, double bottom, double pad) {
                return !(right * zoom + pad < area.left || left * zoom - pad > area.right ||
                         bottom * zoom + pad < area.top || top * zoom - pad > area.bottom);
            };
            uint32_t ordinal = 0, wanted = 0;
            size_t line = 0, point = 0;
            RecordWalker walker(*store);
            while (walker.Next() == WalkStep::Record) {
                bool want = false;
                if (walker.Kind() == ElementLine) {
                    const auto& [a, b] = lines[line++];
                    want = meets(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), 0);
                } else {
                    const tagPOINTF p = points[point++];
                    // A point's box takes in both its exact place and the one cut to whole
                    // numbers: -4.5 gives a box from -4.5 to -4. The type is named because the two
                    // arguments differ in type.
                    want = meets(std::min<double>(p.x, TruncateToInt(p.x)), std::min<double>(p.y, TruncateToInt(p.y)),
                                 std::max<double>(p.x, TruncateToInt(p.x)), std::max<double>(p.y, TruncateToInt(p.y)),
                                 5.0);
                }
                ordinal = walker.Ordinal();
                if (want) {
                    ++wanted;
                    // Checked in one direction only. The index may visit a record that misses the
                    // area, but leaving out one that meets it would lose pixels.
                    EXPECT_NE(std::find(visited.begin(), visited.end(), ordinal), visited.end())
                        << "zoom " << zoom << " area " << area.left << ", " << area.top << " record " << ordinal;
                }
            }
            // Without enough records that meet the area, the check above would prove little.
            EXPECT_GT(wanted, 20u);
            // An index that visited every record would pass the check above as well, so it must
            // also leave some out.
            EXPECT_LT(visited.size(), size_t(ordinal + 1)) << "the index rules something out";
        }
    }
}
