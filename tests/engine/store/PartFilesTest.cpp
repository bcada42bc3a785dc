/*
 * Follows a part file on its way into a drawing: its head is checked, its records are fitted to a
 * rectangle, and the result is copied into a store. The first tests call the head check and the
 * fitting alone on memory files. The Insertion fixture then prepares a store, a tool state and an
 * ordinal list, and Run hands them to InsertPartFile, which embeds the file as a single figure
 * (option 0) or copies its records out (option 1). The last tests call the copying step directly
 * to tell a proper end from damage.
 */
#include "engine/store/PartFiles.h"

#include "Delvane.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A file of 24 bytes, the six four-byte fields of the head with no record behind them, is enough.
// Of the format the low byte decides: 0x102 ends in 2 and passes, 3 does not. A right of 0 or a
// negative bottom is refused.
TEST(PartHeaderTest, AcceptsOnlyMagicFormatByteAndASize) {
    struct Case {
        const char* name;
        PartHeader header;
        size_t length;
        BYTE result;
    } cases[] = {
        {"valid", {StoreMagic, 2, 0, 0, 102, 52}, 24, 1},
        {"only the format's low byte counts", {StoreMagic, 0x102, 3, 4, 102, 52}, 24, 1},
        {"format 3", {StoreMagic, 3, 0, 0, 102, 52}, 24, 0},
        {"bad magic", {0x19710711, 2, 0, 0, 102, 52}, 24, 0},
        {"short file", {StoreMagic, 2, 0, 0, 102, 52}, 23, 0},
        {"right 0", {StoreMagic, 2, 0, 0, 0, 52}, 24, 0},
        {"bottom negative", {StoreMagic, 2, 0, 0, 102, -5}, 24, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = PartFileBytes(c.header, {});
        bytes.resize(c.length);
        auto part = MemFileOf(bytes);
        // The check has to go to the start of the file by itself, so the position is put in the
        // middle of the head.
        part->Seek(10, CFile::begin);
        // No accepted case has -1 in its head, so a refused file that still filled in left or
        // bottom would show.
        RECT bounds{-1, -1, -1, -1};
        EXPECT_EQ(zp7189(part.get(), &bounds), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(bounds.left, c.header.left) << c.name;
            EXPECT_EQ(bounds.top, c.header.top) << c.name;
            EXPECT_EQ(bounds.right, c.header.right) << c.name;
            EXPECT_EQ(bounds.bottom, c.header.bottom) << c.name;
        } else {
            EXPECT_EQ(bounds.left, -1) << c.name;
            EXPECT_EQ(bounds.bottom, -1) << c.name;
        }
        EXPECT_EQ(ContentOf(*part), bytes) << c.name;
    }
}

constexpr size_t PartRecords = sizeof(PartHeader);

// The factors are the target's size over the head's right and bottom: (230 - 30) / 100 = 2 across
// and (90 - 40) / 50 = 1 down. The target's corner is not added, so x 99 becomes 198 and not 228;
// moving is a separate step of the insertion. The font follows the horizontal factor, from 120 to
// 240.
TEST(FitPart, ScalesAboutTheOriginWithTextSizes) {
    auto part = MemFileOf(
        PartFileBytes(ValidPartHeader(100, 50), {LineBytes({1, 1}, {99, 49}), TextBytes({10, 5}, "A")}));
    EXPECT_EQ(FitPartRecords(RECT{30, 40, 230, 90}, part.get()), 1);
    const auto records = SplitRecords(ContentOf(*part), PartRecords);
    ASSERT_EQ(records.size(), 3u);
    const auto line = ReadAt<LineRecord>(records[0], 0);
    EXPECT_EQ(line.from.x, 2);
    EXPECT_EQ(line.from.y, 1);
    EXPECT_EQ(line.to.x, 198);
    EXPECT_EQ(line.to.y, 49);
    const auto text = ReadAt<TextRecord>(records[1], 0);
    EXPECT_EQ(text.anchor.x, 20);
    EXPECT_EQ(text.font.size, 240u);
}

// A result of 1 does not mean that something was scaled. The target {7, 8, 107, 58} measures 100
// by 50 like its head, which gives factor 1 wherever its corner lies. The other heads have a right
// or bottom of zero or less, from which no factor can be formed, so the file must stay byte for
// byte.
TEST(FitPart, HeadSizeTargetAndHeadsWithoutSizeScaleNothing) {
    struct Case {
        const char* name;
        PartHeader header;
        RECT target;
    } cases[] = {
        {"target of the head's size", ValidPartHeader(100, 50), {7, 8, 107, 58}},
        {"right 0", ValidPartHeader(0, 50), {0, 0, 200, 100}},
        {"bottom negative", ValidPartHeader(100, -50), {0, 0, 200, 100}},
        {"bad magic is not tested but has no size", {0, 0, 0, 0, 0, 0}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        const Bytes bytes = PartFileBytes(c.header, {LineBytes({1, 1}, {99, 49}), SampleRecord(ElementFill)});
        auto part = MemFileOf(bytes);
        EXPECT_EQ(FitPartRecords(c.target, part.get()), 1) << c.name;
        EXPECT_EQ(ContentOf(*part), bytes) << c.name;
    }
}

// The part tool's insertion into a store standing on its EndRecord, as the record writer calls it.
struct Insertion {
    // Has to be declared before builder, which is initialised from it. The state refers to the
    // series inside this very object: tests change a counter after construction and see it used,
    // and a copied Insertion would still refer to the old head.
    DrawingSetBlock head = ThreeDrawingHead(1);
    StreamBuilder builder{head};
    std::unique_ptr<CMemFile> store;
    ToolState state;
    CMemFile journal;
    // The store already holds one record, with ordinal 0, so the first inserted one gets 1.
    uint32_t nextOrdinal = 1;
    std::vector<uint32_t> ordinals;

    explicit Insertion(const std::string& path, uint32_t toolOption) {
        builder.Add(TaggedLine(9));
        store = builder.File();
        // Insertion writes at the current position. Standing behind the EndRecord instead would
        // leave the old end in front of the new records.
        store->Seek(static_cast<LONGLONG>(builder.EndOffset()), CFile::begin);
        PointToolStateAt(state, head, 1);
        state.partPath = path.c_str();
        state.toolOption = toolOption;
        state.lineStyle = LineDashDot;
        state.lineColour = 9;
    }
    // Passing null also turns off the bookkeeping: ordinals and nextOrdinal then stay as they
    // were.
    void Run(CFile* journalOrNone) {
        InsertPartFile(store.get(), journalOrNone, &nextOrdinal, &ordinals, &state);
    }
    // The new records (the old EndRecord was written over; the caller writes the next one).
    std::vector<Bytes> Written() const {
        return SplitRecords(ContentOf(*store), static_cast<size_t>(builder.EndOffset()));
    }
};

TEST(InsertPart, EmbeddedIsOnePartFigureHoldingTheFileUnchanged) {
    const Bytes file = PartFileBytes(ValidPartHeader(100, 50), {LineBytes({1, 1}, {99, 49})});
    const TempFile part("embedded.par", file);
    struct Case {
        tagPOINTF p0, p1;
    } cases[] = {{{10, 20}, {210, 70}}, {{210.5f, 70}, {10, 20.75f}}};
    for (const Case& c : cases) {
        Insertion insertion(part.Path(), 0);
        insertion.state.points[0] = c.p0;
        insertion.state.points[1] = c.p1;
        insertion.Run(&insertion.journal);
        const auto written = insertion.Written();
        ASSERT_EQ(written.size(), 1u);
        const auto figure = ReadAt<PartFigureRecord>(written[0], 0);
        EXPECT_EQ(figure.start.header.kind, ElementPartFigure);
        EXPECT_EQ(figure.start.header.drawingBit, 2u);
        EXPECT_EQ(figure.start.header.state, StateSelected);
        // The fixed part of the figure takes 68 bytes, and the part file follows it whole, with
        // its own head and EndRecord.
        EXPECT_EQ(figure.start.header.length, 68 + file.size());
        EXPECT_EQ(figure.pen.lineStyle, LineDashDot);
        EXPECT_EQ(figure.pen.colour, 9);
        // The corners go round from P0 by way of (P0.x, P1.y) to P1 and are not sorted. The second
        // case gives (210.5, 70), (210.5, 20.75), (10, 20.75), (10, 70), so a reversed drag keeps
        // its direction.
        const tagPOINTF corners[4] = {{c.p0.x, c.p0.y}, {c.p0.x, c.p1.y}, {c.p1.x, c.p1.y}, {c.p1.x, c.p0.y}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(figure.corners[i].x, corners[i].x) << i;
            EXPECT_EQ(figure.corners[i].y, corners[i].y) << i;
        }
        EXPECT_EQ(figure.partLength, file.size());
        EXPECT_EQ(Bytes(written[0].begin() + 68, written[0].end()), file);
        EXPECT_EQ(insertion.ordinals, std::vector<uint32_t>{1});
        EXPECT_EQ(insertion.nextOrdinal, 2u);
        EXPECT_EQ(insertion.journal.GetLength(), 0u);
    }
}

// The rectangle from (10, 20) to (210, 70) gives the factors 200 / 100 = 2 and 50 / 50 = 1. The
// line's start (1, 1) is fitted to (2, 1) and then moved by P0 to (12, 21). Moving first would
// scale the offset too: (1 + 10) * 2 is 22.
TEST(InsertPart, ExplodedRecordsAreFittedMovedSelectedAndRenumbered) {
    const TempFile part(
        "exploded.par",
        PartFileBytes(ValidPartHeader(100, 50),
                      {NumberedPointBytes(0, 1, "P$"), LineBytes({1, 1}, {99, 49}, StateNormal, 0xFFFFFFFF),
                       TextBytes({10, 5}, "T"), NumberedPointBytes(0, 1, "Q$")}));
    Insertion insertion(part.Path(), 1);
    // The two counters differ so that a mix-up would show. Both points carry the numbers 0 and 1
    // in the file; they become 5 and 6, then 6 and 7, and the counters end at 7 and 8 for the next
    // point.
    insertion.head.series[2].nextSystemNumber = 5;
    insertion.head.series[2].nextDisplayNumber = 6;
    insertion.state.points[0] = {10, 20};
    insertion.state.points[1] = {210, 70};
    insertion.Run(&insertion.journal);
    const auto written = insertion.Written();
    ASSERT_EQ(written.size(), 4u);
    for (const Bytes& record : written) {
        EXPECT_EQ(HeaderOf(record).state, StateSelected);
        EXPECT_EQ(HeaderOf(record).drawingBit, 2u);
    }
    const auto first = ReadAt<NumberedPointRecord>(written[0], 0);
    const auto second = ReadAt<NumberedPointRecord>(written[3], 0);
    EXPECT_EQ(first.seriesIndex, 2);
    EXPECT_EQ(first.systemNumber, 5u);
    EXPECT_EQ(first.displayNumber, 6u);
    EXPECT_STREQ(first.label, "P$");
    EXPECT_EQ(first.decimals, 2);
    EXPECT_EQ(second.systemNumber, 6u);
    EXPECT_EQ(second.displayNumber, 7u);
    EXPECT_EQ(insertion.head.series[2].nextSystemNumber, 7u);
    EXPECT_EQ(insertion.head.series[2].nextDisplayNumber, 8u);
    EXPECT_EQ(first.point.x, 15 * 2 + 10);
    EXPECT_EQ(first.point.y, 25 + 20);
    const auto line = ReadAt<LineRecord>(written[1], 0);
    EXPECT_EQ(line.from.x, 12);
    EXPECT_EQ(line.from.y, 21);
    EXPECT_EQ(line.to.x, 208);
    EXPECT_EQ(line.to.y, 69);
    EXPECT_EQ(ReadAt<TextRecord>(written[2], 0).font.size, 240u);
    EXPECT_EQ(insertion.ordinals, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(insertion.nextOrdinal, 5u);
}

// The differences keep their sign: (10 - 210) / 100 = -2 and (20 - 70) / 50 = -1, so (1, 1) lands
// on (208, 69) and the line is mirrored. Without a usable size the record is just moved: (99, 49)
// plus (10, 20) is (109, 69).
TEST(InsertPart, ReversedRectangleMirrorsAndSizelessPartOnlyMoves) {
    struct Case {
        const char* name;
        PartHeader header;
        tagPOINTF p0, p1, from, to;
    } cases[] = {
        {"P1 above and left of P0", ValidPartHeader(100, 50), {210, 70}, {10, 20}, {208, 69}, {12, 21}},
        {"right 0 and bottom negative", ValidPartHeader(0, -3), {10, 20}, {210, 70}, {11, 21}, {109, 69}},
    };
    for (const Case& c : cases) {
        const TempFile part("single.par", PartFileBytes(c.header, {LineBytes({1, 1}, {99, 49})}));
        Insertion insertion(part.Path(), 1);
        insertion.state.points[0] = c.p0;
        insertion.state.points[1] = c.p1;
        insertion.Run(nullptr);
        const auto written = insertion.Written();
        ASSERT_EQ(written.size(), 1u) << c.name;
        const auto line = ReadAt<LineRecord>(written[0], 0);
        EXPECT_EQ(line.from.x, c.from.x) << c.name;
        EXPECT_EQ(line.from.y, c.from.y) << c.name;
        EXPECT_EQ(line.to.x, c.to.x) << c.name;
        EXPECT_EQ(line.to.y, c.to.y) << c.name;
        EXPECT_TRUE(insertion.ordinals.empty()) << c.name;
        EXPECT_EQ(insertion.nextOrdinal, 1u) << c.name;
    }
}

// With no series to ask, the owner comes from the store's own head and is still bit 2. There are
// no counters to draw from either, so the point keeps its 3 and 4.
TEST(InsertPart, WithoutTheViewsSeriesTheStoresCurrentDrawingOwnsTheRecords) {
    const TempFile part("unnumbered.par",
                        PartFileBytes(ValidPartHeader(100, 50), {NumberedPointBytes(3, 4, "P$")}));
    for (uint32_t option : {0u, 1u}) {
        Insertion insertion(part.Path(), option);
        insertion.state.pointSeries = nullptr;
        insertion.state.annotationSeries = nullptr;
        insertion.state.points[1] = {100, 50};
        insertion.Run(nullptr);
        const auto written = insertion.Written();
        ASSERT_EQ(written.size(), 1u) << option;
        EXPECT_EQ(HeaderOf(written[0]).drawingBit, 2u) << option;
        if (option == 1) {
            const auto point = ReadAt<NumberedPointRecord>(written[0], 0);
            EXPECT_EQ(point.systemNumber, 3u);
            EXPECT_EQ(point.displayNumber, 4u);
        }
        // The caller writes the next EndRecord at this position, so it must be right behind the
        // new records.
        EXPECT_EQ(insertion.store->GetPosition(), insertion.store->GetLength()) << option;
    }
}

// The part must be checked before the first write, because the insertion stands on the EndRecord
// and even a partial write would cost the store its end. This holds for both options.
TEST(InsertPart, UnreadableOrForeignFilesWriteNothing) {
    const Bytes good = PartFileBytes(ValidPartHeader(100, 50), {TaggedLine(1)});
    Bytes badMagic = good;
    WriteAt<uint32_t>(badMagic, 0, 0x12345678);
    Bytes badFormat = good;
    WriteAt<uint32_t>(badFormat, 4, 3);
    const Bytes shortHead(good.begin(), good.begin() + 20);
    const TempFile magic("magic.par", badMagic), format("format.par", badFormat), cut("cut.par", shortHead);
    for (const std::string& path :
         {magic.Path(), format.Path(), cut.Path(), std::string("/nonexistent/x.par")}) {
        for (uint32_t option : {0u, 1u}) {
            Insertion insertion(path, option);
            const Bytes before = ContentOf(*insertion.store);
            // Taking the snapshot may have moved the position, and the insertion has to start on
            // the EndRecord.
            insertion.store->Seek(static_cast<LONGLONG>(insertion.builder.EndOffset()), CFile::begin);
            insertion.Run(&insertion.journal);
            EXPECT_EQ(ContentOf(*insertion.store), before) << path;
            EXPECT_TRUE(insertion.ordinals.empty()) << path;
        }
    }
}

// Nothing is rolled back: the record ahead of the damage stays, with its ordinal, and the sound
// one behind it is not reached. The length 0xFFFFFFF0 lies so near the 32-bit limit that adding 16
// wraps to 0, which would fool a check made with a 32-bit sum.
TEST(InsertPart, DamagedRecordEndsTheExplodedCopyAfterTheGoodOnes) {
    Bytes unknown = TaggedLine(2);
    WriteAt<uint32_t>(unknown, 0, 40000);
    Bytes overlong = TaggedLine(3);
    WriteAt<uint32_t>(overlong, offsetof(ElementHeader, length), 0xFFFFFFF0);
    for (const Bytes& bad : {unknown, overlong}) {
        const TempFile part("damaged.par",
                            PartFileBytes(ValidPartHeader(100, 50), {TaggedLine(1), bad, TaggedLine(4)}));
        Insertion insertion(part.Path(), 1);
        insertion.state.points[0] = {0, 0};
        insertion.state.points[1] = {100, 50};
        insertion.Run(&insertion.journal);
        const auto written = insertion.Written();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(TagOf(written[0]), 1);
        EXPECT_EQ(insertion.ordinals, std::vector<uint32_t>{1});
    }
}

// 0 says that the records ended, 1 that one is broken. Seven stray bytes are less than a 16-byte
// record header and count as the end, whereas a whole header whose record lacks its last byte is
// damage. The EndRecord itself is not copied.
TEST(CopyPart, ResultTellsEndFromDamage) {
    struct Case {
        const char* name;
        Bytes source;
        uint8_t result;
        size_t copied;
    } cases[] = {
        {"end record", PartFileBytes(ValidPartHeader(1, 1), {TaggedLine(1), TaggedLine(2)}), 0, 2},
        {"end of data", PartFileBytes(ValidPartHeader(1, 1), {TaggedLine(1)}, false), 0, 1},
        {"header cut short",
         [] {
             Bytes b = PartFileBytes(ValidPartHeader(1, 1), {TaggedLine(1)}, false);
             b.resize(b.size() + 7, 0);
             return b;
         }(),
         0, 1},
        {"record cut short",
         [] {
             Bytes b = PartFileBytes(ValidPartHeader(1, 1), {TaggedLine(1), TaggedLine(2)}, false);
             b.resize(b.size() - 1);
             return b;
         }(),
         1, 1},
    };
    for (const Case& c : cases) {
        auto source = MemFileOf(c.source);
        source->Seek(PartRecords, CFile::begin);
        CMemFile target;
        EXPECT_EQ(CopyPartRecords(4, source.get(), &target, nullptr, nullptr, nullptr, nullptr), c.result)
            << c.name;
        EXPECT_EQ(target.GetLength(), c.copied * sizeof(LineRecord)) << c.name;
    }
}

// How far a copy gets depends on the damage, so limits are checked instead of results: no more
// bytes than the source has, and as many ordinals as next advanced from 0. The same bytes are then
// fitted as if they were a part file, which must work in place without changing the length.
TEST(CopyPart, DamagedCorpusCopiesOnlyWhatTheSourceHolds) {
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        auto source = MemFileOf(damaged.bytes);
        source->Seek(HeadSize, CFile::begin);
        CMemFile target;
        ToolState state;
        DrawingSetBlock head = ExampleHead();
        PointToolStateAt(state, head, 0);
        uint32_t next = 0;
        std::vector<uint32_t> ordinals;
        CopyPartRecords(1, source.get(), &target, &target, &next, &ordinals, &state);
        EXPECT_LE(target.GetLength(), damaged.bytes.size()) << damaged.name;
        EXPECT_EQ(ordinals.size(), next) << damaged.name;
        auto part = MemFileOf(damaged.bytes);
        FitPartRecords(RECT{0, 0, 300, 300}, part.get());
        EXPECT_EQ(part->GetLength(), damaged.bytes.size()) << damaged.name;
    }
}

} // namespace
