#pragma once
// Reading and replacing the content of a selected element: the text of a text element, the label,
// number and font of an annotation line, dimension line or numbered point, and the image of a
// picture. Selected means state 1; drawing bits are not looked at. Fonts pass to and from the
// caller with a FontSizeList index and are stored in tenths of a point.
//
// Text and picture writes change the record's length and so rebuild the stream in a scratch file;
// the store is replaced only once the rebuild is complete, and their entries (types 37 and 38) are
// journalled only after that, so a damaged record anywhere leaves store and journal as they were.

#include "engine/interact/ToolState.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/Files.h"

#include <cstdint>

// A label field holds at most this many bytes before its terminating zero.
constexpr size_t MaxLabelBytes = 99;

// The first selected text-bearing record: its text or label into state->text, the displayed
// number of a numbered label into state->labelNumber, its font into *font (size as an index), its
// kind into state->deleteSources. False when there is none before the end or a damaged record.
bool GetElementText(CFile* store, ToolState* state, FontBlock* font);
// Every selected text takes state->text and *font; one type-37 entry per changed record. False
// (store and journal unchanged) for a damaged stream; true, the stream as it was, when no text is
// selected.
bool SetTextRecord(CFile* store, CFile* journal, ToolState* state, FontBlock* font);
// The first selected label-bearing record takes state->text (cut to whole characters within
// MaxLabelBytes), the number (not a dimension line) and *font, in place; one type-40 entry. The
// journal is cut at the start of the call whether or not anything changes.
bool SetLabelText(CFile* store, CFile* journal, ToolState* state, FontBlock* font);
// The whole image of the first selected picture into state->pictureBytes; false for an empty one.
bool GetPictureData(CFile* store, ToolState* state);
// Every selected picture takes state->pictureBytes; one type-38 entry per changed record. Results
// as SetTextRecord.
bool SetPictureData(CFile* store, CFile* journal, ToolState* state);

// The size a record keeps when the caller hands back a font: the index that reading gave out
// keeps the record's own size (a scaled size that no index names survives an edit of the words
// alone); any other index is converted.
uint32_t FontSizeForRecord(uint32_t index, uint32_t recordSize);
