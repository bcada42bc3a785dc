#pragma once
// The feedback steps that the mouse, key and context-menu exports share. Every piece of feedback
// is XOR on the FeedbackDC, so each helper both shows and erases: drawing it again with the values
// stored from the previous call removes it.

#include "engine/interact/ToolState.h"

class CDC;
class CFile;

// The marker of the stored snapKind at the stored snapPoint; nothing when snapKind is 0.
void DrawStoredSnapMarker(const ToolState& state, const ViewMapping& view, CDC* dc);

// The construction preview of the armed tool at (x, y) with `flags`.
void DrawPreviewAt(ToolState& state, uint32_t flags, float x, float y, const ViewMapping& view, CDC* dc);

// The transform preview of the selection at (x, y); nothing without a store.
void DrawTransformPreviewAt(ToolState& state, float x, float y, const ViewMapping& view, CFile* store,
                            CDC* dc);

// Erases the marker when one is shown and records that none is.
void ClearSnapMarker(ToolState& state, const ViewMapping& view, CDC* dc);

// The press on a selected element ends without a drag: back to the idle code, nothing snapped.
void EndPressOnSelection(ToolState& state);
