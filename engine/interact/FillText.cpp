#include "engine/interact/FillText.h"

#include "engine/edit/PointFlips.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/TextOutline.h"

void FlippedTextOutline(const char* text, uint32_t length, uint8_t flip, float anchorX, float anchorY,
                        const FontBlock& font, double tenthsMmPerPixelY, CDC* dc, CList<tagPOINTF>* out) {
    if (length >= uint32_t(INT32_MAX)) {
        return;
    }
    // A font that cannot be made leaves the far corner alone: the anchor then stands for it.
    tagPOINTF farCorner{anchorX, anchorY};
    BuildTextOutline(anchorX, anchorY, text, static_cast<int32_t>(length + 1), 1, &farCorner.x, &font, out,
                     1.0, tenthsMmPerPixelY, dc);
    if (flip == FlipNone) {
        return;
    }
    RotatePoint(anchorX, anchorY, TextTurnAngle(font.angle), &farCorner.x, &farCorner.y);
    tagPOINTF anchor{anchorX, anchorY};
    if (flip == FlipHorizontal) {
        FlipPointList(3, &anchor, &farCorner, out);
        return;
    }
    FlipPointList(4, &anchor, &farCorner, out);
    if (flip != FlipVertical) {
        FlipPointList(3, &anchor, &farCorner, out);
    }
}
