/*
 * Runs edit commands against a small in-memory drawing and checks the answer byte, the record
 * states, the selection count, the clipboard and the journal. CommandFixture builds the stream and
 * points a ToolState at drawing 0; Run hands them to the command entry together with the clipboard
 * and journal files, and States reads the outcome back as one letter per element. Each table row
 * gets a fresh fixture, so no row sees what an earlier one left. The last test skips the fixture
 * and probes the element check with hand-made streams.
 */
#include "Delvane.h"

#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lines tagged 0 (selected), 1 (unselected) and a selected circle, drawing 0 current.
struct CommandFixture {
    DrawingSetBlock view = ExampleHead();
    StreamBuilder builder;
    std::unique_ptr<CMemFile> store;
    CMemFile clipboard;
    CMemFile journal;
    ToolState state;

    CommandFixture() {
        builder.Add(TaggedLine(0, StateSelected))
            .Add(TaggedLine(1))
            .Add(SampleRecord(ElementCircle, StateSelected));
        store = builder.File();
        PointToolStateAt(state, view, 0);
        // Must agree with the two records added as selected above, because the count is held in
        // the state and not in the stream.
        state.selectedCount = 2;
    }

    uint8_t Run(UINT command) {
        return zp7126(command, store.get(), &clipboard, &journal, Scale96, Scale96, nullptr, &state);
    }

    // The states of the records in stream order as letters: U, S, D.
    std::string States() {
        std::string states;
        for (const Bytes& record : SplitRecords(ContentOf(*store), builder.RecordOffset(0))) {
            const ElementHeader header = HeaderOf(record);
            // The end record comes back from the split too; skipping it keeps one letter per
            // element.
            if (header.kind != ElementEnd) {
                // States 0, 1 and 2 pick their letter; 3 or more shows as U, which keeps the index
                // inside the string.
                states += "USD"[header.state < 3 ? header.state : 0];
            }
        }
        return states;
    }
};

TEST(EditCommands, EachCommandRunsItsOperationAndAnswersAsTheTableSays) {
    // Letters follow stream order and later records lie in front, so bringing the selected pair
    // forward turns SUS into USS. A count still at 99 means the command did not recount.
    // Deselecting kind offset 17 changes no record yet answers 1 and recounts to 2, while offset
    // 18 answers 0.
    struct Case {
        UINT command;
        uint8_t result;
        std::string states;
        uint64_t selectedCount;
        bool clipboardFilled;
    } cases[] = {
        {CommandSelectAll, 1, "SSS", 3, false},
        {CommandClearSelection, 1, "UUU", 0, false},
        {CommandCut, 2, "DUD", 0, true},
        {CommandCopy, 0, "SUS", 99, true},
        {CommandDelete, 2, "DUD", 0, false},
        {CommandBringToFront, 2, "USS", 99, false},
        {CommandSendToBack, 2, "SSU", 99, false},
        {CommandForwardOneLayer, 2, "USS", 99, false},
        {CommandBackwardOneLayer, 2, "SSU", 99, false},
        {CommandSelectKindFirst + 0, 1, "SSS", 3, false},
        {CommandSelectKindFirst + 2, 1, "SUS", 2, false},
        {CommandDeselectKindFirst + 0, 1, "UUS", 1, false},
        {CommandDeselectKindFirst + 17, 1, "SUS", 2, false},
        {CommandSelectElementsGrayed, 0, "SUS", 99, false},
        {CommandClearElementsGrayed, 0, "SUS", 99, false},
        {CommandSelectKindFirst + 18, 0, "SUS", 99, false},
        {CommandDeselectKindFirst + 18, 0, "SUS", 99, false},
        {CommandElementProperties, 0, "SUS", 99, false},
        {CommandEditText, 0, "SUS", 99, false},
        {CommandReplacePicture, 0, "SUS", 99, false},
        {CommandOk, 0, "SUS", 99, false},
    };
    for (const auto& c : cases) {
        CommandFixture f;
        f.state.selectedCount = 99; // shows which commands recount
        EXPECT_EQ(f.Run(c.command), c.result) << c.command;
        EXPECT_EQ(f.States(), c.states) << c.command;
        EXPECT_EQ(f.state.selectedCount, c.selectedCount) << c.command;
        EXPECT_EQ(f.clipboard.GetLength() != 0, c.clipboardFilled) << c.command;
        if (c.result == 0) {
            EXPECT_EQ(f.journal.GetLength(), 0u) << c.command;
        }
    }
}

TEST(EditCommands, PasteAppendsTheClipboardAsTheNewSelection) {
    CommandFixture f;
    f.Run(CommandCopy);
    EXPECT_EQ(f.Run(CommandPaste), 2);
    // The copies go behind the three old records, whose selection is dropped, so SUS becomes UUUSS
    // and the count is 2, not 4.
    EXPECT_EQ(f.States(), "UUUSS");
    EXPECT_EQ(f.state.selectedCount, 2u);
    const std::vector<Bytes> records = SplitRecords(ContentOf(*f.store), f.builder.RecordOffset(0));
    EXPECT_EQ(TagOf(records[3]), 0);
    EXPECT_EQ(HeaderOf(records[4]).kind, uint32_t(ElementCircle));
}

TEST(EditCommands, HasElementsLooksAtTheFirstRecordOnly) {
    Bytes deletedFirst = StreamBuilder().Trailing("TB").Add(TaggedLine(1, StateDeleted)).Build();
    Bytes strangeKind = StreamBuilder().Add(TaggedLine(1)).Build();
    // Without trailing text the first record starts right at HeadSize, so this overwrites its
    // kind.
    WriteAt<uint32_t>(strangeKind, HeadSize, 40000);
    Bytes headOnly = StreamBuilder().WithoutEnd().Build();
    Bytes shortHead = StreamBuilder().Build();
    shortHead.resize(HeadSize - 1);
    struct Case {
        const char* name;
        Bytes bytes;
        BYTE result;
    } cases[] = {
        {"new stream", StreamBuilder().Trailing("TB").Build(), 0},
        {"deleted first record", deletedFirst, 1},
        {"kind outside the element kinds", strangeKind, 1},
        {"no record header after the head", headOnly, 0},
        {"short head", shortHead, 0},
    };
    for (const auto& c : cases) {
        auto file = MemFileOf(c.bytes);
        EXPECT_EQ(zp7211(file.get()), c.result) << c.name;
    }
}

} // namespace
