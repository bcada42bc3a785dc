#include "engine/render/StyledPrimitives.h"

#include "engine/render/ArcPatternCount.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/LinePatterns.h"
#include "engine/render/SplineCurve.h"
#include "engine/render/TextOutline.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace {

bool arcsThroughPointLists = false;
bool arcPatternsByWholeWalk = false;

constexpr uint8_t kCloseEnd = 1;
constexpr uint8_t kOpenEnd = 0;

bool IsDrawnStyle(uint8_t style) {
    return style <= 6;
}

// Regions are scan-converted row by row; sane fills stay far inside this extent (a zoomed page is at
// most 7000 pixels, an A0 page at 600 pixels per inch 28000), and a damaged record's outline beyond
// it would take the memory of the whole machine.
constexpr int64_t kMaxFillExtent = 1 << 18;

// Whether logical pixels are device pixels moved by whole pixels.
bool WholePixelShift(CDC* dc) {
    if (dc->GetGraphicsMode() != GM_ADVANCED) {
        return true;
    }
    XFORM world{};
    return dc->GetWorldTransform(&world) && world.eM11 == 1.0f && world.eM22 == 1.0f && world.eM12 == 0.0f &&
           world.eM21 == 0.0f && world.eDx == std::floor(world.eDx) && world.eDy == std::floor(world.eDy);
}

// The closed outline, at its truncated positions, as a polygon region, erased in the page colour
// (unless the fill is solid or a pattern, which cover everything anyway) and filled with the
// caller's brush.
void FillPolygon(const std::vector<POINT>& polygon, uint8_t fillPattern, CDC* dc, CBrush* brush,
                 uint8_t whitePage) {
    if (polygon.empty()) {
        return;
    }
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const POINT& q : polygon) {
        left = std::min<int64_t>(left, q.x);
        right = std::max<int64_t>(right, q.x);
        top = std::min<int64_t>(top, q.y);
        bottom = std::max<int64_t>(bottom, q.y);
    }
    if (right - left > kMaxFillExtent || bottom - top > kMaxFillExtent) {
        return;
    }
    // Only the pixels the clip shows are filled: the region is built over the clip box alone, with
    // the pixels of the whole region there. A world transform that turns or scales may bring a pixel
    // just outside the logical clip box into the device clip: it gets a few pixels to spare; where
    // logical pixels are device pixels shifted, the box is exact.
    const int margin = WholePixelShift(dc) ? 0 : 4;
    RECT clip{};
    const bool clipped = dc->GetClipBox(&clip) != ERROR;
    const RECT limit{TruncateToIntOffset(clip.left, -margin), TruncateToIntOffset(clip.top, -margin),
                     TruncateToIntOffset(clip.right, margin), TruncateToIntOffset(clip.bottom, margin)};
    FillPolygonPoints(polygon.data(), polygon.size(), clipped ? &limit : nullptr, fillPattern, dc, brush, whitePage);
}

void FillOutline(const CList<tagPOINTF>& outline, uint8_t fillPattern, CDC* dc, CBrush* brush,
                 uint8_t whitePage) {
    std::vector<POINT> polygon;
    polygon.reserve(static_cast<size_t>(outline.GetCount()));
    for (POSITION pos = outline.GetHeadPosition(); pos;) {
        const tagPOINTF& p = outline.GetNext(pos);
        polygon.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
    }
    FillPolygon(polygon, fillPattern, dc, brush, whitePage);
}

