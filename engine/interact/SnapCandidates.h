#pragma once
// The candidates that one snap pass tries for each kind of element, in their order: key points (whose
// order numbers the handles a drag later grabs), outlines, then areas and text boxes.

#include "engine/interact/ToolState.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/Files.h"

#include <cstdint>
#include <vector>

class CDC;

struct CandidateContext {
    int32_t ix; // the cursor, truncated, in copy (screen) units
    int32_t iy;
    ToolState* ts;
    uint32_t alignGuides;
    bool selectedOnly;
    double zoom;
    double tenthsMmPerPixelY;
    CDC* dc;
    CFile* copy;
};

enum class CandidateOutcome {
    Continue, // nothing final: the pass goes on to the next record
    Final,    // an exact hit (or an inside hit over all elements) ends the pass
    Damaged,  // the record's data could not be read: the pass ends
};

// The candidates of the record the walker stands on (fixed part read).
CandidateOutcome TestCandidates(const CandidateContext& context, const RecordWalker& walker);

// Whether the truncated cursor lies in the polygon (ALTERNATE filling) over the truncated points.
bool SnapTestInside(const std::vector<tagPOINTF>& shape, int32_t ix, int32_t iy);
