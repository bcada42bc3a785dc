#include "engine/interact/Snap.h"

#include "engine/edit/PointFlips.h"
#include "engine/interact/SnapCandidates.h"
#include "engine/interact/SnapIndex.h"
#include "engine/interact/SnapShortcuts.h"
#include "engine/interact/WorkingCopy.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/TextOutline.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Key points hit exactly: 3 pixels either side across, only 2 up and down.
constexpr float kExactAcross = 3.0f;
constexpr float kExactUpDown = 2.0f;
// An outline point this near (Manhattan) counts as hit exactly.
constexpr int64_t kExactOutline = 2;
// A guide appears when the cursor is this near the x or the y of a key point.
constexpr float kAlignDistance = 3.0f;
constexpr float kNoAlignment = 1000000.0f;

void TakeElement(ToolState* ts, const uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength) {
    ts->snapElementKind = elementKind;
    ts->snapRecordPos = recordPos ? *recordPos : 0;
    ts->snapRecordLength = recordLength;
}

void UpdateAlignment(const tagPOINTF& p, int32_t ix, int32_t iy, ToolState* ts) {
    const float dx = std::fabs(p.x - static_cast<float>(ix));
    const float dy = std::fabs(p.y - static_cast<float>(iy));
    if (ts->alignMin[0] > 0.0f && dx < ts->alignMin[0]) {
        ts->alignMin[0] = dx;
        ts->alignMin[2] = p.x;
    }
    if (ts->alignMin[1] > 0.0f && dy < ts->alignMin[1]) {
        ts->alignMin[1] = dy;
        ts->alignMin[3] = p.y;
    }
}

bool IsExactKeyPoint(const tagPOINTF& p, int32_t ix, int32_t iy, uint32_t tolerance) {
    if (tolerance == 0) {
        return TruncateToInt(p.x) == ix && TruncateToInt(p.y) == iy;
    }
    return std::fabs(p.x - static_cast<float>(ix)) < kExactAcross &&
           std::fabs(p.y - static_cast<float>(iy)) < kExactUpDown;
}

// The Manhattan distance when it is below the tolerance.
bool IsNearKeyPoint(const tagPOINTF& p, int32_t ix, int32_t iy, uint32_t tolerance, float* distance) {
    if (tolerance == 0) {
        return false;
    }
    const float d = std::fabs(p.x - static_cast<float>(ix)) + std::fabs(p.y - static_cast<float>(iy));
    if (!(d < static_cast<float>(tolerance))) {
        return false;
    }
    *distance = d;
    return true;
}

void TakeNear(const tagPOINTF& p, float distance, uint32_t kind, ToolState* ts) {
    ts->snapKind = kind;
    ts->points[6] = p;
    ts->snapTolerance = static_cast<uint32_t>(TruncateToInt(distance));
}

// The group test of one to four key points; a single point is a group of one.
bool TestKeyPoints(float* const* points, int count, int32_t ix, int32_t iy, ToolState* ts,
                   uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength, uint32_t alignGuides) {
    const uint32_t before = ts->candidateCount[0];
    ts->candidateCount[0] += static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        const tagPOINTF p{points[i][0], points[i][1]};
        NoteSnapKeyPoint(p.x, p.y);
        if (alignGuides) {
            UpdateAlignment(p, ix, iy, ts);
        }
        if (IsExactKeyPoint(p, ix, iy, ts->snapTolerance)) {
            ts->snapKind = SnapKeyPoint;
            ts->snapPoint = p;
            ts->candidateCount[1] = before + static_cast<uint32_t>(i + 1);
            TakeElement(ts, recordPos, elementKind, recordLength);
            return true;
        }
    }
    for (int i = 0; i < count; ++i) {
        const tagPOINTF p{points[i][0], points[i][1]};
        float d = 0.0f;
        if (IsNearKeyPoint(p, ix, iy, ts->snapTolerance, &d)) {
            TakeNear(p, d, SnapNearKeyPoint, ts);
            ts->candidateCount[1] = before + static_cast<uint32_t>(i + 1);
            TakeElement(ts, recordPos, elementKind, recordLength);
            return false;
        }
    }
    return false;
}

