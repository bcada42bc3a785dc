/*
 * Exercises zp7101, zp7170, zp7190 and zp7194 on in-memory streams and checks the results byte for
 * byte at fixed offsets. zp7101 creates a stream in an empty store, validates an existing one, and
 * rescales its records when the caller passes a different pixel scale; zp7190 reads the page setup
 * of the current drawing and zp7170 writes it. The tests get their input from StreamBuilder, or
 * from a damaged-stream corpus, snapshot the content, call the function, then compare offsets or
 * the whole content. Stores are built anew in each test or loop pass, so no state carries over
 * between tests.
 */
#include "Delvane.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"
#include "platform/base/CodePage.h"

#include "support/DamagedStreams.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The -1 defaults act as a marker: a field still at -1 after a call was not filled in.
struct PageSetup {
    SHORT paper = -1;
    SHORT orientation = -1;
    SHORT frame = -1;
    RECT margins{-1, -1, -1, -1};
};

// The values passed here reappear in ExpectedNewStream: paper 9, orientation 2, frame 1, left and
// right margins 191, top and bottom 254. Changing one means changing the other. All arguments are
// pointers to locals, so the caller sees only the answer: 1 for a new stream, 2 when the store
// already held a usable one, 0 for a refusal.
BYTE Create(CFile& store, double scale = Scale96) {
    SHORT paper = 9, orientation = 2, frame = 1;
    double sx = scale, sy = scale;
    RECT margins{191, 254, 191, 254};
    return zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
}

// The scales are taken by value, so the pointers handed on refer to copies and the caller's scales
// cannot change.
BYTE ReadWithScale(CFile& store, double sx, double sy, PageSetup* out) {
    return zp7101(&store, &out->paper, &out->orientation, &out->frame, &sx, &sy, &out->margins);
}

// Copies the GBK bytes without a terminator, so the text ends only because the buffer was zeroed
// beforehand. The offset is not checked; the caller must leave enough room.
void PutText(Bytes& bytes, size_t offset, const char* utf8) {
    const CString gbk = GbkFromUtf8(utf8);
    std::memcpy(bytes.data() + offset, gbk.GetString(), static_cast<size_t>(gbk.GetLength()));
}

// The new stream, byte for byte from the tables of the format.
Bytes ExpectedNewStream() {
    // Every byte not set below is expected to be zero. The regions add up to the size: 100 slots
    // of 172 bytes from 168 end at 17368, 32 drawings of 120 bytes from 17448 end at 21288, and 16
    // more bytes reach 21304.
    Bytes b(21304, 0);
    WriteAt<uint32_t>(b, 100, 0x19710710);
    WriteAt<uint32_t>(b, 104, 2);
    WriteAt<double>(b, 112, Scale96);
    WriteAt<double>(b, 120, Scale96);
    b[132] = 1;
    // Starts at 1 because entry 0, at byte 134, stays zero; bytes 135 to 165 get 100.
    for (int i = 1; i < 32; ++i) {
        b[134 + i] = 100;
    }
    b[166] = 2;
    for (int j = 0; j < 100; ++j) {
        const size_t s = 168 + 172 * j;
        WriteAt<uint32_t>(b, s + 64, 1);
        b[s + 69] = '$';
    }
    // Only the first two slots get a name and a number; the other 98 keep just the defaults from
    // the loop.
    PutText(b, 168, "测点");
    WriteAt<uint32_t>(b, 168 + 52, 1);
    WriteAt<uint32_t>(b, 168 + 56, 10001);
    PutText(b, 168 + 172, "注释");
    WriteAt<uint32_t>(b, 168 + 172 + 52, 1);
    WriteAt<uint32_t>(b, 168 + 172 + 56, 10000);
    // Drawing 0 carries the caller's page setup, while the other 31 get orientation 1 and frame 0
    // but share its paper and margins.
    for (int i = 0; i < 32; ++i) {
        const size_t d = 17448 + 120 * i;
        WriteAt<int16_t>(b, d + 40, 9);
        WriteAt<int16_t>(b, d + 42, i == 0 ? 2 : 1);
        WriteAt<int16_t>(b, d + 44, i == 0 ? 1 : 0);
        WriteAt<int32_t>(b, d + 48, 191);
        WriteAt<int32_t>(b, d + 52, 254);
        WriteAt<int32_t>(b, d + 56, 191);
        WriteAt<int32_t>(b, d + 60, 254);
        // The unsigned literal matters: drawing 31 needs bit 31, 0x80000000, which a signed int
        // cannot hold.
        WriteAt<uint32_t>(b, d + 64, 1u << i);
        WriteAt<uint32_t>(b, d + 68, 1u << i);
        b[d + 72] = i == 0 ? 1 : 0;
        b[d + 73] = 100;
        b[d + 74] = 100;
        b[d + 75] = i == 0 ? 0 : 254;
        b[d + 76] = i == 0 ? 1 : 254;
    }
    PutText(b, 17448, "主图");
    WriteAt<uint32_t>(b, 21288, 2);
    WriteAt<uint32_t>(b, 21300, 16);
    return b;
}

