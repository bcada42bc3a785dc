#include "engine/render/LinePatterns.h"

#include "engine/render/GeometryKernel.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// LineWidths in hundredths of a millimetre; the pattern unit is the width in millimetres.
constexpr float kThinUnit = static_cast<float>(35.0f * 0.01);
constexpr float kThickUnit = static_cast<float>(60.0f * 0.01);

bool UsablePixelFactor(double tenthsMmPerPixel) {
    return std::isfinite(tenthsMmPerPixel) && tenthsMmPerPixel > 0.0;
}

// Lengths of the pattern as the fitting sees them: the path length in millimetres, and millimetres
// to whole points.
struct PatternScale {
    double pixelMm;
    float length;
    int Points(double mm) const { return TruncateToInt(mm / pixelMm); }
};

PatternScale ScaleFor(double tenthsMmPerPixelX, int pointCount) {
    const double pixelMm = tenthsMmPerPixelX * 0.1;
    return {pixelMm, static_cast<float>(pointCount * pixelMm)};
}

LinePattern Solid(int pointCount, int cycleRuns) {
    return {pointCount, 0, 0, cycleRuns};
}

LinePattern FitDashed(float w, const PatternScale& s, int n) {
    const double length = s.length;
    if (length < 12.0 * w) {
        return Solid(n, 2);
    }
    if (length <= 27.0 * w) {
        const int dash = static_cast<int>((12LL * n) / 27);
        return {dash, n - 2 * dash, 0, 2};
    }
    const int k = TruncateToInt((length - 12.0 * w) / (15.0 * w));
    return {s.Points((length - 3.0 * w * k) / (k + 1.0)), s.Points(3.0 * w), 0, 2};
}

// Dash-dot (one dot per period) and double-dot dash (two) share their fitting with other constants.
struct DotPatternConstants {
    int dots;
    double shortBoundUnits; // truncated to whole millimetres before comparing
    double periodUnits;
    double subtrahendUnits;
};

LinePattern FitDotted(float w, const PatternScale& s, int n, const DotPatternConstants& c) {
    const int cycleRuns = 2 + 2 * c.dots;
    const double length = s.length;
    if (length < 35.5 * w) {
        return Solid(n, cycleRuns);
    }
    const int dot = s.Points(2.0 * w);
    const int gap = s.Points(3.0 * w);
    if (length <= TruncateToInt(c.shortBoundUnits * w)) {
        // Both forms leave room for two dots, even the dash-dot whose short form draws one.
        const int64_t rest = int64_t(n) - int64_t(c.dots + 1) * gap - 2 * int64_t(dot);
        return {static_cast<int>(rest / 2), gap, dot, cycleRuns};
    }
    const int k = TruncateToInt((length - 24.0 * w) / (c.periodUnits * w));
    return {s.Points((length - c.subtrahendUnits * w * k) / (k + 1.0)), gap, dot, cycleRuns};
}

constexpr DotPatternConstants kDashDot{1, 54.5, 31.0, 6.0};
constexpr DotPatternConstants kDashDotDot{2, 58.0, 34.0, 10.0};

std::vector<tagPOINTF> ToVector(const CList<tagPOINTF>* path) {
    std::vector<tagPOINTF> points;
    points.reserve(static_cast<size_t>(path->GetCount()));
    for (POSITION pos = path->GetHeadPosition(); pos;) {
        points.push_back(path->GetNext(pos));
    }
    return points;
}

void MoveToPoint(CDC* dc, tagPOINTF p) {
    dc->MoveTo(TruncateToInt(p.x), TruncateToInt(p.y));
}
void LineToPoint(CDC* dc, tagPOINTF p) {
    dc->LineTo(TruncateToInt(p.x), TruncateToInt(p.y));
}

