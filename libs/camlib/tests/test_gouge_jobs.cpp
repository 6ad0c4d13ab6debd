// Finishing and roughing without stock to leave, on fixtures with steep and
// vertical walls, cliffs and islands, with ball, flat and bull-nose cutters:
// the exact check finds no reach into the model beyond the tolerance, nor a
// rapid touching it, and the simulation no rapid through stock.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <span>
#include <utility>
#include <string>

#include "bv/StlReader.h"
#include "bv/str.h"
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

// Jagged terrains whose waterline contours meet the cases below: seeds 1, 2
// and 9 leave a dip in the level between two crossings, with the surface back
// above it half a span out; at seeds 10 and 20 material runs on past the
// box's edge between two crossings on the edge, so the free side beside the
// span between them lies outside the box; seed 5 ends a contour in a span
// that cuts the surface, with no turn beyond it to show its bulge.
const std::pair<const char*, Make> kJaggedSeeds[] = {
    {"jagged terrain, seed 1", [] { return cltest::JaggedTerrain(1); }},
    {"jagged terrain, seed 2", [] { return cltest::JaggedTerrain(2); }},
    {"jagged terrain, seed 9", [] { return cltest::JaggedTerrain(9); }},
    {"jagged terrain, seed 10", [] { return cltest::JaggedTerrain(10); }},
    {"jagged terrain, seed 20", [] { return cltest::JaggedTerrain(20); }},
    {"jagged terrain, seed 5", [] { return cltest::JaggedTerrain(5); }}};

// A lone spike of 4 at (0, y) on the edge of a 6 x 6 field at 2, the stock
// to 5: a waterline step of 1.024 puts the first level 0.024 below the spike's
// top, where the spike's level section is a half disc narrower than the
// net's fibres lie apart.
cltest::KitFixture SpikeOnTheEdge(int y)
{
    const auto height = [y](double i, double j) { return i == 0.0 && j == y ? 4.0 : 2.0; };
    return {fmt::format("spike at (0, {}) on the edge", y), cltest::MakeHeightField(0.0, 0.0, 1.0, 6, height),
            BoundingBox(Point(0, 0, 0), Point(6, 6, 5))};
}

const std::pair<const char*, Make> kSpikesOnTheEdge[] = {{"spike at y 2", [] { return SpikeOnTheEdge(2); }},
                                                         {"spike at y 3", [] { return SpikeOnTheEdge(3); }}};

// Run at tolerance 0.01 and step 1, seed 6 brings a parallel pass down a
// steep chord over a surface flatter than the chord at its middle: there the
// reach square to the chord falls short of the reach into the surface.
const std::pair<const char*, Make> kFineSeeds[] = {{"jagged terrain, seed 6", [] { return cltest::JaggedTerrain(6); }}};

// The rim of a faceted bowl sunk in a block's top: a flat bottom climbing out
// of the bowl rides the rim's facets on the edge of its bottom and then lies
// flat on the top, so its path turns sharply where its edge reaches the top,
// somewhere between the path's samples. Run at tolerance 0.01 and step 0.3.
const std::pair<const char*, Make> kBowl[] = {{"bowl in a block", &cltest::BowlInBlock}};

constexpr cltest::JobCutter kCutters[] = {cltest::JobCutter::kBall, cltest::JobCutter::kFlat,
                                          cltest::JobCutter::kBullNose};

// Every fixture and cutter with one kind of job.
void CheckJob(cltest::JobKind kind, std::span<const std::pair<const char*, Make>> fixtures = kFixtures,
              double step = 1.5, double tolerance = 0.02)
{
    for (const auto& [name, make] : fixtures) {
        const cltest::KitFixture fixture = make();
        for (const cltest::JobCutter cutter : kCutters) {
            const auto op = cltest::MakeJob(kind, cltest::JobTool(cutter, 3.0), tolerance, step);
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
            EXPECT_TRUE(cltest::RapidsMissTheStock(setup, tolerance))
                << name << ", " << cltest::JobKindName(kind) << ", " << cltest::JobCutterName(cutter);
        }
    }
}

