// The pixel-exact raster primitives of Raster.h: pixel sets for lines, rectangles, ellipses,
// polygons and regions, combined with the target through ROP2 and ROP3 on pixel values. Relies
// only on QImage for the pixels; the device context (DC.cpp) calls it.
#include "platform/gdi/Raster.h"

#include "platform/base/Numbers.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace raster {

int RoundToInt(double v) {
    return TruncateToInt(std::floor(v + 0.5));
}

QPolygon RoundPolygon(const QPolygonF& polygon) {
    QPolygon out(polygon.size());
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        out[i] = QPoint(RoundToInt(polygon[i].x()), RoundToInt(polygon[i].y()));
    }
    return out;
}

QRect GdiRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    constexpr int64_t limit = 1 << 29;
    const int64_t left = std::clamp<int64_t>(std::min(x1, x2), -limit, limit);
    const int64_t right = std::clamp<int64_t>(std::max(x1, x2), -limit, limit);
    const int64_t top = std::clamp<int64_t>(std::min(y1, y2), -limit, limit);
    const int64_t bottom = std::clamp<int64_t>(std::max(y1, y2), -limit, limit);
    if (left == right || top == bottom) {
        return QRect();
    }
    return QRect(QPoint(int(left), int(top)), QPoint(int(right - 1), int(bottom - 1)));
}

RECT RectOfPixels(const QRect& pixels) {
    if (pixels.isEmpty()) {
        return RECT{};
    }
    return RECT{pixels.left(), pixels.top(), TruncateToIntOffset(pixels.right(), 1),
                TruncateToIntOffset(pixels.bottom(), 1)};
}

QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule) {
    return PolyPolygonRegion(&polygon, 1, rule, nullptr);
}

namespace {

// The corners of a polygon that is an axis-aligned rectangle on whole pixels, whose pixels are the
// columns left .. right - 1 and rows top .. bottom - 1, as the scan below finds them. A corner given
// twice in a row (a rectangle's outline made of its four sides) is one corner: the edge between the
// two is level and crosses no row.
std::optional<QRectF> WholePixelRectangle(const QPolygonF& polygon) {
    QPointF p[4];
    int corners = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        if (corners > 0 && polygon[i] == p[corners - 1]) {
            continue;
        }
        if (corners == 4) {
            if (i + 1 < polygon.size() || polygon[i] != p[0]) {
                return std::nullopt;
            }
            continue;
        }
        p[corners++] = polygon[i];
    }
    if (corners != 4) {
        return std::nullopt;
    }
    for (int i = 0; i < 4; ++i) {
        if (p[i].x() != std::floor(p[i].x()) || p[i].y() != std::floor(p[i].y())) {
            return std::nullopt;
        }
    }
    const bool upright = p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() && p[3].y() == p[0].y();
    const bool across = p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() && p[3].x() == p[0].x();
    if (!upright && !across) {
        return std::nullopt;
    }
    return QRectF(QPointF(std::min(p[0].x(), p[2].x()), std::min(p[0].y(), p[2].y())),
                  QPointF(std::max(p[0].x(), p[2].x()), std::max(p[0].y(), p[2].y())));
}

} // namespace

