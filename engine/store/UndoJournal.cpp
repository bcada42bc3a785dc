/*
 * Appends undo entries to a journal at its cursor, and finds which record of a stream starts at a
 * given byte. Each typed writer of JournalWriter completes its head and hands head and data to
 * WriteEntry, which cuts the journal once through Cut, measures the entry, writes it and rolls it
 * back on failure. A failed cut, a failed entry or data too large for its fields leaves the writer
 * inactive, and WriteEntry then refuses whatever follows.
 */
#include "engine/store/UndoJournal.h"

#include "engine/store/RecordWalker.h"

#include <limits>
#include <new>

bool TruncateJournal(CFile* journal) {
    if (!journal) {
        return false;
    }
    try {
        const ULONGLONG position = journal->GetPosition();
        // With the cursor at 40 of 100 bytes the last 60 are dropped; at the end of the file there
        // is nothing to drop and the length is left alone.
        if (position < journal->GetLength()) {
            journal->SetLength(position);
        }
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool RecordIndexAtPosition(CFile* store, ULONGLONG position, uint32_t* ordinal) {
    *ordinal = 0;
    RecordWalker walker(*store);
    if (!walker.HasHead()) {
        return false;
    }
    ULONGLONG cursor = walker.FirstRecordPosition();
    uint32_t count = 0;
    // Walks until the cursor reaches or passes the position. With records of 100 and 40 bytes from
    // P, position P+140 gives count 2, while P+120 overshoots to P+140 and fails the equality test
    // below.
    while (cursor < position) {
        const WalkStep step = walker.Next();
        if (step == WalkStep::Record) {
            cursor = walker.EndPosition();
            ++count;
        } else if (step == WalkStep::End) {
            // Reached only when the position lies beyond the EndRecord, since a position exactly
            // on it has already ended the loop. The cursor therefore falls short and the test
            // below answers false.
            cursor = walker.Position();
            break;
        } else {
            return false;
        }
    }
    if (cursor != position) {
        return false;
    }
    try {
        store->Seek(static_cast<LONGLONG>(position), CFile::begin);
    } catch (const CFileException&) {
        return false;
    }
    *ordinal = count;
    return true;
}

bool JournalWriter::Cut() {
    if (!cut_) {
        // Set before the attempt, so a failed cut is not tried again; active_ stays false from
        // then on.
        cut_ = true;
        active_ = active_ && TruncateJournal(journal_);
    }
    return active_;
}

// Returns false so that a failing writer can end with `return Stop()`. Nothing sets active_ back
// to true.
bool JournalWriter::Stop() {
    active_ = false;
    return false;
}

bool JournalWriter::WriteEntry(const void* head, uint32_t headSize,
                               std::initializer_list<std::string_view> data) {
    if (!Cut()) {
        return false;
    }
    // Summed in 64 bits so that large pieces cannot wrap before the limit check, which comes
    // before the first byte is written. An ElementAdded entry gives 8 + 4 = 12.
    ULONGLONG length = ULONGLONG(headSize) + sizeof(UndoEntryLength);
    for (std::string_view piece : data) {
        length += piece.size();
    }
    if (length > std::numeric_limits<UndoEntryLength>::max()) {
        return Stop();
    }
    // Kept for the rollback. If it cannot be read, nothing has been written yet and stopping is
    // enough.
    ULONGLONG start = 0;
    try {
        start = journal_->GetPosition();
    } catch (const CFileException&) {
        return Stop();
    }
    try {
        journal_->Write(head, headSize);
        for (std::string_view piece : data) {
            journal_->Write(piece.data(), static_cast<UINT>(piece.size()));
        }
        const UndoEntryLength entryLength = static_cast<UndoEntryLength>(length);
        journal_->Write(&entryLength, sizeof(entryLength));
        return true;
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    try {
        // Both exceptions above fall through to here. Only the entry that failed is removed;
        // entries completed earlier in the call stay.
        journal_->SetLength(start);
        journal_->Seek(static_cast<LONGLONG>(start), CFile::begin);
    } catch (const CFileException&) {
    }
    return Stop();
}

namespace {
// The view borrows the memory, so the data must outlive the WriteEntry call that uses it.
std::string_view Bytes(const void* data, size_t size) {
    return {static_cast<const char*>(data), size};
}

template <class T> std::string_view BytesOf(const std::vector<T>& items) {
    return Bytes(items.data(), items.size() * sizeof(T));
}
} // namespace

bool JournalWriter::ElementAdded(uint32_t ordinal) {
    const UndoElementAddedHead head{UndoElementAdded, ordinal};
    return WriteEntry(&head, sizeof(head), {});
}

bool JournalWriter::OrdinalList(uint32_t type, const std::vector<uint32_t>& ordinals) {
    if (ordinals.empty()) {
        return active_;
    }
    if (ordinals.size() > std::numeric_limits<uint32_t>::max()) {
        return Stop();
    }
    // The count is split over two 16-bit fields: 70000 is stored as 4464 low and 1 high, since
    // 65536 + 4464 = 70000.
    const auto count = static_cast<uint32_t>(ordinals.size());
    const UndoOrdinalListHead head{type, static_cast<uint16_t>(count & 0xFFFF),
                                   static_cast<uint16_t>(count >> 16)};
    return WriteEntry(&head, sizeof(head), {BytesOf(ordinals)});
}

bool JournalWriter::SelectionChanged(uint8_t selectFlag, const std::vector<uint32_t>& ordinals) {
    size_t first = 0;
    while (first < ordinals.size()) {
        // The cap keeps count >> 16 within its single byte. 20000000 ordinals become one entry of
        // 16777215 and one of 3222785.
        const size_t count = std::min<size_t>(ordinals.size() - first, MaxSelectionEntryCount);
        const UndoSelectionHead head{UndoSelectionChanged, selectFlag, static_cast<uint8_t>(count >> 16),
                                     static_cast<uint16_t>(count & 0xFFFF)};
        if (!WriteEntry(&head, sizeof(head), {Bytes(ordinals.data() + first, count * sizeof(uint32_t))})) {
            return false;
        }
        first += count;
    }
    return active_;
}

bool JournalWriter::Transformed(UndoTransformHead head, const std::vector<tagPOINTF>& before,
                                const std::vector<tagPOINTF>& after) {
    // One pointCount serves both lists, so they must be equally long. Three points each give 148 +
    // 48 + 4 = 200 bytes.
    if (before.size() != after.size() || before.size() > std::numeric_limits<uint32_t>::max()) {
        return Stop();
    }
    head.entryType = UndoElementTransformed;
    head.pointCount = static_cast<uint32_t>(before.size());
    return WriteEntry(&head, sizeof(head), {BytesOf(before), BytesOf(after)});
}

bool JournalWriter::AttributeChanged(UndoAttributeHead head) {
    head.entryType = UndoAttributeChanged;
    return WriteEntry(&head, sizeof(head), {});
}

bool JournalWriter::TextChanged(UndoTextHead head, std::string_view oldText, std::string_view newText) {
    if (oldText.size() > std::numeric_limits<uint32_t>::max() ||
        newText.size() > std::numeric_limits<uint32_t>::max()) {
        return Stop();
    }
    head.entryType = UndoTextChanged;
    head.oldLength = static_cast<uint32_t>(oldText.size());
    head.newLength = static_cast<uint32_t>(newText.size());
    return WriteEntry(&head, sizeof(head), {oldText, newText});
}

bool JournalWriter::PictureChanged(UndoPictureHead head, std::string_view oldImage,
                                   std::string_view newImage) {
    // Each image must fit its own 32-bit count; WriteEntry then checks the sum. Two images of 3 GB
    // pass here but are refused there.
    if (oldImage.size() > std::numeric_limits<uint32_t>::max() ||
        newImage.size() > std::numeric_limits<uint32_t>::max()) {
        return Stop();
    }
    head.entryType = UndoPictureChanged;
    head.oldCount = static_cast<uint32_t>(oldImage.size());
    head.newCount = static_cast<uint32_t>(newImage.size());
    return WriteEntry(&head, sizeof(head), {oldImage, newImage});
}

bool JournalWriter::OrderChanged(const std::vector<UndoOrderPair>& pairs) {
    if (pairs.empty()) {
        return active_;
    }
    if (pairs.size() > std::numeric_limits<uint32_t>::max()) {
        return Stop();
    }
    const UndoOrderHead head{UndoOrderChanged, static_cast<uint32_t>(pairs.size())};
    return WriteEntry(&head, sizeof(head), {BytesOf(pairs)});
}

bool JournalWriter::LabelChanged(UndoLabelHead head) {
    head.entryType = UndoLabelChanged;
    // Overwrites whatever the caller put in the short fields, so they cannot disagree with the
    // full numbers.
    head.numberBefore = static_cast<uint16_t>(head.displayNumberBefore & 0xFFFF);
    head.numberAfter = static_cast<uint16_t>(head.displayNumberAfter & 0xFFFF);
    return WriteEntry(&head, sizeof(head), {});
}
