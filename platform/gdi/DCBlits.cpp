// Pixels, blits and recordings: SetPixel and GetPixel, PatBlt, BitBlt and StretchBlt with their
// raster operations, and enhanced-metafile recordings made and played. Relies on DCInternal.h
// for the device mapping and on Raster.h for the raster operations on pixel values.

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

// ---- pixels and blits

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    if (m_hDC == nullptr) {
        return CLR_INVALID;
    }
    DCData& d = Data(this);
    if (IsRaster(d)) {
        const QPoint p = ToDevice(d, x, y);
        raster::Target target(*d.image, d.state);
        // A pixel the target does not contain is left alone and reported as CLR_INVALID, which
        // SetPixelV turns into FALSE.
        if (!target.Contains(p.x(), p.y())) {
            return CLR_INVALID;
        }
        raster::WritePixel(*d.image, p.x(), p.y(), FromColorRef(color));
        // The pixel is read back because the image may not be able to hold the colour asked for,
        // as on a monochrome bitmap; the caller gets the colour now stored.
        return raster::ToColorRef(raster::ReadPixel(*d.image, p.x(), p.y()));
    }
    // Off the raster path the painter is given the logical point, not the ToDevice result, and the
    // colour asked for is returned since there is no pixel to read back.
    if (QPainter* p = PreparePainter(d)) {
        p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    }
    return color;
}
COLORREF CDC::SetPixel(POINT point, COLORREF color) {
    return SetPixel(point.x, point.y, color);
}
BOOL CDC::SetPixelV(int x, int y, COLORREF color) {
    return SetPixel(x, y, color) != CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const {
    // A printer or a recording has no pixels to read, so both answer CLR_INVALID just as a missing
    // DC does.
    if (m_hDC == nullptr || !IsRaster(Data(this))) {
        return CLR_INVALID;
    }
    const DCData& d = Data(this);
    const QPoint p = ToDevice(d, x, y);
    // Only the image's edges count here: unlike SetPixel, reading does not consult the DC's clip.
    if (!d.image->rect().contains(p)) {
        return CLR_INVALID;
    }
    return raster::ToColorRef(raster::ReadPixel(*d.image, p.x(), p.y()));
}
COLORREF CDC::GetPixel(POINT point) const {
    return GetPixel(point.x, point.y);
}

namespace {

bool RopUsesSource(DWORD rop) {
    // Bits 16 to 23 of a raster operation are a truth table over pattern, source and destination.
    // Mask 0x33 takes the four entries with source 0, and shifting right by 2 lays the four with
    // source 1 over them; the source matters when the two sets differ. SRCCOPY has 0xCC, giving
    // 0x33 against 0x00, so true; PATCOPY has 0xF0, giving 0x30 twice, so false.
    const uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// Composes source pixels (already in device colours, one per destination pixel) onto a raster DC.
void BlitImage(DCData& d, const QRect& deviceRect, const QImage* source, DWORD rop) {
    // PatBlt comes here with a null source and StretchBlt with a prepared image whose top left
    // pixel belongs at the top left of deviceRect. Pixels are matched one to one, so scaling and
    // mirroring must be done beforehand.
    raster::Target target(*d.image, d.state);
    const raster::Source brush = raster::BrushSource(d.state.brush.get(), d.state);
    const QRect area = deviceRect & target.Bounds();
    // The per-pixel clip test can be dropped only when the clip is a rectangle, because the
    // target's bounds then describe it completely; a clip of another shape has to take the slow
    // loop.
    if (source != nullptr && rop == SRCCOPY && target.ClipIsRect() && raster::Is32Bit(d.image->format()) &&
        raster::Is32Bit(source->format())) {
        // A plain copy between 32-bit images, row by row: what a paint's bitmap costs on screen.
        const QRect copied = area & source->rect().translated(deviceRect.topLeft());
        // The rows and columns were cut to the source's size as well as to the target's bounds, so
        // both row pointers stay within their images. An empty intersection has its bottom above
        // its top and the loop does not run.
        for (int y = copied.top(); y <= copied.bottom(); ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(source->constScanLine(y - deviceRect.top()));
            auto* to = reinterpret_cast<uint32_t*>(d.image->scanLine(y));
            for (int x = copied.left(); x <= copied.right(); ++x) {
                // The top byte is forced to opaque, since whatever the source holds there is not
                // part of the colour.
                to[x] = 0xFF000000u | (from[x - deviceRect.left()] & 0xFFFFFFu);
            }
        }
        return;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!target.Contains(x, y)) {
                continue;
            }
            uint32_t s = 0;
            if (source != nullptr) {
                const int sx = x - deviceRect.left();
                const int sy = y - deviceRect.top();
                // Destination pixels with no source pixel behind them keep their value rather than
                // being combined with 0.
                if (!source->rect().contains(sx, sy)) {
                    continue;
                }
                s = raster::ReadPixel(*source, sx, sy);
            }
            // Where the brush yields no colour, the pattern operand is 0. Without a source s is 0
            // too, which does not affect the result because PatBlt refuses operations that depend
            // on it.
            const uint32_t pattern = brush.At(x, y).value_or(0);
            raster::WritePixel(*d.image, x, y,
                               raster::ApplyRop3(rop, pattern, s, raster::ReadPixel(*d.image, x, y)));
        }
    }
}

// The pixels of a source DC's rectangle as RGB32, with monochrome sources coloured by the
// destination's text (0 bits) and background (1 bits) colours as GDI does.
QImage SourcePixels(const DCData& source, const DCData& destination, QRect rect) {
    QImage out(rect.size(), QImage::Format_RGB32);
    // Parts of the rectangle outside the source image stay white; the loops below write only
    // pixels the source really has.
    out.fill(0xFFFFFFFF);
    const QImage& image = *source.image;
    const bool mono = image.format() == QImage::Format_Mono;
    const uint32_t ink = FromColorRef(destination.state.textColor);
    const uint32_t paper = FromColorRef(destination.state.bkColor);
    if (raster::Is32Bit(image.format())) {
        // Source columns index the source row directly, while the output is indexed relative to
        // rect's corner, which may be negative when the rectangle starts outside the image.
        const QRect inside = rect & image.rect();
        for (int sy = inside.top(); sy <= inside.bottom(); ++sy) {
            const auto* from = reinterpret_cast<const uint32_t*>(image.constScanLine(sy));
            auto* to = reinterpret_cast<uint32_t*>(out.scanLine(sy - rect.top()));
            for (int sx = inside.left(); sx <= inside.right(); ++sx) {
                to[sx - rect.left()] = 0xFF000000u | (from[sx] & 0xFFFFFFu);
            }
        }
        return out;
    }
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const int sx = rect.left() + x;
            const int sy = rect.top() + y;
            if (!image.rect().contains(sx, sy)) {
                continue;
            }
            uint32_t value = raster::ReadPixel(image, sx, sy);
            if (mono) {
                // Colours come from the destination's state, not the source's: with red text on a
                // yellow background, 0 bits arrive red and 1 bits yellow.
                value = value != 0 ? paper : ink;
            }
            raster::WritePixel(out, x, y, value);
        }
    }
    return out;
}

