#pragma once
// Pixel-exact drawing on raster targets: every primitive becomes a set of device pixels (each pixel
// at most once) that is combined with the target by the DC's raster operation. That is what makes
// XOR feedback drawn twice restore the surface exactly.

#include "platform/gdi/GdiInternal.h"

#include <QPainterPath>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace raster {

// 0x00RRGGBB, the layout of the image pixels without alpha.
constexpr uint32_t FromColorRef(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF ToColorRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Nearest whole pixel, through the one truncation helper.
int RoundToInt(double v);
QPolygon RoundPolygon(const QPolygonF& polygon);

// The pixels of a GDI rectangle between two corners in any order (right and bottom edges left
// out), kept within a range where Qt's rectangle arithmetic cannot overflow.
QRect GdiRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// The GDI rectangle of a pixel rectangle (right and bottom edges exclusive, saturated at the end of
// the int range, where a box mapped back from a far-off transform can stand); empty gives all zeros.
RECT RectOfPixels(const QRect& pixels);

// No region reaches further than this from the device origin: nothing beyond it lies on any page,
// and building a region costs time in proportion to its height.
constexpr int kDeviceLimit = 1 << 17;
// A polygon region with the polygon first cut to the device limit (the fill inside is unchanged).
QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule);
// One region over several polygons filled together by the rule: odd-even makes it the exclusive or
// of their own fills. With a limit, only the part inside it is built; the time taken follows the
// rows and edges inside, not the polygons' extent.
QRegion PolyPolygonRegion(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit);
// The pixels of that region as they are found, top row first: rows top to bottom (inclusive) hold
// the columns [first, second) of each span, in order and apart. A fill that paints them as they come
// needs no region built.
using RowSpans = std::function<void(int top, int bottom, const std::vector<std::pair<int, int>>& spans)>;
void ScanPolyPolygon(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit,
                     const RowSpans& visit);
// The same for the rows fromRow to toRow alone: each comes out as in the whole scan.
void ScanPolyPolygonRows(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit,
                         int fromRow, int toRow, const RowSpans& visit);
QRegion PolyPolygonRegionRows(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit,
                              int fromRow, int toRow);
// The bounding rectangle of PolyPolygonRegion's region, from its rows near its extremes: a huge
// circle costs the rows near its four sides, not all of them.
QRect PolyPolygonBounds(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit);

// The part of a region that a shift by `offset` brings into `area`, shifted there. Worked out in 64
// bits: the shift of a far-off world transform would overflow a coordinate of the region moved whole.
QRegion ShiftedInto(const QRegion& region, QPoint offset, const QRect& area);
// Whether the region shifted by `offset` lies wholly within `area`, without overflow.
bool ShiftedWithin(const QRegion& region, QPoint offset, const QRect& area);

uint32_t ApplyRop2(int rop, uint32_t pen, uint32_t destination);
uint32_t ApplyRop3(DWORD rop, uint32_t pattern, uint32_t source, uint32_t destination);

// Whether the image holds a 32-bit pixel a word (RGB32, ARGB32, premultiplied ARGB32).
bool Is32Bit(QImage::Format format);
uint32_t ReadPixel(const QImage& image, int x, int y);
void WritePixel(QImage& image, int x, int y, uint32_t rgb);

// Where a fill takes its colour from, per device pixel; nullopt leaves the pixel alone.
struct Source {
    enum class Kind { None, Solid, Hatch, Pattern } kind = Kind::None;
    uint32_t color = 0;
    uint32_t background = 0;
    bool opaque = false;
    int hatch = 0;
    const QImage* pattern = nullptr;
    uint32_t ink = 0; // colour of a monochrome pattern's 0 bits

    std::optional<uint32_t> At(int x, int y) const;
};
Source SolidSource(uint32_t rgb);
Source BrushSource(const GdiObjectData* brush, const DCState& state);

bool HatchInk(int hatch, int x, int y);

// The part of the target the DC may paint: the image bounds and the clip region.
class Target {
public:
    Target(QImage& image, const DCState& state);
    bool Contains(int x, int y) const;
    const QRect& Bounds() const { return bounds_; }
    void Plot(int x, int y, uint32_t rgb, int rop) {
        if (x >= left_ && x <= right_ && y >= top_ && y <= bottom_) {
            PlotInside(x, y, rgb, rop);
        }
    }
    // For pixels already known to be inside Bounds(); still honours a clip that is not a rectangle.
    void PlotInside(int x, int y, uint32_t rgb, int rop) {
        if (!clipIsRect_ && !clip_->contains(QPoint(x, y))) {
            return;
        }
        if (fast_) {
            uint32_t& pixel = reinterpret_cast<uint32_t*>(bits_ + size_t(y) * stride_)[x];
            pixel = 0xFF000000u | (rop == R2_COPYPEN ? rgb : ApplyRop2(rop, rgb, pixel & 0xFFFFFF));
            return;
        }
        WritePixel(image_, x, y, rop == R2_COPYPEN ? rgb : ApplyRop2(rop, rgb, ReadPixel(image_, x, y)));
    }
    // The visible part of a device region: bounds and clip applied.
    QRegion Visible(const QRegion& region) const;
    // Row y of a 32-bit image, for pixels already known to be inside the bounds and the clip (as
    // those of Visible() are); nullptr for an image of another format.
    uint32_t* Row32(int y) { return fast_ ? reinterpret_cast<uint32_t*>(bits_ + size_t(y) * stride_) : nullptr; }
    bool ClipIsRect() const { return clipIsRect_; }
    QImage& Image() { return image_; }

private:
    QImage& image_;
    QRect bounds_;
    int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1; // bounds_, inclusive
    const QRegion* clip_ = nullptr;
    bool clipIsRect_ = true;
    bool fast_ = false;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
};

