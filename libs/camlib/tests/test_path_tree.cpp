#include <gtest/gtest.h>

#include <string>

#include "camlib/PocketSort.h"
#include "region_shapes.h"

using pocket_sort::pocket_list;
using pocket_sort::pocket_node;

namespace {

CPolyline Segment(double x0, double y0, double x1, double y1)
{
    CPolyline p;
    p.AddPoint(x0, y0, 0).AddPoint(x1, y1, 0);
    return p;
}

// The forest as nested brackets, one "p" per placed path: "[p[]]" is a root holding
// one path with one empty child.
std::string Describe(const pocket_list& nodes)
{
    std::string out;
    for (const std::shared_ptr<pocket_node>& node : nodes)
        out += "[" + std::string(node->paths.size(), 'p') + Describe(node->children) + "]";
    return out;
}

// Offers a path to the roots in order, as the cutting operations do.
bool Offer(pocket_list& forest, const CPolyline& path)
{
    for (const std::shared_ptr<pocket_node>& root : forest)
        if (root->AddPath(path))
            return true;
    return false;
}

struct PathCase {
    const char* name;
    std::vector<CPolyline> outlines;
    std::vector<CPolyline> open;
    std::vector<bool> taken;
    std::vector<CPolyline> later;  // inserted through the first root after the open paths
    std::string forest;
};

}  // namespace

TEST(PathTree, NestsOutlinesAndPlacesPathsInTheDeepestEnclosingNode)
{
    const CPolyline outer = RectOutline(0, 0, 100, 100);
    const CPolyline middle = RectOutline(10, 10, 50, 50);
    const CPolyline inner = RectOutline(20, 20, 30, 30);
    const std::vector<PathCase> cases = {
        {"an empty forest refuses every path", {}, {Segment(1, 1, 2, 2), CPolyline()}, {false, false}, {}, ""},
        {"outlines given inner first stay sibling roots", {inner, middle, outer}, {}, {}, {}, "[][][]"},
        {"outlines given outer first nest", {outer, middle, inner, RectOutline(60, 60, 70, 70)}, {}, {}, {},
         "[[[]][]]"},
        {"two identical outlines give a root with one child", {outer, outer}, {}, {}, {}, "[[]]"},
        // A set without area is contained in every region, wherever its points lie.
        {"an outline without area goes below the first root",
         {middle, Segment(500, 500, 600, 500).AddPoint(500, 500, 0)}, {}, {}, {}, "[[]]"},
        {"open paths land in the deepest enclosing node",
         {outer, middle, inner},
         {Segment(60, 60, 70, 70), Segment(12, 12, 15, 15), Segment(22, 22, 25, 25)},
         {true, true, true},
         {},
         "[p[p[p]]]"},
        {"a path crossing an outline stays with the parent, or is refused by the root",
         {outer, middle},
         {Segment(20, 20, 70, 20), Segment(50, 50, 150, 50)},
         {true, false},
         {},
         "[p[]]"},
        {"an outline added after open paths takes the enclosed ones down",
         {outer},
         {Segment(21, 21, 29, 29), Segment(70, 70, 80, 80), Segment(15, 15, 45, 45)},
         {true, true, true},
         {middle, inner},
         "[p[p[p]]]"},
        {"a path without points goes down the first-child chain",
         {outer, middle, inner, RectOutline(60, 60, 70, 70)},
         {CPolyline()},
         {true},
         {},
         "[[[p]][]]"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        pocket_list forest = {std::make_shared<pocket_node>(RectOutline(-5, -5, 5, 5))};
        pocket_sort::BuildPathTree(forest, c.outlines);
        for (std::size_t i = 0; i < c.open.size(); ++i)
            EXPECT_EQ(Offer(forest, c.open[i]), c.taken[i]) << "path " << i;
        for (const CPolyline& outline : c.later)
            EXPECT_TRUE(forest.front()->InsertOutline(outline, clipper_poly2(outline)));
        EXPECT_EQ(Describe(forest), c.forest);
    }
}

TEST(PathTree, ChildrenLieInsideTheirParentsAndRootsNeverMove)
{
    pocket_list forest;
    pocket_sort::BuildPathTree(forest, {RectOutline(10, 10, 20, 20), RectOutline(0, 0, 100, 100),
                                        RectOutline(12, 12, 14, 14), RectOutline(30, 30, 40, 40)});
    // The big outline does not adopt the earlier root; the later ones go below the
    // first root that contains them.
    EXPECT_EQ(Describe(forest), "[[]][[]]");
    EXPECT_EQ(forest[1]->children[0]->outline.points, RectOutline(30, 30, 40, 40).points);
    // A node refuses an outline its region does not contain and stays as it was.
    EXPECT_FALSE(forest[0]->InsertOutline(RectOutline(15, 15, 25, 25), clipper_poly2(RectOutline(15, 15, 25, 25))));
    EXPECT_EQ(Describe(forest), "[[]][[]]");
}
