#include "engine/edit/FlipTurnCommit.h"
#include "EditTestSupport.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(tagPOINTF actual, tagPOINTF expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

struct Flipped : BuiltStream {
    CMemFile journal;

    explicit Flipped(const std::vector<Bytes>& records) : BuiltStream(records) {}
    void Run(uint8_t code) { FlipRotateSelection(code, store.get(), &journal); }
};

int32_t AngleAt(const Bytes& record, size_t font) {
    return ReadAt<int32_t>(record, font + offsetof(FontBlock, angle));
}

TEST(FlipRotateSelection, TurnsAndFlipsEachElementAboutItsOwnMiddle) {
    Flipped f({LineBytes({0, 0}, {10, 0}, StateSelected), LineBytes({100, 0}, {110, 10}, StateSelected)});
    f.Run(TransformTurn90);
    ExpectNear(PointIn(f.Record(0), 32), {5, 5});
    ExpectNear(PointIn(f.Record(0), 40), {5, -5});
    Flipped g({LineBytes({0, 0}, {10, 10}, StateSelected), LineBytes({100, 0}, {110, 10}, StateSelected)});
    g.Run(TransformFlipHorizontal);
    ExpectNear(PointIn(g.Record(0), 32), {10, 0});
    ExpectNear(PointIn(g.Record(1), 40), {100, 10});
}

TEST(FlipRotateSelection, TextsChangeTheirFlipStateOrAngleAndKeepTheirAnchor) {
    Flipped f({TextBytes({40, 50}, "AB", 120, StateSelected)}); // FlipState 2, angle 450
    f.Run(TransformFlipHorizontal);
    EXPECT_EQ(f.Record(0)[offsetof(TextRecord, flip)], FlipNone);
    f.Run(TransformFlipVertical);
    EXPECT_EQ(f.Record(0)[offsetof(TextRecord, flip)], FlipVertical);
    for (int i = 0; i < 8; ++i) {
        f.Run(TransformTurn45);
    }
    EXPECT_EQ(AngleAt(f.Record(0), offsetof(TextRecord, font)), 450);
    f.Run(TransformTurn180);
    EXPECT_EQ(AngleAt(f.Record(0), offsetof(TextRecord, font)), 2250);
    ExpectNear(PointIn(f.Record(0), offsetof(TextRecord, anchor)), {40, 50});

    // A stored angle near the top of the range comes back into 0..3599.
    Bytes huge = TextBytes({0, 0}, "A", 120, StateSelected);
    WriteAt<int32_t>(huge, offsetof(TextRecord, font) + offsetof(FontBlock, angle), INT32_MAX);
    Flipped h({huge});
    h.Run(TransformTurn180);
    EXPECT_EQ(AngleAt(h.Record(0), offsetof(TextRecord, font)), (int64_t(INT32_MAX) + 1800) % 3600);
}

TEST(FlipRotateSelection, EntriesForEveryKindAndCirclesAndPointsUnchanged) {
    const auto kinds = AllKinds();
    const auto sources = SlotSources();
    for (uint8_t code : {TransformFlipHorizontal, TransformTurn90}) {
        Flipped g(SelectedSamples(kinds));
        const Bytes before = ContentOf(*g.store);
        g.Run(code);
        const auto entries = JournalEntries(g.journal);
        ASSERT_EQ(entries.size(), kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(testing::Message() << kinds[i] << " code " << int(code));
            const Bytes after = g.Record(i);
            const Bytes was = RecordIn(before, g.builder.RecordOffset(i), after.size());
            EXPECT_EQ(entries[i], ExpectedEntry(sources[i], code, static_cast<uint32_t>(i), was, after));
            if (kinds[i] == ElementCircle || kinds[i] == ElementPoint) {
                EXPECT_EQ(after, was);
            }
        }
    }
    Flipped f(SelectedSamples(kinds));
    f.Run(TransformTurn90);
    // The fill's break stays in place; its real points turn.
    const Bytes fill = f.Record(size_t(ElementFill - FirstElementKind));
    EXPECT_TRUE(IsFillContourBreak(PointIn(fill, 36 + 24)));
    // The rectangle keeps its radii.
    const Bytes rect = f.Record(size_t(ElementRectangle - FirstElementKind));
    EXPECT_EQ(ReadAt<float>(rect, 68), 2.0f);
    EXPECT_EQ(ReadAt<float>(rect, 80), 5.0f);
}

TEST(FlipRotateSelection, OnlySelectedRecordsVisibleInTheCurrentDrawing) {
    Flipped f({LineBytes({0, 0}, {10, 0}, StateSelected, 4), LineBytes({0, 0}, {10, 0}, StateNormal, 1),
               LineBytes({0, 0}, {10, 0}, StateSelected, 1)});
    f.Run(TransformFlipHorizontal);
    EXPECT_EQ(PointIn(f.Record(0), 32).x, 0.0f);
    EXPECT_EQ(PointIn(f.Record(1), 32).x, 0.0f);
    EXPECT_EQ(PointIn(f.Record(2), 32).x, 10.0f);
    const auto entries = JournalEntries(f.journal);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(ReadAt<uint32_t>(entries[0], 8), 2u);
}

TEST(FlipRotateSelection, AJournalFailingAtTheSecondRecordKeepsOneWholeEntry) {
    StreamBuilder builder;
    for (int i = 0; i < 3; ++i) {
        builder.Add(LineBytes({0, 0}, {10, 0}, StateSelected));
    }
    auto store = builder.File();
    FailingJournal journal(152 + 100);
    FlipRotateSelection(TransformTurn180, store.get(), &journal);
    const Bytes all = ContentOf(*store);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(PointIn(all, builder.RecordOffset(size_t(i)) + 32), {10, 0});
    }
    EXPECT_EQ(JournalEntries(journal).size(), 1u);
}

TEST(FlipRotateSelection, DamagedStreamsEndTheWalkCleanly) {
    for (const DamagedStream& damaged : SelectedDamagedCorpus()) {
        for (uint8_t code = 0; code <= 8; ++code) {
            auto store = MemFileOf(damaged.bytes);
            CMemFile journal;
            FlipRotateSelection(code, store.get(), &journal);
            EXPECT_EQ(store->GetLength(), damaged.bytes.size()) << damaged.name;
            JournalEntries(journal);
        }
    }
}

} // namespace
