/*
 * Reads part files, fits them to a rectangle and inserts them into a drawing stream. An insertion
 * loads the file into memory and checks its header, then takes one of two ways: with tool option 1
 * the records are scaled, moved and appended one by one as elements of the target drawing;
 * otherwise the whole image is embedded behind a single figure record. Both ways write at the
 * store's current position, so anything that moves it must put it back. Series counters in the
 * tool state advance as numbered records are copied.
 */
#include "engine/store/PartFiles.h"

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordScaling.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "platform/base/Numbers.h"

#include <cstring>
#include <limits>
#include <memory>

// Reads into a local first, so `*header` is untouched when the answer is false. On success the
// position is at the first record.
bool ReadPartHeader(CFile& part, PartHeader* header) {
    part.SeekToBegin();
    PartHeader read{};
    if (part.Read(&read, sizeof(read)) != sizeof(read) || read.magic != StoreMagic ||
        !HasStoreFormat(read.formatWord)) {
        return false;
    }
    *header = read;
    return true;
}

// Scales the records in place; the result is 1 whatever happens. The factor is the target's extent
// over the header's right or bottom: a right of 200 fitted to 100..400 gives 300 / 200 = 1.5. A
// target running from 400 to 100 gives -1.5, which mirrors the part.
uint8_t FitPartRecords(RECT target, CFile* part) {
    if (!part) {
        return 1;
    }
    try {
        part->SeekToBegin();
        PartHeader header{};
        if (part->Read(&header, sizeof(header)) != sizeof(header) || !HasPartSize(header)) {
            return 1;
        }
        // Widths in 64 bits: two extreme coordinates must not overflow before the division.
        const auto width = static_cast<double>(int64_t(target.right) - target.left);
        const auto height = static_cast<double>(int64_t(target.bottom) - target.top);
        const auto sx = static_cast<float>(width / header.right);
        const auto sy = static_cast<float>(height / header.bottom);
        if (sx == 1.0f && sy == 1.0f) {
            return 1;
        }
        // Only the records are rewritten; the header keeps its old bounds.
        RecordWalker walker(*part, sizeof(PartHeader));
        while (walker.Next() == WalkStep::Record) {
            if (!ScaleWalkedRecord(walker, *part, sx, sy, false)) {
                break;
            }
        }
    } catch (const CFileException&) {
    }
    return 1;
}

namespace {

// The record takes the counter's value and the counter moves on: at 7 the record gets 7 and the
// series is left at 8. Without a series the record keeps the numbers it had in the part.
template <class Record> void TakeNextNumbers(BYTE* fixed, SeriesRecord* series, uint32_t seriesIndex) {
    if (!series) {
        return;
    }
    Record record;
    std::memcpy(&record, fixed, sizeof(record));
    record.seriesIndex = static_cast<uint16_t>(seriesIndex & 0xFF);
    record.systemNumber = series->nextSystemNumber++;
    record.displayNumber = series->nextDisplayNumber++;
    std::memcpy(fixed, &record, sizeof(record));
}

// The journal only switches the listing on; nothing is written to it here.
void ListOrdinal(CFile* journal, uint32_t* nextOrdinal, std::vector<uint32_t>* ordinals) {
    if (journal && nextOrdinal && ordinals) {
        ordinals->push_back(*nextOrdinal);
        ++*nextOrdinal;
    }
}

} // namespace

// The point series' owner wins over the current drawing. 0 means there is no series and the head
// gave no valid current drawing.
uint32_t InsertionDrawingBit(CFile& store, const ToolState& state) {
    if (state.pointSeries) {
        return state.pointSeries->ownerBit;
    }
    // Reading the head moves the position, and the caller's records are written where the store
    // stands, so it is restored below.
    const ULONGLONG position = store.GetPosition();
    auto head = std::make_unique<DrawingSetBlock>();
    uint32_t bit = 0;
    if (ReadDrawingSetBlock(store, head.get()) && head->currentDrawing < MaxDrawings) {
        bit = head->drawings[head->currentDrawing].ownBit;
    }
    store.Seek(static_cast<LONGLONG>(position), CFile::begin);
    return bit;
}

