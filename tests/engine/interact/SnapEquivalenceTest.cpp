// The search with its shortcuts (no copy scaling at zoom 1, line steps and shapes out of reach left
// out, records out of reach of the cursor left unexamined) against the literal one (copy, scale every record,
// walk every step) on random drawings.

#include "RandomElements.h"

#include "engine/interact/SnapIndex.h"
#include "engine/interact/SnapShortcuts.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/RecordWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct ShortcutsOff {
    ShortcutsOff() { SetSnapShortcuts(false); }
    ~ShortcutsOff() { SetSnapShortcuts(true); }
};

struct IndexAtAnyLength {
    IndexAtAnyLength() { SetSnapIndexAtAnyLength(true); }
    ~IndexAtAnyLength() { SetSnapIndexAtAnyLength(false); }
};

void ExpectSameSnapFields(const ToolState& fast, const ToolState& plain, const std::string& where) {
    EXPECT_EQ(fast.snapKind, plain.snapKind) << where;
    EXPECT_EQ(fast.snapPoint.x, plain.snapPoint.x) << where;
    EXPECT_EQ(fast.snapPoint.y, plain.snapPoint.y) << where;
    EXPECT_EQ(fast.snapElementKind, plain.snapElementKind) << where;
    EXPECT_EQ(fast.snapHandle, plain.snapHandle) << where;
    EXPECT_EQ(fast.snapRecordPos, plain.snapRecordPos) << where;
    EXPECT_EQ(fast.snapRecordLength, plain.snapRecordLength) << where;
    EXPECT_EQ(fast.snapTolerance, plain.snapTolerance) << where;
    EXPECT_EQ(fast.snapStatus, plain.snapStatus) << where;
    EXPECT_EQ(fast.candidateCount[0], plain.candidateCount[0]) << where;
    EXPECT_EQ(fast.candidateCount[1], plain.candidateCount[1]) << where;
    EXPECT_EQ(fast.points[6].x, plain.points[6].x) << where;
    EXPECT_EQ(fast.points[6].y, plain.points[6].y) << where;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fast.alignMin[i], plain.alignMin[i]) << where << " alignMin " << i;
    }
}

// One search from `start` with and without the shortcuts; every field must agree. The literal
// answer is returned.
ToolStateFields SnapBothWays(const ToolStateFields& start, tagPOINTF cursor, double zoom, CFile* store,
                             CDC* dc, const std::string& where) {
    // The drawings here are short, so the program walks them with the shortcuts; the index is made
    // for them too, as it is for long ones.
    ToolState walked;
    static_cast<ToolStateFields&>(walked) = start;
    UpdateSnapPoint(cursor.x, cursor.y, zoom, Scale96, Scale96, store, dc, &walked);
    ToolState fast;
    static_cast<ToolStateFields&>(fast) = start;
    {
        IndexAtAnyLength indexed;
        UpdateSnapPoint(cursor.x, cursor.y, zoom, Scale96, Scale96, store, dc, &fast);
    }
    ToolState plain;
    static_cast<ToolStateFields&>(plain) = start;
    {
        ShortcutsOff off;
        UpdateSnapPoint(cursor.x, cursor.y, zoom, Scale96, Scale96, store, dc, &plain);
    }
    ExpectSameSnapFields(fast, plain, where);
    ExpectSameSnapFields(walked, plain, where + " without the index");
    return static_cast<const ToolStateFields&>(plain);
}

std::string MoveName(uint32_t seed, int move, tagPOINTF cursor, double zoom) {
    return "seed " + std::to_string(seed) + " move " + std::to_string(move) + " at " +
           std::to_string(cursor.x) + "," + std::to_string(cursor.y) + " zoom " + std::to_string(zoom);
}

