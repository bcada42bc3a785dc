#pragma once
// The entries of the undo journal, the view's memory file whose position is the undo cursor. Every
// entry is a head (its first u32 the entry type), data sized by fields of the head, and a trailing
// u32 entryLength = head + data + 4, so the journal can be walked both ways. The engine writes the
// entries and the program's undo list reads them, both through these structs.
//
// Where these entries go beyond the classic layout (which could not hold the values):
// - Types 31, 32 and 33 keep the low 16 bits of the ordinal count at +4 and the high 16 bits in the
//   formerly reserved u16 at +6 (UndoOrdinalListHead::FullCount()).
// - Type 36 keeps the low 16 bits of the count at +6 and bits 16..23 in the formerly reserved byte
//   at +5; a step that changes more than 16777215 records is written as several entries.
// - Type 40 keeps the documented 376 bytes (the u16 numbers at +208 and +210 hold the low 16 bits)
//   and appends the full 32-bit displayed numbers at +376 and +380: the head is 384 bytes and the
//   entry 388.
// Every other layout is the classic one.

#include "engine/store/ElementRecords.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum UndoRecordType : uint32_t {
    UndoElementAdded = 30,
    UndoElementsDeleted = 31,
    UndoElementsCut = 32,
    UndoElementsPasted = 33,
    UndoElementTransformed = 34,
    UndoAttributeChanged = 35,
    UndoSelectionChanged = 36,
    UndoTextChanged = 37,
    UndoPictureChanged = 38,
    UndoOrderChanged = 39,
    UndoLabelChanged = 40,
};

// Named by the program's undo list; nothing writes them.
enum ReservedUndoRecordType : uint32_t {
    UndoReserved1 = 1,
    UndoReserved10 = 10,
    UndoReserved11 = 11,
    UndoReserved12 = 12,
    UndoReserved14 = 14,
};

enum TransformCode : uint8_t {
    TransformHandleDrag = 0,
    TransformMove = 1,
    TransformRotate = 2,
    TransformFlipHorizontal = 3,
    TransformFlipVertical = 4,
    TransformTurn45 = 5,
    TransformTurn90 = 6,
    TransformTurn180 = 7,
};

enum AttributeGroup : uint8_t {
    AttributePen = 1,
    AttributeFont = 2,
    AttributeFill = 3,
};

enum SelectFlag : uint8_t {
    SelectionSet = 1,
    SelectionCleared = 2,
};

using UndoEntryLength = uint32_t;

struct UndoElementAddedHead {
    uint32_t entryType; // 30
    uint32_t ordinal;
};
static_assert(sizeof(UndoElementAddedHead) == 8);

// Types 31, 32, 33; u32 ordinals in ascending order follow.
struct UndoOrdinalListHead {
    uint32_t entryType;
    uint16_t count;     // low 16 bits
    uint16_t countHigh; // high 16 bits
    uint32_t FullCount() const { return uint32_t(count) | (uint32_t(countHigh) << 16); }
};
static_assert(sizeof(UndoOrdinalListHead) == 8);
static_assert(offsetof(UndoOrdinalListHead, count) == 4);
static_assert(offsetof(UndoOrdinalListHead, countHigh) == 6);

// Type 36; u32 ordinals of the records whose state the step changed follow, ascending.
struct UndoSelectionHead {
    uint32_t entryType;
    uint8_t selectFlag; // SelectFlag
    uint8_t countHigh;  // bits 16..23
    uint16_t count;     // low 16 bits
    uint32_t FullCount() const { return uint32_t(count) | (uint32_t(countHigh) << 16); }
};
static_assert(sizeof(UndoSelectionHead) == 8);
static_assert(offsetof(UndoSelectionHead, selectFlag) == 4);
static_assert(offsetof(UndoSelectionHead, count) == 6);
constexpr uint32_t MaxSelectionEntryCount = 0xFFFFFF;

// Type 34; pointCount points before, then pointCount points after, follow.
struct UndoTransformHead {
    uint32_t entryType;
    uint8_t transformCode; // TransformCode
    uint8_t reserved0[3];
    uint32_t ordinal;
    uint32_t pointCount; // freehand lines, splines, fills and annotation lines; 0 otherwise
    float slotsBefore[12];
    float slotsAfter[12];
    float extraBefore[4];
    float extraAfter[4];
    uint8_t flipBefore;
    uint8_t flipAfter;
    uint8_t reserved1[2];
};
static_assert(sizeof(UndoTransformHead) == 148);
static_assert(offsetof(UndoTransformHead, transformCode) == 4);
static_assert(offsetof(UndoTransformHead, ordinal) == 8);
static_assert(offsetof(UndoTransformHead, pointCount) == 12);
static_assert(offsetof(UndoTransformHead, slotsBefore) == 16);
static_assert(offsetof(UndoTransformHead, slotsAfter) == 64);
static_assert(offsetof(UndoTransformHead, extraBefore) == 112);
static_assert(offsetof(UndoTransformHead, extraAfter) == 128);
static_assert(offsetof(UndoTransformHead, flipBefore) == 144);
static_assert(offsetof(UndoTransformHead, flipAfter) == 145);

