// Outlines nested thousands deep (rings inside rings, as a drawing of
// concentric circles or a relief's contour lines gives them): the nesting
// trees are built, searched, walked and released on a thread of a small
// stack, where a call per level would overflow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bv/clipper_poly2.h"
#include "bv/progress.h"
#include "camlib/MergePocketContours.h"
#include "camlib/OffsetRings.h"
#include "camlib/PocketSort.h"
#include "region_shapes.h"
#include "small_stack.h"
#include "../src/PolyNodeWalk.h"

using pocket_sort::pocket_node;

namespace {

// Square k of a nest: the larger k, the farther out; 1 mm between neighbours.
CPolyline NestSquare(int k)
{
    const double h = 1.0 + k;
    return RectOutline(-h, -h, h, h);
}

// Squares 0 .. n-1 nested, outermost first.
std::vector<CPolyline> NestOutermostFirst(int n)
{
    std::vector<CPolyline> squares;
    for (int k = n - 1; k >= 0; --k)
        squares.push_back(NestSquare(k));
    return squares;
}

// A chain of nodes, each the only child of the one outside it.
std::shared_ptr<pocket_node> NodeChain(int n)
{
    auto root = std::make_shared<pocket_node>(NestSquare(n - 1));
    pocket_node* at = root.get();
    for (int k = n - 2; k >= 0; --k) {
        at->children.push_back(std::make_shared<pocket_node>(NestSquare(k)));
        at = at->children.back().get();
    }
    return root;
}

ClipperLib::PolyTree EvenOddTree(const std::vector<CPolyline>& outlines)
{
    ClipperLib::Clipper clipper;
    for (const CPolyline& outline : outlines)
        clipper.AddPath(clipper_poly2(outline).paths.front(), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return tree;
}

constexpr int kDeepNest = 5000;
// The ring clearing offsets every ring at every level: fewer rings, on a
// smaller stack.
constexpr int kRingNest = 1000;

}  // namespace

// A path ordering tree as deep as the nest: an outline and an open path go
// to its deepest node, every node is visited after the nodes inside it, and
// the whole tree is released.
TEST(DeepOutlineNesting, PathTreeIsSearchedWalkedAndReleasedWithoutACallPerLevel)
{
    RunOnSmallStack([] {
        std::shared_ptr<pocket_node> root = NodeChain(kDeepNest);
        const CPolyline inner = RectOutline(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(root->InsertOutline(inner, clipper_poly2(inner)));
        CPolyline open;
        open.Add(Point(-0.25, 0, 0));
        open.Add(Point(0.25, 0, 0));
        EXPECT_TRUE(root->AddPath(open));

        std::vector<const pocket_node*> order;
        pocket_sort::ForEachNodeChildrenFirst(*root, [&](const pocket_node& n) { order.push_back(&n); });
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kDeepNest) + 1);
        // The inserted outline is the deepest node and holds the open path.
        EXPECT_EQ(order.front()->outline.Size(), inner.Size());
        EXPECT_TRUE(order.front()->children.empty());
        EXPECT_EQ(order[1]->paths.size(), 0u);
        EXPECT_EQ(order.front()->paths.size(), 1u);
        EXPECT_EQ(order.back(), root.get());
        for (std::size_t i = 1; i < order.size(); ++i)
            ASSERT_EQ(order[i]->children.size(), 1u) << i;
        root.reset();
    });
}

// The tree built from the outlines themselves, outermost first, nests them
// all; a smaller nest, on a smaller stack, keeps the search (quadratic in
// the depth) short.
TEST(DeepOutlineNesting, PathTreeBuiltFromANestHoldsItAsAChain)
{
    RunOnSmallStack([] {
        const int n = 1000;
        pocket_sort::pocket_list forest;
        pocket_sort::BuildPathTree(forest, NestOutermostFirst(n));
        ASSERT_EQ(forest.size(), 1u);
        int depth = 0;
        for (const pocket_node* at = forest.front().get(); !at->children.empty(); at = at->children.front().get()) {
            ASSERT_EQ(at->children.size(), 1u);
            ++depth;
        }
        EXPECT_EQ(depth, n - 1);
        forest.clear();
    }, 64 * 1024);
}

// Even-odd nesting of the clipping library's trees: every other square is
// a region, with the square inside it as its island.
TEST(DeepOutlineNesting, PocketRegionsOfADeepNest)
{
    RunOnSmallStack([] {
        const std::vector<cam::pocket_region> regions =
            BuildPocketRegions(NestOutermostFirst(kDeepNest), 1, 0.001, bv::progress::Create());
        ASSERT_EQ(regions.size(), static_cast<std::size_t>(kDeepNest / 2));
        for (const cam::pocket_region& r : regions)
            ASSERT_EQ(r.islands.size(), 1u);
    });
}

// The ring clearing of a whole nest starts from its paths, taken from the
// tree at every depth.
TEST(DeepOutlineNesting, RingClearingOfADeepNest)
{
    RunOnSmallStack([] {
        ClipperLib::PolyTree tree = EvenOddTree(NestOutermostFirst(kRingNest));
        ASSERT_EQ(tree.ChildCount(), 1);
        std::vector<RingChain> chains;
        ClearPolygon(*tree.Childs.front(), 0.2, 0.4, 0.01, chains);
        EXPECT_FALSE(chains.empty());
    }, 64 * 1024);
}

// The walk keeps the clipping library's own order: node, then its children
// in turn, depth first.
TEST(DeepOutlineNesting, PolygonTreeWalkKeepsTheLibrarysOrder)
{
    std::vector<CPolyline> outlines = NestOutermostFirst(7);
    for (const CPolyline& beside : NestOutermostFirst(4)) {
        CPolyline moved;
        for (const Point& p : beside)
            moved.Add(Point(p.x + 100, p.y, 0));
        outlines.push_back(moved);
    }
    ClipperLib::PolyTree tree = EvenOddTree(outlines);
    std::vector<const ClipperLib::PolyNode*> library, walk;
    for (const ClipperLib::PolyNode* n = tree.GetFirst(); n != nullptr; n = n->GetNext())
        library.push_back(n);
    std::vector<int> depths;
    ForEachPolyNodeDepthFirst(tree, [&](const ClipperLib::PolyNode& n, int depth) {
        if (depth > 0)
            walk.push_back(&n);
        depths.push_back(depth);
    });
    EXPECT_EQ(walk, library);
    ASSERT_EQ(library.size(), 11u);
    EXPECT_EQ(*std::max_element(depths.begin(), depths.end()), 7);
}