// A solid run of an arc's walk near the reach (inclusive): the lines that can show, each as the
// whole path draws it, the lines between them left out. Only a run across the reach's edge needs
// the look at each line; one within it goes to the device whole.
void DrawRunNear(const POINT* run, size_t count, CDC* dc, double left, double top, double right, double bottom,
                 std::vector<POINT>* batch) {
    if (count == 0) {
        return;
    }
    auto inside = [&](POINT p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
    if (std::all_of(run, run + count, inside)) {
        dc->MoveTo(run[0]);
        dc->PolylineTo(run + 1, static_cast<int>(count - 1));
        return;
    }
    auto flush = [&] {
        if (!batch->empty()) {
            dc->PolylineTo(batch->data(), static_cast<int>(batch->size()));
            batch->clear();
        }
    };
    bool connected = false;
    for (size_t i = 0; i + 1 < count; ++i) {
        const POINT a = run[i], b = run[i + 1];
        const bool touches = std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right &&
                             std::max(a.y, b.y) >= top && std::min(a.y, b.y) <= bottom;
        if (!touches) {
            connected = false;
            continue;
        }
        if (!connected) {
            flush();
            dc->MoveTo(a);
            connected = true;
        }
        batch->push_back(b);
    }
    flush();
}

// The outline a fill last took of an arc, near a band of rows and at any column, as runs of lines
// of the whole walk: the stroke drawn right after it (a circle's own) takes its runs instead of
// walking the arc again when its reach lies within the band. Its rows take an element's own thin pen
// and the few pixels of the reach beyond it; a wider stroke (a multi-selection's halo) walks its own.
constexpr double kStrokeRows = 4.0;

struct BandWalk {
    bool valid = false;
    float centreX = 0, centreY = 0, radius = 0, startAngle = 0, endAngle = 0;
    double top = 0, bottom = 0;
    std::vector<POINT> positions;
    std::vector<size_t> runStarts;

    bool Of(float cx, float cy, float r, float start, float end) const {
        return valid && centreX == cx && centreY == cy && radius == r && startAngle == start && endAngle == end;
    }
};

BandWalk& LastBandWalk() {
    thread_local BandWalk walk;
    return walk;
}

// The outline of a band walk without the runs that lie wholly above or wholly below the rows (its
// first and last run kept for the closing chord). The walk between a run and the next stays off
// the band, so a run above the rows has the walk above the band on both sides of it: the chord
// that stands for them all stays above the rows, and the rows' pixels are those of the whole.
// Made for every circle filled near a strip: the room is kept from one to the next, and holds the
// outline until the next call.
const std::vector<POINT>& RunsMeetingRows(const BandWalk& walk, double top, double bottom) {
    thread_local std::vector<POINT> kept;
    kept.clear();
    kept.reserve(walk.positions.size());
    const size_t runs = walk.runStarts.size();
    for (size_t k = 0; k < runs; ++k) {
        const auto from = walk.positions.begin() + static_cast<std::ptrdiff_t>(walk.runStarts[k]);
        const auto to = k + 1 < runs ? walk.positions.begin() + static_cast<std::ptrdiff_t>(walk.runStarts[k + 1])
                                     : walk.positions.end();
        const auto [low, high] =
            std::minmax_element(from, to, [](const POINT& a, const POINT& b) { return a.y < b.y; });
        if (k == 0 || k + 1 == runs || (from != to && high->y >= top && low->y <= bottom)) {
            kept.insert(kept.end(), from, to);
        }
    }
    return kept;
}

} // namespace

void FillPolygonPoints(const POINT* points, size_t count, const RECT* limit, uint8_t fillPattern, CDC* dc,
                       CBrush* brush, uint8_t whitePage) {
    if (count < 2 || count > size_t(INT32_MAX)) {
        return;
    }
    const INT corners = static_cast<INT>(count);
    // A pattern brush puts one of its two colours on every pixel of the region, over whatever the
    // erase put there: only a brush that leaves pixels alone needs the page under it, and the one
    // region is then built for both fills.
    LOGBRUSH style{};
    const bool covers = brush && brush->GetLogBrush(&style) != 0 && style.lbStyle == BS_PATTERN;
    if (fillPattern != FillSolid && !covers) {
        CRgn region;
        if (!region.CreatePolyPolygonRgn(points, &corners, 1, ALTERNATE, limit)) {
            return;
        }
        CBrush erase;
        if (erase.CreateSolidBrush(EraseColour(whitePage))) {
            dc->FillRgn(&region, &erase);
        }
        dc->FillRgn(&region, brush);
        return;
    }
    dc->FillPolygonRgn(points, corners, ALTERNATE, limit, brush);
}

