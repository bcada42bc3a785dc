// Every reader of a whole drawing stream: the record walker, the ordinal count, the validity test,
// the repair at open and the rescale, the page-setup reads and writes, and the stream scaling, each followed
// by what must hold of the store afterwards.

#include "Delvane.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamRepair.h"
#include "engine/store/UndoJournal.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

void CheckWalkMovesForward(CMemFile& store) {
    RecordWalker walker(store);
    ULONGLONG last = 0;
    while (walker.Next() == WalkStep::Record) {
        FuzzCheck(walker.Position() >= last && walker.EndPosition() <= store.GetLength(),
                  "the walk moves forward within the stream");
        last = walker.EndPosition();
    }
}

// Scaling only touches floats (keepFontSize set), so every 4-byte word of every record is either
// unchanged or a float brought back within rounding; the frames and all other bytes stay.
void CheckScaleThereAndBack(const CMemFile& store) {
    CMemFile scaled;
    const FuzzBytes before = ContentOf(store);
    Fill(scaled, before);
    zp7194(&scaled, 1.25f, 0.75f, 1, 0);
    zp7194(&scaled, 0.8f, 1.0f / 0.75f, 1, 0);
    const FuzzBytes after = ContentOf(scaled);
    FuzzCheck(after.size() == before.size(), "scaling keeps the stream's length");
    FuzzBytes restored = after;
    RecordWalker walker(scaled);
    while (walker.Next() == WalkStep::Record) {
        for (ULONGLONG at = walker.Position(); at + 4 <= walker.EndPosition(); at += 4) {
            float was, now;
            std::memcpy(&was, &before[at], 4);
            std::memcpy(&now, &after[at], 4);
            const bool bothNan = std::isnan(was) && std::isnan(now);
            // Beyond about 1e37 the first product may overflow or the second lose the value.
            const bool extreme = !std::isfinite(was) || std::fabs(was) > 1e37f;
            if (bothNan || extreme || std::fabs(now - was) <= 4e-7f * std::fabs(was) + 1e-37f) {
                std::memcpy(&restored[at], &was, 4);
            }
        }
    }
    FuzzCheck(restored == before, "scaling there and back restores the points and touches nothing else");
}

// A page setup written is read back; a head the writer refuses stays as it was.
void CheckPageSetupRoundTrip(CMemFile& store, FuzzInput& input) {
    SHORT paper = input.Take<SHORT>(11);
    SHORT orientation = input.Take<SHORT>(2);
    SHORT frame = input.Take<SHORT>(1);
    RECT margins{input.Take<int32_t>(100), input.Take<int32_t>(120), input.Take<int32_t>(140),
                 input.Take<int32_t>(160)};
    auto head = std::make_unique<DrawingSetBlock>();
    const bool usable = ReadDrawingSetBlock(store, head.get()) && IsUsableHead(*head);
    const FuzzBytes before = ContentOf(store);
    zp7170(&store, &paper, &orientation, &frame, &margins, 0);
    if (!usable) {
        FuzzCheck(ContentOf(store) == before, "a page setup refused leaves the store alone");
        return;
    }
    SHORT readPaper = 0, readOrientation = 0, readFrame = 0;
    RECT readMargins{};
    zp7190(&store, &readPaper, &readOrientation, &readFrame, &readMargins, 0);
    FuzzCheck(readPaper == paper && readOrientation == orientation && readFrame == frame &&
                  std::memcmp(&readMargins, &margins, sizeof(RECT)) == 0,
              "the page setup written is read back");
    FuzzCheck(ContentOf(store).size() == before.size(), "a page setup write keeps the stream's length");
}

// The repair at open keeps every whole record in place and ends the stream behind them; a stream
// it has made whole, or that was whole, is left alone by a second repair.
void CheckRepair(const CMemFile& store, BYTE valid) {
    CMemFile copy;
    const FuzzBytes original = ContentOf(store);
    Fill(copy, original);
    UINT kept = 0;
    const BYTE repaired = zp7195(&copy, &kept);
    const FuzzBytes after = ContentOf(copy);
    FuzzCheck((repaired == 0) == (valid == 0),
              "the repair takes exactly the streams the validity test takes");
    if (repaired != 2) {
        FuzzCheck(after == original, "a stream that is not repaired is left alone");
        FuzzCheck(repaired != 1 || FindClosingEndRecord(copy), "a stream called whole ends at its EndRecord");
        return;
    }
    FuzzCheck(FindClosingEndRecord(copy), "a repaired stream ends at its EndRecord");
    FuzzCheck(after.size() <= original.size() + sizeof(EndRecord) &&
                  after.size() >= HeadSize + sizeof(EndRecord),
              "a repair keeps the head and cuts the rest");
    const size_t trailingField = offsetof(DrawingSetBlock, trailingLength);
    for (size_t i = 0; i + sizeof(EndRecord) < after.size(); ++i) {
        if (i < trailingField || i >= trailingField + 4) {
            FuzzCheck(after[i] == original[i], "a repair keeps the bytes of the whole records");
        }
    }
    uint32_t counted = 0;
    RecordWalker walker(copy);
    while (walker.Next() == WalkStep::Record) {
        counted += walker.Header().state != StateDeleted;
    }
    FuzzCheck(counted == kept, "the repair counts the elements it kept");
    UINT again = 0;
    FuzzCheck(zp7195(&copy, &again) == 1 && again == kept && ContentOf(copy) == after,
              "a repaired stream is whole");
}

