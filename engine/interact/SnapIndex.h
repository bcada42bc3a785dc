#pragma once
// What the snap search keeps of a memory-file store between mouse moves: the records with the box
// that each one's candidates can reach and its key points, both in screen units at one zoom. A move
// then examines only the records whose box comes within the pick range and folds the key points of
// the others into the alignment guides, answering as a walk of every record does. The store's
// derived slot holds it, so it is never used for other bytes than it was made from; after an edit
// only the records that the changed bytes touch are examined again, those behind them kept where
// the walk meets their record starts again (an element added at the end, and the previous one
// deselected, costs two records, not the drawing; a state flipped at the head costs one).

#include "engine/interact/Snap.h"
#include "engine/interact/SnapCandidates.h"
#include "engine/interact/WorkingCopy.h"
#include "platform/base/Files.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CDC;

// The candidates' geometry as one examination offers it: each key point, each segment's ends, each
// polygon's corners, and the box by which a shortcut leaves a shape out. The search notes into it
// only while the index of a store is being made.
struct SnapHarvest {
    tagPOINTF min{};
    tagPOINTF max{};
    std::vector<tagPOINTF>* keys = nullptr;
    void Grow(float x, float y);
};
SnapHarvest* CurrentSnapHarvest();

inline void NoteSnapGeometry(float x, float y) {
    if (SnapHarvest* harvest = CurrentSnapHarvest()) {
        harvest->Grow(x, y);
    }
}
inline void NoteSnapBox(double left, double top, double right, double bottom) {
    if (SnapHarvest* harvest = CurrentSnapHarvest()) {
        harvest->Grow(static_cast<float>(left), static_cast<float>(top));
        harvest->Grow(static_cast<float>(right), static_cast<float>(bottom));
    }
}
inline void NoteSnapKeyPoint(float x, float y) {
    if (SnapHarvest* harvest = CurrentSnapHarvest()) {
        harvest->Grow(x, y);
        harvest->keys->push_back({x, y});
    }
}

// A shape beyond the bounds that the shortcuts hold for: while an index is being made its record is
// marked to be examined on every move, so the shape need not be walked for it. False when no index
// is being made.
inline bool MarkedUnboundedForHarvest() {
    if (CurrentSnapHarvest()) {
        NoteSnapBox(-1.0e30, -1.0e30, 1.0e30, 1.0e30);
        return true;
    }
    return false;
}

// No hit of any candidate lies farther than this from the box of what its record offers: the
// largest tolerance, the slack that the curves' shortcuts add to it, and two pixels for the float
// rounding of the box.
constexpr float kSnapIndexReach = float(SnapToleranceOn) + 6.0f;

struct SnapIndex {
    struct Entry {
        float minX, minY, maxX, maxY; // a box no hit can lie outside of, widened by kSnapIndexReach
        ElementHeader header;
        uint32_t keyBegin, keyEnd; // its key points are keys[keyBegin, keyEnd)
        uint32_t candidateCount;   // the key points that a miss counts
        bool readable;
        // The box of its key points (of those that are numbers), empty when it has none.
        float keyMinX = std::numeric_limits<float>::infinity(), keyMinY = std::numeric_limits<float>::infinity();
        float keyMaxX = -std::numeric_limits<float>::infinity(), keyMaxY = -std::numeric_limits<float>::infinity();
    };
    double zoom = 0.0;
    double tenthsMmPerPixelY = 0.0;
    bool measured = false; // whether texts were laid out, which takes a DC
    ReversedRecords records;
    // In the store's order, so that records added at the end are added at the end here too.
    std::vector<Entry> entries;
    std::vector<tagPOINTF> keys;

    // Record i in copy order.
    const Entry& InCopyOrder(size_t i) const { return entries[entries.size() - 1 - i]; }
    bool Reaches(const Entry& e, int32_t ix, int32_t iy) const {
        const auto x = static_cast<float>(ix), y = static_cast<float>(iy);
        return x >= e.minX && x <= e.maxX && y >= e.minY && y <= e.maxY;
    }
    // False when none of the entry's key points can come nearer to the cursor's column or row than
    // the guides found so far: each distance is taken in float from a key point, and the rounding
    // of a difference keeps order, so the box's gap bounds them all.
    static bool MayAlign(const Entry& e, int32_t ix, int32_t iy, const float alignMin[2]) {
        const auto x = static_cast<float>(ix), y = static_cast<float>(iy);
        const float gapX = x < e.keyMinX ? e.keyMinX - x : x > e.keyMaxX ? x - e.keyMaxX : 0.0f;
        const float gapY = y < e.keyMinY ? e.keyMinY - y : y > e.keyMaxY ? y - e.keyMaxY : 0.0f;
        return gapX < alignMin[0] || gapY < alignMin[1];
    }
};

// Below this length a store is searched record by record: the walk costs less than making the index
// would, and a drawing small enough for a hostile file to fill with huge curves is never flattened
// whole for an index it may not use again.
constexpr ULONGLONG kSnapIndexFromBytes = 64 * 1024;
// Tests and the snap harness index stores of every length, to hold the index against the walk.
void SetSnapIndexAtAnyLength(bool on);

// The index of the store at the zoom, from the store's slot or made now; null for a store that is
// not a memory file, that is shorter than kSnapIndexFromBytes, or that the working copy refuses.
std::shared_ptr<SnapIndex> SnapIndexFor(CFile* store, double zoom, double tenthsMmPerPixelY, CDC* dc);

// Reads the point lists and bytes of records through ReversedRecords.
class StoreSource : public SnapRecordSource {
public:
    explicit StoreSource(ReversedRecords& records) : records_(records) {}
    bool ReadPoints(const SnapRecord& record, tagPOINTF* points, uint32_t count) override;
    bool ReadBytes(const SnapRecord& record, char* bytes, uint32_t count) override;

private:
    ReversedRecords& records_;
};
