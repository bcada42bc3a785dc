#include "engine/interact/FillRegion.h"

#include "engine/interact/FillRaster.h"
#include "engine/interact/StreamBounds.h"
#include "engine/interact/ToolState.h"
#include "engine/store/Compaction.h"
#include "platform/base/Files.h"
#include "platform/base/Numbers.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The largest windowed axis, and the area up to which a drawing is searched whole.
constexpr int64_t kWindowLength = 1500;
constexpr float kWholeBoxArea = 2250000.0f;
// A whole box of more cells than this is only possible for a box millions of units long; its
// longer axis is windowed like a large drawing's.
constexpr int64_t kMaxWholeBoxCells = int64_t(1) << 24;

// The step order of the contour walk: left, up, right, down, then the corners.
constexpr ZPPOINT kSteps[8] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

struct Span {
    int64_t lo;
    int64_t hi;
};

// 1500 units containing the click: centred on it when the box reaches more than 750 beyond it on
// both sides, else from the box's low end or up to its high end.
Span WindowAxis(int64_t lo, int64_t hi, int64_t c) {
    const int64_t half = kWindowLength / 2;
    if (lo < c - half && hi > c + half) {
        return {c - half, c + half};
    }
    if (lo >= c - half) {
        return {lo, lo + kWindowLength};
    }
    return {hi - kWindowLength, hi};
}

bool OnOuterRing(const FillSearchGrid& grid, int32_t i, int32_t j) {
    return i == 0 || j == 0 || i == grid.Width() - 1 || j == grid.Height() - 1;
}

bool HasInkEdgeNeighbour(const FillSearchGrid& grid, int32_t i, int32_t j) {
    return grid.At(i + 1, j) == CellInk || grid.At(i - 1, j) == CellInk || grid.At(i, j + 1) == CellInk ||
           grid.At(i, j - 1) == CellInk;
}

bool Is(const FillSearchGrid& grid, int64_t i, int64_t j, uint8_t value) {
    return grid.Contains(i, j) && grid.At(static_cast<int32_t>(i), static_cast<int32_t>(j)) == value;
}

// A corner step passes between (c.x + dx, c.y) and (c.x, c.y + dy); it is open unless both are ink.
bool CornerOpen(const FillSearchGrid& grid, ZPPOINT c, ZPPOINT step) {
    return !(Is(grid, c.x + step.x, c.y, CellInk) && Is(grid, c.x, c.y + step.y, CellInk));
}

bool IsCorner(ZPPOINT step) {
    return step.x != 0 && step.y != 0;
}

bool WithinOneCell(ZPPOINT a, ZPPOINT b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// The first neighbour of c the walk may step to, in the step order.
bool NextStep(const FillSearchGrid& grid, ZPPOINT c, ZPPOINT* next) {
    for (const ZPPOINT step : kSteps) {
        const ZPPOINT n{c.x + step.x, c.y + step.y};
        if (Is(grid, n.x, n.y, CellRim) && (!IsCorner(step) || CornerOpen(grid, c, step)) &&
            IsDiagonalGap(c, n, grid)) {
            *next = n;
            return true;
        }
    }
    return false;
}

// A start cell is worth walking from when a rim neighbour lies beside it, whatever the ink says.
bool StartQualifies(const FillSearchGrid& grid, ZPPOINT s) {
    for (const ZPPOINT step : kSteps) {
        if (Is(grid, s.x + step.x, s.y + step.y, CellRim) && (!IsCorner(step) || CornerOpen(grid, s, step))) {
            return true;
        }
    }
    return false;
}

bool ContourCloses(const std::vector<ZPPOINT>& contour, ZPPOINT c) {
    const ZPPOINT f = contour.front();
    if (WithinOneCell(c, f)) {
        return true;
    }
    for (size_t k = 1; k < contour.size() && WithinOneCell(contour[k], f); ++k) {
        if (WithinOneCell(c, contour[k])) {
            return true;
        }
    }
    return false;
}

// Walks one contour from s; true when it closed.
bool WalkContour(FillSearchGrid* grid, ZPPOINT s, std::vector<ZPPOINT>* contour) {
    contour->assign(1, s);
    ZPPOINT c = s;
    for (;;) {
        ZPPOINT n;
        while (NextStep(*grid, c, &n)) {
            contour->push_back(n);
            grid->Set(n.x, n.y, CellEmpty);
            c = n;
        }
        if (ContourCloses(*contour, c)) {
            return true;
        }
        // Back to the latest cell that still has a way on; the cells given up stay consumed.
        for (;;) {
            if (contour->empty()) {
                return false;
            }
            if (NextStep(*grid, contour->back(), &n)) {
                c = contour->back();
                break;
            }
            contour->pop_back();
        }
    }
}

} // namespace

