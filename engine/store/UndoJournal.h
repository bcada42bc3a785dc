#pragma once
// Writing the undo journal. Every writer of entries follows one protocol: cut the journal at the
// cursor before the first entry of a call, then write each entry whole (head, data, entryLength)
// at the cursor. A write that fails in the middle of an entry cuts the journal back to where that
// entry began, so the journal never holds half an entry, and no further entry is written in the
// call; the change to the stream itself is completed all the same.

#include "engine/store/UndoRecords.h"
#include "platform/base/Files.h"

#include <initializer_list>
#include <string_view>
#include <vector>

// False for a null journal or when a file operation fails; otherwise drops the entries after the
// cursor and answers true.
bool TruncateJournal(CFile* journal);

// The ordinal of the record (or EndRecord) that begins exactly at `position` of the stream: the
// number of records before it, deleted ones included. False when the position lies inside a
// record, before the first record or beyond the EndRecord, or when the walk meets a damaged
// stream. On success the store stands at `position`.
bool RecordIndexAtPosition(CFile* store, ULONGLONG position, uint32_t* ordinal);

class JournalWriter {
public:
    // A null journal journals nothing.
    explicit JournalWriter(CFile* journal) : journal_(journal), active_(journal != nullptr) {}

    // Cuts the journal at the cursor, once per call (later calls only report the state). Writers
    // that must cut whether or not they write call it at their start; WriteEntry calls it itself.
    bool Cut();
    bool Active() const { return active_; }

    // One whole entry: the head (its first u32 the type), the data pieces and entryLength.
    bool WriteEntry(const void* head, uint32_t headSize, std::initializer_list<std::string_view> data);

    bool ElementAdded(uint32_t ordinal);
    // The list writers write nothing, and cut nothing, when no record is concerned.
    // Types 31, 32 and 33.
    bool OrdinalList(uint32_t type, const std::vector<uint32_t>& ordinals);
    // Type 36; very large steps are split into several entries.
    bool SelectionChanged(uint8_t selectFlag, const std::vector<uint32_t>& ordinals);
    // Type 34: entryType and pointCount are set here; `before` and `after` hold the point lists.
    bool Transformed(UndoTransformHead head, const std::vector<tagPOINTF>& before,
                     const std::vector<tagPOINTF>& after);
    bool AttributeChanged(UndoAttributeHead head);
    // Type 37: the lengths are set from the texts.
    bool TextChanged(UndoTextHead head, std::string_view oldText, std::string_view newText);
    // Type 38: the counts are set from the images.
    bool PictureChanged(UndoPictureHead head, std::string_view oldImage, std::string_view newImage);
    bool OrderChanged(const std::vector<UndoOrderPair>& pairs);
    // Type 40: the low 16-bit numbers are derived from the full ones.
    bool LabelChanged(UndoLabelHead head);

private:
    bool Stop();

    CFile* journal_;
    bool active_;
    bool cut_ = false;
};
