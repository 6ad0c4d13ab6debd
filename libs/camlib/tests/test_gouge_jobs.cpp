// Finishing and roughing without stock to leave, on fixtures with steep and
// vertical walls, cliffs and islands, with ball, flat and bull-nose cutters:
// the exact check finds no reach into the model beyond the tolerance.
#include <gtest/gtest.h>

#include <span>

#include "exact_check.h"
#include "gouge_jobs.h"
#include "safety_kit.h"

namespace {

using Make = cltest::KitFixture (*)();

const std::pair<const char*, Make> kFixtures[] = {
    {"drafted block", &cltest::DraftedBlock}, {"cliff terrain", &cltest::CliffTerrain},
    {"pocket with island", &cltest::PocketWithIsland}, {"dome on plate", &cltest::SphereOnPlate},
    {"V-groove", &cltest::VGroove}, {"wavy surface", &cltest::Terrain},
    // Seeds 3 and 7 raise lone peaks barely above a roughing level: the free
    // area's outline must bend far around them between the net's fibres.
    {"jagged terrain, seed 8", [] { return cltest::JaggedTerrain(8); }},
    {"jagged terrain, seed 3", [] { return cltest::JaggedTerrain(3); }},
    {"jagged terrain, seed 7", [] { return cltest::JaggedTerrain(7); }}};

// Jagged terrains whose corner heights leave a dip in the level between two
// crossings, with the surface back above it half a span out.
const std::pair<const char*, Make> kJaggedSeeds[] = {{"jagged terrain, seed 1", [] { return cltest::JaggedTerrain(1); }},
                                                     {"jagged terrain, seed 2", [] { return cltest::JaggedTerrain(2); }},
                                                     {"jagged terrain, seed 9", [] { return cltest::JaggedTerrain(9); }}};

constexpr cltest::JobCutter kCutters[] = {cltest::JobCutter::kBall, cltest::JobCutter::kFlat,
                                          cltest::JobCutter::kBullNose};

// Every fixture and cutter with one kind of job.
void CheckJob(cltest::JobKind kind, std::span<const std::pair<const char*, Make>> fixtures = kFixtures)
{
    const double tolerance = 0.02;
    for (const auto& [name, make] : fixtures) {
        const cltest::KitFixture fixture = make();
        for (const cltest::JobCutter cutter : kCutters) {
            const auto op = cltest::MakeJob(kind, cltest::JobTool(cutter, 3.0), tolerance, 1.5);
            const auto setup = cltest::MakeKitSetup(fixture, {op});
            const auto target = fixture.Geometry();
            std::wstring error;
            testing::internal::CaptureStdout();  // the phases print their timings
            const bool calculated = cltest::CalculateQuietly(setup, target, error);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(calculated) << name;
            cltest::ExactCheck check(cltest::TrianglesOf(*target), tolerance);
            cltest::WriteKitToolpaths(setup, &check);
            EXPECT_TRUE(check.Within()) << name << ", " << cltest::JobKindName(kind) << ", "
                                        << cltest::JobCutterName(cutter) << ": " << check.Describe();
        }
    }
}

} // namespace

TEST(GougeJobs, Parallel) { CheckJob(cltest::JobKind::kParallel); }
TEST(GougeJobs, Waterline)
{
    CheckJob(cltest::JobKind::kWaterline);
    CheckJob(cltest::JobKind::kWaterline, kJaggedSeeds);
}
TEST(GougeJobs, Pencil) { CheckJob(cltest::JobKind::kPencil); }
TEST(GougeJobs, CompositeFinish) { CheckJob(cltest::JobKind::kFinish); }
TEST(GougeJobs, RoughingWithoutStockToLeave) { CheckJob(cltest::JobKind::kRough); }
