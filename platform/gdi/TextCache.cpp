// The bounded caches of fonts, line extents and line masks by LOGFONT and text. Relies on
// GdiInternal.h for the font a LOGFONT makes.
#include "platform/gdi/TextCache.h"

#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Bounds on what the caches hold; reaching one empties that cache and it fills again.
constexpr size_t kMaxFonts = 256;
constexpr size_t kMaxExtents = size_t(1) << 16;
constexpr size_t kMaxMaskBytes = size_t(64) << 20;
// Device pixels along a glyph's longest direction beyond which it is filled as an outline.
constexpr double kLongestRasterisedGlyph = 4096.0;
// The most one direction of a transform may stretch a glyph against the other before it is filled as
// an outline.
constexpr double kMostUnevenStretch = 64.0;

std::string FontKey(const LOGFONT& logFont) {
    std::string key(reinterpret_cast<const char*>(&logFont), offsetof(LOGFONT, lfFaceName));
    key.append(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
    return key;
}

void AppendBytes(std::string* key, const void* data, size_t size) {
    key->append(static_cast<const char*>(data), size);
}

std::string LineKey(const CachedFont& font, const QString& text) {
    std::string key = font.key;
    key += '\x01';
    AppendBytes(&key, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return key;
}

struct Caches {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const CachedFont>> fonts;
    std::unordered_map<std::string, QSize> extents;
    std::unordered_map<std::string, std::shared_ptr<const LineMask>> masks;
    size_t maskBytes = 0;
};

// Never destroyed: fonts must not outlive the application object at exit.
Caches& TheCaches() {
    static Caches* caches = new Caches;
    return *caches;
}

} // namespace

std::shared_ptr<const CachedFont> CachedFontFor(const LOGFONT& logFont) {
    Caches& c = TheCaches();
    std::string key = FontKey(logFont);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        const auto found = c.fonts.find(key);
        if (found != c.fonts.end()) {
            return found->second;
        }
    }
    const QFont font = QFontFromLogFont(logFont);
    auto made = std::make_shared<const CachedFont>(
        CachedFont{key, font, QFontMetrics(font), logFont.lfEscapement / 10.0});
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fonts.size() >= kMaxFonts) {
        c.fonts.clear();
    }
    c.fonts.emplace(std::move(key), made);
    return made;
}

QSize CachedExtent(const CachedFont& font, const QString& text) {
    Caches& c = TheCaches();
    std::string key = LineKey(font, text);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        const auto found = c.extents.find(key);
        if (found != c.extents.end()) {
            return found->second;
        }
    }
    const QSize extent(font.metrics.horizontalAdvance(text), font.metrics.ascent() + font.metrics.descent());
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.extents.size() >= kMaxExtents) {
        c.extents.clear();
    }
    c.extents.emplace(std::move(key), extent);
    return extent;
}

std::shared_ptr<const LineMask> CachedMask(const CachedFont& font, const QString& text, const QRect& box,
                                           QPointF baseline) {
    Caches& c = TheCaches();
    std::string key = LineKey(font, text);
    const int where[4] = {box.left(), box.top(), box.width(), box.height()};
    const double at[2] = {baseline.x(), baseline.y()};
    AppendBytes(&key, where, sizeof where);
    AppendBytes(&key, at, sizeof at);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        const auto found = c.masks.find(key);
        if (found != c.masks.end()) {
            return found->second;
        }
    }
    auto mask = std::make_shared<LineMask>();
    mask->box = box;
    if (!box.isEmpty()) {
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        {
            QPainter painter(&image);
            painter.setTransform(QTransform::fromTranslate(-box.left(), -box.top()));
            painter.setFont(font.font);
            painter.setPen(QColor(255, 255, 255));
            painter.drawText(baseline, text);
        }
        mask->alpha.resize(size_t(box.width()) * box.height());
        for (int y = 0; y < box.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            uint8_t* out = mask->alpha.data() + size_t(y) * box.width();
            int first = box.width(), end = 0;
            for (int x = 0; x < box.width(); ++x) {
                out[x] = static_cast<uint8_t>(row[x] >> 24);
                if (out[x] != 0) {
                    first = std::min(first, x);
                    end = x + 1;
                }
            }
            mask->ink.push_back({std::min(first, end), end});
        }
    }
    std::lock_guard<std::mutex> lock(c.mutex);
    const size_t bytes = mask->alpha.size() + key.size() + 64;
    if (bytes > kMaxMaskBytes / 4) {
        return mask; // too large to keep
    }
    if (c.maskBytes + bytes > kMaxMaskBytes) {
        c.masks.clear();
        c.maskBytes = 0;
    }
    c.maskBytes += bytes;
    c.masks.emplace(std::move(key), mask);
    return mask;
}

void DrawTextLine(QPainter& painter, const QPointF& baseline, const QString& text) {
    const QTransform t = painter.combinedTransform();
    const double largest = LargestStretch(t.m11(), t.m12(), t.m21(), t.m22());
    const double smallest = largest > 0.0 ? std::fabs(t.m11() * t.m22() - t.m12() * t.m21()) / largest : 0.0;
    // Qt rasterises a glyph whole when its size by the transform's mean scale is small, however
    // unevenly the transform stretches it: FreeType fails on a large glyph squeezed to a sliver or
    // drawn tens of thousands of pixels long, and Qt then copies from a null bitmap. Such glyphs are
    // filled as outlines.
    // The font's metrics last: every line of text on every paint comes here.
    if (t.type() <= QTransform::TxShear && std::isfinite(largest) && largest <= 1024.0 && smallest >= 1.0 / 1024 &&
        smallest * kMostUnevenStretch >= largest &&
        QFontMetricsF(painter.font()).height() * largest <= kLongestRasterisedGlyph) {
        painter.drawText(baseline, text);
        return;
    }
    QPainterPath outline;
    outline.addText(baseline, painter.font(), text);
    painter.fillPath(outline, painter.pen().brush());
}
