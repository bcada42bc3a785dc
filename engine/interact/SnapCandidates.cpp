#include "engine/interact/SnapCandidates.h"

#include "engine/interact/Snap.h"
#include "engine/interact/SnapIndex.h"
#include "engine/interact/SnapShortcuts.h"
#include "engine/render/CurveFlattening.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/RecordScaling.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Inside a selected element its key points and outlines this near still win over the inside.
constexpr uint32_t kSelectedInsideTolerance = 3;
// The radius handle of a rectangle lies this far right of its first corner's arc middle.
constexpr float kRadiusHandleOffset = 20.0f;
// Numbered-point labels start this many screen pixels right of the point.
constexpr float kNumberLabelOffset = 4.0f;

class RecordCandidates {
public:
    RecordCandidates(const CandidateContext& context, const SnapRecord& record)
        : c_(context), record_(record), position_(record.position), kind_(record.kind),
          length_(record.length) {
        std::memcpy(fixed_, record.fixed, FixedRecordSize(record.kind));
        if (record.scale != 1.0f) {
            ScaleFixedPart(fixed_, record.kind, record.scale, record.scale, true);
        }
    }

    CandidateOutcome Run();

private:
    float* At(size_t offset) { return reinterpret_cast<float*>(fixed_ + offset); }
    template <class T> T Field(size_t offset) const {
        T value;
        std::memcpy(&value, fixed_ + offset, sizeof(T));
        return value;
    }

    bool Single(float* p) {
        return SnapTestPoint(p, c_.ix, c_.iy, c_.ts, &position_, kind_, length_, c_.alignGuides);
    }
    bool Two(size_t a, size_t b) {
        return SnapTestTwoPoints(At(a), At(b), c_.ix, c_.iy, c_.ts, &position_, kind_, length_,
                                 c_.alignGuides);
    }
    bool Three(size_t a, size_t b, size_t d) {
        return SnapTestThreePoints(At(a), At(b), At(d), c_.ix, c_.iy, c_.ts, &position_, kind_, length_,
                                   c_.alignGuides);
    }
    bool Four(size_t a, size_t b, size_t d, size_t e) {
        return SnapTestFourPoints(At(a), At(b), At(d), At(e), c_.ix, c_.iy, c_.ts, &position_, kind_, length_,
                                  c_.alignGuides);
    }
    bool Segment(float* a, float* b) {
        return SnapTestOnSegment(a, b, c_.ix, c_.iy, c_.ts, &position_, kind_, length_);
    }
    // Segments between consecutive points; true at the first exact hit.
    bool Polyline(std::vector<tagPOINTF>& points) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (Segment(&points[i].x, &points[i + 1].x)) {
                return true;
            }
        }
        return false;
    }

    // Kind 8 at the cursor: final over all elements; over the selected ones the pass goes on with a
    // smaller tolerance.
    CandidateOutcome TakeInside() {
        ToolState* ts = c_.ts;
        ts->snapKind = SnapInside;
        ts->snapPoint = {static_cast<float>(c_.ix), static_cast<float>(c_.iy)};
        ts->snapElementKind = kind_;
        ts->snapRecordPos = position_;
        ts->snapRecordLength = length_;
        if (!c_.selectedOnly) {
            return CandidateOutcome::Final;
        }
        if (ts->snapTolerance > kSelectedInsideTolerance) {
            ts->snapTolerance = kSelectedInsideTolerance;
        }
        return CandidateOutcome::Continue;
    }
    CandidateOutcome Inside(const std::vector<tagPOINTF>& shape) {
        return SnapTestInside(shape, c_.ix, c_.iy) ? TakeInside() : CandidateOutcome::Continue;
    }
    bool Filled(size_t fillOffset) const { return Field<uint8_t>(fillOffset) != FillNone; }

    bool ReadPoints(std::vector<tagPOINTF>* points) {
        points->resize(record_.variableCount);
        return points->empty() || c_.source->ReadPoints(record_, points->data(), record_.variableCount);
    }
    bool ReadText(std::string* text) {
        text->resize(record_.variableCount);
        return text->empty() || c_.source->ReadBytes(record_, text->data(), record_.variableCount);
    }
    bool InText(const char* text, uint32_t length, uint8_t flip, float x, float y, size_t fontOffset) {
        if (length == 0) {
            return false;
        }
        FontBlock font = Field<FontBlock>(fontOffset);
        POINT cursor{c_.ix, c_.iy};
        return HitTestText(&cursor, text, length, flip, x, y, &font, c_.zoom, c_.tenthsMmPerPixelY, c_.dc);
    }
    // A label field ends at its first zero byte or at the field's end; "$" stands for the displayed
    // number with the record's decimals.
    // Before a label is formatted: whether even its longest form lies out of reach ("$" becomes at
    // most a dozen characters; sixteen are counted).
    bool LabelOutOfReach(size_t offset, size_t size, bool withNumber, uint8_t flip, float x, float y,
                         size_t fontOffset) const {
        const char* field = reinterpret_cast<const char*>(fixed_ + offset);
        return TextBlockOutOfReach(POINT{c_.ix, c_.iy}, field, strnlen(field, size), withNumber ? 16 : 1,
                                   flip, x, y, Field<FontBlock>(fontOffset), c_.zoom, c_.tenthsMmPerPixelY,
                                   c_.dc);
    }
    std::string Label(size_t offset, size_t size, bool withNumber, uint32_t number, uint8_t decimals) const {
        const char* field = reinterpret_cast<const char*>(fixed_ + offset);
        CString text(field, static_cast<int>(strnlen(field, size)));
        if (withNumber && text.Find('$') >= 0) {
            CString formatted;
            FormatFixedPoint(number, decimals, &formatted);
            text.Replace("$", formatted);
        }
        return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
    }

    CandidateOutcome Line();
    CandidateOutcome Freehand();
    CandidateOutcome Circle();
    CandidateOutcome Arc();
    CandidateOutcome Ellipse(uint8_t full);
    CandidateOutcome Rectangle();
    CandidateOutcome Bezier();
    CandidateOutcome Spline();
    CandidateOutcome Text();
    CandidateOutcome Fill();
    CandidateOutcome Annotation();
    CandidateOutcome Dimension();
    CandidateOutcome NumberedPoint();
    CandidateOutcome Corners(size_t first);
    CandidateOutcome RayFigure();

    const CandidateContext& c_;
    const SnapRecord& record_;
    uint64_t position_;
    uint32_t kind_;
    uint32_t length_;
    // Only the kind's own FixedRecordSize bytes are copied in and read: no need to clear the rest.
    alignas(8) BYTE fixed_[LargestFixedRecordSize];
};

