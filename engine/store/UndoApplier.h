#pragma once
// Applying one journal entry to the store, backwards (undo, direction 1) or forwards (redo, any
// other direction). The view positions its journal at an entry's first byte and calls zp7150 with
// the entry's type; on success the journal stands at the entry's trailing entryLength.
//
// Before anything is read for the step, the entry's frame is checked whole (ReadUndoEntryExtent)
// and its type compared with the one given, so every count in the head is backed by bytes of the
// journal; a frame that does not hold gives 0 with nothing changed. No count read from the journal
// sizes an allocation: data moves between the files through fixed buffers.

#include "engine/store/UndoRecords.h"
#include "platform/base/Files.h"

#include <cstdint>

// From the store's position, the start of the record whose ordinal is *counter, walks forward to
// the record `ordinal`, writes `state` into its header and leaves the store at the next record.
// *counter follows every record passed. False at the EndRecord, the end of the data or a damaged
// record (an ordinal behind *counter is never found).
bool SetRecordStateByIndex(CFile* store, uint8_t state, uint32_t ordinal, uint32_t* counter);

// The step appliers, each given the head already read. Those whose entries carry data read it from
// the journal, which stands behind the head; each leaves the store unchanged when it fails.
bool UndoTransform(CFile* store, CFile* journal, int32_t direction, const UndoTransformHead& head);
bool UndoAttributeChange(CFile* store, int32_t direction, const UndoAttributeHead& head);
bool UndoTextAttributes(CFile* store, CFile* journal, int32_t direction, const UndoTextHead& head);
bool UndoPictureReplace(CFile* store, CFile* journal, int32_t direction, const UndoPictureHead& head);
bool UndoRecordOrder(CFile* store, CFile* journal, int32_t direction, const UndoOrderHead& head);
bool UndoLabelFields(CFile* store, int32_t direction, const UndoLabelHead& head);

// zp7150 without the module state: 1 applied (or a type outside 30..40, nothing read), 0 not.
uint8_t ApplyUndoEntry(CFile* store, CFile* journal, uint32_t type, int32_t direction);

// Replaces the store's bytes by the scratch file's, both from their starts.
void ReplaceStoreWith(CFile& store, CFile& scratch);
