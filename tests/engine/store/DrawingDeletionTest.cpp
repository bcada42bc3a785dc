#include "Delvane.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

namespace {

Bytes AnnotationInSeries(uint16_t series, uint8_t state) {
    Bytes record = SampleRecord(ElementAnnotation, state);
    WriteAt<uint16_t>(record, offsetof(AnnotationRecord, seriesIndex), series);
    return record;
}

Bytes PointInSeries(uint16_t series, uint8_t state) {
    Bytes record = NumberedPointBytes(1, 2, "$", state);
    WriteAt<uint16_t>(record, offsetof(NumberedPointRecord, seriesIndex), series);
    return record;
}

std::vector<uint8_t> StatesOf(const StreamBuilder& builder, CFile& store) {
    std::vector<uint8_t> states;
    for (const Bytes& record : SplitRecords(ContentOf(store), static_cast<size_t>(builder.RecordOffset(0)))) {
        if (HeaderOf(record).kind != ElementEnd) {
            states.push_back(HeaderOf(record).state);
        }
    }
    return states;
}

TEST(DrawingRecords, TestComparesTheWholeDrawingBit) {
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        BYTE result;
    } cases[] = {
        {"only a deleted record", {TaggedLine(0, StateNormal, 1), TaggedLine(1, StateDeleted, 4)}, 1},
        {"shared bits do not count",
         {TaggedLine(0, StateNormal, 5), TaggedLine(1, StateSelected, 0xFFFFFFFF)},
         0},
        {"no records", {}, 0},
    };
    for (const Case& c : cases) {
        StreamBuilder builder;
        for (const Bytes& record : c.records) {
            builder.Add(record);
        }
        auto store = builder.File();
        EXPECT_EQ(zp7102(store.get(), 4, 0), c.result) << c.name;
        EXPECT_EQ(ContentOf(*store), builder.Build()) << c.name;
    }
}

TEST(DrawingRecords, DeleteMarksEveryStateOfTheDrawingOnly) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0, StateNormal, 4))
        .Add(TaggedLine(1, StateSelected, 4))
        .Add(TaggedLine(2, StateDeleted, 4))
        .Add(TaggedLine(3, StateNormal, 5))
        .Add(TaggedLine(4, StateSelected, 1));
    auto store = builder.File();
    EXPECT_EQ(zp7102(store.get(), 4, 1), 0);
    EXPECT_EQ(StatesOf(builder, *store), (std::vector<uint8_t>{2, 2, 2, 0, 1}));
    EXPECT_EQ(zp7102(store.get(), 4, 0), 1);
}

TEST(DrawingRecords, DamagedStreamTestsTwoAndDeleteStopsWithOne) {
    StreamBuilder builder;
    builder.Add(TaggedLine(0, StateNormal, 4)).Add(TaggedLine(1, StateNormal, 4));
    Bytes bytes = builder.Build();
    WriteAt<uint32_t>(bytes, builder.RecordOffset(1), 32829);
    EXPECT_EQ(zp7102(MemFileOf(bytes).get(), 8, 0), 2);
    auto store = MemFileOf(bytes);
    EXPECT_EQ(zp7102(store.get(), 4, 7), 1);
    EXPECT_EQ(ReadAt<uint8_t>(ContentOf(*store), builder.RecordOffset(0) + 8), StateDeleted);
}

TEST(SeriesRecords, TestModesFindTheSeries) {
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        BYTE mode;
        BYTE result;
    } cases[] = {
        {"deleted annotation counts in mode 0", {AnnotationInSeries(3, StateDeleted)}, 0, 1},
        {"deleted annotation ignored in mode 2", {AnnotationInSeries(3, StateDeleted)}, 2, 0},
        {"mode 2 finds the point after a deleted annotation",
         {AnnotationInSeries(3, StateDeleted), PointInSeries(3, StateNormal)},
         2,
         1},
        {"other series", {AnnotationInSeries(2, StateNormal), PointInSeries(4, StateSelected)}, 0, 0},
        {"no points or annotations", {TaggedLine(3), SampleRecord(ElementText)}, 0, 0},
        {"other modes find nothing", {PointInSeries(3, StateNormal)}, 5, 0},
    };
    for (const Case& c : cases) {
        StreamBuilder builder;
        for (const Bytes& record : c.records) {
            builder.Add(record);
        }
        auto store = builder.File();
        EXPECT_EQ(zp7106(store.get(), 3, c.mode), c.result) << c.name;
        EXPECT_EQ(ContentOf(*store), builder.Build()) << c.name;
    }
}

TEST(SeriesRecords, DeleteTouchesOnlyTheSeries) {
    StreamBuilder builder;
    builder.Add(AnnotationInSeries(3, StateNormal))
        .Add(PointInSeries(2, StateNormal))
        .Add(TaggedLine(3))
        .Add(PointInSeries(3, StateSelected))
        .Add(AnnotationInSeries(1, StateSelected));
    auto store = builder.File();
    EXPECT_EQ(zp7106(store.get(), 3, 1), 0);
    Bytes expected = builder.Build();
    for (size_t i : {0, 3}) {
        WriteAt<uint8_t>(expected, builder.RecordOffset(i) + offsetof(ElementHeader, state), StateDeleted);
    }
    EXPECT_EQ(ContentOf(*store), expected);
}

TEST(AttachedDeletion, DamagedCorpusEndsCleanly) {
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        for (BYTE mode : {0, 1, 2}) {
            auto store = MemFileOf(damaged.bytes);
            EXPECT_LE(zp7102(store.get(), 1, mode), 2) << damaged.name;
            EXPECT_LE(zp7106(store.get(), 1, mode), 2) << damaged.name;
            EXPECT_EQ(store->GetLength(), damaged.bytes.size()) << damaged.name;
        }
        auto store = MemFileOf(damaged.bytes);
        if (damaged.name == "kind 40000" || damaged.name == "huge trailing length") {
            EXPECT_EQ(zp7102(store.get(), 1, 0), 2) << damaged.name;
            EXPECT_EQ(zp7106(store.get(), 1, 0), 2) << damaged.name;
            EXPECT_EQ(zp7106(store.get(), 1, 1), 1) << damaged.name;
        }
    }
}

} // namespace
