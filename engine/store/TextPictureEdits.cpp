#include "engine/store/TextPictureEdits.h"

#include "engine/Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordData.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/StreamRebuild.h"
#include "engine/store/UndoApplier.h"
#include "engine/store/UndoJournal.h"
#include "platform/base/WholeCharacters.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

bool IsLabelKind(uint32_t kind) {
    return kind == ElementAnnotation || kind == ElementDimension || kind == ElementNumberedPoint;
}

bool IsTextBearingKind(uint32_t kind) {
    return kind == ElementText || IsLabelKind(kind);
}

// The walked record's variable bytes; false when they cannot be read whole or do not fit a CString.
bool ReadVariableBytes(const RecordWalker& walker, CFile& file, std::string* bytes) {
    if (walker.VariableLength() > static_cast<ULONGLONG>(INT_MAX)) {
        return false;
    }
    const std::vector<BYTE> read = ReadRecordBytes(walker, file);
    bytes->assign(read.begin(), read.end());
    return read.size() == walker.VariableLength();
}

// Walks to the first selected record whose kind `wanted` accepts; false when the walk ends first.
template <class Wanted> bool WalkToSelected(RecordWalker& walker, Wanted wanted) {
    while (walker.Next() == WalkStep::Record) {
        if (walker.Header().state == StateSelected && wanted(walker.Kind())) {
            return true;
        }
    }
    return false;
}

FontBlock RecordFontFromCaller(const FontBlock& given, const FontBlock& recorded) {
    FontBlock font = given;
    font.size = FontSizeForRecord(given.size, recorded.size);
    return font;
}

// The label-bearing fields that the label edit and its undo share.
struct LabelFields {
    FontBlock* font;
    char* label;
    uint32_t* number;  // null for a dimension line
    uint8_t* decimals; // null for a dimension line
};

template <class Record> LabelFields FieldsOf(Record& record) {
    if constexpr (requires { record.displayNumber; }) {
        return {&record.font, record.label, &record.displayNumber, &record.decimals};
    } else {
        return {&record.font, record.label, nullptr, nullptr};
    }
}

// The rebuild shared by the text and the picture write: every selected record of `kind` is
// replaced by `replace(fixed)`, which sets the fixed part and answers the new variable data; the
// entries are written once the store holds the rebuilt stream.
struct PendingEntry {
    uint32_t ordinal;
    std::string oldData;
    FontBlock fontBefore;
    FontBlock fontAfter;
};

