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

// Examines the records [first, first + added) of the store (in its order) in place of the index's
// records [first, first + removed), and notes what they offer.
void IndexRecords(SnapIndex& index, size_t first, size_t removed, size_t added, CDC* dc) {
    ReversedRecords& records = index.records;
    StoreSource source(records);
    std::vector<tagPOINTF> points;
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<SnapIndex::Entry> fresh;
    std::vector<tagPOINTF> freshKeys;
    const bool atTheEnd = first + removed == index.entries.size();
    if (atTheEnd) {
        // The commonest change, an element added, needs no splice: the records go on the end.
        index.entries.resize(first);
        index.keys.resize(first > 0 ? index.entries.back().keyEnd : 0);
        // Room made by doubling: room for the exact count would move every entry on each addition.
        if (index.entries.capacity() < records.Count()) {
            index.entries.reserve(std::max(records.Count(), 2 * index.entries.capacity()));
        }
    }
    std::vector<SnapIndex::Entry>& entries = atTheEnd ? index.entries : fresh;
    std::vector<tagPOINTF>& keys = atTheEnd ? index.keys : freshKeys;
    for (size_t j = first; j < first + added; ++j) {
        const size_t i = records.Count() - 1 - j;
        const auto keyBegin = static_cast<uint32_t>(keys.size());
        SnapIndex::Entry entry{-inf, -inf, inf, inf, {}, keyBegin, keyBegin, 0, false};
        ReversedRecords::Record r{};
        if (!records.Read(i, &r)) {
            entries.push_back(entry);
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
            SnapHarvest harvest{{inf, inf}, {-inf, -inf}, &keys};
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
        entry.keyEnd = static_cast<uint32_t>(keys.size());
        for (uint32_t k = entry.keyBegin; k < entry.keyEnd; ++k) {
            const tagPOINTF& p = keys[k];
            // Written so that a key point that is not a number leaves the box alone: it aligns with
            // nothing either.
            entry.keyMinX = p.x < entry.keyMinX ? p.x : entry.keyMinX;
            entry.keyMaxX = p.x > entry.keyMaxX ? p.x : entry.keyMaxX;
            entry.keyMinY = p.y < entry.keyMinY ? p.y : entry.keyMinY;
            entry.keyMaxY = p.y > entry.keyMaxY ? p.y : entry.keyMaxY;
        }
        entries.push_back(entry);
    }
    if (atTheEnd) {
        return;
    }
    // An edit amid the store: the records behind it keep their entries, their key points moved by
    // what the edited ones gained or lost.
    const auto keyAt = [&](size_t e) {
        return e < index.entries.size() ? index.entries[e].keyBegin : static_cast<uint32_t>(index.keys.size());
    };
    const uint32_t keyBegin = keyAt(first), keyEnd = keyAt(first + removed);
    const auto delta = static_cast<int64_t>(freshKeys.size()) - (int64_t(keyEnd) - int64_t(keyBegin));
    for (SnapIndex::Entry& e : fresh) {
        e.keyBegin += keyBegin;
        e.keyEnd += keyBegin;
    }
    if (delta != 0) {
        for (size_t e = first + removed; e < index.entries.size(); ++e) {
            index.entries[e].keyBegin = static_cast<uint32_t>(index.entries[e].keyBegin + delta);
            index.entries[e].keyEnd = static_cast<uint32_t>(index.entries[e].keyEnd + delta);
        }
    }
    ReplaceRange(index.keys, keyBegin, keyEnd - keyBegin, freshKeys.begin(), freshKeys.end());
    ReplaceRange(index.entries, first, removed, fresh.begin(), fresh.end());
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
    CMemFile::DerivedChange change;
    auto index = std::static_pointer_cast<SnapIndex>(memory->DerivedChanged(&kSlotOwner, &change));
    const bool reusable = index && sameView(*index) && index->entries.size() == index->records.Count();
    if (reusable) {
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
    size_t first = 0, removed = 0, added = 0;
    if (reusable) {
        if (!index->records.Patch(memory, static_cast<float>(zoom), change.from, change.to, change.shift,
                                  &first, &removed, &added)) {
            return nullptr;
        }
    } else {
        if (!index->records.Load(memory, static_cast<float>(zoom))) {
            return nullptr;
        }
        added = index->records.Count();
    }
    IndexRecords(*index, first, removed, added, dc);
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
