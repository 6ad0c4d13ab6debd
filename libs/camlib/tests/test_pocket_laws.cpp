// Laws of the nesting and region builders on random outline sets, checked with the
// polygon sets themselves.

#include <gtest/gtest.h>

#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "camlib/PocketSort.h"
#include "pocket_test_support.h"

using pocket_sort::pocket_list;
using pocket_sort::pocket_node;

namespace {

// Stars, some nested in others, and a few self-crossing rings.
std::vector<CPolyline> RandomOutlines(std::mt19937& rng, int stars, int rings, double field)
{
    std::vector<CPolyline> out = RandomStars(rng, stars, field, field / 4);
    std::uniform_real_distribution<double> at(0.0, field);
    // Both stars of a pair share one centre, and their sizes are fractions of the field: with a
    // field of 100 the arguments are 10 and 16.7 for the first, 2.5 and 5 for the second. Asking
    // for 24 stars adds 8 such pairs.
    for (int i = 0; i < stars / 3; ++i) {
        const double x = at(rng), y = at(rng);
        out.push_back(RingOutline(region_oracle::RandomStar(rng, 7, x, y, field / 10, field / 6)));
        out.push_back(RingOutline(region_oracle::RandomStar(rng, 7, x, y, field / 40, field / 20)));
    }
    for (int i = 0; i < rings; ++i)
        out.push_back(RingOutline(region_oracle::RandomRing(rng, 6, at(rng), at(rng), field / 5)));
    return out;
}

// Joins the islands one by one, so ground under two overlapping islands counts once. A node
// without islands gives the empty set.
clipper_poly2 IslandsOf(const pocket_node& node)
{
    clipper_poly2 islands;
    for (const CPolyline& island : node.islands)
        islands = islands.Union(clipper_poly2(island));
    return islands;
}

// Rounding can leave thin strips along shared edges, so two sets count as apart while their common
// area is no more than kSliverArea.
bool OverlapIsSliver(const clipper_poly2& a, const clipper_poly2& b)
{
    return AreaMm2(a.Intersection(b)) <= kSliverArea;
}

}  // namespace

// Two regions may be apart or one inside the other, but may not cross. Their order in the list
// does not say which is the inner one, so each pair is taken once and containment is tried both
// ways.
TEST(PocketLaws, TreeNodesOverlapOnlyWhenNestedAndHoldTheirIslands)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const std::vector<CPolyline> contours = RandomOutlines(rng, 24, 4, 100);
        const std::vector<CPolyline> islands = RandomStars(rng, 20, 100, 8);
        const pocket_list nodes = pocket_sort::BuildPocketTree(contours, islands, bv::progress::Create());
        ASSERT_FALSE(nodes.empty());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // A node's region keeps the ground under its islands, so the islands must lie inside
            // it.
            EXPECT_TRUE(InsideUpToSlivers(IslandsOf(*nodes[i]), nodes[i]->region)) << "node " << i;
            for (std::size_t j = i + 1; j < nodes.size(); ++j) {
                const clipper_poly2& a = nodes[i]->region;
                const clipper_poly2& b = nodes[j]->region;
                EXPECT_TRUE(OverlapIsSliver(a, b) || InsideUpToSlivers(a, b) || InsideUpToSlivers(b, a))
                    << "nodes " << i << " and " << j;
            }
        }
    }
}

TEST(PocketLaws, IntersectedNodesLieInsideBothRegionsAndOutsideTheirIslands)
{
    for (unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const pocket_list a = pocket_sort::BuildPocketTree(RandomOutlines(rng, 12, 2, 100), RandomStars(rng, 12, 100, 8),
                                                           bv::progress::Create());
        const pocket_list b = pocket_sort::BuildPocketTree(RandomOutlines(rng, 12, 2, 100), RandomStars(rng, 12, 100, 8),
                                                           bv::progress::Create());
        pocket_list out;
        pocket_sort::IntersectPocketTrees(a, b, out, bv::progress::Create());
        ASSERT_FALSE(out.empty());
        for (std::size_t k = 0; k < out.size(); ++k) {
            // Takes out the node's own islands first: its region may still span an island of a
            // source tree, as long as the node lists that island too.
            const clipper_poly2 cleared = out[k]->region.Difference(IslandsOf(*out[k]));
            // One pair of source nodes has to meet all four conditions at once; lying inside one
            // node of a and clear of the islands of another would not do. After the first match
            // the short circuit skips the remaining polygon work.
            bool placed = false;
            for (const auto& na : a)
                for (const auto& nb : b)
                    placed = placed || (InsideUpToSlivers(out[k]->region, na->region) &&
                                        InsideUpToSlivers(out[k]->region, nb->region) &&
                                        OverlapIsSliver(cleared, IslandsOf(*na)) &&
                                        OverlapIsSliver(cleared, IslandsOf(*nb)));
            EXPECT_TRUE(placed) << "node " << k;
        }
    }
}

TEST(PocketLaws, RegionsDoNotOverlap)
{
    for (int keepSeparate : {0, 1}) {
        for (unsigned seed : {6u, 7u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " keepSeparate " << keepSeparate);
            std::mt19937 rng(seed);
            const std::vector<cam::pocket_region> regions =
                BuildPocketRegions(RandomOutlines(rng, 24, 6, 100), keepSeparate, 0.025, bv::progress::Create());
            ASSERT_FALSE(regions.empty());
            std::vector<clipper_poly2> sets;
            for (const cam::pocket_region& r : regions) {
                // A region can sit within another's island, as the innermost square in the region
                // tests does, so comparing outer outlines alone would report overlaps that are
                // allowed.
                clipper_poly2 set(r.outer);
                for (const CPolyline2d& island : r.islands)
                    set.AddPolyline(island, true);
                sets.push_back(set);
            }
            for (std::size_t i = 0; i < sets.size(); ++i)
                for (std::size_t j = i + 1; j < sets.size(); ++j)
                    EXPECT_TRUE(OverlapIsSliver(sets[i], sets[j])) << "regions " << i << " and " << j;
        }
    }
}
