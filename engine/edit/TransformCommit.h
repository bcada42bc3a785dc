#pragma once
// The commit of a finished move, rotation or handle drag: the selected element records are
// rewritten in place (no record moves, grows or shrinks) and each gets one type-34 undo entry.

#include "platform/base/Types.h"

class CDC;
class CFile;
struct ToolState;

// ToolCode 6 rotates every selected record about P0 towards P1; StepCount 1 drags key point
// PressHandle of the record at PressRecordPos to P1; otherwise every selected record moves by
// P1 - P0. The factor and the DC measure flipped texts.
void TransformSelectedElements(CFile* store, CFile* journal, ToolState* state, double tenthsMmPerPixel,
                               CDC* dc);
