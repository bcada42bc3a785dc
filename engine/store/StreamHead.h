#pragma once
// The head of a drawing stream and of a part file, as they lie in the stream. A stream is the
// DrawingSetBlock, the TrailingBlock (trailingLength opaque bytes), the element records in drawing
// order and the EndRecord; nothing follows the EndRecord.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t StoreMagic = 0x19710710;
// Only the low byte of the stored format word is compared with it.
constexpr uint32_t StoreFormat = 2;

constexpr int MaxDrawings = 32;
constexpr int MaxSeries = 100;
constexpr uint8_t UnusedOrderEntry = 100; // drawingOrder entry of no drawing
constexpr uint8_t NoParentDrawing = 100;  // pageSetupParent / titleBlockParent: none
constexpr uint8_t NoSeries = 254;         // pointSeriesIndex / annotationSeriesIndex: none

enum SeriesKind : uint32_t {
    SeriesAnnotations = 10000,
    SeriesNumberedPoints = 10001,
};

enum Orientation : int16_t {
    OrientationPortrait = 1,
    OrientationLandscape = 2,
};

constexpr int16_t PaperA4 = 9;

// One numbering series of numbered points or annotation lines.
struct SeriesRecord {
    char name[50];
    uint8_t unused0[2];
    uint32_t ownerBit;   // ownBit of the owning drawing; 0 = free slot
    uint32_t seriesKind; // SeriesKind
    uint32_t nextSystemNumber;
    uint32_t nextDisplayNumber;
    uint8_t decimals;
    char labelTemplate[100]; // "$" stands for the displayed number
    uint8_t unused1[3];
};
static_assert(sizeof(SeriesRecord) == 172);
static_assert(offsetof(SeriesRecord, ownerBit) == 52);
static_assert(offsetof(SeriesRecord, seriesKind) == 56);
static_assert(offsetof(SeriesRecord, nextSystemNumber) == 60);
static_assert(offsetof(SeriesRecord, nextDisplayNumber) == 64);
static_assert(offsetof(SeriesRecord, decimals) == 68);
static_assert(offsetof(SeriesRecord, labelTemplate) == 69);

// One drawing: the main drawing (index 0) or an attached one.
struct DrawingRecord {
    char name[40];
    int16_t paper;       // PaperCode
    int16_t orientation; // Orientation
    int16_t frame;       // 0 or 1
    uint8_t unused0[2];
    int32_t marginLeft; // tenths of a millimetre
    int32_t marginTop;
    int32_t marginRight;
    int32_t marginBottom;
    uint32_t ownBit;         // 1 << index
    uint32_t visibilityMask; // ownBit | the ownBits whose elements this drawing also shows
    uint8_t mainFlag;
    uint8_t pageSetupParent;  // below 32: the drawing whose page setup this one uses
    uint8_t titleBlockParent; // read by nothing in the engine
    uint8_t pointSeriesIndex;
    uint8_t annotationSeriesIndex;
    uint8_t unused1[3];
    uint32_t reserved[10];
};
static_assert(sizeof(DrawingRecord) == 120);
static_assert(offsetof(DrawingRecord, paper) == 40);
static_assert(offsetof(DrawingRecord, orientation) == 42);
static_assert(offsetof(DrawingRecord, frame) == 44);
static_assert(offsetof(DrawingRecord, marginLeft) == 48);
static_assert(offsetof(DrawingRecord, marginBottom) == 60);
static_assert(offsetof(DrawingRecord, ownBit) == 64);
static_assert(offsetof(DrawingRecord, visibilityMask) == 68);
static_assert(offsetof(DrawingRecord, mainFlag) == 72);
static_assert(offsetof(DrawingRecord, pageSetupParent) == 73);
static_assert(offsetof(DrawingRecord, titleBlockParent) == 74);
static_assert(offsetof(DrawingRecord, pointSeriesIndex) == 75);
static_assert(offsetof(DrawingRecord, annotationSeriesIndex) == 76);
static_assert(offsetof(DrawingRecord, reserved) == 80);

struct DrawingSetBlock {
    char title[100];
    uint32_t magic;      // StoreMagic
    uint32_t formatWord; // low byte compared with StoreFormat
    uint8_t unused0[4];
    double scaleX; // tenths of a millimetre per pixel of the stored coordinates
    double scaleY;
    uint32_t trailingLength;
    uint8_t drawingCount;
    uint8_t currentDrawing;
    uint8_t drawingOrder[32]; // drawing indexes in tab order; UnusedOrderEntry beyond drawingCount
    uint8_t seriesCount;
    uint8_t unused1;
    SeriesRecord series[MaxSeries];
    uint32_t reserved[20];
    DrawingRecord drawings[MaxDrawings];
};
static_assert(sizeof(DrawingSetBlock) == 21288);
static_assert(offsetof(DrawingSetBlock, magic) == 100);
static_assert(offsetof(DrawingSetBlock, formatWord) == 104);
static_assert(offsetof(DrawingSetBlock, scaleX) == 112);
static_assert(offsetof(DrawingSetBlock, scaleY) == 120);
static_assert(offsetof(DrawingSetBlock, trailingLength) == 128);
static_assert(offsetof(DrawingSetBlock, drawingCount) == 132);
static_assert(offsetof(DrawingSetBlock, currentDrawing) == 133);
static_assert(offsetof(DrawingSetBlock, drawingOrder) == 134);
static_assert(offsetof(DrawingSetBlock, seriesCount) == 166);
static_assert(offsetof(DrawingSetBlock, series) == 168);
static_assert(offsetof(DrawingSetBlock, reserved) == 17368);
static_assert(offsetof(DrawingSetBlock, drawings) == 17448);

constexpr uint32_t HeadSize = sizeof(DrawingSetBlock);

// The head of a part file; element records in state 0 and the EndRecord follow it.
struct PartHeader {
    uint32_t magic; // StoreMagic
    uint32_t formatWord;
    int32_t left; // bounding box of the records, pixels
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(PartHeader) == 24);
static_assert(offsetof(PartHeader, left) == 8);
static_assert(offsetof(PartHeader, bottom) == 20);

constexpr bool HasStoreFormat(uint32_t formatWord) {
    return (formatWord & 0xFF) == (StoreFormat & 0xFF);
}

// The drawing whose page setup applies to the current drawing: the current one, or its
// pageSetupParent when that is below 32 (followed once). -1 when currentDrawing names no drawing.
int PageSetupDrawingIndex(const DrawingSetBlock& head);

// The visibility mask of the current drawing; 0 (nothing visible) when currentDrawing names no
// drawing, so a damaged head shows nothing instead of reading outside the drawings.
uint32_t CurrentVisibilityMask(const DrawingSetBlock& head);

constexpr bool IsVisibleIn(uint32_t drawingBit, uint32_t visibilityMask) {
    return (drawingBit & visibilityMask) != 0;
}

// The head of a new stream: one drawing "主图" with the given page setup and scale pair, the two
// series "测点" and "注释", 31 unused drawings.
DrawingSetBlock NewDrawingSetBlock(int16_t paper, int16_t orientation, int16_t frame, double scaleX,
                                   double scaleY, const RECT& margins);

// Reads the head from the start of the stream; false when it cannot be read whole.
class CFile;
bool ReadDrawingSetBlock(CFile& stream, DrawingSetBlock* head);

// A head the engine can work with: the magic and format byte, a current drawing that names one of
// the 32 drawings, 1 to 32 drawings in use and a scale pair that is finite and positive.
bool IsUsableHead(const DrawingSetBlock& head);

// A scale (tenths of a millimetre per pixel) that the rescale can divide by.
bool IsUsableScale(double scale);
