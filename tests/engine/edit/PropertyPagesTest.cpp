#include "engine/edit/PropertyPages.h"

#include "Delvane.h"
#include "platform/base/CodePage.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Rows = std::array<PropertyItem, PropertyRowCapacity>;

std::string Utf8(const CString& gbk) {
    return Utf8FromGbk(gbk);
}

struct Page {
    BYTE result = 0;
    std::string caption;
    ULONGLONG position = 0;
    Rows rows;
    int used = 0;
};

Page PageOf(CFile& store) {
    Page page;
    CString caption("unchanged");
    page.position = 12345;
    page.result = zp7127(&store, &caption, &page.position, page.rows.data());
    page.caption = Utf8(caption);
    for (const PropertyItem& row : page.rows) {
        page.used += row.Used;
    }
    return page;
}

Page PageOfRecord(const Bytes& record) {
    StreamBuilder stream;
    stream.Add(record);
    auto store = stream.File();
    return PageOf(*store);
}

struct Row {
    uint32_t kind;
    const char* label;
    double value; // IntValue or RealValue by kind; text rows are checked apart
};

void ExpectRows(const Page& page, const std::vector<Row>& expected) {
    ASSERT_EQ(page.used, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const PropertyItem& row = page.rows[i];
        EXPECT_EQ(row.RowKind, expected[i].kind) << i;
        EXPECT_EQ(Utf8(row.Label), expected[i].label) << i;
        const uint32_t k = expected[i].kind;
        if (k == RowCoordinate || k == RowLength || k == RowRadians) {
            EXPECT_FLOAT_EQ(row.RealValue, static_cast<float>(expected[i].value)) << expected[i].label;
        } else if (k != RowHeader && k != RowText && k != RowFontFace && k != RowLabelText) {
            EXPECT_EQ(row.IntValue, static_cast<int32_t>(expected[i].value)) << expected[i].label;
        }
    }
}

Bytes Numbered(uint16_t series, const char* label) {
    NumberedPointRecord r{};
    std::strcpy(r.font.face, "Sans");
    r.font.size = 105;
    r.font.angle = 3599;
    r.font.colour = 11;
    r.pen = {LineDashed, 3};
    r.point = {12.5f, 30};
    r.seriesIndex = series;
    r.systemNumber = 4;
    r.displayNumber = 9;
    r.decimals = 2;
    r.flip = FlipVertical;
    std::strcpy(r.label, label);
    return RecordBytes(ElementNumberedPoint, r, {}, StateSelected);
}

} // namespace

TEST(PropertyPages, EveryKindHasItsCaptionAndPage) {
    struct Case {
        uint32_t kind;
        const char* caption;
        int rows;
    } cases[] = {
        {ElementLine, "图元属性-线段", 10},
        {ElementFreehand, "图元属性-手绘线", 5},
        {ElementCircle, "图元属性-圆", 13},
        {ElementArc, "图元属性-圆弧", 16},
        {ElementEllipse, "图元属性-椭圆", 18},
        {ElementHalfEllipse, "图元属性-半椭圆", 15},
        {ElementRectangle, "图元属性-矩形", 25},
        {ElementBezier, "图元属性-BEZIER曲线", 12},
        {ElementSpline, "图元属性-样条曲线", 5},
        {ElementText, "图元属性-字符串", 14},
        {ElementFill, "图元属性-封闭区域填充", 5},
        {ElementAnnotation, "图元属性-注释线段", 22},
        {ElementDimension, "图元属性-尺寸标注", 23},
        {ElementPoint, "图元属性-点", 6},
        {ElementNumberedPoint, "图元属性-点序", 21},
        {ElementPicture, "图元属性-图片", 15},
        {ElementRayFigure, "图元属性-射线与圆衍生图形", 15},
        {ElementPartFigure, "图元属性-部件", 15},
    };
    for (const Case& c : cases) {
        const Page page = PageOfRecord(SampleRecord(c.kind, StateSelected));
        EXPECT_EQ(page.result, 1) << c.kind;
        EXPECT_EQ(page.caption, c.caption) << c.kind;
        EXPECT_EQ(page.used, c.rows) << c.kind;
        EXPECT_EQ(page.position, sizeof(DrawingSetBlock)) << c.kind;
    }
}