struct SegmentSearch {
    int32_t ix;
    int32_t iy;
    int64_t best;
    int32_t bestX;
    int32_t bestY;

    void Visit(int32_t x, int32_t y) {
        const int64_t d = std::llabs(int64_t(x) - ix) + std::llabs(int64_t(y) - iy);
        if (d < best) {
            best = d;
            bestX = x;
            bestY = y;
        }
    }
};

void CALLBACK VisitSegmentPoint(int x, int y, LPARAM data) {
    reinterpret_cast<SegmentSearch*>(data)->Visit(x, y);
}

// Rejects an outline with absurd coordinates, which can only come from a damaged record and would
// otherwise be walked at saturated integer positions.
bool Finite(const float* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

bool CursorInPolygon(const std::vector<POINT>& polygon, int32_t ix, int32_t iy) {
    if (polygon.size() < 3) {
        return false;
    }
    for (const POINT& p : polygon) {
        NoteSnapGeometry(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    // A region never reaches outside the box of its vertices, so most cursors need no region.
    int32_t left = polygon[0].x, right = left, top = polygon[0].y, bottom = top;
    for (const POINT& p : polygon) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (SnapShortcutsOn() && (ix < left || ix > right || iy < top || iy > bottom)) {
        return false;
    }
    // Only the cursor's pixel is asked for: the region is built over it alone, with the answer of the
    // whole region, so a figure a million pixels across costs its edges, not its rows.
    const INT count = static_cast<INT>(polygon.size());
    const RECT pixel{ix, iy, TruncateToIntOffset(ix, 1), TruncateToIntOffset(iy, 1)};
    CRgn region;
    if (!region.CreatePolyPolygonRgn(polygon.data(), &count, 1, ALTERNATE, SnapShortcutsOn() ? &pixel : nullptr)) {
        return false;
    }
    return region.PtInRegion(ix, iy) != FALSE;
}

} // namespace

// Laying a text out costs a font and a measurement of every line; most texts lie far from the cursor.
// The layout ends lines at CR LF only (a lone CR or LF stays in its line), an empty line measuring
// as a space. A character of two bytes above 161 (as the layout pairs them) advances no more than two
// ems, any other byte no more than one and a half (a bold Latin letter is a little over one em
// wide), a tab no further than a tab measured alone in the text's font, since it moves to the next
// tab stop; no line is taller than two ems. Every box therefore lies within that extent of the
// anchor; turning keeps the distance, and the mirror about the middle of the anchor and the far
// corner at most doubles it.
bool TextBlockOutOfReach(POINT cursor, const char* text, size_t length, uint32_t dollarBytes,
                         uint8_t flipState, float anchorX, float anchorY, const FontBlock& font, double zoom,
                         double tenthsMmPerPixelY, CDC* dc) {
    // The index of a store takes the line boxes themselves, far tighter than this reach.
    if (!SnapShortcutsOn() || CurrentSnapHarvest() || !text || !ShortcutBoundsHold({anchorX, anchorY}) ||
        !std::isfinite(zoom) || !(tenthsMmPerPixelY > 0.0) || !std::isfinite(tenthsMmPerPixelY)) {
        return false;
    }
    auto lead = [](char byte) { return static_cast<unsigned char>(byte) > 161; };
    // Widths in half ems; tabs are counted apart, their advance does not follow the font's size.
    uint64_t lines = 1, longestHalves = 0, longestTabs = 0;
    for (size_t i = 0, halves = 0, tabs = 0; i < length; ++i) {
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') {
            ++lines;
            ++i;
            halves = tabs = 0;
            continue;
        }
        if (text[i] == '\t') {
            longestTabs = std::max<uint64_t>(longestTabs, ++tabs);
            continue;
        }
        if (lead(text[i]) && i + 1 < length && lead(text[i + 1])) {
            halves += 4;
            ++i;
        } else {
            halves += 3 * uint64_t(text[i] == '$' ? dollarBytes : 1);
        }
        longestHalves = std::max<uint64_t>(longestHalves, halves);
    }
    const auto size = static_cast<int32_t>(std::min<uint32_t>(font.size, INT32_MAX));
    const int32_t emHeight = MulDiv(size, -TruncateToInt(254.0 / tenthsMmPerPixelY), 720);
    const double em = std::fabs(double(TruncateToInt(emHeight * zoom))) + 1.0;
    double tab = 0.0;
    if (longestTabs != 0) {
        CFont measured;
        if (!dc || !CreateElementFont(&measured, &font, zoom, tenthsMmPerPixelY)) {
            return false;
        }
        CFont* previous = dc->SelectObject(&measured);
        tab = std::fabs(double(dc->GetTextExtent("\t", 1).cx)) + 1.0;
        dc->SelectObject(previous);
        measured.DeleteObject();
    }
    // An empty line measures as a space.
    const double width = 5.0 + em * double(longestHalves + 3) / 2.0 + tab * double(longestTabs);
    const double extent = BoundLength(width, 2.0 * em * double(lines)) + 2.0;
    const double reach = (flipState == FlipNone ? 1.0 : 2.0) * extent + 2.0;
    const double dx = double(cursor.x) - anchorX, dy = double(cursor.y) - anchorY;
    return dx * dx + dy * dy > reach * reach;
}

bool SnapTestPoint(float* point, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                   uint32_t elementKind, uint32_t recordLength, uint32_t alignGuides) {
    float* points[] = {point};
    return TestKeyPoints(points, 1, ix, iy, ts, recordPos, elementKind, recordLength, alignGuides);
}

bool SnapTestTwoPoints(float* p1, float* p2, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                       uint32_t elementKind, uint32_t recordLength, uint32_t alignGuides) {
    float* points[] = {p1, p2};
    return TestKeyPoints(points, 2, ix, iy, ts, recordPos, elementKind, recordLength, alignGuides);
}

bool SnapTestThreePoints(float* p1, float* p2, float* p3, int32_t ix, int32_t iy, ToolState* ts,
                         uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength,
                         uint32_t alignGuides) {
    float* points[] = {p1, p2, p3};
    return TestKeyPoints(points, 3, ix, iy, ts, recordPos, elementKind, recordLength, alignGuides);
}

bool SnapTestFourPoints(float* p1, float* p2, float* p3, float* p4, int32_t ix, int32_t iy, ToolState* ts,
                        uint64_t* recordPos, uint32_t elementKind, uint32_t recordLength,
                        uint32_t alignGuides) {
    float* points[] = {p1, p2, p3, p4};
    return TestKeyPoints(points, 4, ix, iy, ts, recordPos, elementKind, recordLength, alignGuides);
}

bool SnapTestCentre(float* point, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                    uint32_t elementKind, uint32_t recordLength) {
    const tagPOINTF p{point[0], point[1]};
    NoteSnapGeometry(p.x, p.y);
    if (IsExactKeyPoint(p, ix, iy, ts->snapTolerance)) {
        ts->snapKind = SnapCornerCentre;
        ts->snapPoint = p;
        TakeElement(ts, recordPos, elementKind, recordLength);
        return true;
    }
    float d = 0.0f;
    if (IsNearKeyPoint(p, ix, iy, ts->snapTolerance, &d)) {
        TakeNear(p, d, SnapCornerCentre, ts);
        TakeElement(ts, recordPos, elementKind, recordLength);
    }
    return false;
}

bool SnapTestOnSegment(float* a, float* b, int32_t ix, int32_t iy, ToolState* ts, uint64_t* recordPos,
                       uint32_t elementKind, uint32_t recordLength) {
    if (!Finite(a) || !Finite(b)) {
        return false;
    }
    NoteSnapGeometry(a[0], a[1]);
    NoteSnapGeometry(b[0], b[1]);
    const uint32_t tolerance = ts->snapTolerance;
    SegmentSearch search{ix, iy, tolerance == 0 ? 1 : int64_t(tolerance), 0, 0};
    // Truncation moves an end less than a pixel, and every point of the walk lies in the box of the
    // two ends: a box out of reach leaves the result as it is.
    if (SnapShortcutsOn()) {
        const double reach = double(search.best) + 1.0;
        if (double(ix) <= std::min(a[0], b[0]) - reach || double(ix) >= std::max(a[0], b[0]) + reach ||
            double(iy) <= std::min(a[1], b[1]) - reach || double(iy) >= std::max(a[1], b[1]) + reach) {
            return false;
        }
    }
    const int32_t x0 = TruncateToInt(a[0]), y0 = TruncateToInt(a[1]);
    const int32_t x1 = TruncateToInt(b[0]), y1 = TruncateToInt(b[1]);
    // Step i of the walk lies i pixels from the start along the longer axis, so only the steps whose
    // position along that axis is nearer than `best` can replace it; `best` only shrinks, and the
    // steps left out would lose to it anyway.
    const int64_t dx = std::llabs(int64_t(x1) - x0);
    const int64_t dy = std::llabs(int64_t(y1) - y0);
    const bool alongX = dx >= dy;
    const int64_t start = alongX ? x0 : y0;
    const int64_t cursor = alongX ? ix : iy;
    const int64_t direction = (alongX ? x1 < x0 : y1 < y0) ? -1 : 1;
    const int64_t offset = (cursor - start) * direction;
    const bool shortcuts = SnapShortcutsOn();
    const int64_t first = shortcuts ? offset - search.best + 1 : 0;
    const int64_t last = shortcuts ? offset + search.best : INT64_MAX;
    if (last > 0 && first < std::max(dx, dy)) {
        if (!LineDDARange(x0, y0, x1, y1, first, last, VisitSegmentPoint,
                          reinterpret_cast<LPARAM>(&search))) {
            return false;
        }
    }
    search.Visit(x1, y1);

    const bool exact = tolerance == 0 ? search.best == 0 : search.best < kExactOutline;
    if (exact) {
        ts->snapKind = SnapOutline;
        ts->snapPoint = {static_cast<float>(search.bestX), static_cast<float>(search.bestY)};
        TakeElement(ts, recordPos, elementKind, recordLength);
        return true;
    }
    if (tolerance != 0 && search.best < int64_t(tolerance)) {
        ts->snapKind = SnapNearOutline;
        ts->points[6] = {static_cast<float>(search.bestX), static_cast<float>(search.bestY)};
        ts->snapTolerance = static_cast<uint32_t>(search.best);
        TakeElement(ts, recordPos, elementKind, recordLength);
    }
    return false;
}

bool SnapTestInside(const std::vector<tagPOINTF>& shape, int32_t ix, int32_t iy) {
    std::vector<POINT> polygon;
    polygon.reserve(shape.size());
    for (const tagPOINTF& p : shape) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
        polygon.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
    }
    return CursorInPolygon(polygon, ix, iy);
}