// A plain SRCCOPY between 32-bit images under a rectangular clip, row by row from the source's own
// pixels: the bytes BlitImage would write one by one through a copy of the source. False (nothing
// done) for anything else.
bool CopyPlainRows(DCData& d, const DCData& s, const QRect& destination, QPoint sourceTopLeft) {
    const QImage& from = *s.image;
    QImage& to = *d.image;
    auto is32Bit = [](const QImage& image) {
        const QImage::Format f = image.format();
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
    };
    // Copying within one image could overwrite rows before they are read. Refusing it sends
    // StretchBlt through SourcePixels, which takes a separate copy first.
    if (&from == &to || from.constBits() == to.constBits() || !is32Bit(from) || !is32Bit(to)) {
        return false;
    }
    raster::Target target(to, d.state);
    if (!target.ClipIsRect()) {
        return false;
    }
    // Only the target side is clipped here. The caller must pass a destination whose matching
    // source rectangle lies wholly inside the source image, as StretchBlt does with its visible
    // part.
    const QRect area = destination & target.Bounds();
    // The shift is taken from the corner before clipping, so it holds for whatever part is left.
    // With a destination at (10, 20) and a source at (3, 5) it is (-7, -15): row 20 reads row 5
    // and column 10 reads column 3.
    const QPoint shift = sourceTopLeft - destination.topLeft();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(from.constScanLine(y + shift.y())) + area.left() + shift.x();
        auto* out = reinterpret_cast<uint32_t*>(to.scanLine(y)) + area.left();
        for (int i = 0; i < area.width(); ++i) {
            out[i] = 0xFF000000u | (in[i] & 0xFFFFFFu);
        }
    }
    return true;
}

} // namespace

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (m_hDC == nullptr || RopUsesSource(rop)) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QPoint p = ToDevice(d, x, y);
    // Only the corner goes through the mapping; width and height are added as device pixels. The
    // sums are 64-bit so that a large extent cannot overflow an int before GdiRect sees it.
    const QRect rect = raster::GdiRect(p.x(), p.y(), int64_t(p.x()) + width, int64_t(p.y()) + height);
    if (IsRaster(d)) {
        BlitImage(d, rect, nullptr, rop);
    } else if (QPainter* painter = PreparePainter(d)) {
        // The rectangle is already in device pixels, so a transform left on the painter would map
        // it a second time.
        painter->resetTransform();
        if (rop == BLACKNESS) {
            painter->fillRect(rect, Qt::black);
        } else if (rop == WHITENESS) {
            painter->fillRect(rect, Qt::white);
        } else {
            // A painter target is not read back, so apart from BLACKNESS and WHITENESS each
            // operation that gets here is painted as a plain fill with the current brush.
            painter->fillRect(rect, VectorBrush(d, d.state.brush.get()));
        }
    }
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop) {
    if (!RopUsesSource(rop)) {
        return PatBlt(x, y, width, height, rop);
    }
    // A zero extent counts as success with nothing drawn, even if the other extent is negative;
    // otherwise a negative extent fails. Mirroring is available through StretchBlt only.
    if (width <= 0 || height <= 0) {
        return width == 0 || height == 0;
    }
    return StretchBlt(x, y, width, height, source, xSource, ySource, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                     int sourceWidth, int sourceHeight, DWORD rop) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    if (!RopUsesSource(rop)) {
        return PatBlt(x, y, width, height, rop);
    }
    if (source == nullptr || source->m_hDC == nullptr || !IsRaster(*source->m_hDC) || width == 0 ||
        height == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return FALSE;
    }
    DCData& d = Data(this);
    const DCData& s = *source->m_hDC;
    const QPoint sp = ToDevice(s, xSource, ySource);
    const QPoint dp = ToDevice(d, x, y);
    const QRect sourceRect =
        raster::GdiRect(sp.x(), sp.y(), int64_t(sp.x()) + sourceWidth, int64_t(sp.y()) + sourceHeight);
    QRect destination = raster::GdiRect(dp.x(), dp.y(), int64_t(dp.x()) + width, int64_t(dp.y()) + height);
    // Only differing signs mirror: a width of -40 against a source width of 40 does, while two
    // negative widths cancel out. The same holds for heights and flip.
    const bool mirror = (width < 0) != (sourceWidth < 0);
    const bool flip = (height < 0) != (sourceHeight < 0);
    const bool stretched = destination.size() != sourceRect.size();
    QImage pixels;
    if (!stretched && !mirror && !flip) {
        // A plain copy touches only what lies inside both images.
        QRect visible = sourceRect & s.image->rect();
        // The visible part is found in source coordinates, moved to the destination, cut there,
        // and moved back below. Copying 50x50 from (80, 0) of a 100x100 bitmap to (10, 10) leaves
        // 20x50 at (10, 10), read from (80, 0).
        visible.translate(destination.topLeft() - sourceRect.topLeft());
        if (IsRaster(d)) {
            visible &= d.image->rect();
        }
        if (visible.isEmpty()) {
            return TRUE;
        }
        const QRect from = visible.translated(sourceRect.topLeft() - destination.topLeft());
        if (rop == SRCCOPY && IsRaster(d) && CopyPlainRows(d, s, visible, from.topLeft())) {
            return TRUE;
        }
        pixels = SourcePixels(s, d, from);
        // The destination shrinks along with the pixels; keeping the full rectangle would make
        // drawImage stretch the part that was cut.
        destination = visible;
    } else {
        // Stretches are limited to what a page or a window can hold.
        constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;
        // Both sizes are checked before anything is allocated, with 64-bit products. 8192 by 8192
        // is exactly the limit and still passes. Plain copies need no such check, being cut to the
        // source image already.
        if (int64_t(sourceRect.width()) * sourceRect.height() > kMaxPixels ||
            int64_t(destination.width()) * destination.height() > kMaxPixels) {
            return FALSE;
        }
        // The whole source rectangle is taken, with white where it leaves the image, because
        // cutting it would change the scale of the rest.
        pixels = SourcePixels(s, d, sourceRect);
        if (mirror || flip) {
            pixels = pixels.mirrored(mirror, flip);
        }
        if (stretched) {
            pixels = pixels.scaled(destination.size(), Qt::IgnoreAspectRatio,
                                   d.state.stretchMode == HALFTONE ? Qt::SmoothTransformation
                                                                   : Qt::FastTransformation);
        }
    }
    // A null image means that making or scaling the pixels failed.
    if (pixels.isNull()) {
        return FALSE;
    }
    if (IsRaster(d)) {
        BlitImage(d, destination, &pixels, rop);
    } else if (QPainter* p = PreparePainter(d)) {
        p->resetTransform();
        // On a printer or a recording the image is simply drawn over what is there; rop plays no
        // part.
        p->drawImage(destination, pixels);
    }
    return TRUE;
}