TEST(PropertyPages, LineCircleAndRectanglePagesRowByRow) {
    LineRecord line{};
    line.pen = {LineThickDashed, 5};
    line.from = {10, 20};
    line.to = {40, 60};
    ExpectRows(PageOfRecord(RecordBytes(ElementLine, line, {}, StateSelected)),
               {{RowHeader, "线段属性", 0},
                {RowLineStyle, "线型", 3},
                {RowColor, "颜色", 5},
                {RowHeader, "位置", 0},
                {RowCoordinate, "开始点X", 10},
                {RowCoordinate, "开始点Y", 20},
                {RowCoordinate, "结束点X", 40},
                {RowCoordinate, "结束点Y", 60},
                {RowHeader, "尺寸属性", 0},
                {RowLength, "线段长度", 50}});

    CircleRecord circle{};
    circle.pen = {LineThinSolid, 15};
    circle.fill = {FillNone, 200}; // bytes are shown unsigned
    circle.centre = {100, 100};
    circle.rim = {130, 140};
    ExpectRows(PageOfRecord(RecordBytes(ElementCircle, circle, {}, StateSelected)),
               {{RowHeader, "线段属性", 0},
                {RowLineStyle, "线型", 0},
                {RowColor, "颜色", 15},
                {RowHeader, "填充属性", 0},
                {RowFillPattern, "类型", 7},
                {RowColor, "颜色", 200},
                {RowHeader, "位置", 0},
                {RowCoordinate, "圆心X", 100},
                {RowCoordinate, "圆心Y", 100},
                {RowCoordinate, "半径控制点X", 130},
                {RowCoordinate, "半径控制点Y", 140},
                {RowHeader, "尺寸属性", 0},
                {RowLength, "半径", 50}});

    RectangleRecord rect{};
    rect.corners[0] = {0, 0};
    rect.corners[1] = {0, 30};
    rect.corners[2] = {40, 30};
    rect.corners[3] = {40, 0};
    rect.radii[1] = 5;
    const Page page = PageOfRecord(RecordBytes(ElementRectangle, rect, {}, StateSelected));
    ASSERT_EQ(page.used, 25);
    EXPECT_EQ(Utf8(page.rows[6].Label), "圆角半径");
    EXPECT_EQ(page.rows[8].RealValue, 5.0f);
    EXPECT_EQ(Utf8(page.rows[21].Label), "线段长度(左)");
    EXPECT_EQ(page.rows[21].RealValue, 30.0f);
    EXPECT_EQ(page.rows[23].RealValue, 40.0f); // top: corners 1 and 4
}

TEST(PropertyPages, NumberedPointShowsItsSeriesAndFont) {
    StreamBuilder stream;
    CString name = GbkFromUtf8("测点");
    stream.Head().seriesCount = 3;
    stream.Add(Numbered(0, "P$"));
    auto store = stream.File();
    const Page page = PageOf(*store);
    ExpectRows(page,
               {{RowHeader, "系列属性", 0}, {RowText, "系列名称", 0},       {RowCount, "系统编号", 4},
                {RowNumber, "显示序号", 9}, {RowNumber, "小数点后位数", 2}, {RowLabelText, "显示文本", 0},
                {RowFlip, "文本翻转", 1},   {RowHeader, "线段属性", 0},     {RowLineStyle, "线型", 2},
                {RowColor, "颜色", 3},      {RowHeader, "字体属性", 0},     {RowFontFace, "字体", 0},
                {RowFontSize, "字号", 7},   {RowColor, "颜色", 11},         {RowAngle, "角度(0~360°)", 359},
                {RowYesNo, "粗体", 0},      {RowYesNo, "斜体", 0},          {RowYesNo, "下划线", 0},
                {RowHeader, "位置", 0},     {RowCoordinate, "X", 12.5},     {RowCoordinate, "Y", 30}});
    EXPECT_EQ(page.rows[1].TextValue, name);
    EXPECT_EQ(page.rows[5].TextValue, CString("P$"));
    EXPECT_EQ(page.rows[11].TextValue, CString("Sans"));

    // A series the head does not have, also one past the hundred a crafted head may claim: no name.
    for (uint16_t series : {uint16_t(3), uint16_t(150)}) {
        StreamBuilder other;
        other.Head().seriesCount = 255;
        other.Add(Numbered(series == 3 ? 3 : 150, "P$"));
        if (series == 3) {
            other.Head().seriesCount = 3;
        }
        auto file = other.File();
        const Page p = PageOf(*file);
        EXPECT_EQ(p.used, 20) << series;
        EXPECT_EQ(Utf8(p.rows[1].Label), "系统编号") << series;
    }
}

