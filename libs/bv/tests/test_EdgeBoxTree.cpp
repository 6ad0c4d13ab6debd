#include "EdgeBoxTree.h"
#include "RingEdgeTree.h"
#include "RingNesting.h"

#include "bv/ExtrudePolygons.h"
#include "bv/ExtrusionLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

using bv::extrusion_detail::EdgeBox;
using bv::extrusion_detail::EdgeBoxTree;

namespace {

struct BoxCase {
    const char* what;
    std::vector<EdgeBox> boxes;
};

// Small boxes strewn over a square of `side` from `at`, with their sides
// drawn at random (some of no width: level and upright edges).
std::vector<EdgeBox> Strewn(std::mt19937& random, std::size_t count, double at, double side, double size)
{
    std::uniform_real_distribution<double> where(at, at + side), extent(0.0, size);
    std::vector<EdgeBox> boxes;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = where(random), y = where(random);
        const double w = i % 5 == 0 ? 0.0 : extent(random), h = i % 7 == 0 ? 0.0 : extent(random);
        boxes.push_back({x, y, x + w, y + h});
    }
    return boxes;
}

// The edges of concentric squares `gap` apart, as boxes.
std::vector<EdgeBox> NestedSquareEdges(std::size_t count, double gap)
{
    std::vector<EdgeBox> boxes;
    for (std::size_t k = 1; k <= count; ++k) {
        const double h = gap * static_cast<double>(k);
        boxes.push_back({-h, -h, h, -h});
        boxes.push_back({h, -h, h, h});
        boxes.push_back({-h, h, h, h});
        boxes.push_back({-h, -h, -h, h});
    }
    return boxes;
}

std::vector<BoxCase> BoxCases()
{
    std::mt19937 random(124);
    std::vector<BoxCase> cases;
    cases.push_back({"strewn", Strewn(random, 3000, 0.0, 100.0, 3.0)});
    auto stray = Strewn(random, 3000, 0.0, 100.0, 3.0);
    stray.push_back({1e5, 1e5, 1e5 + 1, 1e5 + 1});
    cases.push_back({"strewn with a stray box 100 m away", stray});
    auto huge = Strewn(random, 1000, -1e300, 1e300, 1e299);
    huge.push_back({-1.7e308, -1.7e308, 1.7e308, 1.7e308});
    cases.push_back({"huge coordinates", huge});
    cases.push_back({"denormal coordinates", Strewn(random, 1000, 0.0, 1e-310, 1e-311)});
    cases.push_back({"nested squares", NestedSquareEdges(500, 0.1)});
    cases.push_back({"one box many times", std::vector<EdgeBox>(300, EdgeBox{1, 1, 2, 2})});
    cases.push_back({"one box", {EdgeBox{0, 0, 1, 1}}});
    return cases;
}

EdgeBoxTree Tree(const std::vector<EdgeBox>& boxes)
{
    return EdgeBoxTree(boxes.size(), [&boxes](std::size_t i) { return boxes[i]; }, nullptr);
}

}  // namespace

// The tree finds exactly the pairs of boxes that overlap, each once, as a
// loop over every pair would.
TEST(EdgeBoxTree, FindsTheOverlappingPairsALoopOverAllPairsFinds)
{
    for (const BoxCase& c : BoxCases()) {
        SCOPED_TRACE(c.what);
        std::set<std::pair<std::uint32_t, std::uint32_t>> expected;
        for (std::uint32_t i = 0; i < c.boxes.size(); ++i)
            for (std::uint32_t j = i + 1; j < c.boxes.size(); ++j)
                if (c.boxes[i].Overlaps(c.boxes[j]))
                    expected.emplace(i, j);
        const EdgeBoxTree tree = Tree(c.boxes);
        ASSERT_EQ(tree.Size(), c.boxes.size());
        std::set<std::pair<std::uint32_t, std::uint32_t>> found;
        std::size_t visits = 0;
        for (std::size_t place = 0; place < tree.Size(); ++place)
            tree.OverlappingAfter(place, [&](std::size_t other) {
                ++visits;
                const std::uint32_t a = tree.ItemAt(place), b = tree.ItemAt(other);
                found.emplace(std::min(a, b), std::max(a, b));
            });
        EXPECT_EQ(visits, found.size()) << "a pair visited twice";
        EXPECT_EQ(found, expected);
    }
}

