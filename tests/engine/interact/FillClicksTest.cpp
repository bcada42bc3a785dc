/*
 * Drives the fill tool through simulated clicks on a view and checks the tool state, the feedback
 * surface, the stored records and the journal. A first click inside a closed outline searches the
 * region, keeps its contour in the state's point list and draws it; a further click inside writes
 * the fill record, and one outside starts a new search. The tool has to be selected before the
 * first click.
 */
#include "Delvane.h"
#include "engine/interact/ConstructionPreview.h"
#include "support/ViewStandIn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void AddBox(StreamBuilder& stream, float x0, float y0, float x1, float y1) {
    stream.Add(LineBytes({x0, y0}, {x1, y0}));
    stream.Add(LineBytes({x1, y0}, {x1, y1}));
    stream.Add(LineBytes({x1, y1}, {x0, y1}));
    stream.Add(LineBytes({x0, y1}, {x0, y0}));
}

// Two boxes side by side, as a user outlines two areas.
StreamBuilder TwoBoxes() {
    StreamBuilder stream;
    AddBox(stream, 10, 10, 60, 40);
    AddBox(stream, 100, 10, 150, 40);
    return stream;
}

} // namespace

TEST(FillClicks, AClickInsideShowsTheRegionAndASecondOneWritesTheFill) {
    ViewStandIn view(TwoBoxes());
    // The new element takes the place of the end record, so reading from this offset yields the
    // fill and then a new end record.
    const size_t end = view.Store().GetLength() - sizeof(EndRecord);
    view.SelectTool(ElementFill);
    view.State().fillPattern = FillSolid;
    view.State().fillColour = 12;
    view.Click(30, 25);
    EXPECT_EQ(view.State().actionPhase, PhaseRunning);
    // Lines at 10..60 and 10..40 leave 49 by 29 free cells, whose border counts 2 * (49 + 29) - 4
    // = 152; the repeated first point and the closing break make 154.
    EXPECT_EQ(view.State().pointList.GetCount(), 154);
    EXPECT_GT(view.Surface().InkCount(), 0); // the contours on the feedback DC
    EXPECT_TRUE(view.FeedbackFaults().empty());

    view.Click(30, 25); // on the first click: done
    const std::vector<Bytes> records = view.RecordsFrom(end);
    ASSERT_EQ(records.size(), 2u);
    const auto fill = ReadAt<FillRecord>(records[0], 0);
    EXPECT_EQ(fill.start.header.kind, uint32_t(ElementFill));
    // The 154 points take 1232 bytes at eight each; the remaining 36 are the fixed part counted in
    // the length.
    EXPECT_EQ(fill.start.header.length, 1268u);
    EXPECT_EQ(fill.pointCount, 154u);
    EXPECT_EQ(fill.fill.pattern, FillSolid);
    EXPECT_EQ(fill.fill.colour, 12);
    EXPECT_EQ(ReadAt<tagPOINTF>(records[0], sizeof(FillRecord)).x, 11.0f);
    const Bytes journal = ContentOf(view.Journal());
    ASSERT_EQ(journal.size(), 12u); // one element added
    EXPECT_EQ(ReadAt<uint32_t>(journal, 0), 30u);
}

TEST(FillClicks, LaterClicksConfirmInsideAndSearchAgainOutside) {
    ViewStandIn view(TwoBoxes());
    view.SelectTool(ElementFill);
    view.Click(30, 25);
    ASSERT_EQ(view.State().actionPhase, PhaseRunning);
    view.Click(120, 30); // in the other box: the first region is dropped, this one found
    EXPECT_EQ(view.State().actionPhase, PhaseRunning);
    EXPECT_EQ(view.State().points[0].x, 120.0f);
    // The left line of the second box is at 100, so its contour starts one cell further in.
    EXPECT_EQ(view.State().pointList.GetHead().x, 101.0f);
    view.Click(140, 20); // inside it
    EXPECT_EQ(view.State().actionPhase, PhaseNone);
    // Writing the fill also disarms the tool, so another fill needs a new tool selection.
    EXPECT_EQ(view.State().armedTool, 0u);
}

TEST(FillClicks, KeyPointsOutlinesAndOpenAreasFindNothing) {
    ViewStandIn view(TwoBoxes());
    view.SelectTool(ElementFill);
    const Bytes before = ContentOf(view.Store());
    view.Click(10, 10); // a key point of a line
    EXPECT_EQ(view.State().actionPhase, PhaseNone);
    view.Click(80, 25); // between the boxes: open to the edge of the grid
    EXPECT_EQ(view.State().actionPhase, PhaseNone);
    EXPECT_TRUE(view.State().pointList.IsEmpty());
    EXPECT_TRUE(view.Surface().IsBlank());
    // A click that finds nothing must leave the store identical byte for byte.
    EXPECT_EQ(ContentOf(view.Store()), before);
}

TEST(FillClicks, ThePreviewOfAResetActionTakesTheContoursOff) {
    ViewStandIn view(TwoBoxes());
    view.SelectTool(ElementFill);
    view.Click(30, 25);
    ASSERT_GT(view.Surface().InkCount(), 0);
    ToolState& s = view.State();
    // Only the phase is reset, as the point list is still needed: the figure is XOR drawn, so the
    // same contours drawn again take themselves off.
    s.actionPhase = PhaseNone;
    const ViewMapping& m = view.Mapping();
    DrawConstructionPreview(0, 30, 25, m.originX, m.originY, m.zoom, m.tenthsMmPerPixelX, m.tenthsMmPerPixelY,
                            view.Surface().Dc(), &s);
    EXPECT_TRUE(view.Surface().IsBlank());
}
