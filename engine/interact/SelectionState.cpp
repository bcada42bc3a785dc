/*
 * Changes the selected state of element records directly in the store's stream and keeps the tool
 * state's summary of it in step. Bulk changes go through a walk that offers each eligible record
 * to a caller's choice, writes the new state at once and gathers ordinals, which reach the journal
 * as one entry only after the walk completes. A single toggle instead goes straight to a known
 * record position and adjusts the count by one. The bulk functions leave the count alone, so a
 * recount has to follow them before the summary is used. The single-selection attributes depend on
 * that count and are refreshed after it.
 */
#include "engine/interact/SelectionState.h"

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"

#include <cstring>
#include <vector>

namespace {

// Kind 0 stands for every kind; no element record has it.
constexpr uint32_t AnyKind = 0;

// Never answers Stop, so a 0 here comes from a null store, a damaged record or a file exception.
uint8_t SetSelectionWhere(CFile* store, CFile* journal, uint8_t select, uint32_t elementKind) {
    return ChangeVisibleStates(store, journal, select,
                               [elementKind](const RecordWalker& walker) {
                                   return elementKind == AnyKind || walker.Kind() == elementKind
                                              ? RecordChoice::Take
                                              : RecordChoice::Pass;
                               })
               ? 1
               : 0;
}

// The size is the one field converted on the way: the record holds a size, while the tool state
// holds the index that FontIndexFromSize gives for it.
void CopyFont(const FontBlock& stored, FontBlock* out) {
    std::memcpy(out->face, stored.face, sizeof(out->face));
    out->size = FontIndexFromSize(stored.size);
    out->colour = stored.colour;
    out->angle = stored.angle;
    out->bold = stored.bold;
    out->italic = stored.italic;
    out->underline = stored.underline;
}

// The slots are line, fill and font in that order; the fourth is cleared on each call.
void SetAttrValid(ToolState* ts, uint8_t line, uint8_t fill, uint8_t font) {
    ts->attrValid[0] = line;
    ts->attrValid[1] = fill;
    ts->attrValid[2] = font;
    ts->attrValid[3] = 0;
}

// The record is reached as raw bytes, so the pen is copied out rather than read through a cast
// pointer, which would assume an alignment the buffer need not have.
void TakePen(ToolState* ts, const BYTE* fixed, size_t offset) {
    PenStyle pen;
    std::memcpy(&pen, fixed + offset, sizeof(pen));
    ts->lineStyle = pen.lineStyle;
    ts->lineColour = pen.colour;
}

void TakeFill(ToolState* ts, const BYTE* fixed, size_t offset) {
    FillStyle fill;
    std::memcpy(&fill, fixed + offset, sizeof(fill));
    ts->fillPattern = fill.pattern;
    ts->fillColour = fill.colour;
}

void TakeFont(ToolState* ts, const BYTE* fixed, size_t offset) {
    FontBlock font;
    std::memcpy(&font, fixed + offset, sizeof(font));
    CopyFont(font, &ts->font);
}

// The attribute bar's view of one record, by where its kind keeps its pen, fill and font.
void TakeAttributes(const RecordWalker& walker, ToolState* ts) {
    const BYTE* fixed = walker.Fixed();
    // Each case must pair the Take calls with matching valid flags: an attribute whose flag is 0
    // keeps the value of an earlier selection in the tool state.
    switch (walker.Kind()) {
    case ElementLine:
    case ElementFreehand:
    case ElementArc:
    case ElementHalfEllipse:
    case ElementBezier:
    case ElementSpline:
    case ElementPoint:
    case ElementRayFigure:
    case ElementPartFigure:
        // LineRecord stands in for the layouts of all the kinds above; the assertions below the
        // function hold their pen offsets equal. A kind added here needs its own assertion.
        TakePen(ts, fixed, offsetof(LineRecord, pen));
        SetAttrValid(ts, 1, 0, 0);
        break;
    case ElementPicture:
        TakePen(ts, fixed, offsetof(PictureRecord, pen));
        SetAttrValid(ts, 1, 0, 0);
        break;
    case ElementCircle:
    case ElementEllipse:
        TakePen(ts, fixed, offsetof(CircleRecord, pen));
        TakeFill(ts, fixed, offsetof(CircleRecord, fill));
        SetAttrValid(ts, 1, 1, 0);
        break;
    case ElementRectangle:
        TakePen(ts, fixed, offsetof(RectangleRecord, pen));
        TakeFill(ts, fixed, offsetof(RectangleRecord, fill));
        SetAttrValid(ts, 1, 1, 0);
        break;
    case ElementText:
        TakeFont(ts, fixed, offsetof(TextRecord, font));
        SetAttrValid(ts, 0, 0, 1);
        break;
    case ElementFill:
        TakeFill(ts, fixed, offsetof(FillRecord, fill));
        SetAttrValid(ts, 0, 1, 0);
        break;
    case ElementAnnotation:
    case ElementDimension:
    case ElementNumberedPoint:
        TakePen(ts, fixed, offsetof(AnnotationRecord, pen));
        TakeFont(ts, fixed, offsetof(AnnotationRecord, font));
        SetAttrValid(ts, 1, 0, 1);
        break;
    }
    // Set for a kind without a case too; its attributes and valid flags then stay as they were.
    ts->singleSelectionKind = walker.Kind();
}

// The same offsets serve several layouts; pin that they agree.
static_assert(offsetof(LineRecord, pen) == offsetof(PointListRecord, pen));
static_assert(offsetof(LineRecord, pen) == offsetof(ThreePointRecord, pen));
static_assert(offsetof(LineRecord, pen) == offsetof(BezierRecord, pen));
static_assert(offsetof(LineRecord, pen) == offsetof(PointRecord, pen));
static_assert(offsetof(LineRecord, pen) == offsetof(RayFigureRecord, pen));
static_assert(offsetof(LineRecord, pen) == offsetof(PartFigureRecord, pen));
static_assert(offsetof(CircleRecord, pen) == offsetof(ThreePointRecord, pen));
static_assert(offsetof(CircleRecord, fill) == offsetof(ThreePointRecord, fill));
static_assert(offsetof(AnnotationRecord, pen) == offsetof(DimensionRecord, pen));
static_assert(offsetof(AnnotationRecord, pen) == offsetof(NumberedPointRecord, pen));
static_assert(offsetof(AnnotationRecord, font) == offsetof(DimensionRecord, font));
static_assert(offsetof(AnnotationRecord, font) == offsetof(NumberedPointRecord, font));

} // namespace

