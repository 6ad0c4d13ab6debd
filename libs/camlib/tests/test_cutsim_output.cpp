#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>

#include "../../bv/tests/log_capture.h"
#include "camlib/CutsimOutput.h"
#include "camlib/Tool.h"
#include "cut_sim_support.h"
#include "failing_allocation.h"

namespace {

std::shared_ptr<CTool> MakeTool(int unit, double diameter, double corner, double taper = 0, double shaft = 0)
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(unit);
    tool->SetDiameter(diameter);
    tool->SetCornerRadius(corner);
    tool->SetFluteLength(4 * diameter);
    tool->SetTaperAngle(taper);
    tool->SetShaftDiameter(shaft);
    return tool;
}

double HeightAt(CCutsimOutput& out, double x, double y)
{
    const CutSimGrid& g = *out.GetSimulation().GetGrid();
    const int i = static_cast<int>(std::lround((x - g.GetOrigin().x) / g.GetCellSize()));
    const int j = static_cast<int>(std::lround((y - g.GetOrigin().y) / g.GetCellSize()));
    return g.HeightAt(i, j);
}

// Counts the straight moves an output receives, arcs included.
class CountingCutsimOutput : public CCutsimOutput {
public:
    using CCutsimOutput::CCutsimOutput;
    void Linear(const Point& target) override
    {
        if (linearCount++ == 0)
            first = {GetPosition(), target};
        CCutsimOutput::Linear(target);
    }
    int linearCount = 0;
    std::pair<Point, Point> first;
};

} // namespace

TEST(CutsimOutput, RasterCoversTheStockAndTheSquareBeyondIsEmpty)
{
    CCutsimOutput out({0, 0, -10}, {300, 200, 0}, 1);
    const CutSimulation& sim = out.GetSimulation();
    ASSERT_EQ(sim.GetWidth(), 4096);
    EXPECT_EQ(sim.GetCellSize(), 0.0732421875);
    const CutSimGrid& g = *sim.GetGrid();
    EXPECT_EQ(g.HeightAt(4095, 2730), 0.0);  // on the far edges: material
    EXPECT_EQ(g.HeightAt(0, 2731), -10.0);
    EXPECT_DOUBLE_EQ(sim.MemoryMB(), 80.0);
    EXPECT_EQ(out.GetRetractHeight(), 20.0);  // twice the stock's height above it

    EXPECT_THROW(CCutsimOutput({0, 0, 0}, {0, 10, 1}, 1), bv::Exception);
    EXPECT_THROW(CCutsimOutput({0, 0, 0}, {NAN, 10, 1}, 1), bv::Exception);
}

TEST(CutsimOutput, FirstMoveOnlyPlacesTheToolAndRapidsCut)
{
    CCutsimOutput out({0, 0, -25}, {50, 50, 0}, 1);
    EXPECT_EQ(out.GetRetractHeight(), 50.0);
    out.ToolChange(MakeTool(1, 4, 0));
    out.SetRetractHeight(-5);  // inside the stock
    out.Retract();
    EXPECT_EQ(HeightAt(out, 0, 0), 0.0);
    out.Rapid({40, 0, -5});
    for (const double x : {0.0, 20.0, 40.0})
        EXPECT_FLOAT_EQ(HeightAt(out, x, 1.0), -5.0);
    EXPECT_EQ(HeightAt(out, 20, 3), 0.0);
}

