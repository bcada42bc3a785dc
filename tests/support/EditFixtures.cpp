#include "support/EditFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

Bytes PartFileBytes(const PartHeader& header, const std::vector<Bytes>& records, bool withEnd) {
    Bytes bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (const Bytes& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    if (withEnd) {
        const Bytes end = EndRecordBytes();
        bytes.insert(bytes.end(), end.begin(), end.end());
    }
    return bytes;
}

PartHeader ValidPartHeader(int32_t right, int32_t bottom) {
    return PartHeader{StoreMagic, StoreFormat, 0, 0, right, bottom};
}

Bytes TaggedLine(int tag, uint8_t state, uint32_t drawingBit) {
    return LineBytes({float(tag), 0}, {float(tag), 10}, state, drawingBit);
}

int TagOf(const Bytes& record) {
    return static_cast<int>(ReadAt<float>(record, offsetof(LineRecord, from)));
}

Bytes NumberedPointBytes(uint32_t systemNumber, uint32_t displayNumber, const char* label, uint8_t state,
                         uint32_t drawingBit) {
    NumberedPointRecord record{};
    std::strcpy(record.font.face, "Sans");
    record.font.size = 120;
    record.point = {15, 25};
    record.seriesIndex = 9;
    record.systemNumber = systemNumber;
    record.displayNumber = displayNumber;
    record.decimals = 2;
    std::strncpy(record.label, label, sizeof(record.label) - 1);
    return RecordBytes(ElementNumberedPoint, record, {}, state, drawingBit);
}

DrawingSetBlock ThreeDrawingHead(uint8_t currentDrawing) {
    DrawingSetBlock head = ExampleHead();
    head.drawingCount = 3;
    head.drawingOrder[1] = 1;
    head.drawingOrder[2] = 2;
    head.drawings[1].visibilityMask = 3;
    head.seriesCount = 4;
    for (uint8_t i = 2; i < 4; ++i) {
        head.series[i] = head.series[i - 2];
        head.series[i].ownerBit = 2;
        head.series[i].nextSystemNumber = 40;
        head.series[i].nextDisplayNumber = 41;
    }
    head.drawings[1].pointSeriesIndex = 2;
    head.drawings[1].annotationSeriesIndex = 3;
    head.currentDrawing = currentDrawing;
    return head;
}

std::vector<Bytes> SplitRecords(const Bytes& bytes, size_t first) {
    std::vector<Bytes> records;
    size_t at = first;
    while (at + sizeof(ElementHeader) <= bytes.size()) {
        const auto header = ReadAt<ElementHeader>(bytes, at);
        if (header.length < sizeof(ElementHeader) || header.length > bytes.size() - at) {
            throw std::runtime_error("record frame broken in a result");
        }
        records.emplace_back(bytes.begin() + at, bytes.begin() + at + header.length);
        at += header.length;
        if (header.kind == ElementEnd) {
            break;
        }
    }
    return records;
}

ElementHeader HeaderOf(const Bytes& record) {
    return ReadAt<ElementHeader>(record, 0);
}

void PointToolStateAt(ToolState& state, DrawingSetBlock& head, int drawing) {
    const DrawingRecord& record = head.drawings[drawing];
    state.pointSeries = &head.series[record.pointSeriesIndex];
    state.annotationSeries = &head.series[record.annotationSeriesIndex];
    state.seriesIndices = uint32_t(record.pointSeriesIndex) | (uint32_t(record.annotationSeriesIndex) << 8);
}

TempFile::TempFile(const std::string& name, const Bytes& bytes) {
    const char* folder = std::getenv("VELMORA_TEST_OUTPUT");
    std::filesystem::path dir = folder ? folder : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir);
    path_ = (dir / name).string();
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempFile::~TempFile() {
    std::remove(path_.c_str());
}
