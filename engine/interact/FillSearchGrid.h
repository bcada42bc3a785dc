#pragma once
// The fill search's picture of the drawing: one byte cell per document unit around the click, in
// which element outlines are ink and the flood from the click spreads over the empty cells.

#include <cstddef>
#include <cstdint>
#include <vector>

enum FillCell : uint8_t {
    CellEmpty = 0,
    CellInk = 1,
    CellFlooded = 2,
    CellRim = 3,
};

// A grid cell: column and row.
struct ZPPOINT {
    int32_t x;
    int32_t y;
};

// The marker the output list carries for a FillContourBreak.
constexpr ZPPOINT ContourBreakCell{55555, 0};

// W columns by H rows; cell (i, j) stands for the document points that truncate to (x0 + i, y0 + j).
// Stored column by column, the order in which the search scans it.
class FillSearchGrid {
public:
    FillSearchGrid(int32_t width, int32_t height)
        : width_(width), height_(height), cells_(size_t(width) * size_t(height), CellEmpty) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(int64_t i, int64_t j) const { return i >= 0 && j >= 0 && i < width_ && j < height_; }
    uint8_t At(int32_t i, int32_t j) const { return cells_[size_t(i) * height_ + j]; }
    void Set(int32_t i, int32_t j, uint8_t value) { cells_[size_t(i) * height_ + j] = value; }
    // Marks a cell as ink when it lies inside the grid; outside cells are skipped, never written.
    void Mark(int64_t i, int64_t j) {
        if (Contains(i, j)) {
            Set(static_cast<int32_t>(i), static_cast<int32_t>(j), CellInk);
        }
    }
    const std::vector<uint8_t>& Cells() const { return cells_; }

private:
    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> cells_;
};
