#include "engine/edit/AttributeApplication.h"
#include "EditTestSupport.h"
#include "engine/Delvane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Applied : BuiltStream {
    CMemFile journal;
    uint8_t result = 0;

    Applied(const std::vector<Bytes>& records, uint8_t code, const void* value) : BuiltStream(records) {
        result = zp7124(code, store.get(), &journal, const_cast<void*>(value));
    }
};

TEST(ApplyAttribute, WritesTheOneFieldOfKindsThatCarryIt) {
    const PenStyle pen{LineDashDot, 9};
    const FillStyle fill{FillVerticalLines, 12};
    const struct {
        uint32_t kind;
        uint8_t code;
        const void* value;
        int pair; // the record's style pair, -1 when the kind has none of the group
        uint8_t expected[2];
    } cases[] = {
        {ElementLine, AttributeLineStyle, &pen, 28, {LineDashDot, 4}},
        {ElementRectangle, AttributeLineColour, &pen, 32, {0, 9}},
        {ElementPicture, AttributeLineStyle, &pen, 32, {LineDashDot, 0}},
        {ElementPartFigure, AttributeLineColour, &pen, 28, {0, 9}},
        {ElementText, AttributeLineStyle, &pen, -1, {}},
        {ElementFill, AttributeLineColour, &pen, -1, {}},
        {ElementRectangle, AttributeFillPattern, &fill, 34, {FillVerticalLines, 0}},
        {ElementFill, AttributeFillPattern, &fill, 28, {FillVerticalLines, 2}},
        {ElementEllipse, AttributeFillColour, &fill, 30, {0, 12}},
        {ElementCircle, AttributeFillPattern, &fill, 30, {FillVerticalLines, 5}},
        {ElementArc, AttributeFillPattern, &fill, -1, {}},
        {ElementHalfEllipse, AttributeFillPattern, &fill, -1, {}},
        {ElementLine, 0, &pen, -1, {}},
        {ElementLine, 12, &pen, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " code " << int(c.code));
        const Bytes before = SampleRecord(c.kind, StateSelected);
        Applied a({before}, c.code, c.value);
        Bytes expected = before;
        if (c.pair >= 0) {
            std::memcpy(expected.data() + c.pair, c.expected, 2);
        }
        EXPECT_EQ(a.Record(0), expected);
        EXPECT_EQ(a.result, c.pair >= 0 ? 1 : 0);
        const auto entries = JournalEntries(a.journal);
        ASSERT_EQ(entries.size(), c.pair >= 0 ? 1u : 0u);
        if (c.pair >= 0) {
            // Type, ordinal, group, the pair before and after, the length; nothing else.
            const bool isPen = c.code == AttributeLineStyle || c.code == AttributeLineColour;
            Bytes e(184, 0);
            WriteAt<uint32_t>(e, 0, 35);
            e[8] = isPen ? AttributePen : AttributeFill;
            const size_t slot = isPen ? 92 : 94;
            std::memcpy(e.data() + slot, before.data() + c.pair, 2);
            std::memcpy(e.data() + slot + 84, c.expected, 2);
            WriteAt<uint32_t>(e, 180, 184);
            EXPECT_EQ(entries[0], e);
        }
    }
}

TEST(ApplyAttribute, FontCodesChangeOneFontFieldOfTextBearingKinds) {
    FontBlock value{};
    std::strcpy(value.face, "Serif");
    value.colour = 13;
    value.angle = -450;
    value.bold = 0;
    value.italic = 1;
    value.underline = 1;
    const struct {
        uint8_t code;
        uint32_t sizeIndex;
        size_t offset; // within the FontBlock
        uint32_t expected;
    } cases[] = {
        {AttributeFontSize, 9, 64, 120},
        {AttributeFontSize, 30, 64, 300},
        {AttributeFontSize, 22, 64, 720},
        {AttributeTextColour, 0, 68, 13},
        {AttributeTextAngle, 0, 72, uint32_t(-450)},
    };
    for (uint32_t kind : {ElementText, ElementAnnotation, ElementDimension, ElementNumberedPoint}) {
        const size_t font = kind == ElementText ? 28 : 32;
        for (const auto& c : cases) {
            value.size = c.sizeIndex;
            Applied a({SampleRecord(kind, StateSelected)}, c.code, &value);
            EXPECT_EQ(ReadAt<uint32_t>(a.Record(0), font + c.offset), c.expected)
                << kind << " " << int(c.code);
            EXPECT_EQ(a.result, 1);
        }
        Applied face({SampleRecord(kind, StateSelected)}, AttributeFontFace, &value);
        EXPECT_STREQ(reinterpret_cast<const char*>(face.Record(0).data() + font), "Serif");
        Applied italic({SampleRecord(kind, StateSelected)}, AttributeItalic, &value);
        EXPECT_EQ(italic.Record(0)[font + 77], 1);
        EXPECT_EQ(italic.Record(0)[font + 76], 1); // bold left as it was
        const auto entries = JournalEntries(italic.journal);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0][8], AttributeFont);
        EXPECT_EQ(std::memcmp(entries[0].data() + 12, SampleRecord(kind).data() + font, 80), 0);
        EXPECT_EQ(std::memcmp(entries[0].data() + 96, italic.Record(0).data() + font, 80), 0);
    }
    Applied line({SampleRecord(ElementLine, StateSelected)}, AttributeFontFace, &value);
    EXPECT_EQ(line.result, 0);
}