constexpr CandidateOutcome FinalIf(bool hit) {
    return hit ? CandidateOutcome::Final : CandidateOutcome::Continue;
}

CandidateOutcome RecordCandidates::Line() {
    if (Two(offsetof(LineRecord, from), offsetof(LineRecord, to))) {
        return CandidateOutcome::Final;
    }
    return FinalIf(Segment(At(offsetof(LineRecord, from)), At(offsetof(LineRecord, to))));
}

CandidateOutcome RecordCandidates::Freehand() {
    std::vector<tagPOINTF>& points = *c_.points;
    if (!ReadPoints(&points)) {
        return CandidateOutcome::Damaged;
    }
    if (points.empty()) {
        return CandidateOutcome::Continue;
    }
    if (SnapTestTwoPoints(&points.front().x, &points.back().x, c_.ix, c_.iy, c_.ts, &position_, kind_,
                          length_, c_.alignGuides)) {
        return CandidateOutcome::Final;
    }
    return FinalIf(Polyline(points));
}

namespace {

// The polygon of a full circle as FlattenArc makes it, cut down to what decides whether the pixel
// centres of one row lie inside it: the odd-even fill counts the edges that cross the row, and only
// edges with an end near the row can. The steps near the row are made exactly as the flattening
// makes them; between two such runs the flattening stays on one side of the row, and so does the
// one edge that stands in for it. A circle a million pixels across costs a few dozen points.
std::vector<tagPOINTF> CirclePolygonAboutRow(tagPOINTF centre, float radius, int32_t row) {
    std::vector<tagPOINTF> polygon;
    const double start = 0.0;
    const double sweep = double(static_cast<float>(2.0 * PI)) - start;
    const double circumference = 2.0 * PI * radius;
    if (!(circumference > 0.0)) {
        return polygon;
    }
    const double step = ArcStepLength(radius) / circumference;
    const int steps = std::min(TruncateToInt(sweep / step), kMaxPrimitivePoints / 2 - 1) + 1;
    // A point farther than this from the row in y stays on its side once truncated.
    constexpr double kBand = 4.0;
    const double middle = double(row) + 0.5;
    const double low = std::clamp((double(centre.y) - middle - kBand) / radius, -1.0, 1.0);
    const double high = std::clamp((double(centre.y) - middle + kBand) / radius, -1.0, 1.0);
    std::vector<std::pair<int, int>> ranges;
    auto addAngles = [&](double from, double to) {
        for (int turn = -1; turn <= 1; ++turn) {
            const double a = from + turn * 2.0 * PI - start, b = to + turn * 2.0 * PI - start;
            if (b < -step || a > sweep + step) {
                continue;
            }
            ranges.emplace_back(ArcStepNear(a, step, steps, -2), ArcStepNear(b, step, steps, 2));
        }
    };
    const double first = std::asin(low), second = std::asin(high);
    addAngles(first, second);
    addAngles(PI - second, PI - first);
    // The path is closed: a run through its start goes on through its end.
    for (const auto& r : std::vector<std::pair<int, int>>(ranges)) {
        if (r.first == 0) {
            ranges.emplace_back(steps - 1, steps - 1);
        }
        if (r.second == steps - 1) {
            ranges.emplace_back(0, 0);
        }
    }
    std::sort(ranges.begin(), ranges.end());
    auto pointAt = [&](double angle) {
        const float a = static_cast<float>(angle);
        return tagPOINTF{static_cast<float>(centre.x + double(radius) * std::cos(a)),
                         static_cast<float>(centre.y - double(radius) * std::sin(a))};
    };
    int next = 0;
    for (auto [from, to] : ranges) {
        for (int i = std::max(from, next); i <= to; ++i) {
            const double angle = start + i * step;
            const double length = i == steps - 1 ? sweep - i * step : step;
            polygon.push_back(pointAt(angle));
            polygon.push_back(pointAt(angle + length));
        }
        next = std::max(next, to + 1);
    }
    return polygon;
}

} // namespace