// The nearest item to the left of a point, among those crossing its height,
// is the one a loop over all of them finds.
TEST(EdgeBoxTree, FindsTheNearestItemToTheLeftALoopFinds)
{
    std::mt19937 random(7);
    for (const BoxCase& c : BoxCases()) {
        SCOPED_TRACE(c.what);
        const EdgeBoxTree tree = Tree(c.boxes);
        // An item crosses the height y at its box's centre, where its box spans it.
        const auto crossAt = [&](std::size_t item, double y) {
            const EdgeBox& b = c.boxes[item];
            return b.y0 <= y && y <= b.y1 ? std::clamp(0.5 * b.x0 + 0.5 * b.x1, b.x0, b.x1) : -HUGE_VAL;
        };
        for (int q = 0; q < 200; ++q) {
            const EdgeBox& near = c.boxes[random() % c.boxes.size()];
            const double x = near.x1 + (near.x1 - near.x0) * 0.5, y = 0.5 * near.y0 + 0.5 * near.y1;
            std::size_t expected = tree.Size();
            double best = -HUGE_VAL;
            for (std::size_t i = 0; i < c.boxes.size(); ++i) {
                const double at = crossAt(i, y);
                if (at < x && at > best) {
                    best = at;
                    expected = i;
                }
            }
            const std::size_t place = tree.NearestLeft(x, y, [&](std::size_t p) { return crossAt(tree.ItemAt(p), y); });
            ASSERT_EQ(place == tree.Size(), expected == tree.Size());
            if (place != tree.Size()) {
                EXPECT_EQ(crossAt(tree.ItemAt(place), y), best);
            }
        }
    }
}

// What the queries look at follows what overlaps, not where the rest lies: a
// panel of holes with a square far away, and squares nested far closer than
// their edges are long, each look at a few nodes an edge. (A grid sized by
// the drawing's box put the panel in one cell, every edge against every other.)
TEST(EdgeBoxTree, QueriesLookAtAFewNodesAnEdgeWhateverTheLayout)
{
    std::vector<EdgeBox> panel;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            for (int k = 0; k < 16; ++k) {
                const double a0 = k * 0.3927, a1 = (k + 1) * 0.3927;
                const double x = i * 1.0 + 0.4 * std::cos(a0), y = j * 1.0 + 0.4 * std::sin(a0);
                const double u = i * 1.0 + 0.4 * std::cos(a1), v = j * 1.0 + 0.4 * std::sin(a1);
                panel.push_back({std::min(x, u), std::min(y, v), std::max(x, u), std::max(y, v)});
            }
    for (const double far : {0.0, 1e3, 1e5, 1e8}) {
        std::vector<EdgeBox> boxes = panel;
        if (far > 0)
            for (const EdgeBox& b : std::vector<EdgeBox>{{far, far, far + 1, far}, {far + 1, far, far + 1, far + 1}})
                boxes.push_back(b);
        const struct {
            const char* what;
            std::vector<EdgeBox> boxes;
        } cases[] = {{"panel", boxes}, {"nested squares", NestedSquareEdges(4000, 0.1)}};
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", stray square at " << far);
            const EdgeBoxTree tree = Tree(c.boxes);
            std::size_t looked = 0;
            for (std::size_t place = 0; place < tree.Size(); ++place)
                looked += tree.OverlappingAfter(place, [](std::size_t) {});
            EXPECT_LT(looked, 100 * c.boxes.size());
        }
    }
}

namespace {

double Side(const Point& a, const Point& b, const Point& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Every pair of edges of different rings, or of one ring but not neighbours,
// sorted into crossing (each passing from one side of the other to the other)
// and touching (an end on the other edge).
std::pair<std::size_t, std::size_t> CrossingsAndContacts(const std::vector<std::vector<Point>>& rings)
{
    struct Edge {
        Point a, b;
        std::size_t ring, index, size;
    };
    std::vector<Edge> edges;
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < rings[r].size(); ++i)
            edges.push_back({rings[r][i], rings[r][(i + 1) % rings[r].size()], r, i, rings[r].size()});
    const auto on = [](const Point& a, const Point& b, const Point& p) {
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
               p.y <= std::max(a.y, b.y);
    };
    std::size_t crossings = 0, contacts = 0;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            if (e.ring == f.ring && ((e.index + 1) % e.size == f.index || (f.index + 1) % f.size == e.index))
                continue;
            const double d1 = Side(e.a, e.b, f.a), d2 = Side(e.a, e.b, f.b);
            const double d3 = Side(f.a, f.b, e.a), d4 = Side(f.a, f.b, e.b);
            if (d1 * d2 < 0 && d3 * d4 < 0)
                ++crossings;
            else if ((d1 == 0 && on(e.a, e.b, f.a)) || (d2 == 0 && on(e.a, e.b, f.b)) ||
                     (d3 == 0 && on(f.a, f.b, e.a)) || (d4 == 0 && on(f.a, f.b, e.b)))
                ++contacts;
        }
    return {crossings, contacts};
}