bool HitTestText(POINT* cursor, const char* text, uint32_t length, uint8_t flipState, float anchorX,
                 float anchorY, FontBlock* font, double zoom, double tenthsMmPerPixelY, CDC* dc) {
    if (!cursor || !text || !font || !dc || length >= uint32_t(INT32_MAX) || !std::isfinite(anchorX) ||
        !std::isfinite(anchorY)) {
        return false;
    }
    if (TextBlockOutOfReach(*cursor, text, length, 1, flipState, anchorX, anchorY, *font, zoom,
                            tenthsMmPerPixelY, dc)) {
        return false;
    }
    // The index of a store takes a text's line boxes, measured whole; a text too long to measure on
    // the way is examined on every move instead, where only the lines about the cursor are measured.
    constexpr uint32_t kMeasuredForTheIndex = 1u << 16;
    const bool harvesting = CurrentSnapHarvest() != nullptr;
    if (harvesting && length > kMeasuredForTheIndex) {
        NoteSnapBox(-1.0e30, -1.0e30, 1.0e30, 1.0e30);
        return false;
    }
    CList<tagPOINTF> corners;
    tagPOINTF farCorner{anchorX, anchorY};
    if (flipState == FlipNone && SnapShortcutsOn() && !harvesting) {
        // Unmirrored, only the lines about the cursor are measured.
        const RECT pixel{cursor->x, cursor->y, TruncateToIntOffset(cursor->x, 1), TruncateToIntOffset(cursor->y, 1)};
        BuildTextOutline(anchorX, anchorY, text, static_cast<int32_t>(length + 1), 0, nullptr, font, &corners,
                         zoom, tenthsMmPerPixelY, dc, &pixel);
    } else {
        BuildTextOutline(anchorX, anchorY, text, static_cast<int32_t>(length + 1), 1, &farCorner.x, font,
                         &corners, zoom, tenthsMmPerPixelY, dc);
    }
    if (flipState != FlipNone) {
        RotatePoint(anchorX, anchorY, TextTurnAngle(font->angle), &farCorner.x, &farCorner.y);
        tagPOINTF anchor{anchorX, anchorY};
        if (flipState == FlipHorizontal) {
            FlipPointList(3, &anchor, &farCorner, &corners);
        } else {
            FlipPointList(4, &anchor, &farCorner, &corners);
            if (flipState != FlipVertical) {
                FlipPointList(3, &anchor, &farCorner, &corners);
            }
        }
    }
    std::vector<POINT> box(4);
    POSITION pos = corners.GetHeadPosition();
    for (INT_PTR i = 0; i + 4 <= corners.GetCount(); i += 4) {
        bool finite = true;
        for (POINT& corner : box) {
            const tagPOINTF& p = corners.GetNext(pos);
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            corner = {TruncateToInt(p.x), TruncateToInt(p.y)};
        }
        if (finite && CursorInPolygon(box, cursor->x, cursor->y)) {
            return true;
        }
    }
    return false;
}

