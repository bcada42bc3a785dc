#include "engine/interact/SnapIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

SnapHarvest* harvesting = nullptr;
bool indexAtAnyLength = false;

// The owner of the stores' derived slot for the snap.
constexpr char kSlotOwner = 0;

struct Harvesting {
    explicit Harvesting(SnapHarvest* harvest) { harvesting = harvest; }
    ~Harvesting() { harvesting = nullptr; }
};

// The far cursor of the harvest: every candidate of a bounded record is out of its reach, so each
// shortcut that leaves a shape out notes the box it leaves it out by.
constexpr int32_t kFarAway = -(1 << 30);
// Records beyond this size are examined on every move, as the shortcuts do.
constexpr float kBounded = 1.0e6f;

// Examines the records of the store from `keep` on (in its order) and notes what they offer.
void IndexRecords(SnapIndex& index, size_t keep, CDC* dc) {
    ReversedRecords& records = index.records;
    StoreSource source(records);
    std::vector<tagPOINTF> points;
    constexpr float inf = std::numeric_limits<float>::infinity();
    index.entries.resize(keep);
    index.keys.resize(keep > 0 ? index.entries.back().keyEnd : 0);
    index.entries.reserve(records.Count());
    for (size_t j = keep; j < records.Count(); ++j) {
        const size_t i = records.Count() - 1 - j;
        const auto keyBegin = static_cast<uint32_t>(index.keys.size());
        SnapIndex::Entry entry{-inf, -inf, inf, inf, {}, keyBegin, keyBegin, 0, false};
        ReversedRecords::Record r{};
        if (!records.Read(i, &r)) {
            index.entries.push_back(entry);
            continue;
        }
        entry.header = r.header;
        entry.readable = true;
        if (r.header.state != StateDeleted) {
            ToolState scratch;
            scratch.snapTolerance = SnapToleranceOn;
            const CandidateContext context{
                kFarAway, kFarAway, &scratch, 1, false, index.zoom, index.tenthsMmPerPixelY,
                dc,       &source,  &points};
            const SnapRecord record{r.copyPosition,  r.fixed,      r.header.kind, r.header.length,
                                    r.variableCount, r.variableAt, records.Zoom()};
            SnapHarvest harvest{{inf, inf}, {-inf, -inf}, &index.keys};
            CandidateOutcome outcome = CandidateOutcome::Damaged;
            {
                Harvesting on(&harvest);
                outcome = TestCandidates(context, record);
            }
            entry.candidateCount = scratch.candidateCount[0];
            const bool bounded = harvest.min.x > -kBounded && harvest.min.y > -kBounded &&
                                 harvest.max.x < kBounded && harvest.max.y < kBounded;
            const bool empty = harvest.min.x > harvest.max.x;
            if (outcome == CandidateOutcome::Continue && scratch.snapKind == SnapNothing &&
                (bounded || empty)) {
                entry.minX = harvest.min.x - kSnapIndexReach;
                entry.minY = harvest.min.y - kSnapIndexReach;
                entry.maxX = harvest.max.x + kSnapIndexReach;
                entry.maxY = harvest.max.y + kSnapIndexReach;
            }
        }
        entry.keyEnd = static_cast<uint32_t>(index.keys.size());
        index.entries.push_back(entry);
    }
}

// How many of the index's records (in the store's order) end below the mark.
size_t RecordsBelow(const SnapIndex& index, size_t unchangedBelow) {
    size_t low = 0, high = index.entries.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (index.records.EndOfStoreRecord(mid) <= unchangedBelow) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

} // namespace

void SnapHarvest::Grow(float x, float y) {
    // What is not finite is never hit.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    min.x = std::min(min.x, x);
    min.y = std::min(min.y, y);
    max.x = std::max(max.x, x);
    max.y = std::max(max.y, y);
}

void SetSnapIndexAtAnyLength(bool on) {
    indexAtAnyLength = on;
}

SnapHarvest* CurrentSnapHarvest() {
    return harvesting;
}

std::shared_ptr<SnapIndex> SnapIndexFor(CFile* store, double zoom, double tenthsMmPerPixelY, CDC* dc) {
    auto* memory = dynamic_cast<CMemFile*>(store);
    if (!memory || (!indexAtAnyLength && memory->GetLength() < kSnapIndexFromBytes)) {
        return nullptr;
    }
    const auto sameView = [&](const SnapIndex& held) {
        return held.zoom == zoom && held.tenthsMmPerPixelY == tenthsMmPerPixelY &&
               held.measured == (dc != nullptr);
    };
    auto held = std::static_pointer_cast<SnapIndex>(memory->Derived(&kSlotOwner));
    if (held && sameView(*held)) {
        return held;
    }
    size_t unchangedBelow = 0;
    auto index = std::static_pointer_cast<SnapIndex>(memory->DerivedEarlier(&kSlotOwner, &unchangedBelow));
    size_t keep = 0;
    if (index && sameView(*index) && index->entries.size() == index->records.Count()) {
        keep = RecordsBelow(*index, unchangedBelow);
        if (index.use_count() > 2) {
            // A search that still holds the earlier index keeps it as it was.
            index = std::make_shared<SnapIndex>(*index);
        }
    } else {
        index = std::make_shared<SnapIndex>();
    }
    index->zoom = zoom;
    index->tenthsMmPerPixelY = tenthsMmPerPixelY;
    index->measured = dc != nullptr;
    if (!index->records.Reload(memory, static_cast<float>(zoom), keep)) {
        return nullptr;
    }
    IndexRecords(*index, std::min(keep, index->records.Count()), dc);
    memory->StoreDerived(&kSlotOwner, index);
    return index;
}

bool StoreSource::ReadPoints(const SnapRecord& record, tagPOINTF* points, uint32_t count) {
    ReversedRecords::Record r{};
    r.header.kind = record.kind;
    r.variableAt = record.variableAt;
    return records_.ReadPoints(r, points, count);
}

bool StoreSource::ReadBytes(const SnapRecord& record, char* bytes, uint32_t count) {
    CFile* store = records_.Store();
    store->Seek(static_cast<LONGLONG>(record.variableAt), CFile::begin);
    return store->Read(bytes, count) == count;
}
