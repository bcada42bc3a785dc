#include "support/DamagedStreams.h"

#include <cstddef>
#include <limits>

namespace {
// A good stream of a line, a text, a fill and an annotation line, whose records are then broken.
StreamBuilder Sample() {
    StreamBuilder builder;
    builder.Add(SampleRecord(ElementLine))
        .Add(SampleRecord(ElementText))
        .Add(SampleRecord(ElementFill))
        .Add(SampleRecord(ElementAnnotation));
    return builder;
}

Bytes WithLength(size_t record, uint32_t length) {
    const StreamBuilder builder = Sample();
    Bytes bytes = builder.Build();
    WriteAt<uint32_t>(bytes, builder.RecordOffset(record) + offsetof(ElementHeader, length), length);
    return bytes;
}

Bytes WithField(size_t record, size_t offset, uint32_t value) {
    const StreamBuilder builder = Sample();
    Bytes bytes = builder.Build();
    WriteAt<uint32_t>(bytes, builder.RecordOffset(record) + offset, value);
    return bytes;
}

Bytes Truncated(size_t length) {
    Bytes bytes = Sample().Build();
    bytes.resize(length);
    return bytes;
}
} // namespace

std::vector<DamagedStream> DamagedStreamCorpus() {
    const StreamBuilder good = Sample();
    std::vector<DamagedStream> corpus{
        {"empty", {}},
        {"head of 16 bytes", Truncated(16)},
        {"head cut short", Truncated(HeadSize - 1)},
        {"head only", Truncated(HeadSize)},
        {"record length 0", WithLength(0, 0)},
        {"record length 8", WithLength(0, 8)},
        {"record length 16", WithLength(0, 16)},
        {"record length below the fixed size", WithLength(1, 100)},
        {"record length 0xFFFFFFFF", WithLength(2, 0xFFFFFFFF)},
        {"record running past the end", WithLength(3, 4000)},
        {"kind 40000", WithField(0, offsetof(ElementHeader, kind), 40000)},
        {"kind 32810", WithField(1, offsetof(ElementHeader, kind), 32810)},
        {"kind 32829", WithField(2, offsetof(ElementHeader, kind), 32829)},
        {"text length past the record", WithField(1, offsetof(TextRecord, textLength), 1000)},
        {"text length 0xFFFFFFFF", WithField(1, offsetof(TextRecord, textLength), 0xFFFFFFFF)},
        {"fill count past the record", WithField(2, offsetof(FillRecord, pointCount), 5)},
        {"fill count that wraps", WithField(2, offsetof(FillRecord, pointCount), 0x20000000)},
        {"annotation count past the record",
         WithField(3, offsetof(AnnotationRecord, pointCount), 0xFFFFFFFF)},
        {"record cut in its fixed part", Truncated(static_cast<size_t>(good.RecordOffset(1)) + 40)},
        {"record cut in its variable data", Truncated(static_cast<size_t>(good.RecordOffset(2)) + 40)},
        {"header cut short", Truncated(static_cast<size_t>(good.RecordOffset(1)) + 7)},
        {"no end record", Sample().WithoutEnd().Build()},
    };
    {
        StreamBuilder builder = Sample();
        builder.Head().trailingLength = 0xFFFFFFFF;
        corpus.push_back({"huge trailing length", builder.Build()});
    }
    {
        StreamBuilder builder = Sample();
        builder.Head().trailingLength = 70;
        corpus.push_back({"trailing length inside a record", builder.Build()});
    }
    {
        StreamBuilder builder = Sample();
        builder.Head().currentDrawing = 200;
        corpus.push_back({"currentDrawing 200", builder.Build()});
    }
    {
        StreamBuilder builder = Sample();
        builder.Head().drawingCount = 0;
        builder.Head().drawings[0].pageSetupParent = 31;
        builder.Head().drawings[31].pageSetupParent = 0;
        corpus.push_back({"drawingCount 0 and parent loop", builder.Build()});
    }
    {
        StreamBuilder builder = Sample();
        builder.Head().scaleX = 0.0;
        builder.Head().scaleY = -std::numeric_limits<double>::infinity();
        corpus.push_back({"scale pair zero and infinite", builder.Build()});
    }
    return corpus;
}
