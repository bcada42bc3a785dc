// Text output and measuring: TextOut, ExtTextOut and DrawText through the cached fonts and lines
// of TextCache, text extents and metrics. Relies on DCInternal.h for the device mapping and the
// clip of an opaque box.

#include "platform/gdi/DC.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DCInternal.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/TextCache.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

// ---- text

namespace {

// Font, metrics and turn of the text selected in a DC, as both drawing and measuring use them. The
// two references point into the object held by the shared pointer, so they stay valid as long as
// this layout or a copy of it lives, whatever happens to the cache meanwhile.
struct TextLayout {
    std::shared_ptr<const CachedFont> cached;
    const QFont& font;
    const QFontMetrics& metrics;
    double escapement = 0; // degrees, anticlockwise

    // The initialisers read the member and not the parameter, which has been moved from by then.
    // That works because the pointer is declared ahead of the references, and members are
    // initialised in order of declaration.
    explicit TextLayout(std::shared_ptr<const CachedFont> from)
        : cached(std::move(from)), font(cached->font), metrics(cached->metrics),
          escapement(cached->escapement) {}
};

// A DC without a selected font gets the font of an all-default LOGFONT, so callers need no null
// check of their own.
TextLayout LayoutOf(const DCData& d) {
    const GdiObjectData* fontData = d.state.font.get();
    return TextLayout(CachedFontFor(fontData != nullptr ? fontData->logFont : LOGFONT{}));
}

QSize ExtentOf(const TextLayout& layout, const QString& text) {
    return CachedExtent(*layout.cached, text);
}

// Unturned text under a whole-pixel device translation looks the same wherever it lies: its glyph
// coverage comes from the cache, placed at the reference point.
bool PaintCachedLine(DCData& d, raster::Target& target, const TextLayout& layout, const QTransform& toDevice,
                     const QRectF& cell, QPointF baseline, const QString& text) {
    // Only a pure shift by whole pixels passes: a shift of 10.5, a scale or a rotation would need
    // other glyph coverage than the cached one. The refusal comes before any pixel is touched, so
    // the caller can still draw the whole line the other way.
    if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != std::floor(toDevice.dx()) ||
        toDevice.dy() != std::floor(toDevice.dy()) || std::fabs(toDevice.dx()) > double(1 << 30) ||
        std::fabs(toDevice.dy()) > double(1 << 30)) {
        return false;
    }
    const int64_t tx = static_cast<int64_t>(toDevice.dx()), ty = static_cast<int64_t>(toDevice.dy());
    // The box is in text coordinates, without the device shift, so the same line drawn elsewhere
    // asks for the same mask. Two pixels are added on each side for glyphs that reach out of their
    // cell: a cell from 0 to 40 gives columns -2 to 42, which is 45 pixels, as QRect corners are
    // inclusive.
    const QRect box(
        QPoint(TruncateToInt(std::floor(cell.left() - 2)), TruncateToInt(std::floor(cell.top() - 2))),
        QPoint(TruncateToInt(std::ceil(cell.right() + 2)), TruncateToInt(std::ceil(cell.bottom() + 2))));
    // A mask as large as a line of enormous glyphs would be far larger than any target: such a line
    // is drawn the uncached way, clipped, instead of rendered whole into memory.
    constexpr int64_t kMaxCachedMaskPixels = int64_t(1) << 22;
    // The product is taken in 64 bits because the sides of a huge line could overflow an int. A
    // box of 2048 by 2048 is just within the limit.
    if ((int64_t(box.right()) - box.left() + 1) * (int64_t(box.bottom()) - box.top() + 1) >
        kMaxCachedMaskPixels) {
        return false;
    }
    const QRect& limit = target.Bounds();
    const int64_t left = std::max<int64_t>(box.left() + tx, limit.left());
    const int64_t top = std::max<int64_t>(box.top() + ty, limit.top());
    const int64_t right = std::min<int64_t>(box.right() + tx, limit.right());
    const int64_t bottom = std::min<int64_t>(box.bottom() + ty, limit.bottom());
    // Nothing of the line can show. The answer is still true, as the line is dealt with: false
    // would make the caller render it again without the cache. Leaving here also spares the making
    // of a mask.
    if (left > right || top > bottom) {
        return true;
    }
    const std::shared_ptr<const LineMask> mask = CachedMask(*layout.cached, text, box, baseline);
    const uint32_t ink = FromColorRef(d.state.textColor);
    const int rop = d.state.rop2;
    QImage& image = *d.image;
    // In these 32-bit formats a scan line can be read and written as whole words; other formats go
    // through ReadPixel and WritePixel for each pixel.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool clipIsRect = target.ClipIsRect();
    for (int64_t py = top; py <= bottom; ++py) {
        const size_t row = size_t(py - ty - box.top());
        // The pointer is offset so that a device column indexes it directly. With a box starting
        // at -2 and a shift of 100, the offset is 98 and device column 98 reads the first alpha of
        // the row.
        const uint8_t* alphas = mask->alpha.data() + row * box.width() - (box.left() + tx);
        uint32_t* line = direct ? reinterpret_cast<uint32_t*>(image.scanLine(int(py))) : nullptr;
        // The ink pair of a row gives its first inked column and the one after its last, counted
        // from the left of the box; hence the -1 for the inclusive right end. Blank columns at
        // either side are skipped.
        const int64_t inkLeft = std::max<int64_t>(left, box.left() + tx + mask->ink[row].first);
        const int64_t inkRight = std::min<int64_t>(right, box.left() + tx + mask->ink[row].second - 1);
        for (int64_t px = inkLeft; px <= inkRight; ++px) {
            const uint32_t alpha = alphas[px];
            // Under a rectangular clip the loop limits already hold the clip, so the test for each
            // pixel is needed only for clips of other shapes.
            if (alpha == 0 || (!clipIsRect && !target.Contains(int(px), int(py)))) {
                continue;
            }
            if (rop == R2_COPYPEN) {
                const uint32_t under =
                    direct ? line[px] & 0xFFFFFF : raster::ReadPixel(image, int(px), int(py));
                uint32_t blended = alpha == 255 ? ink : 0; // the blend of full cover is the ink
                for (int shift = 0; shift <= 16 && alpha != 255; shift += 8) {
                    const uint32_t a = (ink >> shift) & 0xFF;
                    const uint32_t b = (under >> shift) & 0xFF;
                    // Each channel is mixed by alpha and rounded to the nearest value, which is
                    // what the 127 is for: ink 0 over 200 at alpha 100 gives (0 + 31000 + 127) /
                    // 255 = 122, where plain division would give 121.
                    blended |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                }
                if (direct) {
                    // The top byte is set in full, so the pixel stays opaque in the formats that
                    // have alpha.
                    line[px] = 0xFF000000u | blended;
                } else {
                    raster::WritePixel(image, int(px), int(py), blended);
                }
            } else if (alpha >= 128) {
                target.Plot(int(px), int(py), ink, rop);
            }
        }
    }
    return true;
}

