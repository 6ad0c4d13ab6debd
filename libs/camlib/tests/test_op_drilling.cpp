// Drilling: hole order, offsets, region, JSON and the conventions it shares.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/MachineRegion.h"
#include "camlib/Translate.h"
#include "camlib/bvOpDrilling.h"
#include "recording_output.h"
#include "region_shapes.h"
#include "test_ops.h"

namespace {

// Runs the drilling operation and its ordering function on small and very large hole lists and
// compares the results with slower reference orders written out here. Drill() is the path through
// the operation: it generates, replays the moves into a recorder and parses the recorded text back
// into holes, so it covers offsetting, the region filter, ordering and output together. The order
// tests instead call OrderDrillLocations on a copy of the list and compare it hole by hole with
// SameOrder. Further tests cover progress, cancelling, the memory limit, display names and the
// JSON form.
MachineRegion::Polylines DrillRegionSquare(double half)
{
    return MachineRegion::Polylines({RectOutlinef(-half, -half, half, half)});
}

// Runs the drilling and returns the drilled XY positions and depths in order.
std::vector<DrillLocation> Drill(bvOpDrilling& op, const MachineRegion::Polylines& region,
                                 const Point& origin = Point(0, 0, 0))
{
    // There is no model or net and the bounding box is empty: drilling needs just the locations,
    // the region and the origin. Success is expected here even when no hole falls inside the
    // region.
    EXPECT_TRUE(op.Generate(nullptr, nullptr, BoundingBox(), region, origin, bv::progress::Create()));
    RecordingOutput out;
    for (const auto& move : op.GetMoves())
        move->Output(out);
    std::vector<DrillLocation> holes;
    // A hole is three calls in a fixed order: rapid to XY, drill to Z, retract. A remainder means
    // a move was added or lost.
    EXPECT_EQ(out.calls.size() % 3, 0u);
    // The bound i + 2 keeps the three reads inside the list, even after the expectation above has
    // failed on an incomplete group.
    for (std::size_t i = 0; i + 2 < out.calls.size(); i += 3) {
        double x = 0, y = 0, z = 0, ignored = 0;
        // The third number of the rapid is parsed to prove it was written, then dropped; the depth
        // comes from the Drill call that follows.
        EXPECT_EQ(std::sscanf(out.calls[i].c_str(), "RapidXY %lf %lf %lf", &x, &y, &ignored), 3) << out.calls[i];
        EXPECT_EQ(std::sscanf(out.calls[i + 1].c_str(), "Drill %lf", &z), 1) << out.calls[i + 1];
        EXPECT_EQ(out.calls[i + 2], "Retract");
        holes.push_back({x, y, z});
    }
    return holes;
}

// The order exactly as first described: passes that restart after every exchange.
void ExchangePassOrder(std::vector<DrillLocation>& kept)
{
    const std::size_t n = kept.size();
    if (n < 2)
        return;
    std::size_t b = 0;
    // A later hole takes over as the start when it is no further right and strictly lower. With
    // (1,0) then (0,1), the second is further left but higher, so the start stays (1,0). The scan
    // compares with the current choice, so list order matters.
    for (std::size_t j = 1; j < n; ++j)
        if (kept[b].x >= kept[j].x && kept[b].y > kept[j].y)
            b = j;
    std::swap(kept[0], kept[b]);
    auto dist = [&](std::size_t a, std::size_t c) {
        const double dx = kept[a].x - kept[c].x, dy = kept[a].y - kept[c].y;
        return std::sqrt(dx * dx + dy * dy);
    };
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        // The exchanged flag ends this loop as well as the inner one, so the next pass begins
        // again at slot 1. An exchange shortens the link into slot k and leaves the earlier slots
        // alone, which is why the passes come to an end.
        for (std::size_t k = 1; k < n && !exchanged; ++k) {
            const double d = dist(k - 1, k);
            // The strict comparison leaves equally near holes where they are. For (0,0), (10,0),
            // (1,0), slot 1 has d = 10 and the last hole is at distance 1, so the two change
            // places.
            for (std::size_t l = k + 1; l < n; ++l)
                if (dist(l, k - 1) < d) {
                    std::swap(kept[k], kept[l]);
                    exchanged = true;
                    break;
                }
        }
    }
}