void DrawPlainSegment(float x0, float y0, float x1, float y1, CDC* dc) {
    dc->MoveTo(TruncateToInt(x0), TruncateToInt(y0));
    dc->LineTo(TruncateToInt(x1), TruncateToInt(y1));
}

void DrawStyledSegment(float x0, float y0, float x1, float y1, uint8_t style, double tenthsMmPerPixelX,
                       double tenthsMmPerPixelY, CDC* dc) {
    if (style <= 1) {
        DrawPlainSegment(x0, y0, x1, y1, dc);
        DrawPlainSegment(x1, y1, x1, y1, dc);
        return;
    }
    CList<tagPOINTF> path;
    path.AddTail({x0, y0});
    path.AddTail({x1, y1});
    StrokeStyledPath(&path, style, tenthsMmPerPixelX, tenthsMmPerPixelY, kCloseEnd, dc);
}

void DrawLeaderSegment(float x0, float y0, float x1, float y1, uint8_t style, double tenthsMmPerPixelX,
                       double tenthsMmPerPixelY, CDC* dc) {
    DrawStyledSegment(x0, y0, x1, y1, style, tenthsMmPerPixelX, tenthsMmPerPixelY, dc);
}

void DrawStyledPolyline(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX,
                        double tenthsMmPerPixelY, CDC* dc) {
    StrokeStyledPath(points, style, tenthsMmPerPixelX, tenthsMmPerPixelY, kCloseEnd, dc);
}

bool DrawPlainArcNearClip(float centreX, float centreY, float radius, float startAngle, float endAngle, CDC* dc) {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!StrokeReachOf(dc, &left, &top, &right, &bottom)) {
        return false;
    }
    std::vector<POINT> batch;
    const BandWalk& walk = LastBandWalk();
    if (walk.Of(centreX, centreY, radius, startAngle, endAngle) && walk.top <= top && walk.bottom >= bottom) {
        // Every step near the reach lies in one of the band's runs, and each of their lines is one
        // of the whole walk's.
        for (size_t k = 0; k < walk.runStarts.size(); ++k) {
            const size_t from = walk.runStarts[k];
            const size_t to = k + 1 < walk.runStarts.size() ? walk.runStarts[k + 1] : walk.positions.size();
            DrawRunNear(walk.positions.data() + from, to - from, dc, left, top, right, bottom, &batch);
        }
        return true;
    }
    ArcToPixelPositionRuns(centreX, centreY, radius, startAngle, endAngle, left, top, right, bottom,
                           [&](const std::vector<POINT>& run) {
                               DrawRunNear(run.data(), run.size(), dc, left, top, right, bottom, &batch);
                           });
    return true;
}

