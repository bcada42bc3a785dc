// The GIF writer over giflib: the picture's own palette when it has at most 256 colours, else the
// fixed halftone palette, written to a Qt device. Relies only on giflib and QImage.

#include "platform/gdiplus/GifWriter.h"

#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using Palette = std::vector<QRgb>;

// The halftone palette: cube first, so that a cube colour is found by arithmetic alone.
const Palette& HalftonePalette() {
    static const Palette palette = [] {
        Palette p;
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b) {
                    p.push_back(qRgb(r * 51, g * 51, b * 51));
                }
            }
        }
        const QRgb standard[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        for (QRgb c : standard) {
            p.push_back(0xFF000000u | c);
        }
        for (int k = 0; k < 24; ++k) {
            const int v = 8 + 10 * k;
            p.push_back(qRgb(v, v, v));
        }
        return p;
    }();
    return palette;
}

// The largest channel difference first, so that the bound on any one channel holds; the squared
// distance decides between entries equally far on that count.
int Distance(QRgb a, QRgb b) {
    const int dr = std::abs(qRed(a) - qRed(b)), dg = std::abs(qGreen(a) - qGreen(b)),
              db = std::abs(qBlue(a) - qBlue(b));
    return std::max({dr, dg, db}) * 0x40000 + dr * dr + dg * dg + db * db;
}

// The nearest halftone entry: the cube's nearest step per channel, then the entries beyond the
// cube, which can only be nearer.
uint8_t NearestHalftone(QRgb c) {
    const Palette& p = HalftonePalette();
    auto step = [](int v) { return (v + 25) / 51; };
    int best = step(qRed(c)) * 36 + step(qGreen(c)) * 6 + step(qBlue(c));
    int bestDistance = Distance(c, p[size_t(best)]);
    for (size_t i = 216; i < p.size() && bestDistance != 0; ++i) {
        const int d = Distance(c, p[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint8_t(best);
}

int WriteToDevice(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return device->write(reinterpret_cast<const char*>(bytes), length) == length ? length : 0;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
struct MapFreer {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

bool WriteGif(const QImage& picture, QIODevice& device) {
    if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF) {
        return false;
    }
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();

    // The picture's own colours while they fit; the first colour past 256 switches to the halftone.
    Palette own;
    std::unordered_map<QRgb, uint8_t> ownIndex;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (ownIndex.count(c) == 0) {
                if (own.size() == 256) {
                    fits = false;
                    break;
                }
                ownIndex.emplace(c, uint8_t(own.size()));
                own.push_back(c);
            }
        }
    }
    const Palette& palette = fits ? own : HalftonePalette();

    // A colour map has a power-of-two size of at least two entries; the rest stays black.
    int mapSize = 2;
    while (mapSize < int(palette.size())) {
        mapSize *= 2;
    }
    std::vector<GifColorType> colors(size_t(mapSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) {
        colors[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                 GifByteType(qBlue(palette[i]))};
    }
    std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(mapSize, colors.data()));
    if (!map) {
        return false;
    }
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&device, WriteToDevice, &error));
    if (!gif) {
        return false;
    }
    if (EGifPutScreenDesc(gif.get(), w, h, map->BitsPerPixel, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) == GIF_ERROR) {
        return false;
    }
    // A cache of the last colours mapped: drawings repeat a few colours over long runs.
    std::array<std::pair<QRgb, uint8_t>, 4096> recent{};
    recent.fill({0, 0});
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            if (fits) {
                line[size_t(x)] = ownIndex.find(c)->second;
                continue;
            }
            auto& slot = recent[(c ^ (c >> 12)) & 0xFFF];
            if (slot.first != c) {
                slot = {c, NearestHalftone(c)};
            }
            line[size_t(x)] = slot.second;
        }
        if (EGifPutLine(gif.get(), line.data(), w) == GIF_ERROR) {
            return false;
        }
    }
    GifFileType* done = gif.release();
    return EGifCloseFile(done, &error) != GIF_ERROR;
}
