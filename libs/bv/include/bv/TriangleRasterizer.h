#pragma once

// Draws mesh triangles, seen from above, into a height raster: every covered
// cell keeps the highest z any triangle gives it, so the raster becomes the
// top surface of the mesh. Outline computations then trace it at a level.

#include "bv/ZData.h"

class coverage_rows;
struct Point;

class triangle_rasterizer {
public:
    // The map must be initialised with a fill below every height to be drawn,
    // and must outlive the rasteriser.
    explicit triangle_rasterizer(dimensioned_data_map<float>* map);
    // Draws the same cells into covered runs instead of heights; the rows
    // must outlive the rasteriser and be finished after the last triangle.
    explicit triangle_rasterizer(coverage_rows* rows);

    void RasterizeTriangle(const Point& p0, const Point& p1, const Point& p2);

    // From now on only rows first..end-1 are written (every row at first).
    // Rasterisers kept to different rows may fill one coverage at the same
    // time, and each row comes out as if one had drawn every triangle.
    void LimitRows(int first, int end);

    // The raster as an 8-bit grey picture, lowest cell black and highest
    // white, row 0 at the bottom. False when it cannot be encoded or saved.
    bool WritePNG(const char* path) const;

private:
    struct raster_edge;
    struct raster_span;

    void FillBetween(const raster_edge& tall, const raster_edge& shorter);
    void FillSpan(const raster_span& span, int row);
    void DrawLine(const Point& a, const Point& b);
    void WorldToCell(double x, double y, int& i, int& j) const;
    void Put(int column, int row, float z);

    dimensioned_data_map<float>* map = nullptr;
    coverage_rows* rows = nullptr;
    int width;
    int height;
    int rowBegin = 0;
    int rowEnd;
};
