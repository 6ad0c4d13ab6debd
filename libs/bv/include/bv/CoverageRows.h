#pragma once

// Which cells of a raster a set of triangles covers above a level, held as
// sorted runs of columns per row. It answers the same inside question as a
// full height raster traced at that level, but costs memory and time in
// proportion to the covered runs rather than to the cell count: a part that
// fills a large raster with a few triangles needs a few runs per row.

#include <utility>
#include <vector>

#include "bv/ZData.h"

class coverage_rows {
public:
    using run = std::pair<int, int>; // first and last column, inclusive

    // The cell layout of a dimensioned_data_map with the same arguments;
    // heights at or below `level` do not count as covering.
    coverage_rows(double originX, double originY, int width, int height, double cellSize, double level);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    void WorldToCell(double x, double y, int& i, int& j) const { frame.WorldToCell(x, y, i, j); }
    void CellToWorld(int i, int j, double& x, double& y) const { frame.CellToWorld(i, j, x, y); }

    // One cell at height z; cells outside the grid are ignored.
    void Put(int i, int j, float z);
    // Columns first..last of a row (both within the grid) with heights
    // z0 + (z1 - z0) * t, t starting at `t` and growing by `step` per column.
    void PutSpan(int row, int first, int last, float z0, float z1, float t, float step);

    // Unites every row's runs; call once all cells are put.
    void Finish();
    // The same for rows first..end-1 alone; different rows may be put and
    // finished on different threads at the same time.
    void FinishRows(int first, int end);

    bool IsInside(int i, int j) const;
    // The row's runs, sorted, disjoint and never touching (after Finish).
    const std::vector<run>& Runs(int j) const { return rows[static_cast<std::size_t>(j)]; }

private:
    void Add(int row, int first, int last);
    void Merge(int row);

    dimensioned_data_map<float> frame; // position arithmetic only; it holds no cells
    int width;
    int height;
    double level;
    std::vector<std::vector<run>> rows;
    std::vector<std::size_t> mergedSize;
};