// Type 35; only the fields of the entry's group carry meaning.
struct UndoAttributeHead {
    uint32_t entryType;
    uint32_t ordinal;
    uint8_t group; // AttributeGroup
    uint8_t reserved[3];
    FontBlock fontBefore;
    PenStyle penBefore;
    FillStyle fillBefore;
    FontBlock fontAfter;
    PenStyle penAfter;
    FillStyle fillAfter;
};
static_assert(sizeof(UndoAttributeHead) == 180);
static_assert(offsetof(UndoAttributeHead, group) == 8);
static_assert(offsetof(UndoAttributeHead, fontBefore) == 12);
static_assert(offsetof(UndoAttributeHead, penBefore) == 92);
static_assert(offsetof(UndoAttributeHead, fillBefore) == 94);
static_assert(offsetof(UndoAttributeHead, fontAfter) == 96);
static_assert(offsetof(UndoAttributeHead, penAfter) == 176);
static_assert(offsetof(UndoAttributeHead, fillAfter) == 178);

// Type 37; the old text, then the new text, follow (bytes as stored in the record).
struct UndoTextHead {
    uint32_t entryType;
    uint32_t ordinal;
    uint32_t oldLength;
    uint32_t newLength;
    FontBlock fontBefore; // size in tenths of a point, as in the record
    FontBlock fontAfter;
};
static_assert(sizeof(UndoTextHead) == 176);
static_assert(offsetof(UndoTextHead, oldLength) == 8);
static_assert(offsetof(UndoTextHead, newLength) == 12);
static_assert(offsetof(UndoTextHead, fontBefore) == 16);
static_assert(offsetof(UndoTextHead, fontAfter) == 96);

// Type 38; the old image bytes, then the new ones, follow.
struct UndoPictureHead {
    uint32_t entryType;
    uint32_t ordinal;
    uint32_t oldCount;
    uint32_t newCount;
};
static_assert(sizeof(UndoPictureHead) == 16);

// Type 39; count pairs follow.
struct UndoOrderHead {
    uint32_t entryType;
    uint32_t count;
};
static_assert(sizeof(UndoOrderHead) == 8);

struct UndoOrderPair {
    uint32_t ordinalBefore;
    uint32_t ordinalAfter;
};
static_assert(sizeof(UndoOrderPair) == 8);

// Type 40.
struct UndoLabelHead {
    uint32_t entryType;
    uint32_t ordinal; // an annotation line, dimension line or numbered point
    char labelBefore[100];
    char labelAfter[100];
    uint16_t numberBefore; // low 16 bits of displayNumberBefore
    uint16_t numberAfter;
    uint8_t decimalsBefore; // series editor entries only
    uint8_t decimalsAfter;
    uint8_t reserved[2];
    FontBlock fontBefore;
    FontBlock fontAfter;
    uint32_t displayNumberBefore; // the whole displayed numbers, which undo restores
    uint32_t displayNumberAfter;
};
static_assert(sizeof(UndoLabelHead) == 384);
static_assert(offsetof(UndoLabelHead, labelBefore) == 8);
static_assert(offsetof(UndoLabelHead, labelAfter) == 108);
static_assert(offsetof(UndoLabelHead, numberBefore) == 208);
static_assert(offsetof(UndoLabelHead, numberAfter) == 210);
static_assert(offsetof(UndoLabelHead, decimalsBefore) == 212);
static_assert(offsetof(UndoLabelHead, fontBefore) == 216);
static_assert(offsetof(UndoLabelHead, fontAfter) == 296);
static_assert(offsetof(UndoLabelHead, displayNumberBefore) == 376);
static_assert(offsetof(UndoLabelHead, displayNumberAfter) == 380);

// The head size of an entry type; 0 for a number that no entry uses.
constexpr uint32_t UndoHeadSize(uint32_t type) {
    switch (type) {
    case UndoElementAdded:
        return sizeof(UndoElementAddedHead);
    case UndoElementsDeleted:
    case UndoElementsCut:
    case UndoElementsPasted:
        return sizeof(UndoOrdinalListHead);
    case UndoElementTransformed:
        return sizeof(UndoTransformHead);
    case UndoAttributeChanged:
        return sizeof(UndoAttributeHead);
    case UndoSelectionChanged:
        return sizeof(UndoSelectionHead);
    case UndoTextChanged:
        return sizeof(UndoTextHead);
    case UndoPictureChanged:
        return sizeof(UndoPictureHead);
    case UndoOrderChanged:
        return sizeof(UndoOrderHead);
    case UndoLabelChanged:
        return sizeof(UndoLabelHead);
    case UndoReserved1:
        return 108;
    case UndoReserved10:
        return 32;
    case UndoReserved11:
        return 104;
    case UndoReserved12:
        return 8;
    case UndoReserved14:
        return 104;
    default:
        return 0;
    }
}
constexpr uint32_t LargestUndoHeadSize = sizeof(UndoLabelHead);