// Coordinates are compared exactly, with no tolerance: ordering may move holes about but must not
// alter their values. The depth counts too, so tests that number the holes through z can tell
// repeated positions apart.
bool SameOrder(const std::vector<DrillLocation>& a, const std::vector<DrillLocation>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

}  // namespace

TEST(Drilling, StartsAtTheLowestOfTheLeftmostAndGoesToTheNearest)
{
    struct Case {
        std::vector<std::pair<double, double>> added;
        std::vector<std::pair<double, double>> drilled;
    };
    // The first case keeps its start because (0,1) is higher, the second moves its start down to
    // (0,-1), and the third puts the near hole (1,0) before (10,0).
    const Case cases[] = {
        {{{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}},
        {{{0, 0}, {0, -1}}, {{0, -1}, {0, 0}}},
        {{{0, 0}, {10, 0}, {1, 0}}, {{0, 0}, {1, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        bvOpDrilling op;
        for (auto [x, y] : c.added)
            op.AddLocation(x, y, -1);
        const auto holes = Drill(op, DrillRegionSquare(50));
        ASSERT_EQ(holes.size(), c.drilled.size());
        for (std::size_t i = 0; i < holes.size(); ++i) {
            EXPECT_EQ(holes[i].x, c.drilled[i].first) << i;
            EXPECT_EQ(holes[i].y, c.drilled[i].second) << i;
        }
    }
}

TEST(Drilling, OneScanPerSlotGivesTheOrderOfRestartingPasses)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (int trial = 0; trial < 20; ++trial) {
        // Sizes run from 5 to 138 holes, small enough for the restarting passes to stay quick.
        std::vector<DrillLocation> holes(5 + trial * 7);
        for (auto& h : holes)
            h = {coordinate(random), coordinate(random), static_cast<double>(trial)};
        // Both orderings must start from the same list, since ties are settled by where the holes
        // stand in it.
        auto expected = holes;
        ExchangePassOrder(expected);
        OrderDrillLocations(holes);
        EXPECT_TRUE(SameOrder(holes, expected)) << "random trial " << trial;
    }
    // Grids are full of equal distances, where the tie rules decide.
    for (int side : {2, 3, 5, 8, 11}) {
        std::vector<DrillLocation> holes;
        // The remainders scatter the grid points over the list. For sides 2 and 8 some positions
        // also repeat: with side 2, both i = j = 0 and i = j = 1 give (0,0). Multiples of 2.5 are
        // exact in a double, so equal distances really compare equal.
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                holes.push_back({(i * 7 + j * 3) % side * 2.5, (j * 5 + i) % side * 2.5, 0.0});
        std::shuffle(holes.begin(), holes.end(), random);
        auto expected = holes;
        ExchangePassOrder(expected);
        OrderDrillLocations(holes);
        EXPECT_TRUE(SameOrder(holes, expected)) << "grid " << side;
    }
}

// Repeated positions and rows of equally spaced holes: the exchanges decide
// which of two equally near holes comes first, and the order keeps them.
TEST(Drilling, RepeatedAndEquallySpacedHolesKeepTheExchangeOrder)
{
    std::mt19937 random(19);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<DrillLocation> holes;
        const int n = 3 + trial * 5;
        // At most 12 positions are possible, four in x and up to three in y, so the longer lists
        // are mostly repeats. When trial % 3 is 0 all holes lie on one row. The index in z shows
        // which of several identical positions came first.
        for (int i = 0; i < n; ++i)
            holes.push_back({static_cast<double>(random() % 4) * 3.0, static_cast<double>(random() % (1 + trial % 3)),
                             static_cast<double>(i)});
        auto expected = holes;
        ExchangePassOrder(expected);
        OrderDrillLocations(holes);
        EXPECT_TRUE(SameOrder(holes, expected)) << "trial " << trial;
    }
}

// Past a few thousand holes the order is found through a tree: still the
// nearest remaining hole each time, equally near ones in the order of the list.
TEST(Drilling, ManyHolesGoToTheNearestRemainingOne)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(0, 500);
    std::vector<DrillLocation> holes;
    for (int i = 0; i < 6000; ++i)
        holes.push_back({coordinate(random), coordinate(random), static_cast<double>(i)});
    // The rows hold 40 holes and repeat after 30 rows, so the 3000 holes share 1200 positions.
    // They start at y = 600, clear of the random holes, which stay below 500.
    for (int i = 0; i < 3000; ++i)  // rows of equal spacing, and repeats
        holes.push_back({static_cast<double>(i % 40) * 5.0, 600.0 + i / 40 % 30 * 5.0, static_cast<double>(6000 + i)});
    std::shuffle(holes.begin(), holes.end(), random);

    // The nearest remaining each time, the earliest in the list on a tie.
    auto expected = holes;
    std::size_t b = 0;
    for (std::size_t j = 1; j < expected.size(); ++j)
        if (expected[b].x >= expected[j].x && expected[b].y > expected[j].y)
            b = j;
    // The start is exchanged with the first hole, not pulled out of the list, so the former first
    // hole takes place b. Later ties depend on that place.
    std::swap(expected[0], expected[b]);
    std::vector<DrillLocation> remaining(expected.begin() + 1, expected.end());
    expected.resize(1);
    while (!remaining.empty()) {
        // This reference is taken afresh each round, because the push_back below may move the
        // vector's storage.
        const DrillLocation& from = expected.back();
        std::size_t best = 0;
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t l = 0; l < remaining.size(); ++l) {
            const double dx = from.x - remaining[l].x, dy = from.y - remaining[l].y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < nearest) {
                nearest = d;
                best = l;
            }
        }
        expected.push_back(remaining[best]);
        // Erasing keeps the rest in list order, so the strict comparison above goes on finding the
        // earliest of equally near holes. Filling the gap with the last hole would change the
        // ties.
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
    }
    OrderDrillLocations(holes);
    EXPECT_TRUE(SameOrder(holes, expected));
}