// Draws one line of text with its reference point at a logical position.
void DrawTextLine(DCData& d, QPoint reference, const QString& text, const QRectF* opaqueRect,
                  const QRect* clipRect) {
    const TextLayout layout = LayoutOf(d);
    const QSize extent = ExtentOf(layout, text);
    const UINT align = d.state.textAlign;
    double dx = 0;
    if ((align & TA_CENTER) == TA_CENTER) {
        dx = -extent.width() / 2.0;
    } else if (align & TA_RIGHT) {
        dx = -extent.width();
    }
    double dy = 0;
    // The same holds here, as TA_BASELINE contains the bit of TA_BOTTOM. With neither, the
    // reference point is at the top of the cell.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        dy = -layout.metrics.ascent();
    } else if (align & TA_BOTTOM) {
        dy = -extent.height();
    }
    // Qt applies the left factor first, so the text, already offset for its alignment, turns about
    // the reference point and is then moved there. The sign changes because a positive Qt rotation
    // runs clockwise when y points down.
    const QTransform textToLogical =
        QTransform().rotate(-layout.escapement) * QTransform::fromTranslate(reference.x(), reference.y());
    const QTransform toDevice = textToLogical * DeviceTransformOf(d);
    const QRectF cell(dx, dy, extent.width(), extent.height());
    const QPointF baseline(dx, dy + layout.metrics.ascent());

    // While a path is being recorded, the glyph outlines join it in device coordinates and nothing
    // is painted, neither the opaque box nor the cell background.
    if (d.inPath) {
        QPainterPath glyphs;
        glyphs.addText(baseline, layout.font, text);
        d.path.addPath(toDevice.map(glyphs));
        return;
    }

    const bool opaque = d.state.bkMode == OPAQUE;
    if (!IsRaster(d)) {
        QPainter* p = PreparePainter(d);
        if (p == nullptr) {
            return;
        }
        // The clip and the opaque box are in logical coordinates, so both must be applied before
        // the painter's transform is replaced by the one for text, which may be turned and moved.
        if (clipRect != nullptr) {
            p->setClipRect(*clipRect, Qt::IntersectClip);
        }
        if (opaqueRect != nullptr) {
            p->fillRect(*opaqueRect, ToQColor(d.state.bkColor));
        }
        p->setTransform(toDevice);
        if (opaque) {
            p->fillRect(cell, ToQColor(d.state.bkColor));
        }
        p->setFont(layout.font);
        p->setPen(ToQColor(d.state.textColor));
        // The background of the cell was filled above if it was wanted, so Qt must not paint one
        // of its own behind the glyphs.
        p->setBackgroundMode(Qt::TransparentMode);
        // This is the overload that takes a painter, not a recursive call.
        DrawTextLine(*p, baseline, text);
        return;
    }

    // Copied only when there is a rectangle to clip to: most lines have none.
    std::optional<DCState> clipped;
    if (clipRect != nullptr) {
        // The right and bottom of a QRect are its last pixels, while the region call takes edges
        // past the end; hence the two additions of 1.
        const QRegion r = DeviceRegionOfRect(d, clipRect->left(), clipRect->top(), clipRect->right() + 1,
                                             clipRect->bottom() + 1);
        // The narrower clip goes into a copy, so the clip selected in the DC is unchanged after
        // the line. Colours and the raster operation are still read from the DC's own state, and
        // only the target sees the copy.
        clipped = d.state;
        clipped->clip = clipped->hasClip ? clipped->clip.intersected(r) : r;
        clipped->hasClip = true;
    }
    raster::Target target(*d.image, clipped ? *clipped : d.state);
    const int rop = d.state.rop2;
    // The box lies in logical space and does not turn with the text, unlike the cell below. It is
    // painted first so that cell and glyphs come out on top, and like them it goes through the
    // current raster operation.
    if (opaqueRect != nullptr) {
        QPainterPath box;
        box.addRect(*opaqueRect);
        raster::PaintCoverage(target, raster::Cover(DeviceTransformOf(d).map(box), target.Bounds()),
                              raster::SolidSource(FromColorRef(d.state.bkColor)), rop);
    }
    // The cell as a device path is not needed for the cached glyphs of a transparent line.
    auto deviceCell = [&] {
        QPainterPath cellPath;
        cellPath.addRect(cell);
        return toDevice.map(cellPath);
    };
    if (opaque) {
        raster::PaintCoverage(target, raster::Cover(deviceCell(), target.Bounds()),
                              raster::SolidSource(FromColorRef(d.state.bkColor)), rop);
    }
    // Glyphs go through an antialiased mask; XOR and the other raster operations take the pixels
    // that are at least half covered, so the same text drawn twice cancels out.
    if (layout.escapement == 0 && PaintCachedLine(d, target, layout, toDevice, cell, baseline, text)) {
        return;
    }
    // From here on the line is turned, scaled, placed between pixels or too large for the cache.
    // The mask covers the upright bounds of the mapped cell, with the same margin of two pixels as
    // the cached way.
    const QRectF cellBox = deviceCell().controlPointRect().adjusted(-2, -2, 2, 2);
    const QRect limit = target.Bounds();
    // The limits are applied while the values are still doubles, so a cell of enormous size is cut
    // to the target before it becomes ints. A cell wholly outside gives an empty rectangle.
    const QRect bounds(QPoint(TruncateToInt(std::max<double>(std::floor(cellBox.left()), limit.left())),
                              TruncateToInt(std::max<double>(std::floor(cellBox.top()), limit.top()))),
                       QPoint(TruncateToInt(std::min<double>(std::ceil(cellBox.right()), limit.right())),
                              TruncateToInt(std::min<double>(std::ceil(cellBox.bottom()), limit.bottom()))));
    if (bounds.isEmpty()) {
        return;
    }
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and stray alpha would show up as ink.
    mask.fill(0);
    {
        // The inner scope ends the painter before the pixels of the mask are read.
        QPainter painter(&mask);
        // The added shift brings the top left of the bounds to pixel (0, 0) of the mask.
        painter.setTransform(toDevice * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
        painter.setFont(layout.font);
        painter.setPen(QColor(255, 255, 255));
        DrawTextLine(painter, baseline, text);
    }
    const uint32_t ink = FromColorRef(d.state.textColor);
    for (int y = 0; y < bounds.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        for (int x = 0; x < bounds.width(); ++x) {
            // Only the coverage is taken from the mask; the white of the pen is never used, and
            // the text colour comes in with the blend.
            const uint32_t alpha = row[x] >> 24;
            const int px = bounds.left() + x;
            const int py = bounds.top() + y;
            if (alpha == 0 || !target.Contains(px, py)) {
                continue;
            }
            // This is the same arithmetic as in PaintCachedLine. Change the two together, or a
            // line would change its shade when it moves from one way of drawing to the other.
            if (rop == R2_COPYPEN) {
                const uint32_t under = raster::ReadPixel(*d.image, px, py);
                uint32_t blended = alpha == 255 ? ink : 0; // the blend of full cover is the ink
                for (int shift = 0; shift <= 16 && alpha != 255; shift += 8) {
                    const uint32_t a = (ink >> shift) & 0xFF;
                    const uint32_t b = (under >> shift) & 0xFF;
                    blended |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                }
                raster::WritePixel(*d.image, px, py, blended);
            } else if (alpha >= 128) {
                target.Plot(px, py, ink, rop);
            }
        }
    }
}

} // namespace

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
    if (m_hDC == nullptr || text == nullptr) {
        return FALSE;
    }
    // A negative count stands for a terminated string, whose length is measured here.
    return ExtTextOut(x, y, 0, nullptr, text, count < 0 ? UINT(std::strlen(text)) : UINT(count), nullptr);
}
BOOL CDC::TextOut(int x, int y, const CString& text) {
    return TextOut(x, y, text.GetString(), text.GetLength());
}

