// The bounds of a polygon's region without the region: the rows near its four sides are scanned,
// as many as it takes to be sure no other row reaches further.

#include "platform/gdi/Raster.h"

#include "platform/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace raster {

QRect PolyPolygonBounds(const QPolygonF* polygons, size_t count, Qt::FillRule rule, const QRect* limit) {
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    int left = top, right = bottom; // right: the end of the rightmost span, exclusive
    const auto scan = [&](int from, int to) {
        ScanPolyPolygonRows(polygons, count, rule, limit, from, to,
                            [&](int rowTop, int rowBottom, const std::vector<std::pair<int, int>>& spans) {
                                top = std::min(top, rowTop);
                                bottom = std::max(bottom, rowBottom);
                                left = std::min(left, spans.front().first);
                                right = std::max(right, spans.back().second);
                            });
    };
    const auto found = [&] {
        return top <= bottom ? QRect(QPoint(left, top), QPoint(right - 1, bottom)) : QRect();
    };
    // The rows and columns the scan can give, as it finds them.
    double high = std::numeric_limits<double>::infinity(), low = -high, leftmost = high, rightmost = -high;
    for (size_t n = 0; n < count; ++n) {
        if (polygons[n].size() < 3) {
            continue;
        }
        for (const QPointF& p : polygons[n]) {
            high = std::min(high, p.y());
            low = std::max(low, p.y());
            leftmost = std::min(leftmost, p.x());
            rightmost = std::max(rightmost, p.x());
        }
    }
    QRectF box(-kDeviceLimit, -kDeviceLimit, 2.0 * kDeviceLimit, 2.0 * kDeviceLimit);
    if (limit != nullptr) {
        box &= QRectF(limit->left() - 2.0, limit->top() - 2.0, limit->width() + 4.0, limit->height() + 4.0);
    }
    if (box.isEmpty() || !(high <= low)) {
        return QRect();
    }
    const int firstRow = TruncateToInt(std::max(std::ceil(high - 0.5), std::floor(box.top())));
    const int lastRow = TruncateToInt(std::min(std::ceil(low - 0.5) - 1, std::ceil(box.bottom())));
    constexpr int64_t kWholeScanRows = 256;
    if (int64_t(lastRow) - firstRow < kWholeScanRows) {
        scan(firstRow, lastRow);
        return found();
    }
    // The top and bottom rows are the first and last that hold a span, found from either end.
    int64_t reached = firstRow;
    for (int64_t rows = 16; reached <= lastRow && top > bottom; rows *= 4) {
        const int64_t to = std::min<int64_t>(reached + rows - 1, lastRow);
        scan(int(reached), int(to));
        reached = to + 1;
    }
    if (top > bottom) {
        return QRect(); // no row holds a span
    }
    int64_t back = lastRow;
    for (int64_t rows = 16; back >= reached && bottom < int(back); rows *= 4) {
        const int64_t from = std::max<int64_t>(back - rows + 1, reached);
        scan(int(from), int(back));
        back = from - 1;
    }
    // A span starts and ends at crossings. Rows no edge crosses left of x only start spans in the
    // column of x's centre or right of it: the rows where an edge comes within a pixel of x are
    // scanned, and once a span among them starts there or further left, the others cannot start
    // further left. The right side the same way; x moves in until that holds.
    struct Range {
        int64_t from, to;
    };
    std::vector<Range> ranges;
    const auto rowsNear = [&](double x, bool leftSide) {
        ranges.clear();
        for (size_t n = 0; n < count; ++n) {
            const QPolygonF& polygon = polygons[n];
            if (polygon.size() < 3) {
                continue;
            }
            for (qsizetype i = 0; i < polygon.size(); ++i) {
                const QPointF a = polygon[i], b = polygon[i + 1 < polygon.size() ? i + 1 : 0];
                const double nearX = leftSide ? x + 1.0 : x - 1.0;
                const bool aNear = leftSide ? a.x() <= nearX : a.x() >= nearX;
                const bool bNear = leftSide ? b.x() <= nearX : b.x() >= nearX;
                if (!aNear && !bNear) {
                    continue;
                }
                double y0 = a.y(), y1 = b.y();
                if (aNear != bNear) {
                    const double y = a.y() + (nearX - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
                    (aNear ? y1 : y0) = y;
                }
                if (y0 > y1) {
                    std::swap(y0, y1);
                }
                const int64_t from = std::max<int64_t>(int64_t(std::floor(y0 - 0.5)) - 1, firstRow);
                const int64_t to = std::min<int64_t>(int64_t(std::ceil(y1 - 0.5)) + 1, lastRow);
                if (from <= to) {
                    ranges.push_back({from, to});
                }
            }
        }
        std::sort(ranges.begin(), ranges.end(),
                  [](const Range& p, const Range& q) { return p.from < q.from; });
        size_t kept = 0;
        int64_t rows = 0;
        for (const Range& r : ranges) {
            if (kept > 0 && r.from <= ranges[kept - 1].to + 1) {
                ranges[kept - 1].to = std::max(ranges[kept - 1].to, r.to);
            } else {
                ranges[kept++] = r;
            }
        }
        ranges.resize(kept);
        // Each scan reads every corner: many stretches apart are scanned as one.
        constexpr size_t kMostScans = 32;
        if (ranges.size() > kMostScans) {
            ranges = {{ranges.front().from, ranges.back().to}};
        }
        for (const Range& r : ranges) {
            rows += r.to - r.from + 1;
        }
        return rows;
    };
    const int64_t allRows = int64_t(lastRow) - firstRow + 1;
    for (const bool leftSide : {true, false}) {
        const double edge = leftSide ? std::max(leftmost, std::floor(box.left()))
                                     : std::min(rightmost, std::ceil(box.right()));
        for (double inward = 2.0;; inward *= 4.0) {
            const double x = leftSide ? edge + inward : edge - inward;
            const bool past = leftSide ? x >= rightmost : x <= leftmost;
            if (past || rowsNear(x, leftSide) > allRows / 2) {
                scan(firstRow, lastRow);
                return found();
            }
            for (const Range& r : ranges) {
                scan(int(r.from), int(r.to));
            }
            const double column = std::ceil(x - 0.5);
            if (top <= bottom && (leftSide ? left <= column : right >= column)) {
                break;
            }
        }
    }
    return found();
}

} // namespace raster
