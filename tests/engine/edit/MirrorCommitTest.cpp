#include "engine/edit/MirrorCommit.h"
#include "EditTestSupport.h"
#include "engine/edit/TextTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Mirrored : BuiltStream {
    CMemFile copy;
    ToolState state;
    RasterCanvas canvas{8, 8};

    Mirrored(const std::vector<Bytes>& records, tagPOINTF p0, tagPOINTF p1) : BuiltStream(records) {
        const Bytes before = ContentOf(*store);
        state.points[0] = p0;
        state.points[1] = p1;
        MirrorSelectedElements(store.get(), &copy, &state, Scale96, &canvas.dc);
        EXPECT_EQ(ContentOf(*store), before) << "the store is only read";
    }
    std::vector<Bytes> Copies() { return SplitRecords(ContentOf(copy), 0); }
};

TEST(MirrorCommit, CopiesSelectedRecordsOfAnyDrawingReflectedThenAnEndRecord) {
    Mirrored m({LineBytes({1, 2}, {3, 4}, StateSelected, 4), LineBytes({1, 2}, {3, 4}, StateNormal),
                PointListBytes(ElementFill, {{10, 10}, {20, 10}, FillContourBreak, {5, 5}}, StateSelected)},
               {0, 0}, {0, 10}); // the line x = 0
    const auto copies = m.Copies();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0], LineBytes({-1, 2}, {-3, 4}, StateSelected, 4));
    EXPECT_EQ(copies[1],
              PointListBytes(ElementFill, {{-10, 10}, {-20, 10}, FillContourBreak, {-5, 5}}, StateSelected));
    EXPECT_EQ(copies[2], EndRecordBytes());

    Mirrored none({SampleRecord(ElementLine)}, {0, 0}, {1, 1});
    EXPECT_EQ(ContentOf(none.copy), EndRecordBytes());
}

TEST(MirrorCommit, EveryKindKeepsItsLengthAndVariableBytes) {
    Mirrored m(SelectedSamples(AllKinds()), {0, 0}, {10, 0}); // the line y = 0
    const auto copies = m.Copies();
    ASSERT_EQ(copies.size(), AllKinds().size() + 1);
    for (size_t i = 0; i < AllKinds().size(); ++i) {
        const Bytes source = SampleRecord(AllKinds()[i], StateSelected);
        SCOPED_TRACE(AllKinds()[i]);
        ASSERT_EQ(copies[i].size(), source.size());
        EXPECT_EQ(std::memcmp(copies[i].data(), source.data(), 16), 0);
    }
    const Bytes picture = copies[ElementPicture - FirstElementKind];
    EXPECT_EQ(std::memcmp(picture.data() + 68, "\xFF\xD8\0\x01\x02", 5), 0);
    EXPECT_EQ(PointIn(picture, 44).y, -10.0f); // each corner reflected in its own slot
}

TEST(MirrorCommit, RayFiguresReflectTheSecondRadiusOnlyWhereTheySeeIt) {
    for (uint8_t subtype = 0; subtype <= 5; ++subtype) {
        RayFigureRecord r{};
        r.subtype = subtype;
        r.centre = {50, 50};
        r.radius1 = {60, 50};
        r.radius2 = {55, 48};
        Mirrored m({RecordBytes(ElementRayFigure, r, {}, StateSelected)}, {0, 0}, {0, 1});
        const Bytes copy = m.Copies().at(0);
        const bool uses = subtype == 2 || subtype == 4 || subtype == 5;
        EXPECT_EQ(PointIn(copy, 48).x, uses ? -55.0f : 55.0f) << int(subtype);
        EXPECT_EQ(PointIn(copy, 40).x, -60.0f);
    }
}

// The text rule on an unflipped or flipped text.
struct TextMirror {
    uint8_t flip;
    int32_t angle;
};

TextMirror MirrorText(uint8_t flip, tagPOINTF p0, tagPOINTF p1, int32_t angle = 0) {
    Bytes text = TextBytes({40, 50}, "Ab", 120, StateSelected);
    text[offsetof(TextRecord, flip)] = flip;
    WriteAt<int32_t>(text, offsetof(TextRecord, font) + offsetof(FontBlock, angle), angle);
    Mirrored m({text}, p0, p1);
    const Bytes copy = m.Copies().at(0);
    return {copy[offsetof(TextRecord, flip)],
            ReadAt<int32_t>(copy, offsetof(TextRecord, font) + offsetof(FontBlock, angle))};
}

