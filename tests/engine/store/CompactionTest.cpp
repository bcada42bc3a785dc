#include "engine/store/Compaction.h"

#include "Delvane.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

namespace {

Bytes WithState(Bytes record, uint8_t state) {
    WriteAt<uint8_t>(record, offsetof(ElementHeader, state), state);
    return record;
}

// Runs of kept records move whole; a record whose state changes or that is left out ends a run.
// A store on disk compacts as one in memory does.
TEST(Compaction, KeepsHeadAndBlockDropsDeletedAndClearsEveryState) {
    const std::vector<Bytes> records{
        TaggedLine(1, StateNormal, 1),   TaggedLine(2, StateNormal, 1),
        SampleRecord(ElementText, StateDeleted, 2), TaggedLine(3, StateSelected, 2),
        SampleRecord(ElementFill, StateSelected, 4), SampleRecord(ElementFreehand, StateNormal, 1),
        TaggedLine(5, StateDeleted, 1),  SampleRecord(ElementPicture, StateNormal, 4),
        TaggedLine(6, StateNormal, 1),   TaggedLine(7, StateDeleted, 1),
    };
    StreamBuilder source(ThreeDrawingHead(1));
    source.Trailing(std::string("block\0bytes", 11));
    StreamBuilder expected(ThreeDrawingHead(1));
    expected.Trailing(std::string("block\0bytes", 11));
    for (const Bytes& record : records) {
        source.Add(record);
        if (HeaderOf(record).state != StateDeleted) {
            expected.Add(WithState(record, StateNormal));
        }
    }
    const std::string path = ::testing::TempDir() + "compaction-source-" + std::to_string(getpid());
    for (bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "on disk" : "in memory");
        std::unique_ptr<CFile> store = source.File();
        if (onDisk) {
            auto file = std::make_unique<CFile>();
            ASSERT_TRUE(file->Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
            const Bytes bytes = source.Build();
            file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
            store = std::move(file);
        }
        CMemFile saveBuffer;
        saveBuffer.Write("old content that must go", 24);
        EXPECT_EQ(zp7108(store.get(), &saveBuffer), 1);
        EXPECT_EQ(ContentOf(saveBuffer), expected.Build());
        EXPECT_EQ(ContentOf(*store), source.Build());
    }
    std::remove(path.c_str());
}

TEST(Compaction, StreamWithoutRecordsGivesHeadBlockAndEnd) {
    StreamBuilder source;
    source.Trailing("TB");
    CMemFile target;
    EXPECT_EQ(CompactStream(source.File().get(), &target, StateDeleted), 1);
    EXPECT_EQ(ContentOf(target), source.Build());
}

TEST(Compaction, StreamEndingWithoutEndRecordGivesCopyWithoutOne) {
    StreamBuilder source;
    source.Add(TaggedLine(1, StateSelected)).WithoutEnd();
    StreamBuilder expected;
    expected.Add(TaggedLine(1)).WithoutEnd();
    CMemFile target;
    EXPECT_EQ(CompactStream(source.File().get(), &target, StateDeleted), 1);
    EXPECT_EQ(ContentOf(target), expected.Build());
}

TEST(Compaction, DamagedRecordGivesZeroWithThePartialImage) {
    StreamBuilder source;
    source.Add(TaggedLine(1)).Add(TaggedLine(2));
    Bytes bytes = source.Build();
    WriteAt<uint32_t>(bytes, source.RecordOffset(1), 40000);
    StreamBuilder expected;
    expected.Add(TaggedLine(1)).WithoutEnd();
    CMemFile target;
    EXPECT_EQ(CompactStream(MemFileOf(bytes).get(), &target, StateDeleted), 0);
    EXPECT_EQ(ContentOf(target), expected.Build());
}

TEST(Compaction, StoredLengthsNeverCopyMoreThanTheStreamHolds) {
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        auto store = MemFileOf(damaged.bytes);
        CMemFile target;
        const uint8_t result = zp7108(store.get(), &target);
        EXPECT_LE(target.GetLength(), damaged.bytes.size() + sizeof(EndRecord)) << damaged.name;
        if (damaged.name == "huge trailing length" || damaged.name == "kind 40000" ||
            damaged.name == "record length 0xFFFFFFFF" || damaged.name == "head cut short") {
            EXPECT_EQ(result, 0) << damaged.name;
        }
        EXPECT_EQ(ContentOf(*store), damaged.bytes) << damaged.name;
    }
}

TEST(CompactedDocument, HoldsEveryRecordInReverseOrder) {
    StreamBuilder source;
    source.Trailing("xyz")
        .Add(TaggedLine(1))
        .Add(SampleRecord(ElementText, StateDeleted))
        .Add(TaggedLine(3, StateSelected));
    StreamBuilder expected;
    expected.Trailing("xyz")
        .Add(TaggedLine(3, StateSelected))
        .Add(SampleRecord(ElementText, StateDeleted))
        .Add(TaggedLine(1));
    CMemFile target;
    ASSERT_TRUE(CopyCompactedDocument(source.File().get(), &target));
    EXPECT_EQ(ContentOf(target), expected.Build());
}

TEST(CompactedDocument, RefusesStreamsWhoseLengthDoesNotAddUp) {
    StreamBuilder good;
    good.Add(TaggedLine(1));
    Bytes trailingBytes = good.Build();
    trailingBytes.push_back(0);
    std::vector<DamagedStream> refused = DamagedStreamCorpus();
    refused.push_back({"byte after the EndRecord", trailingBytes});
    // Head fields that no copy reads leave the records whole.
    const std::set<std::string> wholeRecords{"currentDrawing 200", "drawingCount 0 and parent loop",
                                             "scale pair zero and infinite"};
    for (const DamagedStream& damaged : refused) {
        if (wholeRecords.count(damaged.name)) {
            continue;
        }
        CMemFile target;
        EXPECT_FALSE(CopyCompactedDocument(MemFileOf(damaged.bytes).get(), &target)) << damaged.name;
    }
}

} // namespace
