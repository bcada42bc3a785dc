#include "engine/edit/TextTransforms.h"

#include "engine/edit/PointFlips.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/TextOutline.h"
#include "engine/store/UndoRecords.h"
#include "platform/base/Numbers.h"

#include <cstring>

int32_t TextTurnTenths(float rho) {
    // In this order the product stays a hair below a whole number: a turn by 0 adds 3599.
    return TruncateToInt((2.0 * PI - double(rho)) * (1800.0 / PI));
}

namespace {

int32_t TenthsOf(double radians) {
    return TruncateToInt(radians * 1800.0 / PI);
}

// The unturned far corner of the text block at `anchor`, and the line boxes; false when nothing
// could be measured (no font for the block, nothing but empty lines).
bool MeasureText(tagPOINTF anchor, const char* text, uint32_t length, const FontBlock* font,
                 double tenthsMmPerPixel, CDC* dc, tagPOINTF* farCorner, CList<tagPOINTF>* outline) {
    *farCorner = anchor;
    if (length >= uint32_t(INT32_MAX)) {
        return false;
    }
    BuildTextOutline(anchor.x, anchor.y, text, static_cast<int32_t>(length) + 1, 1, &farCorner->x, font,
                     outline, 1.0, tenthsMmPerPixel, dc);
    return outline->GetCount() >= 4;
}

void ApplyFlipState(uint8_t flipState, tagPOINTF* a, tagPOINTF* b, CList<tagPOINTF>* list) {
    switch (flipState) {
    case FlipVertical:
        FlipPointList(TransformFlipVertical, a, b, list);
        break;
    case FlipHorizontal:
        FlipPointList(TransformFlipHorizontal, a, b, list);
        break;
    case FlipBoth:
        FlipPointList(TransformFlipVertical, a, b, list);
        FlipPointList(TransformFlipHorizontal, a, b, list);
        break;
    default:
        break;
    }
}

} // namespace

void RotateFlippedText(float cx, float cy, float rho, const char* text, uint32_t length, uint8_t flipState,
                       tagPOINTF* anchor, FontBlock* font, double tenthsMmPerPixel, CDC* dc) {
    tagPOINTF far;
    CList<tagPOINTF> outline;
    if (!MeasureText(*anchor, text, length, font, tenthsMmPerPixel, dc, &far, &outline)) {
        RotatePoints(cx, cy, rho, anchor, nullptr, nullptr, nullptr);
        return;
    }
    tagPOINTF q = *anchor;
    tagPOINTF a{q.x, far.y}, b{far.x, q.y}, c = far;
    const float own = TextTurnAngle(font->angle);
    for (tagPOINTF* p : {&c, &a, &b}) {
        RotatePoint(q.x, q.y, own, &p->x, &p->y);
    }
    const uint8_t flip = flipState == FlipVertical ? TransformFlipVertical : TransformFlipHorizontal;
    FlipRotatePoints(flip, &q, &c, &a, &b, 4);
    RotatePoints(cx, cy, rho, &q, &c, &a, &b);
    if (flipState == FlipVertical) {
        font->angle = TenthsOf(VectorAngle(q.x, q.y, b.x, b.y));
        FlipRotatePoints(flip, &q, &c, &a, &b, 4);
    } else {
        FlipRotatePoints(flip, &q, &c, &a, &b, 4);
        font->angle = TruncateToInt(3600.0 - double(VectorAngle(q.x, q.y, b.x, b.y)) * 1800.0 / PI);
    }
    *anchor = q;
}

void MirrorTextAngle(float lineAngle, const char* text, uint32_t length, uint8_t* flipState,
                     tagPOINTF* anchor, FontBlock* font, const MirrorLine* line, double tenthsMmPerPixel,
                     CDC* dc) {
    tagPOINTF far;
    CList<tagPOINTF> outline;
    if (!MeasureText(*anchor, text, length, font, tenthsMmPerPixel, dc, &far, &outline)) {
        MirrorPoint(anchor, line);
        return;
    }
    tagPOINTF working = *anchor;
    RotatePoint(working.x, working.y, TextTurnAngle(font->angle), &far.x, &far.y);
    ApplyFlipState(*flipState, &working, &far, &outline);

    tagPOINTF box[4];
    POSITION pos = outline.GetHeadPosition();
    for (tagPOINTF& corner : box) {
        corner = outline.GetNext(pos);
        MirrorPoint(&corner, line);
    }
    working = box[0];
    float theta = static_cast<float>(2.0 * PI - VectorAngle(box[0].x, box[0].y, box[3].x, box[3].y));

    int64_t angle = 0;
    if (*flipState == FlipVertical || *flipState == FlipHorizontal) {
        *flipState = FlipNone;
        angle = TenthsOf(theta);
    } else {
        MirrorPoint(&far, line);
        const bool nearHorizontal = lineAngle < 45 || lineAngle > 315 || (lineAngle > 135 && lineAngle < 225);
        if (nearHorizontal) {
            FlipPointList(TransformFlipVertical, &working, &far, nullptr);
            *flipState = FlipVertical;
        } else {
            theta = static_cast<float>(theta - PI);
            FlipPointList(TransformFlipHorizontal, &working, &far, nullptr);
            *flipState = FlipHorizontal;
        }
        angle = TruncateToInt(3600.0 - double(theta) * 1800.0 / PI);
    }
    *anchor = working;
    font->angle = NormaliseTextAngle(angle);
}