namespace {

class CopySource : public SnapRecordSource {
public:
    explicit CopySource(CFile* copy) : copy_(copy) {}
    bool ReadPoints(const SnapRecord& record, tagPOINTF* points, uint32_t count) override {
        return ReadBytes(record, reinterpret_cast<char*>(points), count * uint32_t(sizeof(tagPOINTF)));
    }
    bool ReadBytes(const SnapRecord& record, char* bytes, uint32_t count) override {
        copy_->Seek(static_cast<LONGLONG>(record.variableAt), CFile::begin);
        return copy_->Read(bytes, count) == count;
    }

private:
    CFile* copy_;
};

bool Examined(const ElementHeader& header, uint32_t selectedOnly, uint32_t visible) {
    return header.state != StateDeleted && !(selectedOnly == 1 && header.state != StateSelected) &&
           IsVisibleIn(header.drawingBit, visible);
}

CandidateOutcome ExamineRecord(const CandidateContext& context, const SnapRecord& record) {
    ToolState* ts = context.ts;
    ts->candidateCount[0] = 0;
    ts->candidateCount[1] = 0;
    const CandidateOutcome outcome = TestCandidates(context, record);
    if (ts->candidateCount[1] != 0) {
        ts->snapHandle = ts->candidateCount[1];
    }
    return outcome;
}

void StartPass(ToolState* ts, uint32_t alignGuides) {
    ts->snapKind = SnapNothing;
    ts->snapStatus = SnapStatusNone;
    ts->snapElementKind = 0;
    ts->snapHandle = 0;
    if (alignGuides) {
        ts->alignMin[0] = kNoAlignment;
        ts->alignMin[1] = kNoAlignment;
    }
}

// What a pass that ended without a final hit leaves: a near candidate's point, or the guides.
void FinishPass(float cx, float cy, ToolState* ts, uint32_t alignGuides) {
    if (ts->snapKind == SnapInside) {
        return;
    }
    if (ts->snapKind != SnapNothing) {
        ts->snapPoint = ts->points[6];
        return;
    }
    if (!alignGuides) {
        return;
    }
    const bool alignedX = ts->alignMin[0] < kAlignDistance;
    const bool alignedY = ts->alignMin[1] < kAlignDistance;
    if (alignedX && alignedY) {
        ts->snapKind = SnapAlignedBoth;
        ts->snapPoint = {ts->alignMin[2], ts->alignMin[3]};
    } else if (alignedX) {
        ts->snapKind = SnapAlignedVertical;
        ts->snapPoint = {ts->alignMin[2], cy};
    } else if (alignedY) {
        ts->snapKind = SnapAlignedHorizontal;
        ts->snapPoint = {cx, ts->alignMin[3]};
    }
}

// The pass of FindSnapPoint over the store's records in copy order, without a copy.
// With an index, the records out of reach are not examined: what a miss of theirs leaves is taken
// from the index instead.
void FindSnapPointInStore(float cx, float cy, double zoom, double tenthsMmPerPixelY, ReversedRecords& records,
                          const SnapIndex* index, CDC* dc, ToolState* ts, uint32_t alignGuides,
                          uint32_t selectedOnly) {
    StartPass(ts, alignGuides);
    StoreSource source(records);
    std::vector<tagPOINTF> points;
    const CandidateContext context{TruncateToInt(cx),
                                   TruncateToInt(cy),
                                   ts,
                                   alignGuides,
                                   selectedOnly != 0,
                                   zoom,
                                   tenthsMmPerPixelY,
                                   dc,
                                   &source,
                                   &points};
    try {
        for (size_t i = 0; i < records.Count(); ++i) {
            if (index && index->InCopyOrder(i).readable) {
                const SnapIndex::Entry& e = index->InCopyOrder(i);
                if (!Examined(e.header, selectedOnly, records.VisibilityMask())) {
                    continue;
                }
                if (!index->Reaches(e, context.ix, context.iy)) {
                    ts->candidateCount[0] = e.candidateCount;
                    ts->candidateCount[1] = 0;
                    if (alignGuides && SnapIndex::MayAlign(e, context.ix, context.iy, ts->alignMin)) {
                        for (uint32_t k = e.keyBegin; k < e.keyEnd; ++k) {
                            UpdateAlignment(index->keys[k], context.ix, context.iy, ts);
                        }
                    }
                    continue;
                }
            }
            ReversedRecords::Record r{};
            if (!records.Read(i, &r)) {
                break;
            }
            if (!Examined(r.header, selectedOnly, records.VisibilityMask())) {
                continue;
            }
            const SnapRecord record{r.copyPosition,  r.fixed,      r.header.kind, r.header.length,
                                    r.variableCount, r.variableAt, records.Zoom()};
            const CandidateOutcome outcome = ExamineRecord(context, record);
            if (outcome == CandidateOutcome::Final) {
                return;
            }
            if (outcome == CandidateOutcome::Damaged) {
                break;
            }
        }
    } catch (const CFileException&) {
    }
    FinishPass(cx, cy, ts, alignGuides);
}

} // namespace

