/*
 * Exercises the height-field simulation of stock removal: fitting the raster, sweeping a tool over
 * it, recording tags and removed volumes, rendering and memory use. A simulation needs a raster
 * and then a tool before it cuts, and a new Init needs the tool set again. A sweep or a single cut
 * reports whether it changed anything; the tests then read cell heights, tags and volumes back to
 * confirm it. The last test makes the allocations fail one after another to check the state left
 * behind.
 */
#include <gtest/gtest.h>

#include <new>

#include "cut_sim_support.h"
#include "failing_allocation.h"
#include "../../bv/tests/log_capture.h"

TEST(CutSimulation, RasterFitsTheStock)
{
    // The expected cell is the longer side divided by n: 300 / 4096 = 0.0732421875. In the 10 by
    // 10 case, three halvings take 4096 down to 512.
    struct Case {
        double dx, dy;
        int unit;
        int n;
        double cell;
    } cases[] = {
        {300, 200, 1, 4096, 0.0732421875},
        {200, 150, 1, 2048, 0.09765625},
        {100, 100, 1, 1024, 0.09765625},
        {10, 10, 1, 512, 0.01953125},  // three halvings and no more
        {4, 4, 0, 2048, 0.001953125},  // inches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        double cell = 0;
        EXPECT_EQ(FitCutSimRaster(c.dx, c.dy, c.unit, cell), c.n);
        EXPECT_DOUBLE_EQ(cell, c.cell);
    }
}

TEST(CutSimulation, NothingIsCutBeforeATool)
{
    CutSimulation sim = MakeSimulation(64, 1.0);
    EXPECT_FALSE(sim.Sweep({0, 0, -5}, {60, 60, -5}, -1));
    EXPECT_FALSE(sim.CutAt({10, 10, -5}, -1));
    EXPECT_EQ(sim.GetLast().x, 0.0);
    double lowest = 0;
    // The search starts at 0, so any cell that was cut would pull the result below it.
    sim.ForEachCell([&](int, int, double h) { lowest = std::min(lowest, h); });
    EXPECT_EQ(lowest, 0.0);

    // A new raster needs a new tool.
    sim.SetTool(CutToolProfile::Flat(2, 10));
    sim.Init(64, 64, 1.0, 0, -10, {0, 0});
    EXPECT_FALSE(sim.Sweep({0, 0, -5}, {60, 60, -5}, -1));
}

TEST(CutSimulation, RenderOnlyWhenSomethingChangedOrForced)
{
    CutSimulation sim = MakeSimulation(32, 1.0);
    // The three triangles already in the second vector show that a skipped render leaves it
    // untouched and a forced one appends to it.
    std::vector<tri> first, again(3);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sim.Render(first, false));  // a new simulation counts as changed
    EXPECT_FALSE(sim.Render(again, false));
    EXPECT_EQ(again.size(), 3u);
    EXPECT_TRUE(sim.Render(again, true));
    EXPECT_EQ(again.size(), 3 + first.size());
    sim.SetTool(CutToolProfile::Ball(2, 10));
    EXPECT_TRUE(sim.Sweep({5, 5, -1}, {20, 5, -1}, -1));
    std::vector<tri> cut;
    EXPECT_TRUE(sim.Render(cut, false));
    testing::internal::GetCapturedStdout();
}