// Starts at the source's current position, which must be a record's start, not the part header.
// Returns 0 at the end and 1 on damage or a file error; records copied before that stay in the
// target and their series numbers stay used.
uint8_t CopyPartRecords(uint32_t drawingBit, CFile* source, CFile* target, CFile* journal,
                        uint32_t* nextOrdinal, std::vector<uint32_t>* ordinals, ToolState* state) {
    if (!source || !target) {
        return 1;
    }
    try {
        RecordWalker walker(*source, source->GetPosition());
        for (;;) {
            const WalkStep step = walker.Next();
            // The part's end record is not copied, so the target gets none from here.
            if (step == WalkStep::End || step == WalkStep::EndOfData) {
                return 0;
            }
            if (step == WalkStep::Damaged) {
                return 1;
            }
            // The changes are made in this buffer, leaving the source's records as they were.
            BYTE fixed[LargestFixedRecordSize];
            std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
            ElementHeader header = walker.Header();
            header.state = StateSelected;
            header.drawingBit = drawingBit;
            std::memcpy(fixed, &header, sizeof(header));
            // Two indices share one value: 0x0302 gives series 2 to numbered points and, shifted
            // by 8, series 3 to annotations.
            if (state && walker.Kind() == ElementNumberedPoint) {
                TakeNextNumbers<NumberedPointRecord>(fixed, state->pointSeries, state->seriesIndices);
            } else if (state && walker.Kind() == ElementAnnotation) {
                TakeNextNumbers<AnnotationRecord>(fixed, state->annotationSeries, state->seriesIndices >> 8);
            }
            if (!CopyWalkedRecordWithFixed(walker, *source, *target, fixed)) {
                return 1;
            }
            // Listed only after the copy succeeded, so each ordinal stands for a record that is in
            // the target.
            ListOrdinal(journal, nextOrdinal, ordinals);
        }
    } catch (const CFileException&) {
        return 1;
    }
}

void InsertPartFile(CFile* store, CFile* journal, uint32_t* nextOrdinal, std::vector<uint32_t>* ordinals,
                    ToolState* state) {
    if (!store || !state) {
        return;
    }
    // Scaling and moving happen in this copy; the store is only appended to.
    CMemFile copy(1024);
    {
        CFile file;
        if (!file.Open(state->partPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
            return;
        }
        try {
            CopyWholeFile(file, copy);
        } catch (const CFileException&) {
            return;
        }
    }
    PartHeader header{};
    if (!ReadPartHeader(copy, &header)) {
        return;
    }
    const tagPOINTF p0 = state->points[0];
    const tagPOINTF p1 = state->points[1];
    // Whole pixels serve only the record-by-record way; the figure's corners below keep their
    // fractions.
    const RECT target{TruncateToInt(p0.x), TruncateToInt(p0.y), TruncateToInt(p1.x), TruncateToInt(p1.y)};
    try {
        const uint32_t drawingBit = InsertionDrawingBit(*store, *state);
        if (state->toolOption == 1) {
            // Scaling must come before moving, or the offset would be scaled too: x = 200 with
            // factor 1.5 and offset 100 becomes 400, but 450 the other way round.
            FitPartRecords(target, &copy);
            const auto dx = static_cast<float>(double(target.left) - header.left);
            const auto dy = static_cast<float>(double(target.top) - header.top);
            RecordWalker walker(copy, sizeof(PartHeader));
            while (walker.Next() == WalkStep::Record) {
                if (!OffsetWalkedRecord(walker, copy, dx, dy)) {
                    break;
                }
            }
            // The walks moved the position, and CopyPartRecords starts reading wherever the copy
            // stands.
            copy.Seek(sizeof(PartHeader), CFile::begin);
            CopyPartRecords(drawingBit, &copy, store, journal, nextOrdinal, ordinals, state);
            return;
        }
        const ULONGLONG partLength = copy.GetLength();
        // The record's 32-bit length covers its fixed part plus the image; subtracting here keeps
        // that sum from wrapping.
        if (partLength > std::numeric_limits<uint32_t>::max() - sizeof(PartFigureRecord)) {
            return;
        }
        PartFigureRecord record{};
        record.start.header = {ElementPartFigure,
                               drawingBit,
                               StateSelected,
                               {0, 0, 0},
                               static_cast<uint32_t>(sizeof(PartFigureRecord) + partLength)};
        record.pen = {state->lineStyle, state->lineColour};
        // Corners go round the rectangle: (10, 20) and (50, 80) give (10, 20), (10, 80), (50, 80),
        // (50, 20).
        record.corners[0] = {p0.x, p0.y};
        record.corners[1] = {p0.x, p1.y};
        record.corners[2] = {p1.x, p1.y};
        record.corners[3] = {p1.x, p0.y};
        record.partLength = static_cast<uint32_t>(partLength);
        store->Write(&record, sizeof(record));
        copy.SeekToBegin();
        CopyFileBytes(copy, *store, partLength);
        // The figure counts as one ordinal, however many records its image holds.
        ListOrdinal(journal, nextOrdinal, ordinals);
    } catch (const CFileException&) {
    }
}

// Null `bounds` merely asks whether this is a part with a size; the rectangle is written only when
// the result is 1.
extern "C" DELVANE_API BYTE zp7189(CFile* part, RECT* bounds) {
    EngineModuleScope scope;
    if (!part) {
        return 0;
    }
    try {
        PartHeader header{};
        if (!ReadPartHeader(*part, &header) || !HasPartSize(header)) {
            return 0;
        }
        if (bounds) {
            *bounds = RECT{header.left, header.top, header.right, header.bottom};
        }
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}
