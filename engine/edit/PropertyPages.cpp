#include "engine/edit/PropertyPages.h"

#include "Delvane.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamHead.h"
#include "platform/base/CodePage.h"
#include "platform/base/WholeCharacters.h"

#include <algorithm>
#include <cstring>

namespace {

CString Text(const char* utf8) {
    return GbkFromUtf8(utf8);
}

// Bytes are shown as unsigned numbers.
int32_t Widened(uint8_t byte) {
    return static_cast<int32_t>(static_cast<uint32_t>(byte));
}

template <size_t N> void CopyBounded(char (&field)[N], const CString& text) {
    const size_t kept = WholeCharacterPrefix(text.GetString(), static_cast<size_t>(text.GetLength()), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text.GetString(), kept);
}

// Fills the rows of a page, from the first one on; only Used, RowKind, Label and the row's own
// value field are written.
class PageWriter {
public:
    explicit PageWriter(PropertyItem** cursor) : cursor_(cursor) {}

    void Header(const char* label) { Next(RowHeader, label); }
    void Coordinate(const char* label, float& field) { Next(RowCoordinate, label).RealValue = field; }
    void Point(const char* x, const char* y, tagPOINTF& p) {
        Coordinate(x, p.x);
        Coordinate(y, p.y);
    }
    void Radius(const char* label, float& field) { Next(RowLength, label).RealValue = field; }
    void Length(const char* label, float value) { Next(RowLength, label).RealValue = value; }
    void ShownPoint(const char* x, const char* y, tagPOINTF p) {
        Next(RowCoordinate, x).RealValue = p.x;
        Next(RowCoordinate, y).RealValue = p.y;
    }
    void Radians(const char* label, float value) { Next(RowRadians, label).RealValue = value; }
    void Count(const char* label, uint32_t value) {
        Next(RowCount, label).IntValue = static_cast<int32_t>(value);
    }
    void SeriesName(const char* label, const char (&name)[50]) {
        Next(RowText, label).TextValue = StoredLabel(name);
    }
    void Flip(const char* label, uint8_t& field) { Next(RowFlip, label).IntValue = Widened(field); }
    void Decimals(const char* label, uint8_t& field) { Next(RowNumber, label).IntValue = Widened(field); }
    void DisplayNumber(const char* label, uint32_t& field) {
        Next(RowNumber, label).IntValue = static_cast<int32_t>(field);
    }
    void Label(const char* label, char (&field)[100]) {
        Next(RowLabelText, label).TextValue = StoredLabel(field);
    }
    void Rays(const char* label, uint8_t& field) { Next(RowRayCount, label).IntValue = Widened(field); }
    void Line(PenStyle& pen) { AddLineAttrItems(cursor_, &pen); }
    void Fill(FillStyle& fill) { AddFillAttrItems(cursor_, &fill); }
    void Font(FontBlock& font) { AddFontAttrItems(cursor_, &font); }

    PropertyItem& Next(uint32_t kind, const char* label) {
        PropertyItem& row = **cursor_;
        ++*cursor_;
        row.Used = 1;
        row.RowKind = kind;
        row.Label = Text(label);
        return row;
    }

private:
    PropertyItem** cursor_;
};

// Parses the rows of a page back into a copy of the record; shown-only rows are passed over.
class PageReader {
public:
    explicit PageReader(PropertyItem** cursor) : cursor_(cursor) {}