// ---- recordings

CMetaFileDC::CMetaFileDC() = default;
CMetaFileDC::~CMetaFileDC() = default;

BOOL CMetaFileDC::CreateEnhanced(CDC* referenceDC, LPCTSTR fileName, LPCRECT /*bounds*/,
                                 LPCTSTR /*description*/) {
    if (fileName != nullptr) {
        return FALSE;
    }
    DCData* d = CreateOwnData();
    d->target = DCData::Target::Picture;
    d->recording = std::make_unique<EnhMetaFileData>();
    d->painter = std::make_unique<QPainter>();
    // The painter stays active on the picture from here until CloseEnhanced ends it. If it cannot
    // start, DeleteDC drops the half-made state.
    if (!d->painter->begin(d->recording->picture.get())) {
        DeleteDC();
        return FALSE;
    }
    d->reference = referenceDC != nullptr ? referenceDC->m_hAttribDC : nullptr;
    return TRUE;
}

void CMetaFileDC::KeepOnlyReaching(const RECT& reach, const RECT* frame) {
    if (own_ == nullptr || !own_->recording) {
        return;
    }
    EnhMetaFileData& r = *own_->recording;
    // Within a range whose widths and heights an int holds, as QRect computes them.
    const auto limit = [](LONG v) { return std::clamp<LONG>(v, -(1 << 29), 1 << 29); };
    // The corners may come in either order, hence the normalizing. They are taken as inclusive
    // pixels, unlike the frame below.
    r.reach = QRect(QPoint(limit(reach.left), limit(reach.top)), QPoint(limit(reach.right), limit(reach.bottom)))
                  .normalized();
    r.frameGiven = frame != nullptr;
    if (frame != nullptr) {
        // A RECT leaves out its right and bottom edges while QRect's corners are inclusive: 0 to
        // 100 becomes pixels 0 to 99, still 100 wide.
        r.givenFrame = QRect(QPoint(frame->left, frame->top), QPoint(frame->right - 1, frame->bottom - 1));
    }
    r.reachLimited = true;
}

