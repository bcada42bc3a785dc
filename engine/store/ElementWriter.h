#pragma once
// Writing the element that a finished drawing-tool action describes. While an element is drawn the
// interaction exports only collect its points in the ToolState; it reaches the stream here, at the
// commit, as one or more new selected records of the current drawing.

#include "engine/interact/ToolState.h"
#include "platform/base/Files.h"

// Writes the records of `armedTool` at the store's position (the first byte of its EndRecord) and
// leaves the position behind the last byte written; the caller writes the EndRecord there. Every
// record gets the next ordinal and one type-30 entry, after the journal was cut at its cursor; a
// position that is not a record boundary of a sound stream writes the records without entries.
// A numbered point or an annotation line whose series the ToolState does not name is not written.
// The dimension line's computed points are left in P2..P6, the series counters advance.
void WriteElementRecord(CFile* store, CFile* journal, ToolState* state, double tenthsMmPerPixelY);

// The commit of a drawing tool's element: clears the selection (journalled), writes the records over
// the EndRecord, ends the stream again and recounts the selection. A store that is not whole (its
// walk does not end at an EndRecord that is its last 16 bytes) is left alone: false.
bool CommitNewElement(CFile* store, CFile* journal, ToolState* state, double tenthsMmPerPixelY);
