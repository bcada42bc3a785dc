#pragma once
// Where each element kind keeps what the edit commands change, and the working copy of one record
// that they change in memory before writing it back in place. The transform commit, the flips and
// turns and the mirror share these, so they fill the same undo slots from the same fields.

#include "engine/store/ElementRecords.h"
#include "engine/store/UndoRecords.h"
#include "platform/base/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class RecordWalker;
class CFile;

struct EditLayout {
    uint8_t pointCount = 0;           // fixed points, in the order of the geometry slots
    std::array<uint16_t, 6> points{}; // their offsets
    uint16_t font = 0;                // FontBlock, 0 = none
    uint16_t flip = 0;                // FlipState byte, 0 = none
    uint16_t textAnchor = 0;          // the point a text or label turns about, 0 = none
    uint16_t labelPoint = 0;          // a dimension's label point (extra slots 1 and 2), 0 = none
    bool radii = false;               // a rectangle's corner radii (extra slots 0 to 3)
    bool pointList = false;           // the points that follow the fixed part
};

// The layout of an element kind (an empty one for any other number).
const EditLayout& LayoutOfKind(uint32_t kind);

// The fixed part of one record, as read by the walker, changed in place.
class RecordCopy {
public:
    explicit RecordCopy(const RecordWalker& walker);

    uint32_t Kind() const { return kind_; }
    const EditLayout& Layout() const { return *layout_; }
    BYTE* Bytes() { return bytes_; }
    const BYTE* Bytes() const { return bytes_; }

    template <class T> T Get(size_t offset) const {
        T value;
        std::memcpy(&value, bytes_ + offset, sizeof(T));
        return value;
    }
    template <class T> void Set(size_t offset, const T& value) {
        std::memcpy(bytes_ + offset, &value, sizeof(T));
    }
    template <class Body> Body As() const { return Get<Body>(0); }

    tagPOINTF Point(size_t offset) const { return Get<tagPOINTF>(offset); }
    void SetPoint(size_t offset, tagPOINTF p) { Set(offset, p); }

    // The undo slots of the kind: geometry, extra values and FlipState, as they stand now.
    void NoteSlots(float slots[12], float extra[4], uint8_t* flip) const;

private:
    uint32_t kind_;
    const EditLayout* layout_;
    alignas(8) BYTE bytes_[LargestFixedRecordSize]{};
};

// The n points behind the fixed part of the walker's record, or false on a short read.
bool ReadPointList(CFile* store, const RecordWalker& walker, std::vector<tagPOINTF>* points);
// Writes the points back over the record's list.
void WritePointList(CFile* store, const RecordWalker& walker, const std::vector<tagPOINTF>& points);

// The bytes behind the fixed part (a text's, an image, a part file) and a terminating zero, or false
// on a short read.
bool ReadVariableBytes(CFile* store, const RecordWalker& walker, std::vector<char>* bytes);
