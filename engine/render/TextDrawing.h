#pragma once
// Text blocks (texts and the labels of annotation lines, dimension lines and numbered points) on a
// device context: laid out by the text outline, turned by the font angle about the anchor, mirrored
// in place under a world transform for a FlipState, and framed line by line when selected.

#include "engine/store/ElementRecords.h"
#include "platform/base/Types.h"

#include <cstdint>

class CDC;
struct XFORM;

// The world-transform matrices that texts and part figures apply by left multiplication, so that a
// transform applied later acts first on the drawn points.
enum XformKind : uint8_t {
    XformTranslate = 0, // by (dx, dy)
    XformRotate = 1,    // by angle radians, clockwise on the screen for a positive angle
    XformMirrorY = 2,
    XformMirrorX = 3,
};

// Fills the matrix of the kind from its own parameters; any other kind gives the identity.
void MakeXform(uint8_t kind, XFORM* xform, float angle, float dx, float dy);

// Draws `length` text bytes (GBK, CR LF between lines; text[length] is readable) at the device anchor
// in the element font and colour. With frame 1 each line box is outlined in the DC's current pen.
// The DC's world transform, font and text colour are the same afterwards; a DC that refuses world
// transforms shows a flipped text unmirrored in its place.
void DrawTextElement(const char* text, uint32_t length, uint8_t frame, uint8_t flip, float anchorX,
                     float anchorY, const FontBlock* font, double zoom, double tenthsMmPerPixel,
                     uint8_t whitePage, CDC* dc);
