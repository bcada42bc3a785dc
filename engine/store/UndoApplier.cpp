#include "engine/store/UndoApplier.h"

#include "engine/Delvane.h"
#include "engine/edit/EditRecords.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/StreamRebuild.h"
#include "engine/store/UndoRecordFields.h"
#include "engine/store/ZOrder.h"
#include "platform/base/Numbers.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

bool IsUndo(int32_t direction) {
    return direction == 1;
}

// Walks a stream walker to the record of `ordinal`; false when the walk ends first.
bool WalkToOrdinal(RecordWalker& walker, uint32_t ordinal) {
    while (walker.Next() == WalkStep::Record) {
        if (walker.Ordinal() == ordinal) {
            return true;
        }
    }
    return false;
}

template <class T> bool ReadValue(CFile& file, T* value) {
    return file.Read(value, sizeof(T)) == sizeof(T);
}

// The state that types 30 to 33 and 36 give their records in a direction.
uint8_t StateAfterStep(uint32_t type, uint8_t selectFlag, bool undo) {
    switch (type) {
    case UndoElementAdded:
    case UndoElementsPasted:
        return undo ? StateDeleted : StateSelected;
    case UndoElementsDeleted:
    case UndoElementsCut:
        return undo ? StateSelected : StateDeleted;
    default: // selection
        if (selectFlag == SelectionSet) {
            return undo ? StateNormal : StateSelected;
        }
        return undo ? StateSelected : StateNormal;
    }
}

bool SetRecordStates(CFile* store, CFile* journal, uint32_t type, const BYTE* head, bool undo) {
    ULONGLONG first = 0;
    {
        RecordWalker walker(*store);
        if (!walker.HasHead() || walker.Last() == WalkStep::Damaged) {
            return false;
        }
        first = walker.FirstRecordPosition();
    }
    store->Seek(static_cast<LONGLONG>(first), CFile::begin);
    uint32_t counter = 0;
    if (type == UndoElementAdded) {
        UndoElementAddedHead added;
        std::memcpy(&added, head, sizeof(added));
        return SetRecordStateByIndex(store, StateAfterStep(type, 0, undo), added.ordinal, &counter);
    }
    uint32_t count = 0;
    uint8_t selectFlag = 0;
    if (type == UndoSelectionChanged) {
        UndoSelectionHead selection;
        std::memcpy(&selection, head, sizeof(selection));
        count = selection.FullCount();
        selectFlag = selection.selectFlag;
    } else {
        UndoOrdinalListHead list;
        std::memcpy(&list, head, sizeof(list));
        count = list.FullCount();
    }
    const uint8_t state = StateAfterStep(type, selectFlag, undo);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t ordinal = 0;
        if (!ReadValue(*journal, &ordinal) || !SetRecordStateByIndex(store, state, ordinal, &counter)) {
            return false;
        }
    }
    return true;
}

} // namespace

void ReplaceStoreWith(CFile& store, CFile& scratch) {
    store.SetLength(0);
    store.SeekToBegin();
    CopyWholeFile(scratch, store);
}

bool SetRecordStateByIndex(CFile* store, uint8_t state, uint32_t ordinal, uint32_t* counter) {
    RecordWalker walker(*store, store->GetPosition());
    while (walker.Next() == WalkStep::Record) {
        const uint32_t passed = (*counter)++;
        if (passed == ordinal) {
            walker.WriteState(state);
            store->Seek(static_cast<LONGLONG>(walker.EndPosition()), CFile::begin);
            return true;
        }
    }
    return false;
}

bool UndoTransform(CFile* store, CFile* journal, int32_t direction, const UndoTransformHead& head) {
    RecordWalker walker(*store);
    if (!WalkToOrdinal(walker, head.ordinal)) {
        return false;
    }
    const EditLayout& layout = LayoutOfKind(walker.Kind());
    // An entry that does not belong to this record would write its points over the records behind.
    const uint32_t ownCount = layout.pointList ? walker.VariableCount() : 0;
    if (ownCount != head.pointCount) {
        return false;
    }
    const bool undo = IsUndo(direction);
    const float* geometry = undo ? head.slotsBefore : head.slotsAfter;
    const float* extra = undo ? head.extraBefore : head.extraAfter;
    RecordCopy copy(walker);
    for (uint8_t i = 0; i < layout.pointCount; ++i) {
        copy.SetPoint(layout.points[i], tagPOINTF{geometry[2 * i], geometry[2 * i + 1]});
    }
    if (layout.font != 0) {
        FontBlock font = copy.Get<FontBlock>(layout.font);
        font.angle = TruncateToInt(extra[0]);
        copy.Set(layout.font, font);
        copy.Bytes()[layout.flip] = undo ? head.flipBefore : head.flipAfter;
    }
    if (layout.labelPoint != 0) {
        copy.SetPoint(layout.labelPoint, tagPOINTF{extra[1], extra[2]});
    }
    if (layout.radii) {
        std::memcpy(copy.Bytes() + offsetof(RectangleRecord, radii), extra, sizeof(RectangleRecord::radii));
    }
    if (layout.pointCount != 0 || layout.font != 0 || layout.radii) {
        walker.WriteFixed(copy.Bytes());
    }
    if (head.pointCount != 0) {
        const ULONGLONG listBytes = ULONGLONG(head.pointCount) * sizeof(tagPOINTF);
        const ULONGLONG points = journal->GetPosition() + (undo ? 0 : listBytes);
        journal->Seek(static_cast<LONGLONG>(points), CFile::begin);
        walker.SeekToVariableData();
        if (CopyFileBytes(*journal, *store, listBytes) != listBytes) {
            return false;
        }
    }
    return true;
}