namespace {

// One record of a state change: Stop ends the change without a journal entry.
RecordChoice OfferRecord(RecordWalker& walker, uint32_t visible, uint8_t state, CFile* journal,
                         const std::function<RecordChoice(const RecordWalker&)>& choose,
                         std::vector<uint32_t>* ordinals) {
    const ElementHeader& header = walker.Header();
    // Records already in the wanted state are passed over before the choice sees them, so the
    // journal lists only real changes. Selecting all when records 0 and 2 of three are already
    // selected writes and journals ordinal 1 alone.
    if (!IsVisibleIn(header.drawingBit, visible) || header.state == StateDeleted || header.state == state) {
        return RecordChoice::Pass;
    }
    const RecordChoice choice = choose(walker);
    if (choice == RecordChoice::Take) {
        walker.WriteState(state);
        // Without a journal the list stays empty, which is also what keeps JournalStates from
        // building a writer on a null file.
        if (journal != nullptr) {
            ordinals->push_back(walker.Ordinal());
        }
    }
    return choice;
}

void JournalStates(CFile* journal, uint8_t state, const std::vector<uint32_t>& ordinals) {
    if (!ordinals.empty()) {
        JournalWriter(journal).SelectionChanged(state == StateSelected ? SelectionSet : SelectionCleared,
                                                ordinals);
    }
}

} // namespace

bool ChangeVisibleStates(CFile* store, CFile* journal, uint8_t state,
                         const std::function<RecordChoice(const RecordWalker&)>& choose) {
    if (store == nullptr) {
        return false;
    }
    std::vector<uint32_t> ordinals;
    try {
        RecordWalker walker(*store);
        const uint32_t visible = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
        while (walker.Next() == WalkStep::Record) {
            if (OfferRecord(walker, visible, state, journal, choose, &ordinals) == RecordChoice::Stop) {
                return false;
            }
        }
        // Next stops the loop both at the regular end and at damage; only Last tells the two
        // apart.
        if (walker.Last() == WalkStep::Damaged) {
            return false;
        }
    } catch (const CFileException&) {
        return false;
    }
    // Reached only after a complete walk, so an entry never describes part of a change.
    JournalStates(journal, state, ordinals);
    return true;
}

bool ChangeVisibleStatesMeeting(CFile* store, CFile* journal, uint8_t state, const DeviceBox& area,
                                const std::function<RecordChoice(const RecordWalker&)>& choose) {
    // A null index, whether switched off or not available, falls back to the full walk. The choice
    // is then offered records outside the area as well, so it must reject those itself.
    const std::shared_ptr<const BoundsIndex> index = BoundsIndexOn() ? BoundsIndexFor(store) : nullptr;
    if (!index) {
        return ChangeVisibleStates(store, journal, state, choose);
    }
    std::vector<uint32_t> ordinals;
    try {
        RecordWalker walker(*store);
        const uint32_t visible = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
        bool stopped = false;
        index->ForEachMeeting(1.0, area, [&](const RecordBox& box) {
            // The ordinal is handed over with the position because the walker has not counted the
            // records it jumps, and OfferRecord journals the walker's ordinal.
            walker.SkipTo(box.position, box.ordinal);
            // The order of the two tests matters: OfferRecord may look at the walker only after
            // Next has delivered a record.
            stopped = walker.Next() != WalkStep::Record ||
                      OfferRecord(walker, visible, state, journal, choose, &ordinals) == RecordChoice::Stop;
            return !stopped;
        });
        // Damage noted by the index fails the change even if every box visited was read well,
        // matching the full walk, which would have run into it.
        if (stopped || index->End() == WalkStep::Damaged) {
            return false;
        }
    } catch (const CFileException&) {
        return false;
    }
    JournalStates(journal, state, ordinals);
    return true;
}

