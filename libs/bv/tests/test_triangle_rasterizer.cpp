/*
 * Draws triangles into small rasters and reads the cells back to check which were written and with
 * what height. The drawing tests fill a map with one marker height, hand its address to a
 * triangle_rasterizer, call RasterizeTriangle and then look at single cells or count those that
 * lost the marker. The rasterizer writes into the caller's map, so the map has to outlive it. The
 * last two tests decode a written PNG, and compare drawing in row bands with drawing all rows at
 * once, for a height map and for a coverage_rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <limits>
#include <random>
#include <vector>

#include "bv/Point.h"
#include "bv/CoverageRows.h"
#include "bv/TriangleRasterizer.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Marks a cell as unwritten. It lies below every height the tests draw, so under the
// keep-the-higher rule any drawn height replaces it, and it is exact as a float, so comparing with
// == is reliable.
constexpr float kFill = -1000.0f;

// With the origin at 0 and cells of size 1, cell (i, j) is centred on world point (i, j), which
// lets the tests use cell indices as coordinates.
dimensioned_data_map<float> MakeMap(int width, int height)
{
    dimensioned_data_map<float> map;
    map.Init(0.0, 0.0, width, height, 1.0, kFill);
    return map;
}

// Flattens row by row, cell (i, j) landing at j * width + i, so two maps of one size can be
// compared with a single ==.
std::vector<float> Cells(const dimensioned_data_map<float>& map)
{
    std::vector<float> cells;
    for (int j = 0; j < map.GetHeight(); ++j)
        for (int i = 0; i < map.GetWidth(); ++i)
            cells.push_back(*map.GetCell(i, j));
    return cells;
}

int WrittenCount(const dimensioned_data_map<float>& map)
{
    // A NaN differs from kFill too, so a cell spoilt by a NaN height counts as written.
    const std::vector<float> cells = Cells(map);
    return int(std::count_if(cells.begin(), cells.end(), [](float v) { return v != kFill; }));
}

// Signed distance from p to the line a-b, positive on the left.
double EdgeDistance(const Point& a, const Point& b, double x, double y)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The cross product divided by the length of a-b. For a = (0, 0), b = (2, 0) and the point (1,
    // 3) it is (2 * 3 - 0 * 1) / 2 = 3. The two points must differ, or this divides by zero.
    return (dx * (y - a.y) - dy * (x - a.x)) / std::hypot(dx, dy);
}

} // namespace

TEST(TriangleRasterizer, OverlappingTrianglesKeepTheHigherWhicheverComesFirst)
{
    // The slanted edge of low lies on x + y = 13 and that of high on x + y = 18, with high
    // starting at 4 in x and y. So (5, 5) is in both, (2, 2) only in low, and (12, 6) on the edge
    // of high and past low.
    const Point low[3] = {{1, 1, 1.0}, {12, 1, 1.0}, {1, 12, 1.0}};
    const Point high[3] = {{4, 4, 2.0}, {14, 4, 2.0}, {4, 14, 2.0}};

    auto lowFirst = MakeMap(16, 16);
    triangle_rasterizer a(&lowFirst);
    a.RasterizeTriangle(low[0], low[1], low[2]);
    a.RasterizeTriangle(high[0], high[1], high[2]);

    auto highFirst = MakeMap(16, 16);
    triangle_rasterizer b(&highFirst);
    b.RasterizeTriangle(high[0], high[1], high[2]);
    b.RasterizeTriangle(low[0], low[1], low[2]);

    EXPECT_EQ(Cells(lowFirst), Cells(highFirst));
    EXPECT_EQ(*lowFirst.GetCell(5, 5), 2.0f); // shared
    EXPECT_EQ(*lowFirst.GetCell(2, 2), 1.0f); // low only
    EXPECT_EQ(*lowFirst.GetCell(12, 6), 2.0f); // high only
}

TEST(TriangleRasterizer, AVertexGoesToTheNearestCellCentreHalfwayUp)
{
    struct Case {
        double x;
        int column;
    } cases[] = {{0.5, 1}, {0.49, 0}, {2.5, 3}, {-0.5, 0}};
    // The cases fit floor(x + 0.5). Rounding halves to even would send 2.5 to column 2, and
    // rounding them away from zero would send -0.5 to column -1, off the grid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto map = MakeMap(4, 2);
        triangle_rasterizer raster(&map);
        const Point p(c.x, 0.2, 7.0);
        // Three equal corners shrink the triangle to one cell, so the written cell shows directly
        // where a vertex lands.
        raster.RasterizeTriangle(p, p, p);
        EXPECT_EQ(*map.GetCell(c.column, 0), 7.0f);
        EXPECT_EQ(WrittenCount(map), 1);
    }
}

TEST(TriangleRasterizer, ATriangleWithinOneCellWritesItsHighestCorner)
{
    const double corners[3] = {1.0, 5.0, 2.0};
    for (int highest = 0; highest < 3; ++highest) {
        auto map = MakeMap(3, 3);
        triangle_rasterizer raster(&map);
        // All three corners round to cell (1, 1). Rotating the heights puts 5.0 at the second, the
        // first and then the third corner, so the result may not depend on which corner is drawn
        // last.
        raster.RasterizeTriangle(Point(0.6, 1.1, corners[highest % 3]), Point(0.7, 1.2, corners[(highest + 1) % 3]),
                                 Point(0.8, 0.9, corners[(highest + 2) % 3]));
        EXPECT_EQ(*map.GetCell(1, 1), 5.0f);
        EXPECT_EQ(WrittenCount(map), 1);
    }
}

TEST(TriangleRasterizer, TheMinorCoordinateOfALineIsTruncatedNotRounded)
{
    // From cell (0, 0) to cell (1000, 3): at column 999 the row is 2.997.
    auto map = MakeMap(1001, 5);
    triangle_rasterizer raster(&map);
    const Point a(0, 0, 4.0), b(1000, 3, 4.0);
    // Passing b twice gives a triangle without area, so what is drawn is just the line from a to
    // b.
    raster.RasterizeTriangle(a, b, b);
    EXPECT_EQ(*map.GetCell(999, 2), 4.0f);
    // Rounding 2.997 would put the height here, in row 3, instead of in row 2.
    EXPECT_EQ(*map.GetCell(999, 3), kFill);
    EXPECT_EQ(*map.GetCell(1000, 3), 4.0f);
    EXPECT_EQ(WrittenCount(map), 1001); // one cell per column, nothing filled
}

TEST(TriangleRasterizer, TrianglesItCannotDrawLeaveTheRasterAlone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In the rows with a bad corner the other two lie on the grid, so drawing even the one good
    // edge would leave written cells. The whole triangle has to be refused before its first cell.
    // A float holds every whole number only up to 16777216, which 1e9 exceeds.
    const Point triangles[][3] = {
        {{-10, -10, 5}, {-5, -10, 5}, {-5, -3, 5}},  // wholly outside
        {{20, 2, 5}, {30, 2, 5}, {25, 8, 5}},        // wholly outside on the right
        {{1, 1, 5}, {8, 1, 5}, {1, nan, 5}},         // NaN vertex
        {{1, 1, 5}, {8, 1, 5}, {4, 6, nan}},         // NaN height
        {{1, 1, 5}, {inf, 1, 5}, {4, 6, 5}},         // infinite vertex
        {{1, 1, 5}, {8, 1, 5}, {4, 1e300, 5}},       // a vertex no cell index can hold
        {{1, 1, 5}, {8, 1, 5}, {4, 1e9, 5}},         // beyond the cells a float counts exactly
    };
    for (const auto& t : triangles) {
        auto map = MakeMap(10, 10);
        triangle_rasterizer raster(&map);
        raster.RasterizeTriangle(t[0], t[1], t[2]);
        EXPECT_EQ(WrittenCount(map), 0) << t[0].x << "," << t[1].x << "," << t[2].y;
    }
}

TEST(TriangleRasterizer, AHugeTriangleIsClippedToTheGrid)
{
    // Millions of cells across: only the grid's own cells are visited.
    auto map = MakeMap(20, 10);
    triangle_rasterizer raster(&map);
    // 4e6 is still below 16777216, so this triangle is drawn and not refused. It covers the whole
    // grid, and as it is flat each cell must be exactly 3.
    raster.RasterizeTriangle(Point(-4e6, -4e6, 3), Point(4e6, -4e6, 3), Point(10, 4e6, 3));
    for (float v : Cells(map))
        EXPECT_EQ(v, 3.0f);
}

TEST(TriangleRasterizer, RandomTrianglesStayWithinTheirHeightsAndCoverTheirInside)
{
    std::mt19937 random(20261212);
    // The range reaches past the 40 x 40 grid on every side, so many of the triangles need
    // clipping.
    std::uniform_real_distribution<double> coordinate(-6.0, 46.0);
    std::uniform_real_distribution<double> height(-10.0, 10.0);
    for (int round = 0; round < 400; ++round) {
        Point p[3];
        for (Point& v : p)
            v = Point(coordinate(random), coordinate(random), height(random));
        auto map = MakeMap(40, 40);
        triangle_rasterizer raster(&map);
        raster.RasterizeTriangle(p[0], p[1], p[2]);

        const double lowest = std::min({p[0].z, p[1].z, p[2].z});
        const double highest = std::max({p[0].z, p[1].z, p[2].z});
        // EdgeDistance is positive on the left, which is the inside only for counter-clockwise
        // corners. The factor -1 turns the sign for clockwise ones, so that inside is positive for
        // both.
        const double orientation = EdgeDistance(p[0], p[1], p[2].x, p[2].y) > 0 ? 1.0 : -1.0;
        for (int j = 0; j < 40; ++j) {
            for (int i = 0; i < 40; ++i) {
                const float v = *map.GetCell(i, j);
                if (v != kFill) {
                    EXPECT_GE(v, lowest - 1e-3);
                    EXPECT_LE(v, highest + 1e-3);
                }
                // A cell well inside the triangle is always covered.
                const double margin = std::min({orientation * EdgeDistance(p[0], p[1], i, j),
                                                 orientation * EdgeDistance(p[1], p[2], i, j),
                                                 orientation * EdgeDistance(p[2], p[0], i, j)});
                // margin is the distance to the nearest edge line, positive only inside. Snapping
                // vertices to cell centres and truncating along edges can shift the drawn border
                // by about a cell, so cells within 2 of an edge are not judged.
                if (margin > 2.0) {
                    EXPECT_NE(v, kFill) << "round " << round << " cell " << i << "," << j;
                }
            }
        }
        // The cell of each vertex holds at least the vertex's height.
        for (const Point& v : p) {
            int i = 0, j = 0;
            if (map.WorldToCell(v.x, v.y, i, j)) {
                // The map stores floats, so the vertex height is rounded the same way first. As a
                // double it could lie just above its own stored value and fail.
                EXPECT_GE(*map.GetCell(i, j), float(v.z));
            }
        }
        // Ends after the first bad round, since one round alone can report many cells.
        if (HasFailure())
            break;
    }
}

namespace {

// Decodes a one-channel PNG; empty when it is not one.
std::vector<unsigned char> ReadGreyPng(const std::string& path, int& width, int& height)
{
    int channels = 0;
    // The last argument 0 keeps the channels of the file, so channels tells what was really
    // written and no conversion to grey hides a wrong format.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
    std::vector<unsigned char> bytes;
    if (pixels && channels == 1)
        bytes.assign(pixels, pixels + width * height);
    // The pixels belong to the caller of stbi_load and are released once copied; a null from a
    // failed load is accepted.
    stbi_image_free(pixels);
    return bytes;
}

} // namespace

TEST(TriangleRasterizer, WritePngShowsTheRasterInGreyWithRowZeroAtTheBottom)
{
    dimensioned_data_map<float> map;
    map.Init(0.0, 0.0, 3, 2, 1.0, 0.0f);
    map.SetCell(2, 0, 10.0f);
    map.SetCell(0, 1, 5.0f);
    // The heights run from 0 to 10, so the scale is 25.5. 9.99 gives 254.7 and 5.0 gives 127.5;
    // rounding instead of truncating would show as 255 and 128.
    map.SetCell(1, 1, 9.99f);
    triangle_rasterizer raster(&map);

    const std::string path = testing::TempDir() + "raster_grey.png";
    ASSERT_TRUE(raster.WritePNG(path.c_str()));
    int width = 0, height = 0;
    const std::vector<unsigned char> picture = ReadGreyPng(path, width, height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    // Top picture row = grid row 1; values scaled by 255 / 10 and truncated.
    EXPECT_EQ(picture, (std::vector<unsigned char>{127, 254, 0, 0, 0, 255}));
    std::remove(path.c_str());

    // A flat raster scales by 1: all black.
    dimensioned_data_map<float> flat;
    // Lowest and highest are equal, so 255 / (highest - lowest) would divide by zero without the
    // special case.
    flat.Init(0.0, 0.0, 2, 2, 1.0, 3.0f);
    triangle_rasterizer flatRaster(&flat);
    ASSERT_TRUE(flatRaster.WritePNG(path.c_str()));
    EXPECT_EQ(ReadGreyPng(path, width, height), (std::vector<unsigned char>(4, 0)));
    std::remove(path.c_str());

    EXPECT_FALSE(raster.WritePNG((testing::TempDir() + "no_such_folder/raster.png").c_str()));
    // Without Init the map has no cells, and WritePNG has to report that as a failure.
    dimensioned_data_map<float> empty;
    EXPECT_FALSE(triangle_rasterizer(&empty).WritePNG(path.c_str()));
}

TEST(TriangleRasterizer, RowsDrawnInBandsMatchOneDrawingOfEveryTriangle)
{
    // Triangles of every size, some reaching past the grid, drawn once into
    // all rows and again band by band: each band sees every triangle and
    // keeps its own rows, as workers sharing one coverage do.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> coordinate(-8.0, 48.0);
    std::uniform_real_distribution<double> height(-10.0, 10.0);
    std::vector<Point> corners;
    for (int k = 0; k < 3 * 300; ++k)
        corners.emplace_back(coordinate(random), coordinate(random), height(random));
    // Generic so that one body draws into a height map or a coverage_rows. The rows are half open,
    // first included and end not, so neighbouring bands share a bound without sharing a row.
    const auto drawRows = [&](auto& target, int first, int end) {
        triangle_rasterizer raster(&target);
        raster.LimitRows(first, end);
        for (std::size_t k = 0; k < corners.size(); k += 3)
            raster.RasterizeTriangle(corners[k], corners[k + 1], corners[k + 2]);
    };

    auto whole = MakeMap(40, 40);
    drawRows(whole, 0, 40);
    coverage_rows wholeRuns(0.0, 0.0, 40, 40, 1.0, 2.0);
    drawRows(wholeRuns, 0, 40);
    wholeRuns.Finish();

    // The second split has bounds outside the grid and bands holding a single row: -5 to 1 leaves
    // row 0, 17 to 18 row 17, and 39 to 60 row 39.
    const std::vector<std::vector<int>> splits = {{0, 40}, {-5, 1, 17, 18, 39, 60}, {0, 13, 26, 40}};
    for (const std::vector<int>& split : splits) {
        auto banded = MakeMap(40, 40);
        coverage_rows bandedRuns(0.0, 0.0, 40, 40, 1.0, 2.0);
        for (std::size_t b = 0; b + 1 < split.size(); ++b) {
            drawRows(banded, split[b], split[b + 1]);
            drawRows(bandedRuns, split[b], split[b + 1]);
            // Each band is finished after its last triangle and before the next band starts,
            // whereas wholeRuns is finished once for all rows. Runs is read only after that.
            bandedRuns.FinishRows(split[b], split[b + 1]);
        }
        EXPECT_EQ(Cells(banded), Cells(whole)) << split.size() - 1 << " bands";
        for (int j = 0; j < 40; ++j)
            EXPECT_EQ(bandedRuns.Runs(j), wholeRuns.Runs(j)) << split.size() - 1 << " bands, row " << j;
    }

    // Rows outside the limit stay untouched.
    auto band = MakeMap(40, 40);
    drawRows(band, 10, 20);
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i)
            if (j < 10 || j >= 20)
                EXPECT_EQ(*band.GetCell(i, j), kFill) << i << "," << j;
    // Without this the check above would also pass if the band drew nothing.
    EXPECT_GT(WrittenCount(band), 0);
}