void DrawStyledArc(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc) {
    if (!IsDrawnStyle(style)) {
        return;
    }
    // Plain arcs, most of any drawing's curves, skip the list: their positions go to the device. A
    // solid stroke has no pattern to keep in phase, so only the runs of the arc near the clip are made
    // and drawn: an arc a million pixels round costs what shows.
    if (style <= 1 && !arcsThroughPointLists) {
        if (DrawPlainArcNearClip(centreX, centreY, radius, startAngle, endAngle, dc)) {
            return;
        }
        std::vector<POINT> positions;
        if (ArcToPixelPositions(centreX, centreY, radius, startAngle, endAngle, &positions)) {
            DrawPlainPolyline(positions, dc);
        }
        return;
    }
    if (!arcsThroughPointLists) {
        // Every pixel step of a pattern lies within the box of the walk's positions: an arc whose
        // box stays off the stroke's reach has nothing to draw.
        double left = 0, top = 0, right = 0, bottom = 0;
        RECT box{};
        // The whole circle's box, widened by the float rounding and the truncation of a point, holds
        // the walk's positions too, and costs nothing to look at.
        const double r = std::fabs(double(radius));
        const double slack =
            2.0 + (r + std::max(std::fabs(double(centreX)), std::fabs(double(centreY)))) * 1e-6;
        // An arc whose stretches are counted from their ends costs the walk of its steps near the
        // reach alone, less than its box would; the box of the positions walked holds their lines.
        const bool fromEnds = ArcPatternCountedFromEnds(centreX, centreY, radius, startAngle, endAngle);
        if (StrokeReachOf(dc, &left, &top, &right, &bottom) &&
            (centreX + r + slack < left || centreX - r - slack > right || centreY + r + slack < top ||
             centreY - r - slack > bottom ||
             (!fromEnds && ArcPositionBox(centreX, centreY, radius, startAngle, endAngle, &box) &&
              (box.right < left || box.left > right || box.bottom < top || box.top > bottom)))) {
            return;
        }
        // A pattern counts every pixel step of the walk: only the stretches near the reach are
        // walked, those away from it counted from their ends where that is sure, the rest walked
        // too; of the positions walked only the lines that can show are kept.
        const bool reach = StrokeReachOf(dc, &left, &top, &right, &bottom);
        // A recording that keeps only bounds needs the dashes near the edges of the positions' box.
        RECT positions{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min(),
                       std::numeric_limits<LONG>::min()};
        if (reach && !arcPatternsByWholeWalk && !fromEnds && (dc->KeepsOnlyBounds() || dc->LinesLeftToKeep() != SIZE_MAX) &&
            ArcPositionBox(centreX, centreY, radius, startAngle, endAngle, &positions) &&
            StrokePatternedWalkForBounds(
                [&](const RECT& inside, const PositionVisit& each, const PositionSkip& skip) {
                    return WalkArcPositionsOutside(centreX, centreY, radius, startAngle, endAngle, inside.left,
                                                   inside.top, inside.right, inside.bottom, each, skip);
                },
                positions, style, tenthsMmPerPixelX, dc)) {
            return;
        }
        StrokePatternedPositionWalk(
            [&](const PositionVisit& each, const PositionSkip& skip) {
                if (reach && (!arcPatternsByWholeWalk || fromEnds)) {
                    WalkArcPositionsNear(centreX, centreY, radius, startAngle, endAngle, left, top, right,
                                         bottom, each, skip);
                } else {
                    ArcToPixelPositionsVisit(centreX, centreY, radius, startAngle, endAngle, each);
                }
            },
            style, tenthsMmPerPixelX, kOpenEnd, dc);
        return;
    }
    CList<tagPOINTF> points;
    if (ArcToPixelPoints(centreX, centreY, radius, startAngle, endAngle, &points)) {
        StrokeStyledPath(&points, style, tenthsMmPerPixelX, tenthsMmPerPixelY, kOpenEnd, dc);
    }
}

void DrawArcsThroughPointLists(bool on) {
    arcsThroughPointLists = on;
}

void CountArcPatternsByWholeWalk(bool on) {
    arcPatternsByWholeWalk = on;
}