TEST(zp7101, CreatesTheNewStreamExactlyAndOnlyOnce) {
    CMemFile store;
    EXPECT_EQ(Create(store), 1);
    EXPECT_EQ(ContentOf(store), ExpectedNewStream());

    // With all pointers null the call only judges the stream, so 1 here means valid, not created.
    // The next call passes real values and gets 2.
    EXPECT_EQ(zp7101(&store, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Create(store), 2) << "a store that holds anything is never re-created";
    EXPECT_EQ(ContentOf(store), ExpectedNewStream());
}

TEST(zp7101, RefusesCreationWithUnusableScales) {
    // NaN needs its own case because it compares false with everything, so a plain "scale <= 0"
    // test would let it through.
    for (double scale : {0.0, -2.6, std::numeric_limits<double>::infinity(), std::nan("")}) {
        CMemFile store;
        EXPECT_EQ(Create(store, scale), 0) << scale;
        EXPECT_EQ(store.GetLength(), 0u);
    }
}

TEST(zp7101, ValidityTest) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything. Each
        // one alters a single field of an otherwise valid head, so a wrong answer points to that
        // field.
        void (*edit)(DrawingSetBlock&);
        BYTE expected;
    } cases[] = {
        {"new stream", [](DrawingSetBlock&) {}, 1},
        {"format word 0x102", [](DrawingSetBlock& h) { h.formatWord = 0x102; }, 1},
        {"format word 3", [](DrawingSetBlock& h) { h.formatWord = 3; }, 0},
        {"wrong magic", [](DrawingSetBlock& h) { h.magic = 0x19710711; }, 0},
        {"current drawing 31", [](DrawingSetBlock& h) { h.currentDrawing = 31; }, 1},
        {"current drawing 32", [](DrawingSetBlock& h) { h.currentDrawing = 32; }, 0},
        {"current drawing 200", [](DrawingSetBlock& h) { h.currentDrawing = 200; }, 0},
        {"no drawings", [](DrawingSetBlock& h) { h.drawingCount = 0; }, 0},
        {"32 drawings", [](DrawingSetBlock& h) { h.drawingCount = 32; }, 1},
        {"33 drawings", [](DrawingSetBlock& h) { h.drawingCount = 33; }, 0},
        {"zero scale", [](DrawingSetBlock& h) { h.scaleX = 0.0; }, 0},
        {"negative scale", [](DrawingSetBlock& h) { h.scaleY = -1.0; }, 0},
        {"NaN scale", [](DrawingSetBlock& h) { h.scaleY = std::nan(""); }, 0},
        {"infinite scale", [](DrawingSetBlock& h) { h.scaleX = std::numeric_limits<double>::infinity(); }, 0},
    };
    for (const Case& c : cases) {
        StreamBuilder builder;
        c.edit(builder.Head());
        auto store = builder.File();
        const Bytes before = ContentOf(*store);
        EXPECT_EQ(zp7101(store.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), c.expected)
            << c.name;
        PageSetup out;
        // Passing Scale96 back leaves nothing to rescale, so the content must stay identical even
        // where the answer is 2.
        EXPECT_EQ(ReadWithScale(*store, Scale96, Scale96, &out), c.expected ? 2 : 0) << c.name;
        EXPECT_EQ(ContentOf(*store), before) << c.name;
    }
    // Streams too short for a whole head are refused, even when just one byte is missing. They are
    // not empty, so they must not be taken for a store to be created.
    for (size_t length : {size_t(16), size_t(HeadSize - 1)}) {
        Bytes bytes = StreamBuilder().Build();
        bytes.resize(length);
        auto store = MemFileOf(bytes);
        EXPECT_EQ(zp7101(store.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << length;
    }
}

// The three records differ in state and drawing number to show that neither exempts a record from
// scaling.
TEST(zp7101, RescalesEveryRecordToTheNewPixelSizeOnce) {
    StreamBuilder builder;
    builder.Add(LineBytes({10, 20}, {30, 40}))
        .Add(TextBytes({8, 4}, "T", 120, StateDeleted))
        .Add(LineBytes({2, 2}, {4, 4}, StateSelected, 2));
    auto store = builder.File();
    PageSetup out;
    EXPECT_EQ(ReadWithScale(*store, Scale120, Scale120, &out), 2);
    const Bytes once = ContentOf(*store);
    // The factor is old scale over new scale, narrowed to float before multiplying. The exact
    // comparisons below depend on that: 10 becomes 12.5, 40 becomes 50, 8 becomes 10 and 4 becomes
    // 5.
    const float f = static_cast<float>(Scale96 / Scale120);
    EXPECT_FLOAT_EQ(f, 1.25f);
    const size_t line = builder.RecordOffset(0), text = builder.RecordOffset(1),
                 other = builder.RecordOffset(2);
    EXPECT_EQ(ReadAt<float>(once, line + 32), 10 * f);
    EXPECT_EQ(ReadAt<float>(once, line + 44), 40 * f);
    EXPECT_EQ(ReadAt<float>(once, text + 112), 8 * f) << "deleted records are scaled too";
    EXPECT_EQ(ReadAt<uint32_t>(once, text + 92), 120u) << "font sizes keep their point size";
    EXPECT_EQ(ReadAt<float>(once, other + 40), 4 * f) << "records of other drawings too";
    EXPECT_EQ(ReadAt<double>(once, 112), Scale120);
    EXPECT_EQ(ReadAt<double>(once, 120), Scale120);

    // The first call stored the new scales, so this one finds them equal to its own. Without that
    // update the coordinates would grow by 1.25 on each call.
    EXPECT_EQ(ReadWithScale(*store, Scale120, Scale120, &out), 2);
    EXPECT_EQ(ContentOf(*store), once) << "a second identical call changes nothing";
}

TEST(zp7101, PairThatDiffersOnlyInYScalesOnlyY) {
    StreamBuilder builder;
    builder.Add(LineBytes({10, 20}, {30, 40}));
    auto store = builder.File();
    PageSetup out;
    EXPECT_EQ(ReadWithScale(*store, Scale96, Scale120, &out), 2);
    const Bytes bytes = ContentOf(*store);
    // Offset 32 holds the first x and 36 the first y: x stays 10 while y goes from 20 to 25.
    EXPECT_EQ(ReadAt<float>(bytes, builder.RecordOffset(0) + 32), 10.0f);
    EXPECT_EQ(ReadAt<float>(bytes, builder.RecordOffset(0) + 36),
              20 * static_cast<float>(Scale96 / Scale120));
}

TEST(zp7101, RescaleStopsAtADamagedRecordAndStillAnswers2) {
    StreamBuilder builder;
    builder.Add(LineBytes({10, 20}, {30, 40})).Add(LineBytes({1, 1}, {2, 2})).Add(LineBytes({8, 8}, {9, 9}));
    Bytes bytes = builder.Build();
    // Overwrites the start of the middle record with 40000, so the walk cannot get past it. Record
    // 0 is already scaled from 10 to 12.5, record 2 keeps its 8, and the head still receives the
    // new scale.
    WriteAt<uint32_t>(bytes, builder.RecordOffset(1), 40000);
    auto store = MemFileOf(bytes);
    PageSetup out;
    EXPECT_EQ(ReadWithScale(*store, Scale120, Scale120, &out), 2);
    const Bytes after = ContentOf(*store);
    EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(0) + 32), 12.5f);
    EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(2) + 32), 8.0f);
    EXPECT_EQ(ReadAt<double>(after, 112), Scale120);
}

