#include "engine/store/StreamHead.h"

#include "platform/base/CodePage.h"
#include "platform/base/Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

int PageSetupDrawingIndex(const DrawingSetBlock& head) {
    if (head.currentDrawing >= MaxDrawings) {
        return -1;
    }
    const uint8_t parent = head.drawings[head.currentDrawing].pageSetupParent;
    return parent < MaxDrawings ? parent : head.currentDrawing;
}

uint32_t CurrentVisibilityMask(const DrawingSetBlock& head) {
    return head.currentDrawing < MaxDrawings ? head.drawings[head.currentDrawing].visibilityMask : 0;
}

namespace {
template <size_t N> void CopyText(char (&field)[N], const CString& text) {
    const size_t length = std::min<size_t>(static_cast<size_t>(text.GetLength()), N - 1);
    std::memcpy(field, text.GetString(), length);
}

void InitSeries(SeriesRecord& series) {
    series.nextSystemNumber = 0;
    series.nextDisplayNumber = 1;
    series.decimals = 0;
    series.labelTemplate[0] = '$';
}
} // namespace

DrawingSetBlock NewDrawingSetBlock(int16_t paper, int16_t orientation, int16_t frame, double scaleX,
                                   double scaleY, const RECT& margins) {
    DrawingSetBlock head{};
    head.magic = StoreMagic;
    head.formatWord = StoreFormat;
    head.scaleX = scaleX;
    head.scaleY = scaleY;
    head.trailingLength = 0;
    head.drawingCount = 1;
    head.currentDrawing = 0;
    head.drawingOrder[0] = 0;
    std::fill(std::begin(head.drawingOrder) + 1, std::end(head.drawingOrder), UnusedOrderEntry);
    head.seriesCount = 2;
    for (SeriesRecord& series : head.series) {
        InitSeries(series);
    }
    CopyText(head.series[0].name, GbkFromUtf8("测点"));
    head.series[0].ownerBit = 1;
    head.series[0].seriesKind = SeriesNumberedPoints;
    CopyText(head.series[1].name, GbkFromUtf8("注释"));
    head.series[1].ownerBit = 1;
    head.series[1].seriesKind = SeriesAnnotations;

    for (int i = 0; i < MaxDrawings; ++i) {
        DrawingRecord& drawing = head.drawings[i];
        drawing.paper = PaperA4;
        drawing.orientation = OrientationPortrait;
        drawing.frame = 0;
        drawing.marginLeft = 191;
        drawing.marginTop = 254;
        drawing.marginRight = 191;
        drawing.marginBottom = 254;
        drawing.ownBit = 1u << i;
        drawing.visibilityMask = 1u << i;
        drawing.mainFlag = 0;
        drawing.pageSetupParent = NoParentDrawing;
        drawing.titleBlockParent = NoParentDrawing;
        drawing.pointSeriesIndex = NoSeries;
        drawing.annotationSeriesIndex = NoSeries;
    }
    DrawingRecord& main = head.drawings[0];
    CopyText(main.name, GbkFromUtf8("主图"));
    main.paper = paper;
    main.orientation = orientation;
    main.frame = frame;
    main.marginLeft = margins.left;
    main.marginTop = margins.top;
    main.marginRight = margins.right;
    main.marginBottom = margins.bottom;
    main.mainFlag = 1;
    main.pointSeriesIndex = 0;
    main.annotationSeriesIndex = 1;
    return head;
}

bool ReadDrawingSetBlock(CFile& stream, DrawingSetBlock* head) {
    try {
        stream.Seek(0, CFile::begin);
        return stream.Read(head, sizeof(DrawingSetBlock)) == sizeof(DrawingSetBlock);
    } catch (const CFileException&) {
        return false;
    }
}

bool IsUsableScale(double scale) {
    return std::isfinite(scale) && scale > 0.0;
}

bool IsUsableHead(const DrawingSetBlock& head) {
    return head.magic == StoreMagic && HasStoreFormat(head.formatWord) && head.currentDrawing < MaxDrawings &&
           head.drawingCount >= 1 && head.drawingCount <= MaxDrawings && IsUsableScale(head.scaleX) &&
           IsUsableScale(head.scaleY);
}
