/*
 * Each function here computes on points the caller owns and keeps nothing between calls. A
 * reflection takes two steps: MakeMirrorLine classifies the line once, then MirrorPoint reflects
 * single points in it. AdjustDimensionPoints expects the moved point to be written already; it
 * refits the others with FootOn, which projects a point onto a line, and ReExtend, which restores
 * the length an extension line runs past its foot.
 */
#include "engine/edit/TransformPoints.h"

#include "engine/render/GeometryKernel.h"

#include <array>
#include <cmath>
#include <initializer_list>

void SetNthPoint(int32_t n, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3, tagPOINTF* p4, tagPOINTF v) {
    if (n < 1 || n > 4) {
        return;
    }
    const std::array<tagPOINTF*, 4> points{p1, p2, p3, p4};
    if (tagPOINTF* p = points[size_t(n - 1)]) {
        *p = v;
    }
}

void MoveCorner(int32_t n, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3, tagPOINTF* p4, int32_t ox, int32_t oy,
                float dx, float dy) {
    if (n < 1 || n > 4) {
        return;
    }
    const std::array<tagPOINTF*, 4> points{p1, p2, p3, p4};
    for (size_t i = 0; i < points.size(); ++i) {
        tagPOINTF* p = points[i];
        if (p == nullptr) {
            continue;
        }
        const bool dragged = i == size_t(n - 1);
        p->x += dragged ? dx : static_cast<float>(ox);
        p->y += dragged ? dy : static_cast<float>(oy);
    }
}

void RotatePoints(float centreX, float centreY, float angle, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3,
                  tagPOINTF* p4) {
    if (angle == 0.0f) {
        return;
    }
    for (tagPOINTF* p : {p1, p2, p3, p4}) {
        if (p != nullptr) {
            RotatePoint(centreX, centreY, angle, &p->x, &p->y);
        }
    }
}

void MakeMirrorLine(MirrorLine* line, float x1, float y1, float x2, float y2) {
    if (x1 == x2) {
        *line = MirrorLine{MirrorVertical, x1};
    } else if (y1 == y2) {
        *line = MirrorLine{MirrorHorizontal, y1};
    } else {
        MirrorLine general{MirrorGeneral};
        general.a = y2 - y1;
        general.b = x1 - x2;
        // This c makes a * x1 + b * y1 + c zero. The line through (0, 0) and (2, 2) gets a = 2, b
        // = -2, c = 0 and normSquared = 8.
        general.c = static_cast<float>((double(x2) - x1) * y1 + (double(y1) - y2) * x1);
        general.normSquared = general.a * general.a + general.b * general.b;
        *line = general;
    }
}

void MirrorPoint(tagPOINTF* p, const MirrorLine* line) {
    tagPOINTF foot = *p;
    switch (line->type) {
    case MirrorVertical:
        foot.x = line->a;
        break;
    case MirrorHorizontal:
        foot.y = line->a;
        break;
    default: {
        const double a = line->a, b = line->b, c = line->c, n = line->normSquared;
        foot.x = static_cast<float>((b * b * p->x - a * b * p->y - a * c) / n);
        foot.y = static_cast<float>((a * a * p->y - a * b * p->x - b * c) / n);
        break;
    }
    }
    // The foot is the midpoint between the point and its image. In the line from (0, 0) to (2, 2),
    // the point (3, 1) has foot (2, 2) and lands on (1, 3).
    p->x = static_cast<float>(2.0 * foot.x - p->x);
    p->y = static_cast<float>(2.0 * foot.y - p->y);
}

namespace {

bool IsFinite(tagPOINTF p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The end of an extension line: on the ray from the measured point through its foot, `overshoot`
// beyond the foot. Without an overshoot or a distance from the measured point to the foot there is
// no such ray; the end then stays on the foot.
tagPOINTF ReExtend(tagPOINTF measured, tagPOINTF foot, float overshoot) {
    // A zero overshoot makes this division infinite or NaN, so k must not be used before the test
    // below.
    const float k = PointDistance(foot.x, foot.y, measured.x, measured.y) / overshoot;
    if (!(overshoot != 0.0f) || !std::isfinite(overshoot) || !std::isfinite(k) || k == 0.0f) {
        return foot;
    }
    // This equals foot + (foot - measured) / k. With measured y 0, foot y 20 and overshoot 5, k is
    // 4 and the end lies at (5 * 20 - 0) / 4 = 25.
    const tagPOINTF end{static_cast<float>(((double(k) + 1) * foot.x - measured.x) / k),
                        static_cast<float>(((double(k) + 1) * foot.y - measured.y) / k)};
    return IsFinite(end) ? end : foot;
}

tagPOINTF FootOn(tagPOINTF p, tagPOINTF a, tagPOINTF b) {
    tagPOINTF foot = p;
    PerpendicularFoot(&foot, a.x, a.y, b.x, b.y);
    return IsFinite(foot) ? foot : p;
}

float Distance(tagPOINTF a, tagPOINTF b) {
    return PointDistance(a.x, a.y, b.x, b.y);
}

} // namespace

void AdjustDimensionPoints(tagPOINTF q[6], uint32_t moved) {
    switch (moved) {
    case 0: {
        // The overshoot has to be taken before q[4] is overwritten, since it is the old distance
        // from foot to end.
        const float overshoot = Distance(q[4], q[1]);
        q[4] = FootOn(q[0], q[4], q[5]);
        q[1] = ReExtend(q[0], q[4], overshoot);
        break;
    }
    case 2: {
        const float overshoot = Distance(q[5], q[3]);
        q[5] = FootOn(q[2], q[4], q[5]);
        q[3] = ReExtend(q[2], q[5], overshoot);
        break;
    }
    case 4:
    case 5: {
        // The moved end no longer tells its own overshoot, so the opposite side supplies it for
        // both extension lines.
        const float overshoot = moved == 4 ? Distance(q[5], q[3]) : Distance(q[4], q[1]);
        const tagPOINTF position = q[moved];
        // Both feet must be found while q[1] and q[3] still give the old directions. The position
        // is a copy because this line may overwrite it in q[4].
        q[4] = FootOn(position, q[0], q[1]);
        q[5] = FootOn(position, q[2], q[3]);
        q[3] = ReExtend(q[2], q[5], overshoot);
        q[1] = ReExtend(q[0], q[4], overshoot);
        break;
    }
    default:
        break;
    }
}

int32_t NormaliseTextAngle(int64_t tenths) {
    // The remainder keeps the sign of tenths, hence the added turn: -100 gives 3500, and 3700
    // gives 100.
    return static_cast<int32_t>(((tenths % 3600) + 3600) % 3600);
}