// A small job of one position repeated a hundred thousand times is ordered
// with the progress stepped all along (the ordering reports every hole), keeps
// the list order of equal holes, and a stop asked for during it is obeyed.
TEST(Drilling, ManyRepeatedPositionsAreOrderedWithProgressAndStop)
{
    constexpr std::size_t kHoles = 100'000;
    std::vector<DrillLocation> holes;
    // With all positions equal, the depth is the one thing that shows whether the list order was
    // kept.
    for (std::size_t i = 0; i < kHoles; ++i)
        holes.push_back({5.0, 5.0, -static_cast<double>(i)});
    auto ordered = holes;
    std::size_t reported = 0, calls = 0;
    // The callback receives the number of holes done since its last call, not a running total, so
    // the sum must come to the whole list.
    EXPECT_TRUE(OrderDrillLocations(ordered, [&](std::size_t n) {
        reported += n;
        ++calls;
        return true;
    }));
    EXPECT_EQ(reported, kHoles);
    EXPECT_GT(calls, 10u);
    EXPECT_TRUE(SameOrder(ordered, holes));

    std::size_t asked = 0;
    // The callback agrees twice and refuses the third time. A count of exactly 3 shows that it is
    // not asked again after refusing.
    EXPECT_FALSE(OrderDrillLocations(holes, [&](std::size_t) { return ++asked < 3; }));
    EXPECT_EQ(asked, 3u);

    // Through the operation: every position offset and ordered, one step each.
    bvOpDrilling op;
    for (std::size_t i = 0; i < kHoles; ++i)
        op.AddLocation(1, 1, -1);
    auto progress = bv::progress::Create();
    EXPECT_TRUE(op.Generate(nullptr, nullptr, BoundingBox(), DrillRegionSquare(5), Point(0, 0, 0), progress));
    EXPECT_EQ(op.GetMoves().size(), 3 * kHoles);
    // Offsetting and ordering take one step each per hole, so 100,000 holes end at 200,000.
    EXPECT_EQ(progress->GetDone(), static_cast<int>(2 * kHoles));
}