void FindSnapPoint(float cx, float cy, double zoom, double /*tenthsMmPerPixelX*/, double tenthsMmPerPixelY,
                   CFile* copy, CDC* dc, ToolState* ts, uint32_t alignGuides, uint32_t selectedOnly) {
    StartPass(ts, alignGuides);
    if (!copy) {
        return;
    }
    CopySource source(copy);
    std::vector<tagPOINTF> points;
    const CandidateContext context{TruncateToInt(cx),
                                   TruncateToInt(cy),
                                   ts,
                                   alignGuides,
                                   selectedOnly != 0,
                                   zoom,
                                   tenthsMmPerPixelY,
                                   dc,
                                   &source,
                                   &points};
    try {
        RecordWalker walker(*copy);
        const uint32_t visible = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
        while (walker.Next() == WalkStep::Record) {
            if (!Examined(walker.Header(), selectedOnly, visible)) {
                continue;
            }
            const SnapRecord record{walker.Position(),      walker.Fixed(),
                                    walker.Kind(),          walker.Header().length,
                                    walker.VariableCount(), walker.Position() + walker.FixedSize()};
            const CandidateOutcome outcome = ExamineRecord(context, record);
            if (outcome == CandidateOutcome::Final) {
                return;
            }
            if (outcome == CandidateOutcome::Damaged) {
                break;
            }
        }
    } catch (const CFileException&) {
    }
    FinishPass(cx, cy, ts, alignGuides);
}

