#pragma once
// The pattern walker's points and the batch that hands its moves and lines to a DC. Used by
// LinePatterns.cpp alone.

#include "platform/gdi/DC.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pattern_walk {

struct PathPoint {
    int64_t x, y;
};

inline POINT Gdi(PathPoint p) {
    return {static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
}

// Lines through consecutive points gathered into one PolylineTo, which draws what LineTo after
// LineTo would. On a DC that keeps only the bounds of lines, the moves and lines from a move on whose
// points run one way in x and one way in y (however many dashes apart) go as one chain: the frame of
// a part figure costs a call for each such run, not for each pixel of its dashes.
class PolylineBatch {
public:
    explicit PolylineBatch(CDC* dc) : dc_(dc) {}
    ~PolylineBatch() { Flush(); }
    PolylineBatch(const PolylineBatch&) = delete;
    PolylineBatch& operator=(const PolylineBatch&) = delete;

    void MoveTo(PathPoint p) {
        if (chaining_ && ops_.size() < kLongestChain && Continues(p)) {
            ops_.push_back({p, true});
            position_ = p;
            return;
        }
        Flush();
        if (dc_->KeepsOnlyBounds()) {
            chaining_ = true;
            ops_.push_back({p, true});
            position_ = p;
            return;
        }
        dc_->MoveTo(Gdi(p));
    }
    void LineTo(PathPoint p) {
        if (chaining_) {
            if (Continues(p) && ops_.size() < kLongestChain) {
                ops_.push_back({p, false});
                ++lines_;
                if (p.x != position_.x || p.y != position_.y) {
                    if (!lineSeen_) {
                        from_ = position_;
                        lineSeen_ = true;
                    }
                    to_ = p;
                }
                position_ = p;
                return;
            }
            FlushChain(); // leaves the DC at the chain's last point, where this line starts
        }
        points_.push_back(Gdi(p));
    }
    bool Chaining() const { return chaining_; }
    void Flush() {
        if (chaining_) {
            FlushChain();
        }
        if (!points_.empty()) {
            dc_->PolylineTo(points_.data(), static_cast<int>(points_.size()));
            points_.clear();
        }
    }

private:
    static constexpr size_t kLongestChain = 4096;

    struct Op {
        PathPoint point;
        bool move;
    };

    // Whether p, after the chain's last point, goes on the way it runs in x and in y (taking up a way
    // where none is set yet).
    bool Continues(PathPoint p) {
        const int sx = (p.x > position_.x) - (p.x < position_.x);
        const int sy = (p.y > position_.y) - (p.y < position_.y);
        if ((sx != 0 && wayX_ != 0 && sx != wayX_) || (sy != 0 && wayY_ != 0 && sy != wayY_)) {
            return false;
        }
        wayX_ = wayX_ != 0 ? wayX_ : sx;
        wayY_ = wayY_ != 0 ? wayY_ : sy;
        return true;
    }

    void FlushChain() {
        chaining_ = false;
        const bool bound = lineSeen_ && dc_->BoundChain(Gdi(from_), Gdi(to_), lines_);
        if (bound) {
            dc_->MoveTo(Gdi(position_));
        } else {
            for (const Op& op : ops_) {
                if (op.move) {
                    Flush();
                    dc_->MoveTo(Gdi(op.point));
                } else {
                    points_.push_back(Gdi(op.point));
                }
            }
        }
        ops_.clear();
        lines_ = 0;
        lineSeen_ = false;
        wayX_ = wayY_ = 0;
    }

    CDC* dc_;
    std::vector<POINT> points_;
    // The chain since its first move: every op kept, to be drawn one by one if the DC refuses it.
    bool chaining_ = false;
    std::vector<Op> ops_;
    PathPoint position_{0, 0};
    PathPoint from_{0, 0}, to_{0, 0}; // the first and last ends of its lines of some length
    bool lineSeen_ = false;
    size_t lines_ = 0;
    int wayX_ = 0, wayY_ = 0;
};

} // namespace pattern_walk
