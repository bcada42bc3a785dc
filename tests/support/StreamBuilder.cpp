/*
 * Assembles drawing streams in memory, byte for byte. The record functions fill a fixed-part
 * struct and pass it to RecordBytes, which stamps the header and appends the variable data;
 * StreamBuilder keeps the finished records in the order added, and Build joins head, trailing
 * bytes, records and end record. RecordOffset and EndOffset follow the same layout, so a test can
 * find a record in the built bytes and alter it with WriteAt. File and MemFileOf wrap the bytes in
 * a memory file, and ContentOf reads such a file back.
 */
#include "support/StreamBuilder.h"

#include <cstring>
#include <stdexcept>

DrawingSetBlock ExampleHead() {
    return NewDrawingSetBlock(PaperA4, OrientationLandscape, 1, Scale96, Scale96, RECT{191, 254, 191, 254});
}

// Returns a view of the vector's own storage, not a copy, so the vector must outlive it and stay
// unchanged meanwhile; RecordBytes copies the bytes before it returns.
std::string_view PointBytes(const std::vector<tagPOINTF>& points) {
    return {reinterpret_cast<const char*>(points.data()), points.size() * sizeof(tagPOINTF)};
}

namespace {
FontBlock SampleFont(uint32_t size) {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = size;
    font.colour = 3;
    font.angle = 450;
    font.bold = 1;
    return font;
}
} // namespace

Bytes LineBytes(tagPOINTF from, tagPOINTF to, uint8_t state, uint32_t drawingBit) {
    LineRecord line{};
    line.pen = {LineThickSolid, 4};
    line.from = from;
    line.to = to;
    return RecordBytes(ElementLine, line, {}, state, drawingBit);
}

// A fill has its own layout, with a fill style in place of the pen. Other kinds get the pen layout
// without a check, so the caller must pass one that uses it. The count comes from the vector and
// so agrees with the bytes appended: three points give pointCount 3 and 24 bytes.
Bytes PointListBytes(uint32_t kind, const std::vector<tagPOINTF>& points, uint8_t state) {
    if (kind == ElementFill) {
        FillRecord fill{};
        fill.fill = {FillGrid, 2};
        fill.pointCount = static_cast<uint32_t>(points.size());
        return RecordBytes(kind, fill, PointBytes(points), state);
    }
    PointListRecord list{};
    list.pen = {LineDashed, 1};
    list.pointCount = static_cast<uint32_t>(points.size());
    return RecordBytes(kind, list, PointBytes(points), state);
}

Bytes TextBytes(tagPOINTF anchor, std::string_view text, uint32_t size, uint8_t state) {
    TextRecord record{};
    record.font = SampleFont(size);
    record.flip = FlipHorizontal;
    record.anchor = anchor;
    // Counts bytes and no terminator, and none is written: "AB\r\nC" gives 5.
    record.textLength = static_cast<uint32_t>(text.size());
    return RecordBytes(ElementText, record, text, state);
}

// Copied as its default construction leaves it; unlike the other records it does not pass through
// RecordBytes, so no state, drawing bit or length is stamped here.
Bytes EndRecordBytes() {
    EndRecord end;
    Bytes bytes(sizeof(end));
    std::memcpy(bytes.data(), &end, sizeof(end));
    return bytes;
}