void ScanPolyPolygonRows(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit,
                         int fromRow, int toRow, const RowSpans& visit) {
    // Pixels outside the limit are never asked for: only its rows are scanned and crossings left of
    // it count in its first column. Edges keep their own ends, so every pixel inside comes out as
    // it would without a limit.
    QRectF box(-kDeviceLimit, -kDeviceLimit, 2.0 * kDeviceLimit, 2.0 * kDeviceLimit);
    if (limit != nullptr) {
        box &= QRectF(limit->left() - 2.0, limit->top() - 2.0, limit->width() + 4.0, limit->height() + 4.0);
    }
    if (box.isEmpty() || fromRow > toRow) {
        return;
    }
    // Edges above or below the rows asked for cross none of them; the columns stay the whole scan's.
    const double edgesTop = std::max(box.top(), double(fromRow)), edgesBottom = std::min(box.bottom(), double(toRow) + 1.0);
    // A rectangle on whole pixels (a page, a strip, a rectangle element filled) needs no scan, which
    // would cost a step for each of its rows: its pixels are those of the scan, which covers the
    // columns and rows from the box's floor to its ceiling.
    if (count == 1) {
        if (const std::optional<QRectF> r = WholePixelRectangle(polygons[0])) {
            const QRectF scanned(QPointF(std::floor(box.left()), std::floor(box.top())),
                                 QPointF(std::ceil(box.right()) + 1.0, std::ceil(box.bottom()) + 1.0));
            const QRectF cut = r->intersected(scanned);
            const int top = std::max(static_cast<int>(cut.top()), fromRow);
            const int bottom = std::min(static_cast<int>(cut.bottom()) - 1, toRow);
            if (!cut.isEmpty() && top <= bottom) {
                thread_local std::vector<std::pair<int, int>> one(1);
                one[0] = {static_cast<int>(cut.left()), static_cast<int>(cut.right())};
                visit(top, bottom, one);
            }
            return;
        }
    }
    // A pixel is inside when its centre is (left and top edges in, right and bottom edges out).
    struct Edge {
        double x0, y0, x1, y1;
        int direction;
    };
    // Every fill builds a region: the room for the work is kept between calls, not made for each.
    thread_local std::vector<Edge> edgeRoom;
    std::vector<Edge>& edges = edgeRoom;
    edges.clear();
    size_t corners = 0;
    for (size_t n = 0; n < count; ++n) {
        corners += static_cast<size_t>(polygons[n].size());
    }
    // Room for a fill's outline at once; a huge one keeps only its edges near the limit.
    edges.reserve(std::min<size_t>(corners, 4096));
    double top = std::numeric_limits<double>::infinity();
    double bottom = -top;
    double leftmost = top;
    double rightmost = -top;
    for (size_t n = 0; n < count; ++n) {
        const QPolygonF& polygon = polygons[n];
        if (polygon.size() < 3) {
            continue;
        }
        const QPointF* corner = polygon.constData();
        const qsizetype last = polygon.size() - 1;
        for (qsizetype i = 0; i <= last; ++i) {
            QPointF a = corner[i];
            QPointF b = corner[i < last ? i + 1 : 0];
            top = std::min(top, a.y());
            bottom = std::max(bottom, a.y());
            leftmost = std::min(leftmost, a.x());
            rightmost = std::max(rightmost, a.x());
            if (a.y() == b.y()) {
                continue;
            }
            int direction = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                direction = -1;
            }
            // An edge wholly above or below the rows scanned never crosses one of them; a huge
            // outline then costs only its edges near the limit, not a sort of all of them.
            if (b.y() < edgesTop - 1 || a.y() > edgesBottom + 1) {
                continue;
            }
            edges.push_back({a.x(), a.y(), b.x(), b.y(), direction});
        }
    }
    if (edges.empty()) {
        return;
    }
    const int firstRow =
        std::max(TruncateToInt(std::max(std::ceil(top - 0.5), std::floor(box.top()))), fromRow);
    const int lastRow =
        std::min(TruncateToInt(std::min(std::ceil(bottom - 0.5) - 1, std::ceil(box.bottom()))), toRow);
    // Each row counts its crossings into the pixel column where they start to count: a pixel is
    // inside when the crossings up to its centre are odd in number (or, winding, do not sum to 0).
    // The sum over a row in column order needs no sorting however many contours cross it.
    const int left = TruncateToInt(std::max(std::floor(leftmost) - 1, std::floor(box.left())));
    const int right = TruncateToInt(std::min(std::ceil(rightmost) + 1, std::ceil(box.right())));
    if (right < left) {
        return;
    }
    const size_t columns = size_t(int64_t(right) - left + 2);
    thread_local std::vector<int> startRoom, touchedRoom;
    thread_local std::vector<std::pair<int, int>> spanRoom;
    std::vector<int>& starts = startRoom;
    std::vector<int>& touched = touchedRoom;
    std::vector<std::pair<int, int>>& spans = spanRoom;
    starts.assign(columns, 0);
    touched.clear();
    spans.clear();
    // An edge between whole-pixel ends steps from row to row in integers: its column is
    // x0 + ceil((t dx - dy) / (2 dy)) with t = 2 (row - y0) + 1, the exact value of the formula
    // below; other edges evaluate the formula on every row.
    struct Active {
        int64_t column; // for stepped edges: x0 + quotient - left
        int64_t remainder, quotientStep, remainderStep, divisor;
        const Edge* edge;
        int lastRow; // the last row whose centre lies above the lower end
        int weight;
        bool stepped;
    };
    constexpr double kWhole = double(int64_t{1} << 40);
    const int weightOf[2] = {rule == Qt::OddEvenFill ? 1 : -1, 1};
    auto activate = [&](const Edge& e, int row) {
        Active a{0,    0, 0, 0, 0, &e, TruncateToInt(std::ceil(e.y1 - 0.5) - 1), weightOf[e.direction > 0],
                 false};
        if (e.x0 == std::floor(e.x0) && e.y0 == std::floor(e.y0) && e.x1 == std::floor(e.x1) &&
            e.y1 == std::floor(e.y1) && std::fabs(e.x0) < kWhole && std::fabs(e.x1) < kWhole &&
            std::fabs(e.y0) < kWhole && std::fabs(e.y1) < kWhole) {
            const int64_t x0 = int64_t(e.x0), y0 = int64_t(e.y0);
            const int64_t dx = int64_t(e.x1) - x0, dy = int64_t(e.y1) - y0;
            const int64_t divisor = 2 * dy;
            const __int128 shifted = __int128(2 * (int64_t(row) - y0) + 1) * dx - dy + divisor - 1;
            // The edges of a page's shapes fit 64 bits, whose division is many times cheaper.
            constexpr __int128 kNarrow = __int128(1) << 62;
            __int128 quotient = shifted > -kNarrow && shifted < kNarrow ? __int128(int64_t(shifted) / divisor)
                                                                        : shifted / divisor;
            if (quotient * divisor > shifted) {
                --quotient; // floor, also below zero
            }
            int64_t quotientStep = (2 * dx) / divisor;
            if (quotientStep * divisor > 2 * dx) {
                --quotientStep;
            }
            a.column = int64_t(x0 + quotient - left);
            a.remainder = int64_t(shifted - quotient * divisor);
            a.quotientStep = quotientStep;
            a.remainderStep = 2 * dx - quotientStep * divisor;
            a.divisor = divisor;
            a.stepped = true;
        }
        return a;
    };
    const int64_t lastColumn = int64_t(columns) - 1;
    // The column where an active edge crosses the centre line y of its current row; moves it on.
    auto crossing = [&](Active& a, double y) {
        int64_t column = 0;
        if (a.stepped) {
            column = a.column;
            a.column += a.quotientStep;
            a.remainder += a.remainderStep;
            if (a.remainder >= a.divisor) {
                a.remainder -= a.divisor;
                ++a.column;
            }
        } else {
            const Edge& e = *a.edge;
            const double x = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            column = int64_t(std::clamp(std::ceil(x - 0.5) - left, -1.0, double(columns)));
        }
        return static_cast<int>(std::clamp<int64_t>(column, 0, lastColumn));
    };
    // An odd-even region of modest area gathers the parity of each edge's crossings in turn into a
    // grid of rows and columns; any other keeps the edges crossing the current row.
    constexpr size_t kMaxGridCells = size_t(1) << 23;
    const size_t rows = lastRow >= firstRow ? size_t(int64_t(lastRow) - firstRow + 1) : 0;
    const bool byEdge = rule == Qt::OddEvenFill && rows * columns <= kMaxGridCells;
    thread_local std::vector<uint8_t> gridRoom;
    std::vector<uint8_t>& grid = gridRoom;
    grid.clear();
    if (byEdge) {
        grid.assign(rows * columns, 0);
        for (const Edge& e : edges) {
            // An edge one row tall between whole pixels, as most of a small curve's outline is,
            // crosses the centre of that row alone, at x0 + ceil((dx - 1) / 2) = x0 + floor(dx / 2).
            if (e.y1 - e.y0 == 1.0 && e.y0 == std::floor(e.y0) && e.x0 == std::floor(e.x0) &&
                e.x1 == std::floor(e.x1) && std::fabs(e.x0) < kWhole && std::fabs(e.x1) < kWhole &&
                std::fabs(e.y0) < kWhole) {
                const int64_t row = int64_t(e.y0);
                if (row >= firstRow && row <= lastRow) {
                    const int64_t x0 = int64_t(e.x0), dx = int64_t(e.x1) - x0;
                    const int64_t column = std::clamp<int64_t>(x0 + (dx >> 1) - left, 0, lastColumn);
                    grid[size_t(row - firstRow) * columns + size_t(column)] ^= 1;
                }
                continue;
            }
            const int from = std::max(firstRow, TruncateToInt(std::ceil(e.y0 - 0.5)));
            Active a = activate(e, from);
            const int to = std::min(lastRow, a.lastRow);
            for (int row = from; row <= to; ++row) {
                grid[size_t(row - firstRow) * columns + size_t(crossing(a, row + 0.5))] ^= 1;
            }
        }
    }
    // Only the walk of the active edges takes them in order of their tops; the grid takes them as
    // they come.
    if (!byEdge) {
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    }
    thread_local std::vector<Active> activeRoom;
    std::vector<Active>& active = activeRoom;
    active.clear();
    size_t nextEdge = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const double y = row + 0.5;
        int lowest = 0, highest = int(lastColumn);
        uint8_t* parities = byEdge ? grid.data() + size_t(row - firstRow) * columns : nullptr;
        if (!byEdge) {
            while (nextEdge < edges.size() && edges[nextEdge].y0 <= y) {
                active.push_back(activate(edges[nextEdge++], row));
            }
            lowest = int(columns);
            highest = -1;
            size_t kept = 0;
            for (size_t k = 0; k < active.size(); ++k) {
                Active& a = active[k];
                if (a.lastRow < row) {
                    continue; // finished
                }
                const int at = crossing(a, y);
                if (kept != k) {
                    active[kept] = a;
                }
                ++kept;
                starts[size_t(at)] += a.weight;
                lowest = std::min(lowest, at);
                highest = std::max(highest, at);
                touched.push_back(at);
            }
            active.resize(kept);
        }
        spans.clear();
        int sum = 0;
        auto step = [&](int at) {
            const int was = sum;
            if (parities != nullptr) {
                sum ^= parities[at];
            } else {
                sum += starts[size_t(at)];
                starts[size_t(at)] = 0;
            }
            const bool inside = rule == Qt::OddEvenFill ? (sum & 1) != 0 : sum != 0;
            const bool wasInside = rule == Qt::OddEvenFill ? (was & 1) != 0 : was != 0;
            if (inside && !wasInside) {
                spans.push_back({left + at, left + at});
            } else if (!inside && wasInside) {
                spans.back().second = left + at;
            }
        };
        // Few crossings over a wide row: visit their columns in order instead of every column. In
        // the grid only the columns of an odd count change the sum; the zeros between them are
        // passed over a word at a time.
        if (parities != nullptr) {
            int at = lowest;
            while (at <= highest) {
                if (highest - at >= 7) {
                    uint64_t word = 0;
                    std::memcpy(&word, parities + at, sizeof word);
                    if (word == 0) {
                        at += 8;
                        continue;
                    }
                    if constexpr (std::endian::native == std::endian::little) {
                        at += std::countr_zero(word) / 8;
                    }
                }
                if (parities[at] != 0) {
                    step(at);
                }
                ++at;
            }
        } else if (touched.size() * 16 < size_t(highest - lowest + 1)) {
            std::sort(touched.begin(), touched.end());
            touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
            for (int at : touched) {
                step(at);
            }
        } else {
            for (int at = lowest; at <= highest; ++at) {
                step(at);
            }
        }
        touched.clear();
        if (!spans.empty()) {
            visit(row, row, spans);
        }
    }
    // A huge region's room is given back rather than kept for the small ones that follow.
    constexpr size_t kKeptBytes = size_t(1) << 20;
    auto release = [&](auto& room) {
        if (room.capacity() * sizeof(room[0]) > kKeptBytes) {
            std::remove_reference_t<decltype(room)>().swap(room);
        }
    };
    release(edges);
    release(starts);
    release(touched);
    release(spans);
    release(grid);
    release(active);
}

