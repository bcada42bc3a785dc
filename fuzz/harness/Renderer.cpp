// The renderer on outside records: a whole drawing stream (zp7107, pictures and part figures
// included, whose embedded bytes are outside input of their own), one record at a position
// (zp7129) and a part file's preview (zp7191), each at a zoom the view allows. Drawing reads the
// store only and leaves the DC's world transform as it found it.

#include "Delvane.h"
#include "engine/render/BoundsIndex.h"
#include "engine/render/StyledPrimitives.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

namespace {

constexpr int PageSize = 64;
constexpr double TenthsMmPerPixel = 254.0 / 96.0;

bool HasIdentityTransform(const CDC& dc) {
    XFORM x;
    return dc.GetWorldTransform(&x) && x.eM11 == 1.0f && x.eM12 == 0.0f && x.eM21 == 0.0f && x.eM22 == 1.0f &&
           x.eDx == 0.0f && x.eDy == 0.0f;
}

} // namespace

void FuzzRenderer(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return;
    }
    static const bool patterns = (Zp7314(), true); // the hatch brushes' bitmaps, loaded at start-up
    (void)patterns;
    FuzzInput input(data, size);
    const auto mode = input.Take<uint8_t>();
    // Zoom 1/8 to 8 in the view's steps, and a selection count from the input.
    const double zoom = (1 + input.Take<uint8_t>() % 64) / 8.0;
    const auto selected = input.Take<uint8_t>();
    const auto position = input.Take<uint32_t>();

    CMemFile part;
    part.Write(data, static_cast<UINT>(size));
    CMemFile store;
    WriteStoreFromInput(input, false, store);
    const FuzzBytes original = ContentOf(store);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap surface;
    surface.CreateBitmap(PageSize, PageSize, 1, 32, nullptr);
    CBitmap* previous = dc.SelectObject(&surface);
    dc.SetGraphicsMode((mode & 1) ? GM_ADVANCED : GM_COMPATIBLE);
    dc.SetBkMode(TRANSPARENT);

    zp7107(selected, 0, &dc, &store, zoom, TenthsMmPerPixel, TenthsMmPerPixel, (mode >> 1) & 1);
    FuzzCheck(HasIdentityTransform(dc), "drawing a stream leaves the world transform alone");
    if ((mode & 0x0C) == 0x0C) {
        // The paint that the store's bounds index leads shows what the walk of every record, each
        // tested against the clip, shows, and patterned arcs counted from the ends of their
        // stretches away from the clip what their whole walk shows (an arc too large for a sure
        // count has its stretches counted from their ends in both). A quarter of the inputs are
        // painted twice for it.
        CDC full;
        full.CreateCompatibleDC(nullptr);
        CBitmap fullSurface;
        fullSurface.CreateBitmap(PageSize, PageSize, 1, 32, nullptr);
        CBitmap* fullPrevious = full.SelectObject(&fullSurface);
        full.SetGraphicsMode((mode & 1) ? GM_ADVANCED : GM_COMPATIBLE);
        full.SetBkMode(TRANSPARENT);
        UseBoundsIndex(false);
        CountArcPatternsByWholeWalk(true);
        zp7107(selected, 0, &full, &store, zoom, TenthsMmPerPixel, TenthsMmPerPixel, (mode >> 1) & 1);
        CountArcPatternsByWholeWalk(false);
        UseBoundsIndex(true);
        FuzzCheck(SurfaceBits(surface) == SurfaceBits(fullSurface),
                  "the indexed paint shows the pixels of the walk of every record, arcs walked whole");
        full.SelectObject(fullPrevious);
    }
    zp7129(&dc, &store, zoom, 0.0, TenthsMmPerPixel, position % (store.GetLength() + 1), 0);
    FuzzCheck(HasIdentityTransform(dc), "drawing a record leaves the world transform alone");
    FuzzCheck(ContentOf(store) == original, "drawing leaves the store alone");

    RECT preview{0, 0, PageSize, PageSize};
    zp7191(&dc, &part, TenthsMmPerPixel, TenthsMmPerPixel, &preview);
    FuzzCheck(HasIdentityTransform(dc), "a part preview leaves the world transform alone");
    dc.SelectObject(previous);
}
