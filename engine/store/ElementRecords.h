#pragma once
// The element records of a drawing stream: the common header, the end record and the fixed part of
// every body, as they lie in the stream (little-endian, offsets from the record's first byte). The
// same records make up part files, the element clipboard and the engine's scratch copies.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The kind codes equal the command identifiers of the drawing tools.
enum ElementKind : uint32_t {
    ElementEnd = 2,
    ElementLine = 32811,
    ElementFreehand = 32812,
    ElementCircle = 32813,
    ElementArc = 32814,
    ElementEllipse = 32815,
    ElementHalfEllipse = 32816,
    ElementRectangle = 32817,
    ElementBezier = 32818,
    ElementSpline = 32819,
    ElementText = 32820,
    ElementFill = 32821,
    ElementAnnotation = 32822,
    ElementDimension = 32823,
    ElementPoint = 32824,
    ElementNumberedPoint = 32825,
    ElementPicture = 32826,
    ElementRayFigure = 32827,
    ElementPartFigure = 32828,
};
constexpr uint32_t FirstElementKind = ElementLine;
constexpr uint32_t LastElementKind = ElementPartFigure;
constexpr int ElementKindCount = LastElementKind - FirstElementKind + 1;

constexpr bool IsElementKind(uint32_t kind) {
    return kind >= FirstElementKind && kind <= LastElementKind;
}

enum ElementState : uint8_t {
    StateNormal = 0,
    StateSelected = 1,
    StateDeleted = 2,
};

enum LineStyle : uint8_t {
    LineThinSolid = 0,
    LineThickSolid = 1,
    LineDashed = 2,
    LineThickDashed = 3,
    LineDashDot = 4,
    LineThickDashDot = 5,
    LineDoubleDotDash = 6,
};

enum FillPattern : uint8_t {
    FillBackslashHatch = 0,
    FillSlashHatch = 1,
    FillGrid = 2,
    FillDiagonalGrid = 3,
    FillHorizontalLines = 4,
    FillVerticalLines = 5,
    FillSolid = 6,
    FillNone = 7,
};

enum FlipState : uint8_t {
    FlipNone = 0,
    FlipVertical = 1,
    FlipHorizontal = 2,
    FlipBoth = 3,
};

// Ends every closed contour of a fill's point list.
constexpr tagPOINTF FillContourBreak{55555.0f, 0.0f};
constexpr bool IsFillContourBreak(tagPOINTF p) {
    return p.x == 55555.0f && p.y == 0.0f;
}

struct ElementHeader {
    uint32_t kind;       // ElementKind, or ElementEnd
    uint32_t drawingBit; // ownBit of the drawing the record belongs to
    uint8_t state;       // ElementState
    uint8_t unused[3];
    uint32_t length; // whole record, header included
};
static_assert(sizeof(ElementHeader) == 16);
static_assert(offsetof(ElementHeader, drawingBit) == 4);
static_assert(offsetof(ElementHeader, state) == 8);
static_assert(offsetof(ElementHeader, length) == 12);

// The header alone, kind 2, closes the records of every stream, part file and clipboard.
struct EndRecord {
    ElementHeader header{ElementEnd, 0, StateNormal, {0, 0, 0}, sizeof(ElementHeader)};
};
static_assert(sizeof(EndRecord) == 16);

struct PenStyle {
    uint8_t lineStyle; // LineStyle
    uint8_t colour;    // index into StandardColors
};
static_assert(sizeof(PenStyle) == 2);

struct FillStyle {
    uint8_t pattern; // FillPattern
    uint8_t colour;
};
static_assert(sizeof(FillStyle) == 2);

// In records the size is in tenths of a point; in the ToolState and in the blocks exchanged with
// the program it is a FontSizeList index (above 22 a whole point size).
struct FontBlock {
    char face[64];
    uint32_t size;
    uint32_t colour;
    int32_t angle; // tenths of a degree, anticlockwise on the screen
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    uint8_t unused;
};
static_assert(sizeof(FontBlock) == 80);
static_assert(offsetof(FontBlock, size) == 64);
static_assert(offsetof(FontBlock, colour) == 68);
static_assert(offsetof(FontBlock, angle) == 72);
static_assert(offsetof(FontBlock, bold) == 76);
static_assert(offsetof(FontBlock, underline) == 78);

// Every body begins with the header and three reserved words.
struct RecordStart {
    ElementHeader header;
    uint32_t reserved[3];
};
static_assert(sizeof(RecordStart) == 28);

struct LineRecord {
    static constexpr uint32_t kKind = ElementLine;
    RecordStart start;
    PenStyle pen;
    uint8_t unused[2];
    tagPOINTF from;
    tagPOINTF to;
};
static_assert(sizeof(LineRecord) == 48);
static_assert(offsetof(LineRecord, pen) == 28);
static_assert(offsetof(LineRecord, from) == 32);
static_assert(offsetof(LineRecord, to) == 40);

