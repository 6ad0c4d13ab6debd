// The reference cutting simulation checked on itself: a path known to be
// right, the same path moved down, feeds and rapids through a wall, and its
// swept envelopes against dense stamping of the cutter.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "camlib/ProjectedPoint.h"
#include "mesh_test_support.h"
#include "safety_kit.h"

namespace {

using cltest::HeightGridSim;

bv::cl_cutter BallCutter(double d) { return bv::MakeCutterFromValues(d / 2, d / 2, 2 * d, 0, d / 2, 0); }
bv::cl_cutter FlatEnd(double d) { return bv::MakeCutterFromValues(d / 2, 0, 2 * d, 0, d / 2, 0); }
bv::cl_cutter BullNose(double d, double corner) { return bv::MakeCutterFromValues(d / 2, corner, 2 * d, 0, d / 2, 0); }

// Lines along x, `spacing` apart, each a drop-cutter raster of the model at
// `step`, lowered by `down`; the tool rapids between lines above the stock.
void DropRaster(HeightGridSim& sim, const cltest::KitFixture& f, const bv::cl_cutter& cutter, double spacing,
                double step, double down)
{
    const auto grid = cltest::MakeGrid(f.triangles, 2 * cutter.GetRadius());
    const double top = f.stock.max.z + 2;
    sim.SetRetractHeight(top);
    sim.Retract();
    for (double y = f.stock.min.y + spacing / 2; y < f.stock.max.y; y += spacing) {
        bool first = true;
        for (double x = f.stock.min.x; x <= f.stock.max.x + 1e-9; x += step) {
            ProjectedPoint p(Point(x, y, f.stock.min.z - 10));
            grid->DropCutter(p, cutter, 0);
            const Point at(x, y, p.p.z - down);
            if (first) {
                sim.RapidXY(at);
                sim.Plunge(at.z);
                first = false;
            }
            sim.Linear(at);
        }
        sim.Retract();
    }
}

TEST(ToolpathSim, AnExactDropCutterRasterDoesNotGougeAndLowerItDoes)
{
    const cltest::KitFixture f = cltest::SphereOnPlate();
    const double tolerance = 0.01, cell = 0.05;
    HeightGridSim exact(f.stock, cell, tolerance), low(f.stock, cell, tolerance);
    for (HeightGridSim* sim : {&exact, &low}) {
        sim->SetModel(f.triangles);
        sim->SetCutter(BallCutter(3.0));
    }
    DropRaster(exact, f, BallCutter(3.0), 1.0, 0.1, 0.0);
    DropRaster(low, f, BallCutter(3.0), 1.0, 0.1, 0.5);

    EXPECT_LE(exact.DeepestGouge().amount, tolerance);
    EXPECT_TRUE(exact.RapidCuts().empty());
    EXPECT_TRUE(exact.Problems().empty());
    const cltest::SimFinding gouge = low.DeepestGouge();
    EXPECT_NEAR(gouge.amount, 0.5, cell) << gouge.at.x << " " << gouge.at.y;

    // On the plate, between lines 1 apart, a 3 mm ball leaves its scallop of
    // 1.5 - sqrt(1.5^2 - 0.5^2); the lowered raster leaves nothing above the model.
    const BoundingBox plate(Point(23, -29, 0), Point(29, 29, 0));
    EXPECT_NEAR(exact.HighestLeft(0.0, plate).amount, 1.5 - std::sqrt(2.0), 0.01);
    EXPECT_EQ(low.HighestLeft(0.0, plate).amount, 0.0);
    // A stock to leave above the scallop counts the scallop as left on purpose.
    EXPECT_EQ(exact.HighestLeft(0.1, plate).amount, 0.0);
}

// On the 45 degree facets of the groove, a ball 0.03 too deep along the
// normal (0.042 vertically), three times the tolerance, is caught.
TEST(ToolpathSim, AGougeAlongTheNormalOfASlopeIsCaught)
{
    const cltest::KitFixture f = cltest::VGroove();
    const double tolerance = 0.01;
    HeightGridSim exact(f.stock, 0.05, tolerance), deep(f.stock, 0.05, tolerance);
    for (HeightGridSim* sim : {&exact, &deep}) {
        sim->SetModel(f.triangles);
        sim->SetCutter(BallCutter(3.0));
    }
    DropRaster(exact, f, BallCutter(3.0), 2.0, 0.1, 0.0);
    DropRaster(deep, f, BallCutter(3.0), 2.0, 0.1, 0.03 * std::sqrt(2.0));
    EXPECT_LE(exact.DeepestGouge().amount, tolerance);
    EXPECT_GT(deep.DeepestGouge().amount, tolerance);
}

// The block's model, the cutter, and the tool at 25 over the floor at (at, at).
void StartOverTheFloor(HeightGridSim& sim, const cltest::KitFixture& block, const bv::cl_cutter& cutter, double at)
{
    sim.SetModel(block.triangles);
    sim.SetCutter(cutter);
    sim.SetRetractHeight(25);
    sim.Retract();
    sim.RapidXY({at, at, 25});
}

struct WallCase {
    const char* name;
    std::function<void(HeightGridSim&)> moves;
    double minGouge, maxGouge;
};

// The block's wall at y = 0 rises from the floor at 0 to 15; a fine raster
// near its corner, so that a step of less than the tolerance reaches a cell.
TEST(ToolpathSim, FeedsAtAWallGougeOnlyWhenTheyStepIntoItBeyondTheTolerance)
{
    const cltest::KitFixture f = cltest::BlockInStock();
    const BoundingBox corner(Point(-3, -3, 0), Point(5, 3, 20));
    const double tolerance = 0.01;
    const WallCase cases[] = {
        {"through the block", [](HeightGridSim& s) { s.Plunge(1); s.Linear({-2.5, 2, 1}); s.Linear({4, 2, 1}); }, 13.9, 14.1},
        {"along the wall, 0.008 into it",
         [](HeightGridSim& s) { s.Plunge(1); s.Linear({1, -1 + 0.008, 1}); s.Linear({4, -1 + 0.008, 1}); }, 0.0, tolerance},
        {"along the wall, 0.03 into it",
         [](HeightGridSim& s) { s.Plunge(1); s.Linear({1, -1 + 0.03, 1}); s.Linear({4, -1 + 0.03, 1}); }, 13.9, 14.1},
        {"on the floor beside the block", [](HeightGridSim& s) { s.Plunge(0); s.Linear({4, -2.5, 0}); }, 0.0,
         0.0},
        {"over the top, 0.005 too low",
         [](HeightGridSim& s) { s.Plunge(14.995); s.Linear({2, 2, 14.995}); s.Linear({4, 2.5, 14.995}); }, 0.004, tolerance},
    };
    for (const WallCase& c : cases) {
        HeightGridSim sim(corner, 0.005, tolerance);
        StartOverTheFloor(sim, f, FlatEnd(2.0), -2.5);
        c.moves(sim);
        const cltest::SimFinding g = sim.DeepestGouge();
        EXPECT_GE(g.amount, c.minGouge) << c.name;
        EXPECT_LE(g.amount, c.maxGouge) << c.name << " at " << g.at.x << " " << g.at.y;
    }
}

struct RapidCase {
    const char* name;
    std::function<void(HeightGridSim&)> moves;
    const char* reported;  // null: none
};

TEST(ToolpathSim, RapidsThatRemoveMaterialAreReportedWithTheirMove)
{
    const cltest::KitFixture f = cltest::BlockInStock();  // stock top 20, block top 15
    const RapidCase cases[] = {
        {"rapid below the stock top through the block", [](HeightGridSim& s) { s.Rapid({45, 15, 10}); }, "Rapid"},
        {"rapid above the stock", [](HeightGridSim& s) { s.Rapid({45, 15, 20.5}); }, nullptr},
        {"XY rapid at a cutting height", [](HeightGridSim& s) { s.RapidZ(18); s.RapidXY({45, 15, 30}); }, "RapidZ"},
        {"XY rapid at the height of a finished cut",
         [](HeightGridSim& s) {
             s.Plunge(18);
             s.Linear({45, -8, 18});
             s.Linear({-8, -8, 18});
             s.RapidXY({45, -8, 0});
         },
         nullptr},
        {"retract out of a cut", [](HeightGridSim& s) { s.Plunge(5); s.Retract(); }, nullptr},
        {"Z rapid into the stock", [](HeightGridSim& s) { s.RapidZ(19); }, "RapidZ"},
    };
    for (const RapidCase& c : cases) {
        HeightGridSim sim(f.stock, 0.05, 0.01);
        StartOverTheFloor(sim, f, FlatEnd(6.0), -8);
        c.moves(sim);
        if (!c.reported) {
            EXPECT_TRUE(sim.RapidCuts().empty()) << c.name << ": " << sim.RapidCuts().front().move;
        } else {
            ASSERT_FALSE(sim.RapidCuts().empty()) << c.name;
            EXPECT_EQ(sim.RapidCuts().front().move, c.reported) << c.name;
            EXPECT_GT(sim.RapidCuts().front().amount, 0.9) << c.name;
        }
    }
}

// Dense stamping of the exact profile along a move: every stamp lies on the
// true envelope, so the simulation may be lower (its cutter is a hair fatter)
// but never higher than the stamps.
TEST(ToolpathSim, SweptEnvelopesMatchDenseStampingOfTheProfile)
{
    struct Case {
        const char* name;
        bv::cl_cutter cutter;
        std::vector<Point> path;
    };
    // A bend of short moves, rising then falling, as a finishing path makes them.
    std::vector<Point> bend;
    for (int k = 0; k <= 20; ++k)
        bend.emplace_back(2 + 0.3 * k, 3 + 0.02 * k * k, 5 + std::sin(k / 3.0));
    const Case cases[] = {
        {"ball, level", BallCutter(3.0), {{2, 3, 5}, {8, 6, 5}}},
        {"ball, rising", BallCutter(3.0), {{2, 3, 4}, {8, 6, 7}}},
        {"ball, steep descent", BallCutter(3.0), {{5, 2, 8}, {5.5, 8, 2}}},
        {"flat, rising", FlatEnd(4.0), {{2, 3, 4}, {8, 6, 6}}},
        {"flat, falling along y", FlatEnd(4.0), {{5, 8, 7}, {5, 2, 3}}},
        {"bull-nose, rising", BullNose(4.0, 1.0), {{2, 3, 4}, {8, 7, 7}}},
        {"bull-nose, falling", BullNose(4.0, 0.5), {{8, 7, 7}, {3, 2, 5}}},
        {"ball, plunge", BallCutter(3.0), {{5, 5, 9}, {5, 5, 3}}},
        {"ball, a bend of short moves", BallCutter(3.0), bend},
        {"flat, a bend of short moves", FlatEnd(3.0), bend},
        {"bull-nose, a bend of short moves", BullNose(3.0, 0.75), bend},
    };
    const BoundingBox stock(Point(0, 0, 0), Point(10, 10, 10));
    for (const Case& c : cases) {
        HeightGridSim sim(stock, 0.05, 0.01);
        sim.SetCutter(c.cutter);
        sim.Rapid(c.path.front());
        for (size_t m = 1; m < c.path.size(); ++m)
            sim.Linear(c.path[m]);
        std::vector<double> stamped(static_cast<size_t>(sim.Columns()) * sim.Rows(), 10.0);
        for (size_t m = 0; m + 1 < c.path.size(); ++m) {
        const int n = static_cast<int>(std::ceil((c.path[m + 1] - c.path[m]).Length() / 0.002));
        for (int k = 0; k <= n; ++k) {
            const Point p = c.path[m] + (c.path[m + 1] - c.path[m]) * (static_cast<double>(k) / n);
            const double r = c.cutter.GetRadius();
            const int i0 = std::max(0, static_cast<int>((p.x - r) / 0.05) - 1);
            const int i1 = std::min(sim.Columns() - 1, static_cast<int>((p.x + r) / 0.05) + 1);
            const int j0 = std::max(0, static_cast<int>((p.y - r) / 0.05) - 1);
            const int j1 = std::min(sim.Rows() - 1, static_cast<int>((p.y + r) / 0.05) + 1);
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    const Point q = sim.CellCentre(i, j);
                    double z;
                    if (cltest::ProfileHeight(c.cutter, std::hypot(q.x - p.x, q.y - p.y), z)) {
                        double& h = stamped[static_cast<size_t>(j) * sim.Columns() + i];
                        h = std::min(h, p.z + z);
                    }
                }
            }
        }
        }
        double above = 0.0, below = 0.0;
        for (int j = 0; j < sim.Rows(); ++j) {
            for (int i = 0; i < sim.Columns(); ++i) {
                const double d = sim.StockHeight(i, j) - stamped[static_cast<size_t>(j) * sim.Columns() + i];
                above = std::max(above, d);
                below = std::max(below, -d);
            }
        }
        // The stamps are at most 0.002 apart along a move.
        EXPECT_LE(above, 1e-4) << c.name;
        EXPECT_LE(below, 3e-3) << c.name;
    }
}

