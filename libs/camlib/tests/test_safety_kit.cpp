// The kit's fixtures and its one call for operation tests, driven by a test
// operation that makes a drop-cutter raster: right, too low, and with a rapid
// at the cutting height.

#include <gtest/gtest.h>

#include "bv/dimension.h"
#include "camlib/Moves.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_geometry.h"
#include "safety_kit.h"
#include "test_ops.h"

namespace {

TEST(SafetyKit, FixturesHaveTheirSizesAndLieInTheirStock)
{
    struct Probe {
        cltest::KitFixture fixture;
        double x, y, height;
    };
    // Points at cell centres, where the model is sampled.
    const Probe probes[] = {
        {cltest::SphereOnPlate(), 0.05, 0.05, 20.0},  {cltest::SphereOnPlate(), 25, 25, 0.0},
        {cltest::BlockInStock(), 20, 15, 15.0},       {cltest::BlockInStock(), -5, 35, 0.0},
        {cltest::PocketWithIsland(), 5, 5, 20.0},     {cltest::PocketWithIsland(), 15, 20, 12.0},
        {cltest::PocketWithIsland(), 30, 30, 17.0},   {cltest::PocketWithIsland(), 49, 44, 12.0},
        {cltest::VGroove(), 10.05, 10.05, 9.95},      {cltest::VGroove(), 30.55, 20.05, 10.55},
    };
    // Samples each fixture on a grid of 0.1 cells, turning a position into a cell index by its
    // distance from the stock's corner. The expected groove heights follow |x - 20|: 20 - 10.05 =
    // 9.95 on one wall and 30.55 - 20 = 10.55 on the other.
    for (const Probe& p : probes) {
        cltest::HeightGridSim sim(p.fixture.stock, 0.1, 0.01);
        sim.SetModel(p.fixture.triangles);
        const int i = static_cast<int>((p.x - p.fixture.stock.min.x) / 0.1);
        const int j = static_cast<int>((p.y - p.fixture.stock.min.y) / 0.1);
        EXPECT_NEAR(sim.ModelHeight(i, j), p.height, 0.01) << p.fixture.name << " " << p.x << " " << p.y;
    }
    for (const cltest::KitFixture& f : {cltest::SphereOnPlate(), cltest::BlockInStock(), cltest::PocketWithIsland(),
                                        cltest::Terrain(), cltest::VGroove()}) {
        const BoundingBox box = f.Geometry()->GetBoundingBox(false);
        // The 1e-9 lets a model touch the sides or bottom of its stock despite rounding.
        EXPECT_GE(box.min.x, f.stock.min.x - 1e-9) << f.name;
        EXPECT_GE(box.min.y, f.stock.min.y - 1e-9) << f.name;
        EXPECT_GE(box.min.z, f.stock.min.z - 1e-9) << f.name;
        EXPECT_LE(box.max.x, f.stock.max.x + 1e-9) << f.name;
        EXPECT_LE(box.max.y, f.stock.max.y + 1e-9) << f.name;
        // The top is compared strictly and without slack: the stock must stand above the model, so
        // there is material over its highest point.
        EXPECT_LT(box.max.z, f.stock.max.z) << f.name;
    }
    const BoundingBox terrain = cltest::Terrain().Geometry()->GetBoundingBox(false);
    EXPECT_GE(terrain.min.z, 2.0);
    EXPECT_LE(terrain.max.z, 8.0);
}

// Lines along x, 2 apart, of points dropped on the model every 0.05 (close
// enough that over the sphere's steep facets the chords stay within 0.01 of
// the cutter's surface), lowered by `down`; between lines the tool retracts,
// or with `lowRapid` rapids across at the cutting height.
TestOp3D::Generator Raster(double down, bool lowRapid = false)
{
    // The lambda copies down and lowRapid because the operation calls it after Raster has
    // returned.
    return [=](TestOp3D& op, const BoundingBox& box, const MachineRegion::Polylines&, const Point&,
               bv::progress&) {
        // The cutter comes from the operation's own tool, so the corner radius BallRaster sets
        // decides how the points drop.
        const bv::cl_cutter cutter = op.tool->MakeCutter(Dimension::kMM, 0.0);
        // Midway between two lines the ball's centre is 1 away sideways, so a ball of radius 3
        // leaves a scallop of 3 - sqrt(9 - 1), about 0.17, on flat ground.
        for (double y = box.min.y + 1; y < box.max.y; y += 2) {
            auto line = std::make_shared<CMultiLinearMove>(Pointf());
            // Emptying the list makes sure it holds just the points dropped below, so front() is
            // the true start of the cut for the rapid and the plunge.
            line->points.clear();
            // Adding 0.05 many times gathers rounding error; the 1e-9 keeps the last point at the
            // box's edge from being lost to it.
            for (double x = box.min.x; x <= box.max.x + 1e-9; x += 0.05) {
                ProjectedPoint p(Point(x, y, box.min.z));
                op.lastModel->DropCutter(p, cutter, 0);
                line->Add(Pointf(Point(x, y, p.p.z - down)));
            }
            // The order matters: move across to the start of the line, go down to its height, then
            // cut. The rapid keeps the height the tool already has.
            op.moves.push_back(std::make_shared<CXYRapidMove>(line->points.front()));
            op.moves.push_back(std::make_shared<CPlungeMove>(line->points.front().z));
            op.moves.push_back(line);
            // Without this retract the next line's rapid crosses at the height where this line
            // ended, which is the fault the lowRapid raster is meant to show.
            if (!lowRapid)
                op.moves.push_back(std::make_shared<CRetractMove>());
        }
        // With lowRapid this is the one retract of the whole path, so the tool still ends clear of
        // the part.
        op.moves.push_back(std::make_shared<CRetractMove>());
        return true;
    };
}

// Gives the operation a ball tool and the caller's generator, so the tests differ only in the
// moves they make.
std::shared_ptr<TestOp3D> BallRaster(TestOp3D::Generator generator)
{
    auto op = std::make_shared<TestOp3D>();
    op->tool->SetCornerRadius(3.0);  // a 6 mm ball
    op->generator = std::move(generator);
    return op;
}

TEST(SafetyKit, ARightRasterPassesEveryCheck)
{
    const cltest::KitFixture f = cltest::SphereOnPlate();
    const cltest::SafetyRun run = cltest::CheckSetup(f, cltest::MakeKitSetup(f, {BallRaster(Raster(0.0))}));
    EXPECT_TRUE(cltest::IsSafe(run));
    EXPECT_DOUBLE_EQ(run.tolerance, 0.01);
    EXPECT_NE(run.program.find("T1 M6"), std::string::npos);
    // The raster left material only in its scallops: 3 - sqrt(9 - 1) on the plate.
    EXPECT_NEAR(run.sim->HighestLeft(0.0, BoundingBox(Point(25, -29, 0), Point(29, 29, 0))).amount,
                3.0 - std::sqrt(8.0), 0.01);
}

// Each fault is put in alone: first a raster 0.3 too low that retracts between lines, then one at
// the right height that does not retract. Each must fail with a message naming its own fault.
TEST(SafetyKit, AGougeAndARapidThroughMaterialAreCaughtAndDescribed)
{
    const cltest::KitFixture f = cltest::SphereOnPlate();
    const cltest::SafetyRun low = cltest::CheckSetup(f, cltest::MakeKitSetup(f, {BallRaster(Raster(0.3))}));
    EXPECT_NEAR(low.gouge.amount, 0.3, 0.05);
    // A gouge is still a valid program, so the interpreter accepts it and the failure below has to
    // come from the simulated cut.
    EXPECT_TRUE(low.interpreter.accepted) << low.interpreter.Describe();
    // The result is kept in a variable because the test expects it to be false and then reads its
    // message.
    const ::testing::AssertionResult lowSafe = cltest::IsSafe(low);
    EXPECT_FALSE(lowSafe);
    EXPECT_NE(std::string(lowSafe.message()).find("deepest gouge 0.3"), std::string::npos) << lowSafe.message();

    // The setup is kept because RapidsMissTheStock examines the same one after CheckSetup has
    // calculated it.
    const auto rapidSetup = cltest::MakeKitSetup(f, {BallRaster(Raster(0.0, true))});
    const cltest::SafetyRun rapid = cltest::CheckSetup(f, rapidSetup);
    // Stops the test when there are no rapid cuts, since front() is called on the list further
    // down.
    ASSERT_FALSE(rapid.sim->RapidCuts().empty());
    const ::testing::AssertionResult missed = cltest::RapidsMissTheStock(rapidSetup, rapid.tolerance);
    EXPECT_FALSE(missed);
    EXPECT_NE(std::string(missed.message()).find("RapidXY through material"), std::string::npos) << missed.message();
    EXPECT_EQ(rapid.sim->RapidCuts().front().move, "RapidXY");
    const ::testing::AssertionResult rapidSafe = cltest::IsSafe(rapid);
    EXPECT_FALSE(rapidSafe);
    EXPECT_NE(std::string(rapidSafe.message()).find("RapidXY through material"), std::string::npos)
        << rapidSafe.message();
}

// A cut along the plate 0.008 deep, within the tolerance, and a rapid back
// along it at that depth: the rapid removes nothing the cut left, so only the
// exact check sees it rub the part.
TEST(SafetyKit, ARapidWithinTheToleranceOfThePartIsNotSafe)
{
    const cltest::KitFixture f = cltest::SphereOnPlate();
    auto op = BallRaster([](TestOp3D& op, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                            bv::progress&) {
        auto line = std::make_shared<CMultiLinearMove>(Pointf());
        line->points.clear();
        // Eleven points from x = 24 to 29 at z = -0.008. The plate's top is at 0, so the cut goes
        // below it by less than the tolerance of 0.01.
        for (double x = 24; x <= 29 + 1e-9; x += 0.5)
            line->Add(Pointf(Point(x, 26, -0.008)));
        op.moves.push_back(std::make_shared<CXYRapidMove>(line->points.front()));
        op.moves.push_back(std::make_shared<CPlungeMove>(line->points.front().z));
        op.moves.push_back(line);
        // There is no retract before this rapid, so it runs back to x = 24 still at -0.008.
        op.moves.push_back(std::make_shared<CXYRapidMove>(line->points.front()));
        op.moves.push_back(std::make_shared<CRetractMove>());
        return true;
    });
    const auto setup = cltest::MakeKitSetup(f, {op});
    const cltest::SafetyRun run = cltest::CheckSetup(f, setup);
    // The grid simulation, the rapid check and the gouge limit must all pass here; that leaves the
    // exact check as the reason IsSafe fails below.
    EXPECT_TRUE(run.sim->RapidCuts().empty()) << run.Describe();
    EXPECT_TRUE(cltest::RapidsMissTheStock(setup, run.tolerance));
    EXPECT_LE(run.gouge.amount, run.tolerance) << run.Describe();
    // The exact result is dereferenced next, so the test stops if there is none.
    ASSERT_TRUE(run.exact);
    // The cut and the rapid share one path and depth, yet the worst bound must name the rapid.
    EXPECT_EQ(run.exact->WorstBound().move, "RapidXY") << run.Describe();
    const ::testing::AssertionResult safe = cltest::IsSafe(run);
    EXPECT_FALSE(safe);
    EXPECT_NE(std::string(safe.message()).find("RapidXY"), std::string::npos) << safe.message();
}

TEST(SafetyKit, AFailedCalculationIsNotSafe)
{
    const cltest::KitFixture f = cltest::VGroove();
    // The generator adds no moves and returns false, which must reach the run as calculated being
    // false and IsSafe as a failure with its own message, not as an empty toolpath that gouges
    // nothing.
    auto op = BallRaster([](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                            bv::progress&) { return false; });
    const cltest::SafetyRun run = cltest::CheckSetup(f, cltest::MakeKitSetup(f, {op}));
    EXPECT_FALSE(run.calculated);
    const ::testing::AssertionResult safe = cltest::IsSafe(run);
    EXPECT_FALSE(safe);
    EXPECT_NE(std::string(safe.message()).find("Toolpath calculation failed"), std::string::npos) << safe.message();
}

} // namespace