// True when every point of the walk of the arc lies farther than `reach` from the cursor in x or in
// y, however its float rounding falls; false for an arc that the walk draws nothing of.
bool OutsideArcWalk(float cx, float cy, float radius, float start, float end, double reach, int32_t ix,
                    int32_t iy) {
    ArcSteps grid;
    if (!grid.Make(cx, cy, radius, start, end)) {
        return false;
    }
    double box[4];
    ArcWalkBox(cx, cy, radius, grid, box);
    const double margin = reach + ArcPointError(cx, cy, radius, grid) + 1.0;
    return ix < box[0] - margin || ix > box[2] + margin || iy < box[1] - margin || iy > box[3] + margin;
}

CandidateOutcome RecordCandidates::Circle() {
    const size_t centre = offsetof(CircleRecord, centre);
    const size_t rim = offsetof(CircleRecord, rim);
    if (Two(centre, rim)) {
        return CandidateOutcome::Final;
    }
    const tagPOINTF c = Field<tagPOINTF>(centre);
    const tagPOINTF r = Field<tagPOINTF>(rim);
    const float radius = PointDistance(c.x, c.y, r.x, r.y);
    const auto fullTurn = static_cast<float>(2.0 * PI);
    if (SnapTestArc(c.x, c.y, radius, 0.0f, fullTurn, c_.ix, c_.iy, c_.ts, &position_, kind_, length_)) {
        return CandidateOutcome::Final;
    }
    if (!Filled(offsetof(CircleRecord, fill))) {
        return CandidateOutcome::Continue;
    }
    // No point of the polygon lies farther from the centre than the radius and a pixel of truncation,
    // and no edge nearer than a chord's dip below it (at most a step) and that pixel: the polygon winds
    // once about every pixel centre within that, which the odd-even fill takes as inside.
    const double dx = double(c_.ix) - c.x, dy = double(c_.iy) - c.y, within = double(radius) + 2.0;
    const double surely = double(radius) - ArcStepLength(radius) - 3.0;
    if (ShortcutBoundsHold({c.x, c.y, radius})) {
        const double d2 = dx * dx + dy * dy;
        if (!(d2 <= within * within)) {
            NoteSnapBox(c.x - within, c.y - within, c.x + within, c.y + within);
            return CandidateOutcome::Continue;
        }
        if (surely > 0.0 && d2 < surely * surely) {
            return TakeInside();
        }
    }
    std::vector<tagPOINTF> shape;
    if (ShortcutBoundsHold({c.x, c.y, radius})) {
        shape = CirclePolygonAboutRow(c, radius, c_.iy);
    } else if (MarkedUnboundedForHarvest()) {
        return CandidateOutcome::Continue;
    } else if (SnapShortcutsOn() && OutsideArcWalk(c.x, c.y, radius, 0.0f, fullTurn, 2.0, c_.ix, c_.iy)) {
        // The polygon lies within the box of its points, which can be far smaller than the circle:
        // the walk of a huge one stops at its cap of steps.
        return CandidateOutcome::Continue;
    } else {
        CList<tagPOINTF> list;
        FlattenArc(c.x, c.y, radius, 0.0f, fullTurn, &list);
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            shape.push_back(list.GetNext(pos));
        }
    }
    return Inside(shape);
}