// Freehand lines and splines share the layout; n points follow the fixed part.
struct PointListRecord {
    RecordStart start;
    PenStyle pen;
    uint8_t unused[2];
    uint32_t pointCount;
};
static_assert(sizeof(PointListRecord) == 36);
static_assert(offsetof(PointListRecord, pointCount) == 32);

struct CircleRecord {
    static constexpr uint32_t kKind = ElementCircle;
    RecordStart start;
    PenStyle pen;
    FillStyle fill;
    tagPOINTF centre;
    tagPOINTF rim;
};
static_assert(sizeof(CircleRecord) == 48);
static_assert(offsetof(CircleRecord, fill) == 30);
static_assert(offsetof(CircleRecord, centre) == 32);
static_assert(offsetof(CircleRecord, rim) == 40);

// Arc (start, middle, end), ellipse and half-ellipse (two axis ends, then the point that gives the
// other semi-axis). Only the ellipse has a fill; the others leave those two bytes unused.
struct ThreePointRecord {
    RecordStart start;
    PenStyle pen;
    FillStyle fill;
    tagPOINTF points[3];
};
static_assert(sizeof(ThreePointRecord) == 56);
static_assert(offsetof(ThreePointRecord, fill) == 30);
static_assert(offsetof(ThreePointRecord, points) == 32);

struct RectangleRecord {
    static constexpr uint32_t kKind = ElementRectangle;
    RecordStart start;
    uint32_t reserved;
    PenStyle pen;
    FillStyle fill;
    tagPOINTF corners[4]; // (x0,y0), (x0,y1), (x1,y1), (x1,y0) as drawn
    float radii[4];       // 0 = sharp corner
};
static_assert(sizeof(RectangleRecord) == 84);
static_assert(offsetof(RectangleRecord, pen) == 32);
static_assert(offsetof(RectangleRecord, fill) == 34);
static_assert(offsetof(RectangleRecord, corners) == 36);
static_assert(offsetof(RectangleRecord, radii) == 68);

struct BezierRecord {
    static constexpr uint32_t kKind = ElementBezier;
    RecordStart start;
    PenStyle pen;
    uint8_t unused[2];
    tagPOINTF points[4]; // start, first control, second control, end
};
static_assert(sizeof(BezierRecord) == 64);
static_assert(offsetof(BezierRecord, points) == 32);

// The text bytes (GBK, CR LF between lines, no terminating zero) follow the fixed part.
struct TextRecord {
    static constexpr uint32_t kKind = ElementText;
    RecordStart start;
    FontBlock font; // size in tenths of a point
    uint8_t flip;   // FlipState
    uint8_t unused[3];
    tagPOINTF anchor;
    uint32_t textLength;
};
static_assert(sizeof(TextRecord) == 124);
static_assert(offsetof(TextRecord, font) == 28);
static_assert(offsetof(TextRecord, font) + offsetof(FontBlock, size) == 92);
static_assert(offsetof(TextRecord, flip) == 108);
static_assert(offsetof(TextRecord, anchor) == 112);
static_assert(offsetof(TextRecord, textLength) == 120);

// n points follow: closed contours, each ended by FillContourBreak.
struct FillRecord {
    static constexpr uint32_t kKind = ElementFill;
    RecordStart start;
    FillStyle fill;
    uint8_t unused[2];
    uint32_t pointCount;
};
static_assert(sizeof(FillRecord) == 36);
static_assert(offsetof(FillRecord, pointCount) == 32);

// The n points of the leader follow, the arrow at the first point.
struct AnnotationRecord {
    static constexpr uint32_t kKind = ElementAnnotation;
    RecordStart start;
    PenStyle pen;
    uint8_t unused0[2];
    FontBlock font;
    uint32_t pointCount;
    uint16_t seriesIndex;
    uint8_t unused1[2];
    uint32_t systemNumber;
    uint32_t displayNumber;
    uint8_t decimals;
    uint8_t flip;
    uint8_t unused2[2];
    tagPOINTF labelAnchor;
    char label[100]; // "$" stands for the displayed number
};
static_assert(sizeof(AnnotationRecord) == 240);
static_assert(offsetof(AnnotationRecord, font) == 32);
static_assert(offsetof(AnnotationRecord, font) + offsetof(FontBlock, size) == 96);
static_assert(offsetof(AnnotationRecord, pointCount) == 112);
static_assert(offsetof(AnnotationRecord, seriesIndex) == 116);
static_assert(offsetof(AnnotationRecord, systemNumber) == 120);
static_assert(offsetof(AnnotationRecord, displayNumber) == 124);
static_assert(offsetof(AnnotationRecord, decimals) == 128);
static_assert(offsetof(AnnotationRecord, flip) == 129);
static_assert(offsetof(AnnotationRecord, labelAnchor) == 132);
static_assert(offsetof(AnnotationRecord, label) == 140);

