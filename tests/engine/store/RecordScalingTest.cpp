/*
 * Checks the scaling and moving of stored records in place by comparing whole byte images. Two
 * tables say where the points and the font size lie in a record of a given kind, and
 * CheckEveryKind builds the expected image from them, so a change of a record's layout has to be
 * repeated there. The later tests cover font limits, contour breaks, long lists, refused records
 * and the pass over a whole store.
 */
#include "engine/store/RecordScaling.h"

#include "Delvane.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

namespace {

// The record offsets of every coordinate pair the operations must change, by kind (points of a
// point list come after the fixed part and are checked separately).
std::vector<size_t> FixedPointOffsets(uint32_t kind) {
    // A point is two four-byte floats, so neighbours lie 8 bytes apart. The dimension's seventh
    // starts at 164 and not at 160, because four other bytes come between.
    switch (kind) {
    case ElementLine:
    case ElementCircle:
        return {32, 40};
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse:
    case ElementRayFigure:
        return {32, 40, 48};
    case ElementRectangle:
    case ElementPicture:
        return {36, 44, 52, 60};
    case ElementBezier:
    case ElementPartFigure:
        return {32, 40, 48, 56};
    case ElementText:
    case ElementNumberedPoint:
        return {112};
    case ElementAnnotation:
        return {132};
    case ElementDimension:
        return {112, 120, 128, 136, 144, 152, 164};
    case ElementPoint:
        return {32};
    default:
        return {};
    }
}

size_t FontSizeOffset(uint32_t kind) {
    // 0 can stand for "no font size" because offset 0 of a record holds its kind.
    switch (kind) {
    case ElementText:
        return 92;
    case ElementAnnotation:
    case ElementDimension:
    case ElementNumberedPoint:
        return 96;
    default:
        return 0;
    }
}

// Runs `op` on one record followed by a line and checks every byte: changed coordinates as
// expected, everything else as it was, the file behind the record.
template <class Op, class Expect> void CheckEveryKind(Op op, Expect expectPoint, bool scalesRadiiAndFonts) {
    for (uint32_t kind = FirstElementKind; kind <= LastElementKind; ++kind) {
        const Bytes record = SampleRecord(kind);
        Bytes stream = record;
        // This second record is there to reveal a write that runs past the end of the first.
        const Bytes next = LineBytes({1, 1}, {2, 2});
        stream.insert(stream.end(), next.begin(), next.end());
        auto file = MemFileOf(stream);
        ASSERT_EQ(op(file.get(), kind), 1) << kind;
        EXPECT_EQ(file->GetPosition(), record.size()) << kind;
        Bytes after = ContentOf(*file);

        Bytes expected = stream;
        for (size_t offset : FixedPointOffsets(kind)) {
            // The old value is read from the untouched stream, so the expectation does not depend
            // on what the operation wrote.
            WriteAt(expected, offset, expectPoint(ReadAt<tagPOINTF>(stream, offset)));
        }
        const RecordShape shape = ShapeOfKind(kind);
        if (shape.variable == VariableData::Points) {
            const uint32_t n = ReadAt<uint32_t>(stream, shape.countOffset);
            for (uint32_t i = 0; i < n; ++i) {
                const size_t offset = shape.fixedSize + 8 * i;
                const tagPOINTF p = ReadAt<tagPOINTF>(stream, offset);
                // A contour break is a marker among the fill's points and not a place, so it must
                // keep its value.
                WriteAt(expected, offset, kind == ElementFill && IsFillContourBreak(p) ? p : expectPoint(p));
            }
        }
        if (scalesRadiiAndFonts && kind == ElementRectangle) {
            // Four radii, at 68, 72, 76 and 80. The 2.0f here and the 240 below, which is 120 * 2,
            // are fixed numbers: a caller that asks for this part of the check has to use 2 as its
            // horizontal factor.
            for (size_t offset = 68; offset < 84; offset += 4) {
                WriteAt(expected, offset, ReadAt<float>(stream, offset) * 2.0f);
            }
        }
        if (scalesRadiiAndFonts && FontSizeOffset(kind) != 0) {
            WriteAt<uint32_t>(expected, FontSizeOffset(kind), 240);
        }
        EXPECT_EQ(after, expected) << kind;
    }
}

// Unequal factors reveal a swap of x and y, and show that radii and font sizes follow the 2 and
// not the 3.
TEST(ScaleRecord, ChangesExactlyTheGeometryOfEveryKind) {
    CheckEveryKind([](CFile* f, uint32_t kind) { return ScaleRecord(f, 2.0f, 3.0f, kind, 0); },
                   [](tagPOINTF p) {
                       return tagPOINTF{p.x * 2.0f, p.y * 3.0f};
                   },
                   true);
}

TEST(OffsetRecord, MovesExactlyTheGeometryOfEveryKind) {
    CheckEveryKind([](CFile* f, uint32_t kind) { return OffsetRecord(f, 5.0f, -7.0f, kind); },
                   [](tagPOINTF p) {
                       return tagPOINTF{p.x + 5.0f, p.y - 7.0f};
                   },
                   false);
}

// From size 120, a factor of 0.05 gives 6 and is raised to 10, and 100 gives 12000 and is cut to
// 9999. A negative factor ends at the upper limit too. The keep flag holds the font at 120 but not
// the anchor, which still goes from 10 to 1000.
TEST(ScaleRecord, FontSizesAreClampedOrKept) {
    struct Case {
        float factor;
        uint8_t keep;
        uint32_t expected;
    } cases[] = {{0.05f, 0, 10}, {100.0f, 0, 9999}, {100.0f, 1, 120}, {-1.0f, 0, 9999}, {1.5f, 0, 180}};
    for (const Case& c : cases) {
        auto file = MemFileOf(TextBytes({10, 10}, "x", 120));
        ASSERT_EQ(ScaleRecord(file.get(), c.factor, 1.0f, ElementText, c.keep), 1);
        const Bytes after = ContentOf(*file);
        EXPECT_EQ(ReadAt<uint32_t>(after, 92), c.expected) << c.factor;
        EXPECT_EQ(ReadAt<float>(after, 112), 10.0f * c.factor) << "the anchor is scaled";
    }
}

// Points start at offset 36, 8 bytes each. The break at 44 needs both coordinates to match, 55555
// and 0. The point at 60 has y 1, so it is an ordinary point and doubles to (111110, 2).
TEST(ScaleRecord, FillContourBreaksStayButNearBreaksScale) {
    auto file =
        MemFileOf(PointListBytes(ElementFill, {{10, 10}, {55555.0f, 0.0f}, {20, 20}, {55555.0f, 1.0f}}));
    ASSERT_EQ(ScaleRecord(file.get(), 2.0f, 2.0f, ElementFill, 0), 1);
    const Bytes after = ContentOf(*file);
    EXPECT_EQ(ReadAt<float>(after, 36), 20.0f);
    EXPECT_EQ(ReadAt<float>(after, 44), 55555.0f);
    EXPECT_EQ(ReadAt<float>(after, 48), 0.0f);
    EXPECT_EQ(ReadAt<float>(after, 52), 40.0f);
    EXPECT_EQ(ReadAt<float>(after, 60), 111110.0f);
    EXPECT_EQ(ReadAt<float>(after, 64), 2.0f);
}

// Each x is its own index, so a block of the 8000 bytes that was skipped or scaled twice would
// show: point 256 must read 512 and point 999 must read 1998.
TEST(ScaleRecord, LongPointListsAreStreamedWhole) {
    std::vector<tagPOINTF> points(1000);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = {float(i), 1.0f};
    }
    auto file = MemFileOf(PointListBytes(ElementSpline, points));
    ASSERT_EQ(ScaleRecord(file.get(), 2.0f, 1.0f, ElementSpline, 0), 1);
    const Bytes after = ContentOf(*file);
    EXPECT_EQ(ReadAt<float>(after, 36 + 8 * 999), 1998.0f);
    EXPECT_EQ(ReadAt<float>(after, 36 + 8 * 256), 512.0f);
}