void FillArcRegion(float centreX, float centreY, float radius, float startAngle, float endAngle,
                   uint8_t fillPattern, CDC* dc, CBrush* brush, uint8_t whitePage) {
    CList<tagPOINTF> points;
    // The outline's points truncate to within a pixel of the circle, and a pixel is filled only
    // between them: a circle a few pixels off the clip box (as many drawn beside a strip are) fills
    // nothing there, whatever the transform maps in at the box's edge, and needs no look at its extent.
    RECT clip{};
    const bool clipped = dc->GetClipBox(&clip) != ERROR;
    if (clipped) {
        constexpr double kOff = 2.0 + 4.0;
        const double r = std::fabs(double(radius));
        if (double(centreY) + r + kOff < clip.top || double(centreY) - r - kOff > clip.bottom ||
            double(centreX) + r + kOff < clip.left || double(centreX) - r - kOff > clip.right) {
            return;
        }
    }
    // An outline wider or taller than a fill may be is refused by FillOutline whatever its points: its
    // box alone tells, without them, and often the box of its ends already does. A whole circle well
    // within the extent needs no look.
    const bool wholeCircle = startAngle == 0.0f && endAngle == static_cast<float>(2.0 * PI);
    if (wholeCircle) {
        // A whole circle's walk reaches its leftmost and rightmost points but for a pixel and the
        // float rounding: one much wider than the extent is refused without a look.
        const double r = std::fabs(double(radius));
        const double error = 2.0 + (r + std::max(std::fabs(double(centreX)), std::fabs(double(centreY)))) * 1e-6;
        if (2.0 * (r - error) > double(kMaxFillExtent) + 1.0) {
            return;
        }
    }
    if (!(wholeCircle && double(radius) * 2.0 + 8.0 < double(kMaxFillExtent))) {
        auto tooLarge = [](const RECT& box) {
            return int64_t{box.right} - box.left > kMaxFillExtent || int64_t{box.bottom} - box.top > kMaxFillExtent;
        };
        RECT ends{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, box = ends;
        if (!ArcEndsPositionBox(centreX, centreY, radius, startAngle, endAngle, &ends) || tooLarge(ends) ||
            !ArcPositionBox(centreX, centreY, radius, startAngle, endAngle, &box) || tooLarge(box)) {
            return;
        }
    }
    // Only the rows of the clip are filled, and which of their pixels are inside depends only on the
    // edges that cross them: the runs of the outline near those rows, joined by edges that stay above
    // or below them, make the same pixels. The runs keep the arc's ends, so that its closing chord is
    // the whole outline's; and their box lies within the whole one, which is within the extent.
    // The polygon takes the truncated positions of the points alone.
    if (clipped) {
        // Rows beyond the clip's only add runs that stay off it; they hold the stroke's too.
        constexpr double kWide = 1.0e30;
        BandWalk& walk = LastBandWalk();
        walk.valid = false;
        walk.positions.clear();
        walk.runStarts.clear();
        walk.top = double(clip.top) - 1.0 - kStrokeRows;
        walk.bottom = double(clip.bottom) + 1.0 + kStrokeRows;
        if (ArcToPixelPositionRunsKeepingEnds(centreX, centreY, radius, startAngle, endAngle, -kWide, walk.top,
                                              kWide, walk.bottom, &walk.positions, &walk.runStarts)) {
            walk.valid = true;
            walk.centreX = centreX;
            walk.centreY = centreY;
            walk.radius = radius;
            walk.startAngle = startAngle;
            walk.endAngle = endAngle;
            FillPolygon(RunsMeetingRows(walk, double(clip.top) - 2.0, double(clip.bottom) + 2.0), fillPattern,
                        dc, brush, whitePage);
        }
        return;
    }
    if (ArcToPixelPoints(centreX, centreY, radius, startAngle, endAngle, &points)) {
        FillOutline(points, fillPattern, dc, brush, whitePage);
    }
}

void DrawStyledEllipse(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                       uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc) {
    if (!IsDrawnStyle(style)) {
        return;
    }
    CList<tagPOINTF> points;
    if (EllipseToPoints(x0, y0, x1, y1, x2, y2, full, &points)) {
        StrokeStyledPath(&points, style, tenthsMmPerPixelX, tenthsMmPerPixelY, full ? kOpenEnd : kCloseEnd,
                         dc);
    }
}

void FillEllipseRegion(float x0, float y0, float x1, float y1, float x2, float y2, uint8_t full,
                       uint8_t fillPattern, CDC* dc, CBrush* brush, uint8_t whitePage) {
    CList<tagPOINTF> points;
    if (EllipseToPoints(x0, y0, x1, y1, x2, y2, full, &points)) {
        FillOutline(points, fillPattern, dc, brush, whitePage);
    }
}

void DrawStyledBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                      uint8_t style, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc) {
    if (!IsDrawnStyle(style)) {
        return;
    }
    CList<tagPOINTF> points;
    double left = 0, top = 0, right = 0, bottom = 0;
    if (style <= 1 && StrokeReachOf(dc, &left, &top, &right, &bottom)) {
        // A solid stroke only draws the chords near the clip: a subtree away from it stands as the
        // one chord from its start to its end, which lies away too and leaves the path where it was.
        CList<tagPOINTF> chords;
        WalkBezierPiecesNear(x0, y0, x1, y1, x2, y2, x3, y3, {left, top, right, bottom},
                             [&](const BezierPiece& piece) {
                                 if (!piece.noChord) {
                                     chords.AddTail(piece.from);
                                     chords.AddTail(piece.to);
                                 }
                                 return true;
                             });
        AppendWithoutDuplicates(chords, &points);
    } else {
        // A pattern counts the pixels of every chord before the clip: the whole subdivision is walked.
        FlattenBezier(x0, y0, x1, y1, x2, y2, x3, y3, &points);
    }
    StrokeStyledPath(&points, style, tenthsMmPerPixelX, tenthsMmPerPixelY, kCloseEnd, dc);
}

