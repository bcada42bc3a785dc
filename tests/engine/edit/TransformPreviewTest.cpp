/*
 * Draws transform previews onto an off-screen surface and tests single pixels, rows of ink or
 * whole snapshots. Preview combines a built stream with a tool state, a surface and the view's
 * origin and zoom; a test first chooses a step or a handle drag and then calls Draw with the
 * cursor. Drawing works as a toggle, so a second identical call has to restore the raster. Stream
 * and tool state are inputs that the preview must leave alone. The flipped text outline is also
 * tested directly, without a stream.
 */
#include "engine/edit/TransformPreview.h"
#include "EditTestSupport.h"
#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"
#include "support/FeedbackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The left-to-right positions of the ink in row y.
std::vector<int> InkInRow(const FeedbackSurface& surface, int y) {
    std::vector<int> ink;
    for (int x = 0; x < surface.Width(); ++x) {
        if (surface.Inked(x, y)) {
            ink.push_back(x);
        }
    }
    return ink;
}

// At the default origin 0 and zoom 1 a record coordinate is also its pixel, which lets tests name
// pixels directly.
struct Preview : BuiltStream {
    ToolState state;
    FeedbackSurface surface;
    int32_t originX = 0, originY = 0;
    double zoom = 1.0;

    explicit Preview(const std::vector<Bytes>& records, int width = 400, int height = 300)
        : BuiltStream(records), surface(width, height) {}
    void Step(uint8_t toolCode, tagPOINTF p0) {
        state.toolCode = toolCode;
        state.stepCount = 0;
        state.points[0] = p0;
    }
    // Needs a record from the builder's own layout; a test that swaps the store must set
    // pressRecordPos itself.
    void HandleDrag(size_t record, uint32_t handle, tagPOINTF p0) {
        state.toolCode = ToolDragging;
        state.stepCount = 1;
        state.pressHandle = handle;
        state.pressRecordPos = builder.RecordOffset(record);
        state.points[0] = p0;
    }
    void Draw(tagPOINTF cursor) {
        DrawTransformPreview(store.get(), cursor.x, cursor.y, originX, originY, zoom, Scale96, surface.Dc(),
                             &state);
    }
};

// Compares the plain fields as raw bytes, padding included. The point list is not part of them and
// is checked separately.
bool SameFields(const ToolState& a, const ToolStateFields& b) {
    return std::memcmp(static_cast<const ToolStateFields*>(&a), &b, sizeof(ToolStateFields)) == 0;
}

// Every kind, texts flipped and turned among them, under every step and handle: the second call
// removes what the first drew, and nothing but the raster changes.
TEST(TransformPreview, EveryStepDrawnTwiceLeavesRasterStreamAndToolStateAsTheyWere) {
    std::vector<Bytes> records = SelectedSamples(AllKinds());
    Bytes flipped = SampleRecord(ElementAnnotation, StateSelected);
    flipped[offsetof(AnnotationRecord, flip)] = FlipBoth;
    records.push_back(flipped);
    Bytes vertical = SampleRecord(ElementNumberedPoint, StateSelected);
    vertical[offsetof(NumberedPointRecord, flip)] = FlipVertical;
    records.push_back(vertical);
    // Three clicks on one level line: a dimension without overshoot.
    DimensionRecord flat{};
    std::strcpy(flat.font.face, "Sans");
    flat.font.size = 120;
    flat.points[2] = flat.points[3] = flat.points[5] = {100, 0};
    flat.labelAnchor = {50, 0};
    records.push_back(RecordBytes(ElementDimension, flat, {}, StateSelected));
    for (uint8_t code : {ToolMoveBaseTaken, ToolRotateCentreTaken, ToolMirrorFirstTaken, ToolDragging}) {
        // The index one past the last record stands for a step on the whole selection, run once
        // per tool code. Real indices are handle drags, which exist for ToolDragging alone, hence
        // the continue below.
        for (size_t record = 0; record <= records.size(); ++record) {
            // Ten handles are tried on each record whatever its kind, so numbers a kind does not
            // have are covered too.
            for (uint32_t handle = 1; handle <= (record < records.size() ? 10u : 1u); ++handle) {
                Preview p(records);
                p.originX = 13;
                p.originY = 7;
                p.zoom = 1.5;
                if (record < records.size()) {
                    if (code != ToolDragging) {
                        continue;
                    }
                    p.HandleDrag(record, handle, {20, 20});
                } else {
                    p.Step(code, {20, 20});
                }
                const Bytes stream = ContentOf(*p.store);
                ToolStateFields before;
                // memcpy keeps the padding bytes as they are, which the memcmp in SameFields
                // depends on.
                std::memcpy(&before, static_cast<ToolStateFields*>(&p.state), sizeof(before));
                const auto raster = p.surface.Snapshot();
                p.Draw({57.3f, 81.9f});
                // Without this a preview that draws nothing would pass the test. A handle drag may
                // rightly draw nothing, so the floor holds for whole-selection steps.
                if (record == records.size()) {
                    EXPECT_GT(p.surface.InkCount(), 500) << int(code);
                }
                p.Draw({57.3f, 81.9f});
                EXPECT_EQ(p.surface.Snapshot(), raster)
                    << int(code) << " record " << record << " handle " << handle;
                EXPECT_EQ(ContentOf(*p.store), stream);
                EXPECT_TRUE(SameFields(p.state, before));
                // Points collected while drawing must not stay behind in the tool state.
                EXPECT_EQ(p.state.pointList.GetCount(), 0);
            }
        }
    }
}

