#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <random>
#include <string>

#include "../../bv/tests/log_capture.h"
#include "bv/progress.h"
#include "camlib/ReduceMesh.h"
#include "cut_sim_support.h"
#include "failing_allocation.h"

namespace {

std::vector<tri> Reduce(const CutSimulation& sim, ReduceMeshStats& stats)
{
    LogCapture quiet;
    std::vector<tri> out;
    const CutSimGrid& g = *sim.GetGrid();
    EXPECT_TRUE(ReduceMesh(out, g, g.GetCellSize(), 1.0, 0.001, 10.0, g.GetBottom(), &stats));
    return out;
}

// Total length of the wall tops along a line y = c (seen from above).
double WallLengthAlongY(const std::vector<tri>& mesh, double y, double tolerance)
{
    double length = 0;
    for (const tri& t : mesh) {
        // The first triangle of each wall pair carries the edge a -> b on top.
        if (!IsWall(t) || t.b.z != t.c.z || t.a.z == t.c.z)
            continue;
        if (std::fabs(t.a.y - y) < tolerance && std::fabs(t.b.y - y) < tolerance)
            length += std::fabs(t.b.x - t.a.x);
    }
    return length;
}

} // namespace

TEST(ReduceMesh, UncutSquareStockIsTheUniformTreeAndItsBorder)
{
    CutSimulation sim = MakeSimulation(512, 0.25, 2.0, -3.0);
    LogCapture log;
    std::vector<tri> mesh;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sim.Render(mesh, true));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Render 33792 triangles\n");
    EXPECT_NE(log.Text().find("ReduceMesh: First pass triangle count 32768"), std::string::npos);
    ASSERT_EQ(mesh.size(), 33792u);
    EXPECT_EQ(CountWalls(mesh), 1024);
    // Walls first, then the surface: flat at the top and clockwise from above.
    for (std::size_t k = 1024; k < mesh.size(); ++k) {
        EXPECT_EQ(mesh[k].a.z, 2.0f);
        EXPECT_LT(SignedAreaXY(mesh[k]), 0.0);
    }
    // The border walls run all round, from the top down to the bottom.
    const double side = 511 * 0.25;
    EXPECT_NEAR(WallLengthAlongY(mesh, 0.0, 1e-6), side, 1e-4);
    EXPECT_NEAR(WallLengthAlongY(mesh, side, 1e-6), side, 1e-4);
    for (std::size_t k = 0; k < 1024; ++k)
        EXPECT_EQ(std::min({mesh[k].a.z, mesh[k].b.z, mesh[k].c.z}), -3.0f);
}

TEST(ReduceMesh, SlotCutThroughIsOpenAndWalled)
{
    CutSimulation sim = MakeSimulation(512, 0.25, 0.0, -3.0);
    sim.SetTool(CutToolProfile::Flat(3.0, 10));
    // Through the whole stock, from beyond one side to beyond the other.
    ASSERT_TRUE(sim.Sweep({-5, 64, -4}, {140, 64, -4}, -1));
    std::vector<tri> mesh;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sim.Render(mesh, true));
    testing::internal::GetCapturedStdout();
    for (const tri& t : mesh) {
        if (IsWall(t))
            continue;
        const double cy = (t.a.y + t.b.y + t.c.y) / 3.0;
        EXPECT_FALSE(cy > 60.75 && cy < 67.25) << "surface over the slot at y " << cy;
    }
    // Cells centred up to 3 from the line are cut through; the next rows on
    // either side keep their material and carry the walls (at the border a
    // wall may follow a triangle's diagonal for one cell).
    const double width = 511 * 0.25;
    for (const double y : {60.75, 67.25}) {
        const double length = WallLengthAlongY(mesh, y, 1e-4);
        EXPECT_LE(length, width + 1e-3);
        EXPECT_GE(length, width - 2 * 0.25 - 1e-3);
    }
}

