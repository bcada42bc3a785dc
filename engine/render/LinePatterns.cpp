#include "engine/render/LinePatterns.h"

#include "engine/render/GeometryKernel.h"
#include "engine/render/PatternPath.h"
#include "engine/render/PolylineBatch.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using pattern_walk::Gdi;
using pattern_walk::PathPoint;
using pattern_walk::PatternPath;
using pattern_walk::PolylineBatch;
using pattern_walk::StrokeBox;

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

PatternScale ScaleFor(double tenthsMmPerPixelX, int64_t pointCount) {
    const double pixelMm = tenthsMmPerPixelX * 0.1;
    return {pixelMm, static_cast<float>(pointCount * pixelMm)};
}

LinePattern Solid(int64_t pointCount, int cycleRuns) {
    return {pointCount, 0, 0, cycleRuns};
}

LinePattern FitDashed(float w, const PatternScale& s, int64_t n) {
    const double length = s.length;
    if (length < 12.0 * w) {
        return Solid(n, 2);
    }
    if (length <= 27.0 * w) {
        const int64_t dash = (12 * n) / 27;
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

LinePattern FitDotted(float w, const PatternScale& s, int64_t n, const DotPatternConstants& c) {
    const int cycleRuns = 2 + 2 * c.dots;
    const double length = s.length;
    if (length < 35.5 * w) {
        return Solid(n, cycleRuns);
    }
    const int dot = s.Points(2.0 * w);
    const int gap = s.Points(3.0 * w);
    if (length <= TruncateToInt(c.shortBoundUnits * w)) {
        // Both forms leave room for two dots, even the dash-dot whose short form draws one.
        const int64_t rest = n - int64_t(c.dots + 1) * gap - 2 * int64_t(dot);
        return {rest / 2, gap, dot, cycleRuns};
    }
    const int k = TruncateToInt((length - 24.0 * w) / (c.periodUnits * w));
    return {s.Points((length - c.subtrahendUnits * w * k) / (k + 1.0)), gap, dot, cycleRuns};
}

constexpr DotPatternConstants kDashDot{1, 54.5, 31.0, 6.0};
constexpr DotPatternConstants kDashDotDot{2, 58.0, 34.0, 10.0};


// `clipped` tells whether the DC has a clip box at all.
StrokeBox StrokeBoxOf(CDC* dc, bool* clipped = nullptr) {
    constexpr int64_t kEverywhere = int64_t{1} << 40;
    const StrokeBox everywhere{-kEverywhere, -kEverywhere, kEverywhere, kEverywhere};
    RECT clip{};
    const int kind = dc->GetClipBox(&clip);
    if (clipped) {
        *clipped = kind != ERROR;
    }
    if (kind == ERROR) {
        return everywhere;
    }
    if (kind == NULLREGION) {
        return {0, 0, -1, -1};
    }
    // One device pixel in logical units, at most: the world transform may shrink the drawing.
    double pixel = 1.0;
    XFORM world;
    if (dc->GetGraphicsMode() == GM_ADVANCED && dc->GetWorldTransform(&world)) {
        // The longest a device pixel gets in logical units is the inverse's largest stretch: the
        // matrix's largest one over its determinant.
        const double det = double(world.eM11) * world.eM22 - double(world.eM12) * world.eM21;
        pixel = LargestStretch(world.eM11, world.eM12, world.eM21, world.eM22) / std::fabs(det);
        if (!std::isfinite(pixel) || pixel > 1e6) {
            return everywhere;
        }
        pixel = std::max(pixel, 1.0);
    }
    LOGPEN pen{};
    const CPen* current = dc->GetCurrentPen();
    const int64_t width = current && current->GetLogPen(&pen) ? std::max<LONG>(pen.lopnWidth.x, 0) : 0;
    const int64_t margin = width + static_cast<int64_t>(std::ceil(4.0 * pixel));
    return {int64_t{clip.left} - margin, int64_t{clip.top} - margin, int64_t{clip.right} - 1 + margin,
            int64_t{clip.bottom} - 1 + margin, margin};
}


struct CycleRuns {
    int64_t lengths[6];
    int64_t period;
    int cycleRuns;

    // How many of the points before index n lie in dashes.
    int64_t DashesBefore(int64_t n) const {
        int64_t perPeriod = 0;
        for (int k = 0; k < cycleRuns; k += 2) {
            perPeriod += lengths[k];
        }
        int64_t dashes = n / period * perPeriod;
        int64_t rest = n % period;
        for (int k = 0; k < cycleRuns && rest > 0; ++k) {
            const int64_t taken = std::min(rest, lengths[k]);
            dashes += k % 2 == 0 ? taken : 0;
            rest -= taken;
        }
        return dashes;
    }
};

// A run of length 0 still takes one point: the counter is compared after it grows.
CycleRuns RunsOf(const LinePattern& pattern) {
    const int64_t runs[6] = {pattern.dash, pattern.gap, pattern.dot, pattern.gap, pattern.dot, pattern.gap};
    CycleRuns cycle{{1, 1, 1, 1, 1, 1}, 0, pattern.cycleRuns};
    for (int k = 0; k < pattern.cycleRuns; ++k) {
        cycle.lengths[k] = std::max<int64_t>(runs[k], 1);
        cycle.period += cycle.lengths[k];
    }
    return cycle;
}

bool AllWithin(const StrokeBox& box, const CList<tagPOINTF>& points) {
    for (POSITION pos = points.GetHeadPosition(); pos;) {
        const tagPOINTF& p = points.GetNext(pos);
        if (!box.Holds(PathPoint{TruncateToInt(p.x), TruncateToInt(p.y)})) {
            return false;
        }
    }
    return true;
}

bool AllWithin(const StrokeBox& box, const std::vector<POINT>& points) {
    return std::all_of(points.begin(), points.end(), [&](POINT p) { return box.Holds(p); });
}

// A recording that keeps its first lines and is sure to be given more than it has left to keep by
// this walk (every point of it within what the recording surely keeps, as `inside` tells) lets go
// of them before it, as it would within it: the walk then goes as chains of bounds from its start.
template <typename Inside>
void KeepOnlyBoundsBeforeWalk(const LinePattern& pattern, int64_t count, const StrokeBox& box, CDC* dc,
                              Inside inside) {
    const size_t left = dc->LinesLeftToKeep();
    if (left == 0 || left == SIZE_MAX) {
        return;
    }
    // A LineTo for every point in a dash, at the least.
    const int64_t dashes = RunsOf(pattern).DashesBefore(count);
    if (dashes > 0 && static_cast<uint64_t>(dashes) > left && inside(box.Inner())) {
        dc->KeepOnlyBoundsBefore(static_cast<size_t>(dashes));
    }
}

// Lays the fitted pattern along the path, then closes its end when asked. Only the points near the
// box are walked; each one is in the run and at the count the walk from the start reaches it with,
// so what shows inside the box is what the whole walk would draw.
void WalkPattern(const LinePattern& pattern, bool closeEnd, bool closeWithLineTo, const PatternPath& path,
                 const StrokeBox& box, CDC* dc) {
    const int64_t count = path.Count();
    if (count == 0) {
        return;
    }
    const CycleRuns cycle = RunsOf(pattern);
    const int64_t* lengths = cycle.lengths;
    const int64_t period = cycle.period;
    // How many of the points before index n lie in dashes.
    auto dashesBefore = [&](int64_t n) { return cycle.DashesBefore(n); };
    // The run of point n and its count within the run.
    auto phaseOf = [&](int64_t n, int* k, int64_t* c) {
        int64_t at = n % period;
        *k = 0;
        while (at >= lengths[*k]) {
            at -= lengths[*k];
            ++*k;
        }
        *c = at;
    };
    PolylineBatch lines(dc);
    int run = 0;
    int64_t counter = 0;
    int64_t expected = 0;   // the index the walk reaches next without a jump
    int64_t connected = -1; // the index whose point is the current position
    // On a DC that keeps only bounds, a stretch of one line's points from a to b draws lines from
    // the point before each dash point but a dash's first: all within the box of the first such
    // line's start and the last one's end, which go as one chain. The pen is left where the walk
    // leaves it, on the stretch's last dash point.
    const auto takeStretch = [&](int64_t a, int64_t b, const auto& pointAt) {
        if (!lines.Chaining()) {
            return false;
        }
        int k = 0;
        int64_t c = 0;
        int64_t firstLine = -1, lastLine = -1, lastDash = -1;
        phaseOf(a, &k, &c);
        // Within two periods a dash of two points or more comes, or none ever does.
        for (int64_t n = a; n <= b && n - a <= 2 * period;) {
            if (k % 2 == 0 && (c > 0 || lengths[k] > 1)) {
                firstLine = c > 0 ? n : n + 1;
                break;
            }
            n += lengths[k] - c;
            c = 0;
            k = (k + 1) % pattern.cycleRuns;
        }
        phaseOf(b, &k, &c);
        lastDash = k % 2 == 0 ? b : b - c - 1;
        for (int64_t n = b; n >= a && b - n <= 2 * period;) {
            if (k % 2 == 0 && c > 0) {
                lastLine = n;
                break;
            }
            n -= c + 1;
            k = (k + pattern.cycleRuns - 1) % pattern.cycleRuns;
            c = lengths[k] - 1;
        }
        if (firstLine < 0 || firstLine > b || lastLine < firstLine || lastDash < a ||
            !dc->BoundChain(Gdi(pointAt(firstLine - 1)), Gdi(pointAt(lastLine)),
                            static_cast<size_t>(dashesBefore(b + 1) - dashesBefore(a)))) {
            return false;
        }
        lines.MoveTo(pointAt(lastDash));
        connected = lastDash == b ? b : -1;
        expected = -1;
        return true;
    };
    path.ForEachNear(box, 0, count - 1, [&](int64_t index, PathPoint p, PathPoint previous, int64_t through) {
        if (index != expected) {
            phaseOf(index, &run, &counter);
        }
        if (through > index) {
            // Each point of the stretch in a dash is a line of no length at p, which a thin pen does
            // not draw and a wide one covers alike every time: once, or for an even count twice
            // (every raster operation undoes itself or repeats its result), gives the same pixels.
            const int64_t dashes = dashesBefore(through + 1) - dashesBefore(index);
            if (dashes > 0) {
                // Where the walk comes to the stretch in a dash, it goes on from the point before.
                if (run % 2 != 0 || counter == 0 || connected != index - 1) {
                    lines.MoveTo(p);
                }
                lines.LineTo(p);
                if (dashes % 2 == 0) {
                    lines.LineTo(p);
                }
            }
            const bool endsInDash = dashesBefore(through + 1) - dashesBefore(through) == 1;
            connected = endsInDash ? through : -1;
            expected = -1;
            return;
        }
        if (run % 2 == 0) {
            if (counter == 0) {
                lines.MoveTo(p);
            } else if (connected != index - 1) {
                lines.MoveTo(previous);
            }
            lines.LineTo(p);
            connected = index;
        }
        if (++counter >= lengths[run]) {
            counter = 0;
            run = (run + 1) % pattern.cycleRuns;
        }
        expected = index + 1;
    }, takeStretch);
    if (!closeEnd) {
        return;
    }
    // The end drawn backwards: from the last point, LineTo each point before it, as many as the gap.
    const int64_t last = count - 1;
    const int64_t backwards = std::min<int64_t>(std::max<int64_t>(pattern.gap, 1), last);
    struct Step {
        int64_t index;
        PathPoint point, previous;
    };
    std::vector<Step> steps;
    PathPoint lastPoint{0, 0};
    bool lastNear = false;
    path.ForEachNear(
        box, last - backwards, last, [&](int64_t from, PathPoint p, PathPoint previous, int64_t through) {
            for (int64_t index = std::max(from, last - backwards + 1); index <= through; ++index) {
                steps.push_back({index, p, index == from ? previous : p});
            }
            if (through == last) {
                lastPoint = p;
                lastNear = true;
            }
        });
    connected = -1;
    if (lastNear) {
        lines.MoveTo(lastPoint);
        connected = last;
        if (closeWithLineTo) {
            lines.LineTo(lastPoint);
        }
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (connected != it->index) {
            lines.MoveTo(it->point);
        }
        lines.LineTo(it->previous);
        connected = it->index - 1;
    }
}

// Each stroker lays its own pattern whatever the style; the style only picks the thin or thick unit.
enum class PatternForm { Dashed, DashDot, DashDotDot };

LinePattern FitForm(PatternForm form, uint8_t style, double tenthsMmPerPixelX, int64_t pointCount) {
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

PatternForm FormOf(uint8_t style) {
    if (style <= 3) {
        return PatternForm::Dashed;
    }
    return style <= 5 ? PatternForm::DashDot : PatternForm::DashDotDot;
}

template <typename Source>
void StrokeFitted(double tenthsMmPerPixelX, PatternForm form, uint8_t style, uint8_t closeEnd,
                  bool closeWithLineTo, const Source* path, bool densify, CDC* dc) {
    if (!UsablePixelFactor(tenthsMmPerPixelX) || !path || !dc) {
        return;
    }
    const PatternPath points(*path, densify);
    const LinePattern pattern = FitForm(form, style, tenthsMmPerPixelX, points.Count());
    const StrokeBox box = StrokeBoxOf(dc);
    KeepOnlyBoundsBeforeWalk(pattern, points.Count(), box, dc, [&](const StrokeBox& sure) {
        if (!densify) {
            return false; // repeated points are laid in the pattern without a line each
        }
        return AllWithin(sure, *path);
    });
    WalkPattern(pattern, closeEnd == 1, closeWithLineTo, points, box, dc);
}

} // namespace

LinePattern FitLinePattern(uint8_t style, double tenthsMmPerPixelX, int64_t pointCount) {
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
    StrokeFitted(tenthsMmPerPixelX, PatternForm::Dashed, style, closeEnd, true, path, false, dc);
}

void StrokeDashDot(double tenthsMmPerPixelX, double, uint8_t style, uint8_t closeEnd,
                   const CList<tagPOINTF>* path, CDC* dc) {
    StrokeFitted(tenthsMmPerPixelX, PatternForm::DashDot, style, closeEnd, false, path, false, dc);
}

void StrokeDashDotDot(double tenthsMmPerPixelX, double, uint8_t style, uint8_t closeEnd,
                      const CList<tagPOINTF>* path, CDC* dc) {
    StrokeFitted(tenthsMmPerPixelX, PatternForm::DashDotDot, style, closeEnd, false, path, false, dc);
}

void DrawPlainPolyline(const CList<tagPOINTF>* points, CDC* dc) {
    if (!points || !dc) {
        return;
    }
    const StrokeBox box = StrokeBoxOf(dc);
    // The common case: the whole path near the box, drawn as it stands.
    std::vector<POINT> whole;
    whole.reserve(static_cast<size_t>(points->GetCount()));
    bool near = true;
    for (POSITION pos = points->GetHeadPosition(); pos && near;) {
        const tagPOINTF& p = points->GetNext(pos);
        const PathPoint q{TruncateToInt(p.x), TruncateToInt(p.y)};
        near = box.Touches(q, q);
        whole.push_back(Gdi(q));
    }
    if (near) {
        if (!whole.empty()) {
            dc->MoveTo(whole.front());
            dc->PolylineTo(whole.data() + 1, static_cast<int>(whole.size() - 1));
        }
        return;
    }
    // Segments that cannot show are left out; the next one that can starts where its path has got to.
    const PatternPath path(*points, false);
    PolylineBatch lines(dc);
    int64_t connected = -1;
    path.ForEachNear(StrokeBoxOf(dc), 0, path.Count() - 1,
                     // Listed points come one at a time, never as a stretch of repeats.
                     [&](int64_t index, PathPoint p, PathPoint previous, int64_t) {
                         if (index == 0) {
                             lines.MoveTo(p);
                         } else {
                             if (connected != index - 1) {
                                 lines.MoveTo(previous);
                             }
                             lines.LineTo(p);
                         }
                         connected = index;
                     });
}

void DrawPlainPolyline(const std::vector<POINT>& positions, CDC* dc) {
    if (positions.empty() || !dc) {
        return;
    }
    const StrokeBox box = StrokeBoxOf(dc);
    DrawPlainPolyline(positions, dc, double(box.left), double(box.top), double(box.right), double(box.bottom));
}

void DrawPlainPolyline(const std::vector<POINT>& positions, CDC* dc, double left, double top, double right,
                       double bottom) {
    if (positions.empty() || !dc) {
        return;
    }
    const bool near = std::all_of(positions.begin(), positions.end(), [&](POINT p) {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    });
    if (near) {
        dc->MoveTo(positions.front());
        dc->PolylineTo(positions.data() + 1, static_cast<int>(positions.size() - 1));
        return;
    }
    // Only an outline across the clip box's edge, as an arc's runs near the clip are: the float
    // points of these positions truncate to them again, every integer a truncated float can be being
    // a float itself.
    CList<tagPOINTF> points;
    for (POINT p : positions) {
        points.AddTail({static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    DrawPlainPolyline(&points, dc);
}

bool StrokeReachOf(CDC* dc, double* left, double* top, double* right, double* bottom) {
    bool clipped = false;
    // Asked for every arc and spline drawn: one look at the clip.
    const StrokeBox box = dc ? StrokeBoxOf(dc, &clipped) : StrokeBox{};
    if (!clipped) {
        return false;
    }
    *left = double(box.left);
    *top = double(box.top);
    *right = double(box.right);
    *bottom = double(box.bottom);
    return true;
}

void DrawPolylineNearClip(const POINT* points, int count, CDC* dc) {
    if (!points || !dc || count < 2) {
        return;
    }
    LOGPEN pen{};
    const CPen* current = dc->GetCurrentPen();
    const bool thin = current && current->GetLogPen(&pen) && pen.lopnWidth.x <= 1;
    const StrokeBox box = StrokeBoxOf(dc);
    auto touches = [&](int i) {
        const PathPoint a{points[i].x, points[i].y}, b{points[i + 1].x, points[i + 1].y};
        return box.Touches(a, b);
    };
    if (!thin) {
        dc->Polyline(points, count);
        return;
    }
    for (int i = 0; i + 1 < count;) {
        if (!touches(i)) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end + 1 < count && touches(end)) {
            ++end;
        }
        dc->Polyline(points + i, end - i + 1);
        i = end;
    }
}

void StrokeStyledPath(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX, double,
                      uint8_t closeEnd, CDC* dc, bool densify) {
    if (style > 6 || !points || points->IsEmpty()) {
        return;
    }
    if (style <= 1) {
        DrawPlainPolyline(points, dc);
        return;
    }
    const PatternForm form = FormOf(style);
    StrokeFitted(tenthsMmPerPixelX, form, style, closeEnd, form == PatternForm::Dashed, points, densify, dc);
}

void StrokePatternedRuns(const std::vector<PatternRun>& runs, int64_t pointCount, uint8_t style,
                         double tenthsMmPerPixelX, CDC* dc) {
    if (style < 2 || style > 6 || pointCount <= 0 || !UsablePixelFactor(tenthsMmPerPixelX) || !dc) {
        return;
    }
    const PatternForm form = FormOf(style);
    const PatternPath path(runs, pointCount);
    WalkPattern(FitForm(form, style, tenthsMmPerPixelX, pointCount), false, form == PatternForm::Dashed, path,
                StrokeBoxOf(dc), dc);
}

void StrokeStyledPositions(const std::vector<POINT>& positions, uint8_t style, double tenthsMmPerPixelX,
                           uint8_t closeEnd, CDC* dc) {
    if (style > 6 || positions.empty() || !dc) {
        return;
    }
    if (style <= 1) {
        DrawPlainPolyline(positions, dc);
        return;
    }
    const PatternForm form = FormOf(style);
    StrokeFitted(tenthsMmPerPixelX, form, style, closeEnd, form == PatternForm::Dashed, &positions, true, dc);
}

void StrokePatternedPositionWalk(const std::function<void(const PositionVisit&, const PositionSkip&)>& walk,
                                 uint8_t style, double tenthsMmPerPixelX, uint8_t closeEnd, CDC* dc) {
    if (style < 2 || style > 6 || !UsablePixelFactor(tenthsMmPerPixelX) || !dc) {
        return;
    }
    const StrokeBox box = StrokeBoxOf(dc);
    const StrokeBox sure = box.Inner();
    PatternPath path(box);
    bool allSure = true;
    walk(
        [&](POINT p) {
            allSure = allSure && sure.Holds(p);
            path.Add({p.x, p.y});
        },
        [&](POINT to, int64_t steps) {
            allSure = false;
            path.Skip({to.x, to.y}, steps);
        });
    const PatternForm form = FormOf(style);
    const LinePattern pattern = FitForm(form, style, tenthsMmPerPixelX, path.Count());
    KeepOnlyBoundsBeforeWalk(pattern, path.Count(), box, dc, [&](const StrokeBox&) { return allSure; });
    WalkPattern(pattern, closeEnd == 1, form == PatternForm::Dashed, path, box, dc);
}

bool StrokePatternedWalkForBounds(const std::function<bool(const RECT&, const PositionVisit&, const PositionSkip&)>& walk,
                                  const RECT& positions, uint8_t style, double tenthsMmPerPixelX, CDC* dc) {
    if (style < 2 || style > 6 || !UsablePixelFactor(tenthsMmPerPixelX) || !dc ||
        (!dc->KeepsOnlyBounds() && dc->LinesLeftToKeep() == SIZE_MAX) || positions.left > positions.right ||
        positions.top > positions.bottom) {
        return false;
    }
    // The count the pattern is fitted to, from a walk that leaves out all it surely can.
    const StrokeBox nothing{0, 0, -1, -1};
    PatternPath counted(nothing);
    const RECT everything{positions.left - 1, positions.top - 1, positions.right + 1, positions.bottom + 1};
    if (!walk(everything, [&](POINT p) { counted.Add({p.x, p.y}); },
              [&](POINT to, int64_t steps) { counted.Skip({to.x, to.y}, steps); })) {
        return false;
    }
    const int64_t count = counted.Count();
    const PatternForm form = FormOf(style);
    const LinePattern pattern = FitForm(form, style, tenthsMmPerPixelX, count);
    // Two periods of steps hold a whole cycle, and a step moves a position by a pixel at most: where
    // a dash ever draws a line of some length, one lies within two periods of each edge of the
    // positions' box and of each edge of the reach the walk crosses. The lines between positions
    // farther in than that are likely within the bounds those give, and are left out, which the
    // bounds after the walk confirm.
    const StrokeBox box = StrokeBoxOf(dc);
    const StrokeBox sure = box.Inner();
    KeepOnlyBoundsBeforeWalk(pattern, count, box, dc, [&](const StrokeBox&) {
        return sure.Holds(PathPoint{positions.left, positions.top}) &&
               sure.Holds(PathPoint{positions.right, positions.bottom});
    });
    if (!dc->KeepsOnlyBounds()) {
        return false;
    }
    const int64_t margin = 2 * RunsOf(pattern).period + 2;
    const int64_t left = std::max<int64_t>(positions.left, sure.left) + margin;
    const int64_t top = std::max<int64_t>(positions.top, sure.top) + margin;
    const int64_t right = std::min<int64_t>(positions.right, sure.right) - margin;
    const int64_t bottom = std::min<int64_t>(positions.bottom, sure.bottom) - margin;
    if (right - left < margin || bottom - top < margin) {
        return false;
    }
    const RECT inside{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                      static_cast<LONG>(bottom)};
    PatternPath path(box);
    if (!walk(inside, [&](POINT p) { path.Add({p.x, p.y}); },
              [&](POINT to, int64_t steps) { path.Skip({to.x, to.y}, steps); }) ||
        path.Count() != count) {
        return false;
    }
    WalkPattern(pattern, false, form == PatternForm::Dashed, path, box, dc);
    // Where they do not hold what was left out, the whole walk is still to be drawn: it only adds
    // what that left out.
    return dc->BoundsHold(inside);
}