template <class Replace>
bool RewriteSelected(CFile* store, uint32_t kind, std::string_view newData,
                     std::vector<PendingEntry>* pending, Replace replace) {
    try {
        CMemFile scratch(1024);
        const bool rebuilt = RebuildStream(*store, scratch, [&](const RecordWalker& walker) {
            if (walker.Header().state != StateSelected || walker.Kind() != kind) {
                return RecordChange::Copy;
            }
            PendingEntry entry{walker.Ordinal(), {}, {}, {}};
            if (!ReadVariableBytes(walker, *store, &entry.oldData)) {
                return RecordChange::Fail;
            }
            BYTE fixed[LargestFixedRecordSize];
            std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
            replace(fixed, &entry);
            if (!WriteResizedFixedPart(walker, scratch, fixed, newData.size())) {
                return RecordChange::Fail;
            }
            scratch.Write(newData.data(), static_cast<UINT>(newData.size()));
            pending->push_back(std::move(entry));
            return RecordChange::Replaced;
        });
        if (!rebuilt) {
            return false;
        }
        ReplaceStoreWith(*store, scratch);
        return true;
    } catch (const CFileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

uint32_t FontSizeForRecord(uint32_t index, uint32_t recordSize) {
    return index == FontIndexFromSize(recordSize) ? recordSize : FontSizeFromIndex(index);
}

bool GetElementText(CFile* store, ToolState* state, FontBlock* font) {
    if (!store || !state || !font) {
        return false;
    }
    try {
        RecordWalker walker(*store);
        if (!WalkToSelected(walker, IsTextBearingKind)) {
            return false;
        }
        FontBlock recorded{};
        switch (walker.Kind()) {
        case ElementText: {
            std::string text;
            if (!ReadVariableBytes(walker, *store, &text)) {
                return false;
            }
            state->text = CString(std::string_view(text));
            recorded = walker.FixedAs<TextRecord>().font;
            break;
        }
        case ElementAnnotation:
        case ElementNumberedPoint:
        case ElementDimension: {
            auto take = [&](auto record) {
                LabelFields fields = FieldsOf(record);
                state->text =
                    CString(std::string_view(fields.label, strnlen(fields.label, sizeof(record.label))));
                if (fields.number) {
                    state->labelNumber = *fields.number;
                }
                recorded = *fields.font;
            };
            if (walker.Kind() == ElementAnnotation) {
                take(walker.FixedAs<AnnotationRecord>());
            } else if (walker.Kind() == ElementNumberedPoint) {
                take(walker.FixedAs<NumberedPointRecord>());
            } else {
                take(walker.FixedAs<DimensionRecord>());
            }
            break;
        }
        }
        *font = recorded;
        font->size = FontIndexFromSize(recorded.size);
        state->deleteSources = walker.Kind();
        return true;
    } catch (const CFileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SetLabelText(CFile* store, CFile* journal, ToolState* state, FontBlock* font) {
    JournalWriter writer(journal);
    writer.Cut();
    if (!store || !state || !font) {
        return false;
    }
    try {
        RecordWalker walker(*store);
        if (!WalkToSelected(walker, IsLabelKind)) {
            return false;
        }
        UndoLabelHead head{};
        head.ordinal = walker.Ordinal();
        const std::string_view text = state->text.View();
        auto change = [&](auto record) {
            LabelFields fields = FieldsOf(record);
            head.fontBefore = *fields.font;
            std::memcpy(head.labelBefore, fields.label, sizeof(head.labelBefore));
            std::memset(fields.label, 0, sizeof(record.label));
            std::memcpy(fields.label, text.data(),
                        WholeCharacterPrefix(text.data(), text.size(), MaxLabelBytes));
            *fields.font = RecordFontFromCaller(*font, head.fontBefore);
            if (fields.number) {
                head.displayNumberBefore = *fields.number;
                // The edit leaves the decimal places alone; its entry says so in both directions.
                head.decimalsBefore = head.decimalsAfter = *fields.decimals;
                *fields.number = state->labelNumber;
                head.displayNumberAfter = *fields.number;
            }
            head.fontAfter = *fields.font;
            std::memcpy(head.labelAfter, fields.label, sizeof(head.labelAfter));
            walker.WriteFixed(&record);
        };
        if (walker.Kind() == ElementAnnotation) {
            change(walker.FixedAs<AnnotationRecord>());
        } else if (walker.Kind() == ElementNumberedPoint) {
            change(walker.FixedAs<NumberedPointRecord>());
        } else {
            change(walker.FixedAs<DimensionRecord>());
        }
        writer.LabelChanged(head);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool SetTextRecord(CFile* store, CFile* journal, ToolState* state, FontBlock* font) {
    if (!store || !state || !font) {
        return false;
    }
    const std::string_view text = state->text.View();
    std::vector<PendingEntry> pending;
    const bool rewritten =
        RewriteSelected(store, ElementText, text, &pending, [&](BYTE* fixed, PendingEntry* entry) {
            TextRecord record;
            std::memcpy(&record, fixed, sizeof(record));
            entry->fontBefore = record.font;
            record.font = RecordFontFromCaller(*font, record.font);
            entry->fontAfter = record.font;
            std::memcpy(fixed, &record, sizeof(record));
        });
    if (!rewritten) {
        return false;
    }
    JournalWriter writer(journal);
    for (const PendingEntry& entry : pending) {
        UndoTextHead head{};
        head.ordinal = entry.ordinal;
        head.fontBefore = entry.fontBefore;
        head.fontAfter = entry.fontAfter;
        if (!writer.TextChanged(head, entry.oldData, text)) {
            break;
        }
    }
    return true;
}

bool GetPictureData(CFile* store, ToolState* state) {
    if (!store || !state) {
        return false;
    }
    try {
        RecordWalker walker(*store);
        if (!WalkToSelected(walker, [](uint32_t kind) { return kind == ElementPicture; })) {
            return false;
        }
        std::string image;
        if (walker.VariableCount() == 0 || !ReadVariableBytes(walker, *store, &image)) {
            return false;
        }
        state->pictureBytes = CString(std::string_view(image));
        return true;
    } catch (const CFileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SetPictureData(CFile* store, CFile* journal, ToolState* state) {
    if (!store || !state) {
        return false;
    }
    const std::string_view image = state->pictureBytes.View();
    std::vector<PendingEntry> pending;
    if (!RewriteSelected(store, ElementPicture, image, &pending, [](BYTE*, PendingEntry*) {})) {
        return false;
    }
    JournalWriter writer(journal);
    for (const PendingEntry& entry : pending) {
        UndoPictureHead head{};
        head.ordinal = entry.ordinal;
        if (!writer.PictureChanged(head, entry.oldData, image)) {
            break;
        }
    }
    return true;
}

extern "C" DELVANE_API BYTE zp7183(BYTE set, CFile* store, CFile* journal, ToolState* state,
                                   FontBlock* font) {
    EngineModuleScope scope;
    if (!state) {
        return 0;
    }
    if (set == 0) {
        state->text.Empty();
        return GetElementText(store, state, font);
    }
    if (state->deleteSources == ElementText) {
        return SetTextRecord(store, journal, state, font);
    }
    return SetLabelText(store, journal, state, font);
}

extern "C" DELVANE_API BYTE zp7180(BYTE set, CFile* store, CFile* journal, ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return 0;
    }
    if (set == 0) {
        state->pictureBytes.Empty();
        return GetPictureData(store, state);
    }
    return SetPictureData(store, journal, state);
}