// A patch of a scanned terrain (the finishing benchmark's, 11 x 6 of its 86 x
// 43), placed as a job on the whole terrain places it: program zero at the
// top centre of the terrain's box, and passes over that box grown by a margin
// of 8, so that they and their samples fall where they fall on the whole
// terrain. There a flat end mill's pass at y -3.307 descends a run of chords
// at about 67 degrees, and between the ends of one, each on the surface, the
// cutter reached 0.014 into the terrain.
cltest::KitFixture TerrainPatch()
{
    std::vector<CFace2> faces;
    const StlReadResult read = ReadBinaryStl(ToWide(std::string(TEST_DATA_DIR) + "/terrain_patch.stl"), faces, 100000);
    EXPECT_TRUE(read.ok) << read.message;
    const Point zero(1.95195, -3.102455, 2.573874);
    cltest::KitFixture f{"terrain patch", {}, BoundingBox(Point(-40.958214, -24.696495, -25.646139) - zero,
                                                          Point(44.862114, 18.491585, 1.573874 + 1.0) - zero)};
    // The patch's open edges (those of one facet) walled down to the stock's
    // bottom: a sheet's bare edge is no part of the terrain.
    std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
    const auto key = [](const Pointf& p) { return std::array<float, 3>{p.x, p.y, p.z}; };
    for (const CFace2& face : faces)
        for (int k = 0; k < 3; ++k) {
            auto a = key(face.v[k]), b = key(face.v[(k + 1) % 3]);
            ++edges[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
        }
    for (const CFace2& face : faces)
        f.triangles.push_back({Point(face.v[0]) - zero, Point(face.v[1]) - zero, Point(face.v[2]) - zero});
    const double bottom = f.stock.min.z;
    for (const auto& [edge, count] : edges) {
        if (count != 1)
            continue;
        const Point a = Point(edge.first[0], edge.first[1], edge.first[2]) - zero;
        const Point b = Point(edge.second[0], edge.second[1], edge.second[2]) - zero;
        f.triangles.push_back({a, b, Point(b.x, b.y, bottom)});
        f.triangles.push_back({a, Point(b.x, b.y, bottom), Point(a.x, a.y, bottom)});
    }
    return f;
}

} // namespace

// Every chord of a finishing path keeps the whole cutter within the tolerance
// of the terrain between its ends, however steeply it climbs or falls; the
// simplification of the path may add a fifth of the tolerance.
TEST(GougeJobs, SteepChordsOnATerrainKeepWithinTheTolerance)
{
    constexpr double kTolerance = 0.01;
    const cltest::KitFixture fixture = TerrainPatch();
    ASSERT_FALSE(fixture.triangles.empty());
    for (const cltest::JobKind kind : {cltest::JobKind::kParallel, cltest::JobKind::kFinish})
        for (const cltest::JobCutter cutter : kCutters) {
            const auto op = cltest::MakeJob(kind, cltest::JobTool(cutter, 3.0), kTolerance, 0.3);
            const auto setup = cltest::MakeKitSetup(fixture, {op});
            setup->SetMachineMargin(8.0);
            const auto target = fixture.Geometry();
            std::wstring error;
            testing::internal::CaptureStdout();
            const bool calculated = cltest::CalculateQuietly(setup, target, error);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(calculated);
            cltest::ExactCheck check(cltest::TrianglesOf(*target), kTolerance + 0.002);
            cltest::WriteKitToolpaths(setup, &check);
            EXPECT_TRUE(check.Within()) << cltest::JobKindName(kind) << ", " << cltest::JobCutterName(cutter) << ": "
                                        << check.Describe();
        }
}

TEST(GougeJobs, Parallel)
{
    CheckJob(cltest::JobKind::kParallel);
    CheckJob(cltest::JobKind::kParallel, kFineSeeds, 1.0, 0.01);
    CheckJob(cltest::JobKind::kParallel, kBowl, 0.3, 0.01);
}
TEST(GougeJobs, Waterline)
{
    CheckJob(cltest::JobKind::kWaterline);
    CheckJob(cltest::JobKind::kWaterline, kJaggedSeeds);
    CheckJob(cltest::JobKind::kWaterline, kSpikesOnTheEdge, 1.024);
    CheckJob(cltest::JobKind::kWaterline, kBowl, 0.3, 0.01);
}
TEST(GougeJobs, Pencil)
{
    CheckJob(cltest::JobKind::kPencil);
    CheckJob(cltest::JobKind::kPencil, kBowl, 0.3, 0.01);
}
TEST(GougeJobs, CompositeFinish)
{
    CheckJob(cltest::JobKind::kFinish);
    CheckJob(cltest::JobKind::kFinish, kBowl, 0.3, 0.01);
}
TEST(GougeJobs, RoughingWithoutStockToLeave) { CheckJob(cltest::JobKind::kRough); }