// The array of character distances is ignored: glyphs are spaced by the font. A null text is drawn
// as one of no characters, so a call can serve just to fill the opaque rectangle.
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT /*dx*/) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QString line = TextFromGbk(text, text != nullptr ? int(count) : 0);
    QPoint reference(x, y);
    // With TA_UPDATECP the passed x and y are ignored. The position is read before it moves on by
    // the width of the text, so consecutive calls join up: from x = 10, a text 35 wide leaves it
    // at 45.
    if (d.state.textAlign & TA_UPDATECP) {
        reference = d.state.position;
        d.state.position.rx() += ExtentOf(LayoutOf(d), line).width();
    }
    QRectF opaqueRect;
    QRect clipRect;
    if (rect != nullptr) {
        const CRect r(*rect);
        // The sides are subtracted as doubles, since the distance between two far-apart ints can
        // exceed the range of an int.
        opaqueRect = QRectF(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
        clipRect = raster::GdiRect(r.left, r.top, r.right, r.bottom);
    }
    // Either option without a rectangle has no effect.
    DrawTextLine(d, reference, line, (options & ETO_OPAQUE) && rect != nullptr ? &opaqueRect : nullptr,
                 (options & ETO_CLIPPED) && rect != nullptr ? &clipRect : nullptr);
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx) {
    return ExtTextOut(x, y, options, rect, text.GetString(), UINT(text.GetLength()), dx);
}