TEST(zp7101, RefusesUnusableCallerScales) {
    // Only the x scale is bad here; one unusable value is enough to refuse the whole call before
    // anything is written.
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        auto store = StreamBuilder().Add(LineBytes({1, 1}, {2, 2})).File();
        const Bytes before = ContentOf(*store);
        PageSetup out;
        EXPECT_EQ(ReadWithScale(*store, scale, Scale96, &out), 0) << scale;
        EXPECT_EQ(ContentOf(*store), before);
    }
}

// A stored scale far from the caller's gives a factor that single precision holds only as infinity
// or 0; rescaling by it would lose every coordinate and then store the new scale.
TEST(zp7101, RefusesARescaleWhoseFactorSinglePrecisionCannotHold) {
    // Divided by 2.6458, 1e300 overflows a float and 1e-300 becomes 0. 1e-40 gives about 3.8e-41,
    // below the smallest normal float of about 1.2e-38, so factors that would lose precision are
    // refused too.
    for (double stored : {1e300, 1e-300, 1e-40}) {
        StreamBuilder builder;
        builder.Head().scaleX = stored;
        auto store = builder.Add(LineBytes({10, 20}, {30, 40})).File();
        const Bytes before = ContentOf(*store);
        PageSetup out;
        EXPECT_EQ(ReadWithScale(*store, 2.6458, 2.6458, &out), 0) << stored;
        EXPECT_EQ(ContentOf(*store), before) << stored;
    }
}

