// Z-level roughing leaves its stock to leave on the part everywhere, within
// the tolerance: beside walls drafted a fraction of a degree and turned off
// the axes, around islands, in grooves and over curved ground, for flat,
// bull-nose and ball cutters, measured with the safety kit's exact check.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

#include "camlib/bvOpRough.h"
#include "exact_check.h"
#include "gouge_jobs.h"
#include "safety_kit.h"

namespace {

constexpr double kTolerance = 0.05;

// The closest approach of the roughing cutter to the model, against the least
// the stock to leave and the tolerance allow, and its rapids clear of the stock.
::testing::AssertionResult KeepsItsStock(const cltest::KitFixture& fixture, cltest::JobCutter cutter,
                                         double allowance, bool conformal)
{
    const auto tool = cltest::JobTool(cutter, 6.0);
    auto op = std::dynamic_pointer_cast<bvOpRough>(cltest::MakeJob(cltest::JobKind::kRough, tool, kTolerance, 2.0));
    op->SetStockToLeave(Dimension::FromMM(allowance));
    op->SetConformal(conformal);
    const auto setup = cltest::MakeKitSetup(fixture, {op});
    const auto target = fixture.Geometry();
    std::wstring error;
    testing::internal::CaptureStdout();
    const bool calculated = cltest::CalculateQuietly(setup, target, error);
    testing::internal::GetCapturedStdout();
    const std::string name = fmt::format("{}, {} cutter, stock to leave {}{}", fixture.name,
                                         cltest::JobCutterName(cutter), allowance, conformal ? "" : ", flat levels");
    if (!calculated || op->GetMoves().empty())
        return ::testing::AssertionFailure() << name << ": no toolpath";
    cltest::ExactCheck check(cltest::TrianglesOf(*target), kTolerance, allowance);
    cltest::WriteKitToolpaths(setup, &check);
    if (!check.Within())
        return ::testing::AssertionFailure() << name << ": " << check.Describe();
    // The stock to leave is uncut stock, where only the simulation sees a rapid.
    if (const ::testing::AssertionResult rapids = cltest::RapidsMissTheStock(setup, kTolerance); !rapids)
        return ::testing::AssertionFailure() << name << ": " << rapids.message();
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RoughAllowance, EveryCutterKeepsItsStockToLeaveOnEveryFixture)
{
    using Make = cltest::KitFixture (*)();
    const Make fixtures[] = {&cltest::DraftedBlock, &cltest::PocketWithIsland, &cltest::VGroove,
                             &cltest::SphereOnPlate, &cltest::Terrain};
    for (const Make make : fixtures) {
        const cltest::KitFixture fixture = make();
        for (const auto cutter : {cltest::JobCutter::kFlat, cltest::JobCutter::kBullNose, cltest::JobCutter::kBall})
            for (const double allowance : {0.0, 0.1, 1.27})
                EXPECT_TRUE(KeepsItsStock(fixture, cutter, allowance, true));
    }
}

TEST(RoughAllowance, LevelsWithoutConformalPassesKeepItToo)
{
    // The outline of a level's free area is the same whether the passes follow
    // the part within the level or not; the walls that lean and turn off the
    // axes are where it strays.
    const cltest::KitFixture fixture = cltest::DraftedBlock();
    for (const auto cutter : {cltest::JobCutter::kFlat, cltest::JobCutter::kBullNose, cltest::JobCutter::kBall})
        for (const double allowance : {0.1, 1.27})
            EXPECT_TRUE(KeepsItsStock(fixture, cutter, allowance, false));
}
