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
