// Feeds arbitrary bytes to the stream edits as the outside input they meet: a part file from the
// library folder (head test, fitting, exploded and pasted copies) and the records of a drawing
// stream (compaction, the reversed working copy, deletion, cut, paste and the z-order commands).
// None may read past what it was given or grow a file beyond what the input can account for.

#include "Delvane.h"
#include "engine/store/Compaction.h"
#include "engine/store/ElementClipboard.h"
#include "engine/store/PartFiles.h"
#include "engine/store/RecordInsertion.h"
#include "engine/store/ZOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) {
        return 0;
    }
    CMemFile part;
    if (size > 0) {
        part.Write(data, static_cast<UINT>(size));
    }
    RECT bounds{};
    zp7189(&part, &bounds);
    FitPartRecords(RECT{-7, 3, 513, -200}, &part);

    auto view = std::make_unique<DrawingSetBlock>(
        NewDrawingSetBlock(PaperA4, OrientationPortrait, 0, 2.6458333, 2.6458333, RECT{191, 254, 191, 254}));
    ToolState state;
    state.pointSeries = &view->series[0];
    state.annotationSeries = &view->series[1];
    state.seriesIndices = 0x0100;

    // The input's records behind a good head, so the walks get past the magic.
    CMemFile store;
    store.Write(view.get(), sizeof(DrawingSetBlock));
    if (size > sizeof(PartHeader)) {
        store.Write(data + sizeof(PartHeader), static_cast<UINT>(size - sizeof(PartHeader)));
    }
    const ULONGLONG grown = store.GetLength();

    CMemFile copy;
    CompactStream(&store, &copy, StateDeleted);
    CopyCompactedDocument(&store, &copy);
    CMemFile journal;
    CMemFile clipboard;
    CopySelectionToStream(&store, &clipboard, &journal, 1);
    DeleteSelectedRecords(&store, &journal);
    BringSelectionToFront(&store, &journal);
    MoveSelectionBackward(&store, &journal);
    if (store.GetLength() != grown) {
        __builtin_trap();
    }
    // Pasting the input itself, as a clipboard, appends at most what it holds and one EndRecord.
    InsertRecordsFromStream(1, &store, &part, &journal, &state);
    if (store.GetLength() > grown + size) {
        __builtin_trap();
    }
    return 0;
}
