/*
 * Reflects or rotates points about an axis or centre measured from those same points. Range
 * gathers the extremes, FlipTurn derives an axis, or a centre and angle, from them, and its Apply
 * moves one point. The stream and dimension functions take that path, while FlipRotatePoints and
 * FlipPointList work out their own axis for points in memory. Measuring must be finished before
 * the first point moves, since a moved point would shift the axis for the rest.
 */
#include "engine/edit/PointFlips.h"

#include "engine/edit/TransformPoints.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Files.h"

#include <algorithm>
#include <array>

namespace {

bool IsFlip(uint8_t code) {
    return code == TransformFlipHorizontal || code == TransformFlipVertical;
}

// A code other than the horizontal flip yields y, so callers check IsFlip first. The reference
// lets them write the coordinate in place.
float& FlippedCoordinate(uint8_t code, tagPOINTF& p) {
    return code == TransformFlipHorizontal ? p.x : p.y;
}

// Equals 2 * middle - v, worked in double and rounded to float at the end: 2 about 5 gives 8.
float Reflect(float v, float middle) {
    return static_cast<float>(double(middle) - (double(v) - double(middle)));
}

// The smallest and largest coordinates of the points measured so far.
struct Range {
    bool empty = true;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;

    void Add(tagPOINTF p) {
        // The first point sets all four bounds. Starting from the zeros would pull the origin into
        // the box: x values 10 and 20 would then have the middle 10 instead of 15.
        if (empty) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            empty = false;
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Added in double, so that two large floats cannot overflow the sum.
    float Middle(float lo, float hi) const { return static_cast<float>((double(hi) + double(lo)) / 2.0); }
    // The middle of the flipped coordinate.
    float Axis(uint8_t code) const {
        return code == TransformFlipHorizontal ? Middle(minX, maxX) : Middle(minY, maxY);
    }
    tagPOINTF Centre() const { return {Middle(minX, maxX), Middle(minY, maxY)}; }
};

// The axis of a flip or the centre of a turn, and how it moves one point.
struct FlipTurn {
    uint8_t code = 0;
    float axis = 0;
    tagPOINTF centre{};
    float angle = 0;

