#include "Delvane.h"
#include "EditTestSupport.h"
#include "engine/edit/TransformPreview.h"
#include "support/FeedbackFixture.h"

#include <gtest/gtest.h>

namespace {

uint32_t EntryType(const Bytes& entry) {
    return ReadAt<uint32_t>(entry, 0);
}

// The mirror commit: sources deleted or deselected, then the copies inserted into the current
// drawing, each step journalled.
TEST(MirrorExport, SourcesGoOrStayAndCopiesLandSelectedInTheCurrentDrawing) {
    for (uint32_t deleteSources : {1u, 0u}) {
        DrawingSetBlock head = ThreeDrawingHead(1);
        BuiltStream s(
            {LineBytes({10, 0}, {20, 5}, StateSelected, 1), LineBytes({1, 1}, {2, 2}, StateNormal, 1)}, head);
        CMemFile journal;
        ToolState state;
        PointToolStateAt(state, head, 1);
        state.toolCode = ToolMirrorFirstTaken;
        state.actionPhase = PhaseComplete;
        state.deleteSources = deleteSources;
        state.points[0] = {0, 0};
        state.points[1] = {0, 10};
        FeedbackSurface surface;
        zp7105(s.store.get(), &journal, Scale96, surface.Dc(), &state);

        const auto records = SplitRecords(ContentOf(*s.store), HeadSize);
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(HeaderOf(records[0]).state, deleteSources == 1 ? StateDeleted : StateNormal);
        EXPECT_EQ(records[2], LineBytes({-10, 0}, {-20, 5}, StateSelected, 2));
        const auto entries = JournalEntries(journal);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(EntryType(entries[0]), deleteSources == 1 ? UndoElementsDeleted : UndoSelectionChanged);
        EXPECT_EQ(EntryType(entries[1]), UndoElementsPasted);
        EXPECT_EQ(state.deleteSources, 0u);
        EXPECT_EQ(state.toolCode, ToolIdle);
        EXPECT_EQ(state.selectedCount, 1u);
    }
}

TEST(TransformExport, CommitsTheMoveAndFlipCommandsAnswerTwo) {
    BuiltStream s({LineBytes({0, 0}, {10, 0}, StateSelected)});
    CMemFile journal;
    ToolState state;
    state.toolCode = ToolMoveBaseTaken;
    state.actionPhase = PhaseComplete;
    state.points[0] = {0, 0};
    state.points[1] = {5, 7};
    zp7105(s.store.get(), &journal, Scale96, nullptr, &state);
    EXPECT_EQ(PointIn(s.Record(0), 40).x, 15.0f);
    EXPECT_EQ(state.toolCode, ToolIdle);

    const struct {
        UINT command;
        uint8_t code;
    } commands[] = {{CommandFlipHorizontal, TransformFlipHorizontal},
                    {CommandFlipVertical, TransformFlipVertical},
                    {CommandTurn90, TransformTurn90},
                    {CommandTurn180, TransformTurn180},
                    {CommandTurn45, TransformTurn45}};
    for (const auto& c : commands) {
        EXPECT_EQ(zp7126(c.command, s.store.get(), nullptr, &journal, Scale96, Scale96, nullptr, &state), 2);
        const auto entries = JournalEntries(journal);
        EXPECT_EQ(entries.back()[4], c.code);
    }
    BuiltStream empty({});
    EXPECT_EQ(zp7126(CommandTurn90, empty.store.get(), nullptr, nullptr, Scale96, Scale96, nullptr, &state),
              2);
}

// A move by two points driven through the mouse exports: every preview they draw is erased again
// by the cancel.
TEST(TransformPreviewExports, MovesAndCancelLeaveNoFeedbackBehind) {
    BuiltStream s({LineBytes({10, 10}, {60, 10}, StateSelected), SampleRecord(ElementText, StateSelected)});
    FeedbackSurface surface;
    ToolState state;
    state.toolCode = ToolMoveBaseTaken;
    state.actionPhase = PhaseRunning;
    state.points[0] = {150, 150};
    const auto blank = surface.Snapshot();
    float last[2] = {150, 150};
    DrawTransformPreview(s.store.get(), last[0], last[1], 0, 0, 1.0, Scale96, surface.Dc(), &state);
    for (tagPOINTF cursor : {tagPOINTF{170, 160}, tagPOINTF{200, 190}, tagPOINTF{230.5f, 200.25f}}) {
        zp7110(0, cursor.x, cursor.y, last[0], last[1], 0, 0, 1.0, Scale96, Scale96, s.store.get(),
               surface.Dc(), &state);
        last[0] = cursor.x;
        last[1] = cursor.y;
        EXPECT_FALSE(surface.IsBlank());
    }
    zp7118(last[0], last[1], 0, 0, 1.0, Scale96, Scale96, surface.Dc(), s.store.get(), &state);
    zp7118(last[0], last[1], 0, 0, 1.0, Scale96, Scale96, surface.Dc(), s.store.get(), &state);
    zp7121(CommandCancel, last[0], last[1], 0, 0, 1.0, Scale96, Scale96, surface.Dc(), s.store.get(), nullptr,
           &state);
    EXPECT_EQ(surface.Snapshot(), blank) << surface.InkedList();
    EXPECT_EQ(state.toolCode, ToolIdle);
}

} // namespace