CandidateOutcome RecordCandidates::Arc() {
    if (Three(32, 40, 48)) {
        return CandidateOutcome::Final;
    }
    const auto record = Field<ThreePointRecord>(0);
    const tagPOINTF* p = record.points;
    float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
    if (!ArcFromThreePoints(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, &cx, &cy, &radius, &start,
                            &end)) {
        return CandidateOutcome::Continue;
    }
    return FinalIf(SnapTestArc(cx, cy, radius, start, end, c_.ix, c_.iy, c_.ts, &position_, kind_, length_));
}

CandidateOutcome RecordCandidates::Ellipse(uint8_t full) {
    if (Three(32, 40, 48)) {
        return CandidateOutcome::Final;
    }
    const auto record = Field<ThreePointRecord>(0);
    const tagPOINTF* p = record.points;
    if (SnapTestEllipse(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, full, c_.ix, c_.iy, c_.ts, &position_,
                        kind_, length_)) {
        return CandidateOutcome::Final;
    }
    if (!full || !Filled(offsetof(ThreePointRecord, fill))) {
        return CandidateOutcome::Continue;
    }
    // Every point of the ellipse lies within the longer semi-axis of its centre.
    const double mx = p[0].x + (double(p[1].x) - p[0].x) * 0.5;
    const double my = p[0].y + (double(p[1].y) - p[0].y) * 0.5;
    const double reach =
        std::max(BoundLength(p[1].x - mx, p[1].y - my), BoundLength(p[2].x - mx, p[2].y - my));
    if (ShortcutBoundsHold({mx, my, reach}) && !(BoundLength(c_.ix - mx, c_.iy - my) <= reach + 2.0)) {
        NoteSnapBox(mx - reach - 2.0, my - reach - 2.0, mx + reach + 2.0, my + reach + 2.0);
        return CandidateOutcome::Continue;
    }
    CList<tagPOINTF> list;
    FlattenEllipse(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, 1, &list);
    std::vector<tagPOINTF> shape;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        shape.push_back(list.GetNext(pos));
    }
    return Inside(shape);
}

