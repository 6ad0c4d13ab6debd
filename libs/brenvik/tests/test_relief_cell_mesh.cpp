#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ReliefCellMesh.h"

TEST(ReliefCellMesh, RimRunsCounterClockwiseOnce)
{
    const std::vector<CellIndex> rim = RimCells(4, 3);
    const std::vector<std::pair<int, int>> want = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1},
                                                   {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    ASSERT_EQ(rim.size(), want.size());
    for (std::size_t k = 0; k < rim.size(); ++k)
        EXPECT_EQ(std::make_pair(rim[k].i, rim[k].j), want[k]) << k;
    EXPECT_EQ(RimCells(2, 2).size(), 4u);
}

// Grids are the hard case for a floating-point Delaunay (points on common
// circles and lines); every subset that keeps the corners must come out as a
// sound cover of the rectangle, whatever the sizes.
TEST(ReliefCellMesh, RandomCellSubsetsGiveASoundCover)
{
    std::mt19937 random(2024);
    int cases = 0;
    for (int W : {2, 3, 5, 17, 64, 151})
        for (int H : {2, 4, 9, 40, 120})
            for (int keepInner : {0, 5, 50, 100}) {
                std::vector<CellIndex> cells;
                for (const CellIndex& c : RimCells(W, H)) {
                    const bool corner = (c.i == 0 || c.i == W - 1) && (c.j == 0 || c.j == H - 1);
                    if (corner || int(random() % 100) < 70)
                        cells.push_back(c);
                }
                const std::size_t rim = cells.size();
                for (int j = 1; j + 1 < H; ++j)
                    for (int i = 1; i + 1 < W; ++i)
                        if (int(random() % 100) < keepInner)
                            cells.push_back({i, j});
                std::vector<CellTriangle> triangles;
                EXPECT_TRUE(TriangulateCells(cells, rim, W, H, triangles)) << W << "x" << H << " " << keepInner;
                EXPECT_FALSE(triangles.empty());
                ++cases;
            }
    EXPECT_EQ(cases, 120);
}

TEST(ReliefCellMesh, ARimWithoutItsCornersIsRefused)
{
    // Without cell (3, 2) the cells cannot cover the rectangle.
    std::vector<CellIndex> cells = {{0, 0}, {3, 0}, {0, 2}};
    std::vector<CellTriangle> triangles;
    EXPECT_FALSE(TriangulateCells(cells, 3, 4, 3, triangles));
    EXPECT_TRUE(triangles.empty());
}

TEST(ReliefCellMesh, EveryCellIsTheSoundFallback)
{
    for (auto [W, H] : {std::pair{2, 2}, {2, 7}, {9, 2}, {13, 11}}) {
        std::vector<CellIndex> cells;
        std::vector<CellTriangle> triangles;
        const std::size_t rim = AllCells(W, H, cells, triangles);
        EXPECT_EQ(cells.size(), std::size_t(W * H));
        EXPECT_EQ(triangles.size(), std::size_t(2 * (W - 1) * (H - 1)));
        EXPECT_TRUE(IsSoundCover(cells, rim, W, H, triangles)) << W << "x" << H;
        // Turning one triangle over is noticed.
        std::swap(triangles[0][1], triangles[0][2]);
        EXPECT_FALSE(IsSoundCover(cells, rim, W, H, triangles)) << W << "x" << H;
    }
}

// Past the points' insertions the triangles are made and their cover checked,
// on millions of cells for seconds: both still ask, at the share's end, and a
// no at the first of those asks or at the very last ends the work with nothing.
// Asked and always answered yes, the triangles are the ones without asking.
TEST(ReliefCellMesh, AsksUntilItsCoverIsCheckedAndStopsWhenTold)
{
    const int W = 300, H = 200;
    std::vector<CellIndex> cells;
    std::vector<CellTriangle> asked, plain;
    const std::size_t rim = AllCells(W, H, cells, plain);
    std::vector<double> shares;
    ASSERT_TRUE(TriangulateCells(cells, rim, W, H, asked, [&](double share) {
        shares.push_back(share);
        return true;
    }));
    ASSERT_TRUE(TriangulateCells(cells, rim, W, H, plain));
    EXPECT_EQ(asked, plain);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    const auto atEnd = std::size_t(std::count(shares.begin(), shares.end(), 1.0));
    ASSERT_GE(atEnd, 2u);
    for (const std::size_t stopAt : {shares.size() - atEnd, shares.size() - 1}) {
        SCOPED_TRACE(stopAt);
        std::size_t asks = 0;
        std::vector<CellTriangle> triangles;
        EXPECT_FALSE(TriangulateCells(cells, rim, W, H, triangles, [&](double) { return asks++ < stopAt; }));
        EXPECT_EQ(asks, stopAt + 1);
        EXPECT_TRUE(triangles.empty());
    }
}