TEST(ApplyAttribute, OnlySelectedRecordsOfTheCurrentDrawingAndTheSameValueStillCounts) {
    const PenStyle pen{LineThickSolid, 4}; // what LineBytes already holds
    Applied a({LineBytes({0, 0}, {1, 1}, StateSelected, 1), LineBytes({0, 0}, {1, 1}, StateSelected, 4),
               LineBytes({0, 0}, {1, 1}, StateNormal, 1)},
              AttributeLineStyle, &pen);
    EXPECT_EQ(a.result, 1);
    const auto entries = JournalEntries(a.journal);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(ReadAt<uint32_t>(entries[0], 4), 0u);

    // A long face is cut to 63 bytes and a terminating zero, read within its field.
    FontBlock value{};
    std::memset(value.face, 'x', sizeof(value.face));
    value.size = 1;
    Applied face({SampleRecord(ElementText, StateSelected)}, AttributeFontFace, &value);
    EXPECT_EQ(strnlen(reinterpret_cast<const char*>(face.Record(0).data() + 28), 64), 63u);

    // A short face over a long one zeros the rest of the field: no tail of the old name stays.
    Bytes longFace = SampleRecord(ElementText, StateSelected);
    std::memcpy(longFace.data() + 28, "ABCDEFGHIJKLMNOPQRST", 20);
    FontBlock shortFace{};
    std::strcpy(shortFace.face, "AB");
    Applied replaced({longFace}, AttributeFontFace, &shortFace);
    ASSERT_EQ(replaced.result, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(replaced.Record(0).data() + 28), 2), "AB");
    for (size_t i = 2; i < 64; ++i) {
        EXPECT_EQ(replaced.Record(0)[28 + i], 0) << "face byte " << i;
    }

    // Code 0 changes nothing and still cuts the journal.
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine, StateSelected));
    auto store = builder.File();
    CMemFile journal;
    const Bytes stale(30, 1);
    journal.Write(stale.data(), 30);
    journal.SeekToBegin();
    EXPECT_EQ(zp7124(0, store.get(), &journal, const_cast<PenStyle*>(&pen)), 0);
    EXPECT_EQ(journal.GetLength(), 0u);
    EXPECT_EQ(zp7124(AttributeLineColour, store.get(), nullptr, const_cast<PenStyle*>(&pen)), 1);

    // No store: the failure result, and the journal is left as it was.
    journal.Write(stale.data(), 30);
    journal.SeekToBegin();
    EXPECT_EQ(zp7124(AttributeLineColour, nullptr, &journal, const_cast<PenStyle*>(&pen)), 0);
    EXPECT_EQ(journal.GetLength(), 30u);
    EXPECT_EQ(zp7124(AttributeLineColour, store.get(), &journal, nullptr), 0);
}

TEST(ApplyAttribute, DamagedStreamsEndTheWalkCleanly) {
    const FontBlock font{};
    for (const DamagedStream& damaged : SelectedDamagedCorpus()) {
        for (uint8_t code = 1; code <= 11; ++code) {
            auto store = MemFileOf(damaged.bytes);
            CMemFile journal;
            ApplyAttributeToSelection(code, store.get(), &journal, &font);
            EXPECT_EQ(store->GetLength(), damaged.bytes.size()) << damaged.name;
            JournalEntries(journal);
        }
    }
}

} // namespace