void DrawStyledSpline(const CList<tagPOINTF>* points, uint8_t style, double tenthsMmPerPixelX,
                      double tenthsMmPerPixelY, CDC* dc) {
    if (!IsDrawnStyle(style) || !points) {
        return;
    }
    SplineCurve curve(nullptr, points, points->GetCount());
    curve.Build();
    // A solid stroke has no pattern to keep in phase: only the runs of the curve near the clip are
    // emitted and drawn.
    double left = 0, top = 0, right = 0, bottom = 0;
    if (style <= 1 && StrokeReachOf(dc, &left, &top, &right, &bottom)) {
        // Each run's points go through floats, as the whole path's do.
        std::vector<POINT> rounded;
        curve.EmitPointRunsNear(left, top, right, bottom, [&](const std::vector<POINT>& run) {
            rounded.clear();
            for (const POINT& p : run) {
                rounded.push_back({TruncateToInt(static_cast<float>(p.x)), TruncateToInt(static_cast<float>(p.y))});
            }
            DrawPlainPolyline(rounded, dc, left, top, right, bottom);
        });
        return;
    }
    // A pattern counts the spline's points, and each segment knows how many it has: the pattern is
    // fitted to the whole count and laid, by index, over the runs near the clip alone. Their points
    // go through floats as the whole path's do; the box is a little wider than the reach, so that
    // the rounding of coordinates past 2^24 cannot bring a line left out into it.
    if (style <= 6 && StrokeReachOf(dc, &left, &top, &right, &bottom)) {
        const int count = curve.CountPoints();
        if (count < 2) {
            return;
        }
        auto widen = [](double v, double by) { return v + by * (2.0 + 1e-6 * std::fabs(v)); };
        std::vector<PatternRun> runs;
        curve.EmitIndexedRunsNear(widen(left, -1.0), widen(top, -1.0), widen(right, 1.0), widen(bottom, 1.0),
                                  true, [&](int64_t first, const std::vector<POINT>& run, int64_t repeats) {
                                      PatternRun& kept = runs.emplace_back();
                                      kept.first = first;
                                      kept.repeats = repeats;
                                      kept.points.reserve(run.size());
                                      for (const POINT& p : run) {
                                          kept.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
                                      }
                                  });
        StrokePatternedRuns(runs, count, style, tenthsMmPerPixelX, dc);
        return;
    }
    CArray<POINT> emitted;
    emitted.SetSize(curve.CountPoints());
    int index = 0;
    curve.EmitPoints(emitted.GetData(), &index);
    if (emitted.GetSize() < 2) {
        return;
    }
    CList<tagPOINTF> path;
    for (int i = 0; i < emitted.GetSize(); ++i) {
        path.AddTail({static_cast<float>(emitted[i].x), static_cast<float>(emitted[i].y)});
    }
    StrokeStyledPath(&path, style, tenthsMmPerPixelX, tenthsMmPerPixelY, kOpenEnd, dc, false);
}

