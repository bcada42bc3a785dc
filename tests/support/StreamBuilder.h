#pragma once
// Builds drawing streams for tests: a head, an optional TrailingBlock, records of any kind and the
// EndRecord, written into a memory file. Records are built from the engine's own layouts, so a
// test reads as "a stream with these records", and damaged variants are made by editing bytes.

#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<BYTE>;

// The example page setup: A4 landscape with a frame, 96 pixels per inch, margins 191/254.
constexpr double Scale96 = 2.6458333;
constexpr double Scale120 = 2.1166667;
DrawingSetBlock ExampleHead();

// One record of `kind` from a fixed-part struct and its variable data; the header's kind,
// drawing bit, state and length are filled in, the rest of `body` is taken as given.
template <class Body>
Bytes RecordBytes(uint32_t kind, Body body, std::string_view variable = {}, uint8_t state = StateNormal,
                  uint32_t drawingBit = 1) {
    body.start.header.kind = kind;
    body.start.header.drawingBit = drawingBit;
    body.start.header.state = state;
    body.start.header.length = static_cast<uint32_t>(sizeof(Body) + variable.size());
    Bytes bytes(sizeof(Body) + variable.size());
    std::memcpy(bytes.data(), &body, sizeof(Body));
    if (!variable.empty()) {
        std::memcpy(bytes.data() + sizeof(Body), variable.data(), variable.size());
    }
    return bytes;
}

std::string_view PointBytes(const std::vector<tagPOINTF>& points);

// One sample record of every element kind, with distinct coordinates, a font of size 120 where
// the kind has one, and small variable data; index = kind - 32811.
Bytes SampleRecord(uint32_t kind, uint8_t state = StateNormal, uint32_t drawingBit = 1);

Bytes LineBytes(tagPOINTF from, tagPOINTF to, uint8_t state = StateNormal, uint32_t drawingBit = 1);
Bytes PointListBytes(uint32_t kind, const std::vector<tagPOINTF>& points, uint8_t state = StateNormal);
Bytes TextBytes(tagPOINTF anchor, std::string_view text, uint32_t size = 120, uint8_t state = StateNormal);
Bytes EndRecordBytes();

class StreamBuilder {
public:
    StreamBuilder();
    explicit StreamBuilder(const DrawingSetBlock& head);

    DrawingSetBlock& Head() { return head_; }
    StreamBuilder& Trailing(std::string_view bytes);
    StreamBuilder& Add(const Bytes& record);
    StreamBuilder& WithoutEnd();

    // Byte offset of record i (0-based) and of the EndRecord.
    ULONGLONG RecordOffset(size_t index) const;
    ULONGLONG EndOffset() const;

    Bytes Build() const;
    std::unique_ptr<CMemFile> File() const;

private:
    DrawingSetBlock head_;
    std::string trailing_;
    std::vector<Bytes> records_;
    bool end_ = true;
};

std::unique_ptr<CMemFile> MemFileOf(const Bytes& bytes);
Bytes ContentOf(CFile& file);

// Reads a value of T at byte `offset` of `bytes`, or writes one there.
template <class T> T ReadAt(const Bytes& bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
template <class T> void WriteAt(Bytes& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}
