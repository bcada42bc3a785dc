#pragma once
// Which records a paint may leave out because nothing of them can reach the DC's clip: a strip
// repaint after a scroll, or a deep zoom that shows a corner of the page, then costs what it shows.
// The test is conservative: a record is left out only when its geometry, grown by the widest pen
// any of its passes can take and a margin for the raster rules, lies wholly outside the clip box.
// Kinds whose extent is not known from their fixed part alone (texts, labels, point lists, arcs,
// ellipses, pictures, part figures) are always drawn.

#include "engine/render/ElementRenderer.h"

class RecordWalker;

struct CullingBox {
    bool active = false; // false: draw everything (no clip box, or no usable pixel factor)
    double left = 0, top = 0, right = 0, bottom = 0; // logical clip box grown by the margin
};

// The box of one DrawElements call, from the DC's clip box as it stands at the start.
CullingBox CullingBoxOf(const ElementPass& pass);

// False only when the record at the walker certainly draws nothing inside the box.
bool RecordMayShow(const ElementPass& pass, const RecordWalker& walker, const CullingBox& box);

// The full walk, for tests that hold the culled paint against it; on unless turned off.
void UseRecordCulling(bool on);
