/*
 * Checks what a relief hands to machining: a target geometry with the same points, and cutter
 * geometry built from triangles or from points. The choice between these follows global tuning
 * values, which the test changes and a guard puts back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ReliefTestSupport.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/Tuning.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_object.h"

namespace {

// Restores the tuning values a test changes.
struct TuningGuard {
    // The values are read when the guard is made, so it must be declared before the first change.
    // Its destructor also runs when a failed ASSERT leaves the test early.
    bool asPoints = GetReliefCellsAsPoints();
    int minCells = GetReliefPointsMinCells();
    ~TuningGuard()
    {
        SetReliefCellsAsPoints(asPoints);
        SetReliefPointsMinCells(minCells);
    }
};

} // namespace

TEST(ReliefMachining, TargetNodesAreTheReliefsCellPoints)
{
    auto relief = MakeRelief(4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.5);
    // Moved first, so that the comparison also covers the start point.
    relief->Translate(Point(10, 20, -3));
    auto target = std::dynamic_pointer_cast<heightmap_geometry>(relief->MakeCAMGeometry());
    ASSERT_TRUE(target != nullptr);
    ASSERT_EQ(target->GetWidth(), 4);
    ASSERT_EQ(target->GetHeight(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(target->GetPoint(i, j).IsIdentical(relief->GetPoint(i, j))) << i << "," << j;
}

TEST(ReliefMachining, CellsGoInAsTrianglesOrAsPointsWithUnitNormals)
{
    TuningGuard guard;
    // A steep slope: the raw normal's z is far from 1.
    std::vector<float> heights;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            heights.push_back(float(3 * i));
    auto relief = MakeRelief(6, 5, heights, 2.0);

    // The 6 x 5 grid has 30 cells: under a minimum of 300 it goes in as 40 triangles, over a
    // minimum of 5 as 30 points.
    SetReliefPointsMinCells(300);
    auto triangles = relief->MakeCLGeometry(1.0, 0.1, 0.01, nullptr);
    ASSERT_TRUE(triangles != nullptr);
    EXPECT_EQ(triangles->GetTriangles().size(), 2u * 5 * 4);

    SetReliefPointsMinCells(5);
    auto points = relief->MakeCLGeometry(1.0, 0.1, 0.01, nullptr);
    ASSERT_TRUE(points != nullptr);
    ASSERT_EQ(points->GetPoints().size(), 30u);
    for (const auto& p : points->GetPoints())
        EXPECT_NEAR(Point(p.GetNormal()).Length(), 1.0, 1e-6);

    // The switch outranks the count: the minimum is still 5, yet triangles come back.
    SetReliefCellsAsPoints(false);
    EXPECT_EQ(relief->MakeCLGeometry(1.0, 0.1, 0.01, nullptr)->GetTriangles().size(), 40u);
}

TEST(ReliefMachining, ACancelledBuildIsNotHandedOn)
{
    auto relief = MakeRelief(6, 5, {});
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_TRUE(relief->MakeCLGeometry(1.0, 0.1, 0.01, progress) == nullptr);
}
