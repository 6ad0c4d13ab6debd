/*
 * Checks how outlines are cleaned, merged and nested, mostly on cases small enough to work out by
 * hand. NormaliseOutlines merges a list in place and returns a count of merges and duplicates,
 * BuildPocketTree turns contours and islands into nodes, and AttachIslands hands islands to nodes
 * that exist already. Results are compared by area and count, in list order. The tally of failed
 * internal checks is one global, which CheckCounter resets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "../../bv/tests/cancel_once_started.h"
#include "../../bv/tests/log_capture.h"
#include "InternalCheck.h"
#include "bv/progress.h"
#include "camlib/PocketSort.h"
#include "pocket_test_support.h"
#include "region_shapes.h"

using pocket_sort::pocket_list;

namespace {

// What one node should hold; island areas are given without sign, in the node's island order.
struct NodeExpect {
    double area;
    std::vector<double> islandAreas;
};

struct TreeCase {
    const char* name;
    std::vector<CPolyline> contours;
    std::vector<CPolyline> islands;
    std::vector<NodeExpect> nodes;
};

// Works on its own copy, so the caller's outline keeps its direction. Mixed with plain rectangles,
// it shows that input direction does not matter.
CPolyline Clockwise(CPolyline p)
{
    p.Reverse();
    return p;
}

// The listener is a plain function with nowhere to keep state, so the tally is global; being
// atomic, it loses no count if checks fail on several threads.
std::atomic<int> internalChecks{0};
void CountCheck(const char*, const char*, int) { ++internalChecks; }

// Counts the internal checks that fail while it lives.
class CheckCounter {
public:
    // Keeps the listener it replaces for the destructor to put back. The tally restarts from 0, so
    // two counters alive at once would disturb each other.
    CheckCounter() : previous_(cam::SetInternalCheckListener(CountCheck)) { internalChecks = 0; }
    ~CheckCounter() { cam::SetInternalCheckListener(previous_); }
    int Count() const { return internalChecks; }

private:
    cam::InternalCheckListener previous_;
};

// A and B overlap partly; C lies inside their union and overlaps A (and B) partly.
const std::array<CPolyline, 3> kThreeOverlapping = {RectOutline(0, 0, 10, 10), RectOutline(8, 0, 20, 10),
                                                    RectOutline(5, 2, 12, 8)};

}  // namespace

TEST(PocketTree, BuildsOneNodePerSurvivingContourWithTheIslandsInside)
{
    // The areas follow from the rectangles. Two 10 squares sharing a 5 square give 100 + 100 - 25
    // = 175. The island from x 5 to 15 and y 2 to 8 cuts 5 * 6 from its contour, leaving 70. Two
    // 20 squares sharing a 10 square make one island of 400 + 400 - 100 = 700.
    const std::vector<TreeCase> cases = {
        {"identical contours give one node", {RectOutline(0, 0, 10, 10), RectOutline(0, 0, 10, 10)}, {}, {{100, {}}}},
        {"partial overlaps give their union", {RectOutline(0, 0, 10, 10), Clockwise(RectOutline(5, 5, 15, 15))}, {},
         {{175, {}}}},
        {"contour order is kept", {RectOutline(20, 0, 40, 10), RectOutline(0, 0, 10, 10)}, {}, {{200, {}}, {100, {}}}},
        {"a contour inside another stays a top-level node; an island inside both goes to both",
         {RectOutline(0, 0, 100, 100), RectOutline(10, 10, 50, 50)},
         {RectOutline(20, 20, 30, 30)},
         {{10000, {100}}, {1600, {100}}}},
        {"an island equal to a contour removes it", {RectOutline(0, 0, 10, 10), RectOutline(20, 0, 40, 10)},
         {RectOutline(0, 0, 10, 10)}, {{200, {}}}},
        {"a partly overlapping island cuts the contour and is not attached", {RectOutline(0, 0, 10, 10)},
         {RectOutline(5, 2, 15, 8)}, {{70, {}}}},
        {"an enclosing island leaves the contour whole and unattached", {RectOutline(2, 2, 8, 8)},
         {RectOutline(0, 0, 10, 10)}, {{36, {}}}},
        {"overlapping islands become one island outline", {RectOutline(0, 0, 100, 100)},
         {RectOutline(10, 10, 30, 30), Clockwise(RectOutline(20, 20, 40, 40))}, {{10000, {700}}}},
        {"an island outside every contour is attached nowhere", {RectOutline(0, 0, 10, 10)},
         {RectOutline(50, 50, 60, 60)}, {{100, {}}}},
        {"a figure-eight keeps its larger lobe", {FigureEight()}, {}, {{200, {}}}},
        {"three mutually overlapping contours become one",
         {kThreeOverlapping[0], kThreeOverlapping[1], kThreeOverlapping[2]}, {}, {{200, {}}}},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const pocket_list nodes = pocket_sort::BuildPocketTree(c.contours, c.islands, bv::progress::Create());
        ASSERT_EQ(nodes.size(), c.nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const pocket_sort::pocket_node& node = *nodes[i];
            // The sign counts too: an outline must come out with positive area even when a
            // clockwise one went in.
            EXPECT_NEAR(SignedArea(node.outline), c.nodes[i].area, 0.01);
            EXPECT_NEAR(AreaMm2(node.region), c.nodes[i].area, 0.01);
            EXPECT_TRUE(node.outline.First().IsIdentical(node.outline.Last()));
            // Nesting is not recorded here: a contour within another is a node beside it.
            EXPECT_TRUE(node.children.empty());
            ASSERT_EQ(node.islands.size(), c.nodes[i].islandAreas.size());
            for (std::size_t k = 0; k < node.islands.size(); ++k)
                EXPECT_NEAR(std::fabs(SignedArea(node.islands[k])), c.nodes[i].islandAreas[k], 0.01);
        }
    }
}

TEST(PocketTree, AnEmptyContourListGivesNothingAndLogsNothing)
{
    LogCapture log;
    auto progress = bv::progress::Create();
    EXPECT_TRUE(pocket_sort::BuildPocketTree({}, {RectOutline(0, 0, 10, 10)}, progress).empty());
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(progress->GetChildCount(), 0);
}

TEST(PocketTree, RemovesOutlinesOfAtMostTwoGridUnitsAndCountsThem)
{
    // Triangles of exactly 2 and of 3 square grid units that cleaning leaves whole.
    CPolyline two, three, flat;
    // Half of base times height: 0.002 * 0.002 / 2 is 2e-6, or 2 squares of 0.001 by 0.001, and
    // 0.003 * 0.002 / 2 is 3e-6. The first is at the limit and goes, the second is above it and
    // stays.
    two.AddPoint(0, 0, 0).AddPoint(0.002, 0, 0).AddPoint(0.001, 0.002, 0).AddPoint(0, 0, 0);
    three.AddPoint(0, 0, 0).AddPoint(0.003, 0, 0).AddPoint(0.001, 0.002, 0).AddPoint(0, 0, 0);
    flat.AddPoint(20, 20, 0).AddPoint(30, 20, 0).AddPoint(20, 20, 0);

    LogCapture log;
    // Of the contours, two, flat and the empty outline go, while the 10 square and three stay. Of
    // the islands, two goes and the 2 by 2 square stays.
    const pocket_list nodes = pocket_sort::BuildPocketTree({RectOutline(10, 10, 20, 20), two, three, flat, CPolyline()},
                                                           {two, RectOutline(12, 12, 14, 14)}, bv::progress::Create());
    EXPECT_NE(log.Text().find("pocket_sort::BuildPocketTree: Removed contours: 3 (2 remain), Removed islands 1 (1 remain)"),
              std::string::npos)
        << log.Text();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NEAR(SignedArea(nodes[1]->outline), 3e-6, 1e-9);
    EXPECT_EQ(nodes[0]->islands.size(), 1u);
}

TEST(PocketTree, ACancelDuringCleanUpGivesAnEmptyList)
{
    std::mt19937 rng(7);
    const std::vector<CPolyline> contours = RandomStars(rng, 1500, 400, 12);
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_TRUE(pocket_sort::BuildPocketTree(contours, {}, progress).empty());

    progress = bv::progress::Create();
    const pocket_list nodes = RunCancelledOnceStarted(
        progress, [&] { return pocket_sort::BuildPocketTree(contours, contours, progress); });
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(progress->IsCancelled());
}

TEST(NormaliseOutlines, ThreeMutuallyOverlappingOutlinesBecomeOneInAnyOrder)
{
    // Sorted to begin with, because next_permutation returns false on wrapping round to sorted
    // order; from here the loop visits all six.
    std::array<int, 3> order = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        CheckCounter checks;
        std::vector<CPolyline> list = {kThreeOverlapping[order[0]], kThreeOverlapping[order[1]],
                                       kThreeOverlapping[order[2]]};
        // Two merges turn three outlines into one. C adds no area, as it lies within the 20 by 10
        // rectangle that A and B form.
        EXPECT_EQ(pocket_sort::NormaliseOutlines(list, bv::progress::Create()), 2);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_NEAR(SignedArea(list[0]), 200, 1e-6);
        EXPECT_EQ(checks.Count(), 0);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(NormaliseOutlines, AUnionThatGrowsLateStillMeetsTheOutlinesItPassed)
{
    // The first outline's box misses the second's, so the first pass walks past the
    // second before the union with the third reaches it.
    std::vector<CPolyline> list = {RectOutline(0, 0, 10, 10), RectOutline(15, 0, 25, 10), RectOutline(8, 2, 17, 8)};
    // The union with the third runs to x = 17 and so overlaps the second, which starts at 15.
    EXPECT_EQ(pocket_sort::NormaliseOutlines(list, bv::progress::Create()), 2);
    ASSERT_EQ(list.size(), 1u);
    // The third adds only its part across the gap, x 10 to 15 and y 2 to 8.
    EXPECT_NEAR(SignedArea(list[0]), 200 + 5 * 6, 1e-6);
}

TEST(NormaliseOutlines, DropsFlatOutlinesAndDuplicatesAndKeepsNestedOnes)
{
    CPolyline flat;
    flat.AddPoint(0, 0, 0).AddPoint(10, 0, 0).AddPoint(0, 0, 0);
    std::vector<CPolyline> list = {CPolyline(), flat, RectOutline(0, 0, 100, 100), RectOutline(10, 10, 20, 20),
                                   RectOutline(0, 0, 100, 100)};
    // Outlines without area are dropped uncounted; the duplicate is counted.
    EXPECT_EQ(pocket_sort::NormaliseOutlines(list, bv::progress::Create()), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(SignedArea(list[0]), 10000, 1e-6);
    EXPECT_NEAR(SignedArea(list[1]), 100, 1e-6);

    const std::vector<CPolyline> before = {RectOutline(0, 0, 10, 10), RectOutline(5, 5, 15, 15)};
    list = before;
    auto progress = bv::progress::Create();
    progress->Cancel();
    // A cancelled call counts no merge and leaves the overlapping outlines as they were, down to
    // their points.
    EXPECT_EQ(pocket_sort::NormaliseOutlines(list, progress), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].points, before[1].points);
}

TEST(PocketTree, AttachingIslandsStopsAtACancelAndKeepsIt)
{
    pocket_list nodes = {std::make_shared<pocket_sort::pocket_node>(RectOutline(0, 0, 100, 100))};
    auto progress = bv::progress::Create();
    progress->Cancel();
    // Nothing is returned, so the empty island list is the only sign that the call stopped early.
    pocket_sort::AttachIslands(nodes, {RectOutline(10, 10, 20, 20)}, progress);
    EXPECT_TRUE(nodes[0]->islands.empty());
    EXPECT_TRUE(progress->IsCancelled());

    // The same node takes the island once the progress is not cancelled.
    pocket_sort::AttachIslands(nodes, {RectOutline(10, 10, 20, 20)}, bv::progress::Create());
    EXPECT_EQ(nodes[0]->islands.size(), 1u);
}
