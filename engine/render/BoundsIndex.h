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
    // The area in document units, grown so that a box off it is off the area by Meets too: Meets
    // moves each zoomed side by at most a millionth of it besides the pad and the pixel. Infinite
    // sides and boxes compare as Meets has them; NaN rules nothing out.
    struct DocumentArea {
        double left, top, right, bottom;
        bool Off(const RecordBox& r) const {
            return double(r.right) < left || double(r.left) > right || double(r.bottom) < top ||
                   double(r.top) > bottom;
        }
    };
    static DocumentArea DocumentAreaOf(double zoom, const DeviceBox& area, float pad) {
        const auto low = [&](double v) {
            const double d = (v - pad - 1.0) / zoom;
            return d - std::fabs(d) * 4e-6 - 1e-6;
        };
        const auto high = [&](double v) {
            const double d = (v + pad + 1.0) / zoom;
            return d + std::fabs(d) * 4e-6 + 1e-6;
        };
        return {low(area.left), low(area.top), high(area.right), high(area.bottom)};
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
        // A drawing's records lie anywhere in their blocks, so most records of every block are
        // tested: against the area taken into document units once for the block, with room for
        // the block's widest pad and more than the rounding the test of each record allows.
        const DocumentArea document = DocumentAreaOf(zoom, area, blocks_[b].pad);
        const size_t end = std::min(records_.size(), (b + 1) * kBlock);
        for (size_t i = b * kBlock; i < end; ++i) {
            const RecordBox& r = records_[i];
            if (document.Off(r)) {
                continue;
            }
            if (Meets({r.left, r.top, r.right, r.bottom, r.pad}, zoom, area) && !visit(r)) {
                return;
            }
        }
    }
}