TEST(SnapEquivalence, ShortcutsChangeNoSnapField) {
    const double zooms[] = {1.0, 0.5, 2.0, 3.7, 1.25};
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    int kinds[32] = {};
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        RandomElements random(seed);
        StreamBuilder stream;
        std::vector<tagPOINTF> keyPoints;
        const int count = 5 + random.Int(25);
        for (int i = 0; i < count; ++i) {
            stream.Add(random.Element(&keyPoints));
        }
        const std::unique_ptr<CMemFile> store = stream.File();
        for (int move = 0; move < 40; ++move) {
            ToolState start;
            start.snapOn = static_cast<uint8_t>(random.Int(4) != 0);
            const uint32_t tools[] = {0, ElementLine, ElementFill};
            start.armedTool = tools[random.Int(3)];
            start.actionPhase = static_cast<uint8_t>(random.Int(3) == 0 ? PhaseRunning : PhaseNone);
            start.selectedCount = static_cast<uint64_t>(random.Int(3));
            start.points[0] = keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
            const tagPOINTF target =
                keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
            const tagPOINTF cursor = random.Int(5) == 0 ? random.Point() : random.Near(target, 12.0f);
            const double zoom = zooms[random.Int(5)];

            const ToolStateFields plain =
                SnapBothWays(start, cursor, zoom, store.get(), &dc,
                             "seed " + std::to_string(seed) + " move " + std::to_string(move) + " zoom " +
                                 std::to_string(zoom));
            kinds[plain.snapKind % 32]++;
        }
    }
    // The drawings must exercise the outcomes that the shortcuts could change.
    for (uint32_t kind : {SnapNothing, SnapKeyPoint, SnapOutline, SnapInside, SnapAlignedVertical}) {
        EXPECT_GT(kinds[kind], 0) << kind;
    }
}

// Every kind of element, the texts and labels among them with tabs, empty lines and turns, the
// cursor mostly among the texts' line boxes: the shortcuts answer as the literal search does.
TEST(SnapEquivalence, TextsWithTabsEmptyLinesAndTurnsAmongEveryKindAnswerAsTheLiteralSearch) {
    const double zooms[] = {1.0, 0.5, 2.0, 1.25};
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    int kinds[32] = {};
    int textHits = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        RandomElements random(seed);
        std::mt19937 rng(seed);
        StreamBuilder stream;
        std::vector<tagPOINTF> keyPoints, anchors;
        for (int i = 0; i < ElementKindCount; ++i) {
            stream.Add(random.Element(&keyPoints));
        }
        for (int i = 0; i < 6; ++i) {
            const tagPOINTF at = random.Point();
            anchors.push_back(at);
            const uint8_t flip = static_cast<uint8_t>(rng() % 4);
            switch (rng() % 4) {
            case 0: {
                TextRecord r{};
                r.font = RandomFont(rng);
                r.flip = flip;
                r.anchor = at;
                const std::string text = RandomText(rng, 200);
                r.textLength = static_cast<uint32_t>(text.size());
                stream.Add(RecordBytes(ElementText, r, text, random.State()));
                break;
            }
            case 1: {
                AnnotationRecord r{};
                r.font = RandomFont(rng);
                r.flip = flip;
                r.labelAnchor = at;
                r.displayNumber = rng() % 1000;
                r.decimals = static_cast<uint8_t>(rng() % 3);
                const std::vector<tagPOINTF> leader{random.Near(at, 60), random.Near(at, 60)};
                r.pointCount = static_cast<uint32_t>(leader.size());
                const std::string label = RandomText(rng, sizeof r.label - 1);
                std::memcpy(r.label, label.data(), label.size());
                stream.Add(RecordBytes(ElementAnnotation, r, PointBytes(leader), random.State()));
                break;
            }
            case 2: {
                DimensionRecord r{};
                r.font = RandomFont(rng);
                r.flip = flip;
                for (tagPOINTF& p : r.points) {
                    p = random.Near(at, 50);
                }
                r.labelAnchor = at;
                const std::string label = RandomText(rng, sizeof r.label - 1);
                std::memcpy(r.label, label.data(), label.size());
                stream.Add(RecordBytes(ElementDimension, r, {}, random.State()));
                break;
            }
            default: {
                NumberedPointRecord r{};
                r.font = RandomFont(rng);
                r.flip = flip;
                r.point = at;
                r.displayNumber = rng() % 1000;
                r.decimals = static_cast<uint8_t>(rng() % 3);
                const std::string label = RandomText(rng, sizeof r.label - 1);
                std::memcpy(r.label, label.data(), label.size());
                stream.Add(RecordBytes(ElementNumberedPoint, r, {}, random.State()));
                break;
            }
            }
        }
        const std::unique_ptr<CMemFile> store = stream.File();
        for (int move = 0; move < 1000; ++move) {
            ToolState start;
            start.snapOn = static_cast<uint8_t>(random.Int(4) != 0);
            const uint32_t tools[] = {0, ElementLine, ElementFill};
            start.armedTool = tools[random.Int(3)];
            start.actionPhase = static_cast<uint8_t>(random.Int(3) == 0 ? PhaseRunning : PhaseNone);
            start.selectedCount = static_cast<uint64_t>(random.Int(3));
            start.points[0] = keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
            // Tabs and large fonts reach far to the right and below the anchor, turns anywhere.
            const int where = random.Int(4);
            const tagPOINTF cursor =
                where == 0 ? random.Point()
                : where == 1
                    ? random.Near(
                          keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))],
                          12.0f)
                    : random.Near(anchors[static_cast<size_t>(random.Int(static_cast<int>(anchors.size())))],
                                  250.0f);
            const double zoom = zooms[random.Int(4)];

            const ToolStateFields plain =
                SnapBothWays(start, cursor, zoom, store.get(), &dc, MoveName(seed, move, cursor, zoom));
            if (::testing::Test::HasFailure()) {
                return;
            }
            kinds[plain.snapKind % 32]++;
            const uint32_t hitKind = plain.snapElementKind;
            textHits += plain.snapKind == SnapInside &&
                        (hitKind == ElementText || hitKind == ElementAnnotation ||
                         hitKind == ElementDimension || hitKind == ElementNumberedPoint);
        }
    }
    for (uint32_t kind : {SnapNothing, SnapKeyPoint, SnapOutline, SnapInside, SnapAlignedVertical}) {
        EXPECT_GT(kinds[kind], 0) << kind;
    }
    EXPECT_GT(textHits, 100) << "the cursors meet the texts' line boxes";
}