// Current drawing 3 inherits the page setup of drawing 0; drawing 0's own parent is not followed.
StreamBuilder InheritingStream() {
    // Each paper value reveals how far the lookup went: 8 means the parent was ignored, 9 means
    // one step, 11 means two.
    StreamBuilder builder;
    DrawingSetBlock& head = builder.Head();
    head.drawingCount = 4;
    head.currentDrawing = 3;
    head.drawings[3].pageSetupParent = 0;
    head.drawings[3].paper = 8;
    head.drawings[0].pageSetupParent = 2;
    head.drawings[2].paper = 11;
    return builder;
}

TEST(PageSetup, FollowsTheParentOnce) {
    auto store = InheritingStream().File();
    PageSetup out;
    EXPECT_EQ(ReadWithScale(*store, Scale96, Scale96, &out), 2);
    EXPECT_EQ(out.paper, 9);
    EXPECT_EQ(out.orientation, 2);
    EXPECT_EQ(out.frame, 1);
    EXPECT_EQ(out.margins.left, 191);
    EXPECT_EQ(out.margins.bottom, 254);

    PageSetup read;
    EXPECT_EQ(zp7190(store.get(), &read.paper, &read.orientation, &read.frame, &read.margins, 0), 1);
    EXPECT_EQ(read.paper, 9);

    SHORT paper = 5;
    // Selector 2 writes the paper alone, so the other pointers may be null. The write goes to the
    // drawing that the read resolves to, leaving 8 in drawing 3 and 11 in drawing 2.
    EXPECT_EQ(zp7170(store.get(), &paper, nullptr, nullptr, nullptr, 2), 1);
    const Bytes bytes = ContentOf(*store);
    EXPECT_EQ(ReadAt<int16_t>(bytes, 17448 + 40), 5) << "the parent's paper changes";
    EXPECT_EQ(ReadAt<int16_t>(bytes, 17448 + 3 * 120 + 40), 8);
    EXPECT_EQ(ReadAt<int16_t>(bytes, 17448 + 2 * 120 + 40), 11);
}