bool UndoAttributeChange(CFile* store, int32_t direction, const UndoAttributeHead& head) {
    RecordWalker walker(*store);
    if (!WalkToOrdinal(walker, head.ordinal)) {
        return false;
    }
    const uint32_t offset = AttributeFieldOffset(walker.Kind(), head.group);
    if (offset == 0) {
        return false;
    }
    const bool undo = IsUndo(direction);
    const void* value = nullptr;
    switch (head.group) {
    case AttributePen:
        value = undo ? &head.penBefore : &head.penAfter;
        break;
    case AttributeFont:
        value = undo ? &head.fontBefore : &head.fontAfter;
        break;
    default:
        value = undo ? &head.fillBefore : &head.fillAfter;
        break;
    }
    BYTE fixed[LargestFixedRecordSize];
    std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
    std::memcpy(fixed + offset, value, AttributeFieldSize(head.group));
    walker.WriteFixed(fixed);
    return true;
}

bool UndoLabelFields(CFile* store, int32_t direction, const UndoLabelHead& head) {
    RecordWalker walker(*store);
    if (!WalkToOrdinal(walker, head.ordinal)) {
        return false;
    }
    const bool undo = IsUndo(direction);
    const FontBlock& font = undo ? head.fontBefore : head.fontAfter;
    const char* label = undo ? head.labelBefore : head.labelAfter;
    const uint32_t number = undo ? head.displayNumberBefore : head.displayNumberAfter;
    const uint8_t decimals = undo ? head.decimalsBefore : head.decimalsAfter;
    auto restore = [&](auto record, bool numbered) {
        record.font = font;
        std::memcpy(record.label, label, sizeof(record.label));
        if constexpr (requires { record.displayNumber; }) {
            if (numbered) {
                record.displayNumber = number;
                record.decimals = decimals;
            }
        }
        walker.WriteFixed(&record);
        return true;
    };
    switch (walker.Kind()) {
    case ElementAnnotation:
        return restore(walker.FixedAs<AnnotationRecord>(), true);
    case ElementNumberedPoint:
        return restore(walker.FixedAs<NumberedPointRecord>(), true);
    case ElementDimension:
        return restore(walker.FixedAs<DimensionRecord>(), false);
    default:
        return false;
    }
}

namespace {

// Types 37 and 38: the record of `ordinal` and `kind` takes the old (undo) or new (redo) data of
// the entry, which starts at the journal's position; `prepare` sets the rest of its fixed part.
template <class Prepare>
bool ReplaceRecordData(CFile* store, CFile* journal, uint32_t kind, uint32_t ordinal, ULONGLONG oldBytes,
                       ULONGLONG newBytes, bool undo, Prepare prepare) {
    const ULONGLONG data = journal->GetPosition() + (undo ? 0 : oldBytes);
    const ULONGLONG length = undo ? oldBytes : newBytes;
    CMemFile scratch(1024);
    bool met = false;
    const bool rebuilt = RebuildStream(*store, scratch, [&](const RecordWalker& walker) {
        if (met || walker.Kind() != kind || walker.Ordinal() != ordinal) {
            return RecordChange::Copy;
        }
        BYTE fixed[LargestFixedRecordSize];
        std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
        prepare(fixed);
        if (!WriteResizedFixedPart(walker, scratch, fixed, length)) {
            return RecordChange::Fail;
        }
        journal->Seek(static_cast<LONGLONG>(data), CFile::begin);
        if (CopyFileBytes(*journal, scratch, length) != length) {
            return RecordChange::Fail;
        }
        met = true;
        return RecordChange::Replaced;
    });
    if (!rebuilt || !met) {
        return false;
    }
    ReplaceStoreWith(*store, scratch);
    return true;
}

} // namespace

bool UndoTextAttributes(CFile* store, CFile* journal, int32_t direction, const UndoTextHead& head) {
    const bool undo = IsUndo(direction);
    return ReplaceRecordData(store, journal, ElementText, head.ordinal, head.oldLength, head.newLength, undo,
                             [&](BYTE* fixed) {
                                 const FontBlock& font = undo ? head.fontBefore : head.fontAfter;
                                 std::memcpy(fixed + offsetof(TextRecord, font), &font, sizeof(font));
                             });
}

