#pragma once
// The extent of a text block on a device. A text has no stored size: its boxes come from the font
// metrics of the DC it is measured on, so drawing, bounds, snapping, selection and export all lay the
// text out the same way here.

#include "engine/store/ElementRecords.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CDC;

// One line of a text block. Lines end at CR LF; a byte pair whose bytes are both above 161 is one
// character and is never taken for a line end; an empty line counts as one space. `count` is the text
// length plus one, as the callers hand texts on; no byte at or past count - 1 is read.
struct TextLine {
    std::string bytes;
    bool endedByCrLf = false;
};
std::vector<TextLine> SplitTextLines(const char* text, int32_t count);

// Appends four turned corners per measured line, (left, top), (left, bottom), (right, bottom),
// (right, top), each box reaching 5 units left and right of the text. When wantFarCorner is 1, writes
// the far corner of the unturned layout (the anchor when nothing was measured). A font that cannot be
// made yields nothing and leaves the far corner alone.
void BuildTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t wantFarCorner,
                      float* farCorner, const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                      double tenthsMmPerPixel, CDC* dc);

// The line boxes of a text element as it lies on the page: BuildTextOutline, and for a FlipState other
// than 0 the boxes mirrored with the anchor and the far corner, turned by the text angle, as the two
// reference points: FlipState 1 in y, 2 in x, any other in y and then in x.
void BuildFlippedTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t flip,
                             const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                             double tenthsMmPerPixel, CDC* dc);

// The angle of a font block, tenths of a degree anticlockwise, as the direction angle that turns the
// text's points about its anchor.
float TextTurnAngle(int32_t tenthsOfDegree);
