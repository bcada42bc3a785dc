#include "engine/render/RecordCulling.h"

#include "engine/store/RecordWalker.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>

namespace {

// The halo of a multi-selection is the widest pen a record takes: thick (0.6 mm) plus one pixel.
// Beyond it, a few pixels for the square caps, joins and the one-pixel raster rules.
constexpr double kThickHundredthsMm = 60.0;
constexpr double kMaxPenPixels = 4096.0;
constexpr double kRasterMargin = 4.0;

bool cullingOn = true;

struct Extent {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    void Grow(double x, double y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void Grow(const ElementPass& pass, tagPOINTF p) {
        const tagPOINTF d = pass.Device(p);
        Grow(d.x, d.y);
    }
};

// NaN anywhere fails every comparison and keeps the record.
bool Outside(const Extent& e, const CullingBox& box) {
    return e.right < box.left || e.left > box.right || e.bottom < box.top || e.top > box.bottom;
}

} // namespace

void UseRecordCulling(bool on) {
    cullingOn = on;
}

CullingBox CullingBoxOf(const ElementPass& pass) {
    CullingBox box;
    RECT clip{};
    if (!cullingOn || !std::isfinite(pass.zoom) || pass.dc->GetClipBox(&clip) == ERROR) {
        return box;
    }
    double pen = kMaxPenPixels;
    if (std::isfinite(pass.tenthsMmPerPixelX) && pass.tenthsMmPerPixelX > 0) {
        pen = std::min(kThickHundredthsMm * 0.1 / pass.tenthsMmPerPixelX, kMaxPenPixels);
    }
    const double margin = pen + 1 + kRasterMargin;
    box.active = true;
    box.left = clip.left - margin;
    box.top = clip.top - margin;
    box.right = clip.right + margin;
    box.bottom = clip.bottom + margin;
    return box;
}

bool RecordMayShow(const ElementPass& pass, const RecordWalker& walker, const CullingBox& box) {
    if (!box.active) {
        return true;
    }
    Extent e;
    switch (walker.Kind()) {
    case ElementLine: {
        const auto r = walker.FixedAs<LineRecord>();
        e.Grow(pass, r.from);
        e.Grow(pass, r.to);
        break;
    }
    case ElementCircle: {
        const auto r = walker.FixedAs<CircleRecord>();
        const double dx = r.centre.x - r.rim.x, dy = r.centre.y - r.rim.y;
        const double radius = std::sqrt(dx * dx + dy * dy) * pass.zoom;
        const tagPOINTF c = pass.Device(r.centre);
        e.Grow(c.x - radius, c.y - radius);
        e.Grow(c.x + radius, c.y + radius);
        break;
    }
    case ElementRectangle: {
        const auto r = walker.FixedAs<RectangleRecord>();
        // Rounded corners are left to the drawing: a crafted radius bends its arc anywhere.
        for (float radius : r.radii) {
            if (radius != 0) {
                return true;
            }
        }
        for (const tagPOINTF& p : r.corners) {
            e.Grow(pass, p);
        }
        break;
    }
    case ElementBezier: {
        // The curve stays inside the hull of its four points.
        const auto r = walker.FixedAs<BezierRecord>();
        for (const tagPOINTF& p : r.points) {
            e.Grow(pass, p);
        }
        break;
    }
    case ElementPoint: {
        // The band of a multi-selection reaches 4 pixels round the truncated point.
        const auto r = walker.FixedAs<PointRecord>();
        const double x = TruncateToInt(r.point.x) * pass.zoom, y = TruncateToInt(r.point.y) * pass.zoom;
        e.Grow(x - 5, y - 5);
        e.Grow(x + 5, y + 5);
        break;
    }
    default:
        return true;
    }
    return !Outside(e, box);
}