namespace {

bool OnElement(uint32_t kind) {
    return kind >= 1 && kind <= 19;
}

struct SavedResult {
    uint32_t kind;
    tagPOINTF point;
    uint32_t elementKind;
    uint32_t handle;
    uint64_t recordPos;
    uint32_t recordLength;

    static SavedResult Of(const ToolState& ts) {
        return {ts.snapKind,   ts.snapPoint,     ts.snapElementKind,
                ts.snapHandle, ts.snapRecordPos, ts.snapRecordLength};
    }
    void RestoreInto(ToolState& ts) const {
        ts.snapKind = kind;
        ts.snapPoint = point;
        ts.snapElementKind = elementKind;
        ts.snapHandle = handle;
        ts.snapRecordPos = recordPos;
        ts.snapRecordLength = recordLength;
    }
};

// A selected element beneath wins only with a result as good as the first one's; an inside hit of
// its own never does.
bool KeepSecondPass(const SavedResult& first, const ToolState& ts) {
    if (!OnElement(ts.snapKind)) {
        return false;
    }
    if (ts.snapRecordPos == first.recordPos) {
        return true;
    }
    const uint32_t second = ts.snapKind;
    const bool nearOnly = second == SnapNearKeyPoint || second == SnapNearOutline;
    return second != SnapInside && second <= first.kind && !(nearOnly && first.kind == SnapInside);
}

} // namespace

