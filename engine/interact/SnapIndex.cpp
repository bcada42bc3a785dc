#include "engine/interact/SnapIndex.h"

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

std::shared_ptr<SnapIndex> BuildIndex(CMemFile* store, double zoom, double tenthsMmPerPixelY, CDC* dc) {
    auto index = std::make_shared<SnapIndex>();
    if (!index->records.Load(store, static_cast<float>(zoom))) {
        return nullptr;
    }
    index->zoom = zoom;
    index->tenthsMmPerPixelY = tenthsMmPerPixelY;
    index->measured = dc != nullptr;
    ReversedRecords& records = index->records;
    StoreSource source(records);
    std::vector<tagPOINTF> points;
    constexpr float inf = std::numeric_limits<float>::infinity();
    index->entries.reserve(records.Count() + 1);
    for (size_t i = 0; i < records.Count(); ++i) {
        SnapIndex::Entry entry{-inf, -inf, inf, inf, {}, static_cast<uint32_t>(index->keys.size()), 0, false};
        ReversedRecords::Record r{};
        if (!records.Read(i, &r)) {
            index->entries.push_back(entry);
            continue;
        }
        entry.header = r.header;
        entry.readable = true;
        if (r.header.state != StateDeleted) {
            ToolState scratch;
            scratch.snapTolerance = SnapToleranceOn;
            const CandidateContext context{kFarAway, kFarAway,          &scratch, 1,       false,
                                           zoom,     tenthsMmPerPixelY, dc,       &source, &points};
            const SnapRecord record{r.copyPosition,  r.fixed,      r.header.kind, r.header.length,
                                    r.variableCount, r.variableAt, records.Zoom()};
            SnapHarvest harvest{{inf, inf}, {-inf, -inf}, &index->keys};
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
        index->entries.push_back(entry);
    }
    index->entries.push_back({0, 0, 0, 0, {}, static_cast<uint32_t>(index->keys.size()), 0, false});
    return index;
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
    auto held = std::static_pointer_cast<SnapIndex>(memory->Derived(&kSlotOwner));
    if (held && held->zoom == zoom && held->tenthsMmPerPixelY == tenthsMmPerPixelY &&
        held->measured == (dc != nullptr)) {
        return held;
    }
    std::shared_ptr<SnapIndex> index = BuildIndex(memory, zoom, tenthsMmPerPixelY, dc);
    if (index) {
        memory->StoreDerived(&kSlotOwner, index);
    }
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
