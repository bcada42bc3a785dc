#pragma once
// An element's property page: a caption and rows grouped under headers, described once per kind
// and walked in both directions, out of the record into rows and from rows back into a copy.

#include "PropertyItem.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Types.h"

// The three groups that recur on the pages; each appends its rows at the cursor and moves it past
// them, or parses them back from the cursor.
void AddLineAttrItems(PropertyItem** cursor, const PenStyle* pen);
void AddFillAttrItems(PropertyItem** cursor, const FillStyle* fill);
void AddFontAttrItems(PropertyItem** cursor, const FontBlock* font);
void ReadLineAttrItems(PropertyItem** cursor, PenStyle* pen);
void ReadFillAttrItems(PropertyItem** cursor, FillStyle* fill);
void ReadFontAttrItems(PropertyItem** cursor, FontBlock* font);

class CFile;

// The record at `position` read into `copy` (its fixed part) and the rows of its page parsed back
// into that copy. False for a position that holds no element record; nothing is written to the
// store or the rows either way.
bool ParsePropertyRows(CFile* store, ULONGLONG position, PropertyItem* rows, BYTE* copy);
