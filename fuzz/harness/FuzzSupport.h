#pragma once
// What the harness bodies share: the stores they build from an input, byte images of files, and
// the check that stops a run when a property of the store does not hold. The same bodies run under
// libFuzzer (`make fuzz`) and replay fuzz/corpus in the test build.

#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using FuzzBytes = std::vector<BYTE>;

// Reports `what` and aborts, so that libFuzzer keeps the input and the replay test fails on it.
[[noreturn]] void FuzzFailure(const char* what);
inline void FuzzCheck(bool holds, const char* what) {
    if (!holds) {
        FuzzFailure(what);
    }
}

// Takes fields from the front of an input, as far as it reaches.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <class T> T Take(T fallback = T{}) {
        TakeInto(&fallback, sizeof(T));
        return fallback;
    }
    void TakeInto(void* field, size_t bytes);
    const uint8_t* Rest() const { return data_ + used_; }
    size_t RestSize() const { return size_ - used_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

// The store most inputs stand for: a good head, whose few fields that the walks depend on
// (TrailingBlock length, current drawing, drawing count, page-setup parent, optionally the scale
// pair) come from the input, then the rest of the input as records. With `raw` the input is the
// whole stream as it stands. Random bytes would rarely get past the head's magic otherwise.
void WriteStoreFromInput(FuzzInput& input, bool raw, CFile& store);

FuzzBytes ContentOf(const CMemFile& file);

// The pixels of a surface bitmap, read in one piece: read pixel by pixel, the checks that compare a
// surface before and after cost more than the drawing they check.
class CBitmap;
FuzzBytes SurfaceBits(const CBitmap& bitmap);
// The same into a buffer kept between reads, for checks that read one surface many times.
void ReadSurfaceBits(const CBitmap& bitmap, FuzzBytes* bits);
void Fill(CMemFile& file, const FuzzBytes& bytes);

// The bytes of every element record of a stream walk, in stream order, and how the walk ended.
struct WalkedRecords {
    std::vector<FuzzBytes> records;
    std::vector<ULONGLONG> positions;
    int end = 0; // a WalkStep
};
WalkedRecords WalkRecords(CMemFile& store);