void ScanPolyPolygon(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit,
                     const RowSpans& visit) {
    ScanPolyPolygonRows(polygons, count, rule, limit, std::numeric_limits<int>::min(),
                        std::numeric_limits<int>::max(), visit);
}

QRegion PolyPolygonRegion(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit) {
    return PolyPolygonRegionRows(polygons, count, rule, limit, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max());
}

QRegion PolyPolygonRegionRows(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit,
                              int fromRow, int toRow) {
    thread_local std::vector<QRect> rectRoom;
    thread_local std::vector<std::pair<int, int>> previousSpanRoom;
    std::vector<QRect>& rects = rectRoom;
    std::vector<std::pair<int, int>>& previousSpans = previousSpanRoom;
    rects.clear();
    previousSpans.clear();
    size_t bandStart = 0;
    int previousRow = std::numeric_limits<int>::min();
    ScanPolyPolygonRows(polygons, count, rule, limit, fromRow, toRow, [&](int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
        // Rows with the same spans as the row above grow its band instead of starting one.
        if (top == previousRow + 1 && spans == previousSpans) {
            for (size_t k = bandStart; k < rects.size(); ++k) {
                rects[k].setBottom(bottom);
            }
        } else {
            bandStart = rects.size();
            for (const auto& span : spans) {
                rects.push_back(QRect(QPoint(span.first, top), QPoint(span.second - 1, bottom)));
            }
            previousSpans = spans;
        }
        previousRow = bottom;
    });
    QRegion region;
    if (!rects.empty()) {
        region.setRects(rects.data(), int(rects.size()));
    }
    constexpr size_t kKeptBytes = size_t(1) << 20;
    if (rects.capacity() * sizeof(QRect) > kKeptBytes) {
        std::vector<QRect>().swap(rects);
    }
    if (previousSpans.capacity() * sizeof(previousSpans[0]) > kKeptBytes) {
        std::vector<std::pair<int, int>>().swap(previousSpans);
    }
    return region;
}