CandidateOutcome RecordCandidates::Rectangle() {
    const auto record = Field<RectangleRecord>(0);
    const size_t corner = offsetof(RectangleRecord, corners);
    if (Four(corner, corner + 8, corner + 16, corner + 24)) {
        return CandidateOutcome::Final;
    }
    // The outline, rounded corners included, and the inside stay within the box of the corners.
    const tagPOINTF* q = record.corners;
    const double reach = (c_.ts->snapTolerance == 0 ? 1.0 : double(c_.ts->snapTolerance)) + 4.0;
    const bool outOfReach =
        ShortcutBoundsHold({q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y}) &&
        (c_.ix <= std::min({q[0].x, q[1].x, q[2].x, q[3].x}) - reach ||
         c_.ix >= std::max({q[0].x, q[1].x, q[2].x, q[3].x}) + reach ||
         c_.iy <= std::min({q[0].y, q[1].y, q[2].y, q[3].y}) - reach ||
         c_.iy >= std::max({q[0].y, q[1].y, q[2].y, q[3].y}) + reach);
    const bool selected = record.start.header.state == StateSelected;
    // The radius handles of a selected rectangle lie outside that box.
    if (outOfReach && !selected) {
        return CandidateOutcome::Continue;
    }
    CornerRounding rounding[4];
    uint8_t results[4];
    RoundRectangleCorners(record.corners, record.radii, rounding, results);

    if (selected) {
        // A corner that cannot be rounded has no radius handle but keeps its number.
        for (int i = 0; i < 4; ++i) {
            if (results[i] == 2) {
                c_.ts->candidateCount[0] += 1;
                continue;
            }
            if (Single(&rounding[i].arcMiddle.x)) {
                return CandidateOutcome::Final;
            }
        }
        tagPOINTF handle = results[0] == 0 ? rounding[0].arcMiddle : record.corners[0];
        handle.x += kRadiusHandleOffset;
        if (Single(&handle.x)) {
            return CandidateOutcome::Final;
        }
        for (int i = 0; i < 4; ++i) {
            if (results[i] == 1 &&
                SnapTestCentre(&rounding[i].centre.x, c_.ix, c_.iy, c_.ts, &position_, kind_, length_)) {
                return CandidateOutcome::Final;
            }
        }
    }

    if (outOfReach) {
        return CandidateOutcome::Continue;
    }
    // Beyond the bounds the shortcuts hold for, a corner's arc whose points all lie out of reach
    // stands as its first and last positions, the chord between them left untested: its segments
    // could take nothing, and the loop of the arc and the chord lies in a box away from the cursor,
    // so it changes no crossing count of the inside test.
    const bool standIns = SnapShortcutsOn() && !ShortcutBoundsHold({q[0].x, q[0].y, q[1].x, q[1].y, q[2].x,
                                                                    q[2].y, q[3].x, q[3].y});
    if (standIns && MarkedUnboundedForHarvest()) {
        return CandidateOutcome::Continue;
    }
    std::vector<tagPOINTF> outline;
    std::vector<size_t> untested; // segments (outline[k], outline[k + 1]) that stand in for an arc
    for (int i = 0; i < 4; ++i) {
        const CornerRounding& r = rounding[i];
        float cx = 0, cy = 0, radius = 0, start = 0, end = 0;
        if (results[i] == 1 &&
            ArcFromThreePoints(r.firstTangent.x, r.firstTangent.y, r.arcMiddle.x, r.arcMiddle.y,
                               r.secondTangent.x, r.secondTangent.y, &cx, &cy, &radius, &start, &end)) {
            ArcSteps grid;
            if (SnapShortcutsOn() && ShortcutBoundsHold({cx, cy, radius})) {
                // Only the steps about the band of rows within reach of the cursor: the others could
                // take nothing, and between two runs the arc stays on one side of the band, as the
                // chord that stands in for it does, so no crossing of the cursor's row is lost.
                const double band = reach + 4.0;
                bool firstRun = true;
                ArcToPixelPointRuns(cx, cy, radius, start, end, double(cx) - radius - 16.0, c_.iy - band,
                                    double(cx) + radius + 16.0, c_.iy + band, true,
                                    [&](const CList<tagPOINTF>& run) {
                                        if (!firstRun) {
                                            untested.push_back(outline.size() - 1);
                                        }
                                        firstRun = false;
                                        for (POSITION pos = run.GetHeadPosition(); pos;) {
                                            outline.push_back(run.GetNext(pos));
                                        }
                                    });
            } else if (standIns && grid.Make(cx, cy, radius, start, end) &&
                       OutsideArcWalk(cx, cy, radius, start, end, reach, c_.ix, c_.iy)) {
                auto pointAt = [&](double angle) {
                    const float a = static_cast<float>(angle);
                    return tagPOINTF{static_cast<float>(cx + double(radius) * std::cos(a)),
                                     static_cast<float>(cy - double(radius) * std::sin(a))};
                };
                // The last point the flattening keeps truncates as the arc's end does, whose angle
                // is summed as the walk sums it.
                const double lastFrom = grid.start + (grid.steps - 1) * grid.step;
                outline.push_back(pointAt(grid.start));
                untested.push_back(outline.size() - 1);
                outline.push_back(pointAt(lastFrom + (grid.sweep - (grid.steps - 1) * grid.step)));
            } else {
                CList<tagPOINTF> arc;
                FlattenArc(cx, cy, radius, start, end, &arc);
                for (POSITION pos = arc.GetHeadPosition(); pos;) {
                    outline.push_back(arc.GetNext(pos));
                }
            }
        }
        outline.push_back(r.firstTangent);
        outline.push_back(rounding[(i + 1) % 4].secondTangent);
    }
    for (size_t k = 0, next = 0; k + 1 < outline.size(); ++k) {
        if (next < untested.size() && untested[next] == k) {
            ++next;
            continue;
        }
        if (Segment(&outline[k].x, &outline[k + 1].x)) {
            return CandidateOutcome::Final;
        }
    }
    if (!Filled(offsetof(RectangleRecord, fill))) {
        return CandidateOutcome::Continue;
    }
    return Inside(outline);
}

