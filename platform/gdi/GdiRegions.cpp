// Regions: CRgn made from rectangles, ellipses, rounded rectangles, polygons and paths, combined,
// offset, compared and tested, always leaving out their right and bottom edges. Relies on
// Raster.h for the pixel sets of polygons and on GdiInternal.h for the object behind the handle.
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Raster.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>

// ---- CRgn

namespace {

// The result is the type code that the combining, offset and box calls hand back. One rectangle
// counts as simple; an L shape, which needs two, is already complex.
int RegionType(const QRegion& region) {
    if (region.isEmpty()) {
        return NULLREGION;
    }
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The caller must have checked points and count first; neither is tested here.
QPolygon ToPolygon(const POINT* points, int count) {
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i) {
        polygon[i] = QPoint(points[i].x, points[i].y);
    }
    return polygon;
}

// Straight to floating point: a drawing builds a region for every shape it fills.
QPolygonF ToPolygonF(const POINT* points, int count) {
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i) {
        polygon[i] = QPointF(points[i].x, points[i].y);
    }
    return polygon;
}

} // namespace

// The region is built in a new data object and handed to Adopt last. The other creators follow the
// same order, so a refused argument leaves this object as it was.
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto data = MakeGdiObject(GdiObjectData::Kind::Region);
    data->region = QRegion(raster::GdiRect(x1, y1, x2, y2));
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return rect != nullptr && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    const QRect box = raster::GdiRect(x1, y1, x2, y2);
    // The subtraction is done in 64 bits because two int corners can lie further apart than an int
    // holds: -2000000000 and 2000000000 differ by 4000000000. The absolute value lets swapped
    // corners meet the same limit.
    if (std::abs(int64_t(x2) - x1) > 2 * raster::kDeviceLimit ||
        std::abs(int64_t(y2) - y1) > 2 * raster::kDeviceLimit) {
        return FALSE; // its scan would take as long as it is tall
    }
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(box.left(), box.top(), box.width(), box.height()));
    auto data = MakeGdiObject(GdiObjectData::Kind::Region);
    // The curve is flattened to a polygon first. An ellipse outline never crosses itself, so
    // either fill rule would give the same pixels.
    data->region = raster::PolygonRegion(ellipse.toFillPolygon(), Qt::OddEvenFill);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect) {
    return rect != nullptr && CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    const QRect box = raster::GdiRect(x1, y1, x2, y2);
    QPainterPath path;
    // x3 and y3 are the full width and height of the corner ellipse, while Qt wants radii, so they
    // are halved: 5 becomes 2.5. Converting to double before taking the absolute value keeps the
    // fraction and also copes with the smallest int, which has no positive counterpart.
    path.addRoundedRect(QRectF(box.left(), box.top(), box.width(), box.height()), std::abs(double(x3)) / 2.0,
                        std::abs(double(y3)) / 2.0);
    auto data = MakeGdiObject(GdiObjectData::Kind::Region);
    data->region = raster::PolygonRegion(path.toFillPolygon(), Qt::WindingFill);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Two points are the least accepted, and a fill mode other than the two known ones is refused
    // rather than treated as a default.
    if (points == nullptr || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        return FALSE;
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Region);
    data->region = raster::PolygonRegion(QPolygonF(ToPolygon(points, count)),
                                         fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode) {
    // A null limit means the region is built in full.
    return CreatePolyPolygonRgn(points, counts, polygonCount, fillMode, nullptr);
}

// The contours lie back to back in points, which must hold at least the sum of all counts. With
// counts of 4 and 3, the first contour takes points 0 to 3 and the second 4 to 6.
BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode,
                                LPCRECT limit) {
    if (points == nullptr || counts == nullptr || polygonCount <= 0 ||
        (fillMode != ALTERNATE && fillMode != WINDING)) {
        return FALSE;
    }
    std::vector<QPolygonF> polygons;
    polygons.reserve(static_cast<size_t>(polygonCount));
    const POINT* p = points;
    for (int i = 0; i < polygonCount; ++i) {
        // One contour that is too short refuses the whole call. Nothing has been adopted yet, so
        // an existing region survives the failure.
        if (counts[i] < 2) {
            return FALSE;
        }
        polygons.emplace_back(ToPolygonF(p, counts[i]));
        p += counts[i];
    }
    // The optional keeps "no limit" apart from a limit rectangle that happens to be empty; only
    // the former passes a null pointer on.
    std::optional<QRect> within;
    if (limit != nullptr) {
        within = raster::GdiRect(limit->left, limit->top, limit->right, limit->bottom);
    }
    QRegion region;
    if (fillMode == ALTERNATE) {
        // Odd-even filling of several contours is the exclusive or of their own fills: one scan over
        // all their edges gives it, in time linear in the count.
        region = raster::PolyPolygonRegion(polygons.data(), polygons.size(), Qt::OddEvenFill,
                                           within ? &*within : nullptr);
    } else {
        // Here each contour is filled alone and the results are united, so the direction of one
        // has no effect on another: a square inside a larger one stays filled whichever way it
        // runs.
        for (const QPolygonF& polygon : polygons) {
            region = region.united(
                raster::PolyPolygonRegion(&polygon, 1, Qt::WindingFill, within ? &*within : nullptr));
        }
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Region);
    data->region = std::move(region);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateFromPath(CDC* dc) {
    DCData* d = dc != nullptr ? dc->m_hDC : nullptr;
    // Only a closed path is accepted; one that is still open is left untouched, so the drawing can
    // go on.
    if (d == nullptr || !d->pathClosed) {
        return FALSE;
    }
    QRegion region;
    for (const QPolygonF& polygon : d->path.toSubpathPolygons()) {
        // Exclusive or makes nested subpaths cut holes: with a square from 0 to 10 and another
        // from 3 to 6 inside it, the inner pixels drop out.
        region = region.xored(raster::PolygonRegion(polygon, Qt::OddEvenFill));
    }
    // Path and flag are reset together, so a second call without a new path returns FALSE.
    d->path = QPainterPath();
    d->pathClosed = false;
    auto data = MakeGdiObject(GdiObjectData::Kind::Region);
    data->region = std::move(region);
    Adopt(std::move(data));
    return TRUE;
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    // The pixels are replaced inside the existing data object, so the handle stays the same.
    // Without a region this does nothing; it doesn't create one.
    if (m_hObject != nullptr) {
        m_hObject->region = QRegion(raster::GdiRect(x1, y1, x2, y2));
    }
}

void CRgn::SetRectRgn(LPCRECT rect) {
    if (rect != nullptr) {
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    }
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (m_hObject == nullptr || a == nullptr || a->m_hObject == nullptr) {
        return ERROR;
    }
    // These references may name the destination itself, as when a region is combined into itself.
    // That works because each Qt operation below returns a new region before the assignment
    // replaces the old one.
    const QRegion& ra = a->m_hObject->region;
    // Copying is settled before b is looked at, which is why CopyRgn can pass null for it.
    if (mode == RGN_COPY) {
        m_hObject->region = ra;
        return RegionType(m_hObject->region);
    }
    if (b == nullptr || b->m_hObject == nullptr) {
        return ERROR;
    }
    const QRegion& rb = b->m_hObject->region;
    switch (mode) {
    case RGN_AND:
        m_hObject->region = ra.intersected(rb);
        break;
    case RGN_OR:
        m_hObject->region = ra.united(rb);
        break;
    case RGN_XOR:
        m_hObject->region = ra.xored(rb);
        break;
    case RGN_DIFF:
        // The one mode where the order of the sources matters: b is taken away from a.
        m_hObject->region = ra.subtracted(rb);
        break;
    default:
        // An unknown mode leaves the destination unchanged.
        return ERROR;
    }
    return RegionType(m_hObject->region);
}

int CRgn::CopyRgn(const CRgn* source) {
    return CombineRgn(source, nullptr, RGN_COPY);
}

// A missing region equals nothing, not even another missing one.
BOOL CRgn::EqualRgn(const CRgn* other) const {
    return m_hObject != nullptr && other != nullptr && other->m_hObject != nullptr &&
           m_hObject->region == other->m_hObject->region;
}

int CRgn::OffsetRgn(int dx, int dy) {
    if (m_hObject == nullptr) {
        return ERROR;
    }
    m_hObject->region.translate(dx, dy);
    return RegionType(m_hObject->region);
}

int CRgn::OffsetRgn(POINT offset) {
    return OffsetRgn(offset.x, offset.y);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    return m_hObject != nullptr && m_hObject->region.contains(QPoint(x, y));
}

BOOL CRgn::PtInRegion(POINT point) const {
    return PtInRegion(point.x, point.y);
}

BOOL CRgn::RectInRegion(LPCRECT rect) const {
    if (m_hObject == nullptr || rect == nullptr) {
        return FALSE;
    }
    const QRect r = raster::GdiRect(rect->left, rect->top, rect->right, rect->bottom);
    // Sharing a single pixel is enough; the rectangle need not lie wholly inside. An empty
    // rectangle never hits.
    return r.isValid() && m_hObject->region.intersects(r);
}

int CRgn::GetRgnBox(LPRECT rect) const {
    if (m_hObject == nullptr || rect == nullptr) {
        return ERROR;
    }
    const QRect box = m_hObject->region.boundingRect();
    *rect = raster::RectOfPixels(box);
    return RegionType(m_hObject->region);
}

// count is the buffer size in bytes, not in rectangles. Both a refusal and a success return the
// needed size, so a caller tells them apart by comparing it with the count it passed; 0 means
// there is no region.
int CRgn::GetRegionData(LPRGNDATA data, int count) const {
    if (m_hObject == nullptr) {
        return 0;
    }
    const QRegion& region = m_hObject->region;
    const int rects = region.rectCount();
    const int needed = static_cast<int>(sizeof(RGNDATAHEADER)) + rects * static_cast<int>(sizeof(RECT));
    if (data == nullptr || count < needed) {
        return needed;
    }
    data->rdh = RGNDATAHEADER{};
    data->rdh.nCount = static_cast<DWORD>(rects);
    data->rdh.nRgnSize = static_cast<DWORD>(rects * sizeof(RECT));
    GetRgnBox(&data->rdh.rcBound);
    auto* out = reinterpret_cast<RECT*>(data->Buffer);
    int i = 0;
    // The iteration yields as many rectangles as rectCount reported, so the writes stay within the
    // size checked above.
    for (const QRect& r : region) {
        const RECT rect = raster::RectOfPixels(r);
        std::memcpy(out + i, &rect, sizeof(RECT));
        ++i;
    }
    return needed;
}

CRgn* CRgn::FromHandle(HRGN handle) {
    // The cast is unchecked, so the handle must belong to a region.
    return static_cast<CRgn*>(CGdiObject::FromHandle(handle));
}