struct DimensionRecord {
    static constexpr uint32_t kKind = ElementDimension;
    RecordStart start;
    PenStyle pen;
    uint8_t unused0[2];
    FontBlock font;      // its angle is the label's direction
    tagPOINTF points[6]; // first measured point, its extension end, second measured point, its
                         // extension end, start and end of the dimension line
    uint8_t flip;
    uint8_t unused1[3];
    tagPOINTF labelAnchor; // the offset point
    char label[100];       // drawn as it stands; empty = no label
};
static_assert(sizeof(DimensionRecord) == 272);
static_assert(offsetof(DimensionRecord, font) == 32);
static_assert(offsetof(DimensionRecord, points) == 112);
static_assert(offsetof(DimensionRecord, flip) == 160);
static_assert(offsetof(DimensionRecord, labelAnchor) == 164);
static_assert(offsetof(DimensionRecord, label) == 172);

struct PointRecord {
    static constexpr uint32_t kKind = ElementPoint;
    RecordStart start;
    PenStyle pen;
    uint8_t unused[2];
    tagPOINTF point;
};
static_assert(sizeof(PointRecord) == 40);
static_assert(offsetof(PointRecord, point) == 32);

struct NumberedPointRecord {
    static constexpr uint32_t kKind = ElementNumberedPoint;
    RecordStart start;
    PenStyle pen;
    uint8_t unused0[2];
    FontBlock font;
    tagPOINTF point;
    uint16_t seriesIndex;
    uint8_t unused1[2];
    uint32_t systemNumber;
    uint32_t displayNumber;
    uint8_t decimals;
    uint8_t flip;
    char label[100];
    uint8_t unused2[2];
};
static_assert(sizeof(NumberedPointRecord) == 236);
static_assert(offsetof(NumberedPointRecord, font) == 32);
static_assert(offsetof(NumberedPointRecord, point) == 112);
static_assert(offsetof(NumberedPointRecord, seriesIndex) == 120);
static_assert(offsetof(NumberedPointRecord, systemNumber) == 124);
static_assert(offsetof(NumberedPointRecord, displayNumber) == 128);
static_assert(offsetof(NumberedPointRecord, decimals) == 132);
static_assert(offsetof(NumberedPointRecord, flip) == 133);
static_assert(offsetof(NumberedPointRecord, label) == 134);

// The encoded image (a whole image file) follows the fixed part.
struct PictureRecord {
    static constexpr uint32_t kKind = ElementPicture;
    RecordStart start;
    uint32_t imageLength;
    PenStyle pen; // frame
    uint8_t unused[2];
    tagPOINTF corners[4]; // corner 1 takes the image's top left, 2 its bottom left, 4 its top right
};
static_assert(sizeof(PictureRecord) == 68);
static_assert(offsetof(PictureRecord, imageLength) == 28);
static_assert(offsetof(PictureRecord, pen) == 32);
static_assert(offsetof(PictureRecord, corners) == 36);

enum RayFigureSubtype : uint8_t {
    RaysOnly = 0,
    RaysWithCircle = 1,
    RaysBetweenCircles = 2,
    RegularPolygon = 3,
    StarPolygon = 4,
    SawTeeth = 5,
};

struct RayFigureRecord {
    static constexpr uint32_t kKind = ElementRayFigure;
    RecordStart start;
    PenStyle pen;
    uint8_t subtype;  // RayFigureSubtype
    uint8_t rayCount; // 3 to 254
    tagPOINTF centre;
    tagPOINTF radius1;
    tagPOINTF radius2; // (0, 0) unless the subtype uses it
};
static_assert(sizeof(RayFigureRecord) == 56);
static_assert(offsetof(RayFigureRecord, subtype) == 30);
static_assert(offsetof(RayFigureRecord, rayCount) == 31);
static_assert(offsetof(RayFigureRecord, centre) == 32);

// A whole part file (PartHeader, records, EndRecord) follows the fixed part.
struct PartFigureRecord {
    static constexpr uint32_t kKind = ElementPartFigure;
    RecordStart start;
    PenStyle pen;
    uint8_t unused[2];
    tagPOINTF corners[4];
    uint32_t partLength;
};
static_assert(sizeof(PartFigureRecord) == 68);
static_assert(offsetof(PartFigureRecord, corners) == 32);
static_assert(offsetof(PartFigureRecord, partLength) == 64);