TEST(ReduceMesh, NarrowStockIsRefinedAlongItsEdgeWithinTheBudget)
{
    // 300 x 200 mm on a 4096 raster: the rows beyond 200 mm lie at the bottom.
    double cell = 0;
    const int n = FitCutSimRaster(300, 200, 1, cell);
    CutSimulation sim = MakeSimulation(n, cell, 0.0, -20.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (j > 200 / cell)
                sim.SetCell(i, j, -1);
    ReduceMeshStats stats;
    std::vector<tri> mesh = Reduce(sim, stats);
    EXPECT_GT(stats.nodes, 32768 * 2);
    EXPECT_LT(stats.nodes, kReduceMeshNodeBudget);
    for (const tri& t : mesh)
        EXPECT_LE(std::max({t.a.y, t.b.y, t.c.y}), 200.0f + 1e-3f);
    // The stock's far edge is walled along its whole length, to within the
    // triangles the budget left unsplit.
    const double edgeY = std::floor(200 / cell) * cell;
    EXPECT_GT(WallLengthAlongY(mesh, edgeY, 1e-3), 0.9 * 300);
}

TEST(ReduceMesh, RoughSurfaceStopsAtTheNodeBudget)
{
    CutSimulation sim = MakeSimulation(1024, 0.1, 0.0, -5.0);
    sim.SetTool(CutToolProfile::Ball(0.3, 2));
    std::mt19937 rng(6);
    std::uniform_real_distribution<double> xy(0.0, 102.3), z(-1.0, -0.1);
    for (int k = 0; k < 30000; ++k)
        sim.CutAt({xy(rng), xy(rng), z(rng)}, -1);
    ReduceMeshStats stats;
    const std::vector<tri> mesh = Reduce(sim, stats);
    EXPECT_GE(stats.nodes, kReduceMeshNodeBudget);
    // One forced split may run a little past the budget, never far.
    EXPECT_LT(stats.nodes, kReduceMeshNodeBudget + 200);
    EXPECT_EQ(static_cast<long>(mesh.size() - CountWalls(mesh)), stats.firstPassTriangles);
}

TEST(ReduceMesh, BaseEdgesOfOneCellAreNotSplit)
{
    CutSimulation sim = MakeSimulation(512, 1.0, 0.0, -3.0);
    sim.SetTool(CutToolProfile::Ball(4.0, 10));
    sim.Sweep({10, 10, -1}, {500, 400, -2}, -1);
    sim.Sweep({30, 490, -8}, {480, 20, 0}, -1);
    ReduceMeshStats stats;
    const std::vector<tri> mesh = Reduce(sim, stats);
    ASSERT_LT(stats.nodes, kReduceMeshNodeBudget);
    double smallest = 1e9;
    for (const tri& t : mesh) {
        if (IsWall(t))
            continue;
        smallest = std::min(smallest, std::fabs(SignedAreaXY(t)) / 2.0);
        for (const Pointf& p : {t.a, t.b, t.c}) {
            EXPECT_EQ(p.x, std::round(p.x));
            EXPECT_EQ(p.y, std::round(p.y));
        }
    }
    EXPECT_DOUBLE_EQ(smallest, 0.5);  // legs of one cell
}

TEST(ReduceMesh, MeshingFailureIsNeverASuccess)
{
    LogCapture log;
    for (const long fail : {0L, 5L, 1000L, 40000L}) {
        SCOPED_TRACE(fail);
        CutSimulation sim = MakeSimulation(512, 0.25, 0.0, -3.0);
        std::vector<tri> mesh;
        testing::internal::CaptureStdout();
        {
            FailingAllocation failing(fail);
            EXPECT_FALSE(sim.Render(mesh, false));
        }
        EXPECT_TRUE(mesh.empty());
        // Nothing was delivered, so the next request without force still meshes.
        EXPECT_TRUE(sim.Render(mesh, false));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "Render 33792 triangles\n");
    }
}

// The final mesh of a large stock takes a while: a cancel meanwhile ends it
// with no mesh at all, through every layer that asks for one.
TEST(ReduceMesh, ACancelEndsTheMeshWithNothing)
{
    CutSimulation sim = MakeSimulation(512, 0.25, 0.0, -3.0);
    sim.SetTool(CutToolProfile::Ball(3.0, 10));
    ASSERT_TRUE(sim.Sweep({10, 10, -1}, {100, 90, -2}, -1));
    bv::kill_flag_t live, killed;
    killed.Kill();
    LogCapture quiet;
    testing::internal::CaptureStdout();
    std::vector<tri> mesh{tri{}};
    const CutSimGrid& g = *sim.GetGrid();
    EXPECT_FALSE(ReduceMesh(mesh, g, g.GetCellSize(), 1.0, 0.001, 10.0, g.GetBottom(), nullptr, &killed));
    EXPECT_EQ(mesh.size(), 1u) << "nothing appended";
    EXPECT_FALSE(sim.Render(mesh, true, &killed));
    EXPECT_TRUE(mesh.empty());
    ASSERT_TRUE(sim.Render(mesh, true, &live));
    EXPECT_GT(mesh.size(), 1000u);
    testing::internal::GetCapturedStdout();
}
