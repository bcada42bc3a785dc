#include "engine/store/RecordScaling.h"

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "platform/base/Numbers.h"

#include <algorithm>
#include <cstring>

namespace {

// Which fields of a fixed part carry geometry, by kind.
struct KindGeometry {
    uint8_t pointCount;
    uint8_t pointOffsets[7];
    uint8_t fontSizeOffset; // 0 = no font
    bool cornerRadii;
};

constexpr size_t FontSizeAt(size_t fontOffset) {
    return fontOffset + offsetof(FontBlock, size);
}

constexpr KindGeometry Geometry[ElementKindCount] = {
    {2, {offsetof(LineRecord, from), offsetof(LineRecord, to)}, 0, false},
    {0, {}, 0, false}, // freehand: the point list only
    {2, {offsetof(CircleRecord, centre), offsetof(CircleRecord, rim)}, 0, false},
    {3, {32, 40, 48}, 0, false},
    {3, {32, 40, 48}, 0, false},
    {3, {32, 40, 48}, 0, false},
    {4, {36, 44, 52, 60}, 0, true},
    {4, {32, 40, 48, 56}, 0, false},
    {0, {}, 0, false}, // spline
    {1, {offsetof(TextRecord, anchor)}, FontSizeAt(offsetof(TextRecord, font)), false},
    {0, {}, 0, false}, // fill
    {1, {offsetof(AnnotationRecord, labelAnchor)}, FontSizeAt(offsetof(AnnotationRecord, font)), false},
    {7,
     {112, 120, 128, 136, 144, 152, offsetof(DimensionRecord, labelAnchor)},
     FontSizeAt(offsetof(DimensionRecord, font)),
     false},
    {1, {offsetof(PointRecord, point)}, 0, false},
    {1, {offsetof(NumberedPointRecord, point)}, FontSizeAt(offsetof(NumberedPointRecord, font)), false},
    {4, {36, 44, 52, 60}, 0, false},
    {3, {32, 40, 48}, 0, false},
    {4, {32, 40, 48, 56}, 0, false},
};
static_assert(offsetof(ThreePointRecord, points) == 32 && offsetof(RectangleRecord, corners) == 36);
static_assert(offsetof(BezierRecord, points) == 32 && offsetof(PictureRecord, corners) == 36);
static_assert(offsetof(RayFigureRecord, centre) == 32 && offsetof(PartFigureRecord, corners) == 32);
static_assert(offsetof(DimensionRecord, points) == 112);

struct Change {
    bool scale;
    float a; // sx or dx
    float b; // sy or dy
    bool keepFontSize;

    void Apply(tagPOINTF& p) const {
        if (scale) {
            p.x *= a;
            p.y *= b;
        } else {
            p.x += a;
            p.y += b;
        }
    }
};

template <class T> T Load(const BYTE* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}
template <class T> void Store(BYTE* bytes, size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof(T));
}

uint32_t ScaledFontSize(uint32_t size, float factor) {
    // A negative product compares as a large unsigned number and becomes the maximum.
    const auto scaled = static_cast<uint32_t>(TruncateToInt(static_cast<double>(size) * factor));
    return std::clamp<uint32_t>(scaled, 10, 9999);
}

// Point lists are streamed in pieces, so a record of any length is changed without allocation.
constexpr uint32_t PointChunk = 256;

// Changes the geometry fields of `fixed`; with a `held` copy of the same fixed part, each changed
// field is stored there too (the header and the other fields are never changed).
void ChangeFixed(BYTE* fixed, uint32_t kind, const Change& change, BYTE* held = nullptr) {
    const KindGeometry& geometry = Geometry[kind - FirstElementKind];
    auto store = [&](size_t offset, auto value) {
        Store(fixed, offset, value);
        if (held) {
            Store(held, offset, value);
        }
    };
    for (uint8_t i = 0; i < geometry.pointCount; ++i) {
        auto p = Load<tagPOINTF>(fixed, geometry.pointOffsets[i]);
        change.Apply(p);
        store(geometry.pointOffsets[i], p);
    }
    if (change.scale && geometry.cornerRadii) {
        for (size_t i = 0; i < 4; ++i) {
            const size_t at = offsetof(RectangleRecord, radii) + i * sizeof(float);
            store(at, Load<float>(fixed, at) * change.a);
        }
    }
    if (change.scale && !change.keepFontSize && geometry.fontSizeOffset != 0) {
        store(geometry.fontSizeOffset, ScaledFontSize(Load<uint32_t>(fixed, geometry.fontSizeOffset), change.a));
    }
}

// Plain floats in the chunk of a streamed list: tagPOINTF's member initialisers would zero the whole
// chunk on every record.
struct StoredPoint {
    float x, y;
};
static_assert(sizeof(StoredPoint) == sizeof(tagPOINTF));

template <class Point> void ChangePoints(Point* points, uint32_t count, uint32_t kind, const Change& change) {
    if (kind == ElementFill) {
        for (uint32_t i = 0; i < count; ++i) {
            tagPOINTF p{points[i].x, points[i].y};
            if (!IsFillContourBreak(p)) {
                change.Apply(p);
                points[i].x = p.x;
                points[i].y = p.y;
            }
        }
    } else if (change.scale) {
        // The common case of every rescale, kept branch-free so that it vectorises.
        for (uint32_t i = 0; i < count; ++i) {
            points[i].x *= change.a;
            points[i].y *= change.b;
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            points[i].x += change.a;
            points[i].y += change.b;
        }
    }
}

