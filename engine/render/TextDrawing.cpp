#include "engine/render/TextDrawing.h"

#include "engine/edit/PointFlips.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/render/TextOutline.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <cmath>

void MakeXform(uint8_t kind, XFORM* xform, float angle, float dx, float dy) {
    *xform = XFORM{};
    switch (kind) {
    case XformTranslate:
        xform->eDx = dx;
        xform->eDy = dy;
        break;
    case XformRotate: {
        const auto c = static_cast<float>(std::cos(double(angle)));
        const auto s = static_cast<float>(std::sin(double(angle)));
        xform->eM11 = c;
        xform->eM12 = s;
        xform->eM21 = -s;
        xform->eM22 = c;
        break;
    }
    case XformMirrorY:
        xform->eM22 = -1.0f;
        break;
    case XformMirrorX:
        xform->eM11 = -1.0f;
        break;
    default:
        break;
    }
}

namespace {

// Half the widest pen the renderer makes (4097 pixels), and a pixel more.
constexpr int kFramePenReach = 2050;

bool LeftMultiply(CDC* dc, uint8_t kind, float angle = 0, float dx = 0, float dy = 0) {
    XFORM xform;
    MakeXform(kind, &xform, angle, dx, dy);
    return dc->ModifyWorldTransform(&xform, MWT_LEFTMULTIPLY) != FALSE;
}

// Puts the mirror of the block in the place of the plain block: the anchor moves to the opposite
// side (its coordinates exchanged with the turned far corner), and the DC mirrors about it. False
// when the DC refuses the transform; it is then as before.
bool BeginMirror(uint8_t flip, tagPOINTF anchor, tagPOINTF farCorner, int32_t angle, const XFORM& saved,
                 CDC* dc) {
    RotatePoint(anchor.x, anchor.y, TextTurnAngle(angle), &farCorner.x, &farCorner.y);
    tagPOINTF moved = anchor;
    if (flip == FlipVertical || flip == FlipBoth) {
        FlipRotatePoints(TransformFlipVertical, &moved, &farCorner, nullptr, nullptr, 2);
    }
    if (flip == FlipHorizontal || flip == FlipBoth) {
        FlipRotatePoints(TransformFlipHorizontal, &moved, &farCorner, nullptr, nullptr, 2);
    }
    bool applied = LeftMultiply(dc, XformTranslate, 0, moved.x, moved.y);
    if (applied && (flip == FlipVertical || flip == FlipBoth)) {
        applied = LeftMultiply(dc, XformMirrorY);
    }
    if (applied && (flip == FlipHorizontal || flip == FlipBoth)) {
        applied = LeftMultiply(dc, XformMirrorX);
    }
    if (!applied) {
        dc->SetWorldTransform(&saved);
    }
    return applied;
}

} // namespace

void DrawTextElement(const char* text, uint32_t length, uint8_t frame, uint8_t flip, float anchorX,
                     float anchorY, const FontBlock* font, double zoom, double tenthsMmPerPixel,
                     uint8_t whitePage, CDC* dc) {
    if (text == nullptr || font == nullptr || dc == nullptr || length >= uint32_t(INT32_MAX)) {
        return;
    }
    const auto count = static_cast<int32_t>(length + 1);
    // Only a frame or a mirror needs the line boxes.
    CList<tagPOINTF> outline;
    tagPOINTF farCorner{anchorX, anchorY};
    if (flip != FlipNone) {
        BuildTextOutline(anchorX, anchorY, text, count, 1, &farCorner.x, font, &outline, zoom,
                         tenthsMmPerPixel, dc);
    } else if (frame == 1) {
        // Unmirrored, only the boxes whose frame can reach the clip are built; the frame pen is at
        // most the widest pen the renderer makes.
        RECT clip{};
        const bool clipped = dc->GetClipBox(&clip) != ERROR;
        if (clipped) {
            clip = RECT{TruncateToIntOffset(clip.left, -kFramePenReach), TruncateToIntOffset(clip.top, -kFramePenReach),
                        TruncateToIntOffset(clip.right, kFramePenReach),
                        TruncateToIntOffset(clip.bottom, kFramePenReach)};
        }
        BuildTextOutline(anchorX, anchorY, text, count, 0, nullptr, font, &outline, zoom, tenthsMmPerPixel, dc,
                         clipped ? &clip : nullptr);
    }

    XFORM saved;
    bool mirrored = false;
    tagPOINTF at{anchorX, anchorY};
    if (flip != FlipNone && dc->GetWorldTransform(&saved)) {
        mirrored = BeginMirror(flip, at, farCorner, font->angle, saved, dc);
        if (mirrored) {
            at = {0.0f, 0.0f};
        }
    }

    CFont elementFont;
    if (CreateElementFont(&elementFont, font, zoom, tenthsMmPerPixel)) {
        CFont* previousFont = dc->SelectObject(&elementFont);
        COLORREF previousText = 0;
        SetElementTextColors(font->colour & 0xFF, whitePage, dc, &previousText);
        DrawTextLines(at.x, at.y, text, count, font->angle, dc);
        dc->SetTextColor(previousText);
        dc->SelectObject(previousFont);
        elementFont.DeleteObject();
    }

    if (frame == 1 && outline.GetCount() >= 4) {
        // Under the mirror the boxes go through the same transform as the text, relative to its anchor.
        const float ox = mirrored ? anchorX : 0.0f;
        const float oy = mirrored ? anchorY : 0.0f;
        POSITION pos = outline.GetHeadPosition();
        for (int box = 0; box < outline.GetCount() / 4; ++box) {
            tagPOINTF p[4];
            for (tagPOINTF& corner : p) {
                corner = outline.GetNext(pos);
                corner.x -= ox;
                corner.y -= oy;
            }
            for (int i = 0; i < 4; ++i) {
                const tagPOINTF& a = p[i];
                const tagPOINTF& b = p[(i + 1) % 4];
                DrawPlainSegment(a.x, a.y, b.x, b.y, dc);
            }
        }
    }

    if (mirrored) {
        dc->SetWorldTransform(&saved);
    }
}