CandidateOutcome RecordCandidates::Bezier() {
    if (Four(32, 40, 48, 56)) {
        return CandidateOutcome::Final;
    }
    const auto record = Field<BezierRecord>(0);
    const tagPOINTF* p = record.points;
    return FinalIf(SnapTestBezier(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, c_.ix,
                                  c_.iy, c_.ts, &position_, kind_, length_));
}

CandidateOutcome RecordCandidates::Spline() {
    std::vector<tagPOINTF>& points = *c_.points;
    if (!ReadPoints(&points)) {
        return CandidateOutcome::Damaged;
    }
    for (tagPOINTF& p : points) {
        if (Single(&p.x)) {
            return CandidateOutcome::Final;
        }
    }
    if (SplineOutOfReach(points, c_.ix, c_.iy, c_.ts)) {
        return CandidateOutcome::Continue;
    }
    CList<tagPOINTF> list;
    for (const tagPOINTF& p : points) {
        list.AddTail(p);
    }
    return FinalIf(SnapTestSpline(&list, c_.ix, c_.iy, c_.ts, &position_, kind_, length_));
}

CandidateOutcome RecordCandidates::Text() {
    if (Single(At(offsetof(TextRecord, anchor)))) {
        return CandidateOutcome::Final;
    }
    const auto record = Field<TextRecord>(0);
    if (record.textLength == 0) {
        return CandidateOutcome::Continue;
    }
    std::string text;
    if (!ReadText(&text)) {
        return CandidateOutcome::Damaged;
    }
    if (InText(text.c_str(), record.textLength, record.flip, record.anchor.x, record.anchor.y,
               offsetof(TextRecord, font))) {
        return TakeInside();
    }
    return CandidateOutcome::Continue;
}

