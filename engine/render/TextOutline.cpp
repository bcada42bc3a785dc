#include "engine/render/TextOutline.h"

#include "engine/edit/PointFlips.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace {

// Left and right margin of every line box.
constexpr float kBoxMargin = 5.0f;

bool IsLeadByte(unsigned char byte) {
    return byte > 161;
}

} // namespace

std::vector<TextLine> SplitTextLines(const char* text, int32_t count) {
    std::vector<TextLine> lines;
    if (!text || count <= 1) {
        return lines;
    }
    const int32_t length = count - 1;
    TextLine current;
    for (int32_t pos = 0; pos < length; ++pos) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const bool hasNext = pos + 1 < length;
        const auto next = hasNext ? static_cast<unsigned char>(text[pos + 1]) : 0;
        if (byte == 13 && hasNext && next == 10) {
            if (current.bytes.empty()) {
                current.bytes.push_back(' ');
            }
            current.endedByCrLf = true;
            lines.push_back(std::move(current));
            current = TextLine{};
            ++pos;
            continue;
        }
        current.bytes.push_back(static_cast<char>(byte));
        if (hasNext && IsLeadByte(byte) && IsLeadByte(next)) {
            current.bytes.push_back(static_cast<char>(next));
            ++pos;
        }
    }
    if (!current.bytes.empty()) {
        lines.push_back(std::move(current));
    }
    return lines;
}

float TextTurnAngle(int32_t tenthsOfDegree) {
    return static_cast<float>(-PI * tenthsOfDegree / 1800.0);
}

void BuildTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t wantFarCorner,
                      float* farCorner, const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                      double tenthsMmPerPixel, CDC* dc) {
    CFont elementFont;
    if (!CreateElementFont(&elementFont, font, zoom, tenthsMmPerPixel)) {
        return;
    }
    CFont* previous = dc->SelectObject(&elementFont);
    const float turn = TextTurnAngle(font->angle);
    const bool wantFar = wantFarCorner == 1 && farCorner;
    if (wantFar) {
        farCorner[0] = anchorX;
        farCorner[1] = anchorY;
    }

    double top = anchorY;
    for (const TextLine& line : SplitTextLines(text, count)) {
        const CSize extent = dc->GetTextExtent(line.bytes.data(), static_cast<int>(line.bytes.size()));
        // A line ended by CR LF that measures below one unit adds no box; the last line always does.
        if (!line.endedByCrLf || extent.cx >= 1) {
            const float left = anchorX - kBoxMargin;
            const float right = static_cast<float>(double(anchorX) + extent.cx + kBoxMargin);
            const float lineTop = static_cast<float>(top);
            const float bottom = static_cast<float>(top + extent.cy);
            if (wantFar) {
                farCorner[0] = std::max(farCorner[0], right);
                farCorner[1] = std::max(farCorner[1], bottom);
            }
            const tagPOINTF corners[4] = {{left, lineTop}, {left, bottom}, {right, bottom}, {right, lineTop}};
            for (tagPOINTF corner : corners) {
                RotatePoint(anchorX, anchorY, turn, &corner.x, &corner.y);
                out->AddTail(corner);
            }
        }
        top += extent.cy;
    }

    dc->SelectObject(previous);
    elementFont.DeleteObject();
}

void BuildFlippedTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t flip,
                             const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                             double tenthsMmPerPixel, CDC* dc) {
    tagPOINTF farCorner{anchorX, anchorY};
    BuildTextOutline(anchorX, anchorY, text, count, 1, &farCorner.x, font, out, zoom, tenthsMmPerPixel, dc);
    if (flip == FlipNone || font == nullptr) {
        return;
    }
    tagPOINTF anchor{anchorX, anchorY};
    RotatePoint(anchorX, anchorY, TextTurnAngle(font->angle), &farCorner.x, &farCorner.y);
    if (flip != FlipHorizontal) {
        FlipPointList(TransformFlipVertical, &anchor, &farCorner, out);
    }
    if (flip != FlipVertical) {
        FlipPointList(TransformFlipHorizontal, &anchor, &farCorner, out);
    }
}
