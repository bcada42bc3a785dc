#pragma once
// Per store, the box in document units of each element record, so that a paint of a strip or of a
// corner of the page at a deep zoom, and a window selection, visit only the records that can meet
// them, in stream order, and the cost of a paint follows what it shows rather than the drawing.
// The store's derived slot holds the table, so it is never used for other bytes than it was made
// from; after a change it is brought up to date from the first changed record on, which for the
// commonest edit, an element added at the end, reads only what was added.
//
// A box is conservative: the record draws and hits nothing outside it. Kinds whose extent is not
// known from their fixed part alone (texts, labels, point lists, arcs, ellipses, pictures, part
// figures, rounded rectangles) and boxes that are not numbers are unbounded and always visited.

#include "engine/store/RecordWalker.h"
#include "platform/base/Files.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

struct RecordBox {
    ULONGLONG position;
    uint32_t length;
    uint32_t ordinal;
    float left, top, right, bottom; // document units
    float pad;                      // device pixels the record reaches beyond its zoomed box
};

// A box in device units at a zoom (document units times the zoom).
struct DeviceBox {
    double left, top, right, bottom;
};

class BoundsIndex {
public:
    // Brought up to date with `store`, whose bytes below `unchangedBelow` are those it was made from.
    void Update(CFile& store, size_t unchangedBelow);

    // Calls visit(box) for each record whose box at the zoom may meet `area`, in stream order, until
    // visit answers false. The test leaves a pixel and the float rounding of the zoom to spare, so
    // it passes over only what an exact test of the same points rules out.
    template <class Visit> void ForEachMeeting(double zoom, const DeviceBox& area, Visit&& visit) const;

    // How the walk that made the table ended: past the last record lies only this.
    WalkStep End() const { return end_; }
    size_t Count() const { return records_.size(); }

private:
    static constexpr size_t kBlock = 64; // records to a block, whose box spans theirs

    struct Span {
        float left, top, right, bottom, pad;
    };
    // Zoomed in double, with a pixel and the rounding of a float product to spare; the zoom is
    // positive. Infinity meets everything.
    static bool Meets(const Span& s, double zoom, const DeviceBox& area) {
        const auto low = [&](float v) { return v * zoom - std::fabs(v * zoom) * 1e-6 - s.pad - 1.0; };
        const auto high = [&](float v) { return v * zoom + std::fabs(v * zoom) * 1e-6 + s.pad + 1.0; };
        return !(high(s.right) < area.left || low(s.left) > area.right || high(s.bottom) < area.top ||
                 low(s.top) > area.bottom);
    }
    void Grow(Span& span, const RecordBox& r) const;
    void RebuildBlocksFrom(size_t block);

    std::vector<RecordBox> records_;
    std::vector<Span> blocks_;
    WalkStep end_ = WalkStep::EndOfData;
};

// The table of a memory-file store, from its slot or made or brought up to date now; null for a
// store of another kind.
std::shared_ptr<const BoundsIndex> BoundsIndexFor(CFile* store);

// The index-led walks, for tests that hold them against the full walk; on unless turned off.
void UseBoundsIndex(bool on);
bool BoundsIndexOn();

template <class Visit>
void BoundsIndex::ForEachMeeting(double zoom, const DeviceBox& area, Visit&& visit) const {
    for (size_t b = 0; b < blocks_.size(); ++b) {
        if (!Meets(blocks_[b], zoom, area)) {
            continue;
        }
        const size_t end = std::min(records_.size(), (b + 1) * kBlock);
        for (size_t i = b * kBlock; i < end; ++i) {
            const RecordBox& r = records_[i];
            if (Meets({r.left, r.top, r.right, r.bottom, r.pad}, zoom, area) && !visit(r)) {
                return;
            }
        }
    }
}