// Returns 1 once the new state is written, even if no journal entry could be made for it.
uint8_t ToggleElementSelection(CFile* store, CFile* journal, ToolState* ts) {
    ts->singleSelectionKind = 0;
    if (store == nullptr) {
        return 0;
    }
    const ULONGLONG position = ts->snapRecordPos;
    ElementHeader header{};
    bool selected = false;
    try {
        store->Seek(static_cast<LONGLONG>(position), CFile::begin);
        // Only an element record is toggled: a stale position must not write into whatever lies
        // there now.
        if (store->Read(&header, sizeof(header)) != sizeof(header) || !IsElementKind(header.kind)) {
            return 0;
        }
        selected = header.state == StateNormal;
        header.state = selected ? StateSelected : StateNormal;
        // The read moved the file position past the header, so it must be set back or the write
        // would land on the bytes that follow.
        store->Seek(static_cast<LONGLONG>(position), CFile::begin);
        store->Write(&header, sizeof(header));
    } catch (const CFileException&) {
        return 0;
    }
    if (selected) {
        ++ts->selectedCount;
    } else if (ts->selectedCount > 0) {
        --ts->selectedCount;
    }

    JournalWriter writer(journal);
    uint32_t ordinal = 0;
    // The journal names records by ordinal while the snap result holds a position, hence the
    // lookup; if it fails, the toggle stands without an entry.
    if (writer.Cut() && RecordIndexAtPosition(store, position, &ordinal)) {
        writer.SelectionChanged(selected ? SelectionSet : SelectionCleared, {ordinal});
    }
    // Must come after the count is adjusted, since it acts only on a count of 1: deselecting one
    // of two records brings the count to 1 and loads the attributes of the remaining one.
    UpdateSingleSelection(store, ts);
    return 1;
}

uint8_t SetAllSelection(CFile* store, CFile* journal, uint8_t select) {
    return SetSelectionWhere(store, journal, select, AnyKind);
}

uint8_t SelectElementsOfKind(CFile* store, CFile* journal, uint8_t select, uint32_t elementKind) {
    // Passed on unchanged, 0 would match every record and turn a request for one kind into a
    // change of all.
    if (elementKind == AnyKind) {
        // Not a kind of any record: the walk runs and changes nothing.
        elementKind = ElementEnd;
    }
    return SetSelectionWhere(store, journal, select, elementKind);
}

void UpdateSelectionInfo(CFile* store, ToolState* ts) {
    ts->selectedCount = 0;
    ts->singleSelectionKind = 0;
    if (store == nullptr) {
        return;
    }
    uint64_t count = 0;
    try {
        RecordWalker walker(*store);
        const uint32_t visible = walker.HasHead() ? CurrentVisibilityMask(walker.Head()) : 0;
        while (walker.Next() == WalkStep::Record) {
            const ElementHeader& header = walker.Header();
            // A selected record hidden in the current drawing keeps its state but is not counted.
            count += header.state == StateSelected && IsVisibleIn(header.drawingBit, visible) ? 1 : 0;
        }
    } catch (const CFileException&) {
    }
    ts->selectedCount = count;
    UpdateSingleSelection(store, ts);
}

void UpdateSingleSelection(CFile* store, ToolState* ts) {
    ts->singleSelectionKind = 0;
    // Relies on selectedCount being current; it is not recounted here, and any value but 1 avoids
    // the walk.
    if (ts->selectedCount != 1 || store == nullptr) {
        return;
    }
    try {
        RecordWalker walker(*store);
        while (walker.Next() == WalkStep::Record) {
            if (walker.Header().state == StateSelected) {
                TakeAttributes(walker, ts);
                return;
            }
        }
    } catch (const CFileException&) {
    }
}

// Clears selected records whether or not the current drawing shows them, unlike SetAllSelection,
// and writes no journal entry. No tool state is passed in, so a caller that holds one has to
// recount.
extern "C" DELVANE_API void zp7119(CFile* store) {
    // Runs in the caller's module state: the series editor calls it on its way out.
    if (store == nullptr) {
        return;
    }
    try {
        RecordWalker walker(*store);
        while (walker.Next() == WalkStep::Record) {
            if (walker.Header().state == StateSelected) {
                walker.WriteState(StateNormal);
            }
        }
    } catch (const CFileException&) {
    }
}

extern "C" DELVANE_API void zp7151(CFile* store, ToolState* state) {
    EngineModuleScope scope;
    if (state == nullptr) {
        return;
    }
    // A null store is let through on purpose of the callee's own check, which resets the count and
    // the single kind to 0.
    UpdateSelectionInfo(store, state);
}