std::optional<FillWindow> ChooseFillWindow(tagPOINTF min, tagPOINTF max, int32_t clickX, int32_t clickY) {
    if (max.x < min.x || max.y < min.y) {
        return std::nullopt;
    }
    const float width = max.x - min.x;
    const float height = max.y - min.y;
    if (width == 0.0f || height == 0.0f) {
        return std::nullopt;
    }
    Span x{TruncateToInt(min.x), TruncateToInt(max.x)};
    Span y{TruncateToInt(min.y), TruncateToInt(max.y)};
    const float area = width * height;
    if (area <= kWholeBoxArea) {
        if ((x.hi - x.lo + 2) * (y.hi - y.lo + 2) > kMaxWholeBoxCells) {
            if (x.hi - x.lo >= y.hi - y.lo) {
                x = WindowAxis(x.lo, x.hi, clickX);
            } else {
                y = WindowAxis(y.lo, y.hi, clickY);
            }
        }
    } else {
        const bool wide = x.hi - x.lo > kWindowLength;
        if (wide) {
            x = WindowAxis(x.lo, x.hi, clickX);
        }
        if (y.hi - y.lo > kWindowLength || !wide) {
            y = WindowAxis(y.lo, y.hi, clickY);
        }
    }
    return FillWindow{x.lo, y.lo, static_cast<int32_t>(x.hi - x.lo + 2),
                      static_cast<int32_t>(y.hi - y.lo + 2)};
}

bool FloodFillGrid(FillSearchGrid* grid, CList<ZPPOINT>* work, CList<ZPPOINT>* rim) {
    // Any order that floods the same cells gives the same rim; a stack keeps it linear.
    std::vector<ZPPOINT> pending;
    std::vector<ZPPOINT> flooded;
    for (POSITION pos = work->GetHeadPosition(); pos;) {
        const ZPPOINT start = work->GetNext(pos);
        if (OnOuterRing(*grid, start.x, start.y)) {
            return false;
        }
        if (grid->At(start.x, start.y) != CellFlooded) {
            grid->Set(start.x, start.y, CellFlooded);
            pending.push_back(start);
            flooded.push_back(start);
        }
    }
    work->RemoveAll();
    while (!pending.empty()) {
        const ZPPOINT c = pending.back();
        pending.pop_back();
        for (int k = 0; k < 4; ++k) {
            const ZPPOINT n{c.x + kSteps[k].x, c.y + kSteps[k].y};
            if (grid->At(n.x, n.y) != CellEmpty) {
                continue;
            }
            if (OnOuterRing(*grid, n.x, n.y)) {
                return false;
            }
            grid->Set(n.x, n.y, CellFlooded);
            pending.push_back(n);
            flooded.push_back(n);
        }
    }
    for (const ZPPOINT c : flooded) {
        if (HasInkEdgeNeighbour(*grid, c.x, c.y)) {
            rim->AddTail(c);
        }
    }
    return true;
}

void ThinBoundary(FillSearchGrid* grid) {
    const FillSearchGrid& g = *grid;
    for (int32_t i = 0; i < g.Width(); ++i) {
        for (int32_t j = 0; j < g.Height(); ++j) {
            if (g.At(i, j) != CellRim) {
                continue;
            }
            bool touches = false;
            for (const ZPPOINT step : kSteps) {
                if (Is(g, i + step.x, j + step.y, CellFlooded) &&
                    (!IsCorner(step) || CornerOpen(g, {i, j}, step))) {
                    touches = true;
                    break;
                }
            }
            if (!touches) {
                grid->Set(i, j, CellInk);
                continue;
            }
            if (i == 0 || j == 0 || i == g.Width() - 1 || j == g.Height() - 1) {
                continue;
            }
            const uint8_t left = g.At(i - 1, j), right = g.At(i + 1, j), up = g.At(i, j - 1),
                          down = g.At(i, j + 1);
            if ((left == CellInk && right == CellInk && up == CellRim && down == CellRim) ||
                (left == CellRim && right == CellRim && up == CellInk && down == CellInk)) {
                grid->Set(i, j, CellInk);
            }
        }
    }
}

