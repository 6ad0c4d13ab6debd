#include "bv/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GreyPng.h"
#include "bv/CoverageRows.h"
#include "bv/Point.h"
#include "bv/platform/SaveFile.h"

// One triangle edge in cell indices, its lower row first. An edge within one
// row has its ends swapped.
struct triangle_rasterizer::raster_edge {
    float z0, z1;
    int x0, y0;
    int x1, y1;

    raster_edge(float za, int xa, int ya, float zb, int xb, int yb)
    {
        if (ya < yb) {
            z0 = za; x0 = xa; y0 = ya;
            z1 = zb; x1 = xb; y1 = yb;
        } else {
            z0 = zb; x0 = xb; y0 = yb;
            z1 = za; x1 = xa; y1 = ya;
        }
    }

    int Span() const { return y1 - y0; }
};

// One row segment, its left column first.
struct triangle_rasterizer::raster_span {
    float z0, z1;
    int x0, x1;

    raster_span(float za, int xa, float zb, int xb)
    {
        if (xa < xb) {
            z0 = za; x0 = xa;
            z1 = zb; x1 = xb;
        } else {
            z0 = zb; x0 = xb;
            z1 = za; x1 = xa;
        }
    }
};

namespace {

// Beyond this many cells outside the grid a vertex is taken as garbage: float
// cell arithmetic no longer holds whole numbers there.
constexpr int kMaxCellsOutside = 1 << 24;

bool HasFiniteCoordinates(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

triangle_rasterizer::triangle_rasterizer(dimensioned_data_map<float>* map)
    : map(map), width(map->GetWidth()), height(map->GetHeight()), rowEnd(height)
{
}

triangle_rasterizer::triangle_rasterizer(coverage_rows* rows)
    : rows(rows), width(rows->GetWidth()), height(rows->GetHeight()), rowEnd(height)
{
}

void triangle_rasterizer::LimitRows(int first, int end)
{
    rowBegin = std::max(first, 0);
    rowEnd = std::min(end, height);
}

void triangle_rasterizer::WorldToCell(double x, double y, int& i, int& j) const
{
    if (rows)
        rows->WorldToCell(x, y, i, j);
    else
        map->WorldToCell(x, y, i, j);
}

void triangle_rasterizer::Put(int column, int row, float z)
{
    if (row < rowBegin || row >= rowEnd)
        return;
    if (rows)
        rows->Put(column, row, z);
    else
        map->SetMax(column, row, z);
}

void triangle_rasterizer::RasterizeTriangle(const Point& p0, const Point& p1, const Point& p2)
{
    // Imported meshes may carry NaN or absurd coordinates; such a triangle
    // would cost unbounded work and draw nothing sensible.
    if (!HasFiniteCoordinates(p0) || !HasFiniteCoordinates(p1) || !HasFiniteCoordinates(p2))
        return;

    const Point* p[3] = {&p0, &p1, &p2};
    int x[3];
    int y[3];
    for (int k = 0; k < 3; ++k) {
        WorldToCell(p[k]->x, p[k]->y, x[k], y[k]);
        if (x[k] < -kMaxCellsOutside || x[k] > width + kMaxCellsOutside || y[k] < -kMaxCellsOutside ||
            y[k] > height + kMaxCellsOutside)
            return;
    }
    // Every write of a triangle lies within its cells' box (a truncated minor
    // coordinate only moves towards zero, never past it into the grid).
    if (std::max({x[0], x[1], x[2]}) < 0 || std::min({x[0], x[1], x[2]}) >= width ||
        std::max({y[0], y[1], y[2]}) < rowBegin || std::min({y[0], y[1], y[2]}) >= rowEnd)
        return;

    const raster_edge edges[3] = {
        raster_edge(float(p0.z), x[0], y[0], float(p1.z), x[1], y[1]),
        raster_edge(float(p1.z), x[1], y[1], float(p2.z), x[2], y[2]),
        raster_edge(float(p2.z), x[2], y[2], float(p0.z), x[0], y[0]),
    };
    int tall = 0;
    int tallSpan = 0;
    for (int k = 0; k < 3; ++k) {
        if (edges[k].Span() > tallSpan) {
            tallSpan = edges[k].Span();
            tall = k;
        }
    }
    FillBetween(edges[tall], edges[(tall + 1) % 3]);
    FillBetween(edges[tall], edges[(tall + 2) % 3]);

    DrawLine(p0, p1);
    DrawLine(p1, p2);
    DrawLine(p2, p0);
}

// The last row of the shorter edge is left to the fill with the other edge
// (or to the drawn outline).
void triangle_rasterizer::FillBetween(const raster_edge& tall, const raster_edge& shorter)
{
    const int tallSpan = tall.Span();
    const int shortSpan = shorter.Span();
    if (tallSpan == 0 || shortSpan == 0)
        return;

    const float tallStep = 1.0f / tallSpan;
    const float shortStep = 1.0f / shortSpan;
    int row = shorter.y0;
    float tTall = float(shorter.y0 - tall.y0) / tallSpan;
    float tShort = 0.0f;
    if (row < 0) {
        // Rows below the grid are skipped, not walked.
        row = 0;
        tTall = float(row - tall.y0) / tallSpan;
        tShort = float(row - shorter.y0) / shortSpan;
    }
    const int lastRow = std::min(shorter.y1 - 1, rowEnd - 1);
    for (; row <= lastRow; ++row, tTall += tallStep, tShort += shortStep) {
        const int xTall = tall.x0 + int((tall.x1 - tall.x0) * tTall);
        const float zTall = tall.z0 + (tall.z1 - tall.z0) * tTall;
        const int xShort = shorter.x0 + int((shorter.x1 - shorter.x0) * tShort);
        const float zShort = shorter.z0 + (shorter.z1 - shorter.z0) * tShort;
        FillSpan(raster_span(zTall, xTall, zShort, xShort), row);
    }
}

void triangle_rasterizer::FillSpan(const raster_span& span, int row)
{
    // The walk over the rows stays the same whatever rows are kept, so a
    // kept row gets the very cells a full drawing gives it.
    if (span.x0 == span.x1 || row < rowBegin || row >= rowEnd)
        return;
    const int columns = span.x1 - span.x0;
    const float step = 1.0f / columns;
    int column = span.x0;
    float t = 0.0f;
    if (column < 0) {
        column = 0;
        t = float(-span.x0) / columns;
    }
    const int lastColumn = std::min(span.x1, width - 1);
    if (rows) {
        rows->PutSpan(row, column, lastColumn, span.z0, span.z1, t, step);
        return;
    }
    for (; column <= lastColumn; ++column, t += step)
        map->SetMax(column, row, span.z0 + (span.z1 - span.z0) * t);
}

// Steps along the longer axis one cell at a time; the other coordinate is
// truncated toward zero, not rounded.
void triangle_rasterizer::DrawLine(const Point& a, const Point& b)
{
    int ia = 0, ja = 0, ib = 0, jb = 0;
    WorldToCell(a.x, a.y, ia, ja);
    WorldToCell(b.x, b.y, ib, jb);
    const float ax = float(ia), ay = float(ja);
    const float bx = float(ib), by = float(jb);
    const double za = a.z, zb = b.z;
    const float dX = bx - ax;
    const float dY = by - ay;

    if (dX == 0.0f && dY == 0.0f) {
        Put(ia, ja, float(za));
        return;
    }
    // One walk for both directions: along the major axis from its cell 0 to cells - 1,
    // with set(major, minor, z) putting the two coordinates back in their places.
    const auto walk = [&](float aMajor, float bMajor, float aMinor, float dMajor, float dMinor, int cells, auto set) {
        const float slope = dMinor / dMajor;
        // Cells outside the grid are never written, so they are not walked.
        const float first = std::max(std::min(aMajor, bMajor), 0.0f);
        const float last = std::min(std::max(aMajor, bMajor), float(cells - 1));
        for (float m = first; m <= last; m += 1.0f) {
            const float minor = aMinor + (m - aMajor) * slope;
            const double z = za + (zb - za) * ((double(m) - aMajor) / dMajor);
            set(int(m), int(minor), float(z));
        }
    };
    if (std::fabs(dX) > std::fabs(dY))
        walk(ax, bx, ay, dX, dY, width, [this](int column, int row, float z) { Put(column, row, z); });
    else
        walk(ay, by, ax, dY, dX, height, [this](int row, int column, float z) { Put(column, row, z); });
}

bool triangle_rasterizer::WritePNG(const char* path) const
{
    if (!path || !map)
        return false;
    // The map's own size: it may have been initialised again since.
    const int columns = map->GetWidth();
    const int rowCount = map->GetHeight();
    double lowest = 100000.0;
    double highest = -100000.0;
    for (int y = 0; y < rowCount; ++y) {
        for (int x = 0; x < columns; ++x) {
            const double v = *map->GetCell(x, y);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    const double scale = highest == lowest ? 1.0 : 255.0 / (highest - lowest);

    std::vector<unsigned char> bytes(std::size_t(columns) * std::size_t(rowCount));
    for (int y = 0; y < rowCount; ++y) {
        for (int x = 0; x < columns; ++x) {
            const double level = (*map->GetCell(x, y) - lowest) * scale;
            // A NaN cell would make the conversion undefined; it shows black.
            const double byte = std::isfinite(level) ? std::clamp(level, 0.0, 255.0) : 0.0;
            bytes[std::size_t(x) + std::size_t(y) * std::size_t(columns)] = static_cast<unsigned char>(byte);
        }
    }
    std::string png;
    return EncodeGreyPngBottomUp(bytes, columns, rowCount, png) && SaveFileReplacing(path, png.data(), png.size());
}
