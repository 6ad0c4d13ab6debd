/*
 * Checks how closed loops become hole records and what is then done with those records. Loops made
 * by Circle, or written out by hand, go through the roundness tests, which fill in centre,
 * diameter, height and profile. Records made by Hole go through merging, grouping by diameter,
 * rounding and JSON. The FindHoles test runs the loop and merge steps together on a polygon
 * object. The tests share no state, and the one random test uses a fixed seed, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "camlib/Holes.h"

namespace {

// Gives points + 1 points, the last repeating the first. The i % points makes the closing angle
// exactly 0 again; the sine of 2 pi would come out slightly off zero and the ends would not be
// equal.
CPolylinef Circle(double cx, double cy, double r, double z, int points)
{
    CPolylinef loop;
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * M_PI * (i % points) / points;
        loop.Add(Point(cx + r * std::cos(a), cy + r * std::sin(a), z));
    }
    return loop;
}

// The record is flat, with zmin equal to zmax, so any spread seen after a merge comes from the
// merge.
hole Hole(double x, double y, double diameter, double z = 0, bool enabled = true)
{
    hole h;
    h.p = Point2d(x, y);
    h.diameter = diameter;
    h.zmin = h.zmax = z;
    h.enabled = enabled;
    return h;
}

TEST(HoleFromLoop, NeedsEnoughPoints)
{
    hole h;
    CPolylinef decagon = Circle(0, 0, 5, 0, 10);
    decagon.RemoveLast();  // ten corners
    // The last argument is the smallest number of points accepted, and it is inclusive: ten pass,
    // nine are refused.
    EXPECT_TRUE(HoleFromLoop(h, decagon, 0.127, 10));
    decagon.RemoveLast();
    EXPECT_FALSE(HoleFromLoop(h, decagon, 0.127, 10));
}

TEST(HoleFromLoop, CircleIsAHoleAtItsCentreWithItsDiameter)
{
    hole h = Hole(0, 0, 0);
    // The loop has 37 points with its start counted twice. A plain mean of them would put the
    // centre 5 / 37 = 0.135 too far along x, so the repeat must not weigh in.
    ASSERT_TRUE(HoleFromLoop(h, Circle(3, -2, 5, -4, 36), 0.127, 10));
    EXPECT_NEAR(h.p.x, 3, 1e-5);
    EXPECT_NEAR(h.p.y, -2, 1e-5);
    EXPECT_NEAR(h.diameter, 10, 1e-4);
    EXPECT_FLOAT_EQ(h.zmin, -4);
    EXPECT_FLOAT_EQ(h.zmax, -4);
    EXPECT_EQ(h.profiles.size(), 1u);
}

TEST(HoleFromLoop, SquaresAndEllipsesAreNotHoles)
{
    CPolylinef square;
    // Three points a side, with the thirteenth closing the loop. For i = 4, side is 1 and step is
    // 1, giving (10, 3.33). There are more than the ten points required, so the shape alone has to
    // cause the refusal.
    for (int i = 0; i <= 12; ++i) {
        const int side = (i % 12) / 3, step = (i % 12) % 3;
        const double t = 10.0 * step / 3;
        const Point corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        const Point dir[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
        square.Add(corners[side] + dir[side] * t);
    }
    // Starts from values other than the defaults, so that a write to the record by a refused loop
    // would show.
    hole h = Hole(1, 1, 1);
    EXPECT_FALSE(HoleFromLoop(h, square, 0.127, 10));
    EXPECT_EQ(h.diameter, 1);  // a refused loop leaves the record alone
    EXPECT_TRUE(h.profiles.empty());

    CPolylinef ellipse;
    for (int i = 0; i <= 36; ++i) {
        const double a = 2 * M_PI * (i % 36) / 36;
        // Half-axes of 5.5 and 5 differ by 0.5, far beyond the tolerance of 0.01.
        ellipse.Add(Point(5.5 * std::cos(a), 5 * std::sin(a), 0));
    }
    EXPECT_FALSE(HoleFromLoop(h, ellipse, 0.01, 10));
}

TEST(HoleFromLoopByCircle, FindsTheCentreFromThreePoints)
{
    hole h;
    ASSERT_TRUE(HoleFromLoopByCircle(h, Circle(1, 2, 3, 0, 36), 0.01, 10));
    EXPECT_NEAR(h.p.x, 1, 1e-4);
    EXPECT_NEAR(h.p.y, 2, 1e-4);
    EXPECT_NEAR(h.diameter, 6, 1e-3);
    // Nine points on a true circle exceed the minimum of 5 given here and are still refused, so
    // meeting that minimum is not enough.
    EXPECT_FALSE(HoleFromLoopByCircle(h, Circle(1, 2, 3, 0, 8), 0.01, 5));
}

TEST(FilterHoles, MergesOneHoleFoundAtSeveralHeights)
{
    // The matching records are first and last with another between them, so merging cannot rely on
    // neighbours.
    std::vector<hole> holes{Hole(0, 0, 6, 0), Hole(20, 0, 6, 0), Hole(0, 0, 6, -10)};
    holes[0].profiles.push_back(Circle(0, 0, 3, 0, 10));
    holes[2].profiles.push_back(Circle(0, 0, 3, -10, 10));
    EXPECT_TRUE(FilterHoles(holes, 0.005));
    ASSERT_EQ(holes.size(), 2u);
    // The survivor's height range grows to cover both records, and it takes over the other's
    // profile.
    EXPECT_EQ(holes[0].zmin, -10);
    EXPECT_EQ(holes[0].zmax, 0);
    EXPECT_EQ(holes[0].profiles.size(), 2u);
    EXPECT_EQ(holes[1].p.x, 20);
}

TEST(FilterHoles, MergesWithinTheToleranceOnly)
{
    // The centres are 0.004 apart in both cases. Centre and diameter are each held to 0.005
    // separately: 6.004 merges although both differences together exceed it, and 6.01 does not.
    const struct {
        double second;
        std::size_t left;
    } cases[] = {{6.004, 1}, {6.01, 2}};
    for (const auto& c : cases) {
        std::vector<hole> holes{Hole(0, 0, 6.0), Hole(0.004, 0, c.second)};
        FilterHoles(holes, 0.005);
        EXPECT_EQ(holes.size(), c.left) << c.second;
    }
    // The earlier record survives, whichever matched it.
    std::vector<hole> holes{Hole(5, 5, 3, 1), Hole(0, 0, 6, 2), Hole(0, 0, 6, 3), Hole(5, 5, 3, 4)};
    FilterHoles(holes, 0.005);
    // First and last merge, as do the middle two, leaving z from 1 to 4 at index 0 and from 2 to 3
    // at index 1.
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0].zmax, 4);
    EXPECT_EQ(holes[1].zmin, 2);
    EXPECT_EQ(holes[1].zmax, 3);
    std::vector<hole> none;
    // An empty list also returns true, so the result does not tell whether anything was merged.
    EXPECT_TRUE(FilterHoles(none, 1));
}

// The merge rule written plainly: after each merge, compare again from the start.
void ReferenceFilter(std::vector<hole>& holes, double tolerance)
{
    for (std::size_t i = 0; i < holes.size(); ++i)
        for (std::size_t j = 0; j < holes.size();) {
            // The j != i test keeps a record from matching itself, which it otherwise would at
            // distance 0.
            if (j != i && (holes[i].p - holes[j].p).Length() <= tolerance &&
                std::fabs(holes[i].diameter - holes[j].diameter) <= tolerance) {
                // Merging has to come before the erase, which destroys the record being merged.
                MergeHoles(holes[i], holes[j]);
                holes.erase(holes.begin() + std::ptrdiff_t(j));
                // Erasing an earlier record shifts the survivor down by one, and i follows it;
                // otherwise i would name the next record.
                if (j < i)
                    --i;
                j = 0;
            } else {
                ++j;
            }
        }
}

TEST(FilterHoles, AgreesWithComparingAgainFromTheStart)
{
    // The fixed seed gives the same lists on each run, so a failing round can be repeated.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pick(0, 6);
    for (int round = 0; round < 100; ++round) {
        std::vector<hole> holes;
        for (int k = 0; k < 40; ++k) {
            // The steps are chosen around the tolerance of 0.005. Centres one step apart (0.003)
            // match and two steps (0.006) do not, so A may match B and B match C without A
            // matching C, and the order of merging matters. The height k tells the records apart.
            hole h = Hole(pick(random) * 0.003, pick(random) * 0.003, 6 + pick(random) * 0.002, k);
            // The profile carries k as well, so comparing profiles shows which records were merged
            // and in what order.
            h.profiles.push_back(CPolylinef(Pointf(float(k), 0, 0), Pointf(0, 0, 0)));
            holes.push_back(h);
        }
        std::vector<hole> expected = holes;
        ReferenceFilter(expected, 0.005);
        FilterHoles(holes, 0.005);
        ASSERT_EQ(holes.size(), expected.size()) << round;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            EXPECT_EQ(holes[i].p.x, expected[i].p.x);
            EXPECT_EQ(holes[i].zmin, expected[i].zmin);
            EXPECT_EQ(holes[i].zmax, expected[i].zmax);
            ASSERT_EQ(holes[i].profiles.size(), expected[i].profiles.size());
            for (std::size_t k = 0; k < holes[i].profiles.size(); ++k)
                EXPECT_EQ(holes[i].profiles[k].points, expected[i].profiles[k].points);
        }
    }
}

TEST(MergeNearbyHoles, DropsLaterMembersNearAnEarlierOne)
{
    HoleCluster cluster;
    EXPECT_EQ(cluster.diameter, 0.1);
    // The second record is 0.05 away and merges although its diameter is 8, not 3: only the
    // centres count here. The earlier record keeps its diameter and takes in the lower height.
    cluster.holes = {Hole(0, 0, 3, 0), Hole(0.05, 0, 8, -5), Hole(1, 0, 3, 0)};
    MergeNearbyHoles(cluster, 0.1);
    ASSERT_EQ(cluster.holes.size(), 2u);
    EXPECT_EQ(cluster.holes[0].zmin, -5);
    EXPECT_EQ(cluster.holes[0].diameter, 3);
}

TEST(ClusterHoleDiameters, OneClusterTakesTheMean)
{
    std::vector<HoleCluster> clusters;
    // The mean is (3 + 5 + 10) / 3 = 6, and the 4 returned matches the largest distance from it,
    // that of the 10.
    const double result = ClusterHoleDiameters({Hole(0, 0, 3), Hole(1, 0, 5), Hole(2, 0, 10)}, 1, clusters, true, 100);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_DOUBLE_EQ(clusters[0].diameter, 6);
    EXPECT_EQ(clusters[0].holes.size(), 3u);
    EXPECT_DOUBLE_EQ(result, 4);
}

TEST(ClusterHoleDiameters, TwoSizesGiveTwoExactClusters)
{
    std::vector<HoleCluster> clusters;
    // The sizes alternate, so the grouping cannot come from the order of the list. Each diameter
    // equals its cluster's, which makes the result exactly 0.
    const std::vector<hole> holes{Hole(0, 0, 3), Hole(1, 0, 8), Hole(2, 0, 3), Hole(3, 0, 8)};
    const double result = ClusterHoleDiameters(holes, 2, clusters, true, 100);
    EXPECT_EQ(result, 0);
    // Sorted first, so the checks do not depend on the order in which clusters are made.
    SortClustersDescending(clusters);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].diameter, 8);
    EXPECT_EQ(clusters[1].diameter, 3);
    EXPECT_EQ(clusters[0].holes.size(), 2u);
    EXPECT_EQ(clusters[1].holes.size(), 2u);

    // The same again: a second run does not depend on what the first drew.
    std::vector<HoleCluster> again;
    EXPECT_EQ(ClusterHoleDiameters(holes, 2, again, true, 100), 0);
}

TEST(ClusterHoleDiameters, DisabledHolesBoundTheRangeButJoinNoCluster)
{
    std::vector<HoleCluster> clusters;
    // Were the disabled 50 counted, the mean would be 58 / 3 = 19.3 instead of 4.
    std::vector<hole> holes{Hole(0, 0, 4), Hole(1, 0, 4), Hole(2, 0, 50, 0, false)};
    ClusterHoleDiameters(holes, 1, clusters, true, 100);
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].holes.size(), 2u);
    EXPECT_EQ(clusters[0].diameter, 4);

    // With no holes the clusters passed in are left as they were, not cleared, so a caller reusing
    // a vector has to empty it.
    std::vector<HoleCluster> untouched(3);
    EXPECT_EQ(ClusterHoleDiameters({}, 2, untouched, true, 100), 0);
    EXPECT_EQ(untouched.size(), 3u);
}

TEST(SnapClusterDiameters, RoundsHalvesAwayFromZeroForEveryMember)
{
    std::vector<HoleCluster> clusters(2);
    // 6.25 is exact in binary, so it is a true half at one decimal: 62.5 tenths go to 63, giving
    // 6.3, where rounding to even would give 6.2.
    clusters[0].diameter = 6.25;
    clusters[0].holes = {Hole(0, 0, 6.2), Hole(0, 0, 6.3)};
    clusters[1].diameter = -6.25;
    SnapClusterDiameters(clusters, 1);
    EXPECT_DOUBLE_EQ(clusters[0].diameter, 6.3);
    EXPECT_DOUBLE_EQ(clusters[1].diameter, -6.3);
    // The member was 6.2 and takes the cluster's rounded value, not its own.
    EXPECT_DOUBLE_EQ(clusters[0].holes[0].diameter, 6.3);
    SortClustersAscending(clusters);
    EXPECT_LT(clusters[0].diameter, clusters[1].diameter);
}

TEST(HoleJson, RoundTripsUnderItsOwnKeys)
{
    hole h = Hole(1.5, -2, 6.35, -3);
    h.zmax = 0;
    h.enabled = false;
    h.type = kHoleThrough;
    h.profiles.push_back(Circle(1.5, -2, 3.175, -3, 12));
    json_value value;
    // The second argument picks the direction: 0 writes the record into the value, 1 reads it
    // back.
    EXPECT_TRUE(JsonArchive(value, 0, h));
    // The key's spelling is part of the stored form. Changing it would make values already written
    // read as incomplete.
    EXPECT_TRUE(value.HasMember("emabled"));
    EXPECT_FALSE(value.HasMember("enabled"));

    hole read;
    EXPECT_TRUE(JsonArchive(value, 1, read));
    EXPECT_EQ(read.p.x, 1.5);
    EXPECT_EQ(read.p.y, -2);
    EXPECT_EQ(read.zmin, -3);
    EXPECT_EQ(read.diameter, 6.35);
    EXPECT_FALSE(read.enabled);
    EXPECT_EQ(read.type, kHoleThrough);
    ASSERT_EQ(read.profiles.size(), 1u);
    EXPECT_EQ(read.profiles[0].points, h.profiles[0].points);

    value.RemoveMember("emabled");
    hole keeps;
    // A missing key makes the call return false, but the other fields are still read and the
    // missing one keeps its default of true, though false was written.
    EXPECT_FALSE(JsonArchive(value, 1, keeps));
    EXPECT_TRUE(keeps.enabled);
    EXPECT_EQ(keeps.diameter, 6.35);
    EXPECT_GT(GetHoleMemorySize(h), GetHoleMemorySize(hole()));
}

TEST(FindHoles, FindsRoundLoopsOfAnObjectAndMergesThemAcrossHeights)
{
    std::vector<CPolylinef> closed{Circle(0, 0, 3, 0, 24), Circle(0, 0, 3, -8, 24), Circle(20, 0, 1, 0, 6)};
    CPolylinef square(Pointf(0, 0, 0), Pointf(10, 0, 0), Pointf(10, 10, 0), Pointf(0, 10, 0), Pointf(0, 0, 0));
    square.Subdivide(1, true);
    closed.push_back(square);
    auto object = MakePolygonObject(0, {}, {}, closed);
    // A hole already in the list stays first, and found ones are added after it. Of the loops, the
    // two circles at 0 and -8 become one hole, while the six-cornered loop and the square give
    // none.
    std::vector<hole> holes{Hole(50, 50, 2)};
    FindHoles(object, holes, 0.127);
    ASSERT_EQ(holes.size(), 2u);
    EXPECT_EQ(holes[0].p.x, 50);
    EXPECT_NEAR(holes[1].diameter, 6, 1e-3);
    EXPECT_FLOAT_EQ(holes[1].zmin, -8);
    EXPECT_FLOAT_EQ(holes[1].zmax, 0);
    EXPECT_EQ(holes[1].profiles.size(), 2u);

    std::vector<hole> fromNothing;
    FindHoles(MakePolygonObject(0), fromNothing, 0.127);
    EXPECT_TRUE(fromNothing.empty());
    EXPECT_TRUE(MakeHoleList()->empty());
}

} // namespace