bool UndoPictureReplace(CFile* store, CFile* journal, int32_t direction, const UndoPictureHead& head) {
    return ReplaceRecordData(store, journal, ElementPicture, head.ordinal, head.oldCount, head.newCount,
                             IsUndo(direction), [](BYTE*) {});
}

bool UndoRecordOrder(CFile* store, CFile* journal, int32_t direction, const UndoOrderHead& head) {
    std::vector<UndoOrderPair> pairs;
    for (uint32_t i = 0; i < head.count; ++i) {
        UndoOrderPair pair;
        if (!ReadValue(*journal, &pair)) {
            return false;
        }
        pairs.push_back(pair);
    }
    if (pairs.empty()) {
        return false;
    }
    const bool undo = IsUndo(direction);
    auto source = [&](size_t i) { return undo ? pairs[i].ordinalAfter : pairs[i].ordinalBefore; };
    auto target = [&](size_t i) { return undo ? pairs[i].ordinalBefore : pairs[i].ordinalAfter; };

    // The backup is also what the records are read from while the store is rebuilt.
    CMemFile backup(1024);
    CopyWholeFile(*store, backup);
    std::vector<ULONGLONG> moved;
    std::vector<ULONGLONG> kept;
    ULONGLONG firstRecord = 0;
    bool hasEnd = false;
    {
        RecordWalker walker(backup);
        for (;;) {
            const WalkStep step = walker.Next();
            if (step == WalkStep::Record) {
                if (moved.size() < pairs.size() && walker.Ordinal() == source(moved.size())) {
                    moved.push_back(walker.Position());
                } else {
                    kept.push_back(walker.Position());
                }
                continue;
            }
            if (step == WalkStep::Damaged) {
                return false;
            }
            hasEnd = step == WalkStep::End;
            break;
        }
        if (moved.size() != pairs.size()) {
            return false;
        }
        firstRecord = walker.FirstRecordPosition();
    }

    bool placedAll = false;
    try {
        store->SetLength(firstRecord);
        store->Seek(static_cast<LONGLONG>(firstRecord), CFile::begin);
        uint32_t written = 0;
        size_t next = 0;
        bool copied = true;
        auto copyRecord = [&](ULONGLONG position) {
            backup.Seek(static_cast<LONGLONG>(position), CFile::begin);
            copied = copied && CopyElementRecords(1, store, &backup, &written) == 0;
        };
        auto placeMoved = [&] {
            while (copied && next < pairs.size() && written == target(next)) {
                copyRecord(moved[next++]);
            }
        };
        for (ULONGLONG position : kept) {
            placeMoved();
            copyRecord(position);
        }
        placeMoved();
        if (hasEnd) {
            WriteEndRecord(*store);
        }
        placedAll = copied && next == pairs.size();
    } catch (const CFileException&) {
    }
    if (!placedAll) {
        ReplaceStoreWith(*store, backup);
    }
    return placedAll;
}

uint8_t ApplyUndoEntry(CFile* store, CFile* journal, uint32_t type, int32_t direction) {
    if (type < UndoElementAdded || type > UndoLabelChanged) {
        return 1;
    }
    if (!store || !journal) {
        return 0;
    }
    try {
        const ULONGLONG start = journal->GetPosition();
        UndoEntryExtent extent;
        if (!ReadUndoEntryExtent(*journal, start, &extent) || extent.type != type) {
            return 0;
        }
        alignas(8) BYTE head[LargestUndoHeadSize];
        const uint32_t headSize = UndoHeadSize(type);
        journal->Seek(static_cast<LONGLONG>(start), CFile::begin);
        if (journal->Read(head, headSize) != headSize) {
            return 0;
        }
        auto as = [&](auto typed) {
            std::memcpy(&typed, head, sizeof(typed));
            return typed;
        };
        bool applied = false;
        switch (type) {
        case UndoElementTransformed:
            applied = UndoTransform(store, journal, direction, as(UndoTransformHead{}));
            break;
        case UndoAttributeChanged:
            applied = UndoAttributeChange(store, direction, as(UndoAttributeHead{}));
            break;
        case UndoTextChanged:
            applied = UndoTextAttributes(store, journal, direction, as(UndoTextHead{}));
            break;
        case UndoPictureChanged:
            applied = UndoPictureReplace(store, journal, direction, as(UndoPictureHead{}));
            break;
        case UndoOrderChanged:
            applied = UndoRecordOrder(store, journal, direction, as(UndoOrderHead{}));
            break;
        case UndoLabelChanged:
            applied = UndoLabelFields(store, direction, as(UndoLabelHead{}));
            break;
        default:
            applied = SetRecordStates(store, journal, type, head, IsUndo(direction));
            break;
        }
        if (!applied) {
            return 0;
        }
        journal->Seek(static_cast<LONGLONG>(start + extent.length - sizeof(UndoEntryLength)), CFile::begin);
        return 1;
    } catch (const CFileException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

extern "C" DELVANE_API BYTE zp7150(CFile* store, CFile* journal, UINT undoRecordType, int direction) {
    EngineModuleScope scope;
    return ApplyUndoEntry(store, journal, undoRecordType, direction);
}
