#include "engine/store/DimensionLines.h"

#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"

#include <cmath>

namespace {

float Extend(float a, float b, int32_t overshoot) {
    if (a > b) {
        return static_cast<float>(double(a) + overshoot);
    }
    if (a < b) {
        return static_cast<float>(double(a) - overshoot);
    }
    return a;
}

// The foot of `p` on the line through `through` with slope k = dx / dy of the measured pair.
tagPOINTF FootOnParallel(tagPOINTF p, tagPOINTF through, double k) {
    const double y = (k * p.x + p.y + k * k * through.y - k * through.x) / (k * k + 1.0);
    const double x = k * y - k * through.y + through.x;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// 2 mm in whole pixels. A zero or broken factor would saturate the division and put the
// extension ends 2^31 units away.
int32_t Overshoot(double tenthsMmPerPixel) {
    if (!std::isfinite(tenthsMmPerPixel) || !(tenthsMmPerPixel > 0.0)) {
        return 0;
    }
    return TruncateToInt(20.0 / tenthsMmPerPixel);
}

} // namespace

uint8_t DimensionModeOf(tagPOINTF p0, tagPOINTF p1, uint32_t locks) {
    if (std::fabs(double(p0.x) - p1.x) < 0.1) {
        return DimensionVertical;
    }
    if (std::fabs(double(p0.y) - p1.y) < 0.1) {
        return DimensionHorizontal;
    }
    if (locks & DimensionVertical) {
        return DimensionVertical;
    }
    return (locks & DimensionHorizontal) ? DimensionHorizontal : 0;
}

void ComputeDimensionLines(tagPOINTF points[7], int32_t* angle, uint8_t mode, double tenthsMmPerPixel) {
    const tagPOINTF p0 = points[0];
    const tagPOINTF p1 = points[1];
    const tagPOINTF p2 = points[2];
    mode = DimensionModeOf(p0, p1, mode);
    const int32_t g = Overshoot(tenthsMmPerPixel);

    tagPOINTF& p3 = points[3];
    tagPOINTF& p4 = points[4];
    tagPOINTF& p5 = points[5];
    tagPOINTF& p6 = points[6];
    if (mode & DimensionVertical) {
        if (p1.x == p0.x && p2.x == p0.x) {
            p3 = p0, p4 = p1, p5 = p0, p6 = p1;
        } else {
            p3 = {Extend(p2.x, p0.x, g), p0.y};
            p4 = {Extend(p2.x, p1.x, g), p1.y};
            p5 = {p2.x, p0.y};
            p6 = {p2.x, p1.y};
        }
    } else if (mode & DimensionHorizontal) {
        if (p1.y == p0.y && p2.y == p0.y) {
            p3 = p0, p4 = p1, p5 = p0, p6 = p1;
        } else {
            p3 = {p0.x, Extend(p2.y, p0.y, g)};
            p4 = {p1.x, Extend(p2.y, p1.y, g)};
            p5 = {p0.x, p2.y};
            p6 = {p1.x, p2.y};
        }
    } else {
        // Both differences are at least 0.1 here, so k is finite.
        const double k = (double(p1.x) - p0.x) / (double(p1.y) - p0.y);
        const tagPOINTF a = FootOnParallel(p0, p2, k);
        const tagPOINTF b = FootOnParallel(p1, p2, k);
        tagPOINTF c = a;
        tagPOINTF d = b;
        const double offX = std::fabs(double(a.x) - p0.x);
        const double offY = std::fabs(double(a.y) - p0.y);
        if (offY < offX && offX > g) {
            c.x = static_cast<float>(p0.x < a.x ? double(a.x) + g : double(a.x) - g);
            c.y = static_cast<float>(p0.y + k * (double(p0.x) - c.x));
            d = FootOnParallel(p1, c, k);
        } else if (offX < offY && offY > g) {
            c.y = static_cast<float>(p0.y < a.y ? double(a.y) + g : double(a.y) - g);
            c.x = static_cast<float>(p0.x + (double(p0.y) - c.y) / k);
            d = FootOnParallel(p1, c, k);
        }
        p5 = a, p6 = b, p3 = c, p4 = d;
    }

    tagPOINTF& anchor = points[2];
    anchor = {static_cast<float>((double(p5.x) + p6.x) / 2.0),
              static_cast<float>((double(p5.y) + p6.y) / 2.0)};
    const auto a = static_cast<float>(360.0 - double(VectorAngle(p5.x, p5.y, p6.x, p6.y)) * 180.0 / PI);

    // The label reads upright: directions pointing left are turned by half a turn.
    int32_t n = TruncateToInt(a);
    if (n > 90 && n < 180) {
        n += 180;
    } else if (n >= 180 && n <= 270) {
        n -= 180;
    }
    *angle = n * 10;

    if (a == 0.0f || a == 180.0f) {
        anchor.y = static_cast<float>(double(anchor.y) - 20.0);
    } else if (a == 90.0f || a == 270.0f) {
        anchor.x = static_cast<float>(double(anchor.x) - 20.0);
    } else if (a > 90.0f && a < 270.0f) {
        PerpendicularOffsetPoint(&anchor, p6.x, p6.y, 20.0f);
    } else {
        PerpendicularOffsetPoint(&anchor, p5.x, p5.y, 20.0f);
    }
}