void DrawRayCircleFigure(float centreX, float centreY, float radius1X, float radius1Y, float radius2X,
                         float radius2Y, uint8_t subtype, int32_t rayCount, uint8_t style,
                         double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc) {
    // Without rays there is no figure, circles included.
    if (rayCount < 1 || subtype > 5 || !IsDrawnStyle(style)) {
        return;
    }
    CList<tagPOINTF> segments;
    FlattenRayCircleFigure(centreX, centreY, radius1X, radius1Y, radius2X, radius2Y, subtype, rayCount,
                           &segments);
    const double outer = PointDistance(centreX, centreY, radius1X, radius1Y);
    const double inner = PointDistance(centreX, centreY, radius2X, radius2Y);
    // However large the figure, each of its strokes walks only what lies near the DC's clip box.
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        const tagPOINTF a = segments.GetNext(pos);
        if (!pos) {
            break;
        }
        const tagPOINTF b = segments.GetNext(pos);
        DrawStyledSegment(a.x, a.y, b.x, b.y, style, tenthsMmPerPixelX, tenthsMmPerPixelY, dc);
    }
    const float fullTurn = static_cast<float>(2.0 * PI);
    if (subtype == 1 || subtype == 2) {
        DrawStyledArc(centreX, centreY, static_cast<float>(outer), 0.0f, fullTurn, style, tenthsMmPerPixelX,
                      tenthsMmPerPixelY, dc);
    }
    if (subtype == 2) {
        DrawStyledArc(centreX, centreY, static_cast<float>(inner), 0.0f, fullTurn, style, tenthsMmPerPixelX,
                      tenthsMmPerPixelY, dc);
    }
}

void DrawTextLines(float anchorX, float anchorY, const char* text, int32_t count, int32_t angle, CDC* dc) {
    const float turn = TextTurnAngle(angle);
    if (text == nullptr || count <= 1) {
        return;
    }
    // A text of one line is drawn as it stands: the device clips it, and leaving lines out by the
    // clip needs a measured line height, which would cost a text of one line a tenth of its time.
    const auto length = static_cast<size_t>(count - 1);
    if (std::string_view(text, length).find("\r\n") == std::string_view::npos) {
        float x = anchorX;
        float y = anchorY;
        RotatePoint(anchorX, anchorY, turn, &x, &y);
        dc->TextOut(TruncateToInt(x), TruncateToInt(y), text, static_cast<int>(length));
        return;
    }
    // Only the lines near the clip are measured and drawn: a text of a million lines would otherwise
    // cost seconds on every paint. Every line is as high as the font's cell, whatever its characters.
    RECT clip{};
    const bool clipped = dc->GetClipBox(&clip) != ERROR;
    const int32_t lineHeight = dc->GetTextExtent(" ", 1).cy;
    const TextLineRange shown = TextLinesMeeting(clipped ? &clip : nullptr, anchorX, anchorY, turn, lineHeight);
    double top = anchorY;
    int64_t index = 0;
    ForEachTextLine(text, count, [&](const char* bytes, int length, bool) {
        if (index++ < shown.first) {
            top += lineHeight;
            return true;
        }
        const CSize extent = dc->GetTextExtent(bytes, length);
        float x = anchorX;
        float y = static_cast<float>(top);
        RotatePoint(anchorX, anchorY, turn, &x, &y);
        dc->TextOut(TruncateToInt(x), TruncateToInt(y), bytes, length);
        top += extent.cy;
        return index <= shown.last;
    });
}