// Pixels covered by a device-space path (pixel centres inside), limited to a rectangle.
struct Coverage {
    QRect bounds;
    std::vector<uint8_t> on; // bounds.width() * bounds.height()
    bool Has(int x, int y) const {
        return bounds.contains(x, y) &&
               on[size_t(y - bounds.top()) * bounds.width() + (x - bounds.left())] != 0;
    }
};
Coverage Cover(const QPainterPath& devicePath, const QRect& limit);
// The pixels of a coverage that have a 4-neighbour outside it: a one-pixel outline.
Coverage Boundary(const Coverage& area);
Coverage Subtract(const Coverage& a, const Coverage& b);

void PaintCoverage(Target& target, const Coverage& coverage, const Source& source, int rop);
// The region's pixels shifted by offset (a logical region under a whole-pixel device shift, so that
// the region itself need not be copied to move it).
void PaintRegion(Target& target, const QRegion& region, const Source& source, int rop,
                 QPoint offset = QPoint());

// Paints rectangles of pixels already known to lie within the target's bounds (and clip, when it
// is not a rectangle the bounds hold) from a source through a ROP2; a pattern's colours for a row are
// worked out once for every rectangle painted.
class SpanPainter {
public:
    SpanPainter(Target& target, const Source& source, int rop);
    // Columns left to right and rows top to bottom, inclusive.
    void Paint(int left, int right, int top, int bottom);

private:
    Target& target_;
    const Source& source_;
    int rop_;
    int width_ = 0, height_ = 0;
    bool keepRows_ = false;
    std::vector<uint32_t>* colours_ = nullptr;
    std::vector<uint8_t>* known_ = nullptr;
};

// Bresenham with GDI's rule: every pixel from the start up to but not including the end, in that
// order. visit(x, y, index) is called only for indexes in [first, last).
template <typename Visit>
void WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t first, int64_t last, Visit visit) {
    const int64_t dx = x1 - x0 < 0 ? x0 - x1 : x1 - x0;
    const int64_t dy = y1 - y0 < 0 ? y0 - y1 : y1 - y0;
    const int64_t sx = x1 < x0 ? -1 : 1;
    const int64_t sy = y1 < y0 ? -1 : 1;
    const int64_t steps = dx > dy ? dx : dy;
    if (first < 0) {
        first = 0;
    }
    if (last > steps) {
        last = steps;
    }
    if (first >= last) {
        return;
    }
    // The minor coordinate at index i is floor((2 i minor + major) / (2 major)): it rounds half away
    // from the start, so the walk is the same whichever index range is asked for. Only the entry
    // needs 128 bits (a line from saturated coordinates spans 2^32 pixels on both axes); from there
    // quotient and remainder move on by one step at a time.
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy;
    const int64_t twoMajor = 2 * major;
    const int64_t twoMinor = 2 * (xMajor ? dy : dx);
    int64_t quotient = 0;
    int64_t remainder = major;
    if (first != 0) {
        const __int128 entry = __int128{twoMinor} * first + major;
        quotient = static_cast<int64_t>(entry / twoMajor);
        remainder = static_cast<int64_t>(entry % twoMajor);
    }
    int64_t along = (xMajor ? x0 : y0) + (xMajor ? sx : sy) * first;
    const int64_t alongStep = xMajor ? sx : sy;
    const int64_t acrossStart = xMajor ? y0 : x0;
    const int64_t acrossStep = xMajor ? sy : sx;
    for (int64_t i = first; i < last; ++i) {
        const int64_t across = acrossStart + acrossStep * quotient;
        if (xMajor) {
            visit(static_cast<int>(along), static_cast<int>(across), i);
        } else {
            visit(static_cast<int>(across), static_cast<int>(along), i);
        }
        along += alongStep;
        remainder += twoMinor;
        if (remainder >= twoMajor) {
            remainder -= twoMajor;
            ++quotient;
        }
    }
}

// The index range of a line's pixels that can fall inside a rectangle (along the major axis).
inline std::pair<int64_t, int64_t> LineRangeInside(int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                                   const QRect& rect) {
    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int64_t steps = dx > dy ? dx : dy;
    if (steps == 0 || rect.isEmpty()) {
        return {0, 0};
    }
    // Along the major axis the coordinate moves by one per step; keep the steps whose major
    // coordinate lies inside the rectangle (with one pixel to spare for the minor rounding).
    const bool xMajor = dx >= dy;
    const int64_t start = xMajor ? x0 : y0;
    const int64_t direction = xMajor ? (x1 < x0 ? -1 : 1) : (y1 < y0 ? -1 : 1);
    const int64_t low = int64_t(xMajor ? rect.left() : rect.top()) - 1;
    const int64_t high = int64_t(xMajor ? rect.right() : rect.bottom()) + 1;
    int64_t first = direction > 0 ? low - start : start - high;
    int64_t last = (direction > 0 ? high - start : start - low) + 1;
    first = first < 0 ? 0 : first > steps ? steps : first;
    last = last < 0 ? 0 : last > steps ? steps : last;
    return {first, last};
}

} // namespace raster