TEST(PropertyPages, EdgesOfThePages) {
    // The first selected record in stream order, of whatever drawing; a text size of 300 tenths
    // shows 30; an arc whose points coincide shows no construction; a leader of two points has one
    // segment.
    StreamBuilder stream;
    stream.Add(SampleRecord(ElementLine));
    stream.Add(TextBytes({5, 5}, "Hi", 300, StateSelected));
    stream.Add(SampleRecord(ElementCircle, StateSelected));
    auto store = stream.File();
    const Page text = PageOf(*store);
    EXPECT_EQ(text.caption, "图元属性-字符串");
    EXPECT_EQ(text.position, stream.RecordOffset(1));
    EXPECT_EQ(text.rows[2].IntValue, 30);
    EXPECT_EQ(text.rows[13].IntValue, 2); // bytes of the text

    ThreePointRecord arc{};
    arc.points[0] = {10.2f, 10.7f};
    arc.points[1] = {10.9f, 10.1f};
    arc.points[2] = {50, 0};
    EXPECT_EQ(PageOfRecord(RecordBytes(ElementArc, arc, {}, StateSelected, 4)).used, 10);

    AnnotationRecord leader{};
    leader.pointCount = 2;
    const std::vector<tagPOINTF> points{{1, 1}, {5, 5}};
    const Page annotation =
        PageOfRecord(RecordBytes(ElementAnnotation, leader, PointBytes(points), StateSelected));
    EXPECT_EQ(Utf8(annotation.rows[annotation.used - 1].Label), "线段数");
    EXPECT_EQ(annotation.rows[annotation.used - 1].IntValue, 1);

    // A figure of one circle has one radius point.
    RayFigureRecord rays{};
    rays.subtype = RaysWithCircle;
    EXPECT_EQ(PageOfRecord(RecordBytes(ElementRayFigure, rays, {}, StateSelected)).used, 12);

    // An ellipse whose axis ends coincide still shows its middle and doubled distances.
    ThreePointRecord ellipse{};
    ellipse.points[0] = {10, 10};
    ellipse.points[1] = {10.5f, 10};
    ellipse.points[2] = {10, 30};
    const Page e = PageOfRecord(RecordBytes(ElementEllipse, ellipse, {}, StateSelected));
    EXPECT_FLOAT_EQ(e.rows[14].RealValue, 10.25f);
    EXPECT_FLOAT_EQ(e.rows[17].RealValue, 2.0f * std::hypot(0.25f, 20.0f));
}

TEST(PropertyPages, OnlyTheRowsOwnFieldsAreWrittenAndNothingWithoutASelection) {
    StreamBuilder stream;
    stream.Add(SampleRecord(ElementPoint, StateSelected));
    auto store = stream.File();
    Rows rows;
    for (PropertyItem& row : rows) {
        row.TextValue = "text";
        row.ShownText = "shown";
        row.IntValue = -7;
        row.ChoiceIndex = 99;
        row.RealValue = -7.5f;
    }
    CString caption;
    ULONGLONG position = 0;
    ASSERT_EQ(zp7127(store.get(), &caption, &position, rows.data()), 1);
    EXPECT_EQ(rows[0].IntValue, -7); // a header has no value
    EXPECT_EQ(rows[1].RealValue, -7.5f);
    EXPECT_EQ(rows[1].TextValue, CString("text"));
    EXPECT_EQ(rows[4].IntValue, -7); // a coordinate row writes RealValue only
    for (const PropertyItem& row : rows) {
        EXPECT_EQ(row.ShownText, CString("shown"));
        EXPECT_EQ(row.ChoiceIndex, 99u);
    }
    for (size_t i = 6; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Used, 0) << i;
    }

    Bytes damaged = StreamBuilder().Add(SampleRecord(ElementLine)).Build();
    WriteAt<uint32_t>(damaged, sizeof(DrawingSetBlock), 40000);
    for (const Bytes& bytes : {StreamBuilder().Add(SampleRecord(ElementLine)).Build(), damaged}) {
        auto file = MemFileOf(bytes);
        const Page page = PageOf(*file);
        EXPECT_EQ(page.result, 0);
        EXPECT_EQ(page.caption, "unchanged");
        EXPECT_EQ(page.position, 12345u);
        EXPECT_EQ(page.used, 0);
    }
}

