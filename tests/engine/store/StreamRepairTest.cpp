// Streams whose records end other than at an EndRecord: made whole at open with every whole record
// kept, and refused by every writer that appends records until then.

#include "engine/store/StreamRepair.h"
#include "Delvane.h"
#include "engine/store/ElementWriter.h"
#include "engine/store/RecordInsertion.h"
#include "support/DamagedDocuments.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

TEST(StreamRepair, EveryDamagedDocumentKeepsItsWholeRecordsAndEndsAtAnEndRecord) {
    const std::vector<DamagedDocument> corpus = DamagedDocumentCorpus(ExampleHead());
    ASSERT_GE(corpus.size(), 12u);
    for (const DamagedDocument& d : corpus) {
        auto store = MemFileOf(d.bytes);
        EXPECT_FALSE(FindClosingEndRecord(*store)) << d.name;
        UINT kept = 99;
        EXPECT_EQ(zp7195(store.get(), &kept), 2) << d.name;
        EXPECT_EQ(kept, d.wholeRecords) << d.name;
        EXPECT_EQ(ContentOf(*store), d.repaired) << d.name;
        EXPECT_TRUE(FindClosingEndRecord(*store)) << d.name;
        EXPECT_EQ(zp7101(store.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1) << d.name;
        // Made whole once, whole from then on.
        EXPECT_EQ(zp7195(store.get(), &kept), 1) << d.name;
        EXPECT_EQ(ContentOf(*store), d.repaired) << d.name;
    }
}

TEST(StreamRepair, WholeStreamsAndStreamsThatAreNoDrawingsAreLeftAlone) {
    StreamBuilder deleted;
    deleted.Add(LineBytes({1, 1}, {2, 2})).Add(LineBytes({3, 3}, {4, 4}, StateDeleted));
    Bytes wrongMagic = StreamBuilder().Build();
    WriteAt<uint32_t>(wrongMagic, offsetof(DrawingSetBlock, magic), 0x19710711);
    struct Case {
        const char* name;
        Bytes bytes;
        BYTE result;
        UINT kept; // deleted records are not counted as kept elements
    } cases[] = {
        {"new stream", StreamBuilder().Build(), 1, 0},
        {"a deleted record", deleted.Build(), 1, 1},
        {"empty store", {}, 0, 0},
        {"head cut short", Bytes(HeadSize - 1, 0), 0, 0},
        {"wrong magic", wrongMagic, 0, 0},
    };
    for (const Case& c : cases) {
        auto store = MemFileOf(c.bytes);
        UINT kept = 99;
        EXPECT_EQ(zp7195(store.get(), &kept), c.result) << c.name;
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(ContentOf(*store), c.bytes) << c.name;
    }
    EXPECT_EQ(zp7195(nullptr, nullptr), 0);
}

// Until a stream is whole, the writers that append records write nothing and say so: the commit
// of a new element, the paste and the mirror's insertion of its copies.
TEST(StreamRepair, WritersThatAppendRefuseAStreamThatIsNotWhole) {
    DrawingSetBlock view = ThreeDrawingHead(0);
    for (const DamagedDocument& d : DamagedDocumentCorpus(ThreeDrawingHead(0))) {
        ToolState state;
        PointToolStateAt(state, view, 0);
        state.armedTool = ElementLine;
        state.actionPhase = PhaseComplete;
        state.pointList.AddTail({0, 0});
        state.pointList.AddTail({10, 10});
        // The first element selected, as the mirror's source.
        Bytes bytes = d.bytes;
        if (d.wholeRecords > 0) {
            bytes[HeadSize + offsetof(ElementHeader, state)] = StateSelected;
        }
        auto store = MemFileOf(bytes);
        CMemFile journal;
        EXPECT_FALSE(CommitNewElement(store.get(), &journal, &state, Scale96)) << d.name;
        const auto clipboard = MemFileOf(LineBytes({5, 5}, {6, 6}));
        EXPECT_FALSE(InsertRecordsFromStream(1, store.get(), clipboard.get(), &journal, &state)) << d.name;
        EXPECT_EQ(
            zp7126(CommandPaste, store.get(), clipboard.get(), &journal, Scale96, Scale96, nullptr, &state),
            0)
            << d.name;
        zp7105(store.get(), &journal, Scale96, nullptr, &state);
        // A mirror whose copies cannot go in keeps its sources, even when asked to delete them.
        state.armedTool = 0;
        state.toolCode = ToolMirrorFirstTaken;
        state.deleteSources = 1;
        state.points[0] = {500, 0};
        state.points[1] = {500, 100};
        zp7105(store.get(), &journal, Scale96, nullptr, &state);
        EXPECT_EQ(state.deleteSources, 0) << d.name;
        EXPECT_EQ(ContentOf(*store), bytes) << d.name;
        EXPECT_EQ(journal.GetLength(), 0u) << d.name;

        // Made whole, the same stream takes them.
        ASSERT_EQ(zp7195(store.get(), nullptr), 2) << d.name;
        state.armedTool = 0;
        state.toolCode = ToolMirrorFirstTaken;
        state.deleteSources = 1;
        zp7105(store.get(), &journal, Scale96, nullptr, &state);
        const Bytes mirrored = ContentOf(*store);
        if (d.wholeRecords > 0) {
            EXPECT_EQ(mirrored[HeadSize + offsetof(ElementHeader, state)], StateDeleted) << d.name;
        }
        store = MemFileOf(d.repaired);
        EXPECT_TRUE(InsertRecordsFromStream(1, store.get(), clipboard.get(), &journal, &state)) << d.name;
        EXPECT_EQ(store->GetLength(), d.repaired.size() + sizeof(LineRecord)) << d.name;
    }
}