TEST(TransformPreview, MoveDrawsTheGuideAndTheSelectionAtTheCursorOffset) {
    Preview p({LineBytes({10, 100}, {110, 100}, StateSelected), LineBytes({10, 200}, {110, 200})});
    p.Step(ToolMoveBaseTaken, {10, 10});
    p.Draw({30.7f, 50.2f}); // offset (20.7, 40.2)
    // The line at y = 100 appears at 100 + 40.2, in pixel row 140, and spans x from about 30 to
    // 130.
    EXPECT_TRUE(p.surface.Inked(50, 140));
    EXPECT_TRUE(p.surface.Inked(100, 140));
    EXPECT_FALSE(p.surface.Inked(50, 100));
    EXPECT_FALSE(p.surface.Inked(50, 240)); // not selected
    EXPECT_TRUE(p.surface.Inked(10, 10));   // the guide from P0 to the whole-unit cursor
    // The guide runs from (10, 10) to (30, 50), the cursor without its fractions, and (20, 30) is
    // its middle.
    EXPECT_TRUE(p.surface.Inked(20, 30));
}

TEST(TransformPreview, HandleDragsMoveOnlyTheirPointAndNeedTheSelectedPressedRecord) {
    Preview p({LineBytes({10, 100}, {110, 100}, StateSelected), LineBytes({10, 200}, {110, 200})});
    p.HandleDrag(0, 2, {110, 100});
    p.Draw({110, 150}); // the end follows the cursor, the start stays
    EXPECT_TRUE(p.surface.Inked(10, 100));
    // Halfway between the fixed start (10, 100) and the dragged end (110, 150).
    EXPECT_TRUE(p.surface.Inked(60, 125));
    EXPECT_FALSE(p.surface.Inked(60, 100));

    Preview unselected({LineBytes({10, 100}, {110, 100})});
    unselected.HandleDrag(0, 2, {110, 100});
    unselected.Draw({110, 150});
    EXPECT_EQ(unselected.surface.InkCount(), 0);

    // A press position inside a record holds no frame: nothing is drawn.
    Preview inside({LineBytes({10, 100}, {110, 100}, StateSelected)});
    inside.HandleDrag(0, 2, {110, 100});
    inside.state.pressRecordPos += 4;
    inside.Draw({110, 150});
    EXPECT_EQ(inside.surface.InkCount(), 0);
}

Bytes Rectangle(float radius1) {
    RectangleRecord r{};
    r.corners[0] = {100, 100};
    r.corners[1] = {100, 200};
    r.corners[2] = {300, 200};
    r.corners[3] = {300, 100};
    r.radii[0] = radius1;
    return RecordBytes(ElementRectangle, r, {}, StateSelected);
}

// The left end of the ink in a row.
int FirstInk(const Preview& p, int y) {
    // -1 marks an empty row, so a missing ring fails the comparison instead of reading an empty
    // vector.
    const auto ink = InkInRow(p.surface, y);
    return ink.empty() ? -1 : ink.front();
}