    void Header(const char*) { Skip(); }
    void Coordinate(const char*, float& field) { field = Take().RealValue; }
    void Point(const char*, const char*, tagPOINTF& p) {
        p.x = Take().RealValue;
        p.y = Take().RealValue;
    }
    void Radius(const char*, float& field) { field = Take().RealValue; }
    void Length(const char*, float) { Skip(); }
    void ShownPoint(const char*, const char*, tagPOINTF) {
        Skip();
        Skip();
    }
    void Radians(const char*, float) { Skip(); }
    void Count(const char*, uint32_t) { Skip(); }
    void SeriesName(const char*, const char (&)[50]) { Skip(); }
    void Flip(const char*, uint8_t& field) { field = static_cast<uint8_t>(Take().IntValue); }
    void Decimals(const char*, uint8_t& field) { field = static_cast<uint8_t>(Take().IntValue); }
    void DisplayNumber(const char*, uint32_t& field) { field = static_cast<uint32_t>(Take().IntValue); }
    void Label(const char*, char (&field)[100]) { CopyBounded(field, Take().TextValue); }
    void Rays(const char*, uint8_t& field) { field = static_cast<uint8_t>(Take().IntValue); }
    void Line(PenStyle& pen) { ReadLineAttrItems(cursor_, &pen); }
    void Fill(FillStyle& fill) { ReadFillAttrItems(cursor_, &fill); }
    void Font(FontBlock& font) { ReadFontAttrItems(cursor_, &font); }

private:
    const PropertyItem& Take() { return *(*cursor_)++; }
    void Skip() { ++*cursor_; }
    PropertyItem** cursor_;
};

const char* CaptionOf(uint32_t kind) {
    static const char* const captions[ElementKindCount] = {
        "图元属性-线段",
        "图元属性-手绘线",
        "图元属性-圆",
        "图元属性-圆弧",
        "图元属性-椭圆",
        "图元属性-半椭圆",
        "图元属性-矩形",
        "图元属性-BEZIER曲线",
        "图元属性-样条曲线",
        "图元属性-字符串",
        "图元属性-封闭区域填充",
        "图元属性-注释线段",
        "图元属性-尺寸标注",
        "图元属性-点",
        "图元属性-点序",
        "图元属性-图片",
        "图元属性-射线与圆衍生图形",
        "图元属性-部件",
    };
    return captions[kind - FirstElementKind];
}

float Distance(tagPOINTF a, tagPOINTF b) {
    return PointDistance(a.x, a.y, b.x, b.y);
}

// The row of a series name exists only for a series the head has.
bool HasSeriesRow(uint16_t seriesIndex, const DrawingSetBlock& head) {
    const uint8_t index = static_cast<uint8_t>(seriesIndex & 0xFF);
    return index < head.seriesCount && index < MaxSeries;
}

template <class Body> Body& As(BYTE* fixed) {
    return *reinterpret_cast<Body*>(fixed);
}

// The series rows that numbered points and annotation lines share.
template <class Page, class Record> void SeriesRows(Page& page, Record& r, const DrawingSetBlock& head) {
    page.Header("系列属性");
    if (HasSeriesRow(r.seriesIndex, head)) {
        page.SeriesName("系列名称", head.series[r.seriesIndex & 0xFF].name);
    }
    page.Count("系统编号", r.systemNumber);
    page.DisplayNumber("显示序号", r.displayNumber);
    page.Decimals("小数点后位数", r.decimals);
    page.Label("显示文本", r.label);
    page.Flip("文本翻转", r.flip);
}

// The page of one kind, for either direction. `fixed` is the record's fixed part, header included.
template <class Page> void VisitPage(Page& page, uint32_t kind, BYTE* fixed, const DrawingSetBlock& head) {
    switch (kind) {
    case ElementLine: {
        auto& r = As<LineRecord>(fixed);
        page.Line(r.pen);
        page.Header("位置");
        page.Point("开始点X", "开始点Y", r.from);
        page.Point("结束点X", "结束点Y", r.to);
        page.Header("尺寸属性");
        page.Length("线段长度", Distance(r.from, r.to));
        break;
    }
    case ElementFreehand:
    case ElementSpline: {
        auto& r = As<PointListRecord>(fixed);
        page.Line(r.pen);
        page.Header("其他属性");
        page.Count("控制点数", r.pointCount);
        break;
    }
    case ElementCircle: {
        auto& r = As<CircleRecord>(fixed);
        page.Line(r.pen);
        page.Fill(r.fill);
        page.Header("位置");
        page.Point("圆心X", "圆心Y", r.centre);
        page.Point("半径控制点X", "半径控制点Y", r.rim);
        page.Header("尺寸属性");
        page.Length("半径", Distance(r.centre, r.rim));
        break;
    }
    case ElementArc: {
        auto& r = As<ThreePointRecord>(fixed);
        page.Line(r.pen);
        page.Header("位置");
        page.Point("开始点X", "开始点Y", r.points[0]);
        page.Point("中间点X", "中间点Y", r.points[1]);
        page.Point("结束点X", "结束点Y", r.points[2]);
        float cx, cy, radius, start, end;
        if (ArcFromThreePoints(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y, r.points[2].x,
                               r.points[2].y, &cx, &cy, &radius, &start, &end)) {
            page.Header("尺寸属性");
            page.ShownPoint("圆弧圆心X", "圆弧圆心Y", {cx, cy});
            page.Length("半径", radius);
            page.Radians("起点弧度", start);
            page.Radians("终点弧度", end);
        }
        break;
    }
    case ElementEllipse:
    case ElementHalfEllipse: {
        auto& r = As<ThreePointRecord>(fixed);
        page.Line(r.pen);
        if (kind == ElementEllipse) {
            page.Fill(r.fill);
        }
        page.Header("位置");
        page.Point("开始点X", "开始点Y", r.points[0]);
        page.Point("结束点X", "结束点Y", r.points[1]);
        page.Point("中间点X", "中间点Y", r.points[2]);
        // Taken directly rather than from the ellipse construction, which has no answer when the
        // two axis ends coincide.
        const tagPOINTF centre{
            static_cast<float>(r.points[0].x + (double(r.points[1].x) - r.points[0].x) * 0.5),
            static_cast<float>(r.points[0].y + (double(r.points[1].y) - r.points[0].y) * 0.5)};
        page.Header("尺寸属性");
        page.ShownPoint("椭圆中心X", "椭圆中心Y", centre);
        page.Length("轴a长度", static_cast<float>(2.0 * Distance(centre, r.points[1])));
        page.Length("轴b长度", static_cast<float>(2.0 * Distance(centre, r.points[2])));
        break;
    }
    case ElementRectangle: {
        auto& r = As<RectangleRecord>(fixed);
        page.Line(r.pen);
        page.Fill(r.fill);
        page.Header("圆角半径");
        page.Radius("左上角", r.radii[0]);
        page.Radius("左下角", r.radii[1]);
        page.Radius("右下角", r.radii[2]);
        page.Radius("右上角", r.radii[3]);
        page.Header("位置");
        page.Point("左上角X", "左上角Y", r.corners[0]);
        page.Point("左下角X", "左下角Y", r.corners[1]);
        page.Point("右下角X", "右下角Y", r.corners[2]);
        page.Point("右上角X", "右上角Y", r.corners[3]);
        page.Header("尺寸属性");
        page.Length("线段长度(左)", Distance(r.corners[0], r.corners[1]));
        page.Length("线段长度(右)", Distance(r.corners[2], r.corners[3]));
        page.Length("线段长度(上)", Distance(r.corners[0], r.corners[3]));
        page.Length("线段长度(下)", Distance(r.corners[1], r.corners[2]));
        break;
    }
    case ElementBezier: {
        auto& r = As<BezierRecord>(fixed);
        page.Line(r.pen);
        page.Header("位置");
        page.Point("开始点X", "开始点Y", r.points[0]);
        page.Point("中间点1X", "中间点1Y", r.points[1]);
        page.Point("中间点2X", "中间点2Y", r.points[2]);
        page.Point("结束点X", "结束点Y", r.points[3]);
        break;
    }
    case ElementText: {
        auto& r = As<TextRecord>(fixed);
        page.Font(r.font);
        page.Header("位置");
        page.Point("开始点X", "开始点Y", r.anchor);
        page.Header("其他属性");
        page.Flip("文本翻转", r.flip);
        page.Count("字符数", r.textLength);
        break;
    }
    case ElementFill: {
        auto& r = As<FillRecord>(fixed);
        page.Fill(r.fill);
        page.Header("其他属性");
        page.Count("封闭区域控制点数", r.pointCount);
        break;
    }
    case ElementAnnotation: {
        auto& r = As<AnnotationRecord>(fixed);
        SeriesRows(page, r, head);
        page.Point("文本显示点X", "文本显示点Y", r.labelAnchor);
        page.Line(r.pen);
        page.Font(r.font);
        page.Header("其他属性");
        page.Count("线段数", r.pointCount - 1);
        break;
    }
    case ElementDimension: {
        auto& r = As<DimensionRecord>(fixed);
        page.Header("系列属性");
        page.Label("显示文本", r.label);
        page.Flip("文本翻转", r.flip);
        page.Point("文本显示点X", "文本显示点Y", r.labelAnchor);
        page.Line(r.pen);
        page.Font(r.font);
        page.Header("位置");
        page.Point("开始点X", "开始点Y", r.points[0]);
        page.Point("结束点X", "结束点Y", r.points[2]);
        page.Point("控制点X", "控制点Y", r.points[4]);
        break;
    }
    case ElementPoint: {
        auto& r = As<PointRecord>(fixed);
        page.Line(r.pen);
        page.Header("位置");
        page.Point("X", "Y", r.point);
        break;
    }
    case ElementNumberedPoint: {
        auto& r = As<NumberedPointRecord>(fixed);
        SeriesRows(page, r, head);
        page.Line(r.pen);
        page.Font(r.font);
        page.Header("位置");
        page.Point("X", "Y", r.point);
        break;
    }
    case ElementPicture:
    case ElementPartFigure: {
        const bool picture = kind == ElementPicture;
        PenStyle& pen = picture ? As<PictureRecord>(fixed).pen : As<PartFigureRecord>(fixed).pen;
        tagPOINTF* corners = picture ? As<PictureRecord>(fixed).corners : As<PartFigureRecord>(fixed).corners;
        page.Line(pen);
        page.Header("位置");
        page.Point("左上角X", "左上角Y", corners[0]);
        page.Point("左下角X", "左下角Y", corners[1]);
        page.Point("右下角X", "右下角Y", corners[2]);
        page.Point("右上角X", "右上角Y", corners[3]);
        page.Header("尺寸属性");
        page.Length(picture ? "图片长度" : "部件长度", Distance(corners[0], corners[1]));
        page.Length(picture ? "图片宽度" : "部件宽度", Distance(corners[0], corners[3]));
        break;
    }
    case ElementRayFigure: {
        auto& r = As<RayFigureRecord>(fixed);
        page.Line(r.pen);
        page.Header("形态控制");
        page.Rays("射线数(3~254)", r.rayCount);
        page.Header("位置");
        page.Point("圆心X", "圆心Y", r.centre);
        if (r.subtype == RaysBetweenCircles || r.subtype == StarPolygon || r.subtype == SawTeeth) {
            page.Point("半径控制点1X", "半径控制点1Y", r.radius1);
            page.Point("半径控制点2X", "半径控制点2Y", r.radius2);
            page.Header("尺寸属性");
            page.Length("半径1", Distance(r.centre, r.radius1));
            page.Length("半径2", Distance(r.centre, r.radius2));
        } else {
            page.Point("半径控制点X", "半径控制点Y", r.radius1);
            page.Header("尺寸属性");
            page.Length("半径", Distance(r.centre, r.radius1));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void AddLineAttrItems(PropertyItem** cursor, const PenStyle* pen) {
    PageWriter page(cursor);
    page.Header("线段属性");
    page.Next(RowLineStyle, "线型").IntValue = Widened(pen->lineStyle);
    page.Next(RowColor, "颜色").IntValue = Widened(pen->colour);
}

void AddFillAttrItems(PropertyItem** cursor, const FillStyle* fill) {
    PageWriter page(cursor);
    page.Header("填充属性");
    page.Next(RowFillPattern, "类型").IntValue = Widened(fill->pattern);
    page.Next(RowColor, "颜色").IntValue = Widened(fill->colour);
}

void AddFontAttrItems(PropertyItem** cursor, const FontBlock* font) {
    PageWriter page(cursor);
    page.Header("字体属性");
    page.Next(RowFontFace, "字体").TextValue = StoredLabel(font->face);
    page.Next(RowFontSize, "字号").IntValue = static_cast<int32_t>(FontIndexFromSize(font->size));
    page.Next(RowColor, "颜色").IntValue = static_cast<int32_t>(font->colour);
    page.Next(RowAngle, "角度(0~360°)").IntValue = font->angle / 10;
    page.Next(RowYesNo, "粗体").IntValue = Widened(font->bold);
    page.Next(RowYesNo, "斜体").IntValue = Widened(font->italic);
    page.Next(RowYesNo, "下划线").IntValue = Widened(font->underline);
}

void ReadLineAttrItems(PropertyItem** cursor, PenStyle* pen) {
    const PropertyItem* row = *cursor;
    pen->lineStyle = static_cast<uint8_t>(row[1].IntValue);
    pen->colour = static_cast<uint8_t>(row[2].IntValue);
    *cursor += 3;
}

void ReadFillAttrItems(PropertyItem** cursor, FillStyle* fill) {
    const PropertyItem* row = *cursor;
    fill->pattern = static_cast<uint8_t>(row[1].IntValue);
    fill->colour = static_cast<uint8_t>(row[2].IntValue);
    *cursor += 3;
}

void ReadFontAttrItems(PropertyItem** cursor, FontBlock* font) {
    const PropertyItem* row = *cursor;
    CopyBounded(font->face, row[1].TextValue);
    font->size = FontSizeFromIndex(static_cast<uint32_t>(row[2].IntValue));
    font->colour = static_cast<uint32_t>(row[3].IntValue);
    font->angle =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t(row[4].IntValue) * 10, INT32_MIN, INT32_MAX));
    font->bold = static_cast<uint8_t>(row[5].IntValue);
    font->italic = static_cast<uint8_t>(row[6].IntValue);
    font->underline = static_cast<uint8_t>(row[7].IntValue);
    *cursor += 8;
}

extern "C" DELVANE_API BYTE zp7127(CFile* store, CString* caption, ULONGLONG* position,
                                   PropertyItem rows[PropertyRowCapacity]) {
    EngineModuleScope scope;
    if (!store || !caption || !position || !rows) {
        return 0;
    }
    RecordWalker walker(*store);
    if (!walker.HasHead()) {
        return 0;
    }
    WalkStep step;
    while ((step = walker.Next()) == WalkStep::Record) {
        if (walker.Header().state != StateSelected) {
            continue;
        }
        *position = walker.Position();
        alignas(8) BYTE fixed[LargestFixedRecordSize];
        std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
        *caption = Text(CaptionOf(walker.Kind()));
        PropertyItem* cursor = rows;
        PageWriter page(&cursor);
        VisitPage(page, walker.Kind(), fixed, walker.Head());
        return 1;
    }
    // A selected element whose frame the walker refused (its fixed part cut short by the end of the
    // stream or by its own length) was found but cannot be described: the caller learns where it is.
    if (step == WalkStep::Damaged && walker.Header().state == StateSelected &&
        ShapeOfKind(walker.Kind()).fixedSize != 0) {
        *position = walker.Position();
    }
    return 0;
}

bool ParsePropertyRows(CFile* store, ULONGLONG position, PropertyItem* rows, BYTE* copy) {
    RecordWalker head(*store);
    if (!head.HasHead()) {
        return false;
    }
    // The walker reads the one record at the position and checks its frame.
    RecordWalker walker(*store, position);
    if (walker.Next() != WalkStep::Record) {
        return false;
    }
    std::memcpy(copy, walker.Fixed(), walker.FixedSize());
    PropertyItem* cursor = rows;
    PageReader page(&cursor);
    VisitPage(page, walker.Kind(), copy, head.Head());
    return true;
}

extern "C" DELVANE_API BYTE zp7128(CFile* store, UINT positionLow, UINT positionHigh, PropertyItem* rows) {
    EngineModuleScope scope;
    if (!store || !rows) {
        return 0;
    }
    alignas(8) BYTE copy[LargestFixedRecordSize];
    return ParsePropertyRows(store, (ULONGLONG(positionHigh) << 32) | positionLow, rows, copy) ? 1 : 0;
}