CandidateOutcome RecordCandidates::Fill() {
    std::vector<tagPOINTF>& points = *c_.points;
    if (!ReadPoints(&points)) {
        return CandidateOutcome::Damaged;
    }
    if (!Filled(offsetof(FillRecord, fill))) {
        return CandidateOutcome::Continue;
    }
    // Contours combine by exclusive or, so a cursor in a hole is outside; no contour reaches past the
    // box of all the points.
    std::vector<POINT> contour;
    bool any = false;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    for (const tagPOINTF& p : points) {
        if (IsFillContourBreak(p)) {
            continue;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return CandidateOutcome::Continue;
        }
        const int32_t x = TruncateToInt(p.x), y = TruncateToInt(p.y);
        NoteSnapGeometry(static_cast<float>(x), static_cast<float>(y));
        left = any ? std::min(left, x) : x;
        right = any ? std::max(right, x) : x;
        top = any ? std::min(top, y) : y;
        bottom = any ? std::max(bottom, y) : y;
        any = true;
    }
    if (!any || (SnapShortcutsOn() && (c_.ix < left || c_.ix > right || c_.iy < top || c_.iy > bottom))) {
        return CandidateOutcome::Continue;
    }
    // Each contour's region only over the cursor's pixel, which is all the test asks of it.
    const RECT pixel{c_.ix, c_.iy, TruncateToIntOffset(c_.ix, 1), TruncateToIntOffset(c_.iy, 1)};
    CRgn combined;
    bool first = true;
    for (const tagPOINTF& p : points) {
        if (!IsFillContourBreak(p)) {
            contour.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
            continue;
        }
        CRgn piece;
        const INT count = static_cast<INT>(contour.size());
        if (count >= 2 && piece.CreatePolyPolygonRgn(contour.data(), &count, 1, ALTERNATE,
                                                     SnapShortcutsOn() ? &pixel : nullptr)) {
            if (first) {
                combined.CreateRectRgn(0, 0, 0, 0);
                combined.CopyRgn(&piece);
                first = false;
            } else {
                combined.CombineRgn(&combined, &piece, RGN_XOR);
            }
        }
        contour.clear();
    }
    if (first || !combined.PtInRegion(c_.ix, c_.iy)) {
        return CandidateOutcome::Continue;
    }
    return TakeInside();
}

CandidateOutcome RecordCandidates::Annotation() {
    if (Single(At(offsetof(AnnotationRecord, labelAnchor)))) {
        return CandidateOutcome::Final;
    }
    std::vector<tagPOINTF>& leader = *c_.points;
    if (!ReadPoints(&leader)) {
        return CandidateOutcome::Damaged;
    }
    bool exact = false;
    for (tagPOINTF& p : leader) {
        if (Single(&p.x)) {
            exact = true;
            break;
        }
    }
    if (!exact) {
        exact = Polyline(leader);
    }
    // The label lies over the leader's end: a hit inside it wins even over a hit on the leader.
    const auto record = Field<AnnotationRecord>(0);
    if (LabelOutOfReach(offsetof(AnnotationRecord, label), sizeof(record.label), true, record.flip,
                        record.labelAnchor.x, record.labelAnchor.y, offsetof(AnnotationRecord, font))) {
        return FinalIf(exact);
    }
    const std::string label = Label(offsetof(AnnotationRecord, label), sizeof(record.label), true,
                                    record.displayNumber, record.decimals);
    if (InText(label.c_str(), static_cast<uint32_t>(label.size()), record.flip, record.labelAnchor.x,
               record.labelAnchor.y, offsetof(AnnotationRecord, font))) {
        const CandidateOutcome inside = TakeInside();
        return exact ? CandidateOutcome::Final : inside;
    }
    return FinalIf(exact);
}

CandidateOutcome RecordCandidates::Dimension() {
    if (Single(At(offsetof(DimensionRecord, labelAnchor)))) {
        return CandidateOutcome::Final;
    }
    const size_t p = offsetof(DimensionRecord, points);
    if (Four(p, p + 16, p + 32, p + 40)) {
        return CandidateOutcome::Final;
    }
    // All three are tried: a later exact hit replaces the point of an earlier one.
    bool exact = Segment(At(p), At(p + 8));
    exact = Segment(At(p + 16), At(p + 24)) || exact;
    exact = Segment(At(p + 32), At(p + 40)) || exact;
    const auto record = Field<DimensionRecord>(0);
    const std::string label = Label(offsetof(DimensionRecord, label), sizeof(record.label), false, 0, 0);
    if (InText(label.c_str(), static_cast<uint32_t>(label.size()), record.flip, record.labelAnchor.x,
               record.labelAnchor.y, offsetof(DimensionRecord, font))) {
        const CandidateOutcome inside = TakeInside();
        return exact ? CandidateOutcome::Final : inside;
    }
    return FinalIf(exact);
}