// ElementEnd is answered with 1 without any change, even when the record is really a line. The
// others give 0, and a refusal must come before the first write: the record cut to 40 bytes still
// holds its first point whole, yet that point may not be scaled. The position stays on the record
// as well.
TEST(ScaleRecord, EndRecordUnknownKindAndBrokenRecordsAreLeftAlone) {
    const Bytes line = LineBytes({1, 2}, {3, 4});
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t kind;
        uint8_t expected;
    } cases[] = {
        {"end record", EndRecordBytes(), ElementEnd, 1},
        {"kind 2 given on a line", line, ElementEnd, 1},
        {"unknown kind", line, 40000, 0},
        {"kind that disagrees with the header", line, ElementPoint, 0},
        {"record cut short", Bytes(line.begin(), line.begin() + 40), ElementLine, 0},
        {"count past the record",
         [] {
             Bytes b = PointListBytes(ElementFreehand, {{1, 1}});
             WriteAt<uint32_t>(b, 32, 1000);
             return b;
         }(),
         ElementFreehand, 0},
    };
    for (const Case& c : cases) {
        auto file = MemFileOf(c.bytes);
        EXPECT_EQ(ScaleRecord(file.get(), 2.0f, 2.0f, c.kind, 0), c.expected) << c.name;
        EXPECT_EQ(file->GetPosition(), 0u) << c.name;
        EXPECT_EQ(ContentOf(*file), c.bytes) << c.name;
        EXPECT_EQ(OffsetRecord(file.get(), 2.0f, 2.0f, c.kind), c.expected) << c.name;
        EXPECT_EQ(ContentOf(*file), c.bytes) << c.name;
    }
}

TEST(zp7194, ScalesAllOrOnlyTheSelectedRecords) {
    StreamBuilder builder;
    builder.Add(LineBytes({1, 1}, {2, 2}, StateSelected))
        .Add(TextBytes({4, 4}, "abc", 120, StateNormal))
        .Add(LineBytes({3, 3}, {5, 5}, StateDeleted))
        .Add(LineBytes({6, 6}, {7, 7}, StateSelected));
    {
        auto store = builder.File();
        // With 0 as the fourth argument, records that are not selected are stepped over, normal
        // and deleted alike, and the walk still has to reach the selected one behind them.
        zp7194(store.get(), 1.1f, 1.1f, 0, 1);
        const Bytes after = ContentOf(*store);
        EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(0) + 32), 1.1f);
        EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(1) + 112), 4.0f);
        EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(2) + 32), 3.0f);
        EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(3) + 32), 6.0f * 1.1f)
            << "walk goes on behind skips";
    }
    {
        auto store = builder.File();
        // With 1 as the fourth argument the state no longer matters. The last argument 0 leaves
        // the font at 120 here, whereas ScaleRecord with 0 in its last place scales it.
        zp7194(store.get(), 2.0f, 2.0f, 1, 0);
        const Bytes after = ContentOf(*store);
        EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(1) + 112), 8.0f);
        EXPECT_EQ(ReadAt<uint32_t>(after, builder.RecordOffset(1) + 92), 120u);
        EXPECT_EQ(ReadAt<float>(after, builder.RecordOffset(2) + 32), 6.0f) << "deleted ones too";
    }
}

} // namespace