namespace {
// The one text layout of DrawText; `shown` receives the line as it was drawn (shortened by the
// end ellipsis), for DT_MODIFYSTRING.
int DrawTextInto(CDC* self, LPCTSTR text, int count, LPRECT rect, UINT format, QString* shown) {
    if (self->m_hDC == nullptr || text == nullptr || rect == nullptr) {
        return 0;
    }
    DCData& d = Data(self);
    QString all = TextFromGbk(text, count);
    // A prefix mark is dropped and the character after it kept: "&File" becomes "File" and "A &&
    // B" becomes "A & B". A lone mark at the very end stays.
    if (!(format & DT_NOPREFIX)) {
        QString stripped;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i] == QLatin1Char('&') && i + 1 < all.size()) {
                ++i;
            }
            stripped += all[i];
        }
        all = stripped;
    }
    if (format & DT_EXPANDTABS) {
        all.replace(QLatin1Char('\t'), QLatin1String("        "));
    }
    const TextLayout layout = LayoutOf(d);
    // Text rectangles come from controls and layouts; keep their arithmetic inside int range.
    const CRect box = [&] {
        const QRect r = raster::GdiRect(rect->left, rect->top, rect->right, rect->bottom);
        // An empty rectangle becomes a box of no size at the given corner, so the widths below are
        // zero and not negative. Otherwise the inclusive corners of the QRect are turned back into
        // edges past the end.
        return r.isEmpty() ? CRect(rect->left, rect->top, rect->left, rect->top)
                           : CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }();
    QStringList lines;
    // On a single line "a\r\nb" becomes "a b": the carriage return goes and the line feed turns
    // into a space.
    if (format & DT_SINGLELINE) {
        lines << QString(all)
                     .replace(QLatin1String("\r"), QString())
                     .replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        for (QString paragraph : all.split(QLatin1Char('\n'))) {
            paragraph.remove(QLatin1Char('\r'));
            if (!(format & DT_WORDBREAK)) {
                lines << paragraph;
                continue;
            }
            QString current;
            // Words are added as long as the line fits. In a box 100 wide, if "aa bb" takes 60 and
            // "aa bb cc" 105, the line closes after "bb" and "cc" starts the next. A word wider
            // than the box is not split but gets a line to itself. Spaces at the start of a
            // paragraph are lost, as an empty line takes the next word without one.
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (!current.isEmpty() && layout.metrics.horizontalAdvance(candidate) > box.Width()) {
                    lines << current;
                    current = word;
                } else {
                    current = candidate;
                }
            }
            // This closes the last line, and gives an empty paragraph its one empty line, so blank
            // lines keep their height.
            lines << current;
        }
    }
    bool shortened = false;
    // This comes after wrapping, so each line is shortened on its own, and the widths used below
    // are those of the shortened lines.
    if (format & DT_END_ELLIPSIS) {
        for (QString& line : lines) {
            QString elided = layout.metrics.elidedText(line, Qt::ElideRight, box.Width());
            shortened = shortened || elided != line;
            line = elided;
        }
    }
    // Only a shortened text is given back; an untouched one keeps its bytes.
    if (shown && shortened) {
        *shown = lines.join(QLatin1Char('\n'));
    }
    const int lineHeight = layout.metrics.ascent() + layout.metrics.descent();
    const int height = lineHeight * static_cast<int>(lines.size());
    // Measuring only: the left and top stay, the right and bottom are set from the widest line and
    // the number of lines, and nothing is drawn. Three lines with ascent 12 and descent 4 give a
    // height of 48.
    if (format & DT_CALCRECT) {
        int width = 0;
        for (const QString& line : lines) {
            width = std::max(width, layout.metrics.horizontalAdvance(line));
        }
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            top = box.top + (box.Height() - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            top = box.bottom - lineHeight;
        }
    }
    // The positions below are top left corners, while DrawTextLine applies the alignment of the
    // DC. Left in force, a TA_CENTER set by the caller would shift every line a second time, so it
    // is put aside and restored after the loop.
    const UINT savedAlign = std::exchange(d.state.textAlign, TA_TOP | TA_LEFT);
    const QRect clip = raster::GdiRect(box.left, box.top, box.right, box.bottom);
    for (const QString& line : lines) {
        const int width = layout.metrics.horizontalAdvance(line);
        int left = box.left;
        if (format & DT_CENTER) {
            // A line wider than the box gets a start left of it and so overhangs on both sides,
            // where the clip cuts it unless DT_NOCLIP is given.
            left = box.left + (box.Width() - width) / 2;
        } else if (format & DT_RIGHT) {
            left = box.right - width;
        }
        DrawTextLine(d, QPoint(left, top), line, nullptr, (format & DT_NOCLIP) ? nullptr : &clip);
        top += lineHeight;
    }
    d.state.textAlign = savedAlign;
    // The height counts all lines, including those the clip has hidden.
    return height;
}
} // namespace

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextInto(this, text, count, rect, format, nullptr);
}