// A spline built only when the cursor could reach it: curves that bulge far past their points
// (uneven chords, sharp turns, a double click) against cursors all around them, at two zooms and
// both tolerances.
TEST(SnapEquivalence, SplinesLeftUnbuiltOnlyOutOfReach) {
    const std::vector<std::vector<tagPOINTF>> curves = {
        {{100, 100}, {104, 100}, {104, 160}, {100, 160}},
        {{100, 100}, {101, 130}, {160, 131}, {160, 131}, {161, 100}},
        {{100, 100}, {160, 100}, {161, 101}, {100, 102}, {101, 160}},
        {{100, 100}, {102, 102}},
        {{100, 100}, {130, 160}, {131, 100}, {132, 160}, {190, 100}, {191, 101}},
    };
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (size_t c = 0; c < curves.size(); ++c) {
        StreamBuilder stream;
        stream.Add(PointListBytes(ElementSpline, curves[c]));
        const std::unique_ptr<CMemFile> store = stream.File();
        for (const double zoom : {1.0, 2.5}) {
            for (const uint8_t snapOn : {uint8_t(0), uint8_t(1)}) {
                for (float y = 50; y <= 210; y += 3.5f) {
                    for (float x = 50; x <= 250; x += 3.5f) {
                        ToolState start;
                        start.snapOn = snapOn;
                        SnapBothWays(start, {x, y}, zoom, store.get(), &dc,
                                     "curve " + std::to_string(c) + " at " + std::to_string(x) + "," +
                                         std::to_string(y) + " zoom " + std::to_string(zoom));
                    }
                }
            }
        }
    }
}