// What follows a kind's fixed part, and where the fixed part stores its count.
enum class VariableData : uint8_t { None, Points, Bytes };

struct RecordShape {
    uint32_t fixedSize;
    VariableData variable;
    uint32_t countOffset; // of the u32 count of points or bytes; 0 when there is none
};

constexpr std::array<RecordShape, ElementKindCount> RecordShapes{{
    {sizeof(LineRecord), VariableData::None, 0},
    {sizeof(PointListRecord), VariableData::Points, offsetof(PointListRecord, pointCount)},
    {sizeof(CircleRecord), VariableData::None, 0},
    {sizeof(ThreePointRecord), VariableData::None, 0},
    {sizeof(ThreePointRecord), VariableData::None, 0},
    {sizeof(ThreePointRecord), VariableData::None, 0},
    {sizeof(RectangleRecord), VariableData::None, 0},
    {sizeof(BezierRecord), VariableData::None, 0},
    {sizeof(PointListRecord), VariableData::Points, offsetof(PointListRecord, pointCount)},
    {sizeof(TextRecord), VariableData::Bytes, offsetof(TextRecord, textLength)},
    {sizeof(FillRecord), VariableData::Points, offsetof(FillRecord, pointCount)},
    {sizeof(AnnotationRecord), VariableData::Points, offsetof(AnnotationRecord, pointCount)},
    {sizeof(DimensionRecord), VariableData::None, 0},
    {sizeof(PointRecord), VariableData::None, 0},
    {sizeof(NumberedPointRecord), VariableData::None, 0},
    {sizeof(PictureRecord), VariableData::Bytes, offsetof(PictureRecord, imageLength)},
    {sizeof(RayFigureRecord), VariableData::None, 0},
    {sizeof(PartFigureRecord), VariableData::Bytes, offsetof(PartFigureRecord, partLength)},
}};

constexpr RecordShape ShapeOfKind(uint32_t kind) {
    return IsElementKind(kind) ? RecordShapes[kind - FirstElementKind]
                               : RecordShape{0, VariableData::None, 0};
}
// 0 for a kind that is not an element kind.
constexpr uint32_t FixedRecordSize(uint32_t kind) {
    return ShapeOfKind(kind).fixedSize;
}

constexpr uint32_t LargestFixedRecordSize = sizeof(DimensionRecord);

static_assert(FixedRecordSize(ElementLine) == 48 && FixedRecordSize(ElementFreehand) == 36);
static_assert(FixedRecordSize(ElementCircle) == 48 && FixedRecordSize(ElementArc) == 56);
static_assert(FixedRecordSize(ElementEllipse) == 56 && FixedRecordSize(ElementHalfEllipse) == 56);
static_assert(FixedRecordSize(ElementRectangle) == 84 && FixedRecordSize(ElementBezier) == 64);
static_assert(FixedRecordSize(ElementSpline) == 36 && FixedRecordSize(ElementText) == 124);
static_assert(FixedRecordSize(ElementFill) == 36 && FixedRecordSize(ElementAnnotation) == 240);
static_assert(FixedRecordSize(ElementDimension) == 272 && FixedRecordSize(ElementPoint) == 40);
static_assert(FixedRecordSize(ElementNumberedPoint) == 236 && FixedRecordSize(ElementPicture) == 68);
static_assert(FixedRecordSize(ElementRayFigure) == 56 && FixedRecordSize(ElementPartFigure) == 68);
static_assert(FixedRecordSize(ElementEnd) == 0 && FixedRecordSize(32829) == 0);

// Font sizes of the user interface, tenths of a point, by index.
constexpr std::array<uint32_t, 23> FontSizeList{50,  55,  65,  75,  80,  90,  100, 105, 110, 120, 140, 150,
                                                160, 180, 200, 220, 240, 260, 280, 360, 420, 480, 720};

// An index 0..22 gives the list entry, any other value a whole point size (value x 10).
uint32_t FontSizeFromIndex(uint32_t index);
// The inverse for the sizes of the list; any other size gives its whole points.
uint32_t FontIndexFromSize(uint32_t tenthsOfPoint);
// The displayed number of a label with its decimal places, as a 32-bit long formats it.
void FormatFixedPoint(uint32_t value, uint8_t decimals, CString* out);

// A label field ends at its first zero byte or, without one, at the field's end.
template <size_t N> CString StoredLabel(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length] != 0) {
        ++length;
    }
    return CString(field, static_cast<int>(length));
}

// The label of an annotation line or numbered point as it is shown: "$" replaced by the displayed
// number with the record's decimals.
CString LabelShowingNumber(const CString& label, uint32_t displayNumber, uint8_t decimals);
