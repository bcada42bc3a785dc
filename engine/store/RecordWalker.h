#pragma once
// The one walk over the element records of a stream. Every operation that goes from record to
// record uses it, so the frame of each record is checked in one place before any caller looks at
// it.
//
// Next() reads the 16-byte ElementHeader at the next record position and answers:
// - Record: an element record whose frame holds: kind 32811..32828, length at least the kind's
//   fixed size (so at least 16), the record ends within the stream, and for the kinds with
//   variable data the stored count agrees with the length (points: fixed + 8n; text, picture and
//   part bytes: fixed + n). The fixed part (header included) has been read and is kept; the file
//   stands at the first byte after it, where the variable data begins.
// - End: the EndRecord (kind 2). The file stands at its first byte, ready to be written over.
// - EndOfData: fewer than 16 bytes could be read: the stream ends without an EndRecord.
// - Damaged: any other kind or a frame that does not hold, a TrailingBlock that runs past the end
//   of the stream, a head that cannot be read whole, or a file error during the walk.
// After End, EndOfData or Damaged every further Next() gives the same answer without touching the
// file. The walk only moves forward: the next record position is the current one plus a length
// of at least 16, and nothing is ever allocated from a stored length.
//
// Between two calls of Next() the caller may seek, read and write the file as it likes (read the
// variable data, write the fixed part back, change the state); Next() positions the file itself.
//
// A plain CMemFile (not a class derived from it, whose reads and writes may do more) is walked in
// its bytes, without a call of the file per read: the answers, the kept fixed part and the file's
// position after every step are those of the walk through Read and Seek.

#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"

#include <cstring>
#include <memory>
#include <type_traits>

enum class WalkStep { Record, End, EndOfData, Damaged };

class RecordWalker {
public:
    // A drawing stream: reads the DrawingSetBlock at 0 once and starts behind the TrailingBlock.
    explicit RecordWalker(CFile& stream);
    // Bare records from `firstRecord` on (the clipboard, a part file's body, a scratch copy, one
    // record of a stream); there is no head.
    RecordWalker(CFile& file, ULONGLONG firstRecord);
    RecordWalker(const RecordWalker&) = delete;
    RecordWalker& operator=(const RecordWalker&) = delete;
    ~RecordWalker();

    // Only for the first constructor: whether the head was read whole, and the head.
    bool HasHead() const { return head_ != nullptr; }
    const DrawingSetBlock& Head() const { return *head_; }
    DrawingSetBlock& Head() { return *head_; }

    // Where the first record begins (behind the TrailingBlock for a stream).
    ULONGLONG FirstRecordPosition() const { return firstRecord_; }

    WalkStep Next();
    WalkStep Last() const { return last_; }
    // For a walk led by a table made from these same bytes: the next Next() reads the record that
    // the table puts at `position` as the `ordinal`-th. Only forward: a position before the next
    // record, or an ordinal before the next one, is ignored. Next() checks the frame as ever.
    void SkipTo(ULONGLONG position, uint32_t ordinal);

    // The current record (after Record) or EndRecord (after End).
    const ElementHeader& Header() const { return header_; }
    uint32_t Kind() const { return header_.kind; }
    ULONGLONG Position() const { return position_; }
    ULONGLONG EndPosition() const { return position_ + header_.length; }
    // The ordinal of the current record; after End, EndOfData or Damaged the number of records
    // passed, which is the ordinal the next appended record receives.
    uint32_t Ordinal() const { return ordinal_; }

    uint32_t FixedSize() const { return fixedSize_; }
    // n of a kind with variable data (points or bytes), 0 for the others.
    uint32_t VariableCount() const { return variableCount_; }
    ULONGLONG VariableLength() const { return ULONGLONG(header_.length) - fixedSize_; }

    // The fixed part as read, header included.
    const BYTE* Fixed() const { return fixed_; }
    template <class Body> Body FixedAs() const {
        static_assert(std::is_trivially_copyable_v<Body>);
        Body body{};
        std::memcpy(&body, fixed_, sizeof(Body) <= fixedSize_ ? sizeof(Body) : fixedSize_);
        return body;
    }

    void SeekToRecord() const;
    void SeekToVariableData() const;
    void SeekBehindRecord() const;
    // Writes `bytes` (FixedSize() of them) over the record's fixed part and keeps them as the
    // fixed part; the header's kind and length are kept as checked, whatever `bytes` holds.
    void WriteFixed(const void* bytes);
    // The kept fixed part for a change in place, written back by WriteEditedFixed() with the same
    // guarantee as WriteFixed, without copying it in and out.
    BYTE* FixedForEdit() { return fixed_; }
    void WriteEditedFixed();
    // Writes the header back with a new state (selection, deletion in place).
    void WriteState(uint8_t state);

    // After Record, when the stream is a plain CMemFile that still holds the whole record: its
    // bytes, header first, for a change in place of its variable data (a write of the file; the
    // record may lie at any alignment). Otherwise nullptr: the caller goes through the file.
    BYTE* HeldRecordForEdit();

private:
    WalkStep Finish(WalkStep step);
    WalkStep NextInMemory();
    // The count check of a kind with variable data, on the fixed part as read, and the step taken.
    WalkStep TakeRecord(const RecordShape& shape, const BYTE* fixedPart);
    // The held bytes of [position_, position_ + length) for a change in place, or nullptr.
    BYTE* HeldBytesForEdit(ULONGLONG length);
    // Where the memory file's bytes lie and how many: taken again whenever its revision has moved.
    void TakeHeldBytes();

    CFile& file_;
    CMemFile* memory_ = nullptr;
    const BYTE* held_ = nullptr;
    ULONGLONG heldLength_ = 0;
    ULONGLONG heldRevision_ = 0;
    bool heldTaken_ = false;
    std::unique_ptr<DrawingSetBlock> head_;
    ULONGLONG firstRecord_ = 0;
    ULONGLONG next_ = 0;
    ULONGLONG position_ = 0;
    uint32_t ordinal_ = 0;
    uint32_t passed_ = 0;
    uint32_t fixedSize_ = 0;
    uint32_t variableCount_ = 0;
    WalkStep last_ = WalkStep::Record;
    bool finished_ = false;
    ElementHeader header_{};
    // Whole blocks of the held bytes are taken at once, so the copy has room for the last one.
    static constexpr uint32_t FixedBlock = 16;
    alignas(8) BYTE fixed_[(LargestFixedRecordSize + FixedBlock - 1) / FixedBlock * FixedBlock]{};
};
