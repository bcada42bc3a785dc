#pragma once
// What the edit tests share: running a commit on a built stream, reading back its records and the
// journal's entries, a journal that fails after some bytes, and a DC to measure texts on.

#include "engine/interact/ToolState.h"
#include "engine/render/RasterCanvas.h"
#include "engine/store/UndoRecords.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

inline std::vector<Bytes> JournalEntries(CFile& journal) {
    std::vector<Bytes> entries;
    const Bytes all = ContentOf(journal);
    journal.SeekToBegin();
    UndoEntryExtent extent;
    ULONGLONG at = 0;
    while (StepUndoEntryForward(journal, &extent)) {
        entries.emplace_back(all.begin() + at, all.begin() + at + extent.length);
        at += extent.length;
    }
    EXPECT_EQ(at, all.size()) << "the journal holds a broken entry";
    return entries;
}

// The record of `size` bytes at `offset` of a stream.
inline Bytes RecordIn(const Bytes& stream, ULONGLONG offset, size_t size) {
    return Bytes(stream.begin() + offset, stream.begin() + offset + size);
}

inline tagPOINTF PointIn(const Bytes& record, size_t offset) {
    return ReadAt<tagPOINTF>(record, offset);
}

// Every record of the stream selected, whatever its drawing.
inline std::vector<Bytes> SelectedSamples(const std::vector<uint32_t>& kinds, uint32_t drawingBit = 1) {
    std::vector<Bytes> records;
    for (uint32_t kind : kinds) {
        records.push_back(SampleRecord(kind, StateSelected, drawingBit));
    }
    return records;
}

inline std::vector<uint32_t> AllKinds() {
    std::vector<uint32_t> kinds;
    for (uint32_t kind = FirstElementKind; kind <= LastElementKind; ++kind) {
        kinds.push_back(kind);
    }
    return kinds;
}

// A stream built from records, and its records read back after an edit.
struct BuiltStream {
    StreamBuilder builder;
    std::unique_ptr<CMemFile> store;

    explicit BuiltStream(const std::vector<Bytes>& records, const DrawingSetBlock& head = ExampleHead())
        : builder(head) {
        for (const Bytes& r : records) {
            builder.Add(r);
        }
        store = builder.File();
    }
    Bytes Record(size_t i) const {
        const Bytes all = ContentOf(*store);
        const auto header = ReadAt<ElementHeader>(all, builder.RecordOffset(i));
        return RecordIn(all, builder.RecordOffset(i), header.length);
    }
};

// Where the undo slots of a type-34 entry come from, per kind.
struct SlotSource {
    uint32_t kind;
    std::vector<size_t> geometry; // point offsets in slot order
    int font = -1;                // extra 0: the FontBlock angle
    int flip = -1;
    int labelPoint = -1; // extra 1 and 2
    bool radii = false;  // extra 0 to 3
    int count = -1;      // offset of the list's n
};

inline std::vector<SlotSource> SlotSources() {
    return {
        {ElementLine, {32, 40}},
        {ElementFreehand, {}, -1, -1, -1, false, 32},
        {ElementCircle, {32, 40}},
        {ElementArc, {32, 40, 48}},
        {ElementEllipse, {32, 40, 48}},
        {ElementHalfEllipse, {32, 40, 48}},
        {ElementRectangle, {36, 44, 52, 60}, -1, -1, -1, true},
        {ElementBezier, {32, 40, 48, 56}},
        {ElementSpline, {}, -1, -1, -1, false, 32},
        {ElementText, {112}, 28, 108},
        {ElementFill, {}, -1, -1, -1, false, 32},
        {ElementAnnotation, {132}, 32, 129, -1, false, 112},
        {ElementDimension, {112, 120, 128, 136, 144, 152}, 32, 160, 164},
        {ElementPoint, {32}},
        {ElementNumberedPoint, {112}, 32, 133},
        {ElementPicture, {36, 44, 52, 60}},
        {ElementRayFigure, {32, 40, 48}},
        {ElementPartFigure, {32, 40, 48, 56}},
    };
}

inline uint32_t ListCount(const SlotSource& s, const Bytes& record) {
    return s.count < 0 ? 0 : ReadAt<uint32_t>(record, size_t(s.count));
}

// The entry that the slot table gives for a record before and after, written field by field.
inline Bytes ExpectedEntry(const SlotSource& s, uint8_t code, uint32_t ordinal, const Bytes& before,
                           const Bytes& after) {
    const uint32_t n = ListCount(s, before);
    Bytes e(152 + 16 * size_t(n), 0);
    WriteAt<uint32_t>(e, 0, 34);
    e[4] = code;
    WriteAt<uint32_t>(e, 8, ordinal);
    WriteAt<uint32_t>(e, 12, n);
    for (size_t i = 0; i < s.geometry.size(); ++i) {
        WriteAt(e, 16 + 8 * i, PointIn(before, s.geometry[i]));
        WriteAt(e, 64 + 8 * i, PointIn(after, s.geometry[i]));
    }
    if (s.font >= 0) {
        WriteAt(e, 112, float(ReadAt<int32_t>(before, size_t(s.font) + 72)));
        WriteAt(e, 128, float(ReadAt<int32_t>(after, size_t(s.font) + 72)));
        e[144] = before[size_t(s.flip)];
        e[145] = after[size_t(s.flip)];
    }
    if (s.labelPoint >= 0) {
        WriteAt(e, 116, PointIn(before, size_t(s.labelPoint)));
        WriteAt(e, 132, PointIn(after, size_t(s.labelPoint)));
    }
    if (s.radii) {
        for (size_t i = 0; i < 4; ++i) {
            WriteAt(e, 112 + 4 * i, ReadAt<float>(before, 68 + 4 * i));
            WriteAt(e, 128 + 4 * i, ReadAt<float>(after, 68 + 4 * i));
        }
    }
    const size_t fixed = FixedRecordSize(s.kind);
    if (n > 0) {
        std::memcpy(e.data() + 148, before.data() + fixed, 8 * size_t(n));
        std::memcpy(e.data() + 148 + 8 * size_t(n), after.data() + fixed, 8 * size_t(n));
    }
    WriteAt<uint32_t>(e, e.size() - 4, static_cast<uint32_t>(e.size()));
    return e;
}

// A journal that takes `budget` bytes and then throws, part of the failing write landing first.
class FailingJournal : public CMemFile {
public:
    explicit FailingJournal(ULONGLONG budget) : budget_(budget) {}
    void Write(const void* buffer, UINT count) override {
        if (count > budget_) {
            CMemFile::Write(buffer, static_cast<UINT>(budget_));
            budget_ = 0;
            throw CFileException(CFileException::diskFull);
        }
        budget_ -= count;
        CMemFile::Write(buffer, count);
    }

private:
    ULONGLONG budget_;
};

// The damaged-stream corpus with the records it names selected where their state byte is there.
inline std::vector<DamagedStream> SelectedDamagedCorpus() {
    std::vector<DamagedStream> corpus = DamagedStreamCorpus();
    std::vector<size_t> offsets;
    size_t at = HeadSize;
    for (uint32_t kind : {ElementLine, ElementText, ElementFill, ElementAnnotation}) {
        offsets.push_back(at);
        at += SampleRecord(kind).size();
    }
    for (DamagedStream& stream : corpus) {
        for (size_t offset : offsets) {
            const size_t state = offset + offsetof(ElementHeader, state);
            if (state < stream.bytes.size()) {
                stream.bytes[state] = StateSelected;
            }
        }
    }
    return corpus;
}
