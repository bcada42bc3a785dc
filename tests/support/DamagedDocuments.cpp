#include "support/DamagedDocuments.h"

#include <cstddef>

namespace {

constexpr size_t RecordCount = 5;

StreamBuilder Whole(const DrawingSetBlock& head) {
    LineRecord line{};
    line.pen = {LineThickSolid, 0};
    line.from = DamagedDocumentLineFrom;
    line.to = DamagedDocumentLineTo;
    StreamBuilder builder(head);
    builder.Add(RecordBytes(ElementLine, line))
        .Add(SampleRecord(ElementFill))
        .Add(SampleRecord(ElementText))
        .Add(SampleRecord(ElementPicture))
        .Add(LineBytes({60, 200}, {300, 260}));
    return builder;
}

// The whole stream's first `records` records and an EndRecord, under the head as given.
Bytes KeptPart(const StreamBuilder& whole, size_t records, const DrawingSetBlock& head) {
    StreamBuilder kept(head);
    const Bytes bytes = whole.Build();
    for (size_t i = 0; i < records; ++i) {
        const auto from = static_cast<ptrdiff_t>(whole.RecordOffset(i));
        const auto to =
            static_cast<ptrdiff_t>(i + 1 < RecordCount ? whole.RecordOffset(i + 1) : whole.EndOffset());
        kept.Add(Bytes(bytes.begin() + from, bytes.begin() + to));
    }
    return kept.Build();
}

} // namespace

std::vector<DamagedDocument> DamagedDocumentCorpus(const DrawingSetBlock& head) {
    const StreamBuilder whole = Whole(head);
    const Bytes good = whole.Build();
    auto at = [&](size_t record) { return static_cast<size_t>(whole.RecordOffset(record)); };
    auto cutAt = [&](size_t length) {
        return Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
    };
    auto withWord = [&](size_t offset, uint32_t value) {
        Bytes bytes = good;
        WriteAt<uint32_t>(bytes, offset, value);
        return bytes;
    };
    struct Damage {
        const char* name;
        Bytes bytes;
        uint32_t kept;
    };
    Bytes garbage = good;
    garbage.insert(garbage.end(),
                   {0x02, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0x10, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43});
    const Damage damages[] = {
        {"cut inside a header", cutAt(at(1) + 7), 1},
        {"cut inside a fixed part", cutAt(at(2) + 40), 2},
        {"cut inside a point list", cutAt(at(1) + sizeof(FillRecord) + 12), 1},
        {"cut inside a text", cutAt(at(2) + sizeof(TextRecord) + 3), 2},
        {"cut inside a picture", cutAt(at(3) + sizeof(PictureRecord) + 2), 3},
        {"header of length 0", withWord(at(2) + offsetof(ElementHeader, length), 0), 2},
        {"header of length beyond the file", withWord(at(3) + offsetof(ElementHeader, length), 1u << 30), 3},
        {"header of kind 999", withWord(at(1) + offsetof(ElementHeader, kind), 999), 1},
        {"no EndRecord", cutAt(static_cast<size_t>(whole.EndOffset())), 5},
        {"EndRecord cut short", cutAt(static_cast<size_t>(whole.EndOffset()) + 9), 5},
        {"garbage after the EndRecord", garbage, 5},
        {"a valid head and nothing else", cutAt(HeadSize), 0},
    };
    std::vector<DamagedDocument> corpus;
    for (const Damage& d : damages) {
        corpus.push_back({d.name, d.bytes, d.kept, KeptPart(whole, d.kept, head)});
    }
    // A TrailingBlock that runs past the end hides where the records begin: the repair drops it.
    StreamBuilder trailing(head);
    trailing.Head().trailingLength = 1u << 20;
    const Bytes lost = trailing.Add(SampleRecord(ElementLine)).Build();
    DrawingSetBlock withoutBlock = trailing.Head();
    withoutBlock.trailingLength = 0;
    corpus.push_back({"TrailingBlock past the end", lost, 0, StreamBuilder(withoutBlock).Build()});
    return corpus;
}