bool IsDiagonalGap(ZPPOINT a, ZPPOINT b, const FillSearchGrid& grid) {
    if (a.x == b.x) {
        return (Is(grid, a.x - 1, a.y, CellInk) && Is(grid, b.x - 1, b.y, CellInk)) ||
               (Is(grid, a.x + 1, a.y, CellInk) && Is(grid, b.x + 1, b.y, CellInk));
    }
    if (a.y == b.y) {
        return (Is(grid, a.x, a.y - 1, CellInk) && Is(grid, b.x, b.y - 1, CellInk)) ||
               (Is(grid, a.x, a.y + 1, CellInk) && Is(grid, b.x, b.y + 1, CellInk));
    }
    return Is(grid, a.x, b.y, CellInk) || Is(grid, b.x, a.y, CellInk);
}

void TraceContours(FillSearchGrid* grid, CList<ZPPOINT>* output) {
    const std::vector<uint8_t>& cells = grid->Cells();
    const int32_t height = grid->Height();
    std::vector<ZPPOINT> contour;
    // Tracing only ever turns rim cells into empty ones, so no rim cell lies before the last start:
    // the scan resumes there instead of at cell (0, 0).
    size_t scan = 0;
    for (;;) {
        while (scan < cells.size() && cells[scan] != CellRim) {
            ++scan;
        }
        if (scan == cells.size()) {
            return;
        }
        const ZPPOINT s{static_cast<int32_t>(scan / size_t(height)),
                        static_cast<int32_t>(scan % size_t(height))};
        const bool qualifies = StartQualifies(*grid, s);
        grid->Set(s.x, s.y, CellEmpty);
        if (!qualifies || !WalkContour(grid, s, &contour)) {
            continue;
        }
        for (const ZPPOINT c : contour) {
            output->AddTail(c);
        }
        output->AddTail(contour.front());
        output->AddTail(ContourBreakCell);
    }
}

void FindFillRegion(float clickX, float clickY, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                    CFile* store, ToolState* state, CDC* dc) {
    if (!store || !state || !dc) {
        return;
    }
    // A grid or list that cannot be had ends the search without a result, like any other failure.
    try {
        const int32_t cx = TruncateToInt(clickX);
        const int32_t cy = TruncateToInt(clickY);
        CMemFile copy(1024);
        if (!CopyCompactedDocument(store, &copy)) {
            return;
        }
        tagPOINTF min{900000.0f, 900000.0f};
        tagPOINTF max{0.0f, 0.0f};
        StreamBounds(&min, &max, tenthsMmPerPixelX, tenthsMmPerPixelY, &copy, dc);
        const std::optional<FillWindow> window = ChooseFillWindow(min, max, cx, cy);
        if (!window) {
            return;
        }
        const int64_t ci = int64_t(cx) - window->x0;
        const int64_t cj = int64_t(cy) - window->y0;
        FillSearchGrid grid(window->width, window->height);
        if (!grid.Contains(ci, cj)) {
            return;
        }
        if (!RasterizeRecords(cx, cy, window->x0, window->y0, &grid, tenthsMmPerPixelX, tenthsMmPerPixelY, dc,
                              &copy)) {
            return;
        }
        CList<ZPPOINT> work(10);
        CList<ZPPOINT> rim(10);
        work.AddTail({static_cast<int32_t>(ci), static_cast<int32_t>(cj)});
        if (!FloodFillGrid(&grid, &work, &rim)) {
            return;
        }
        for (POSITION pos = rim.GetHeadPosition(); pos;) {
            const ZPPOINT c = rim.GetNext(pos);
            grid.Set(c.x, c.y, CellRim);
        }
        rim.RemoveAll();
        ThinBoundary(&grid);
        CList<ZPPOINT>& output = rim;
        TraceContours(&grid, &output);
        if (output.GetCount() < 10) {
            return;
        }
        state->actionPhase = PhaseRunning;
        for (POSITION pos = output.GetHeadPosition(); pos;) {
            const ZPPOINT c = output.GetNext(pos);
            if (c.x == ContourBreakCell.x && c.y == ContourBreakCell.y) {
                state->pointList.AddTail(FillContourBreak);
            } else {
                state->pointList.AddTail(
                    {static_cast<float>(window->x0 + c.x), static_cast<float>(window->y0 + c.y)});
            }
        }
    } catch (const std::bad_alloc&) {
    }
}
