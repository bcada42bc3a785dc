#include "engine/render/TextOutline.h"

#include "engine/edit/PointFlips.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>

namespace {

// Left and right margin of every line box.
constexpr float kBoxMargin = 5.0f;

// How far a line's glyphs may reach out of its cell, its place truncated to a pixel included.
constexpr double kGlyphReach = 4.0;

} // namespace

std::vector<TextLine> SplitTextLines(const char* text, int32_t count) {
    std::vector<TextLine> lines;
    ForEachTextLine(text, count, [&](const char* bytes, int length, bool endedByCrLf) {
        lines.push_back(TextLine{std::string(bytes, static_cast<size_t>(length)), endedByCrLf});
        return true;
    });
    return lines;
}

TextLineRange TextLinesMeeting(const RECT* window, float anchorX, float anchorY, float turn,
                               int32_t lineHeight) {
    const TextLineRange every;
    if (!window || lineHeight <= 0 || !std::isfinite(anchorX) || !std::isfinite(anchorY) ||
        !std::isfinite(turn)) {
        return every;
    }
    if (window->right <= window->left || window->bottom <= window->top) {
        return TextLineRange{0, -1};
    }
    const double margin = double(lineHeight) + kGlyphReach;
    const double c = std::cos(double(turn)), s = std::sin(double(turn));
    double vMin = INFINITY, vMax = -INFINITY, uMax = -INFINITY;
    for (const double x : {double(window->left), double(window->right)}) {
        for (const double y : {double(window->top), double(window->bottom)}) {
            const double dx = x - anchorX, dy = y - anchorY;
            // Into the unturned layout: the turn by -turn about the anchor.
            const double u = dx * c + dy * s;
            const double v = -dx * s + dy * c;
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    }
    if (uMax < -margin) {
        return TextLineRange{0, -1};
    }
    constexpr double kIndexLimit = 4.0e18;
    const double first = std::floor((vMin - margin) / lineHeight) - 1.0;
    const double last = std::ceil((vMax + margin) / lineHeight);
    if (!(first > -kIndexLimit && last < kIndexLimit)) {
        return every;
    }
    if (last < 0.0) {
        return TextLineRange{0, -1};
    }
    return TextLineRange{std::max<int64_t>(0, static_cast<int64_t>(first)), static_cast<int64_t>(last)};
}

float TextTurnAngle(int32_t tenthsOfDegree) {
    return static_cast<float>(-PI * tenthsOfDegree / 1800.0);
}

void BuildTextOutline(float anchorX, float anchorY, const char* text, int32_t count, uint8_t wantFarCorner,
                      float* farCorner, const FontBlock* font, CList<tagPOINTF>* out, double zoom,
                      double tenthsMmPerPixel, CDC* dc, const RECT* window) {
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

    // Every line is as high as the font's cell, whatever its characters, so the place of a line is
    // known before it is measured.
    const int32_t lineHeight = window ? dc->GetTextExtent(" ", 1).cy : 0;
    const TextLineRange shown = TextLinesMeeting(window, anchorX, anchorY, turn, lineHeight);
    double top = anchorY;
    int64_t index = 0;
    ForEachTextLine(text, count, [&](const char* bytes, int length, bool endedByCrLf) {
        const bool inWindow = index >= shown.first && index <= shown.last;
        ++index;
        if (!inWindow && !wantFar) {
            top += lineHeight;
            return index <= shown.last;
        }
        const CSize extent = dc->GetTextExtent(bytes, length);
        // A line ended by CR LF that measures below one unit adds no box; the last line always does.
        if (!endedByCrLf || extent.cx >= 1) {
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
                if (inWindow) {
                    out->AddTail(corner);
                }
            }
        }
        top += extent.cy;
        return wantFar || index <= shown.last;
    });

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
