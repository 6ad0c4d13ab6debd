// Offset rings of one polygon: the ring levels, where the rings start, and how
// they are linked into chains.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "camlib/OffsetRings.h"
#include "camlib/RampEntry.h"
#include "region_shapes.h"
#include "ring_checks.h"
#include "safety_kit.h"

using ring_checks::Circle;
using ring_checks::ClearNested;
using ring_checks::RegionPaths;
using ring_checks::RingSteps;
using ring_checks::SplitRings;

namespace {

std::vector<RingChain> Clear(const std::vector<CPolyline2d>& outlines, const std::vector<CPolyline2d>& holes,
                             double firstOffset, double stepover, double tolerance = 0.002)
{
    std::vector<RingChain> chains;
    ClearRegion(RegionPaths(outlines, holes), firstOffset, stepover, tolerance, chains);
    for (const RingChain& chain : chains)
        EXPECT_EQ(chain.size(), 1u);
    return chains;
}

// Distance of a point from the walls of the rectangle [0, w] x [0, h].
double RectWallDistance(const Point2d& p, double w, double h)
{
    return std::min({p.x, w - p.x, p.y, h - p.y});
}

// The wall distance of every ring of a chain through a w x h rectangle, in chain
// order; every point of a ring must share it.
std::vector<double> RectRingDistances(const CPolyline2d& chain, double w, double h)
{
    std::vector<double> distances;
    for (const CPolyline2d& ring : SplitRings(chain)) {
        const double d = RectWallDistance(ring.First(), w, h);
        for (const Point2d& p : ring)
            EXPECT_NEAR(RectWallDistance(p, w, h), d, 1e-3);
        distances.push_back(std::round(d * 1000) / 1000);
    }
    return distances;
}

double Radius(const Point2d& p) { return std::hypot(p.x, p.y); }

}  // namespace