int CDC::DrawText(CString& text, LPRECT rect, UINT format) {
    if (!(format & DT_MODIFYSTRING)) {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    QString shown;
    const int height = DrawTextInto(this, text.GetString(), text.GetLength(), rect, format, &shown);
    // The string is still null if no line was shortened. A text given back is the one drawn:
    // prefix marks are gone, and wrapped lines are joined by line feeds.
    if (!shown.isNull()) {
        text = GbkFromUtf8(shown.toStdString());
    }
    return height;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
    // The attribute DC only helps decide whether there is anything to measure with; its font is
    // used just when there is no output DC.
    const DCData* d = m_hAttribDC != nullptr ? m_hAttribDC : m_hDC;
    if (d == nullptr || text == nullptr) {
        return {};
    }
    // Recordings measure in their own selected font, like the output DC.
    const QSize size = ExtentOf(LayoutOf(m_hDC != nullptr ? *m_hDC : *d), TextFromGbk(text, count));
    return {size.width(), size.height()};
}
CSize CDC::GetTextExtent(const CString& text) const {
    return GetTextExtent(text.GetString(), text.GetLength());
}
CSize CDC::GetOutputTextExtent(LPCTSTR text, int count) const {
    return GetTextExtent(text, count);
}
CSize CDC::GetOutputTextExtent(const CString& text) const {
    return GetTextExtent(text);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
    if (m_hDC == nullptr || metrics == nullptr) {
        return FALSE;
    }
    const TextLayout layout = LayoutOf(Data(this));
    const QFontMetrics& m = layout.metrics;
    const LOGFONT logFont = Data(this).state.font ? Data(this).state.font->logFont : LOGFONT{};
    *metrics = TEXTMETRIC{};
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    // The same sum as the line height in DrawText, so callers that step by tmHeight match its
    // spacing.
    metrics->tmHeight = m.ascent() + m.descent();
    // What the cell has beyond the pixel size of the font: ascent 15 and descent 4 with a size of
    // 16 leave 3. It is held at zero for fonts whose cell is smaller than their size.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - layout.font.pixelSize());
    metrics->tmExternalLeading = std::max(0, m.leading());
    metrics->tmAveCharWidth = m.averageCharWidth();
    metrics->tmMaxCharWidth = m.maxWidth();
    // A weight of zero in the LOGFONT means no preference and is reported as normal.
    metrics->tmWeight = logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    metrics->tmItalic = logFont.lfItalic;
    metrics->tmUnderlined = logFont.lfUnderline;
    metrics->tmStruckOut = logFont.lfStrikeOut;
    metrics->tmPitchAndFamily = logFont.lfPitchAndFamily;
    metrics->tmCharSet = logFont.lfCharSet;
    return TRUE;
}

int CDC::GetTextFace(int count, LPTSTR faceName) const {
    if (m_hDC == nullptr || faceName == nullptr || count <= 0) {
        return 0;
    }
    // The font is copied, not referenced, because the layout it comes from is gone at the end of
    // this statement.
    const QFont font = LayoutOf(Data(this)).font;
    // QFontInfo names the family really in use, which may differ from the one asked for when that
    // is not installed.
    const CString face = GbkFromUtf8(QFontInfo(font).family().toStdString());
    // One byte is kept for the terminator, which the returned length leaves out: a buffer of 8
    // takes 7 bytes of a longer name and the call returns 7.
    const int length = std::min(count - 1, face.GetLength());
    std::memcpy(faceName, face.GetString(), length);
    faceName[length] = 0;
    return length;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    // Measuring needs the CDC that owns the handle, so a handle without an owner fails, and a
    // negative count is refused here instead of being taken as a terminated string.
    if (dc == nullptr || dc->owner == nullptr || size == nullptr || text == nullptr || count < 0) {
        return FALSE;
    }
    *size = dc->owner->GetTextExtent(text, count);
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}
