#pragma once
// The flip and turn commands: every selected element visible in the current drawing is flipped or
// turned about its own middle or centre, in place, with one type-34 undo entry per record.

#include "engine/store/UndoRecords.h"

#include <cstdint>

class CFile;

// code: TransformCode 3 to 7 (flip horizontally, vertically, turn by 45, 90, 180 degrees).
void FlipRotateSelection(uint8_t code, CFile* store, CFile* journal);