TEST(ToolpathSim, ArcsCutOnTheSideTheirDirectionSays)
{
    const BoundingBox stock(Point(-10, -10, 0), Point(10, 10, 5));
    for (bool ccw : {true, false}) {
        HeightGridSim sim(stock, 0.05, 0.01);
        sim.SetCutter(FlatEnd(1.0));
        sim.Rapid({6, 0, 4});
        sim.ArcXY({0, 0, 4}, {6, 0, 4}, {-6, 0, 4}, ccw);
        const auto at = [&](double x, double y) {
            return sim.StockHeight(static_cast<int>((x + 10) / 0.05), static_cast<int>((y + 10) / 0.05));
        };
        EXPECT_EQ(at(0, ccw ? 6 : -6), 4.0) << ccw;
        EXPECT_EQ(at(0, ccw ? -6 : 6), 5.0) << ccw;
        EXPECT_EQ(at(6 * std::cos(1.0), 6 * std::sin(ccw ? 1.0 : -1.0)), 4.0) << ccw;
        EXPECT_EQ(at(0, 0), 5.0);
    }
    // The same start and end direction is a full turn, as a controller reads it.
    HeightGridSim full(stock, 0.05, 0.01);
    full.SetCutter(FlatEnd(1.0));
    full.Rapid({6, 0, 4});
    full.ArcXY({0, 0, 4}, {6, 0, 4}, {6, 0, 4}, false);
    EXPECT_EQ(full.StockHeight(200, 80), 4.0);
    EXPECT_EQ(full.StockHeight(200, 320), 4.0);
}

TEST(ToolpathSim, MovesBeforeATool_OrAHeightAreReported)
{
    HeightGridSim sim(BoundingBox(Point(0, 0, 0), Point(10, 10, 5)), 0.1, 0.01);
    sim.Rapid({1, 1, 6});
    EXPECT_EQ(sim.Problems().size(), 1u);
    HeightGridSim noHeight(BoundingBox(Point(0, 0, 0), Point(10, 10, 5)), 0.1, 0.01);
    noHeight.SetCutter(BallCutter(2.0));
    noHeight.RapidXY({1, 1, 6});
    EXPECT_EQ(noHeight.Problems().size(), 1u);
}

} // namespace