// Lays the fitted pattern along the path point by point, then closes its end when asked.
void WalkPattern(const LinePattern& pattern, bool closeEnd, bool closeWithLineTo,
                 const CList<tagPOINTF>* path, CDC* dc) {
    const std::vector<tagPOINTF> points = ToVector(path);
    if (points.empty()) {
        return;
    }
    const int runs[6] = {pattern.dash, pattern.gap, pattern.dot, pattern.gap, pattern.dot, pattern.gap};
    int run = 0;
    int counter = 0;
    for (const tagPOINTF& p : points) {
        const bool drawn = run % 2 == 0;
        if (drawn) {
            if (counter == 0) {
                MoveToPoint(dc, p);
            }
            LineToPoint(dc, p);
        }
        // A run of length 0 still takes one point: the counter is compared after it grows.
        if (++counter >= runs[run]) {
            counter = 0;
            run = (run + 1) % pattern.cycleRuns;
        }
    }
    if (!closeEnd) {
        return;
    }
    const int last = static_cast<int>(points.size()) - 1;
    MoveToPoint(dc, points[last]);
    if (closeWithLineTo) {
        LineToPoint(dc, points[last]);
    }
    const int backwards = std::max(pattern.gap, 1);
    for (int i = last - 1, drawn = 0; i >= 0 && drawn < backwards; --i, ++drawn) {
        LineToPoint(dc, points[i]);
    }
}

// Each stroker lays its own pattern whatever the style; the style only picks the thin or thick unit.
enum class PatternForm { Dashed, DashDot, DashDotDot };

LinePattern FitForm(PatternForm form, uint8_t style, double tenthsMmPerPixelX, int pointCount) {
    const PatternScale scale = ScaleFor(tenthsMmPerPixelX, pointCount);
    switch (form) {
    case PatternForm::Dashed:
        return FitDashed(style == 2 ? kThinUnit : kThickUnit, scale, pointCount);
    case PatternForm::DashDot:
        return FitDotted(style == 4 ? kThinUnit : kThickUnit, scale, pointCount, kDashDot);
    case PatternForm::DashDotDot:
        break;
    }
    // The double-dot dash has the thin pen and so the thin unit.
    return FitDotted(kThinUnit, scale, pointCount, kDashDotDot);
}

void StrokeFitted(double tenthsMmPerPixelX, PatternForm form, uint8_t style, uint8_t closeEnd,
                  bool closeWithLineTo, const CList<tagPOINTF>* path, CDC* dc) {
    if (!UsablePixelFactor(tenthsMmPerPixelX) || !path || !dc) {
        return;
    }
    const LinePattern pattern = FitForm(form, style, tenthsMmPerPixelX, path->GetCount());
    WalkPattern(pattern, closeEnd == 1, closeWithLineTo, path, dc);
}

} // namespace

LinePattern FitLinePattern(uint8_t style, double tenthsMmPerPixelX, int pointCount) {
    switch (style) {
    case 2:
    case 3:
        return FitForm(PatternForm::Dashed, style, tenthsMmPerPixelX, pointCount);
    case 4:
    case 5:
        return FitForm(PatternForm::DashDot, style, tenthsMmPerPixelX, pointCount);
    case 6:
        return FitForm(PatternForm::DashDotDot, style, tenthsMmPerPixelX, pointCount);
    default:
        return Solid(pointCount, 2);
    }
}