CandidateOutcome RecordCandidates::NumberedPoint() {
    if (Single(At(offsetof(NumberedPointRecord, point)))) {
        return CandidateOutcome::Final;
    }
    const auto record = Field<NumberedPointRecord>(0);
    const float labelX = static_cast<float>(double(record.point.x) + kNumberLabelOffset);
    if (LabelOutOfReach(offsetof(NumberedPointRecord, label), sizeof(record.label), true, record.flip, labelX,
                        record.point.y, offsetof(NumberedPointRecord, font))) {
        return CandidateOutcome::Continue;
    }
    const std::string label = Label(offsetof(NumberedPointRecord, label), sizeof(record.label), true,
                                    record.displayNumber, record.decimals);
    if (InText(label.c_str(), static_cast<uint32_t>(label.size()), record.flip,
               static_cast<float>(double(record.point.x) + kNumberLabelOffset), record.point.y,
               offsetof(NumberedPointRecord, font))) {
        return TakeInside();
    }
    return CandidateOutcome::Continue;
}

// Pictures and part figures: their four corners, and always their inside.
CandidateOutcome RecordCandidates::Corners(size_t first) {
    if (Four(first, first + 8, first + 16, first + 24)) {
        return CandidateOutcome::Final;
    }
    // The inside test's own box of the truncated corners, taken before any list is made.
    const auto record = Field<std::array<tagPOINTF, 4>>(first);
    if (SnapShortcutsOn() && std::all_of(record.begin(), record.end(), [](const tagPOINTF& p) {
            return std::isfinite(p.x) && std::isfinite(p.y);
        })) {
        int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
        for (const tagPOINTF& p : record) {
            left = std::min(left, TruncateToInt(p.x));
            right = std::max(right, TruncateToInt(p.x));
            top = std::min(top, TruncateToInt(p.y));
            bottom = std::max(bottom, TruncateToInt(p.y));
        }
        if (c_.ix < left || c_.ix > right || c_.iy < top || c_.iy > bottom) {
            return CandidateOutcome::Continue;
        }
    }
    std::vector<tagPOINTF> shape(record.begin(), record.end());
    return Inside(shape);
}

CandidateOutcome RecordCandidates::RayFigure() {
    const auto record = Field<RayFigureRecord>(0);
    const bool twoRadii =
        record.subtype == RaysBetweenCircles || record.subtype == StarPolygon || record.subtype == SawTeeth;
    const size_t centre = offsetof(RayFigureRecord, centre);
    if (twoRadii ? Three(centre, centre + 8, centre + 16) : Two(centre, centre + 8)) {
        return CandidateOutcome::Final;
    }
    return FinalIf(SnapTestRayCircleFigure(
        record.centre.x, record.centre.y, record.radius1.x, record.radius1.y, record.radius2.x,
        record.radius2.y, record.subtype, record.rayCount, c_.ix, c_.iy, c_.ts, &position_, kind_, length_));
}

CandidateOutcome RecordCandidates::Run() {
    switch (kind_) {
    case ElementLine:
        return Line();
    case ElementFreehand:
        return Freehand();
    case ElementCircle:
        return Circle();
    case ElementArc:
        return Arc();
    case ElementEllipse:
        return Ellipse(1);
    case ElementHalfEllipse:
        return Ellipse(0);
    case ElementRectangle:
        return Rectangle();
    case ElementBezier:
        return Bezier();
    case ElementSpline:
        return Spline();
    case ElementText:
        return Text();
    case ElementFill:
        return Fill();
    case ElementAnnotation:
        return Annotation();
    case ElementDimension:
        return Dimension();
    case ElementPoint:
        return FinalIf(Single(At(offsetof(PointRecord, point))));
    case ElementNumberedPoint:
        return NumberedPoint();
    case ElementPicture:
        return Corners(offsetof(PictureRecord, corners));
    case ElementRayFigure:
        return RayFigure();
    case ElementPartFigure:
        return Corners(offsetof(PartFigureRecord, corners));
    default:
        return CandidateOutcome::Damaged;
    }
}

} // namespace

CandidateOutcome TestCandidates(const CandidateContext& context, const SnapRecord& record) {
    try {
        return RecordCandidates(context, record).Run();
    } catch (const CFileException&) {
        return CandidateOutcome::Damaged;
    }
}