TEST(MirrorTextAngle, FlipStateFollowsTheLineDirection) {
    const struct {
        uint8_t flip;
        tagPOINTF p1; // seen from (100, 100)
        uint8_t expectedFlip;
        int32_t expectedAngle; // -1: not pinned
    } cases[] = {
        {FlipNone, {200, 100}, FlipVertical, 0},    {FlipNone, {0, 100}, FlipVertical, 0},
        {FlipNone, {100, 0}, FlipHorizontal, 0},    {FlipNone, {100, 200}, FlipHorizontal, 0},
        {FlipVertical, {200, 100}, FlipNone, 0},    {FlipHorizontal, {100, 0}, FlipNone, 0},
        {FlipNone, {200, 200}, FlipHorizontal, -1}, {FlipNone, {0, 200}, FlipHorizontal, -1},
        {FlipNone, {0, 0}, FlipHorizontal, -1},     {FlipNone, {200, 0}, FlipHorizontal, -1},
        {FlipNone, {200, 190}, FlipVertical, -1},   {FlipBoth, {200, 100}, FlipVertical, -1},
        {FlipBoth, {100, 0}, FlipHorizontal, -1},   {FlipBoth, {200, 150}, FlipVertical, -1},
    };
    for (const auto& c : cases) {
        const TextMirror r = MirrorText(c.flip, {100, 100}, c.p1);
        EXPECT_EQ(r.flip, c.expectedFlip) << int(c.flip) << " towards " << c.p1.x << "," << c.p1.y;
        if (c.expectedAngle >= 0) {
            EXPECT_EQ(r.angle, c.expectedAngle) << int(c.flip) << " towards " << c.p1.x << "," << c.p1.y;
        }
        EXPECT_GE(r.angle, 0);
        EXPECT_LT(r.angle, 3600);
    }
    // Mirrored twice in one line a text is unflipped again at its angle.
    EXPECT_EQ(MirrorText(FlipVertical, {0, 0}, {10, 0}, 300).flip, FlipNone);
}

TEST(MirrorTextAngle, UnmeasurableTextsAndEmptyLabelsOnlyReflectTheAnchor) {
    MirrorLine line;
    MakeMirrorLine(&line, 0, 0, 0, 10);
    RasterCanvas canvas(8, 8);
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 2; // no font for it
    font.angle = 300;
    uint8_t flip = FlipNone;
    tagPOINTF anchor{40, 50};
    MirrorTextAngle(90, "Ab", 2, &flip, &anchor, &font, &line, Scale96, &canvas.dc);
    EXPECT_EQ(anchor.x, -40.0f);
    EXPECT_EQ(anchor.y, 50.0f);
    EXPECT_EQ(flip, FlipNone);
    EXPECT_EQ(font.angle, 300);

    NumberedPointRecord empty{};
    std::strcpy(empty.font.face, "Sans");
    empty.font.size = 120;
    empty.point = {15, 25};
    Mirrored m({RecordBytes(ElementNumberedPoint, empty, {}, StateSelected)}, {0, 0}, {0, 10});
    const auto copy = ReadAt<NumberedPointRecord>(m.Copies().at(0), 0);
    EXPECT_EQ(copy.point.x, -15.0f);
    EXPECT_EQ(copy.flip, FlipNone);
}

Bytes Annotation(const char* label, uint32_t displayNumber) {
    AnnotationRecord r{};
    std::strcpy(r.font.face, "Sans");
    r.font.size = 120;
    r.displayNumber = displayNumber;
    r.labelAnchor = {70, 80};
    std::strcpy(r.label, label);
    return RecordBytes(ElementAnnotation, r, {}, StateSelected);
}

TEST(MirrorTextAngle, LabelsAreMeasuredAsShown) {
    auto anchorAfter = [](const Bytes& record) {
        Mirrored m({record}, {0, 0}, {0, 10});
        return ReadAt<AnnotationRecord>(m.Copies().at(0), 0).labelAnchor;
    };
    const tagPOINTF shown = anchorAfter(Annotation("$", 123456));
    const tagPOINTF typed = anchorAfter(Annotation("123456", 1));
    const tagPOINTF raw = anchorAfter(Annotation("$", 1));
    EXPECT_EQ(shown.x, typed.x);
    EXPECT_NE(shown.x, raw.x);
}

TEST(MirrorCommit, DamagedStreamsCloseTheCopyCleanly) {
    for (const DamagedStream& damaged : SelectedDamagedCorpus()) {
        SCOPED_TRACE(damaged.name);
        auto store = MemFileOf(damaged.bytes);
        CMemFile copy;
        ToolState state;
        state.points[1] = {10, 10};
        RasterCanvas canvas(8, 8);
        MirrorSelectedElements(store.get(), &copy, &state, Scale96, &canvas.dc);
        const Bytes copied = ContentOf(copy);
        // Whole records; closed by kind 2 unless the stream itself ran out before its EndRecord.
        const auto records = SplitRecords(copied, 0);
        const bool endless = damaged.name == "header cut short" || damaged.name == "no end record";
        if (!records.empty() && !endless) {
            EXPECT_EQ(HeaderOf(records.back()).kind, uint32_t(ElementEnd));
        }
    }
}

} // namespace
