#include "engine/interact/FillClicks.h"

#include "engine/interact/ConstructionPreview.h"
#include "engine/interact/FillRegion.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Wnd.h"

#include <vector>

namespace {

// The search can take a moment on a large drawing.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(LoadStandardCursor(IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

enum class RegionTest { Inside, Outside, NoRegion };

// The contours as polygons in whole document units, combined by exclusive or.
RegionTest ClickInRegion(const CList<tagPOINTF>& contours, int32_t x, int32_t y) {
    std::vector<POINT> points;
    std::vector<INT> counts;
    INT open = 0;
    for (POSITION pos = contours.GetHeadPosition(); pos;) {
        const tagPOINTF p = contours.GetNext(pos);
        if (IsFillContourBreak(p)) {
            if (open > 0) {
                counts.push_back(open);
            }
            open = 0;
            continue;
        }
        points.push_back({TruncateToInt(p.x), TruncateToInt(p.y)});
        ++open;
    }
    if (open > 0) {
        counts.push_back(open);
    }
    CRgn region;
    if (counts.empty() || !region.CreatePolyPolygonRgn(points.data(), counts.data(),
                                                       static_cast<int>(counts.size()), ALTERNATE)) {
        return RegionTest::NoRegion;
    }
    return region.PtInRegion(x, y) ? RegionTest::Inside : RegionTest::Outside;
}

uint8_t Search(float x, float y, const ViewMapping& view, CFile* store, CDC* dc, ToolState& s) {
    // A click on a key point or an outline names no area.
    if (s.snapKind == 1 || s.snapKind == 2) {
        return 0;
    }
    const WaitCursor wait;
    FindFillRegion(x, y, view.tenthsMmPerPixelX, view.tenthsMmPerPixelY, store, &s, dc);
    if (s.actionPhase != PhaseRunning) {
        return 0;
    }
    s.points[0] = {x, y};
    DrawFillContours(s.pointList, view, dc);
    return 1;
}

} // namespace

uint8_t FillToolClick(float x, float y, const ViewMapping& view, CFile* store, CDC* dc, ToolState* state) {
    if (!state) {
        return 0;
    }
    ToolState& s = *state;
    if (s.actionPhase == PhaseNone) {
        return Search(x, y, view, store, dc, s);
    }
    if (x == s.points[0].x && y == s.points[0].y) {
        s.actionPhase = PhaseComplete;
        return 1;
    }
    if (ClickInRegion(s.pointList, TruncateToInt(x), TruncateToInt(y)) == RegionTest::Inside) {
        s.actionPhase = PhaseComplete;
        return 1;
    }
    // Outside the region, or no region could be made of it: the search starts again here.
    DrawFillContours(s.pointList, view, dc);
    s.pointList.RemoveAll();
    s.actionPhase = PhaseNone;
    Search(x, y, view, store, dc, s);
    return 1;
}
