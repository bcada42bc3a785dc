#pragma once
// Deleting the selection, and copying it into the program-wide element clipboard with or without
// deleting it. Deletion only sets the state to 2, so undo can bring a record back; compaction drops
// deleted records when the document is saved.

#include "platform/base/Files.h"

#include <cstdint>

// Every selected record of every drawing gets state 2; one type-31 entry lists their ordinals. A
// damaged record ends the walk: what was deleted stays deleted and nothing is journalled.
void DeleteSelectedRecords(CFile* store, CFile* journal);

// Empties the clipboard and fills it with the selected records visible in the current drawing, in
// stream order and with their headers as they stand (state 1), then the EndRecord. A cut (cut 1)
// also deletes them in the store and journals one type-32 entry. A stream that ends without an
// EndRecord or at a damaged record leaves the clipboard without one; a damaged one journals nothing.
void CopySelectionToStream(CFile* store, CFile* clipboard, CFile* journal, uint8_t cut);