TEST(PageSetup, WhichChoosesTheGroups) {
    // Selector 0 takes all four groups and 1 to 4 take one each. An unknown value such as 9
    // touches nothing, yet both functions still answer 1.
    struct Case {
        BYTE which;
        bool margins, paper, orientation, frame;
    } cases[] = {
        {0, true, true, true, true},    {1, true, false, false, false}, {2, false, true, false, false},
        {3, false, false, true, false}, {4, false, false, false, true}, {9, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto store = StreamBuilder().File();
        PageSetup read;
        EXPECT_EQ(zp7190(store.get(), &read.paper, &read.orientation, &read.frame, &read.margins, c.which),
                  1);
        EXPECT_EQ(read.margins.top == 254, c.margins) << int(c.which);
        EXPECT_EQ(read.paper == 9, c.paper) << int(c.which);
        EXPECT_EQ(read.orientation == 2, c.orientation) << int(c.which);
        EXPECT_EQ(read.frame == 1, c.frame) << int(c.which);

        // Each value differs from the stored default, so a match after the call proves that the
        // group was written.
        SHORT paper = 7, orientation = 1, frame = 0;
        RECT margins{1, 2, 3, 4};
        EXPECT_EQ(zp7170(store.get(), &paper, &orientation, &frame, &margins, c.which), 1);
        const Bytes bytes = ContentOf(*store);
        const DrawingRecord d = ReadAt<DrawingRecord>(bytes, 17448);
        EXPECT_EQ(d.marginTop == 2, c.margins) << int(c.which);
        EXPECT_EQ(d.marginBottom == 4, c.margins) << int(c.which);
        EXPECT_EQ(d.paper == 7, c.paper) << int(c.which);
        EXPECT_EQ(d.orientation == 1, c.orientation) << int(c.which);
        EXPECT_EQ(d.frame == 0, c.frame) << int(c.which);
    }
}

// Counts the writes, to see that an unchanged orientation writes nothing.
class CountingFile : public CMemFile {
public:
    // Counts calls, not bytes, and then forwards so that the file still behaves normally.
    void Write(const void* buffer, UINT count) override {
        ++writes;
        CMemFile::Write(buffer, count);
    }
    int writes = 0;
};

TEST(PageSetup, WritesNothingForAnUnchangedOrientationOrAnUnusableHead) {
    CountingFile store;
    const Bytes bytes = StreamBuilder().Build();
    store.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Filling the store went through the same counter, so it is reset before the calls under test.
    store.writes = 0;
    SHORT orientation = 2;
    EXPECT_EQ(zp7170(&store, nullptr, &orientation, nullptr, nullptr, 3), 1);
    EXPECT_EQ(store.writes, 0);
    orientation = 1;
    EXPECT_EQ(zp7170(&store, nullptr, &orientation, nullptr, nullptr, 3), 1);
    EXPECT_EQ(store.writes, 1);

    for (const DamagedStream& stream : DamagedStreamCorpus()) {
        auto file = MemFileOf(stream.bytes);
        SHORT paper = 3;
        PageSetup read;
        EXPECT_EQ(zp7190(file.get(), &read.paper, &read.orientation, &read.frame, &read.margins, 0), 1);
        EXPECT_EQ(zp7170(file.get(), &paper, &orientation, &paper, &read.margins, 0), 1);
        DrawingSetBlock head;
        // The check applies only when a whole head can be read and is unusable; with a usable
        // head, zp7170 may rightly change the content. Both calls answer 1 either way, so the
        // untouched bytes and the remaining -1 are what show that nothing was done.
        if (ReadDrawingSetBlock(*file, &head) && !IsUsableHead(head)) {
            EXPECT_EQ(ContentOf(*file), stream.bytes) << stream.name;
            EXPECT_EQ(read.paper, -1) << stream.name;
        }
    }
}

TEST(DamagedStreams, EveryOperationEndsCleanly) {
    for (const DamagedStream& stream : DamagedStreamCorpus()) {
        // All the calls share one file, so later ones run on whatever the earlier ones left. Most
        // answers are ignored; what counts is that each call returns.
        auto file = MemFileOf(stream.bytes);
        EXPECT_LE(zp7101(file.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1) << stream.name;
        PageSetup out;
        ReadWithScale(*file, Scale120, Scale96, &out);
        zp7194(file.get(), 2.0f, 0.5f, 0, 0);
        zp7194(file.get(), 2.0f, 0.5f, 1, 1);
        uint32_t ordinal = 0;
        RecordIndexAtPosition(file.get(), file->GetLength(), &ordinal);
        // The limit is the larger of the input size and 21304, the length of a new stream: 500
        // input bytes allow 21304, while 30000 allow no growth.
        EXPECT_LE(file->GetLength(), std::max<ULONGLONG>(stream.bytes.size(), 21304)) << stream.name;
    }
}

} // namespace