TEST(CutsimOutput, MovesBecomeSweepsFromThePreviousPosition)
{
    // A half circle of radius 10 as 224 chords, the first from where the tool was.
    CountingCutsimOutput arcs({-20, -20, -5}, {20, 20, 0}, 1);
    arcs.ToolChange(MakeTool(1, 2, 1));
    arcs.Rapid({0, 0, -1});
    arcs.ArcXY({0, 0, -1}, {10, 0, -1}, {-10, 0, -1}, true);
    EXPECT_EQ(arcs.linearCount, 224);
    EXPECT_TRUE(arcs.first.first.IsIdentical(Point(0, 0, -1)));
    EXPECT_NEAR(arcs.first.second.Distance(Point(10, 0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(HeightAt(arcs, 0, 10), -1.0, 1e-6);

    // A drill is a plunge: only the cutter at the bottom removes material.
    CCutsimOutput drilled({0, 0, -10}, {20, 20, 0}, 1), plunged({0, 0, -10}, {20, 20, 0}, 1);
    for (CCutsimOutput* out : {&drilled, &plunged}) {
        out->ToolChange(MakeTool(1, 3, 1.5));
        out->Rapid({10, 10, 5});
    }
    drilled.Drill(-4);
    plunged.Plunge(-4);
    int cut = 0;
    drilled.GetSimulation().ForEachCell([&](int i, int j, double h) {
        EXPECT_EQ(h, plunged.GetSimulation().GetGrid()->HeightAt(i, j));
        cut += h < 0.0;
    });
    EXPECT_GT(cut, 0);
    EXPECT_NEAR(HeightAt(drilled, 10, 10), -4.0, 1e-6);
}

TEST(CutsimOutput, RotaryMoveTurnsOnceAboutX)
{
    CCutsimOutput out({0, -10, -10}, {10, 10, 0}, 1);
    out.ToolChange(MakeTool(1, 0.2, 0.1));
    out.Rapid({5, 0, 3});
    out.RotaryMove(90);  // the angle plays no part
    // Back at the start, having gone down to z -3 under the X axis.
    EXPECT_NEAR(out.GetPosition().Distance(Point(5, 0, 3)), 0.0, 1e-9);
    EXPECT_NEAR(HeightAt(out, 5, 0), -3.0, 0.01);
    EXPECT_EQ(HeightAt(out, 7, 0), 0.0);
}

TEST(CutsimOutput, ToolChangeMakesTheCutterOfTheTool)
{
    struct Case {
        const char* name;
        std::shared_ptr<CTool> tool;
        int sinkUnit;
        int kind;
        double radius, corner, taperHeight;
    } cases[] = {
        {"ball", MakeTool(1, 6, 3), 1, CutToolProfile::kBall, 3, 3, 0},
        {"flat", MakeTool(1, 6, 0), 1, CutToolProfile::kFlat, 3, 0, 0},
        {"bull", MakeTool(1, 6, 1), 1, CutToolProfile::kBull, 3, 1, 0},
        {"tapered ball", MakeTool(1, 6, 3, 10, 12), 1, CutToolProfile::kBall, 3, 3, 17.2723},
        {"inch tool, millimetre output", MakeTool(0, 0.25, 0), 1, CutToolProfile::kFlat, 3.175, 0, 0},
        {"millimetre tool, inch output", MakeTool(1, 25.4, 12.7), 0, CutToolProfile::kBall, 0.5, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCutsimOutput out({0, 0, -1}, {10, 10, 0}, c.sinkUnit);
        EXPECT_TRUE(out.ToolChange(c.tool));
        const CutToolProfile& p = out.GetSimulation().GetTool();
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_NEAR(p.radius, c.radius, 1e-12);
        EXPECT_NEAR(p.cornerRadius, c.corner, 1e-12);
        EXPECT_NEAR(p.taperHeight, c.taperHeight, 1e-4);
        EXPECT_EQ(p.HasTaper(), c.taperHeight > 0);
    }
}

TEST(CutsimOutput, TilesAreRebuiltWhereCutsTouchedThem)
{
    LogCapture log;
    CCutsimOutput out({0, 0, -10}, {100, 100, 0}, 1);
    CutSimulation& sim = out.GetSimulation();
    ASSERT_EQ(sim.GetWidth(), 1024);
    std::vector<tri> all;
    ASSERT_TRUE(sim.GetTileMeshes(all, 0.0, false));
    EXPECT_NE(log.Text().find("Cutsim 25 tiles dirty of 25."), std::string::npos);
    std::vector<tri> again(2);
    EXPECT_FALSE(sim.GetTileMeshes(again, 0.0, false));
    EXPECT_EQ(again.size(), 2u);

    // A cut inside the middle tile rebuilds that tile alone.
    out.ToolChange(MakeTool(1, 2, 0));
    out.Rapid({36, 36, -1});
    out.Linear({37, 37, -1});
    std::vector<std::shared_ptr<TileMesh>> tiles;
    ASSERT_TRUE(sim.GetTileMeshPointers(tiles, 0.0));
    EXPECT_NE(log.Text().find("Cutsim 1 tiles dirty of 25."), std::string::npos);
    ASSERT_EQ(tiles.size(), 25u);

    // The middle tile: 252 cells a side, overlapping its neighbours, no border walls.
    int c0, r0, c1, r1;
    ASSERT_TRUE(sim.GetGrid()->TileBounds(12, c0, r0, c1, r1));
    EXPECT_EQ(c0, 499);
    EXPECT_EQ(c1 - c0, 252);
    EXPECT_EQ(r1 - r0, 252);
    EXPECT_FALSE(sim.GetGrid()->TileBounds(25, c0, r0, c1, r1));
    ASSERT_TRUE(sim.GetGrid()->TileBounds(6, c0, r0, c1, r1));
    EXPECT_EQ(c0, 249);
    EXPECT_EQ(CountWalls(*tiles[12]), 0);
    EXPECT_GT(tiles[12]->size(), 0u);
    for (const tri& t : *tiles[12])
        for (const Pointf& p : {t.a, t.b, t.c}) {
            EXPECT_GE(p.x, 499 * sim.GetCellSize() - 1e-3);
            EXPECT_LE(p.x, 750 * sim.GetCellSize() + 1e-3);
        }
    // The edge tiles carry the border walls.
    EXPECT_GT(CountWalls(*tiles[0]), 0);

    // A pass across the whole raster dirties the row of tiles it crosses.
    CCutsimOutput pass({0, 0, -10}, {100, 100, 0}, 1);
    ASSERT_TRUE(pass.GetSimulation().GetTileMeshes(all, 0.0, true));
    pass.ToolChange(MakeTool(1, 2, 0));
    pass.RapidXY({1, 60, 0});  // the first move only places the tool
    pass.Plunge(-1);
    pass.Linear({99, 60, -1});
    ASSERT_TRUE(pass.GetSimulation().GetTileMeshes(all, 0.0, false));
    EXPECT_NE(log.Text().find("Cutsim 5 tiles dirty of 25."), std::string::npos);
}

TEST(CutsimOutput, FullResolutionMeshMergesFlatRuns)
{
    struct Case {
        double step;  // height difference across the middle of each row
        int surface;  // triangles of the surface
    } cases[] = {
        {0.004, 4},  // one run per row of quads: two triangles each
        {0.006, 12},  // two runs a row and the quad across the step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        CutSimulation sim;
        sim.Init(8, 3, 1.0, 0.0, -10.0, {0, 0});
        sim.SetTool(CutToolProfile::Flat(0.5, 1));
        for (int i = 4; i < 8; ++i)
            sim.Sweep({1.0 * i, 0, -c.step}, {1.0 * i, 2, -c.step}, -1);
        std::vector<tri> mesh;
        ASSERT_TRUE(sim.RenderFull(mesh, 0.0, true));
        EXPECT_EQ(static_cast<int>(mesh.size()) - CountWalls(mesh), c.surface);
        // Walls all round: 7 cells along x and 2 along y, twice, two triangles each.
        EXPECT_GE(CountWalls(mesh), 2 * (2 + 2));
        EXPECT_FALSE(sim.RenderFull(mesh, 0.0, false));
    }
}

TEST(CutsimOutput, FailuresReachTheCaller)
{
    // The raster: whichever allocation fails, the constructor throws it, or
    // (when only the look at free memory failed) builds the whole raster.
    ResetAllocationCount();
    { CCutsimOutput counting({0, 0, -1}, {10, 10, 0}, 1); }
    const long allocations = AllocationCount();
    ASSERT_GT(allocations, 0);
    int reported = 0;
    for (long fail = 0; fail < allocations; ++fail) {
        try {
            std::unique_ptr<CCutsimOutput> out;
            {
                FailingAllocation failing(fail);
                out = std::make_unique<CCutsimOutput>(Point(0, 0, -1), Point(10, 10, 0), 1);
            }
            EXPECT_EQ(out->GetSimulation().GetWidth(), 512) << "allocation " << fail;
            EXPECT_EQ(out->GetSimulation().GetGrid()->HeightAt(511, 511), 0.0);
        } catch (const std::bad_alloc&) {
            ++reported;
        }
    }
    EXPECT_GE(reported, 3);  // the heights, the states and the tile flags at least

    // The mesh: a failure is a false result and no triangles.
    LogCapture log;
    CCutsimOutput out({0, 0, -1}, {10, 10, 0}, 1);
    std::vector<tri> mesh;
    {
        FailingAllocation failing(100);
        EXPECT_FALSE(out.GetMesh(mesh));
    }
    EXPECT_TRUE(mesh.empty());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(out.GetMesh(mesh));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mesh.size(), 33792u);
}