    static FlipTurn About(uint8_t code, const Range& range) {
        FlipTurn f;
        f.code = code;
        if (IsFlip(code)) {
            f.axis = range.Axis(code);
        } else {
            f.centre = range.Centre();
            f.angle = TurnAngle(code);
        }
        return f;
    }
    void Apply(tagPOINTF* p) const {
        if (IsFlip(code)) {
            float& v = FlippedCoordinate(code, *p);
            v = Reflect(v, axis);
        } else {
            RotatePoints(centre.x, centre.y, angle, p, nullptr, nullptr, nullptr);
        }
    }
};

bool ReadPoint(CFile* file, tagPOINTF* p) {
    return file->Read(p, sizeof(tagPOINTF)) == sizeof(tagPOINTF);
}

// Measures the points of the source and copies them moved into the emptied target. Answers the
// flip or turn used, or nothing when the source held no point.
bool FlipTurnStream(bool skipBreaks, uint8_t code, CFile* source, CFile* target, FlipTurn* used) {
    source->SeekToBegin();
    target->SetLength(0);
    target->SeekToBegin();
    Range range;
    tagPOINTF p;
    // This pass just measures; the points are moved in a second one. An incomplete point at the
    // end of the source stops both loops and is not copied.
    while (ReadPoint(source, &p)) {
        if (!(skipBreaks && IsFillContourBreak(p))) {
            range.Add(p);
        }
    }
    // Eight bytes mean at least one whole point. A source of nothing but skipped breaks also
    // counts; its range stays empty, but the resulting axis or centre is applied to no point of
    // the stream.
    const bool any = source->GetLength() >= sizeof(tagPOINTF);
    if (any) {
        const FlipTurn f = FlipTurn::About(code, range);
        source->SeekToBegin();
        while (ReadPoint(source, &p)) {
            if (!(skipBreaks && IsFillContourBreak(p))) {
                f.Apply(&p);
            }
            target->Write(&p, sizeof(p));
        }
        *used = f;
    }
    source->SeekToBegin();
    target->SeekToBegin();
    return any;
}

} // namespace

float TurnAngle(uint8_t code) {
    switch (code) {
    case TransformTurn45:
        return static_cast<float>(-PI / 180.0 * 45.0);
    case TransformTurn90:
        return static_cast<float>(-PI / 180.0 * 90.0);
    case TransformTurn180:
        return static_cast<float>(-PI / 180.0 * 180.0);
    default:
        // FlipRotatePoints takes this 0 as the sign to leave its points alone.
        return 0.0f;
    }
}

void FlipPointList(uint8_t mode, tagPOINTF* first, tagPOINTF* second, CList<tagPOINTF>* points) {
    if (!IsFlip(mode)) {
        return;
    }
    float& a = FlippedCoordinate(mode, *first);
    float& b = FlippedCoordinate(mode, *second);
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    // References at 2 and 10 give the middle 6, so they swap, and a listed point at 3 goes to 9.
    const float middle = static_cast<float>(lo + (double(hi) - lo) / 2.0);
    a = Reflect(a, middle);
    b = Reflect(b, middle);
    if (points == nullptr) {
        return;
    }
    for (POSITION pos = points->GetHeadPosition(); pos != nullptr;) {
        tagPOINTF& p = points->GetNext(pos);
        float& v = FlippedCoordinate(mode, p);
        v = Reflect(v, middle);
    }
}

void FlipRotatePoints(uint8_t code, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3, tagPOINTF* p4,
                      int32_t centreMode) {
    if (p1 == nullptr) {
        return;
    }
    // Absent points come last: the given ones are the leading non-null addresses.
    std::array<tagPOINTF*, 4> given{p1, p2, p3, p4};
    size_t count = 1;
    // Counting stops at the first null, so a point given after a gap would be neither measured nor
    // moved.
    while (count < given.size() && given[count] != nullptr) {
        ++count;
    }
    auto rangeOf = [&](size_t n) {
        Range range;
        for (size_t i = 0; i < std::min(n, count); ++i) {
            range.Add(*given[i]);
        }
        return range;
    };

    if (IsFlip(code)) {
        // A flip looks at the centre mode just for CentreAtFirstPoint; a mode such as 2 still
        // measures all the given points. The x values 0, 10 and 30 have the axis 15 and become 30,
        // 20 and 0.
        const float axis =
            centreMode == CentreAtFirstPoint ? FlippedCoordinate(code, *p1) : rangeOf(count).Axis(code);
        for (size_t i = 0; i < count; ++i) {
            float& v = FlippedCoordinate(code, *given[i]);
            v = Reflect(v, axis);
        }
        return;
    }
    const float angle = TurnAngle(code);
    if (angle == 0.0f) {
        return;
    }
    tagPOINTF centre;
    if (centreMode == CentreAtFirstPoint) {
        // A copy, so that rotating the first point in the loop below cannot shift the centre for
        // the others.
        centre = *p1;
    } else if (centreMode == CentreOfCircle) {
        // The circle's centre when the arc construction gives one (also the far centre of three
        // points on a line); when two points coincide, the middle of the first two.
        float radius = -1.0f, start = 0, end = 0;
        if (count >= 3) {
            ArcFromThreePoints(p1->x, p1->y, p2->x, p2->y, p3->x, p3->y, &centre.x, &centre.y, &radius,
                               &start, &end);
        }
        // The radius starts at -1, so fewer than three points end up here too. The negated
        // comparison also sends a NaN radius to the fallback, which a plain test for <= 0 would
        // miss.
        if (!(radius > 0.0f)) {
            centre = rangeOf(2).Centre();
        }
    } else {
        // Modes 1 to 4 measure that many leading points and other values all of them; rangeOf caps
        // the number at the points given.
        const size_t n = centreMode >= 1 && centreMode <= 4 ? size_t(centreMode) : count;
        centre = rangeOf(n).Centre();
    }
    for (size_t i = 0; i < count; ++i) {
        RotatePoints(centre.x, centre.y, angle, given[i], nullptr, nullptr, nullptr);
    }
}

void FlipRotatePointStream(int32_t fillFlag, uint8_t code, CFile* source, CFile* target) {
    FlipTurn used;
    // The axis or centre used is dropped, as nothing besides the stream has to follow it.
    FlipTurnStream(fillFlag == 1, code, source, target, &used);
}

void FlipRotateLeaderPoints(uint8_t code, CFile* source, CFile* target, tagPOINTF* labelAnchor) {
    FlipTurn used;
    // The flip or turn is filled in only when the source held a point, so the anchor must not be
    // moved without that answer.
    if (FlipTurnStream(false, code, source, target, &used) && labelAnchor != nullptr) {
        used.Apply(labelAnchor);
    }
}

void FlipRotateDimensionPoints(uint8_t code, tagPOINTF points[6], tagPOINTF* labelAnchor) {
    Range range;
    for (int i = 0; i < 4; ++i) {
        // The last two points have no say in the axis but move with the rest: if the first four
        // span x from 0 to 10, a last point at 12 flips to -2.
        range.Add(points[i]);
    }
    const FlipTurn f = FlipTurn::About(code, range);
    for (int i = 0; i < 6; ++i) {
        f.Apply(&points[i]);
    }
    if (labelAnchor != nullptr) {
        f.Apply(labelAnchor);
    }
}

void ToggleFlipState(uint8_t code, uint8_t* flipState) {
    if (!IsFlip(code)) {
        return;
    }
    // Each flip owns one bit, so the exclusive or below switches it without touching the other:
    // state 1 becomes 3 under the horizontal flip, and 1 again under a second one.
    const uint8_t own = code == TransformFlipHorizontal ? FlipHorizontal : FlipVertical;
    // A value outside the four states is no set of flips; it becomes one defined state.
    const uint8_t restart = code == TransformFlipHorizontal ? FlipVertical : FlipHorizontal;
    *flipState = *flipState <= FlipBoth ? static_cast<uint8_t>(*flipState ^ own) : restart;
}