uint32_t ApplyRop2(int rop, uint32_t pen, uint32_t destination) {
    // The code minus one is a truth table indexed by pen bit * 2 + destination bit.
    const uint32_t code = (rop >= R2_BLACK && rop <= R2_WHITE) ? uint32_t(rop - 1) : uint32_t(R2_COPYPEN - 1);
    uint32_t result = 0;
    if (code & 1) {
        result |= ~pen & ~destination;
    }
    if (code & 2) {
        result |= ~pen & destination;
    }
    if (code & 4) {
        result |= pen & ~destination;
    }
    if (code & 8) {
        result |= pen & destination;
    }
    return result & 0xFFFFFF;
}

uint32_t ApplyRop3(DWORD rop, uint32_t pattern, uint32_t source, uint32_t destination) {
    // Bits 16 to 23 are a truth table indexed by pattern * 4 + source * 2 + destination.
    const uint32_t code = (rop >> 16) & 0xFF;
    uint32_t result = 0;
    for (int k = 0; k < 8; ++k) {
        if (code & (1u << k)) {
            result |= ((k & 4) ? pattern : ~pattern) & ((k & 2) ? source : ~source) &
                      ((k & 1) ? destination : ~destination);
        }
    }
    return result & 0xFFFFFF;
}

bool Is32Bit(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

uint32_t ReadPixel(const QImage& image, int x, int y) {
    if (Is32Bit(image.format())) {
        return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] & 0xFFFFFF;
    }
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        return image.pixelIndex(x, y) != 0 ? 0xFFFFFF : 0;
    }
    return image.pixel(x, y) & 0xFFFFFF;
}

