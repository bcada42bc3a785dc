#pragma once
// Fonts, line extents and line coverage by LOGFONT, kept by the platform between drawing calls: a
// drawing asks for the same few fonts and the same lines on every repaint, and making a font,
// shaping a line and rasterising its glyphs cost far more than drawing the pixels. Platform-private
// (Qt types); the caches are bounded and hold nothing a caller could see change.

#include "platform/gdi/GdiTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;

struct CachedFont {
    std::string key; // the LOGFONT fields that make the font
    QFont font;
    QFontMetrics metrics;
    double escapement = 0; // degrees, anticlockwise
};

// The font actually used for a LOGFONT, with its metrics.
std::shared_ptr<const CachedFont> CachedFontFor(const LOGFONT& logFont);

// Width of the line and height of the font's cell.
QSize CachedExtent(const CachedFont& font, const QString& text);

// The antialiased coverage of a line drawn unturned with its baseline at `baseline` relative to
// the reference point: one alpha byte per pixel of `box`, which is relative to the reference point
// too. The same for every whole-pixel position of the reference point.
struct LineMask {
    QRect box;
    std::vector<uint8_t> alpha; // box.width() * box.height(), row by row
    // Per row, the columns [first, end) outside which the alpha is 0: most of a line's box is the
    // space around and between its glyphs.
    std::vector<std::pair<int, int>> ink;
};
std::shared_ptr<const LineMask> CachedMask(const CachedFont& font, const QString& text, const QRect& box,
                                           QPointF baseline);

// Draws a line of text in the painter's font with its pen's brush. Qt renders small glyphs through
// FreeType's fixed-point matrix, which cannot hold a transform that squeezes a glyph almost flat or
// grows it a thousandfold; the rendering then fails and Qt copies a glyph image that was never made
// (a crash). Under such a transform the line is filled as its outline instead.
void DrawTextLine(QPainter& painter, const QPointF& baseline, const QString& text);
