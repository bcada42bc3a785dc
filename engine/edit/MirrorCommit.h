#pragma once
// The mirrored copies of a mirror in a line: every selected record of the stream (any drawing) is
// copied, reflected in the line through P0 and P1, into a scratch stream closed by a header of kind
// 2. The store is only read; the commit export deletes or deselects the sources and inserts the
// copies.

#include "platform/base/Types.h"

class CDC;
class CFile;
struct ToolState;

void MirrorSelectedElements(CFile* store, CFile* copy, ToolState* state, double tenthsMmPerPixel, CDC* dc);