void DensifyPath(const CList<tagPOINTF>* source, CList<tagPOINTF>* destination) {
    if (!source || source->IsEmpty()) {
        return;
    }
    int appended = 0;
    auto append = [&](int64_t x, int64_t y) {
        if (appended >= kMaxPrimitivePoints) {
            return false;
        }
        destination->AddTail({static_cast<float>(x), static_cast<float>(y)});
        ++appended;
        return true;
    };
    POSITION pos = source->GetHeadPosition();
    const tagPOINTF& first = source->GetNext(pos);
    destination->AddTail(first);
    ++appended;
    int64_t kx = TruncateToInt(first.x);
    int64_t ky = TruncateToInt(first.y);
    while (pos) {
        const tagPOINTF& next = source->GetNext(pos);
        const int64_t qx = TruncateToInt(next.x);
        const int64_t qy = TruncateToInt(next.y);
        if (qx == kx && qy == ky) {
            continue;
        }
        const int64_t stepX = qx > kx ? 1 : -1;
        const int64_t stepY = qy > ky ? 1 : -1;
        bool room = true;
        if (qx == kx) {
            for (int64_t y = ky + stepY; room && y != qy + stepY; y += stepY) {
                room = append(kx, y);
            }
        } else if (qy == ky) {
            for (int64_t x = kx + stepX; room && x != qx + stepX; x += stepX) {
                room = append(x, ky);
            }
        } else if (std::llabs(kx - qx) <= std::llabs(ky - qy)) {
            const float slope = static_cast<float>(double(qx - kx) / double(qy - ky));
            for (int64_t y = ky + stepY; room && y != qy; y += stepY) {
                room = append(TruncateToInt(double(y - ky) * slope) + kx, y);
            }
            room = room && append(qx, qy);
        } else {
            const float slope = static_cast<float>(double(qy - ky) / double(qx - kx));
            for (int64_t x = kx + stepX; room && x != qx; x += stepX) {
                room = append(x, TruncateToInt(double(x - kx) * slope) + ky);
            }
            room = room && append(qx, qy);
        }
        if (!room) {
            return;
        }
        kx = qx;
        ky = qy;
    }
}

void StrokeDashed(double tenthsMmPerPixelX, double, uint8_t style, uint8_t closeEnd,
                  const CList<tagPOINTF>* path, CDC* dc) {
    StrokeFitted(tenthsMmPerPixelX, PatternForm::Dashed, style, closeEnd, true, path, dc);
}

void StrokeDashDot(double tenthsMmPerPixelX, double, uint8_t style, uint8_t closeEnd,
                   const CList<tagPOINTF>* path, CDC* dc) {
    StrokeFitted(tenthsMmPerPixelX, PatternForm::DashDot, style, closeEnd, false, path, dc);
}

void StrokeDashDotDot(double tenthsMmPerPixelX, double, uint8_t style, uint8_t closeEnd,
                      const CList<tagPOINTF>* path, CDC* dc) {
    StrokeFitted(tenthsMmPerPixelX, PatternForm::DashDotDot, style, closeEnd, false, path, dc);
}

void DrawPlainPolyline(const CList<tagPOINTF>* points, CDC* dc) {
    POSITION pos = points->GetHeadPosition();
    if (!pos) {
        return;
    }
    MoveToPoint(dc, points->GetNext(pos));
    while (pos) {
        LineToPoint(dc, points->GetNext(pos));
    }
}

void StrokeStyledPath(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX,
                      double tenthsMmPerPixelY, uint8_t closeEnd, CDC* dc, bool densify) {
    if (style > 6 || !points || points->IsEmpty()) {
        return;
    }
    if (style <= 1) {
        DrawPlainPolyline(points, dc);
        return;
    }
    CList<tagPOINTF> dense;
    if (densify) {
        DensifyPath(points, &dense);
    }
    const CList<tagPOINTF>* path = densify ? &dense : points;
    switch (style) {
    case 2:
    case 3:
        StrokeDashed(tenthsMmPerPixelX, tenthsMmPerPixelY, style, closeEnd, path, dc);
        break;
    case 4:
    case 5:
        StrokeDashDot(tenthsMmPerPixelX, tenthsMmPerPixelY, style, closeEnd, path, dc);
        break;
    default:
        StrokeDashDotDot(tenthsMmPerPixelX, tenthsMmPerPixelY, style, closeEnd, path, dc);
        break;
    }
}

double PixelStepsOfStrokes(const CList<tagPOINTF>& pairs) {
    double steps = 0.0;
    for (POSITION pos = pairs.GetHeadPosition(); pos;) {
        const tagPOINTF a = pairs.GetNext(pos);
        if (!pos) {
            break;
        }
        const tagPOINTF b = pairs.GetNext(pos);
        steps += std::max(std::fabs(double(a.x) - b.x), std::fabs(double(a.y) - b.y)) + 1.0;
    }
    return steps;
}