std::vector<Point> Square(double x, double y, double side)
{
    return {Point(x, y, 0), Point(x + side, y, 0), Point(x + side, y + side, 0), Point(x, y + side, 0)};
}

}  // namespace

// The count of crossings and contacts agrees with a loop over every pair of
// edges: random triangles on a lattice of whole numbers (so that many corners
// and edges meet exactly), squares sharing a corner and overlapping sides, and
// each again with a square far away.
TEST(EdgeBoxTree, ContactCountAgreesWithALoopOverEveryPair)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> coordinate(0, 30);
    std::vector<std::vector<Point>> triangles;
    for (int i = 0; i < 300; ++i) {
        std::vector<Point> t;
        for (int k = 0; k < 3; ++k)
            t.emplace_back(coordinate(random), coordinate(random), 0);
        triangles.push_back(t);
    }
    std::vector<std::vector<Point>> cornered;
    for (int i = 1; i <= 40; ++i)
        cornered.push_back(Square(0, 0, i));
    for (const auto& base : {triangles, cornered})
        for (const double far : {0.0, 1e6}) {
            SCOPED_TRACE(::testing::Message() << base.size() << " rings, stray square at " << far);
            auto rings = base;
            if (far > 0)
                rings.push_back(Square(far, far, 1));
            const auto [crossings, contacts] = CrossingsAndContacts(rings);
            const ExtrusionLoad load = MeasureExtrusion(rings);
            EXPECT_EQ(load.crossings, crossings);
            EXPECT_EQ(load.contacts, contacts);
        }
}

namespace {

// Squares nested about the origin, a stray square `far` out or none: square
// 2k + 1 (counting from the innermost, 0) has square 2k as its hole, and the
// stray stands alone.
void ExpectConcentricSquaresFollowTheOddRule(std::size_t squares, double far)
{
    for (const double stray : {0.0, far}) {
        SCOPED_TRACE(stray);
        std::vector<std::vector<Point>> rings;
        for (std::size_t k = 1; k <= squares; ++k)
            rings.push_back(Square(-0.1 * static_cast<double>(k), -0.1 * static_cast<double>(k),
                                   0.2 * static_cast<double>(k)));
        if (stray > 0)
            rings.push_back(Square(stray, stray, 1));
        const auto filing = bv::extrusion_detail::FileRings(rings, nullptr);
        ASSERT_TRUE(filing);
        const auto regions = bv::extrusion_detail::OddRuleRegions(rings, *filing, nullptr);
        ASSERT_TRUE(regions);
        std::set<std::vector<std::size_t>> expected;
        for (std::size_t k = 0; k < squares / 2; ++k)
            expected.insert({2 * k + 1, 2 * k});
        if (stray > 0)
            expected.insert({squares});
        EXPECT_EQ(std::set<std::vector<std::size_t>>(regions->begin(), regions->end()), expected);
    }
}

}  // namespace

// Nested rings find their nesting with a stray ring far away as without it:
// the odd rule fills every other gap between concentric squares.
TEST(EdgeBoxTree, NestingOfConcentricSquaresIgnoresAStrayRing)
{
    ExpectConcentricSquaresFollowTheOddRule(50, 1e8);
}

// Holes drawn on a common baseline: each hole's leftmost point lies at the
// height of the lowest point of a hole to its left, where that hole's two
// edges meet the line from it at one x. The nearer of them just above the
// line is the short one, whose box reaches less far right: the hole lies
// outside the other whichever is met first, in any order of the rings.
TEST(EdgeBoxTree, NestingOfHolesOnTheBaselineOfAVee)
{
    for (const bool reversed : {false, true})
        for (const bool clockwise : {false, true}) {
            SCOPED_TRACE(std::string(reversed ? "reversed" : "in order") + (clockwise ? ", clockwise" : ""));
            std::vector<std::vector<Point>> rings{Square(-5, -5, 20 * 40 + 10)};
            for (int k = 0; k < 40; ++k) {
                const double x = 20.0 * k;
                std::vector<Point> vee{Point(x + 5, 0, 0), Point(x + 5.5, 0.5, 0), Point(x + 8, 10, 0)};
                if (clockwise)
                    std::reverse(vee.begin(), vee.end());
                rings.push_back(vee);
                rings.push_back(Square(x + 10.5, 0, 4));
            }
            if (reversed)
                std::reverse(rings.begin() + 1, rings.end());
            const auto filing = bv::extrusion_detail::FileRings(rings, nullptr);
            ASSERT_TRUE(filing);
            const auto regions = bv::extrusion_detail::OddRuleRegions(rings, *filing, nullptr);
            ASSERT_TRUE(regions);
            ASSERT_EQ(regions->size(), 1u);
            EXPECT_EQ(regions->front().size(), rings.size());
        }
}

