// The object snap on outside records: one mouse move over a whole stream at a zoom the view allows,
// with snapping, a drawing tool, a running action and a selection count taken from the input. The
// search reads the store only; what it reports names a record of the store that is not deleted,
// and its marker drawn twice leaves the surface as it was. A quarter of the inputs are searched
// through the index that long drawings take, which the inputs are too short to be given otherwise;
// of those, half see a few bytes written over in place and a second move, whose index brought up to
// date from the changed bytes must answer as one made afresh from the same bytes.

#include "engine/interact/Snap.h"
#include "engine/interact/SnapIndex.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int SurfaceSize = 48;
constexpr double TenthsMmPerPixel = 254.0 / 96.0;

} // namespace

void FuzzSnap(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return;
    }
    FuzzInput input(data, size);
    const auto flags = input.Take<uint8_t>();
    const double zoom = (1 + input.Take<uint8_t>() % 64) / 8.0;
    const auto selected = input.Take<uint8_t>();
    const auto cursor = input.Take<uint32_t>();

    CMemFile store;
    WriteStoreFromInput(input, false, store);
    const FuzzBytes original = ContentOf(store);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateBitmap(SurfaceSize, SurfaceSize, 1, 32, nullptr);
    CBitmap* previous = dc.SelectObject(&surface);
    dc.SetROP2(R2_XORPEN);

    ToolState ts;
    ts.snapOn = flags & 1;
    ts.armedTool = (flags & 2) ? uint32_t(ElementLine) : 0u;
    ts.actionPhase = (flags & 4) ? PhaseRunning : PhaseNone;
    ts.selectedCount = selected;
    const float x = static_cast<float>(cursor & 0xFFFF) / 64.0f;
    const float y = static_cast<float>(cursor >> 16) / 64.0f;
    ts.points[0] = {y, x};
    const ToolStateFields start = ts;
    SetSnapIndexAtAnyLength((flags & 0x18) == 0x18);
    UpdateSnapPoint(x, y, zoom, TenthsMmPerPixel, TenthsMmPerPixel, &store, &dc, &ts);
    SetSnapIndexAtAnyLength(false);
    FuzzCheck(ContentOf(store) == original, "the snap search leaves the store alone");

    const uint32_t kind = ts.snapKind;
    FuzzCheck(kind == SnapNothing || kind == SnapKeyPoint || kind == SnapOutline || kind == SnapInside ||
                  kind == SnapCornerCentre || kind == SnapAlignedBoth || kind == SnapAlignedVertical ||
                  kind == SnapAlignedHorizontal,
              "a search reports no kind that exists only inside it");
    if (kind >= 1 && kind <= 19) {
        FuzzCheck(ts.snapRecordPos + ts.snapRecordLength <= store.GetLength(),
                  "the snapped record lies in the store");
        FuzzCheck(GetSnappedElementStatus(&store, &ts) != SnapStatusNone,
                  "the snapped record is not deleted");
    }

    const FuzzBytes before = SurfaceBits(surface);
    const int32_t mx = static_cast<int32_t>(cursor % SurfaceSize);
    const int32_t my = static_cast<int32_t>((cursor >> 8) % SurfaceSize);
    DrawSnapMarker(static_cast<uint8_t>(kind), mx, my, &dc);
    DrawSnapMarker(static_cast<uint8_t>(kind), mx, my, &dc);
    FuzzCheck(SurfaceBits(surface) == before, "a marker drawn twice leaves the surface as it was");

    const size_t length = static_cast<size_t>(store.GetLength());
    if ((flags & 0x38) == 0x38 && length > 0) {
        // Mostly near the end, where the records lie behind the long head.
        const size_t spread = (flags & 0x80) ? length : std::min<size_t>(length, 2048);
        const size_t at = length - 1 - (size_t(selected) * 2654435761u + cursor) % spread;
        const uint32_t value = cursor ^ 0x5a5a5a5au;
        const auto count = static_cast<UINT>(std::min<size_t>(1 + ((flags >> 6) & 1) * 3, length - at));
        store.Seek(static_cast<LONGLONG>(at), CFile::begin);
        store.Write(&value, count);
        CMemFile fresh;
        fresh.Write(store.Data(), static_cast<UINT>(length));
        ToolState patched, made;
        static_cast<ToolStateFields&>(patched) = start;
        static_cast<ToolStateFields&>(made) = start;
        SetSnapIndexAtAnyLength(true);
        UpdateSnapPoint(x, y, zoom, TenthsMmPerPixel, TenthsMmPerPixel, &store, &dc, &patched);
        UpdateSnapPoint(x, y, zoom, TenthsMmPerPixel, TenthsMmPerPixel, &fresh, &dc, &made);
        SetSnapIndexAtAnyLength(false);
        bool same = patched.snapKind == made.snapKind && patched.snapRecordPos == made.snapRecordPos &&
                    patched.snapRecordLength == made.snapRecordLength &&
                    patched.candidateCount[0] == made.candidateCount[0] &&
                    patched.candidateCount[1] == made.candidateCount[1];
        same = same && std::memcmp(&patched.snapPoint, &made.snapPoint, sizeof made.snapPoint) == 0 &&
               std::memcmp(patched.alignMin, made.alignMin, sizeof made.alignMin) == 0;
        FuzzCheck(same, "an index brought up to date after an edit answers as one made afresh");
    }
    dc.SelectObject(previous);
}
