// The series editor's two exports: listing the numbered points and annotation lines of one series,
// and writing the edited rows back.

#include "Delvane.h"
#include "SeriesEditorRow.h"
#include "engine/interact/SelectionState.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"
#include "platform/base/Numbers.h"
#include "platform/base/WholeCharacters.h"
#include "platform/wnd/Wnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What the two kinds have in common, at their own offsets.
struct NumberedFields {
    uint16_t* seriesIndex;
    uint32_t* systemNumber;
    uint32_t* displayNumber;
    uint8_t* decimals;
    char (*label)[100];
    FontBlock* font;
    tagPOINTF shownAt;
};

NumberedFields FieldsOf(uint32_t kind, BYTE* fixed) {
    if (kind == ElementNumberedPoint) {
        auto* r = reinterpret_cast<NumberedPointRecord*>(fixed);
        return {&r->seriesIndex, &r->systemNumber, &r->displayNumber, &r->decimals,
                &r->label,       &r->font,         r->point};
    }
    auto* r = reinterpret_cast<AnnotationRecord*>(fixed);
    return {&r->seriesIndex, &r->systemNumber, &r->displayNumber, &r->decimals,
            &r->label,       &r->font,         r->labelAnchor};
}

bool IsSeriesMember(uint32_t kind) {
    return kind == ElementNumberedPoint || kind == ElementAnnotation;
}

// The number a column's text begins with, held to what a 32-bit field can take.
int32_t LeadingNumber(const CString& text) {
    const long long value = ParseIntegerCLocale(text.GetString());
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

extern "C" DELVANE_API BYTE zp7104(BYTE series, CFile* store, CListCtrl* list, int* count, ToolState* state) {
    EngineModuleScope scope;
    if (!store || !list) {
        return 1;
    }
    BYTE result = 0;
    int rows = 0;
    RecordWalker walker(*store);
    for (WalkStep step; (step = walker.Next()) != WalkStep::End && step != WalkStep::EndOfData;) {
        if (step == WalkStep::Damaged) {
            result = 1;
            break;
        }
        if (walker.Header().state == StateDeleted || !IsSeriesMember(walker.Kind())) {
            continue;
        }
        alignas(8) BYTE fixed[LargestFixedRecordSize];
        std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
        const NumberedFields f = FieldsOf(walker.Kind(), fixed);
        if (*f.seriesIndex != series) {
            continue;
        }
        CString text;
        text.Format("(%ld)", static_cast<long>(static_cast<int32_t>(*f.systemNumber)));
        const int row = list->InsertItem(rows, text);
        if (row < 0) {
            result = 1;
            break;
        }
        text.Format("%ld", static_cast<long>(static_cast<int32_t>(*f.displayNumber)));
        list->SetItemText(row, 1, text);
        const CString label = StoredLabel(*f.label);
        list->SetItemText(row, 2, label);
        text.Format("%d", *f.decimals);
        list->SetItemText(row, 3, text);
        list->SetItemText(row, 4, LabelShowingNumber(label, *f.displayNumber, *f.decimals));
        list->SetItemData(row, reinterpret_cast<DWORD_PTR>(
                                   new SeriesEditorRow{walker.Position(), f.shownAt.x, f.shownAt.y}));
        ++rows;
        walker.WriteState(StateSelected);
    }
    if (count) {
        *count = rows;
    }
    UpdateSelectionInfo(store, state);
    return result;
}

extern "C" DELVANE_API BYTE zp7117(BYTE series, BYTE markLowest, int lowestNumber, CFile* store,
                                   CFile* journal, CListCtrl* list, int* count, ToolState* state) {
    EngineModuleScope scope;
    if (!store) {
        return 1;
    }
    JournalWriter writer(journal);
    writer.Cut();
    // Only the rows the list really has, and only those that carry their element's position.
    std::vector<const SeriesEditorRow*> rows;
    const int rowCount = list && count ? std::min(*count, list->GetItemCount()) : 0;
    for (int i = 0; i < rowCount; ++i) {
        rows.push_back(reinterpret_cast<const SeriesEditorRow*>(list->GetItemData(i)));
    }
    BYTE result = 0;
    RecordWalker walker(*store);
    for (WalkStep step; (step = walker.Next()) != WalkStep::End && step != WalkStep::EndOfData;) {
        if (step == WalkStep::Damaged) {
            result = 1;
            break;
        }
        if (walker.Header().state != StateSelected || !IsSeriesMember(walker.Kind())) {
            continue;
        }
        alignas(8) BYTE fixed[LargestFixedRecordSize];
        std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
        const NumberedFields f = FieldsOf(walker.Kind(), fixed);
        // A selected element of another series was never listed: it is not the editor's to change.
        if (*f.seriesIndex != series) {
            continue;
        }
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const SeriesEditorRow* r) {
            return r && r->recordPosition == walker.Position();
        });
        auto* header = reinterpret_cast<ElementHeader*>(fixed);
        // Each entry follows its record's change, in stream order, so that undoing the OK walks
        // the records back in the order the walk met them.
        if (row == rows.end()) {
            header->state = StateDeleted;
            walker.WriteFixed(fixed);
            writer.OrdinalList(UndoElementsDeleted, {walker.Ordinal()});
            continue;
        }
        const int index = static_cast<int>(row - rows.begin());
        UndoLabelHead entry{};
        entry.entryType = UndoLabelChanged;
        entry.ordinal = walker.Ordinal();
        entry.fontBefore = *f.font;
        entry.displayNumberBefore = *f.displayNumber;
        entry.decimalsBefore = *f.decimals;
        std::memcpy(entry.labelBefore, *f.label, sizeof(entry.labelBefore));

        const int32_t number = LeadingNumber(list->GetItemText(index, 1));
        *f.displayNumber = static_cast<uint32_t>(number);
        const CString label = list->GetItemText(index, 2);
        const size_t kept = WholeCharacterPrefix(label.GetString(), static_cast<size_t>(label.GetLength()),
                                                 sizeof(*f.label) - 1);
        std::memset(*f.label, 0, sizeof(*f.label));
        std::memcpy(*f.label, label.GetString(), kept);
        *f.decimals = static_cast<uint8_t>(std::clamp(LeadingNumber(list->GetItemText(index, 3)), 0, 6));
        const uint8_t mark = markLowest == 1 && number == lowestNumber ? 1 : 0;
        f.font->bold = mark;
        f.font->underline = mark;
        header->state = StateNormal;

        entry.fontAfter = *f.font;
        entry.displayNumberAfter = *f.displayNumber;
        entry.decimalsAfter = *f.decimals;
        std::memcpy(entry.labelAfter, *f.label, sizeof(entry.labelAfter));
        walker.WriteFixed(fixed);
        writer.LabelChanged(entry);
    }
    UpdateSelectionInfo(store, state);
    return result;
}