TEST(CutSimulation, TagsRecordTheCellStateAndTheRemovedVolume)
{
    // Flat R 2 along y = 10 at depth 1: cells with centres within 2 of the line.
    const auto slot = [](CutSimulation& sim, int tag) {
        sim.SetTool(CutToolProfile::Flat(2, 10));
        return sim.Sweep({4, 10, -1}, {20, 10, -1}, tag);
    };
    int lowered = 0;
    {
        // A tag of -1 still cuts, but the cells stay untagged and no volume is credited.
        CutSimulation sim = MakeSimulation(32, 1.0);
        ASSERT_TRUE(slot(sim, -1));
        sim.ForEachCellTagged([&](unsigned, unsigned, double h, int tag) {
            lowered += h == -1.0;
            EXPECT_EQ(tag, -1);
        });
        for (const double v : sim.GetRemovedVolumes())
            EXPECT_EQ(v, 0.0);
    }
    // 17 columns of 5 rows between the ends, and 4 cells at each end beyond them.
    EXPECT_EQ(lowered, 17 * 5 + 2 * 4);
    // Tags 0 to 253 have a volume slot. 254 is the first without one: the cells are lowered all
    // the same, but carry no tag.
    for (const int tag : {0, 7, 253, 254}) {
        SCOPED_TRACE(tag);
        CutSimulation sim = MakeSimulation(32, 0.5);
        ASSERT_TRUE(slot(sim, tag));
        int tagged = 0;
        sim.ForEachCellTagged([&](unsigned, unsigned, double h, int t) {
            EXPECT_EQ(t, h == -1.0 && tag <= 253 ? tag : -1);
            tagged += t == tag;
        });
        const std::vector<double> volumes = sim.GetRemovedVolumes();
        ASSERT_EQ(volumes.size(), 254u);
        // Each tagged cell loses a depth of 1 over an area of 0.5 * 0.5 = 0.25; every other slot
        // must stay at zero.
        for (int k = 0; k < 254; ++k)
            EXPECT_DOUBLE_EQ(volumes[k], k == tag ? tagged * 1.0 * 0.25 : 0.0);
    }
}

TEST(CutSimulation, RemovedVolumeKeepsSmallCutsOfManyCells)
{
    // A million cuts of a thousandth each: a single-precision sum loses most of them.
    CutSimulation sim = MakeSimulation(1024, 1.0, 10.0, 0.0);
    // The radius of 2000 covers the whole raster, so one cut lowers all 1024 * 1024 cells.
    sim.SetTool(CutToolProfile::Flat(2000, 10));
    ASSERT_TRUE(sim.CutAt({512, 512, 9.999}, 3));
    // The cut height is rounded to single precision. That shifts a depth of 0.001 by far more than
    // the 1e-9 allowed below, so the expected depth must be rounded the same way.
    const double depth = 10.0 - static_cast<double>(9.999f);
    EXPECT_NEAR(sim.GetRemovedVolumes()[3], depth * 1024 * 1024, 1e-9 * depth * 1024 * 1024);
}

TEST(CutSimulation, ShapesBesideTheRasterChangeNothing)
{
    CutSimulation sim = MakeSimulation(16, 1.0);
    sim.SetTool(CutToolProfile::Ball(1, 5));
    EXPECT_FALSE(sim.Sweep({-10, -10, -3}, {-10, 30, -3}, 0));
    EXPECT_FALSE(sim.Sweep({40, 2, -3}, {60, 2, -3}, 0));
    EXPECT_FALSE(sim.CutAt({5, 30, -3}, 0));
    sim.ForEachCell([](int, int, double h) { EXPECT_EQ(h, 0.0); });
}

TEST(CutSimulation, MemoryOfTheRaster)
{
    CutSimulation none;
    EXPECT_EQ(none.MemoryMB(), 0.0);
    CutSimulation sim = MakeSimulation(512, 1.0);
    // Five bytes for each of the 512 * 512 cells, which is 1.25 MB.
    EXPECT_DOUBLE_EQ(sim.MemoryMB(), 512.0 * 5 * 512 / 1048576);
}

TEST(CutSimulation, FailingRasterAllocationReachesTheCaller)
{
    ResetAllocationCount();
    // A run without failures counts the allocations; the loop below then fails each index in turn.
    MakeSimulation(300, 1.0);
    const long allocations = AllocationCount();
    ASSERT_GT(allocations, 0);
    for (long fail = 0; fail < allocations; ++fail) {
        // Built before the failure is armed, so that only Init can meet it and there is an old
        // raster to lose.
        CutSimulation sim = MakeSimulation(8, 1.0);
        bool reported = false;
        try {
            FailingAllocation failing(fail);
            sim.Init(300, 300, 1.0, 0, -1, {0, 0});
        } catch (const std::bad_alloc&) {
            // Not every index need end here: Init may make fewer allocations than the counted run,
            // and then it simply succeeds.
            reported = true;
        }
        // The old raster is gone either way, and a failed one is not half there.
        if (reported) {
            EXPECT_EQ(sim.GetWidth(), 0);
            EXPECT_EQ(sim.MemoryMB(), 0.0);
        }
    }
}
