#include "engine/store/RecordData.h"

#include <cstring>

std::vector<BYTE> ReadRecordBytes(const RecordWalker& walker, CFile& file) {
    std::vector<BYTE> bytes(static_cast<size_t>(walker.VariableLength()));
    walker.SeekToVariableData();
    if (!bytes.empty()) {
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    }
    return bytes;
}

std::vector<tagPOINTF> ReadRecordPoints(const RecordWalker& walker, CFile& file) {
    const std::vector<BYTE> bytes = ReadRecordBytes(walker, file);
    std::vector<tagPOINTF> points(bytes.size() / sizeof(tagPOINTF));
    if (!points.empty()) {
        std::memcpy(points.data(), bytes.data(), points.size() * sizeof(tagPOINTF));
    }
    return points;
}
