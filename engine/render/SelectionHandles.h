#pragma once
// The handles of a selected element: its key points as squares on top of the finished drawing (the
// snap search finds the same points), and the markers of a rectangle's rounded corners. Markers are
// centred on device points truncated to integers.

#include "engine/store/ElementRecords.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;
class CFile;
class RecordWalker;

// Distance of a rectangle's sharp-corner and ninth markers to the right of their corner.
constexpr float RectangleMarkerOffset = 20.0f;

// Draws the handles of the record at the stream's position, whose header the caller has read. False
// when the record cannot be read whole or its kind is unknown; otherwise the stream stands at the
// next record.
bool DrawSelectionHandles(CDC* dc, CFile* stream, double zoom, const ElementHeader& header);
// The same for the record a walk over `stream` stands at.
bool DrawSelectionHandles(CDC* dc, const RecordWalker& walker, CFile* stream, double zoom);

// The 13 by 13 square in the DC's current pen; the first takes a document point and leaves it
// multiplied by the zoom.
void DrawHandleSquare(tagPOINTF* point, double zoom, CDC* dc);
void DrawHandleSquareAt(tagPOINTF point, CDC* dc);
// The square with both diagonals, in red of the given width.
void DrawCrossedHandle(tagPOINTF point, CDC* dc, uint8_t penWidth);
// A red circle around the arc middle of a rounded corner and a dot at the arc's centre.
void DrawRadiusHandle(tagPOINTF circlePoint, tagPOINTF dotPoint, CDC* dc);
