#pragma once
// The item data of one row of the series editor's list: where the row's element lies in the
// stream and the point the view highlights for it. The engine makes it with new when it fills the
// list; the list's owner deletes it with the row.

#include <cstddef>
#include <cstdint>

struct SeriesEditorRow {
    uint64_t recordPosition; // of the record's ElementHeader
    float x;                 // the numbered point, or the annotation line's label anchor
    float y;
};
static_assert(sizeof(SeriesEditorRow) == 16);
static_assert(offsetof(SeriesEditorRow, x) == 8);