// A point list in a stream's own bytes, which may lie at any alignment.
void ChangeHeldPoints(BYTE* at, uint32_t count, uint32_t kind, const Change& change) {
    if (kind != ElementFill && change.scale) {
        // Every rescale comes here; loads and stores of single floats let it vectorise unaligned.
        for (uint32_t i = 0; i < count; ++i, at += sizeof(StoredPoint)) {
            Store(at, 0, Load<float>(at, 0) * change.a);
            Store(at, sizeof(float), Load<float>(at, sizeof(float)) * change.b);
        }
        return;
    }
    StoredPoint points[PointChunk];
    for (uint32_t done = 0; done < count;) {
        const uint32_t chunk = std::min(PointChunk, count - done);
        const size_t bytes = chunk * sizeof(StoredPoint);
        std::memcpy(points, at, bytes);
        ChangePoints(points, chunk, kind, change);
        std::memcpy(at, points, bytes);
        at += bytes;
        done += chunk;
    }
}

bool ChangeWalkedRecord(RecordWalker& walker, CFile& file, const Change& change) {
    const uint32_t kind = walker.Kind();
    const bool pointList = ShapeOfKind(kind).variable == VariableData::Points;
    if (BYTE* held = walker.HeldRecordForEdit()) {
        // The fields change in the stream's own bytes and in the walker's copy together, without
        // writing the whole fixed part back.
        ChangeFixed(walker.FixedForEdit(), kind, change, held);
        if (pointList) {
            ChangeHeldPoints(held + walker.FixedSize(), walker.VariableCount(), kind, change);
        }
        walker.SeekBehindRecord();
        return true;
    }
    ChangeFixed(walker.FixedForEdit(), kind, change);
    walker.WriteEditedFixed();

    if (pointList) {
        StoredPoint points[PointChunk];
        for (uint32_t done = 0; done < walker.VariableCount();) {
            const uint32_t count = std::min(PointChunk, walker.VariableCount() - done);
            const UINT bytes = count * sizeof(StoredPoint);
            // The fixed part's write, and each chunk's, leave the file at the next chunk.
            const ULONGLONG at = walker.Position() + walker.FixedSize() + ULONGLONG(done) * sizeof(tagPOINTF);
            if (file.Read(points, bytes) != bytes) {
                return false;
            }
            ChangePoints(points, count, kind, change);
            file.Seek(static_cast<LONGLONG>(at), CFile::begin);
            file.Write(points, bytes);
            done += count;
        }
        return true; // behind the last point, which ends the record
    }
    file.Seek(static_cast<LONGLONG>(walker.EndPosition()), CFile::begin);
    return true;
}

uint8_t ChangeRecordAt(CFile* file, uint32_t kind, const Change& change) {
    if (kind == ElementEnd) {
        return 1;
    }
    if (!file || !IsElementKind(kind)) {
        return 0;
    }
    ULONGLONG start = 0;
    try {
        start = file->GetPosition();
        RecordWalker walker(*file, start);
        if (walker.Next() == WalkStep::Record && walker.Kind() == kind) {
            return ChangeWalkedRecord(walker, *file, change) ? 1 : 0;
        }
        file->Seek(static_cast<LONGLONG>(start), CFile::begin);
    } catch (const CFileException&) {
    }
    return 0;
}

} // namespace

void ScaleFixedPart(BYTE* fixed, uint32_t kind, float sx, float sy, bool keepFontSize) {
    if (IsElementKind(kind)) {
        ChangeFixed(fixed, kind, Change{true, sx, sy, keepFontSize});
    }
}

void ScalePointList(tagPOINTF* points, uint32_t count, uint32_t kind, float sx, float sy) {
    ChangePoints(points, count, kind, Change{true, sx, sy, true});
}

bool ScaleWalkedRecord(RecordWalker& walker, CFile& file, float sx, float sy, bool keepFontSize) {
    return ChangeWalkedRecord(walker, file, Change{true, sx, sy, keepFontSize});
}

bool OffsetWalkedRecord(RecordWalker& walker, CFile& file, float dx, float dy) {
    return ChangeWalkedRecord(walker, file, Change{false, dx, dy, true});
}

uint8_t ScaleRecord(CFile* file, float sx, float sy, uint32_t kind, uint8_t keepFontSize) {
    return ChangeRecordAt(file, kind, Change{true, sx, sy, keepFontSize != 0});
}

uint8_t OffsetRecord(CFile* file, float dx, float dy, uint32_t kind) {
    return ChangeRecordAt(file, kind, Change{false, dx, dy, true});
}

extern "C" DELVANE_API void zp7194(CFile* store, float factorX, float factorY, BYTE keepFontSize,
                                   BYTE selectedOnly) {
    EngineModuleScope scope;
    if (!store) {
        return;
    }
    try {
        RecordWalker walker(*store);
        while (walker.Next() == WalkStep::Record) {
            if (selectedOnly == 1 && walker.Header().state != StateSelected) {
                continue;
            }
            if (!ScaleWalkedRecord(walker, *store, factorX, factorY, keepFontSize != 0)) {
                break;
            }
        }
    } catch (const CFileException&) {
    }
}