// Figures beyond 2^22, where the float points of a curve stray from the exact one by more than the
// bounds' slack, that cross the cursor's neighbourhood or pass just by it: the walk, the index and the
// literal search answer alike, though the first two look only at the steps that rounding leaves
// within reach. A circle of radius 3e7 is walked only over its cap of steps.
TEST(SnapEquivalence, HugeCurvesCrossingOrPassingTheCursorAnswerAsTheLiteralSearch) {
    auto onCircle = [](tagPOINTF centre, double radius, double angle) {
        return tagPOINTF{static_cast<float>(centre.x + radius * std::cos(angle)),
                         static_cast<float>(centre.y - radius * std::sin(angle))};
    };
    const tagPOINTF farLeft{200.0f - 1.0e7f, 200.0f};
    // At 1e10 the float cosine stays 1 over the first few hundred thousand steps, so the walk's points
    // stand hundreds of pixels off the exact circle there: the cursor on one of them.
    const tagPOINTF coarseCentre{-1.0e10f, 200.0f};
    const float coarseRadius = PointDistance(coarseCentre.x, coarseCentre.y, 0.0f, 200.0f);
    ArcSteps coarse;
    ASSERT_TRUE(
        coarse.Make(coarseCentre.x, coarseCentre.y, coarseRadius, 0.0f, static_cast<float>(2.0 * PI)));
    const auto coarseAngle = static_cast<float>(coarse.start + 126000 * coarse.step);
    const tagPOINTF coarsePoint{
        static_cast<float>(coarseCentre.x + double(coarseRadius) * std::cos(coarseAngle)),
        static_cast<float>(coarseCentre.y - double(coarseRadius) * std::sin(coarseAngle))};
    const tagPOINTF below{200.0f, 205.0f + 3.0e7f};
    const struct {
        const char* name;
        Bytes record;
        tagPOINTF cursor = {200.0f, 200.0f};
    } figures[] = {
        {"circle of coarse float points", CircleAt(coarseCentre, {0, 200}, FillNone), coarsePoint},
        {"circle through the cursor", CircleAt(farLeft, {200, 200}, FillNone)},
        {"filled circle through the cursor", CircleAt(farLeft, {200, 200}, FillSolid, StateSelected)},
        {"circle passing five pixels by", CircleAt(below, {200, 205}, FillNone)},
        {"filled circle passing by", CircleAt(below, {200, 205}, FillSolid)},
        {"circle far off its cap of steps", CircleAt({200.0f, 200.0f - 3.0e7f}, {200, 200}, FillSolid)},
        {"arc through the cursor",
         ThreePoints(ElementArc, onCircle(farLeft, 1.0e7, -0.001), onCircle(farLeft, 1.0e7, 0.0),
                     onCircle(farLeft, 1.0e7, 0.001))},
        {"arc ending by the cursor",
         ThreePoints(ElementArc, onCircle(farLeft, 1.0e7, 0.002), onCircle(farLeft, 1.0e7, 0.001),
                     onCircle(farLeft, 1.0e7, 0.0))},
        {"rectangle with huge corners far off",
         RectangleOf(-2.0e7f, -2.0e7f, 210, 210, FillSolid, StateNormal, {5.0e6f, 5.0e6f, 5.0e6f, 5.0e6f})},
        {"rectangle with a corner arc about the cursor",
         RectangleOf(-1.0e7f, -1.0e7f, 300, 300, FillNone, StateSelected, {100, 100, 100, 100})},
        {"filled rectangle with a corner arc about the cursor",
         RectangleOf(-1.0e7f, -1.0e7f, 300, 300, FillSolid, StateNormal, {100, 100, 100, 100})},
        {"filled rectangle, the cursor between a corner's arc and its chord",
         RectangleOf(0, 0, 5000, 5000, FillSolid, StateNormal, {1000, 1000, 1000, 1000}), {4700.0f, 4500.0f}},
        {"filled rectangle with the cursor where a corner of a million crosses its row",
         RectangleOf(-3.0e6f, -3.0e6f, 300, 300, FillSolid, StateNormal, {1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f}),
         {static_cast<float>(300.0 - 1.0e6 + std::sqrt(1.0e12 - (1.0e6 - 300.0) * (1.0e6 - 300.0))), 0.0f}},
        {"rectangle with the cursor on a corner of a million",
         RectangleOf(-3.0e6f, -3.0e6f, 300, 300, FillNone, StateNormal, {1.0e6f, 1.0e6f, 1.0e6f, 1.0e6f}),
         {static_cast<float>(300.0 - 1.0e6 + std::sqrt(1.0e12 - (1.0e6 - 300.0) * (1.0e6 - 300.0))), 0.0f}},
        {"spline across the cursor",
         PointListBytes(ElementSpline, {{-1.0e7f, 200}, {200, 195}, {1.0e7f, 210}})},
        {"spline passing by", PointListBytes(ElementSpline, {{-3.0e7f, 150}, {210, 190}, {3.0e7f, 160}})},
    };
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const float offsets[] = {-9.0f, 0.0f, 4.0f, 11.0f};
    int onElement = 0;
    for (const auto& figure : figures) {
        StreamBuilder stream;
        stream.Add(figure.record);
        const std::unique_ptr<CMemFile> store = stream.File();
        int k = 0;
        for (const float dy : offsets) {
            for (const float dx : offsets) {
                ToolState start;
                start.snapOn = static_cast<uint8_t>(++k % 4 != 0);
                start.selectedCount = 1;
                const tagPOINTF cursor{figure.cursor.x + dx, figure.cursor.y + dy};
                const ToolStateFields plain =
                    SnapBothWays(start, cursor, 1.0, store.get(), &dc,
                                 std::string(figure.name) + " at " + std::to_string(cursor.x) + "," +
                                     std::to_string(cursor.y));
                onElement += plain.snapKind >= SnapKeyPoint && plain.snapKind <= SnapInside ? 1 : 0;
            }
        }
    }
    // The figures must be met, not only passed.
    EXPECT_GT(onElement, 40);
}

// One move with the shortcuts and one without, from the same start.
void ExpectSameMove(const ToolState& start, tagPOINTF cursor, CFile* store, CDC* dc,
                    const std::string& where) {
    ToolState fast;
    static_cast<ToolStateFields&>(fast) = start;
    UpdateSnapPoint(cursor.x, cursor.y, 1.0, Scale96, Scale96, store, dc, &fast);
    ToolState plain;
    static_cast<ToolStateFields&>(plain) = start;
    {
        ShortcutsOff off;
        UpdateSnapPoint(cursor.x, cursor.y, 1.0, Scale96, Scale96, store, dc, &plain);
    }
    ExpectSameSnapFields(fast, plain, where);
}

