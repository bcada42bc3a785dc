#pragma once
// The selection is the state byte of each element record (1 = selected), kept in the stream itself.
// These operations change those bytes, journal each change as one selection entry, and keep the
// ToolState's two summaries (how many visible records are selected; kind and attributes of a single
// selection) for the view.

#include "engine/interact/ToolState.h"
#include "engine/render/BoundsIndex.h"
#include "platform/base/Files.h"

#include <cstdint>
#include <functional>

class RecordWalker;

// Toggles the record at ts->snapRecordPos and keeps selectedCount. 0 when the record could not be
// read.
uint8_t ToggleElementSelection(CFile* store, CFile* journal, ToolState* ts);

// Sets every record visible in the current drawing and not deleted to `select` (1 or 0). 1 after a
// complete walk, also when nothing changed; 0 when it stopped at a damaged record, which keeps the
// states written before it and journals nothing. Neither updates selectedCount.
uint8_t SetAllSelection(CFile* store, CFile* journal, uint8_t select);
// The same for the records of one ElementKind.
uint8_t SelectElementsOfKind(CFile* store, CFile* journal, uint8_t select, uint32_t elementKind);

// Recounts the selected records of the current drawing into selectedCount, then the single
// selection.
void UpdateSelectionInfo(CFile* store, ToolState* ts);
// With exactly one record selected: its kind and its line, fill and font attributes, for the
// attribute bar. Otherwise only singleSelectionKind is cleared; the attributes keep their values.
void UpdateSingleSelection(CFile* store, ToolState* ts);

// The one walk behind every selection change: offers each record visible in the current drawing
// whose state is not `state` and that is not deleted to `choose`, sets `state` on those it takes,
// and journals their ordinals as one selection entry. Stop ends the walk as a damaged stream would:
// the states written stay and nothing is journalled. False when the walk did not complete.
enum class RecordChoice { Pass, Take, Stop };
bool ChangeVisibleStates(CFile* store, CFile* journal, uint8_t state,
                         const std::function<RecordChoice(const RecordWalker&)>& choose);
// The same, offering `choose` only the records whose bounds may meet `area` (document units), in
// stream order, through the store's bounds index; the others are passed over unread. For a choice
// that takes no record wholly outside the area.
bool ChangeVisibleStatesMeeting(CFile* store, CFile* journal, uint8_t state, const DeviceBox& area,
                                const std::function<RecordChoice(const RecordWalker&)>& choose);