void CMetaFileDC::KeepBoundsOnlyBeyond(size_t lines) {
    if (own_ != nullptr && own_->recording) {
        own_->recording->linesKept = lines;
    }
}

bool EnhMetaFileData::LeavesOut(int penWidth, const QTransform& toDevice, QPoint a, QPoint b) {
    if (++linesSeen > linesKept && !picture->KeepsBoundsOnly()) {
        picture->KeepBoundsOnly();
    }
    if (!reachLimited) {
        return false;
    }
    // A pen's ends reach no further than its width from the line; a one-pixel pen's pixels no
    // further than one replayed pixel, which the reach allows for.
    const qreal grow = std::max(1, penWidth);
    // Differences are taken as qreal so that far apart points cannot overflow an int. A horizontal
    // or vertical line gives a box without area, which the growth below turns into one that can
    // intersect the reach.
    const QRectF box(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(qreal(b.x()) - a.x()),
                     std::abs(qreal(b.y()) - a.y()));
    return !toDevice.mapRect(box.adjusted(-grow, -grow, grow, grow)).adjusted(-2, -2, 2, 2).intersects(reach);
}

size_t EnhMetaFileLineCount(HENHMETAFILE metaFile) {
    return metaFile != nullptr ? metaFile->linesSeen : 0;
}

