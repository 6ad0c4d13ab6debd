/*
 * Runs IntersectPocketTrees on lists of rectangular pockets and compares the pieces with areas
 * worked out by hand. A table drives the first test: each row holds the two input lists and the
 * pieces expected, in order. The second test gives a far larger input and a progress object
 * cancelled before or during the call, where the count returned must be 0.
 */
#include <gtest/gtest.h>

#include "../../bv/tests/cancel_once_started.h"
#include "bv/progress.h"
#include "camlib/PocketSort.h"
#include "pocket_test_support.h"
#include "region_shapes.h"

using pocket_sort::pocket_list;
using pocket_sort::pocket_node;

namespace {

std::shared_ptr<pocket_node> Node(const CPolyline& outline, std::vector<CPolyline> islands = {})
{
    auto node = std::make_shared<pocket_node>(outline);
    node->islands = std::move(islands);
    return node;
}

// The area is that of the full outline; islands are listed apart and not taken off. A 40 x 40
// overlap holding a 10 x 10 island is therefore 1600 with {100}, not 1500.
struct Piece {
    double area;
    std::vector<double> islandAreas;
};

struct IntersectionCase {
    const char* name;
    pocket_list a;
    pocket_list b;
    std::vector<Piece> pieces;
};

}  // namespace

TEST(PocketTreeIntersection, KeepsWhatBothListsAllow)
{
    const CPolyline square = RectOutline(0, 0, 100, 100);
    // Order matters. In the last row the first node of a yields 50 x 50 and 100 x 50, then the
    // second yields 50 x 50: 2500, 5000, 2500.
    const std::vector<IntersectionCase> cases = {
        {"an empty a gives nothing", {}, {Node(square)}, {}},
        {"an empty b gives nothing", {Node(square)}, {}, {}},
        {"disjoint regions give nothing", {Node(square)}, {Node(RectOutline(200, 0, 300, 100))}, {}},
        {"an island of a that covers the intersection removes the piece",
         {Node(square, {RectOutline(40, 40, 60, 60)})},
         {Node(RectOutline(45, 45, 55, 55))},
         {}},
        {"an island of b strictly inside becomes an island of the piece",
         {Node(RectOutline(0, 0, 50, 50))},
         {Node(RectOutline(10, 10, 100, 100), {RectOutline(20, 20, 30, 30)})},
         {{1600, {100}}}},
        {"an island that cuts the intersection gives two pieces",
         {Node(square, {RectOutline(45, 0, 55, 100)})},
         {Node(RectOutline(0, 20, 100, 80))},
         {{2700, {}}, {2700, {}}}},
        {"two nodes of b over one node of a give two pieces, a-major",
         {Node(square), Node(RectOutline(200, 0, 300, 100))},
         {Node(RectOutline(50, 0, 250, 50)), Node(RectOutline(-50, 50, 150, 150))},
         {{2500, {}}, {5000, {}}, {2500, {}}}},
    };
    for (const IntersectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a stale node, so a call that appended to the list or left it alone would
        // fail.
        pocket_list out = {Node(square)};
        const std::uint64_t n = pocket_sort::IntersectPocketTrees(c.a, c.b, out, bv::progress::Create());
        EXPECT_EQ(n, out.size());
        ASSERT_EQ(out.size(), c.pieces.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(SignedArea(out[i]->outline), c.pieces[i].area, 1e-6);
            EXPECT_NEAR(AreaMm2(out[i]->region), c.pieces[i].area, 1e-6);
            EXPECT_TRUE(out[i]->children.empty());
            ASSERT_EQ(out[i]->islands.size(), c.pieces[i].islandAreas.size());
            for (std::size_t k = 0; k < out[i]->islands.size(); ++k)
                EXPECT_NEAR(std::fabs(SignedArea(out[i]->islands[k])), c.pieces[i].islandAreas[k], 1e-6);
        }
    }
}

TEST(PocketTreeIntersection, ACancelReturnsZero)
{
    pocket_list a, b, out;
    // The first 100 strips of b cross all 300 of a, which makes 30000 overlaps to work through.
    for (int i = 0; i < 300; ++i) {
        a.push_back(Node(RectOutline(i * 10, 0, i * 10 + 8, 100), {RectOutline(i * 10 + 2, 40, i * 10 + 6, 60)}));
        b.push_back(Node(RectOutline(0, i, 3000, i + 0.5)));
    }
    auto progress = bv::progress::Create();
    progress->Cancel();
    EXPECT_EQ(pocket_sort::IntersectPocketTrees(a, b, out, progress), 0u);
    EXPECT_TRUE(out.empty());

    // A cancelled progress stays cancelled, so the second run needs a new one.
    progress = bv::progress::Create();
    EXPECT_EQ(RunCancelledOnceStarted(progress, [&] { return pocket_sort::IntersectPocketTrees(a, b, out, progress); }),
              0u);
    EXPECT_TRUE(progress->IsCancelled());
}