void WritePixel(QImage& image, int x, int y, uint32_t rgb) {
    if (Is32Bit(image.format())) {
        reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = 0xFF000000u | rgb;
        return;
    }
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        const int luminance =
            (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
        image.setPixel(x, y, luminance >= 128 ? 1 : 0);
        return;
    }
    image.setPixel(x, y, 0xFF000000u | rgb);
}

bool HatchInk(int hatch, int x, int y) {
    const int cx = x & 7;
    const int cy = y & 7;
    switch (hatch) {
    case HS_HORIZONTAL:
        return cy == 3;
    case HS_VERTICAL:
        return cx == 3;
    case HS_FDIAGONAL:
        return cx == cy;
    case HS_BDIAGONAL:
        return cx == 7 - cy;
    case HS_CROSS:
        return cx == 3 || cy == 3;
    case HS_DIAGCROSS:
        return cx == cy || cx == 7 - cy;
    default:
        return false;
    }
}

std::optional<uint32_t> Source::At(int x, int y) const {
    switch (kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::Solid:
        return color;
    case Kind::Hatch:
        if (HatchInk(hatch, x, y)) {
            return color;
        }
        return opaque ? std::optional<uint32_t>(background) : std::nullopt;
    case Kind::Pattern: {
        // Patterns tile from the device origin whatever the world transform.
        const int px = ((x % pattern->width()) + pattern->width()) % pattern->width();
        const int py = ((y % pattern->height()) + pattern->height()) % pattern->height();
        if (pattern->format() == QImage::Format_Mono) {
            return pattern->pixelIndex(px, py) == 0 ? ink : background;
        }
        return ReadPixel(*pattern, px, py);
    }
    }
    return std::nullopt;
}