HENHMETAFILE CMetaFileDC::CloseEnhanced() {
    if (own_ == nullptr || own_->target != DCData::Target::Picture || !own_->recording) {
        return nullptr;
    }
    // Order matters: the painter must finish with the picture before it is handed over, and the
    // recording must be released before DeleteDC destroys the state that owns it. The caller then
    // owns the result and frees it with DeleteEnhMetaFile.
    own_->painter->end();
    HENHMETAFILE result = own_->recording.release();
    DeleteDC();
    return result;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metaFile) {
    delete metaFile;
    return metaFile != nullptr;
}

BOOL GetEnhMetaFileBounds(HENHMETAFILE metaFile, RECT* bounds) {
    if (metaFile == nullptr || bounds == nullptr) {
        return FALSE;
    }
    *bounds = raster::RectOfPixels(metaFile->Frame());
    return TRUE;
}

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metaFile, const RECT* bounds) {
    if (dc == nullptr || dc->owner == nullptr || metaFile == nullptr || bounds == nullptr) {
        return FALSE;
    }
    return dc->owner->PlayMetaFile(metaFile, bounds);
}

BOOL CDC::PlayMetaFile(HENHMETAFILE metaFile, LPCRECT bounds) {
    if (m_hDC == nullptr || metaFile == nullptr || bounds == nullptr) {
        return FALSE;
    }
    DCData& d = Data(this);
    const QRect source = metaFile->Frame();
    const CRect target(*bounds);
    // An empty frame or target draws nothing yet succeeds; returning here also keeps the scale
    // below from dividing by zero.
    if (source.isEmpty() || target.IsRectEmpty()) {
        return TRUE;
    }
    // Qt applies these factors from left to right: frame corner to the origin, scale, move to the
    // target, then the DC's own mapping. With a frame 200 wide at 10 and a target 100 wide at 50,
    // x = 110 goes to 100, 50, then 100 before that mapping.
    const QTransform fit = QTransform::fromTranslate(-source.left(), -source.top()) *
                           QTransform::fromScale(double(target.Width()) / source.width(),
                                                 double(target.Height()) / source.height()) *
                           QTransform::fromTranslate(target.left, target.top) * DeviceTransformOf(d);
    if (IsRaster(d)) {
        QPainter painter(d.image);
        if (d.state.hasClip) {
            // The clip is set before the transform because it is in device pixels; QPainter would
            // otherwise map it through fit.
            painter.setClipRegion(d.state.clip);
        }
        painter.setTransform(fit);
        metaFile->picture->Play(painter);
    } else if (QPainter* p = PreparePainter(d)) {
        // This replaces the painter's transform instead of adding to it, since fit already ends
        // with the DC's mapping.
        p->setTransform(fit);
        metaFile->picture->Play(*p);
    }
    return TRUE;
}
