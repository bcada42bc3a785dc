/*
 * Keeps a table of bounding boxes for the records of a store in memory, with a coarser box over
 * each run of kBlock records. BoundsIndexFor hands out the table held in the store's derived slot,
 * or takes an earlier one and has Update read again what does not end below the unchanged mark.
 * Update walks those records, BoxOf turns each into a box, and RebuildBlocksFrom then redoes the
 * block boxes from the first one affected. A record whose extent cannot be told gets an infinite
 * box.
 */
#include "engine/render/BoundsIndex.h"

#include "platform/base/Numbers.h"

#include <algorithm>
#include <limits>

namespace {

// The owner of the stores' derived slot for the bounds.
constexpr char kSlotOwner = 0;

// BoundsIndexFor does not consult this switch; BoundsIndexOn is how a caller learns of it.
bool indexOn = true;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The band of a multi-selected point reaches 4 pixels round its truncated position, its disc 2.
constexpr float kPointPad = 5.0f;

// Starts inside out, so that the first point sets all four edges.
struct Box {
    float left = kInfinity, top = kInfinity, right = -kInfinity, bottom = -kInfinity;
    bool unbounded = false;
    void Grow(double x, double y) {
        // Comparisons with NaN are false, so std::min and std::max would silently drop it and
        // leave the box too small.
        if (std::isnan(x) || std::isnan(y)) {
            unbounded = true;
            return;
        }
        left = std::min(left, static_cast<float>(x));
        right = std::max(right, static_cast<float>(x));
        top = std::min(top, static_cast<float>(y));
        bottom = std::max(bottom, static_cast<float>(y));
    }
    void Grow(tagPOINTF p) { Grow(p.x, p.y); }
};

RecordBox BoxOf(const RecordWalker& walker) {
    Box box;
    float pad = 0.0f;
    switch (walker.Kind()) {
    case ElementLine: {
        const auto r = walker.FixedAs<LineRecord>();
        box.Grow(r.from);
        box.Grow(r.to);
        break;
    }
    case ElementCircle: {
        const auto r = walker.FixedAs<CircleRecord>();
        // The radius is the distance from centre to rim: centre (10, 10) and rim (13, 14) give 5,
        // and a box from 5 to 15 on both axes.
        const double dx = double(r.centre.x) - r.rim.x, dy = double(r.centre.y) - r.rim.y;
        const double radius = std::sqrt(dx * dx + dy * dy);
        box.Grow(r.centre.x - radius, r.centre.y - radius);
        box.Grow(r.centre.x + radius, r.centre.y + radius);
        break;
    }
    case ElementRectangle: {
        const auto r = walker.FixedAs<RectangleRecord>();
        // A crafted radius bends a rounded corner's arc anywhere.
        box.unbounded = std::any_of(std::begin(r.radii), std::end(r.radii), [](float v) { return v != 0; });
        for (const tagPOINTF& p : r.corners) {
            box.Grow(p);
        }
        break;
    }
    case ElementBezier: {
        // The curve stays inside the hull of its four points.
        for (const tagPOINTF& p : walker.FixedAs<BezierRecord>().points) {
            box.Grow(p);
        }
        break;
    }
    case ElementPoint: {
        const auto r = walker.FixedAs<PointRecord>();
        // Both the truncated and the exact position count: an x of 7.8 gives edges at 7 and 7.8.
        // The pad stays a field of its own and does not widen the box.
        box.Grow(TruncateToInt(r.point.x), TruncateToInt(r.point.y));
        box.Grow(r.point);
        pad = kPointPad;
        break;
    }
    default:
        box.unbounded = true;
        break;
    }
    if (box.unbounded) {
        // Replaces the edges gathered so far, since points may have been added before or after the
        // flag was set.
        box = {-kInfinity, -kInfinity, kInfinity, kInfinity, true};
    }
    return {walker.Position(), walker.Header().length,
            walker.Ordinal(),  box.left,
            box.top,           box.right,
            box.bottom,        pad};
}

} // namespace

void BoundsIndex::Grow(Span& span, const RecordBox& r) const {
    span.left = std::min(span.left, r.left);
    span.top = std::min(span.top, r.top);
    span.right = std::max(span.right, r.right);
    span.bottom = std::max(span.bottom, r.bottom);
    // One pad serves the whole block, so it has to be the largest among its records.
    span.pad = std::max(span.pad, r.pad);
}

void BoundsIndex::RebuildBlocksFrom(size_t block) {
    // Blocks below the given one stay as they are. The loop starts at a multiple of kBlock, so a
    // block is pushed before back() is first used.
    blocks_.resize(std::min(blocks_.size(), block));
    for (size_t i = blocks_.size() * kBlock; i < records_.size(); ++i) {
        if (i % kBlock == 0) {
            blocks_.push_back({kInfinity, kInfinity, -kInfinity, -kInfinity, 0.0f});
        }
        Grow(blocks_.back(), records_[i]);
    }
}

void BoundsIndex::Update(CFile& store, size_t unchangedBelow) {
    // The records that end below the mark are read as they were; the walk goes on behind them.
    const auto kept = std::partition_point(records_.begin(), records_.end(), [&](const RecordBox& r) {
        return r.position + r.length <= unchangedBelow;
    });
    // With records ending at 40, 90 and 150 and a mark of 100, the first two stay and the walk
    // resumes at 90 with the next ordinal. The search relies on the records being in store order.
    records_.erase(kept, records_.end());
    RecordWalker walker(store);
    if (!records_.empty()) {
        const RecordBox& last = records_.back();
        walker.SkipTo(last.position + last.length, last.ordinal + 1);
    }
    // Taken before the walk appends. If 2 * kBlock + 3 records were kept, block 2 is built again,
    // because the rest of its records may have changed.
    const size_t keep = records_.size();
    WalkStep step;
    while ((step = walker.Next()) == WalkStep::Record) {
        records_.push_back(BoxOf(walker));
    }
    end_ = step;
    RebuildBlocksFrom(keep / kBlock);
}

std::shared_ptr<const BoundsIndex> BoundsIndexFor(CFile* store) {
    auto* memory = dynamic_cast<CMemFile*>(store);
    // A null store ends here too, as the cast of a null pointer is null.
    if (!memory) {
        return nullptr;
    }
    // The key is the address of a constant private to this file, which is what allows the
    // unchecked cast back to BoundsIndex.
    if (auto held = memory->Derived(&kSlotOwner)) {
        return std::static_pointer_cast<const BoundsIndex>(held);
    }
    size_t unchangedBelow = 0;
    auto index = std::static_pointer_cast<BoundsIndex>(memory->DerivedEarlier(&kSlotOwner, &unchangedBelow));
    if (!index) {
        index = std::make_shared<BoundsIndex>();
        // An empty table has nothing to keep, so the whole store is read.
        unchangedBelow = 0;
    } else if (index.use_count() > 2) {
        // A walk that still holds the earlier table keeps it as it was.
        index = std::make_shared<BoundsIndex>(*index);
    }
    index->Update(*memory, unchangedBelow);
    memory->StoreDerived(&kSlotOwner, index);
    return index;
}

void UseBoundsIndex(bool on) {
    indexOn = on;
}

bool BoundsIndexOn() {
    return indexOn;
}