Source SolidSource(uint32_t rgb) {
    Source s;
    s.kind = Source::Kind::Solid;
    s.color = rgb;
    return s;
}

Source BrushSource(const GdiObjectData* brush, const DCState& state) {
    Source s;
    if (brush == nullptr) {
        return s;
    }
    s.color = FromColorRef(brush->color);
    s.background = FromColorRef(state.bkColor);
    s.opaque = state.bkMode == OPAQUE;
    switch (brush->brushStyle) {
    case BS_SOLID:
        s.kind = Source::Kind::Solid;
        break;
    case BS_HATCHED:
        s.kind = Source::Kind::Hatch;
        s.hatch = brush->hatch;
        break;
    case BS_PATTERN:
        if (!brush->pattern.isNull()) {
            s.kind = Source::Kind::Pattern;
            s.pattern = &brush->pattern;
            s.ink = FromColorRef(state.textColor);
        }
        break;
    default:
        break;
    }
    return s;
}

Target::Target(QImage& image, const DCState& state) : image_(image), bounds_(image.rect()) {
    if (state.hasClip) {
        clip_ = &state.clip;
        bounds_ &= state.clip.boundingRect();
        clipIsRect_ = state.clip.rectCount() <= 1;
    }
    if (!bounds_.isEmpty()) {
        left_ = bounds_.left();
        top_ = bounds_.top();
        right_ = bounds_.right();
        bottom_ = bounds_.bottom();
    }
    fast_ = Is32Bit(image.format());
    if (fast_) {
        bits_ = image.bits(); // detaches a shared image once, before any pixel is written
        stride_ = image.bytesPerLine();
    }
}

QRegion Target::Visible(const QRegion& region) const {
    // A region already within the bounds, as one built over the clip box is, is kept as it stands.
    QRegion visible = bounds_.contains(region.boundingRect()) ? region : region.intersected(bounds_);
    if (clip_ != nullptr && !clipIsRect_) {
        visible = visible.intersected(*clip_);
    }
    return visible;
}

bool Target::Contains(int x, int y) const {
    if (!bounds_.contains(x, y)) {
        return false;
    }
    return clip_ == nullptr || clipIsRect_ || clip_->contains(QPoint(x, y));
}