// The same bytes in a file of a class of its own, which the walker reads through its calls.
class ThroughCalls : public CMemFile {};

// A plain memory file is walked and changed in its own bytes, any other file through Read, Seek and
// Write: the rescale, the stream scaling, the repair and the compaction give the same answers and
// the same bytes either way.
void CheckHeldAndThroughCallsAgree(const CMemFile& store, double sx, double sy) {
    const FuzzBytes original = ContentOf(store);
    FuzzBytes results[2];
    for (int way = 0; way < 2; ++way) {
        std::unique_ptr<CMemFile> file = way == 0 ? std::make_unique<CMemFile>() : std::make_unique<ThroughCalls>();
        Fill(*file, original);
        SHORT paper = 0, orientation = 0, frame = 0;
        RECT margins{};
        double x = sx, y = sy;
        FuzzBytes& out = results[way];
        out.push_back(zp7101(file.get(), &paper, &orientation, &frame, &x, &y, &margins));
        zp7194(file.get(), 1.5f, -0.5f, 0, 1);
        CMemFile compacted;
        out.push_back(zp7108(file.get(), &compacted));
        UINT kept = 0;
        out.push_back(zp7195(file.get(), &kept));
        const FuzzBytes bytes = ContentOf(*file), image = ContentOf(compacted);
        out.insert(out.end(), reinterpret_cast<const BYTE*>(&kept), reinterpret_cast<const BYTE*>(&kept + 1));
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.insert(out.end(), image.begin(), image.end());
    }
    FuzzCheck(results[0] == results[1], "a stream held in memory reads and changes as one read through calls");
}

} // namespace

void FuzzStreamReaders(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) {
        return;
    }
    FuzzInput input(data, size);
    const uint8_t mode = input.Take<uint8_t>();
    CMemFile store;
    WriteStoreFromInput(input, (mode & 1) != 0, store);

    CheckWalkMovesForward(store);
    uint32_t ordinal = 0;
    RecordIndexAtPosition(&store, store.GetLength() >= 16 ? store.GetLength() - 16 : 0, &ordinal);

    // The validity test never writes; neither does a refused rescale.
    const FuzzBytes original = ContentOf(store);
    auto stored = std::make_unique<DrawingSetBlock>();
    const bool headRead = ReadDrawingSetBlock(store, stored.get());
    const BYTE valid = zp7101(&store, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    FuzzCheck(ContentOf(store) == original, "the validity test leaves the store alone");
    CheckRepair(store, valid);
    SHORT paper = 0, orientation = 0, frame = 0;
    RECT margins{};
    double sx = 2.1166667, sy = (mode & 2) ? 2.6458333 : 2.1166667;
    CheckHeldAndThroughCallsAgree(store, sx, sy);
    const BYTE rescaled = zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
    if (original.empty()) {
        FuzzCheck(rescaled == 1 && store.GetLength() == HeadSize + sizeof(EndRecord),
                  "an empty store is created");
        return;
    }
    // A valid stream is refused only when it needs a rescale whose factor single precision cannot
    // hold as a normal number: that rescale would flatten or blow up every coordinate for good.
    const bool rescaleNeeded = headRead && (stored->scaleX != sx || stored->scaleY != sy);
    const bool factorsHold = headRead && std::isnormal(static_cast<float>(stored->scaleX / sx)) &&
                             std::isnormal(static_cast<float>(stored->scaleY / sy));
    const BYTE expected = valid != 1 ? 0 : (!rescaleNeeded || factorsHold) ? 2 : 0;
    FuzzCheck(rescaled == expected, "the rescale agrees with the validity test and the factors");
    if (rescaled == 0) {
        FuzzCheck(ContentOf(store) == original, "a refused rescale leaves the store alone");
    } else {
        FuzzCheck(ContentOf(store).size() == original.size(), "the rescale keeps the stream's length");
    }

    CheckScaleThereAndBack(store);
    CheckPageSetupRoundTrip(store, input);
    zp7194(&store, 1.1f, 0.9f, 0, mode >> 7);
    FuzzCheck(store.GetLength() <= size + 2 * 21304, "no reader grows the stream");
}
