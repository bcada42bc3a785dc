#pragma once
// The two formats that came before today's drawing stream. The oldest has a 48-byte head and
// records without a length, each a bare kind code and a body of a fixed size by kind; the
// intermediate one has today's layout but narrower series records and older numbered-point and
// annotation-line bodies. Both are converted in place, or not at all.

#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t OldestFormatVersion = 0x1003;

struct OldDrawingHead {
    uint32_t unused;
    uint32_t magic;   // StoreMagic
    uint32_t version; // OldestFormatVersion
    int16_t paper;
    int16_t orientation;
    double scaleX;
    double scaleY;
    int32_t left; // bounding box of a part file
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(OldDrawingHead) == 48);
static_assert(offsetof(OldDrawingHead, paper) == 12);
static_assert(offsetof(OldDrawingHead, scaleX) == 16);
static_assert(offsetof(OldDrawingHead, left) == 32);

// The bodies of the oldest records; each begins with its kind and two bytes nobody reads.
struct OldLine {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    tagPOINTF from;
    tagPOINTF to;
};
static_assert(sizeof(OldLine) == 24 && offsetof(OldLine, pen) == 6 && offsetof(OldLine, from) == 8);

// Freehand lines, splines, annotation lines and fills (a FillStyle in place of the pen).
struct OldPointList {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    uint32_t pointCount;
};
static_assert(sizeof(OldPointList) == 12 && offsetof(OldPointList, pointCount) == 8);

struct OldCircle {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    FillStyle fill;
    uint8_t unused1[2];
    tagPOINTF centre;
    tagPOINTF rim;
};
static_assert(sizeof(OldCircle) == 28 && offsetof(OldCircle, fill) == 8 && offsetof(OldCircle, centre) == 12);

struct OldArc {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    tagPOINTF points[3];
};
static_assert(sizeof(OldArc) == 32 && offsetof(OldArc, points) == 8);

struct OldEllipse {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    FillStyle fill;
    uint8_t unused1[2];
    tagPOINTF points[3];
};
static_assert(sizeof(OldEllipse) == 36 && offsetof(OldEllipse, points) == 12);

struct OldRectangle {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    FillStyle fill;
    uint8_t unused1[2];
    tagPOINTF corners[4];
};
static_assert(sizeof(OldRectangle) == 44 && offsetof(OldRectangle, corners) == 12);

struct OldBezier {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    tagPOINTF points[4];
};
static_assert(sizeof(OldBezier) == 40 && offsetof(OldBezier, points) == 8);

// Old fonts have a size in whole points and an angle in whole degrees.
struct OldText {
    uint32_t kind;
    uint8_t unused0[5];
    uint8_t fontSize;
    uint8_t colour;
    uint8_t unused1;
    int32_t angle;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    uint8_t unused2;
    uint32_t textLength;
    tagPOINTF anchor;
};
static_assert(sizeof(OldText) == 32 && offsetof(OldText, fontSize) == 9 && offsetof(OldText, angle) == 12 &&
              offsetof(OldText, bold) == 16 && offsetof(OldText, textLength) == 20);

struct OldDimension {
    uint32_t kind;
    uint8_t unused0[2];
    uint8_t mode; // DimensionMode bits
    PenStyle pen;
    uint8_t unused1[3];
    tagPOINTF points[3]; // first and second measured point, placing point
};
static_assert(sizeof(OldDimension) == 36 && offsetof(OldDimension, pen) == 7 &&
              offsetof(OldDimension, points) == 12);

struct OldPoint {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    tagPOINTF point;
};
static_assert(sizeof(OldPoint) == 16 && offsetof(OldPoint, point) == 8);

struct OldNumberedPoint {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    uint8_t unused1;
    uint8_t fontSize;
    uint8_t colour;
    uint8_t unused2;
    int32_t angle;
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    uint8_t unused3;
    tagPOINTF point;
    uint16_t displayNumber;
    uint8_t unused4[2];
};
static_assert(sizeof(OldNumberedPoint) == 32 && offsetof(OldNumberedPoint, fontSize) == 9 &&
              offsetof(OldNumberedPoint, angle) == 12 && offsetof(OldNumberedPoint, point) == 20 &&
              offsetof(OldNumberedPoint, displayNumber) == 28);

struct OldPicture {
    uint32_t kind;
    uint8_t unused0[4];
    uint32_t imageLength;
    PenStyle pen;
    uint8_t unused1[2];
    tagPOINTF corners[4];
};
static_assert(sizeof(OldPicture) == 48 && offsetof(OldPicture, imageLength) == 8 &&
              offsetof(OldPicture, corners) == 16);

struct OldRayFigure {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle pen;
    uint8_t subtype;
    uint8_t rayCount;
    uint8_t unused1[2];
    tagPOINTF centre;
    tagPOINTF radius1;
    tagPOINTF radius2;
};
static_assert(sizeof(OldRayFigure) == 36 && offsetof(OldRayFigure, subtype) == 8 &&
              offsetof(OldRayFigure, centre) == 12);

struct OldPartFigure {
    uint32_t kind;
    uint8_t unused0[2];
    PenStyle style;
    tagPOINTF corners[4];
    uint32_t partLength; // a whole part file of the oldest format follows
};
static_assert(sizeof(OldPartFigure) == 44 && offsetof(OldPartFigure, partLength) == 40);

// 0 for a kind that is not an element kind.
uint32_t OldFixedRecordSize(uint32_t kind);

// The head of the intermediate format: series records without their decimals byte.
struct IntermediateSeriesRecord {
    char name[50];
    uint8_t unused[2];
    uint32_t ownerBit;
    uint32_t seriesKind;
    uint32_t nextSystemNumber;
    uint32_t nextDisplayNumber;
    char labelTemplate[100];
};
static_assert(sizeof(IntermediateSeriesRecord) == 168);
static_assert(offsetof(IntermediateSeriesRecord, labelTemplate) == 68);

struct IntermediateSetBlock {
    uint8_t head[168]; // as the DrawingSetBlock up to its series
    IntermediateSeriesRecord series[MaxSeries];
    uint32_t reserved[20];
    DrawingRecord drawings[MaxDrawings];
};
static_assert(sizeof(IntermediateSetBlock) == 20888);
static_assert(offsetof(IntermediateSetBlock, reserved) == 16968);
static_assert(offsetof(IntermediateSetBlock, drawings) == 17048);

// Old font sizes in whole points as tenths; the smallest old sizes have no tenths of their own.
uint32_t OldFontSizeToTenths(uint32_t points);

class CFile;
class CString;

// The oldest format into a drawing stream (isDrawing 1) or a part file. 0 when the file is not of
// that format; 1 otherwise, also when damage left it unchanged.
uint8_t ConvertOldestFormat(CFile* file, const CString& title, double scale, uint8_t isDrawing,
                            int depth = 0);

// The intermediate format into a drawing stream: 0 converted, 1 damaged and left unchanged.
uint8_t ConvertIntermediateFormat(CFile* file);