Coverage Cover(const QPainterPath& devicePath, const QRect& limit) {
    Coverage c;
    const QRectF box = devicePath.controlPointRect();
    if (!box.isValid() && box.isNull()) {
        return c;
    }
    // Limit before converting, so absurd coordinates cost nothing.
    const double left = std::max<double>(std::floor(box.left()), limit.left());
    const double top = std::max<double>(std::floor(box.top()), limit.top());
    const double right = std::min<double>(std::ceil(box.right()), limit.right() + 1.0);
    const double bottom = std::min<double>(std::ceil(box.bottom()), limit.bottom() + 1.0);
    if (right <= left || bottom <= top) {
        return c;
    }
    c.bounds = QRect(TruncateToInt(left), TruncateToInt(top), TruncateToInt(right - left),
                     TruncateToInt(bottom - top));
    QImage mask(c.bounds.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(-c.bounds.left(), -c.bounds.top());
        painter.fillPath(devicePath, QColor(255, 255, 255));
    }
    c.on.resize(size_t(c.bounds.width()) * c.bounds.height());
    for (int y = 0; y < c.bounds.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        for (int x = 0; x < c.bounds.width(); ++x) {
            c.on[size_t(y) * c.bounds.width() + x] = (row[x] >> 24) >= 128 ? 1 : 0;
        }
    }
    return c;
}

Coverage Boundary(const Coverage& area) {
    Coverage c;
    c.bounds = area.bounds;
    c.on.assign(area.on.size(), 0);
    const int w = area.bounds.width();
    const int h = area.bounds.height();
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && area.on[size_t(y) * w + x] != 0;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (area.on[size_t(y) * w + x] != 0 &&
                (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1))) {
                c.on[size_t(y) * w + x] = 1;
            }
        }
    }
    return c;
}

Coverage Subtract(const Coverage& a, const Coverage& b) {
    Coverage c = a;
    for (int y = a.bounds.top(); y <= a.bounds.bottom(); ++y) {
        for (int x = a.bounds.left(); x <= a.bounds.right(); ++x) {
            if (b.Has(x, y)) {
                c.on[size_t(y - c.bounds.top()) * c.bounds.width() + (x - c.bounds.left())] = 0;
            }
        }
    }
    return c;
}

void PaintCoverage(Target& target, const Coverage& coverage, const Source& source, int rop) {
    if (source.kind == Source::Kind::None || coverage.on.empty()) {
        return;
    }
    const QRect area = coverage.bounds & target.Bounds();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* row = coverage.on.data() +
                             size_t(y - coverage.bounds.top()) * coverage.bounds.width() -
                             coverage.bounds.left();
        for (int x = area.left(); x <= area.right(); ++x) {
            if (row[x] == 0) {
                continue;
            }
            if (const auto color = source.At(x, y)) {
                target.PlotInside(x, y, *color, rop);
            }
        }
    }
}

QRegion ShiftedInto(const QRegion& region, QPoint offset, const QRect& area) {
    if (area.isEmpty() || region.isEmpty()) {
        return QRegion();
    }
    // Regions lie within the range GdiRect keeps; the area's source stays a little beyond it, where
    // a rectangle's width still fits an int.
    constexpr int64_t limit = (int64_t{1} << 29) + 1;
    auto back = [&](int v, int by) { return int(std::clamp<int64_t>(int64_t{v} - by, -limit, limit)); };
    const QRect source(QPoint(back(area.left(), offset.x()), back(area.top(), offset.y())),
                       QPoint(back(area.right(), offset.x()), back(area.bottom(), offset.y())));
    const QRegion inside = region.intersected(source);
    return inside.isEmpty() ? QRegion() : inside.translated(offset);
}

bool ShiftedWithin(const QRegion& region, QPoint offset, const QRect& area) {
    const QRect box = region.boundingRect();
    return int64_t{box.left()} + offset.x() >= area.left() && int64_t{box.right()} + offset.x() <= area.right() &&
           int64_t{box.top()} + offset.y() >= area.top() && int64_t{box.bottom()} + offset.y() <= area.bottom();
}