TEST(PropertyReadBack, APageOfEveryKindParsesBackToItsRecord) {
    for (uint32_t kind = FirstElementKind; kind <= LastElementKind; ++kind) {
        StreamBuilder stream;
        stream.Head().seriesCount = 2;
        stream.Add(SampleRecord(kind, StateSelected));
        auto store = stream.File();
        const Bytes before = ContentOf(*store);
        Page page = PageOf(*store);
        ASSERT_EQ(page.result, 1) << kind;
        const Rows rowsBefore = page.rows;
        BYTE copy[LargestFixedRecordSize]{};
        ASSERT_TRUE(ParsePropertyRows(store.get(), page.position, page.rows.data(), copy)) << kind;
        const size_t size = FixedRecordSize(kind);
        EXPECT_EQ(std::memcmp(copy, before.data() + page.position, size), 0) << kind;
        EXPECT_EQ(ContentOf(*store), before) << kind;
        for (size_t i = 0; i < page.rows.size(); ++i) {
            EXPECT_EQ(page.rows[i].IntValue, rowsBefore[i].IntValue);
            EXPECT_EQ(page.rows[i].TextValue, rowsBefore[i].TextValue);
        }
    }
}

TEST(PropertyReadBack, PositionsAndRowsThatDoNotFit) {
    StreamBuilder stream;
    stream.Add(SampleRecord(ElementText, StateDeleted));
    auto store = stream.File();
    Rows rows;
    EXPECT_EQ(zp7128(store.get(), static_cast<UINT>(stream.EndOffset()), 0, rows.data()), 0);
    EXPECT_EQ(zp7128(store.get(), static_cast<UINT>(stream.RecordOffset(0)), 0, rows.data()), 1);
    EXPECT_EQ(zp7128(store.get(), static_cast<UINT>(stream.RecordOffset(0)), 1, rows.data()), 0);

    // Rows of another kind, with a face and a label far longer than their fields.
    const std::string longText = std::string(299, 'x') + "\xB2\xE2";
    for (PropertyItem& row : rows) {
        row.TextValue = longText.c_str();
        row.IntValue = 1 << 30;
    }
    StreamBuilder labelled;
    labelled.Add(Numbered(0, "P$"));
    auto file = labelled.File();
    BYTE copy[LargestFixedRecordSize + 8];
    std::memset(copy, 0xEE, sizeof(copy));
    ASSERT_TRUE(ParsePropertyRows(file.get(), labelled.RecordOffset(0), rows.data(), copy));
    const auto* r = reinterpret_cast<const NumberedPointRecord*>(copy);
    EXPECT_EQ(std::string(r->label), std::string(99, 'x'));
    EXPECT_EQ(std::string(r->font.face), std::string(63, 'x'));
    EXPECT_EQ(r->font.angle, INT32_MAX);
    EXPECT_EQ(copy[sizeof(NumberedPointRecord)], 0xEE);
}

// The selected record is found but its fixed part cannot be read whole: no page, and the position
// names the record, whether the stream ends inside it or its own length stops short of it.
TEST(PropertyPages, ASelectedRecordCutInsideItsFixedPartGivesItsPositionOnly) {
    StreamBuilder stream;
    stream.Add(SampleRecord(ElementPoint)).Add(SampleRecord(ElementText, StateSelected)).WithoutEnd();
    const size_t at = static_cast<size_t>(stream.RecordOffset(1));
    Bytes cutShort = stream.Build();
    cutShort.resize(at + 60); // inside the text's 124-byte fixed part
    Bytes shortLength = stream.Build();
    WriteAt<uint32_t>(shortLength, at + 12, 40);
    for (const Bytes& bytes : {cutShort, shortLength}) {
        auto file = MemFileOf(bytes);
        const Page page = PageOf(*file);
        EXPECT_EQ(page.result, 0);
        EXPECT_EQ(page.position, at);
        EXPECT_EQ(page.caption, "unchanged");
        EXPECT_EQ(page.used, 0);
    }
}