void UpdateSnapPoint(float x, float y, double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                     CFile* store, CDC* dc, ToolState* ts) {
    if (!store || !ts) {
        return;
    }
    // The search reads the store's records in the working copy's order and scales them as it reads
    // them; without the shortcuts it makes the copy itself.
    const bool direct = SnapShortcutsOn();
    ReversedRecords loaded;
    CMemFile copy(1024);
    uint64_t headAndBlock = 0;
    const std::shared_ptr<SnapIndex> index =
        direct ? SnapIndexFor(store, zoom, tenthsMmPerPixelY, dc) : nullptr;
    ReversedRecords& records = index ? index->records : loaded;
    if (direct) {
        if (!index && !records.Load(store, static_cast<float>(zoom))) {
            return;
        }
        headAndBlock = records.HeadAndBlock();
    } else {
        DrawingSetBlock head{};
        if (!BuildWorkingCopy(store, zoom, &copy) ||
            (copy.SeekToBegin(), copy.Read(&head, sizeof(head))) != sizeof(head)) {
            return;
        }
        headAndBlock = uint64_t(HeadSize) + head.trailingLength;
    }
    ts->snapTolerance = ts->snapOn == 1 && ts->armedTool != ElementFill ? SnapToleranceOn : 0;
    ts->snapKind = SnapNothing;
    const auto cx = static_cast<float>(x * zoom);
    const auto cy = static_cast<float>(y * zoom);
    auto pass = [&](uint32_t alignGuides, uint32_t selectedOnly) {
        if (direct) {
            FindSnapPointInStore(cx, cy, zoom, tenthsMmPerPixelY, records, index.get(), dc, ts, alignGuides,
                                 selectedOnly);
        } else {
            FindSnapPoint(cx, cy, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY, &copy, dc, ts, alignGuides,
                          selectedOnly);
        }
    };

    if (ts->actionPhase == PhaseNone) {
        pass(ts->armedTool != 0 ? 1 : 0, 0);
        if (OnElement(ts->snapKind) && ts->selectedCount != 0) {
            const SavedResult first = SavedResult::Of(*ts);
            pass(0, 1);
            if (!KeepSecondPass(first, *ts)) {
                first.RestoreInto(*ts);
            }
        }
    } else if (ts->armedTool != 0) {
        pass(1, 0);
    } else {
        // The base point of a move, rotation or mirror is not offered as its own end point.
        const double tolerance = ts->snapTolerance;
        const double px = ts->points[0].x * zoom;
        const double py = ts->points[0].y * zoom;
        const int32_t ix = TruncateToInt(cx);
        const int32_t iy = TruncateToInt(cy);
        const bool onBase = ix >= TruncateToInt(px - tolerance) && ix < TruncateToInt(px + tolerance) &&
                            iy >= TruncateToInt(py - tolerance) && iy < TruncateToInt(py + tolerance);
        if (!onBase) {
            pass(1, 0);
        }
    }

    if (OnElement(ts->snapKind)) {
        ts->snapRecordPos = StorePositionOfCopyRecord(ts->snapRecordPos, ts->snapRecordLength, headAndBlock,
                                                      store->GetLength());
        if (ts->snapKind == SnapNearKeyPoint) {
            ts->snapKind = SnapKeyPoint;
        } else if (ts->snapKind == SnapNearOutline) {
            ts->snapKind = SnapOutline;
        }
    }
    if (ts->snapKind != SnapNothing) {
        ts->snapPoint = {static_cast<float>(ts->snapPoint.x / zoom),
                         static_cast<float>(ts->snapPoint.y / zoom)};
    }
}