// The cases build their record with the default state and drawing bit; the requested values are
// patched in once, after the switch. An unknown kind throws.
Bytes SampleRecord(uint32_t kind, uint8_t state, uint32_t drawingBit) {
    const std::vector<tagPOINTF> points{{10, 20}, {30, 40}, {50, 60}};
    Bytes bytes;
    switch (kind) {
    case ElementLine:
        bytes = LineBytes({1, 2}, {3, 4});
        break;
    case ElementFreehand:
    case ElementSpline:
        bytes = PointListBytes(kind, points);
        break;
    case ElementFill:
        // The contour break takes a place in the list like a point, so pointCount is 4 here for
        // three real corners.
        bytes = PointListBytes(kind, {{10, 10}, {20, 10}, {20, 20}, FillContourBreak});
        break;
    case ElementCircle: {
        CircleRecord r{};
        r.pen = {LineThinSolid, 1};
        r.fill = {FillSolid, 5};
        r.centre = {100, 100};
        r.rim = {120, 100};
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse: {
        ThreePointRecord r{};
        r.points[0] = {1, 1};
        r.points[1] = {5, 9};
        r.points[2] = {9, 1};
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementRectangle: {
        RectangleRecord r{};
        r.corners[0] = {10, 10};
        r.corners[1] = {10, 50};
        r.corners[2] = {80, 50};
        r.corners[3] = {80, 10};
        r.radii[0] = 2;
        r.radii[1] = 3;
        r.radii[2] = 4;
        r.radii[3] = 5;
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementBezier: {
        BezierRecord r{};
        r.points[0] = {0, 0};
        r.points[1] = {10, 30};
        r.points[2] = {20, 30};
        r.points[3] = {30, 0};
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementText:
        bytes = TextBytes({40, 50}, "AB\r\nC");
        break;
    case ElementAnnotation: {
        AnnotationRecord r{};
        r.font = SampleFont(120);
        r.pointCount = static_cast<uint32_t>(points.size());
        r.seriesIndex = 1;
        r.systemNumber = 7;
        r.displayNumber = 8;
        r.labelAnchor = {70, 80};
        std::strcpy(r.label, "A$");
        bytes = RecordBytes(kind, r, PointBytes(points));
        break;
    }
    case ElementDimension: {
        DimensionRecord r{};
        r.font = SampleFont(120);
        // Gives (0, 5), (10, 15) and so on up to (50, 55), so no two points or coordinates are
        // alike.
        for (int i = 0; i < 6; ++i) {
            r.points[i] = {float(10 * i), float(10 * i + 5)};
        }
        r.labelAnchor = {33, 44};
        std::strcpy(r.label, "100");
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementPoint: {
        PointRecord r{};
        r.point = {7, 8};
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementNumberedPoint: {
        NumberedPointRecord r{};
        r.font = SampleFont(120);
        r.point = {15, 25};
        r.systemNumber = 3;
        r.displayNumber = 4;
        std::strcpy(r.label, "P$");
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementPicture: {
        PictureRecord r{};
        r.imageLength = 5;
        r.corners[0] = {0, 0};
        r.corners[1] = {0, 10};
        r.corners[2] = {20, 10};
        r.corners[3] = {20, 0};
        // The explicit length is needed because the data holds a zero byte; taken as a C string it
        // would end after two bytes. It must match imageLength.
        bytes = RecordBytes(kind, r, std::string_view("\xFF\xD8\0\x01\x02", 5));
        break;
    }
    case ElementRayFigure: {
        RayFigureRecord r{};
        r.subtype = StarPolygon;
        r.rayCount = 5;
        r.centre = {50, 50};
        r.radius1 = {60, 50};
        r.radius2 = {55, 50};
        bytes = RecordBytes(kind, r);
        break;
    }
    case ElementPartFigure: {
        PartFigureRecord r{};
        r.corners[0] = {5, 5};
        r.corners[1] = {5, 15};
        r.corners[2] = {25, 15};
        r.corners[3] = {25, 5};
        // The part's variable data is a small stream of its own, a PartHeader followed directly by
        // an end record, with no elements between. Its last two values, 20 and 10, equal the span
        // of the corners: 5 to 25 across and 5 to 15 down.
        PartHeader part{StoreMagic, StoreFormat, 0, 0, 20, 10};
        std::string body(reinterpret_cast<const char*>(&part), sizeof(part));
        const Bytes end = EndRecordBytes();
        body.append(end.begin(), end.end());
        // Covers the part header and its end record together, so it is set only after both are in
        // body.
        r.partLength = static_cast<uint32_t>(body.size());
        bytes = RecordBytes(kind, r, body);
        break;
    }
    default:
        throw std::invalid_argument("not an element kind");
    }
    // Relies on every record beginning with its ElementHeader. The header is copied out, changed
    // and copied back, which keeps the kind and length that RecordBytes wrote.
    ElementHeader header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    header.state = state;
    header.drawingBit = drawingBit;
    std::memcpy(bytes.data(), &header, sizeof(header));
    return bytes;
}

StreamBuilder::StreamBuilder() : head_(ExampleHead()) {}
StreamBuilder::StreamBuilder(const DrawingSetBlock& head) : head_(head) {}

// Keeps the head's trailingLength in step with the stored bytes; a second call replaces the first.
// Assigning a whole new block through Head() afterwards overwrites that length, and Build writes
// whatever the head then holds.
StreamBuilder& StreamBuilder::Trailing(std::string_view bytes) {
    trailing_ = bytes;
    head_.trailingLength = static_cast<uint32_t>(bytes.size());
    return *this;
}

// Stores a copy without checking it, so deliberately damaged bytes can be added too.
StreamBuilder& StreamBuilder::Add(const Bytes& record) {
    records_.push_back(record);
    return *this;
}

StreamBuilder& StreamBuilder::WithoutEnd() {
    end_ = false;
    return *this;
}

// With 10 trailing bytes and records of 40 and 60 bytes, record 1 starts at HeadSize + 50. An
// index past the last record gives the same result as EndOffset. The sums hold for Build's output
// as long as HeadSize equals the size of the head block written there.
ULONGLONG StreamBuilder::RecordOffset(size_t index) const {
    ULONGLONG offset = HeadSize + trailing_.size();
    for (size_t i = 0; i < index && i < records_.size(); ++i) {
        offset += records_[i].size();
    }
    return offset;
}

// After WithoutEnd this is the length of the whole stream, as nothing follows the last record.
ULONGLONG StreamBuilder::EndOffset() const {
    return RecordOffset(records_.size());
}

Bytes StreamBuilder::Build() const {
    Bytes bytes(sizeof(head_));
    std::memcpy(bytes.data(), &head_, sizeof(head_));
    bytes.insert(bytes.end(), trailing_.begin(), trailing_.end());
    for (const Bytes& record : records_) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    if (end_) {
        const Bytes end = EndRecordBytes();
        bytes.insert(bytes.end(), end.begin(), end.end());
    }
    return bytes;
}

std::unique_ptr<CMemFile> StreamBuilder::File() const {
    return MemFileOf(Build());
}

std::unique_ptr<CMemFile> MemFileOf(const Bytes& bytes) {
    auto file = std::make_unique<CMemFile>();
    if (!bytes.empty()) {
        file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    // Writing leaves the position at the end, so without this a reader would start there and find
    // nothing.
    file->SeekToBegin();
    return file;
}

// Reads from the start wherever the file stood, and does not restore the earlier position.
Bytes ContentOf(CFile& file) {
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) {
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return bytes;
}