TEST(TransformPreview, RadiusHandlesShowARingAtTheHandleInsteadOfTheOutline) {
    Preview all({Rectangle(0)});
    all.HandleDrag(0, 9, {150, 150});
    all.Draw({200, 160});
    EXPECT_EQ(FirstInk(all, 160), 194); // the 6-pixel ring about the cursor
    // This is the guide, not the ring: from (150, 150) to (200, 160) it rises 1 in 5, so x = 170
    // gives y = 154.
    EXPECT_TRUE(all.surface.Inked(170, 154));
    EXPECT_FALSE(all.surface.Inked(200, 100)); // no outline

    Preview sharp({Rectangle(0)});
    sharp.HandleDrag(0, 5, {120, 100});
    sharp.Draw({120, 100});
    // The corner is (100, 100), its handle (120, 100), and the ring's left edge 120 - 6 = 114.
    EXPECT_EQ(FirstInk(sharp, 100), 114); // the handle of a sharp corner, 20 right of it
    EXPECT_FALSE(sharp.surface.Inked(200, 100));

    Preview beyond({Rectangle(0)});
    beyond.HandleDrag(0, 10, {120, 100});
    beyond.Draw({150, 150});
    // A rectangle has no handle 10, so not even a guide is drawn.
    EXPECT_EQ(beyond.surface.InkCount(), 0);
}

Bytes LevelDimension() {
    DimensionRecord r{};
    std::strcpy(r.font.face, "Sans");
    r.font.size = 120;
    // The dimension line lies at y = 100 with extension ends 10 beyond it. The label at y = 200 is
    // well clear, so its rows hold no other ink.
    const tagPOINTF q[6] = {{100, 50}, {100, 110}, {300, 50}, {300, 110}, {100, 100}, {300, 100}};
    std::copy(q, q + 6, r.points);
    r.labelAnchor = {180, 200};
    std::strcpy(r.label, "100");
    return RecordBytes(ElementDimension, r, {}, StateSelected);
}

TEST(TransformPreview, DimensionLabelHandleShowsOnlyTheLabelAndOtherHandlesCarryIt) {
    Preview label({LevelDimension()});
    label.HandleDrag(0, 1, {180, 200});
    label.Draw({180, 230});
    EXPECT_FALSE(label.surface.Inked(200, 100));
    EXPECT_GT(label.surface.InkCount(), 0);
    // The label's ink begins below its anchor, so a label left at y = 200 would show in rows from
    // there on; row 232 is tested for the moved one.
    EXPECT_TRUE(InkInRow(label.surface, 200).empty()); // moved 30 down with the cursor
    EXPECT_FALSE(InkInRow(label.surface, 230 + 2).empty());

    Preview line({LevelDimension()});
    line.HandleDrag(0, 4, {100, 100});
    line.Draw({100, 140}); // the dimension line 40 lower, the label with it
    EXPECT_TRUE(line.surface.Inked(200, 140));
    EXPECT_FALSE(line.surface.Inked(200, 100));
    // The label anchor goes from 200 to 240 along with the line, so its ink is looked for 2 rows
    // below, and row 202 must be empty.
    EXPECT_FALSE(InkInRow(line.surface, 242).empty());
    EXPECT_TRUE(InkInRow(line.surface, 202).empty());
}

TEST(TransformPreview, MirrorLineEndsAtTheCursorWithItsYTruncated) {
    PointRecord point{};
    point.point = {10, 0};
    Preview p({RecordBytes(ElementPoint, point, {}, StateSelected)});
    p.zoom = 2;
    p.originX = 30;
    p.originY = 40;
    p.Step(ToolMirrorFirstTaken, {0, 0});
    p.Draw({10.6f, 10.6f});
    MirrorLine line;
    // x is scaled with its fraction, 10.6 * 2 = 21.2, but y is truncated before scaling, 10 * 2 =
    // 20. The point at (50, 40) then reflects to about (31.2, 59.97), pixel (31, 59); an
    // untruncated y would make the line exactly diagonal and give (30, 60).
    MakeMirrorLine(&line, 30, 40, 21.2f + 30, 20 + 40);
    tagPOINTF reflected{20 + 30, 40};
    MirrorPoint(&reflected, &line);
    const int x = TruncateToInt(reflected.x), y = TruncateToInt(reflected.y);
    // The small ring of the point about the reflected position.
    EXPECT_TRUE(p.surface.Inked(x - 1, y));
    EXPECT_TRUE(p.surface.Inked(x, y - 1));
    // The ring has a radius of one pixel, so its centre stays empty and so does the pixel two to
    // the left.
    EXPECT_FALSE(p.surface.Inked(x, y));
    EXPECT_FALSE(p.surface.Inked(x - 2, y));
}

