/*
 * Steps a RecordWalker through record streams and checks what it reports at each stop. Next moves
 * to the following record, and the getters and write calls then refer to that record until the
 * next step. A walk finishes in one of three ways: End on an EndRecord, EndOfData when the stream
 * runs out between records, and Damaged when a head or a record's frame does not add up. WalkAll
 * collects the visits for the tests that need the whole sequence.
 */
#include "engine/store/RecordWalker.h"

#include "support/DamagedStreams.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

namespace {

struct Visit {
    uint32_t kind;
    uint32_t ordinal;
    ULONGLONG position;
    uint32_t count;
};

// The walker's getters change with every step, so their values are copied into a Visit at once.
// The step that ended the walk comes back through last, since the visits alone cannot tell an end
// from damage.
std::vector<Visit> WalkAll(CFile& file, WalkStep* last) {
    RecordWalker walker(file);
    std::vector<Visit> visits;
    WalkStep step;
    while ((step = walker.Next()) == WalkStep::Record) {
        visits.push_back({walker.Kind(), walker.Ordinal(), walker.Position(), walker.VariableCount()});
        EXPECT_LT(visits.size(), 100000u) << "the walk must end";
    }
    *last = step;
    return visits;
}

TEST(RecordWalker, VisitsEveryKindInOrderWithOrdinalsAndPositions) {
    StreamBuilder builder;
    builder.Trailing("opaque trailing bytes");
    for (uint32_t kind = FirstElementKind; kind <= LastElementKind; ++kind) {
        // One deleted record is put among the others to show that the walk neither skips it nor
        // leaves a gap in the ordinals.
        builder.Add(SampleRecord(kind, kind == ElementCircle ? StateDeleted : StateNormal));
    }
    auto file = builder.File();
    WalkStep last;
    const auto visits = WalkAll(*file, &last);
    EXPECT_EQ(last, WalkStep::End);
    ASSERT_EQ(visits.size(), size_t(ElementKindCount));
    for (size_t i = 0; i < visits.size(); ++i) {
        EXPECT_EQ(visits[i].kind, FirstElementKind + i);
        EXPECT_EQ(visits[i].ordinal, i) << "deleted records keep their ordinal";
        EXPECT_EQ(visits[i].position, builder.RecordOffset(i));
    }
    // There is one record of each kind in order, so a kind minus FirstElementKind is its index.
    // The count is in units of the kind: 5 characters of text, 4 points of a fill.
    EXPECT_EQ(visits[ElementText - FirstElementKind].count, 5u);
    EXPECT_EQ(visits[ElementFill - FirstElementKind].count, 4u);
}

TEST(RecordWalker, EndLeavesTheFileOnTheEndRecordWithTheRecordCount) {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine)).Add(SampleRecord(ElementPicture));
    auto file = builder.File();
    RecordWalker walker(*file);
    ASSERT_EQ(walker.Next(), WalkStep::Record);
    ASSERT_EQ(walker.Next(), WalkStep::Record);
    EXPECT_EQ(file->GetPosition(), builder.RecordOffset(1) + sizeof(PictureRecord)) << "at the variable data";
    ASSERT_EQ(walker.Next(), WalkStep::End);
    EXPECT_EQ(walker.Position(), builder.EndOffset());
    // The file is put back on the EndRecord after reading it, so that new records can be written
    // over it. Ordinal is then the number of records passed, here 2.
    EXPECT_EQ(file->GetPosition(), builder.EndOffset());
    EXPECT_EQ(walker.Ordinal(), 2u);
    EXPECT_EQ(walker.Next(), WalkStep::End) << "stays ended";
}

TEST(RecordWalker, FixedPartIsHandedOverAndCanBeWrittenBack) {
    StreamBuilder builder;
    builder.Add(LineBytes({1, 2}, {3, 4})).Add(SampleRecord(ElementPoint));
    auto file = builder.File();
    RecordWalker walker(*file);
    ASSERT_EQ(walker.Next(), WalkStep::Record);
    LineRecord line = walker.FixedAs<LineRecord>();
    EXPECT_EQ(line.to.y, 4.0f);
    line.to.y = 9.0f;
    line.start.header.length = 5; // ignored: the walk keeps the checked frame
    walker.WriteFixed(&line);
    file->Seek(0, CFile::end); // callers may move the file between steps
    // Next goes by the position and length it checked earlier, so neither the moved file nor the
    // false length 5 can lead it astray. The length in the file also stays sizeof(LineRecord).
    ASSERT_EQ(walker.Next(), WalkStep::Record);
    EXPECT_EQ(walker.Kind(), uint32_t(ElementPoint));
    walker.WriteState(StateSelected);

    const Bytes bytes = ContentOf(*file);
    EXPECT_EQ(ReadAt<float>(bytes, builder.RecordOffset(0) + offsetof(LineRecord, to) + 4), 9.0f);
    EXPECT_EQ(ReadAt<uint32_t>(bytes, builder.RecordOffset(0) + 12), uint32_t(sizeof(LineRecord)));
    EXPECT_EQ(bytes[builder.RecordOffset(1) + 8], StateSelected);
}