TEST(OffsetRings, RectangleRingsRunFromTheMiddleToTheWall)
{
    struct Case {
        double height, firstOffset, stepover;
        std::vector<double> distances;  // wall distance of each ring, first ring first
    };
    const std::vector<Case> cases = {
        // 2 more than 3 leaves nothing, 1 more leaves 12 x 2: a ring at 4.
        {10, 1, 2, {4, 3, 1}},
        // A level that vanishes at 3 is offset by 1; its rings are tried at 3 again,
        // vanish again, and fall back to 1 each time.
        {14, 1, 3, {6, 5, 4, 1}},
        // The first ring is the wall itself.
        {10, 0, 2, {4, 2, 0}},
        // No retry when the first offset is not below the step-over.
        {10, 2, 2, {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.height << " a " << c.firstOffset << " b " << c.stepover);
        const auto chains = Clear({RectOutline2d(0, 0, 20, c.height)}, {}, c.firstOffset, c.stepover);
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_EQ(RectRingDistances(chains[0][0], 20, c.height), c.distances);
        for (double step : RingSteps(chains[0][0]))
            EXPECT_LT(step, 1.5 * c.stepover);
        // Around an outer wall the rings run clockwise.
        for (const CPolyline2d& ring : SplitRings(chains[0][0]))
            EXPECT_EQ(ring.Orientation(), -1);
    }
}

TEST(OffsetRings, NarrowOrEmptyPolygonsGiveNoChain)
{
    EXPECT_TRUE(Clear({RectOutline2d(0, 0, 1.9, 10)}, {}, 1, 2).empty());
    EXPECT_TRUE(Clear({}, {}, 1, 2).empty());
    CPolyline2d sliver;  // cleans away to fewer than 3 points
    sliver.AddPoint(0, 0).AddPoint(10, 0).AddPoint(10, 0.0005).AddPoint(0, 0);
    EXPECT_TRUE(Clear({sliver}, {}, 0, 2).empty());
}

TEST(OffsetRings, SplittingRegionGivesAContinuingAndASeparateChain)
{
    // Two 20 x 20 squares joined by a bridge 4 wide: the first ring runs through the
    // bridge, the next ones lie in the squares apart.
    CPolyline2d dumbbell;
    dumbbell.AddPoint(0, 0).AddPoint(20, 0).AddPoint(20, 8).AddPoint(30, 8).AddPoint(30, 0).AddPoint(50, 0);
    dumbbell.AddPoint(50, 20).AddPoint(30, 20).AddPoint(30, 12).AddPoint(20, 12).AddPoint(20, 20).AddPoint(0, 20);
    dumbbell.Close();
    const auto chains = Clear({dumbbell}, {}, 1, 2);
    ASSERT_EQ(chains.size(), 2u);
    auto spansBothSquares = [](const CPolyline2d& chain) {
        bool left = false, right = false;
        for (const Point2d& p : chain) {
            left = left || p.x < 20;
            right = right || p.x > 30;
        }
        return left && right;
    };
    // The first chain ends with the ring through the bridge; the second stays in one square.
    EXPECT_TRUE(spansBothSquares(chains[0][0]));
    EXPECT_FALSE(spansBothSquares(chains[1][0]));
    const CPolyline2d last = SplitRings(chains[0][0]).back();
    EXPECT_TRUE(spansBothSquares(last));
    for (const RingChain& chain : chains)
        for (double step : RingSteps(chain[0]))
            EXPECT_LT(step, 3.0);
}

TEST(OffsetRings, InnermostHoleRingLeadsIntoTheOuterRing)
{
    // A ring-shaped band from radius 2.5 to 10: the levels lie at 3.5..9 and 5.5..7. In
    // the innermost level the hole ring (5.5) comes first and leads into its outer ring
    // (7), then the outer ring at 9; the hole ring at 3.5 is left on its own.
    const auto chains = Clear({Circle(0, 0, 10)}, {Circle(0, 0, 2.5, 96, true)}, 1, 2);
    ASSERT_EQ(chains.size(), 2u);
    const std::vector<CPolyline2d> rings = SplitRings(chains[0][0]);
    ASSERT_EQ(rings.size(), 3u);
    const double radii[] = {5.5, 7, 9};
    const int orientations[] = {1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        for (const Point2d& p : rings[i])
            EXPECT_NEAR(Radius(p), radii[i], 0.02);
        EXPECT_EQ(rings[i].Orientation(), orientations[i]);
    }
    for (const Point2d& p : chains[1][0])
        EXPECT_NEAR(Radius(p), 3.5, 0.02);
    EXPECT_EQ(SplitRings(chains[1][0]).size(), 1u);
    EXPECT_EQ(chains[1][0].Orientation(), 1);  // counter-clockwise around the hole
}

TEST(OffsetRings, PolygonOfANestingTreeIsClearedWithItsHoles)
{
    // Outline, hole, island in the hole: the island is a polygon of its own.
    ClipperLib::Clipper clipper;
    for (double half : {20.0, 12.0, 6.0})
        clipper.AddPath(clipper_poly2::PolylineToPath(RectOutline2d(-half, -half, half, half)), ClipperLib::ptSubject,
                        true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    const auto polygons = TopLevelPolygons(tree);
    ASSERT_EQ(polygons.size(), 1u);
    std::vector<RingChain> chains;
    ClearPolygon(*polygons[0], 1, 2, 0.002, chains);
    // Both the band around the hole and the island inside it are cleared.
    const std::vector<CPolyline2d> walls = {RectOutline2d(-20, -20, 20, 20), RectOutline2d(-12, -12, 12, 12),
                                            RectOutline2d(-6, -6, 6, 6)};
    bool band = false, island = false;
    for (const RingChain& chain : chains)
        for (const Point2d& p : chain[0]) {
            EXPECT_TRUE(ring_checks::InsideEvenOdd(walls, p));
            EXPECT_GE(ring_checks::WallDistance(walls, p), 1 - 1e-3);
            const double m = std::max(std::fabs(p.x), std::fabs(p.y));
            band = band || m > 12;
            island = island || m < 6;
        }
    EXPECT_TRUE(band);
    EXPECT_TRUE(island);
    ClipperLib::PolyNode empty;
    const std::size_t before = chains.size();
    ClearPolygon(empty, 1, 2, 0.002, chains);
    EXPECT_EQ(chains.size(), before);
}

TEST(OffsetRings, ChooseRingStartTakesTheStraightestCorner)
{
    CPolyline2d rect = RectOutline2d(0, 0, 20, 10);
    ChooseRingStart(rect);
    // All corners equal: the first found, the corner at point 1.
    ASSERT_EQ(rect.Size(), 5);
    EXPECT_TRUE(rect.First().IsIdentical(Point2d(20, 0)));
    EXPECT_TRUE(rect.Last().IsIdentical(Point2d(20, 0)));

    CPolyline2d flat = RectOutline2d(0, 0, 20, 10);
    flat.points.insert(flat.points.begin() + 3, Point2d(10, 10));  // a straight point on the top edge
    ChooseRingStart(flat);
    EXPECT_TRUE(flat.First().IsIdentical(Point2d(10, 10)));
    EXPECT_EQ(flat.Size(), 6);

    CPolyline2d shortRing;
    shortRing.AddPoint(0, 0).AddPoint(1, 0);
    ChooseRingStart(shortRing);
    EXPECT_EQ(shortRing.Size(), 2);
}

TEST(OffsetRings, RefusesSpacingsThatNeverEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double firstOffset, stepover;
    };
    const Case cases[] = {{1, 0}, {1, -2}, {1, nan}, {1, inf}, {-1, 2}, {nan, 2}, {inf, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstOffset << " " << c.stepover);
        std::vector<RingChain> chains;
        EXPECT_THROW(ClearRegion(RegionPaths({RectOutline2d(0, 0, 300, 300)}, {}), c.firstOffset, c.stepover, 0.002,
                                 chains),
                     bv::Exception);
        EXPECT_TRUE(chains.empty());
    }
}

// The rings are bounded by the memory they take, not by their count: a pocket
// over a full sheet at 40 % of a 3.175 mm cutter is cleared on a desktop, and a
// step-over a file brings that would need more than the computer has is
// refused before any ring is made, naming the need.
TEST(OffsetRings, RingsAreBoundedByTheirMemory)
{
    {
        const bv::ScopedComputerMemory desktop(16ull << 30);
        std::vector<RingChain> chains;
        ClearRegion(RegionPaths({RectOutline2d(0, 0, 1220, 2440)}, {}), 1.5875, 1.27, 0.002, chains);
        EXPECT_FALSE(chains.empty());
    }
    const bv::ScopedComputerMemory small(64ull << 20);
    for (const double stepover : {1e-4, 1e-3}) {
        std::vector<RingChain> chains;
        try {
            ClearRegion(RegionPaths({RectOutline2d(0, 0, 300, 300)}, {}), 0, stepover, 0.002, chains);
            ADD_FAILURE() << stepover << " was accepted";
        } catch (const bv::Exception& e) {
            const std::string message = e.GetMessage();
            EXPECT_EQ(message.rfind("Clearing with offset rings needs about ", 0), 0u) << message;
            EXPECT_NE(message.find("; this computer has 64 MB."), std::string::npos) << message;
        }
        EXPECT_TRUE(chains.empty());
    }
}

TEST(OffsetRings, RandomRegionsWithHolesKeepOffTheWallsAndLinkClosely)
{
    std::mt19937 rng(2318);
    struct Spacing {
        double firstOffset, stepover;
    };
    const Spacing spacings[] = {{0, 1.5}, {1, 3}, {3, 2}, {2.5, 6}};
    for (int trial = 0; trial < 8; ++trial) {
        const std::vector<CPolyline2d> walls = ring_checks::RandomStarRegion(rng, 1 + trial % 4);
        const Spacing s = spacings[trial % 4];
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const std::vector<CPolyline2d> holes(walls.begin() + 1, walls.end());
        const auto chains = Clear({walls[0]}, holes, s.firstOffset, s.stepover, 0.01);
        ASSERT_FALSE(chains.empty());
        for (const RingChain& chain : chains) {
            ASSERT_EQ(chain.size(), 1u);
            for (const Point2d& p : chain[0]) {
                EXPECT_GE(ring_checks::WallDistance(walls, p), s.firstOffset - 0.01);
                if (s.firstOffset > 0) {
                    EXPECT_TRUE(ring_checks::InsideEvenOdd(walls, p));
                }
            }
            for (const CPolyline2d& ring : SplitRings(chain[0]))
                EXPECT_TRUE(ring.First().IsIdentical(ring.Last()));
            for (double step : RingSteps(chain[0]))
                EXPECT_LT(step, 1.5 * s.stepover);
        }
    }
}

TEST(OffsetRings, RampedRingsClearAPocketFloorWithoutGouging)
{
    // The kit's pocket (10..50 x 15..45, floor at 12) with its island (25..35 x 25..35),
    // cleared at the floor by a 4 mm flat end mill, every chain entered by a ramp
    // back and forth along it from above the stock.
    const cltest::KitFixture f = cltest::PocketWithIsland();
    const double radius = 2, floor = 12, tolerance = 0.01;
    const std::vector<RingChain> chains =
        ClearNested({RectOutline2d(10, 15, 50, 45), RectOutline2d(25, 25, 35, 35)}, radius, 1.5, tolerance);
    ASSERT_FALSE(chains.empty());

    cltest::HeightGridSim sim(f.stock, 0.1, tolerance);
    sim.SetModel(f.triangles);
    sim.SetCutter(bv::MakeCutterFromValues(radius, 0, 20, 0, radius, 0));
    sim.SetRetractHeight(25);
    sim.Retract();
    int ramps = 0;
    for (const RingChain& chain : chains) {
        CPolyline path(chain[0]);
        path.SetZ(floor);
        RampEntry entry(path);
        entry.backAndForth = true;
        ASSERT_TRUE(entry.Compute(f.stock.max.z + 0.5, floor));
        const CPolyline& entryPath = entry.ramp.Empty() ? path : entry.ramp;
        sim.RapidXY(entryPath.First());
        if (entry.ramp.Empty()) {
            sim.Plunge(floor);
        } else {
            sim.RapidZ(entry.ramp.First().z);
            ++ramps;
        }
        for (const CPolyline* part : {&entry.ramp, &path})
            for (const Point& p : part->points)
                sim.Linear(p);
        sim.Retract();
    }
    EXPECT_GT(ramps, 0);
    EXPECT_TRUE(sim.Problems().empty());
    EXPECT_TRUE(sim.RapidCuts().empty());
    EXPECT_LE(sim.DeepestGouge().amount, tolerance);
    // The floor around the island (whose top is not machined here) is cleared
    // everywhere but in the pocket's corners, which the round cutter cannot reach.
    const double x0 = 10 + radius, x1 = 50 - radius, y0 = 15 + radius, y1 = 45 - radius;
    for (const BoundingBox& floorPart :
         {BoundingBox(Point(x0, y0, 0), Point(x1, 24.99, 20)), BoundingBox(Point(x0, 35.01, 0), Point(x1, y1, 20)),
          BoundingBox(Point(x0, 25, 0), Point(24.99, 35, 20)), BoundingBox(Point(35.01, 25, 0), Point(x1, 35, 20))}) {
        const cltest::SimFinding left = sim.HighestLeft(0.0, floorPart);
        EXPECT_LE(left.amount, tolerance) << left.at.x << " " << left.at.y;
    }
}