// Filled circles from a few pixels to four million across, their rim through (200, 200): the
// cursor on the rim, just inside and outside it, on the band a chord dips into and deep inside, with
// the circle selected or not and snapping on or off. Only the steps of the outline and the edges of
// the polygon about the cursor are looked at, with the answer of the whole circle.
TEST(SnapEquivalence, FilledCirclesAreSearchedOnlyAboutTheCursor) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    int inside = 0;
    for (const float radius : {3.0f, 41.5f, 700.0f, 123456.0f, 1.0e6f, 4.0e6f}) {
        // The rim crosses (200, 200) at several places round the circle.
        const std::vector<double> angles = radius > 1.0e5f ? std::vector<double>{1.5707963, 4.0}
                                                            : std::vector<double>{0.3, 1.5707963, 2.9, 4.0, 5.5};
        for (const double angle : angles) {
            const tagPOINTF centre{static_cast<float>(200.0 - radius * std::cos(angle)),
                                   static_cast<float>(200.0 + radius * std::sin(angle))};
            for (const uint8_t state : {StateNormal, StateSelected}) {
                StreamBuilder stream;
                stream.Add(CircleAt(centre, {centre.x + radius, centre.y}, FillSolid, state));
                const std::unique_ptr<CMemFile> store = stream.File();
                // Along the radius through (200, 200), from outside to deep inside.
                const double inward[] = {-9, -3, -0.6, 0, 0.4, 1.7, 5, 30, 118, 126, 400};
                const bool huge = radius > 1.0e5f;
                for (size_t k = 0; k < std::size(inward); k += huge ? 2 : 1) {
                    const double d = inward[k];
                    const tagPOINTF cursor{static_cast<float>(200.0 + d * std::cos(angle)),
                                           static_cast<float>(200.0 - d * std::sin(angle))};
                    ToolState start;
                    start.snapOn = static_cast<uint8_t>(k % 3 != 2);
                    start.selectedCount = state == StateSelected ? 1 : 0;
                    ExpectSameMove(start, cursor, store.get(), &dc,
                                   "radius " + std::to_string(radius) + " angle " + std::to_string(angle) +
                                       " inward " + std::to_string(d));
                    ToolState probe;
                    static_cast<ToolStateFields&>(probe) = start;
                    UpdateSnapPoint(cursor.x, cursor.y, 1.0, Scale96, Scale96, store.get(), &dc, &probe);
                    inside += probe.snapKind == SnapInside ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(inside, 20);
}

// A text of twenty lines, turned and mirrored, under cursors all over it: only the lines about the
// cursor are measured, with the answer of the whole block.
TEST(SnapEquivalence, TextsOfManyLinesAreMeasuredOnlyAboutTheCursor) {
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        text += i == 4 ? "" : "Line " + std::to_string(i * 7);
        text += i < 20 ? "\r\n" : "";
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    int inside = 0;
    for (const int32_t angle : {0, 300, 900, -1350}) {
        for (const uint8_t flip : {FlipNone, FlipHorizontal}) {
            TextRecord r{};
            std::strcpy(r.font.face, "Sans");
            r.font.size = 120;
            r.font.angle = angle;
            r.flip = flip;
            r.anchor = {200, 200};
            r.textLength = static_cast<uint32_t>(text.size());
            StreamBuilder stream;
            stream.Add(RecordBytes(ElementText, r, text));
            const std::unique_ptr<CMemFile> store = stream.File();
            for (float y = 10; y < 420; y += 13.5f) {
                for (float x = 10; x < 420; x += 13.5f) {
                    ToolState start;
                    start.snapOn = 1;
                    ExpectSameMove(start, {x, y}, store.get(), &dc,
                                   "angle " + std::to_string(angle) + " at " + std::to_string(x) + "," +
                                       std::to_string(y));
                    ToolState probe;
                    probe.snapOn = 1;
                    UpdateSnapPoint(x, y, 1.0, Scale96, Scale96, store.get(), &dc, &probe);
                    inside += probe.snapKind == SnapInside ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(inside, 100);
}

} // namespace

namespace {

// A drawing of every kind with turned texts among them, spread over the page so that most records
// lie out of the cursor's reach.
} // namespace

// The moves that reuse the store's index (only the records within reach examined, the others'
// key points folded into the guides) against the literal search, with the line tool armed so the
// guides are searched; an edit between moves (an element added, a state flipped in place) must bring
// the index up to date.
TEST(SnapEquivalence, IndexedMovesAnswerAsTheLiteralSearch) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    int kinds[32] = {};
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Small enough that the literal search's regions stay cheap at the deepest zoom.
        RandomElements random(100 + seed, 60.0f);
        std::mt19937 rng(seed);
        StreamBuilder stream;
        std::vector<tagPOINTF> keyPoints;
        for (int i = 0; i < ElementKindCount + ElementKindCount / 2; ++i) {
            stream.Add(random.Element(&keyPoints));
        }
        for (int i = 0; i < 3; ++i) {
            stream.Add(TurnedText(random, rng));
        }
        const std::unique_ptr<CMemFile> store = stream.File();
        int move = 0;
        for (const double zoom : {1.0, 3.0, 6.1}) {
            for (int i = 0; i < 1000 / 3 + 1; ++i, ++move) {
                if (move % 250 == 120) {
                    // An element added as a commit adds it: the last one deselected, the new one
                    // written over the EndRecord; the index examines only those two again.
                    RecordWalker walker(*store);
                    ULONGLONG last = 0;
                    while (walker.Next() == WalkStep::Record) {
                        last = walker.Position();
                    }
                    ASSERT_EQ(walker.Last(), WalkStep::End);
                    const ULONGLONG end = walker.Position();
                    const uint8_t normal = StateNormal;
                    store->Seek(static_cast<LONGLONG>(last + offsetof(ElementHeader, state)), CFile::begin);
                    store->Write(&normal, 1);
                    Bytes added = random.Element(&keyPoints);
                    added[offsetof(ElementHeader, state)] = StateSelected;
                    const Bytes endRecord = EndRecordBytes();
                    store->Seek(static_cast<LONGLONG>(end), CFile::begin);
                    store->Write(added.data(), static_cast<UINT>(added.size()));
                    store->Write(endRecord.data(), static_cast<UINT>(endRecord.size()));
                }
                if (move == 500) {
                    // An element's state flipped in place: the length stays, the answers change.
                    ElementHeader header{};
                    RecordWalker walker(*store);
                    ASSERT_EQ(walker.Next(), WalkStep::Record);
                    const auto at = static_cast<LONGLONG>(walker.Position());
                    store->Seek(at, CFile::begin);
                    store->Read(&header, sizeof(header));
                    header.state = header.state == StateSelected ? StateNormal : StateSelected;
                    store->Seek(at, CFile::begin);
                    store->Write(&header, sizeof(header));
                }
                ToolState start;
                start.snapOn = static_cast<uint8_t>(random.Int(6) != 0);
                start.armedTool = random.Int(5) == 0 ? 0u : uint32_t(ElementLine);
                start.actionPhase = static_cast<uint8_t>(random.Int(4) == 0 ? PhaseRunning : PhaseNone);
                start.selectedCount = static_cast<uint64_t>(random.Int(3));
                start.points[0] =
                    keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
                const tagPOINTF target =
                    keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
                const int where = random.Int(3);
                const tagPOINTF cursor = where == 0   ? random.Near({30, 30}, 60)
                                         : where == 1 ? random.Near(target, 4.0f)
                                                      : random.Near(target, 20.0f);
                const ToolStateFields plain =
                    SnapBothWays(start, cursor, zoom, store.get(), &dc, MoveName(seed, move, cursor, zoom));
                if (::testing::Test::HasFailure()) {
                    return;
                }
                kinds[plain.snapKind % 32]++;
            }
        }
    }
    for (uint32_t kind : {SnapNothing, SnapKeyPoint, SnapOutline, SnapInside, SnapAlignedVertical,
                          SnapAlignedHorizontal, SnapAlignedBoth}) {
        EXPECT_GT(kinds[kind], 0) << kind;
    }
}

namespace {

struct StoredRecord {
    ULONGLONG position;
    uint32_t length;
};

std::vector<StoredRecord> StoredRecords(CMemFile& store) {
    std::vector<StoredRecord> records;
    RecordWalker walker(store);
    while (walker.Next() == WalkStep::Record) {
        records.push_back({walker.Position(), walker.Header().length});
    }
    return records;
}

// Writes `bytes` over [at, at + length) of the store, moving what lies behind.
void Replace(CMemFile& store, ULONGLONG at, ULONGLONG length, const Bytes& bytes) {
    if (bytes.size() == length) {
        store.Seek(static_cast<LONGLONG>(at), CFile::begin);
        store.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        return;
    }
    const ULONGLONG behind = at + length;
    Bytes rest(static_cast<size_t>(store.GetLength() - behind));
    store.Seek(static_cast<LONGLONG>(behind), CFile::begin);
    store.Read(rest.data(), static_cast<UINT>(rest.size()));
    store.Seek(static_cast<LONGLONG>(at), CFile::begin);
    store.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    store.Write(rest.data(), static_cast<UINT>(rest.size()));
    store.SetLength(at + bytes.size() + rest.size());
}

} // namespace

// Edits anywhere in the store between indexed moves: the head, the first, a middle and the last
// record, each in place with its length kept, replaced by one of another length, two records
// recut at a new boundary within the same bytes, a change through the bytes themselves, and a
// frame damaged and mended. Every move after each must answer as the literal search.
TEST(SnapEquivalence, IndexFollowsEditsAnywhereInTheStore) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    enum class Where { First, Middle, Last };
    enum class Edit { HeadAsItWas, HeadHides, HeadShows, SameLength, OtherLength, Recut, InTheBytes, Damage, Mend };
    struct Step {
        const char* what;
        Edit edit;
        Where where;
    };
    const Step steps[] = {
        {"the head's first byte written as it was", Edit::HeadAsItWas, Where::First},
        {"the first record, same length", Edit::SameLength, Where::First},
        {"a middle record, same length", Edit::SameLength, Where::Middle},
        {"the last record, same length", Edit::SameLength, Where::Last},
        {"the current drawing hidden in the head", Edit::HeadHides, Where::First},
        {"the current drawing shown again", Edit::HeadShows, Where::First},
        {"a middle record and the next recut", Edit::Recut, Where::Middle},
        {"the first record and the next recut", Edit::Recut, Where::First},
        {"a middle record changed in its bytes", Edit::InTheBytes, Where::Middle},
        {"the first record, another length", Edit::OtherLength, Where::First},
        {"a middle record, another length", Edit::OtherLength, Where::Middle},
        {"the last record, another length", Edit::OtherLength, Where::Last},
        {"a middle record's frame damaged", Edit::Damage, Where::Middle},
        {"the frame mended", Edit::Mend, Where::Middle},
        {"the last record, same length again", Edit::SameLength, Where::Last},
    };
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        RandomElements random(300 + seed, 60.0f);
        StreamBuilder stream;
        std::vector<tagPOINTF> keyPoints;
        for (int i = 0; i < 2 * ElementKindCount; ++i) {
            stream.Add(random.Element(&keyPoints));
        }
        const std::unique_ptr<CMemFile> store = stream.File();
        for (const double zoom : {1.0, 3.0}) {
            ElementHeader damaged{};
            ULONGLONG damagedAt = 0;
            uint32_t hiddenMask = 0;
            for (const Step& step : steps) {
                const std::vector<StoredRecord> records = StoredRecords(*store);
                ASSERT_GE(records.size(), 4u) << step.what;
                const size_t k = step.where == Where::First    ? 0
                                 : step.where == Where::Middle ? records.size() / 2
                                                               : records.size() - 1;
                const StoredRecord record = records[k];
                const tagPOINTF a = random.Point();
                const tagPOINTF b = random.Near(a, 12.0f);
                keyPoints.insert(keyPoints.end(), {a, b});
                switch (step.edit) {
                case Edit::HeadAsItWas: {
                    BYTE first = 0;
                    store->SeekToBegin();
                    store->Read(&first, 1);
                    store->SeekToBegin();
                    store->Write(&first, 1);
                    break;
                }
                case Edit::HeadHides:
                case Edit::HeadShows: {
                    RecordWalker walker(*store);
                    ASSERT_TRUE(walker.HasHead());
                    DrawingSetBlock head = walker.Head();
                    uint32_t& mask = head.drawings[head.currentDrawing].visibilityMask;
                    if (step.edit == Edit::HeadHides) {
                        hiddenMask = mask;
                        mask = 0;
                    } else {
                        mask = hiddenMask;
                    }
                    store->SeekToBegin();
                    store->Write(&head, sizeof head);
                    break;
                }
                case Edit::SameLength: {
                    // A line of the same length when the record is a line, else the record's own
                    // bytes with its state flipped.
                    Bytes bytes(record.length);
                    store->Seek(static_cast<LONGLONG>(record.position), CFile::begin);
                    store->Read(bytes.data(), record.length);
                    const Bytes line = LineBytes(a, b, random.State());
                    if (line.size() == bytes.size()) {
                        bytes = line;
                    } else {
                        auto& state = bytes[offsetof(ElementHeader, state)];
                        state = state == StateSelected ? StateNormal : StateSelected;
                    }
                    Replace(*store, record.position, record.length, bytes);
                    break;
                }
                case Edit::OtherLength: {
                    Bytes bytes = random.Element(&keyPoints);
                    while (bytes.size() == record.length) {
                        bytes = random.Element(&keyPoints);
                    }
                    Replace(*store, record.position, record.length, bytes);
                    break;
                }
                case Edit::Recut: {
                    // The two records swapped: the same bytes in all, a new boundary between them
                    // whenever their lengths differ.
                    const StoredRecord next = records[k + 1];
                    Bytes both(record.length + next.length);
                    store->Seek(static_cast<LONGLONG>(record.position), CFile::begin);
                    store->Read(both.data(), static_cast<UINT>(both.size()));
                    std::rotate(both.begin(), both.begin() + record.length, both.end());
                    Replace(*store, record.position, both.size(), both);
                    break;
                }
                case Edit::InTheBytes: {
                    // The same change as SameLength, through the bytes rather than a write.
                    BYTE* bytes = store->DataForEdit() + record.position;
                    const Bytes line = LineBytes(a, b, StateSelected);
                    if (line.size() == record.length) {
                        std::memcpy(bytes, line.data(), line.size());
                    } else {
                        auto& state = bytes[offsetof(ElementHeader, state)];
                        state = state == StateSelected ? StateNormal : StateSelected;
                    }
                    break;
                }
                case Edit::Damage: {
                    damagedAt = record.position;
                    store->Seek(static_cast<LONGLONG>(record.position), CFile::begin);
                    store->Read(&damaged, sizeof damaged);
                    ElementHeader header = damaged;
                    header.length = 0x7fffffff;
                    store->Seek(static_cast<LONGLONG>(record.position), CFile::begin);
                    store->Write(&header, sizeof header);
                    break;
                }
                case Edit::Mend:
                    store->Seek(static_cast<LONGLONG>(damagedAt), CFile::begin);
                    store->Write(&damaged, sizeof damaged);
                    break;
                }
                for (int move = 0; move < 8; ++move) {
                    ToolState start;
                    start.snapOn = 1;
                    start.armedTool = move % 4 == 0 ? 0u : uint32_t(ElementLine);
                    start.points[0] = keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
                    const tagPOINTF target =
                        move < 2 ? a : keyPoints[static_cast<size_t>(random.Int(static_cast<int>(keyPoints.size())))];
                    const tagPOINTF cursor = random.Near(target, move % 2 ? 3.0f : 15.0f);
                    SnapBothWays(start, cursor, zoom, store.get(), &dc,
                                 std::string(step.what) + ", " + MoveName(seed, move, cursor, zoom));
                    if (::testing::Test::HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

// A line whose length is written over to swallow the fixed part of the freehand behind it: the
// freehand's points, which are the bytes of a whole line, now read as a record of their own. The
// walk behind the change meets no earlier record start there, so it must go on to the next one
// (the line behind) rather than take up the earlier walk at the first start beyond.
TEST(SnapEquivalence, IndexResumesOnlyAtAnEarlierRecordStart) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const tagPOINTF hiddenFrom{100, 100}, hiddenTo{140, 120};
    const Bytes hidden = LineBytes(hiddenFrom, hiddenTo);
    ASSERT_EQ(hidden.size() % sizeof(tagPOINTF), 0u);
    std::vector<tagPOINTF> points(hidden.size() / sizeof(tagPOINTF));
    std::memcpy(points.data(), hidden.data(), hidden.size());
    StreamBuilder stream;
    stream.Add(LineBytes({10, 10}, {30, 10}));
    stream.Add(PointListBytes(ElementFreehand, points));
    stream.Add(LineBytes({200, 200}, {230, 210}));
    const std::unique_ptr<CMemFile> store = stream.File();
    ToolState start;
    start.snapOn = 1;
    start.armedTool = ElementLine;
    SnapBothWays(start, {300, 300}, 1.0, store.get(), &dc, "before the change");
    ElementHeader header{};
    store->Seek(static_cast<LONGLONG>(stream.RecordOffset(0)), CFile::begin);
    store->Read(&header, sizeof header);
    header.length += FixedRecordSize(ElementFreehand);
    store->Seek(static_cast<LONGLONG>(stream.RecordOffset(0)), CFile::begin);
    store->Write(&header, sizeof header);
    const ToolStateFields plain = SnapBothWays(start, {hiddenFrom.x + 2, hiddenFrom.y + 1}, 1.0, store.get(),
                                               &dc, "beside the line now read");
    EXPECT_EQ(plain.snapKind, SnapKeyPoint);
    EXPECT_EQ(plain.snapPoint.x, hiddenFrom.x);
    EXPECT_EQ(plain.snapPoint.y, hiddenFrom.y);
}