// The journal walks below are inline because the program's undo list walks the same entries and
// reaches the engine only through its exports.

// The data size that a head of UndoHeadSize(type) bytes announces.
inline ULONGLONG UndoHeadField(const void* head, size_t offset) {
    uint32_t value;
    std::memcpy(&value, static_cast<const BYTE*>(head) + offset, sizeof(value));
    return value;
}

inline ULONGLONG UndoDataSize(uint32_t type, const void* head) {
    switch (type) {
    case UndoElementsDeleted:
    case UndoElementsCut:
    case UndoElementsPasted:
    case UndoSelectionChanged: {
        UndoOrdinalListHead list;
        UndoSelectionHead selection;
        std::memcpy(&list, head, sizeof(list));
        std::memcpy(&selection, head, sizeof(selection));
        return 4ULL * (type == UndoSelectionChanged ? selection.FullCount() : list.FullCount());
    }
    case UndoElementTransformed:
        return 16ULL * UndoHeadField(head, offsetof(UndoTransformHead, pointCount));
    case UndoTextChanged:
        return UndoHeadField(head, offsetof(UndoTextHead, oldLength)) +
               UndoHeadField(head, offsetof(UndoTextHead, newLength));
    case UndoPictureChanged:
        return UndoHeadField(head, offsetof(UndoPictureHead, oldCount)) +
               UndoHeadField(head, offsetof(UndoPictureHead, newCount));
    case UndoOrderChanged:
        return 8ULL * UndoHeadField(head, offsetof(UndoOrderHead, count));
    default:
        return 0;
    }
}

// The entry that starts at entryStart: its type and whole length (head + data + 4), checked
// against its trailing entryLength. False for a short read, an unknown type, an entry that runs
// past the end of the journal or lengths that disagree; the journal position is then undefined.
struct UndoEntryExtent {
    uint32_t type = 0;
    ULONGLONG length = 0;
};
inline bool ReadUndoEntryExtent(CFile& journal, ULONGLONG entryStart, UndoEntryExtent* extent) {
    try {
        const ULONGLONG journalLength = journal.GetLength();
        if (entryStart >= journalLength) {
            return false;
        }
        BYTE head[LargestUndoHeadSize];
        journal.Seek(static_cast<LONGLONG>(entryStart), CFile::begin);
        uint32_t type = 0;
        if (journal.Read(&type, sizeof(type)) != sizeof(type)) {
            return false;
        }
        const uint32_t headSize = UndoHeadSize(type);
        if (headSize == 0) {
            return false;
        }
        journal.Seek(static_cast<LONGLONG>(entryStart), CFile::begin);
        if (journal.Read(head, headSize) != headSize) {
            return false;
        }
        const ULONGLONG length = headSize + UndoDataSize(type, head) + sizeof(UndoEntryLength);
        if (length > journalLength - entryStart) {
            return false;
        }
        journal.Seek(static_cast<LONGLONG>(entryStart + length - sizeof(UndoEntryLength)), CFile::begin);
        UndoEntryLength stored = 0;
        if (journal.Read(&stored, sizeof(stored)) != sizeof(stored) || stored != length) {
            return false;
        }
        *extent = {type, length};
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// Moves the cursor over one whole entry: forward from an entry's first byte to its end, or back
// from an entry's end to its first byte. When the entry's frame does not hold, the cursor stays.
inline bool StepUndoEntryForward(CFile& journal, UndoEntryExtent* extent = nullptr) {
    const ULONGLONG start = journal.GetPosition();
    UndoEntryExtent found;
    const bool ok = ReadUndoEntryExtent(journal, start, &found);
    journal.Seek(static_cast<LONGLONG>(ok ? start + found.length : start), CFile::begin);
    if (ok && extent) {
        *extent = found;
    }
    return ok;
}

inline bool StepUndoEntryBack(CFile& journal, UndoEntryExtent* extent = nullptr) {
    const ULONGLONG end = journal.GetPosition();
    UndoEntryLength length = 0;
    if (end < sizeof(length)) {
        return false;
    }
    journal.Seek(static_cast<LONGLONG>(end - sizeof(length)), CFile::begin);
    UndoEntryExtent found;
    const bool ok = journal.Read(&length, sizeof(length)) == sizeof(length) && length <= end &&
                    ReadUndoEntryExtent(journal, end - length, &found) && found.length == length;
    journal.Seek(static_cast<LONGLONG>(ok ? end - length : end), CFile::begin);
    if (ok && extent) {
        *extent = found;
    }
    return ok;
}
