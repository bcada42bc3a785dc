#include "engine/store/ZOrder.h"

#include "engine/store/UndoRecords.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OrderCommandFn = uint8_t (*)(CFile*, CFile*);

// A stream from a pattern: U unselected, S selected, D deleted, O selected in another drawing;
// record i is the line tagged i.
StreamBuilder FromPattern(const std::string& pattern) {
    StreamBuilder builder;
    builder.Trailing("TB");
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const uint8_t state = c == 'S' || c == 'O' ? StateSelected : c == 'D' ? StateDeleted : StateNormal;
        builder.Add(TaggedLine(static_cast<int>(i), state, c == 'O' ? 4 : 1));
    }
    return builder;
}

Bytes OrderEntry(const std::vector<UndoOrderPair>& pairs) {
    Bytes bytes(8 + 8 * pairs.size() + 4);
    WriteAt<uint32_t>(bytes, 0, UndoOrderChanged);
    WriteAt<uint32_t>(bytes, 4, static_cast<uint32_t>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
        WriteAt(bytes, 8 + 8 * i, pairs[i]);
    }
    WriteAt<uint32_t>(bytes, bytes.size() - 4, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

TEST(ZOrder, CommandsGiveTheOrderAndPairsOfTheTables) {
    const OrderCommandFn front = BringSelectionToFront, back = SendSelectionToBack;
    const OrderCommandFn forward = MoveSelectionForward, backward = MoveSelectionBackward;
    struct Case {
        const char* name;
        OrderCommandFn command;
        std::string pattern;
        std::vector<int> order;
        std::vector<UndoOrderPair> pairs;
    } cases[] = {
        {"front", front, "USUS", {0, 2, 1, 3}, {{1, 2}}},
        {"front again", front, "UUSS", {0, 1, 2, 3}, {}},
        {"back", back, "USUS", {1, 3, 0, 2}, {{1, 0}, {3, 1}}},
        {"back of another drawing's selection", back, "UUO", {2, 0, 1}, {{2, 0}}},
        {"backward run", backward, "USS", {1, 2, 0}, {{1, 0}, {2, 1}}},
        {"backward run at the start stays", backward, "SSUS", {0, 1, 3, 2}, {{3, 2}}},
        {"backward two runs", backward, "USUSS", {1, 0, 3, 4, 2}, {{1, 0}, {3, 2}, {4, 3}}},
        {"forward run", forward, "SSU", {2, 0, 1}, {{2, 0}}},
        {"forward run at the end stays", forward, "US", {0, 1}, {}},
        {"forward two runs", forward, "SUSSUS", {1, 0, 4, 2, 3, 5}, {{1, 0}, {4, 2}}},
        {"forward passes a deleted record", forward, "SDU", {1, 0, 2}, {{1, 0}}},
        {"backward passes a deleted record", backward, "DS", {1, 0}, {{1, 0}}},
        {"nothing selected", front, "UDU", {0, 1, 2}, {}},
        {"nothing selected backward", backward, "UDU", {0, 1, 2}, {}},
        {"no records", forward, "", {}, {}},
    };
    for (const Case& c : cases) {
        const StreamBuilder builder = FromPattern(c.pattern);
        auto store = builder.File();
        CMemFile journal;
        EXPECT_EQ(c.command(store.get(), &journal), c.pairs.empty() ? 0 : 2) << c.name;
        const Bytes before = builder.Build();
        const Bytes after = ContentOf(*store);
        const size_t first = static_cast<size_t>(builder.RecordOffset(0));
        EXPECT_EQ(Bytes(after.begin(), after.begin() + first), Bytes(before.begin(), before.begin() + first))
            << c.name;
        auto records = SplitRecords(after, first);
        ASSERT_FALSE(records.empty()) << c.name;
        EXPECT_EQ(records.back(), EndRecordBytes()) << c.name;
        records.pop_back();
        std::vector<int> order;
        for (const Bytes& record : records) {
            order.push_back(TagOf(record));
            EXPECT_EQ(record, TaggedLine(TagOf(record), HeaderOf(record).state, HeaderOf(record).drawingBit))
                << c.name;
        }
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(after.size(), before.size()) << c.name;
        EXPECT_EQ(ContentOf(journal), c.pairs.empty() ? Bytes{} : OrderEntry(c.pairs)) << c.name;
    }
}

TEST(ZOrder, StreamWithoutEndRecordIsRebuiltWithoutOne) {
    StreamBuilder builder = FromPattern("SU");
    builder.WithoutEnd();
    auto store = builder.File();
    EXPECT_EQ(MoveSelectionForward(store.get(), nullptr), 2);
    StreamBuilder expected;
    expected.Trailing("TB").Add(TaggedLine(1)).Add(TaggedLine(0, StateSelected)).WithoutEnd();
    EXPECT_EQ(ContentOf(*store), expected.Build());
}

TEST(ZOrder, DamagedStreamMovesNothing) {
    std::vector<DamagedStream> corpus = DamagedStreamCorpus();
    StreamBuilder builder = FromPattern("USUS");
    Bytes late = builder.Build();
    WriteAt<uint32_t>(late, builder.RecordOffset(3), 40000);
    corpus.push_back({"unknown kind behind selected records", late});
    for (const DamagedStream& damaged : corpus) {
        for (OrderCommandFn command :
             {BringSelectionToFront, SendSelectionToBack, MoveSelectionForward, MoveSelectionBackward}) {
            auto store = MemFileOf(damaged.bytes);
            CMemFile journal;
            const uint8_t result = command(store.get(), &journal);
            if (result == 0) {
                EXPECT_EQ(ContentOf(*store), damaged.bytes) << damaged.name;
                EXPECT_EQ(journal.GetLength(), 0u) << damaged.name;
            }
        }
    }
    auto store = MemFileOf(late);
    EXPECT_EQ(BringSelectionToFront(store.get(), nullptr), 0);
    EXPECT_EQ(ContentOf(*store), late);
}

TEST(CopyElements, CopiesAllOrOneAndCountsThem) {
    Bytes source = TaggedLine(0);
    for (const Bytes& more : {TaggedLine(1), EndRecordBytes(), TaggedLine(2)}) {
        source.insert(source.end(), more.begin(), more.end());
    }
    auto file = MemFileOf(source);
    file->Seek(20, CFile::begin);
    CMemFile all;
    uint32_t counter = 5;
    EXPECT_EQ(CopyElementRecords(0, &all, file.get(), &counter), 1);
    EXPECT_EQ(counter, 7u);
    EXPECT_EQ(ContentOf(all), Bytes(source.begin(), source.begin() + 2 * sizeof(LineRecord)));

    file->Seek(sizeof(LineRecord), CFile::begin);
    CMemFile one;
    EXPECT_EQ(CopyElementRecords(1, &one, file.get(), &counter), 0);
    EXPECT_EQ(ContentOf(one), TaggedLine(1));
    EXPECT_EQ(CopyElementRecords(1, &one, file.get(), &counter), 1);
    EXPECT_EQ(counter, 8u);

    CMemFile empty;
    EXPECT_EQ(CopyElementRecords(0, &one, &empty, &counter), 1);
    auto unended = MemFileOf(TaggedLine(3));
    EXPECT_EQ(CopyElementRecords(0, &one, unended.get(), &counter), 0);
    EXPECT_EQ(counter, 9u);
}

} // namespace
