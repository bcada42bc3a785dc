// Feeds arbitrary bytes to every reader of a whole drawing stream: the record walker, the validity
// test with the rescale, the page-setup reads and writes, the stream scaling and the ordinal count.
// Crash inputs are kept in fuzz/corpus as regression files.

#include "Delvane.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) {
        return 0;
    }
    CMemFile store;
    if (size > 0 && (data[0] & 1) == 0) {
        // Most inputs are taken as the records behind a good head, whose few fields the walks
        // depend on come from the input too; random bytes would rarely get past the magic.
        const DrawingSetBlock good = NewDrawingSetBlock(PaperA4, OrientationPortrait, 0, 2.6458333, 2.6458333,
                                                        RECT{191, 254, 191, 254});
        auto head = std::make_unique<DrawingSetBlock>(good);
        size_t used = 1;
        auto take = [&](void* field, size_t bytes) {
            if (size - used >= bytes) {
                std::memcpy(field, data + used, bytes);
                used += bytes;
            }
        };
        uint8_t trailing = 0;
        take(&trailing, 1);
        head->trailingLength = trailing;
        take(&head->currentDrawing, 1);
        take(&head->drawingCount, 1);
        take(&head->drawings[0].pageSetupParent, 1);
        if (data[0] & 2) {
            take(&head->scaleX, sizeof(double));
            take(&head->scaleY, sizeof(double));
        }
        store.Write(head.get(), sizeof(DrawingSetBlock));
        store.Write(data + used, static_cast<UINT>(size - used));
    } else if (size > 0) {
        store.Write(data, static_cast<UINT>(size));
    }
    {
        RecordWalker walker(store);
        ULONGLONG last = 0;
        while (walker.Next() == WalkStep::Record) {
            if (walker.Position() < last || walker.EndPosition() > store.GetLength()) {
                __builtin_trap();
            }
            last = walker.EndPosition();
        }
    }
    uint32_t ordinal = 0;
    RecordIndexAtPosition(&store, store.GetLength() >= 16 ? store.GetLength() - 16 : 0, &ordinal);

    zp7101(&store, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    SHORT paper = 0, orientation = 0, frame = 0;
    RECT margins{};
    double sx = 2.1166667, sy = 2.6458333;
    zp7101(&store, &paper, &orientation, &frame, &sx, &sy, &margins);
    zp7190(&store, &paper, &orientation, &frame, &margins, 0);
    zp7170(&store, &paper, &orientation, &frame, &margins, 0);
    zp7194(&store, 1.1f, 0.9f, 0, 0);
    if (store.GetLength() > size + 2 * 21304) {
        __builtin_trap();
    }
    return 0;
}
