// The element edits on outside records: the live preview of every transform step (drawn twice it
// leaves the surface as it was and the store untouched), the mirrored copies (whole records closed
// by kind 2, the store untouched), and the attribute, flip and turn, move, rotate and handle-drag
// commits (records rewritten in place: the stream keeps its length, the journal whole entries).

#include "engine/edit/AttributeApplication.h"
#include "engine/edit/FlipTurnCommit.h"
#include "engine/edit/MirrorCommit.h"
#include "engine/edit/TransformCommit.h"
#include "engine/edit/TransformPreview.h"
#include "engine/interact/SelectionState.h"
#include "engine/interact/ToolState.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/UndoRecords.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <vector>

namespace {

constexpr int SurfaceSize = 48;
constexpr double TenthsMmPerPixel = 254.0 / 96.0;

void CheckJournal(CMemFile& journal) {
    journal.SeekToBegin();
    while (StepUndoEntryForward(journal)) {
    }
    FuzzCheck(journal.GetPosition() == journal.GetLength(), "the journal holds whole entries");
}

void CheckPreviews(CMemFile& store, ToolState& state, CDC& dc, const CBitmap& surface, tagPOINTF cursor,
                   double zoom) {
    const FuzzBytes original = ContentOf(store);
    // Each pair must give the surface back, so the surface before one pair is the one before all.
    const FuzzBytes before = SurfaceBits(surface);
    FuzzBytes after;
    for (uint8_t code : {ToolMoveBaseTaken, ToolRotateCentreTaken, ToolMirrorFirstTaken, ToolDragging}) {
        for (uint32_t step : {0u, 1u}) {
            state.toolCode = code;
            state.stepCount = step;
            DrawTransformPreview(&store, cursor.x, cursor.y, 3, -2, zoom, TenthsMmPerPixel, &dc, &state);
            DrawTransformPreview(&store, cursor.x, cursor.y, 3, -2, zoom, TenthsMmPerPixel, &dc, &state);
            ReadSurfaceBits(surface, &after);
            FuzzCheck(after == before, "a preview drawn twice leaves the surface as it was");
        }
    }
    FuzzCheck(ContentOf(store) == original, "the preview only reads the store");
}

void CheckMirror(CMemFile& store, ToolState& state, CDC& dc) {
    const FuzzBytes original = ContentOf(store);
    CMemFile copies;
    MirrorSelectedElements(&store, &copies, &state, TenthsMmPerPixel, &dc);
    FuzzCheck(ContentOf(store) == original, "the mirror only reads the store");
    // Bare records from the first byte, closed by kind 2 unless the store itself ran out first.
    RecordWalker walker(copies, 0);
    WalkStep step;
    while ((step = walker.Next()) == WalkStep::Record) {
    }
    FuzzCheck(step == WalkStep::End || step == WalkStep::EndOfData, "the mirrored copies are whole records");
    FuzzCheck(walker.Last() != WalkStep::End || walker.EndPosition() == copies.GetLength(),
              "nothing follows the closing header");
}

} // namespace

void FuzzElementEdits(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return;
    }
    FuzzInput input(data, size);
    const auto mode = input.Take<uint8_t>();
    const double zoom = (1 + input.Take<uint8_t>() % 32) / 8.0;
    ToolState state;
    state.points[0] = {input.Take<float>(10.0f), input.Take<float>(12.0f)};
    state.points[1] = {input.Take<float>(40.0f), input.Take<float>(31.0f)};
    state.pressHandle = input.Take<uint8_t>(2);
    const auto pressRecord = input.Take<uint32_t>(0);
    FontBlock font{};
    input.TakeInto(&font, sizeof(font));
    font.face[sizeof(font.face) - 1] = '\0';
    const tagPOINTF cursor{input.Take<float>(20.0f), input.Take<float>(25.0f)};

    CMemFile store;
    WriteStoreFromInput(input, (mode & 1) != 0, store);
    if (mode & 2) {
        SetAllSelection(&store, nullptr, 1);
    }
    const WalkedRecords records = WalkRecords(store);
    state.pressRecordPos =
        records.positions.empty() ? pressRecord : records.positions[pressRecord % records.positions.size()];

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(SurfaceSize, SurfaceSize, 1, 32, nullptr);
    CBitmap* previousBitmap = dc.SelectObject(&bitmap);
    CPen pen(PS_SOLID, 1, RGB(200, 200, 200));
    CPen* previousPen = dc.SelectObject(&pen);
    dc.SetROP2(R2_XORPEN);
    CGdiObject* previousBrush = dc.SelectStockObject(NULL_BRUSH);

    CheckPreviews(store, state, dc, bitmap, cursor, zoom);
    CheckMirror(store, state, dc);

    const ULONGLONG length = store.GetLength();
    CMemFile journal;
    for (uint8_t code = 0; code <= 12; ++code) {
        // The style pairs are two bytes; the font block's first two serve for them.
        ApplyAttributeToSelection(code, &store, &journal, &font);
    }
    for (uint8_t code = TransformFlipHorizontal; code <= TransformTurn180; ++code) {
        FlipRotateSelection(code, &store, &journal);
    }
    for (uint8_t toolCode : {ToolDragging, ToolRotateCentreTaken}) {
        for (uint32_t step : {0u, 1u}) {
            state.toolCode = toolCode;
            state.stepCount = step;
            TransformSelectedElements(&store, &journal, &state, TenthsMmPerPixel, &dc);
        }
    }
    FuzzCheck(store.GetLength() == length, "the edits rewrite records in place");
    CheckJournal(journal);

    dc.SelectObject(previousBrush);
    dc.SelectObject(previousPen);
    dc.SelectObject(previousBitmap);
}