SpanPainter::SpanPainter(Target& target, const Source& source, int rop) : target_(target), source_(source), rop_(rop) {
    if (source.kind != Source::Kind::Pattern) {
        return;
    }
    // A pattern tiles from the device origin: each of its rows takes its colours once, not per
    // pixel nor per band of the region (a round region has a band for every row). A bitmap too
    // large to keep whole takes each row's colours anew. The room is kept between fills, as a
    // drawing fills many shapes with one pattern.
    width_ = source.pattern->width();
    height_ = source.pattern->height();
    constexpr size_t kMaxKeptColours = size_t(1) << 16;
    keepRows_ = size_t(width_) * size_t(height_) <= kMaxKeptColours;
    const size_t kept = keepRows_ ? size_t(height_) : 1;
    thread_local std::vector<uint32_t> colourRoom;
    thread_local std::vector<uint8_t> knownRoom;
    colours_ = &colourRoom;
    known_ = &knownRoom;
    colours_->resize(static_cast<size_t>(width_) * kept);
    known_->assign(kept, 0);
}

void SpanPainter::Paint(int left, int right, int top, int bottom) {
    if (source_.kind == Source::Kind::None) {
        return;
    }
    if (source_.kind == Source::Kind::Pattern) {
        // The patterns of fills are 8 by 8: their tiling needs no division.
        const bool powersOfTwo = (width_ & (width_ - 1)) == 0 && (height_ & (height_ - 1)) == 0;
        for (int y = top; y <= bottom; ++y) {
            const int py = powersOfTwo ? (y & (height_ - 1)) : ((y % height_) + height_) % height_;
            const int patternRow = keepRows_ ? py : 0;
            uint32_t* row = colours_->data() + static_cast<size_t>(patternRow) * static_cast<size_t>(width_);
            if (!keepRows_ || !(*known_)[static_cast<size_t>(patternRow)]) {
                if (source_.pattern->format() == QImage::Format_Mono) {
                    // Most significant bit first, as QImage::pixelIndex reads it.
                    const uchar* bits = source_.pattern->constScanLine(py);
                    for (int column = 0; column < width_; ++column) {
                        const bool set = ((bits[column >> 3] >> (7 - (column & 7))) & 1) != 0;
                        row[column] = set ? source_.background : source_.ink;
                    }
                } else {
                    for (int column = 0; column < width_; ++column) {
                        row[column] = source_.At(column, y).value_or(0);
                    }
                }
                (*known_)[static_cast<size_t>(patternRow)] = 1;
            }
            int column = powersOfTwo ? (left & (width_ - 1)) : ((left % width_) + width_) % width_;
            if (uint32_t* line = rop_ == R2_COPYPEN ? target_.Row32(y) : nullptr) {
                for (int x = left; x <= right; ++x) {
                    line[x] = 0xFF000000u | row[column];
                    if (++column == width_) {
                        column = 0;
                    }
                }
                continue;
            }
            for (int x = left; x <= right; ++x) {
                target_.PlotInside(x, y, row[column], rop_);
                if (++column == width_) {
                    column = 0;
                }
            }
        }
        return;
    }
    const bool solidCopy = source_.kind == Source::Kind::Solid && rop_ == R2_COPYPEN;
    for (int y = top; y <= bottom; ++y) {
        if (uint32_t* line = solidCopy ? target_.Row32(y) : nullptr) {
            std::fill(line + left, line + right + 1, 0xFF000000u | source_.color);
            continue;
        }
        for (int x = left; x <= right; ++x) {
            if (const auto color = source_.At(x, y)) {
                target_.PlotInside(x, y, *color, rop_);
            }
        }
    }
}

void PaintRegion(Target& target, const QRegion& region, const Source& source, int rop, QPoint offset) {
    if (source.kind == Source::Kind::None) {
        return;
    }
    // A shifted region the bounds hold whole, under a rectangular clip, is painted as it stands,
    // each of its rectangles moved as it is taken; any other is moved and cut first.
    QRegion moved;
    const QRegion* visible = &region;
    if (offset.isNull() || !target.ClipIsRect() || !ShiftedWithin(region, offset, target.Bounds())) {
        moved = target.Visible(offset.isNull() ? region : ShiftedInto(region, offset, target.Bounds()));
        visible = &moved;
        offset = QPoint();
    }
    SpanPainter painter(target, source, rop);
    for (QRect r : *visible) {
        r.translate(offset);
        painter.Paint(r.left(), r.right(), r.top(), r.bottom());
    }
}

} // namespace raster
