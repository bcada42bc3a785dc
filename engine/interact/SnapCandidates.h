#pragma once
// The candidates that one snap pass tries for each kind of element, in their order: key points (whose
// order numbers the handles a drag later grabs), outlines, then areas and text boxes.

#include "engine/interact/ToolState.h"
#include "platform/base/Files.h"

#include <cstdint>
#include <vector>

class CDC;
struct ArcSteps;

// One record as a pass examines it: its fixed part in copy (screen) units, header first.
struct SnapRecord {
    uint64_t position; // in the working copy
    const BYTE* fixed;
    uint32_t kind;
    uint32_t length;
    uint32_t variableCount;
    uint64_t variableAt;
    float scale = 1.0f; // the zoom still to apply to the fixed part, 1 when it is in copy units
};

// Where a pass reads the variable data of its records: the point lists in copy units, or the bytes.
class SnapRecordSource {
public:
    virtual ~SnapRecordSource() = default;
    virtual bool ReadPoints(const SnapRecord& record, tagPOINTF* points, uint32_t count) = 0;
    virtual bool ReadBytes(const SnapRecord& record, char* bytes, uint32_t count) = 0;
};

struct CandidateContext {
    int32_t ix; // the cursor, truncated, in copy (screen) units
    int32_t iy;
    ToolState* ts;
    uint32_t alignGuides;
    bool selectedOnly;
    double zoom;
    double tenthsMmPerPixelY;
    CDC* dc;
    SnapRecordSource* source;
    std::vector<tagPOINTF>* points; // scratch for the point list of the record being examined
};

enum class CandidateOutcome {
    Continue, // nothing final: the pass goes on to the next record
    Final,    // an exact hit (or an inside hit over all elements) ends the pass
    Damaged,  // the record's data could not be read: the pass ends
};

CandidateOutcome TestCandidates(const CandidateContext& context, const SnapRecord& record);

// True when no line box of a text block can reach the cursor, so that it need not be laid out; in
// a label "$" stands for a number of up to `dollarBytes` bytes (1 in a plain text).
bool TextBlockOutOfReach(POINT cursor, const char* text, size_t length, uint32_t dollarBytes,
                         uint8_t flipState, float anchorX, float anchorY, const FontBlock& font, double zoom,
                         double tenthsMmPerPixelY, CDC* dc);

// Whether the truncated cursor lies in the polygon (ALTERNATE filling) over the truncated points.
bool SnapTestInside(const std::vector<tagPOINTF>& shape, int32_t ix, int32_t iy);

// True when no point of the spline through `points` (in copy units) can come nearer to the cursor
// than the current best, so that it need not be built.
bool SplineOutOfReach(const std::vector<tagPOINTF>& points, int32_t ix, int32_t iy, const ToolState* ts);

// How far a float point of the walk of an arc (CurveFlattening.h) can lie from the exact circle at
// its step's angle; and the box (left, top, right, bottom) of the exact circle over the angles the
// walk visits, from its start to its last step's, and its end.
double ArcPointError(double cx, double cy, double radius, const ArcSteps& grid);
void ArcWalkBox(double cx, double cy, double radius, const ArcSteps& grid, double box[4]);