// Positions are bounded by the memory their toolpath needs, not by a count: a
// plate a metre square drilled at a millimetre's pitch is calculated on a
// desktop, and refused, naming the need, on a computer too small for it.
TEST(Drilling, PositionsAreBoundedByTheMemoryOfTheirToolpath)
{
    constexpr std::size_t kPlate = 1'000'000;
    bvOpDrilling op;
    for (std::size_t i = 0; i < kPlate; ++i)
        op.AddLocation(static_cast<double>(i % 1000), static_cast<double>(i / 1000), -1);
    {
        const bv::ScopedComputerMemory desktop(16ull << 30);
        EXPECT_TRUE(op.Generate(nullptr, nullptr, BoundingBox(), DrillRegionSquare(1.5), Point(0, 0, 0), bv::progress::Create()));
        // The square of half width 1.5 holds just the positions with x and y of 0 or 1: four holes
        // of three moves each.
        EXPECT_EQ(op.GetMoves().size(), 3u * 4u);
    }
    // The same four holes would be drilled here, yet the run is refused: the need is reckoned from
    // the million positions added, before the region drops most of them.
    const bv::ScopedComputerMemory small(64ull << 20);
    try {
        op.Generate(nullptr, nullptr, BoundingBox(), DrillRegionSquare(1.5), Point(0, 0, 0), bv::progress::Create());
        ADD_FAILURE() << "not refused";
    } catch (const bv::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("for its toolpath; this computer has 64 MB."), std::string::npos)
            << e.what();
    }
    // The twelve moves of the earlier run are gone as well, so a refused operation has no old
    // toolpath left to post.
    EXPECT_TRUE(op.GetMoves().empty());
    EXPECT_TRUE(op.NeedsCalculation());
}

TEST(Drilling, OffsetsByProgramZeroAndDrillsOnlyInsideTheRegion)
{
    bvOpDrilling op;
    op.AddLocation(5, 5, 2);
    auto holes = Drill(op, DrillRegionSquare(10), Point(5, 5, 10));
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].x, 0.0);
    EXPECT_EQ(holes[0].y, 0.0);
    // The origin is subtracted on all three axes: 2 - 10 gives a depth of -8.
    EXPECT_EQ(holes[0].z, -8.0);

    op.AddLocation(40, 40, 0);  // outside the square once offset
    // The new position lands at 35, beyond the square's edge at 10. The first hole is still
    // counted once, so a second run replaces the moves instead of adding to them.
    EXPECT_EQ(Drill(op, DrillRegionSquare(10), Point(5, 5, 10)).size(), 1u);
    // An empty region means nothing may be drilled, not that there is no limit.
    EXPECT_TRUE(Drill(op, MachineRegion::Polylines()).empty());
}

TEST(Drilling, CancelledBeforeItRunsIsNotCalculated)
{
    bvOpDrilling op;
    op.AddLocation(0, 0, -1);
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_FALSE(op.Generate(nullptr, nullptr, BoundingBox(), DrillRegionSquare(5), Point(0, 0, 0), progress));
    EXPECT_TRUE(op.NeedsCalculation());
    EXPECT_TRUE(op.GetMoves().empty());
}

TEST(Drilling, NameRatesAndSpotDrilling)
{
    bvOpDrilling op;
    EXPECT_EQ(op.GetDisplayName(), L"Drill");
    // The size in the name is in the tool's own unit, so an eighth of an inch reads 0.125 and not
    // 3.175.
    op.SetTool(MakeTestTool(3, 0.125, Dimension::kInch));
    EXPECT_EQ(op.GetDisplayName(), L"0.125 Drill");
    op.SetSpotDrill(true);
    EXPECT_EQ(op.GetDisplayName(), L"Spot Drill");

    // Drilling moves along Z alone, so setting the feed rate sets the plunge rate too.
    op.SetFeedrate(123.0);
    EXPECT_DOUBLE_EQ(op.GetPlungeRate().GetMM(), 123.0);
    // A null tool really clears the tool here, unlike the composite finish, which keeps the one it
    // has.
    op.SetTool(nullptr);
    EXPECT_EQ(op.GetTool(), nullptr);
}

