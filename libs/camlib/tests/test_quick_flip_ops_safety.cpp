// The top setup of a quick-flip job as the set-up leaves it for a 100 x 60 x
// 20 part in a 110 x 70 x 30 block: stock -5..105 x -5..65 x -2..28, program
// zero at the top's centre, depth 28, job margin 5 without the whole stock,
// facing 2 deep and reference edges 2 in and 8 deep, each with its default
// tool. Both passes leave the part whole, cut no material at rapid, and make a
// program the interpreter accepts; the faced top and the new sides come where
// the bottom setup expects its stock (-3..103 x -3..63, top at 26).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "camlib/bvOpFace.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "safety_kit.h"

namespace {

cltest::KitFixture QuickFlipBlock()
{
    cltest::KitFixture f{"part in a quick-flip block", {}, BoundingBox(Point(-5, -5, -2), Point(105, 65, 28))};
    auto quad = [&](Point a, Point b, Point c, Point d) {
        f.triangles.push_back({a, b, c});
        f.triangles.push_back({a, c, d});
    };
    quad({0, 0, 20}, {100, 0, 20}, {100, 60, 20}, {0, 60, 20});
    quad({0, 0, 0}, {100, 0, 0}, {100, 0, 20}, {0, 0, 20});
    quad({100, 0, 0}, {100, 60, 0}, {100, 60, 20}, {100, 0, 20});
    quad({100, 60, 0}, {0, 60, 0}, {0, 60, 20}, {100, 60, 20});
    quad({0, 60, 0}, {0, 0, 0}, {0, 0, 20}, {0, 60, 20});
    return f;
}

TEST(QuickFlipOperations, FacingAndReferenceEdgesLeaveThePartWholeAndTheBottomStockSquare)
{
    const cltest::KitFixture fixture = QuickFlipBlock();
    auto face = std::make_shared<bvOpFace>();
    face->SetMaxDepth(2);
    auto edge = std::make_shared<bvOpStockEdgePrep>();
    edge->SetMaxDepth(8);
    edge->SetMargins(2, 2);
    auto setup = cltest::MakeKitSetup(fixture, {face, edge});
    setup->SetMaxDepth(28);
    setup->SetMachineEntireStock(false);
    setup->SetMachineMargin(5.0);
    const cltest::SafetyRun run = cltest::CheckSetup(fixture, setup, 0.25);
    ASSERT_TRUE(run.calculated) << run.Describe();
    EXPECT_TRUE(cltest::IsSafe(run)) << run.Describe();

    // The faced top at 26 inside the bottom stock's rectangle, the edge cut 8
    // deep just outside it. (Program zero stays at the origin here: the kit's
    // simulation grid is laid out in the stock's world box.)
    const cltest::HeightGridSim& sim = *run.sim;
    const Point first = sim.CellCentre(0, 0);
    auto heightAt = [&](double worldX, double worldY) {
        const int i = static_cast<int>(std::lround((worldX - first.x) / sim.Cell()));
        const int j = static_cast<int>(std::lround((worldY - first.y) / sim.Cell()));
        EXPECT_TRUE(i >= 0 && i < sim.Columns() && j >= 0 && j < sim.Rows()) << worldX << ", " << worldY;
        return sim.StockHeight(std::clamp(i, 0, sim.Columns() - 1), std::clamp(j, 0, sim.Rows() - 1));
    };
    EXPECT_NEAR(heightAt(-2, 30), 26.0, 0.05);
    EXPECT_NEAR(heightAt(102, 30), 26.0, 0.05);
    EXPECT_NEAR(heightAt(50, -2), 26.0, 0.05);
    EXPECT_NEAR(heightAt(50, 62), 26.0, 0.05);
    EXPECT_LE(heightAt(-4, 30), 20.0 + 0.05);
    EXPECT_LE(heightAt(104, 30), 20.0 + 0.05);
    EXPECT_LE(heightAt(50, -4), 20.0 + 0.05);
    EXPECT_LE(heightAt(50, 64), 20.0 + 0.05);
}

}  // namespace
