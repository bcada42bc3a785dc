#pragma once
// Changing the drawing order of the selected records (state 1, any drawing). Each command rebuilds
// the records of the store from a scratch copy, journals the records whose ordinal changed as one
// type-39 entry, and answers 2 when anything moved, 0 when nothing did or the stream was damaged
// (the store is then left as it was).

#include "platform/base/Files.h"

#include <cstdint>

uint8_t BringSelectionToFront(CFile* store, CFile* journal);
uint8_t SendSelectionToBack(CFile* store, CFile* journal);
// Every run of selected records changes place with the unselected record right after it.
uint8_t MoveSelectionForward(CFile* store, CFile* journal);
// Every run of selected records changes place with the unselected record right before it.
uint8_t MoveSelectionBackward(CFile* store, CFile* journal);

// single 0: copies the records of the bare-record file `source`, from its start, to the target's
// position until a header cannot be read whole (0) or one that is not an element record, the
// EndRecord included and not copied (1). single 1: copies the one record at the source's position
// (0) or stops at anything else (1). An empty source gives 1. Each copied record adds 1 to
// *counter; the source stands behind the last record copied.
uint8_t CopyElementRecords(uint8_t single, CFile* target, CFile* source, uint32_t* counter);