uint8_t GetSnappedElementStatus(CFile* store, ToolState* ts) {
    if (!store || !ts) {
        return SnapStatusNone;
    }
    try {
        ElementHeader header{};
        store->Seek(static_cast<LONGLONG>(ts->snapRecordPos), CFile::begin);
        const UINT read = store->Read(&header, sizeof(header));
        store->Seek(-static_cast<LONGLONG>(read), CFile::current);
        if (read != sizeof(header) || header.state == StateDeleted) {
            return SnapStatusNone;
        }
        return header.state == StateNormal ? SnapStatusUnselected : SnapStatusSelected;
    } catch (const CFileException&) {
        return SnapStatusNone;
    }
}

void DrawSnapMarker(uint8_t snapKind, int32_t x, int32_t y, CDC* dc) {
    if (!dc) {
        return;
    }
    int width = 0;
    switch (snapKind) {
    case SnapKeyPoint:
    case SnapCornerCentre:
    case SnapOutline:
    case SnapInside:
        width = 2;
        break;
    case SnapAlignedBoth:
    case SnapAlignedVertical:
    case SnapAlignedHorizontal:
        width = 1;
        break;
    default:
        return;
    }
    CPen pen;
    CPen* previous = nullptr;
    const bool made = pen.CreatePen(PS_SOLID, width, RGB(0, 255, 0)) != FALSE;
    if (made) {
        previous = dc->SelectObject(&pen);
    }
    auto line = [dc](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        dc->MoveTo(x0, y0);
        dc->LineTo(x1, y1);
    };
    switch (snapKind) {
    case SnapKeyPoint:
    case SnapCornerCentre:
        dc->MoveTo(x - 9, y - 9);
        dc->LineTo(x - 9, y + 10);
        dc->LineTo(x + 10, y + 10);
        dc->LineTo(x + 10, y - 9);
        dc->LineTo(x - 9, y - 9);
        break;
    case SnapOutline:
        line(x - 9, y - 9, x + 9, y + 9);
        line(x - 9, y + 9, x + 9, y - 9);
        break;
    case SnapInside:
        line(x - 18, y, x + 18, y);
        line(x, y - 18, x, y + 18);
        break;
    case SnapAlignedVertical:
        line(x, 0, x, 5000);
        break;
    case SnapAlignedHorizontal:
        line(0, y, 5000, y);
        break;
    case SnapAlignedBoth:
        line(0, y, 5000, y);
        line(x, 0, x, 5000);
        break;
    }
    if (made) {
        dc->SelectObject(previous);
        pen.DeleteObject();
    }
}