TEST(RecordWalker, BareRecordsWalkFromAGivenPosition) {
    Bytes bytes = SampleRecord(ElementText);
    const Bytes end = EndRecordBytes();
    bytes.insert(bytes.end(), end.begin(), end.end());
    auto file = MemFileOf(bytes);
    // A start position given by the caller means that there is no head to read, and the records
    // begin right there.
    RecordWalker walker(*file, 0);
    EXPECT_FALSE(walker.HasHead());
    ASSERT_EQ(walker.Next(), WalkStep::Record);
    EXPECT_EQ(walker.Kind(), uint32_t(ElementText));
    EXPECT_EQ(walker.Next(), WalkStep::End);
}

TEST(RecordWalker, StreamWithoutEndRecordEndsAsEndOfData) {
    auto file = StreamBuilder().Add(SampleRecord(ElementLine)).WithoutEnd().File();
    WalkStep last;
    EXPECT_EQ(WalkAll(*file, &last).size(), 1u);
    EXPECT_EQ(last, WalkStep::EndOfData);
}

// Each damaged frame ends the walk as damaged at the broken record, never behind it.
TEST(RecordWalker, BrokenFramesEndTheWalkAsDamaged) {
    const StreamBuilder good = [] {
        StreamBuilder b;
        b.Add(SampleRecord(ElementLine)).Add(SampleRecord(ElementText)).Add(SampleRecord(ElementFill));
        return b;
    }();
    // Each case overwrites one 32-bit field of one record: offset 0 is the kind, 12 the length. A
    // count must fit the record exactly, so for a text of 5 both 6 and 4 are damage. The last case
    // needs 64-bit arithmetic: 0x20000004 * 8 is 0x100000020, whose low 32 bits are 32, just the
    // size of the 4 points really there.
    struct Case {
        const char* name;
        size_t record;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"kind 40000", 0, 0, 40000},
        {"kind 1", 1, 0, 1},
        {"length 0", 0, 12, 0},
        {"length 8", 1, 12, 8},
        {"length below the fixed size", 1, 12, 123},
        {"length past the end", 2, 12, 10000},
        {"text length too big", 1, offsetof(TextRecord, textLength), 6},
        {"text length too small", 1, offsetof(TextRecord, textLength), 4},
        {"fill count too big", 2, offsetof(FillRecord, pointCount), 5},
        {"fill count that wraps in 32 bits", 2, offsetof(FillRecord, pointCount), 0x20000004},
    };
    for (const Case& c : cases) {
        Bytes bytes = good.Build();
        WriteAt<uint32_t>(bytes, good.RecordOffset(c.record) + c.offset, c.value);
        auto file = MemFileOf(bytes);
        WalkStep last;
        const auto visits = WalkAll(*file, &last);
        EXPECT_EQ(last, WalkStep::Damaged) << c.name;
        // The records ahead of the broken one are still visited, so the count equals its index.
        EXPECT_EQ(visits.size(), c.record) << c.name;
    }
}

// A head that is not complete is damage, but a complete head with nothing behind it is a stream
// that has run out. The same goes for 15 more bytes, one short of a record header.
TEST(RecordWalker, HeadProblemsAreDamagedAndShortHeadersEndOfData) {
    struct Case {
        const char* name;
        size_t length;
        WalkStep expected;
    } cases[] = {
        {"empty", 0, WalkStep::Damaged},
        {"16 bytes", 16, WalkStep::Damaged},
        {"head only", HeadSize, WalkStep::EndOfData},
        {"head and 15 bytes", HeadSize + 15, WalkStep::EndOfData},
    };
    const Bytes full = StreamBuilder().Build();
    for (const Case& c : cases) {
        Bytes bytes(full.begin(), full.begin() + static_cast<long>(c.length));
        auto file = MemFileOf(bytes);
        RecordWalker walker(*file);
        EXPECT_EQ(walker.Next(), c.expected) << c.name;
    }
    StreamBuilder huge;
    // The head itself can be read here, so HasHead is true; the first step fails because the
    // records would start behind a block longer than the file.
    huge.Head().trailingLength = 0xFFFFFFFF;
    auto file = huge.File();
    RecordWalker walker(*file);
    EXPECT_TRUE(walker.HasHead());
    EXPECT_EQ(walker.Next(), WalkStep::Damaged) << "trailing block past the end";
}

// What counts is that WalkAll comes back at all, since its loop is left on a step other than
// Record.
TEST(RecordWalker, EveryDamagedStreamEndsCleanly) {
    for (const DamagedStream& stream : DamagedStreamCorpus()) {
        auto file = MemFileOf(stream.bytes);
        WalkStep last;
        WalkAll(*file, &last);
        EXPECT_NE(last, WalkStep::Record) << stream.name;
    }
}

} // namespace
