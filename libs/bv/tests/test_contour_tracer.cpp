/*
 * Builds small cell maps from text pictures or random numbers, traces their outlines at a level
 * and checks the loops that come out. Outlines run counter-clockwise and have positive signed
 * area, holes run clockwise and have negative area, so the areas of a map's loops sum to the area
 * of its inside cells. Small maps are compared point by point, random ones by that sum. The last
 * test stops a trace through its callback.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bv/ContourTracer.h"

namespace {

// A map from a picture: the first text is the top row, '#' a cell at 1, '.' a
// cell at 0.
dimensioned_data_map<float> MapOf(const std::vector<std::string>& picture, double originX = 0.0,
                                  double originY = 0.0, double cellSize = 1.0)
{
    const int height = int(picture.size());
    // The width comes from the first row, so the other rows must be at least as long. An empty
    // picture gives a map of 0 by 0.
    const int width = height ? int(picture[0].size()) : 0;
    dimensioned_data_map<float> map;
    map.Init(originX, originY, width, height, cellSize, 0.0f);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            map.SetCell(x, height - 1 - row, picture[row][x] == '#' ? 1.0f : 0.0f);
    return map;
}

// The loops are a member of the local tracer, which a plain return would copy; the move hands them
// over before the tracer goes away.
std::vector<CPolyline2d> TraceAt(dimensioned_data_map<float>& map, double level = 0.5)
{
    contour_tracer tracer(&map, level);
    tracer.Trace();
    return std::move(tracer.loops);
}

// Shoelace sum: half the total of the cross products along the edges, positive for
// counter-clockwise. The modulo adds the closing edge, so a loop need not repeat its first point.
// For (0,0), (0,-1), (1,-1), (1,0) the terms are 0, 1, 1, 0, giving an area of 1.
double SignedArea(const CPolyline2d& loop)
{
    double twice = 0.0;
    const int n = loop.Size();
    for (int k = 0; k < n; ++k) {
        const Point2d& a = loop.points[k];
        const Point2d& b = loop.points[(k + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

std::vector<std::pair<double, double>> PointsOf(const CPolyline2d& loop)
{
    std::vector<std::pair<double, double>> points;
    for (const Point2d& p : loop.points)
        points.emplace_back(p.x, p.y);
    return points;
}

using Points = std::vector<std::pair<double, double>>;

} // namespace

TEST(ContourTracer, ASingleCellGivesItsFourCornersCounterClockwise)
{
    auto map = MapOf({"#"});
    const auto loops = TraceAt(map);
    ASSERT_EQ(loops.size(), 1u);
    // The comparison also fixes the starting corner and the direction, not just the shape.
    EXPECT_EQ(PointsOf(loops[0]), (Points{{0, 0}, {0, -1}, {1, -1}, {1, 0}}));
}

TEST(ContourTracer, ARingGivesACounterClockwiseOutlineAndAClockwiseHole)
{
    auto map = MapOf({"###",
                      "#.#",
                      "###"});
    const auto loops = TraceAt(map);
    ASSERT_EQ(loops.size(), 2u);
    // The outer loop passes 12 nodes; simplification keeps its corners and
    // its fixed last point.
    EXPECT_EQ(PointsOf(loops[0]), (Points{{0, 2}, {0, -1}, {3, -1}, {3, 2}, {1, 2}}));
    // The fifth point, (1,2), lies on the top edge and adds no area. With the hole's -1 the sum is
    // 8, the number of '#' cells.
    EXPECT_DOUBLE_EQ(SignedArea(loops[0]), 9.0);
    EXPECT_EQ(PointsOf(loops[1]), (Points{{2, 1}, {2, 0}, {1, 0}, {1, 1}}));
    EXPECT_DOUBLE_EQ(SignedArea(loops[1]), -1.0);
}

TEST(ContourTracer, CellsTouchingOnlyAtACornerAreTracedApart)
{
    // Both kinds of diagonal meeting (node cases 9 and 6), alone and in company.
    struct Case {
        std::vector<std::string> picture;
        size_t loops;
        // An outline that joined two cells across a shared corner would show up as fewer loops
        // with a larger area.
        double areaEach;
    } cases[] = {
        {{".#",
          "#."}, 2, 1.0},
        {{"#.",
          ".#"}, 2, 1.0},
        {{"#.#",
          ".#.",
          "#.#"}, 5, 1.0},
        {{"##.",
          "#.#",
          ".##"}, 2, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture[0] + "/" + c.picture[1]);
        auto map = MapOf(c.picture);
        const auto loops = TraceAt(map);
        ASSERT_EQ(loops.size(), c.loops);
        for (const CPolyline2d& loop : loops)
            EXPECT_DOUBLE_EQ(SignedArea(loop), c.areaEach);
        if (c.areaEach == 1.0) {
            for (const CPolyline2d& loop : loops)
                EXPECT_EQ(loop.Size(), 4);
        }
    }
}

TEST(ContourTracer, MapsWithoutAnOutlineGiveNoLoops)
{
    dimensioned_data_map<float> empty;
    empty.Init(0, 0, 0, 0, 1.0, 0.0f);
    EXPECT_TRUE(TraceAt(empty).empty());

    auto flat = MapOf({"...", "..."});
    EXPECT_TRUE(TraceAt(flat).empty());

    // A value equal to the level is outside; a NaN level makes nothing inside.
    auto full = MapOf({"###", "###"});
    EXPECT_TRUE(TraceAt(full, 1.0).empty());
    EXPECT_TRUE(TraceAt(full, std::numeric_limits<double>::quiet_NaN()).empty());
}

TEST(ContourTracer, AFullMapGivesOneLoopAroundTheGrid)
{
    auto map = MapOf({"####", "####", "####"}, 10.0, 20.0, 0.5);
    const auto loops = TraceAt(map);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_DOUBLE_EQ(SignedArea(loops[0]), 12 * 0.25);
    // Half a cell towards +x and -y from the true boundary.
    const BoundingBox2d box = loops[0].GetBox2d();
    // Cell (0,0) is centred on the origin (10, 20), so the true left edge is 9.75 and the true
    // bottom 19.75; the quarter-unit shift gives 10 and 19.5.
    EXPECT_DOUBLE_EQ(box.min.x, 10.0);
    EXPECT_DOUBLE_EQ(box.min.y, 19.5);
    EXPECT_DOUBLE_EQ(box.max.x, 12.0);
    EXPECT_DOUBLE_EQ(box.max.y, 21.0);
}

// The loops' signed areas add up to the inside area on any map: no outline is
// lost at a saddle and none is traced twice.
TEST(ContourTracer, LoopAreasAddUpToTheInsideAreaOnRandomMaps)
{
    // Plain engine draws with a modulo, not a library distribution, give the same maps on every
    // platform.
    std::mt19937 random(9);
    const double cell = 0.5;
    for (int round = 0; round < 3000; ++round) {
        const int width = 1 + int(random() % 9);
        const int height = 1 + int(random() % 9);
        const double density = 0.2 + 0.6 * double(random() % 100) / 100.0;
        dimensioned_data_map<float> map;
        map.Init(-3.0, 7.0, width, height, cell, 0.0f);
        int inside = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (double(random() % 1000) / 1000.0 < density) {
                    map.SetCell(x, y, 2.0f);
                    ++inside;
                }
            }
        }
        // Cells hold either 0 or 2, so a level of 1 separates them clearly.
        const auto loops = TraceAt(map, 1.0);
        double area = 0.0;
        for (const CPolyline2d& loop : loops) {
            EXPECT_GE(loop.Size(), 4);
            area += SignedArea(loop);
        }
        // A ring of eight cells passes as 9 - 1 cell areas; a loop lost or traced twice would
        // change the sum by at least one cell, 0.25.
        ASSERT_NEAR(area, inside * cell * cell, 1e-9) << "round " << round << ", " << width << "x" << height;
    }
}

TEST(ContourTracer, ACancelStopsTheSearchAtTheNextRow)
{
    // Ten separate cells, one every other row: a trace asks before each row.
    std::vector<std::string> picture;
    for (int i = 0; i < 10; ++i) {
        picture.push_back("..#..");
        picture.push_back(".....");
    }
    dimensioned_data_map<float> map = MapOf(picture);
    for (const int allowed : {0, 1, 5}) {
        SCOPED_TRACE(allowed);
        contour_tracer tracer(&map, 0.5);
        int asked = 0;
        // The callback returns true to stop. With 0 allowed it stops at the first question; asked
        // ending at allowed + 1 shows that nothing is asked after the cancel.
        EXPECT_FALSE(tracer.Trace([&] { return ++asked > allowed; }));
        EXPECT_EQ(asked, allowed + 1);
        EXPECT_LT(tracer.loops.size(), 10u);
    }
    contour_tracer whole(&map, 0.5);
    EXPECT_TRUE(whole.Trace([] { return false; }));
    EXPECT_EQ(whole.loops.size(), 10u);
}
