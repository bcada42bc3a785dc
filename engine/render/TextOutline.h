#pragma once
// The extent of a text block on a device. A text has no stored size: its boxes come from the font
// metrics of the DC it is measured on, so drawing, bounds, snapping, selection and export all lay the
// text out the same way here.

#include "engine/store/ElementRecords.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <cstring>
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

// The same lines without copying them: visit(bytes, length, endedByCrLf) for each in order, the empty
// line ended by CR LF given as one space, until visit returns false. No byte above 161 is CR or LF,
// so a pair is never split by a line end, and the lines are the pieces between CR LF pairs.
template <class Visit> void ForEachTextLine(const char* text, int32_t count, Visit&& visit);

// The lines of a block, numbered from 0, that can draw into a rectangle of the DC's logical space
// (right and bottom excluded), judged by their place alone: line i lies between i and i + 1 line
// heights below the anchor, turned with the text about it, and reaches from the anchor rightwards.
// Lines farther from the rectangle than a line height are left out; a caller that strokes round a
// line widens the rectangle by its pen. No rectangle, no height, or a place that double arithmetic
// cannot hold gives every line.
struct TextLineRange {
    int64_t first = 0;
    int64_t last = INT64_MAX;
};
TextLineRange TextLinesMeeting(const RECT* window, float anchorX, float anchorY, float turn,
                               int32_t lineHeight);

// Appends four turned corners per measured line, (left, top), (left, bottom), (right, bottom),
// (right, top), each box reaching 5 units left and right of the text. When wantFarCorner is 1, writes
// the far corner of the unturned layout (the anchor when nothing was measured). A font that cannot be
// made yields nothing and leaves the far corner alone.
// With a window, only the boxes of the lines that TextLinesMeeting gives are measured and appended
// (all are measured when the far corner is wanted, since it takes the widest line).
void BuildTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t wantFarCorner,
                      float* farCorner, const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                      double tenthsMmPerPixel, CDC* dc, const RECT* window = nullptr);

// The line boxes of a text element as it lies on the page: BuildTextOutline, and for a FlipState other
// than 0 the boxes mirrored with the anchor and the far corner, turned by the text angle, as the two
// reference points: FlipState 1 in y, 2 in x, any other in y and then in x.
void BuildFlippedTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t flip,
                             const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                             double tenthsMmPerPixel, CDC* dc);

// The angle of a font block, tenths of a degree anticlockwise, as the direction angle that turns the
// text's points about its anchor.
float TextTurnAngle(int32_t tenthsOfDegree);

template <class Visit> void ForEachTextLine(const char* text, int32_t count, Visit&& visit) {
    if (!text || count <= 1) {
        return;
    }
    const char* at = text;
    const char* const end = text + (count - 1);
    while (at < end) {
        const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
        while (cr && (cr + 1 >= end || cr[1] != '\n')) {
            cr = cr + 1 < end ? static_cast<const char*>(std::memchr(cr + 1, '\r', static_cast<size_t>(end - cr - 1)))
                              : nullptr;
        }
        if (!cr) {
            visit(at, static_cast<int>(end - at), false);
            return;
        }
        const bool go = cr == at ? visit(" ", 1, true) : visit(at, static_cast<int>(cr - at), true);
        if (!go) {
            return;
        }
        at = cr + 2;
    }
}