TEST(TransformPreview, FillContoursAreNotJoinedAndADamagedRecordEndsTheWalk) {
    Preview p({PointListBytes(
        ElementFill, {{10, 10}, {50, 10}, {50, 50}, FillContourBreak, {100, 10}, {140, 10}}, StateSelected)});
    p.Step(ToolDragging, {0, 0});
    p.Draw({0, 0});
    EXPECT_TRUE(p.surface.Inked(30, 10));
    EXPECT_TRUE(p.surface.Inked(120, 10));
    // (75, 30) is the middle of the line from (50, 50) to (100, 10), which a join across the break
    // would draw.
    EXPECT_FALSE(p.surface.Inked(75, 30)); // nothing from the first contour to the second

    StreamBuilder builder;
    builder.Add(LineBytes({10, 10}, {100, 10}, StateSelected))
        .Add(LineBytes({10, 20}, {100, 20}, StateSelected))
        .Add(LineBytes({10, 30}, {100, 30}, StateSelected));
    Bytes bytes = builder.Build();
    // Overwrites the first four bytes of the second record with a value far beyond the stream's
    // size. The first line is still drawn, but the walk cannot reach the third.
    WriteAt<uint32_t>(bytes, builder.RecordOffset(1), 40000);
    Preview damaged({});
    damaged.store = MemFileOf(bytes);
    damaged.Step(ToolDragging, {0, 0});
    damaged.Draw({0, 0});
    EXPECT_TRUE(damaged.surface.Inked(50, 10));
    EXPECT_FALSE(damaged.surface.Inked(50, 30));
}

TEST(TransformPreview, RotationByZeroDrawsInPlace) {
    Preview p({LineBytes({10, 100}, {110, 100}, StateSelected)});
    p.Step(ToolRotateCentreTaken, {50, 50});
    p.Draw({50, 50});
    EXPECT_TRUE(p.surface.Inked(60, 100));
    // Cursor and centre coincide, so there is no direction and no turn. The line is 100 units long
    // and covers 100 pixels, because a GDI line leaves out its last point.
    EXPECT_EQ(InkInRow(p.surface, 100).size(), 100u);
}

TEST(BuildFlippedTextOutline, FlipsTheBoxesAboutTheAnchorAndTheFarCorner) {
    RasterCanvas canvas(8, 8);
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 120;
    // Returns the smallest x, largest x and smallest y of the outline, from a fresh list on each
    // call.
    auto range = [&](uint8_t flip) {
        CList<tagPOINTF> points;
        BuildFlippedTextOutline("AB\r\nCD", 6, flip, 100, 200, &font, 2.0, Scale96, &points, &canvas.dc);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
        for (POSITION pos = points.GetHeadPosition(); pos != nullptr;) {
            const tagPOINTF p = points.GetNext(pos);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
        }
        // Four corners for each of the two lines of text.
        EXPECT_EQ(points.GetCount(), 8);
        return std::array<float, 3>{minX, maxX, minY};
    };
    const auto plain = range(FlipNone);
    EXPECT_FLOAT_EQ(plain[0], 95); // the box reaches 5 left of the anchor
    EXPECT_FLOAT_EQ(plain[2], 200);
    const auto horizontal = range(FlipHorizontal);
    // Flipping maps x to 100 + far - x, where far is the plain right edge. The right edge lands on
    // 100 and the left edge, 95, on far + 5.
    EXPECT_FLOAT_EQ(horizontal[0], 100); // reflected about the middle of the anchor and the far corner
    EXPECT_FLOAT_EQ(horizontal[1], plain[1] + 5);
    // The top edge is the anchor's y, so a vertical flip swaps top and bottom and the smallest y
    // is still 200.
    EXPECT_FLOAT_EQ(range(FlipVertical)[2], 200);
    EXPECT_FLOAT_EQ(range(FlipBoth)[0], 100);

    font.size = 2; // no font: nothing
    CList<tagPOINTF> none;
    BuildFlippedTextOutline("AB", 2, FlipBoth, 100, 200, &font, 1.0, Scale96, &none, &canvas.dc);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(TransformPreview, DamagedStreamsDrawTwiceAndLeaveNothing) {
    for (const DamagedStream& damaged : SelectedDamagedCorpus()) {
        for (uint32_t step : {0u, 1u}) {
            Preview p({}, 64, 64);
            p.store = MemFileOf(damaged.bytes);
            p.Step(ToolDragging, {0, 0});
            p.state.stepCount = step;
            p.state.pressHandle = 2;
            // The first record after the stream head, so step 1 starts right where the damaged
            // data begins.
            p.state.pressRecordPos = HeadSize;
            p.Draw({3, 3});
            p.Draw({3, 3});
            // The surface starts empty, so any ink left means that the two calls stopped at
            // different places or drew differently.
            EXPECT_EQ(p.surface.InkCount(), 0) << damaged.name;
        }
    }
}

} // namespace