TEST(Drilling, BrokenTranslationOfTheSizedNameFallsBackToEnglish)
{
    // This text asks for two values while the name supplies one, so formatting it fails and the
    // English form is used.
    bv::SetTranslator([](const char*) { return std::wstring(L"{:.3f} {} Bohrer"); });
    bvOpDrilling op;
    op.SetTool(MakeTestTool(3, 0.125, Dimension::kInch));
    EXPECT_EQ(op.GetDisplayName(), L"0.125 Drill");
    // The name is built at each call, so the same operation picks up the new translator. 0.125
    // lies exactly between two hundredths and rounds to the even one, 0.12.
    bv::SetTranslator([](const char*) { return std::wstring(L"Bohrer {:.2f}"); });
    EXPECT_EQ(op.GetDisplayName(), L"Bohrer 0.12");
    // The translator is global; left in place, it would change the names that later tests expect.
    bv::SetTranslator(nullptr);
}

TEST(Drilling, JsonKeepsTheHolesAndReadsOlderFiles)
{
    RegisterMachineOps();
    bvOpDrilling op;
    op.SetTool(MakeTestTool(4, 3.0));
    op.AddLocation(1, 2, -3);
    op.AddLocation(4, 5, -6);
    op.SetSpotDrill(true);
    op.SetEnabled(false);
    const json_value value = op.ToJSON();
    // The flag is stored as a number. Starting from -1 keeps a failed read from passing as the
    // expected 0.
    double enabled = -1;
    EXPECT_TRUE(value.Get("enabled").GetDouble(enabled));
    EXPECT_EQ(enabled, 0.0);

    auto read = std::dynamic_pointer_cast<bvOpDrilling>(CreateMachineOpFromJSON(value));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->IsEnabled());
    EXPECT_TRUE(read->IsSpotDrill());
    ASSERT_EQ(read->GetLocations().size(), 2u);
    EXPECT_EQ(read->GetLocations()[1].z, -6.0);
    EXPECT_EQ(read->GetUUID(), op.GetUUID());
    ASSERT_TRUE(read->GetTool());
    EXPECT_EQ(read->GetTool()->GetToolNumber(), 4);

    json_value old;
    // Taking the two members out of a full job imitates an older file. The load must still
    // succeed, with no holes and spot drilling off.
    old.Assign(value);
    old.RemoveMember("locations");
    old.RemoveMember("spotDrill");
    read = std::dynamic_pointer_cast<bvOpDrilling>(CreateMachineOpFromJSON(old));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->GetLocations().empty());
    EXPECT_FALSE(read->IsSpotDrill());
}

// The measured hole goes with its position into the job file; one that does not
// read whole, or says nothing sensible, leaves the position as older files had it.
TEST(Drilling, TheMeasuredHoleIsStoredAndOnlyASoundOneIsReadBack)
{
    RegisterMachineOps();
    bvOpDrilling op;
    DrillHole hole;
    hole.mouth = Point(1, 2, 10);
    hole.far = Point(1, 2, 0);
    hole.diameter = 5;
    hole.through = true;
    op.AddLocation(1, 2, -0.5, hole);
    op.AddLocation(4, 5, 7, hole);
    json_value value = op.ToJSON();
    // Both positions were saved with the same sound hole; spoiling one diameter shows that a bad
    // hole is dropped alone, while its position and depth and the other hole survive.
    value["locations"][1]["hole"]["diameter"].SetDouble(-1);

    auto read = std::dynamic_pointer_cast<bvOpDrilling>(CreateMachineOpFromJSON(value));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetLocations().size(), 2u);
    const std::optional<DrillHole>& back = read->GetLocations()[0].hole;
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->mouth, hole.mouth);
    EXPECT_EQ(back->far, hole.far);
    EXPECT_EQ(back->diameter, 5.0);
    EXPECT_TRUE(back->through);
    EXPECT_FALSE(read->GetLocations()[1].hole.has_value());
    EXPECT_EQ(read->GetLocations()[1].z, 7.0);
}
