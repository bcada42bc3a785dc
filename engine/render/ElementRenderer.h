#pragma once
// The one function that turns a drawing stream into pixels: it walks the element records of a
// document stream or a part file, draws every record that is not deleted and belongs to the asked
// drawings onto a device context at a zoom, and marks the selected ones. Nothing is kept between
// calls; the pens and brushes of the records' styles are made once a call and deleted with it.

#include "engine/render/GeometryKernel.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;
class CFile;
class CPen;
class PassStyles;
class RecordWalker;

// How part figures are drawn: under a world transform of the target, or recorded into an enhanced
// metafile that is then drawn onto their corners.
constexpr uint8_t PartFiguresByTransform = 0;
constexpr uint8_t PartFiguresByMetafile = 1;

// Part figures inside part figures are drawn this many levels deep; a deeper one (only a crafted
// file nests so far) shows its frame alone.
constexpr int MaxPartFigureNesting = 16;

// embedded 1: a part file, records behind its PartHeader; 0: a document stream behind its head.
// False when a record's frame could not be read whole (the walk then stops); no caller acts on it.
bool DrawElements(uint8_t embedded, uint8_t metafileMode, uint32_t drawingMask, CDC* dc, CFile* stream,
                  double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY, uint8_t whitePage,
                  uint64_t selectedCount, int nestingDepth = 0);

// The arguments of one running DrawElements call, for the cases that draw embedded data.
struct ElementPass {
    CDC* dc;
    CFile* stream;
    double zoom;
    double tenthsMmPerPixelX;
    double tenthsMmPerPixelY;
    uint8_t whitePage;
    uint64_t selectedCount;
    uint8_t metafileMode;
    int nestingDepth;
    CPen* haloPen;     // thick + 1, HighlightColour: the band of a multi-selection
    CPen* hairlinePen; // 1 pixel, HighlightColour: frames of a single selection
    PassStyles* styles; // the records' pens and brushes, made once a pass

    bool Emphasised(const ElementHeader& header) const {
        return header.state == StateSelected && selectedCount > 0;
    }
    bool InMultiSelection(const ElementHeader& header) const {
        return header.state == StateSelected && selectedCount > 1;
    }
    // The pen of frames and label boxes of an emphasised record.
    CPen* FramePen(const ElementHeader& header) const {
        return InMultiSelection(header) ? haloPen : hairlinePen;
    }
    tagPOINTF Device(tagPOINTF p) const {
        return {static_cast<float>(p.x * zoom), static_cast<float>(p.y * zoom)};
    }
};

// Rounds the four corners of a rectangle in device units, each after the first limited by the
// rounding of the one before it; the renderer and the selection handles share it.
void RoundRectangleCorners(const tagPOINTF corners[4], const float radii[4], CornerRounding rounding[4],
                           uint8_t results[4]);

// The closed outline of a rectangle with its rounded corners, as the fill of the rectangle takes it:
// each corner's arc, then the side to the next corner.
void RoundedRectangleOutline(const tagPOINTF corners[4], const float radii[4], CList<tagPOINTF>* out);

// Selects a pen for the rest of a record's drawing when it exists.
void SelectPenIfMade(CDC* dc, CPen* pen);

// The picture and part-figure cases; the walker stands at the record with its fixed part read.
void DrawPictureRecord(const ElementPass& pass, const RecordWalker& walker);
void DrawPartFigureRecord(const ElementPass& pass, const RecordWalker& walker);
// Tests replay part figures from their whole recordings, as the reference for the recordings cut to
// what can reach the target.
void RecordPartFiguresWhole(bool on);