namespace {

// Every overlapping pair, by a sweep over the boxes in the order of their left
// sides: each box against those starting before its right side.
std::set<std::pair<std::uint32_t, std::uint32_t>> PairsBySweep(const std::vector<EdgeBox>& boxes)
{
    std::vector<std::uint32_t> order(boxes.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return boxes[a].x0 < boxes[b].x0; });
    std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const EdgeBox& a = boxes[order[i]];
        for (std::size_t j = i + 1; j < order.size() && boxes[order[j]].x0 <= a.x1; ++j) {
            const EdgeBox& b = boxes[order[j]];
            if (a.y0 <= b.y1 && b.y0 <= a.y1)
                pairs.emplace(std::min(order[i], order[j]), std::max(order[i], order[j]));
        }
    }
    return pairs;
}

}  // namespace

// Drawings of millions of edges are sorted in pieces and the pieces merged,
// with the Cancel looked at between: a tree of several pieces, with runs of
// boxes sharing their centres (one box drawn many times, edges on a coarse
// lattice), finds the pairs a sweep finds, and stops at a Cancel polled in
// its making.
TEST(EdgeBoxTree, ATreeOfManySortedPiecesFindsThePairsASweepFinds)
{
    std::mt19937 random(2026);
    std::vector<EdgeBox> boxes = Strewn(random, 500000, 0.0, 3000.0, 2.0);
    std::uniform_int_distribution<int> lattice(0, 400);
    for (int i = 0; i < 200000; ++i) {
        const double x = lattice(random), y = lattice(random) * 7.0;
        boxes.push_back(i % 2 == 0 ? EdgeBox{x, y, x + 0.25, y} : EdgeBox{x, y, x, y + 0.25});
    }
    for (int i = 0; i < 700; ++i)
        boxes.push_back({1500, 1500, 1501, 1501});
    std::shuffle(boxes.begin(), boxes.end(), random);
    std::size_t polls = 0;
    const EdgeBoxTree tree(boxes.size(), [&boxes](std::size_t i) { return boxes[i]; }, [&polls] { ++polls; });
    ASSERT_EQ(tree.Size(), boxes.size());
    std::set<std::pair<std::uint32_t, std::uint32_t>> found;
    for (std::size_t place = 0; place < tree.Size(); ++place)
        tree.OverlappingAfter(place, [&](std::size_t other) {
            const std::uint32_t a = tree.ItemAt(place), b = tree.ItemAt(other);
            found.emplace(std::min(a, b), std::max(a, b));
        });
    EXPECT_EQ(found, PairsBySweep(boxes));
    // Every item once in the tree's order.
    std::vector<std::uint32_t> items;
    for (std::size_t place = 0; place < tree.Size(); ++place)
        items.push_back(tree.ItemAt(place));
    std::sort(items.begin(), items.end());
    EXPECT_TRUE(std::adjacent_find(items.begin(), items.end()) == items.end());

    struct Cancelled {};
    for (const std::size_t at : {std::size_t(1), polls / 3, polls - 1}) {
        SCOPED_TRACE(at);
        std::size_t seen = 0;
        EXPECT_THROW(EdgeBoxTree(boxes.size(), [&boxes](std::size_t i) { return boxes[i]; },
                                 [&] {
                                     if (++seen == at)
                                         throw Cancelled();
                                 }),
                     Cancelled);
    }
}

// The nesting of concentric squares, more edges than one sorted piece holds,
// follows the odd rule: square 2k + 1 (counting from the innermost, 0) with
// square 2k as its hole, with a stray square far away or without.
TEST(EdgeBoxTree, NestingOfManyConcentricSquaresFollowsTheOddRule)
{
    ExpectConcentricSquaresFollowTheOddRule(70000, 1e7);
}
