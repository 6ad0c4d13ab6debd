// Where two pocket lists both allow clearing: every node of one intersected with
// every node of the other, minus the islands of both.

#include <cstddef>

#include "PolygonSetTests.h"
#include "bv/progress.h"
#include "camlib/PocketSort.h"

namespace pocket_sort {

namespace {

using cam::pocketing::SetBox;

// A node's region and island sets with their boxes, made once per call.
struct PreparedNode {
    BoundingBox box;
    std::vector<clipper_poly2> islands;
    std::vector<BoundingBox> islandBoxes;

    explicit PreparedNode(const pocket_node& node) : box(SetBox(node.region))
    {
        islands.reserve(node.islands.size());
        islandBoxes.reserve(node.islands.size());
        for (const CPolyline& island : node.islands) {
            islands.emplace_back(island);
            islandBoxes.push_back(SetBox(islands.back()));
        }
    }
};

// Cuts the islands that meet the piece out of it; false when nothing is left.
bool CutIslands(clipper_poly2& piece, const PreparedNode& node)
{
    for (std::size_t k = 0; k < node.islands.size(); ++k) {
        if (!SetBox(piece).IntersectsXY(node.islandBoxes[k]) || !piece.Intersects(node.islands[k]))
            continue;
        piece = piece.Difference(node.islands[k]);
        if (piece.IsEmpty())
            return false;
    }
    return true;
}

}  // namespace

std::uint64_t IntersectPocketTrees(const pocket_list& a, const pocket_list& b, pocket_list& out,
                                   std::shared_ptr<bv::progress> progress)
{
    out.clear();
    if (!progress)
        progress = bv::progress::Create();
    // One child per node of a, split into one child per node of b only while that
    // row is worked on: a child for every pair at once would cost memory in the
    // product of the list sizes.
    progress->CreateChildren(static_cast<int>(a.size()));
    std::vector<PreparedNode> preparedB;
    preparedB.reserve(b.size());
    for (const std::shared_ptr<pocket_node>& node : b)
        preparedB.emplace_back(*node);

    for (std::size_t i = 0; i < a.size(); ++i) {
        if (progress->IsCancelled())
            return 0;
        const pocket_node& nodeA = *a[i];
        const PreparedNode preparedA(nodeA);
        const std::shared_ptr<bv::progress> row = progress->GetChild(static_cast<int>(i));
        row->CreateChildren(static_cast<int>(b.size()));
        for (std::size_t j = 0; j < b.size(); ++j) {
            const pocket_node& nodeB = *b[j];
            if (!preparedA.box.IntersectsXY(preparedB[j].box))
                continue;
            clipper_poly2 piece = nodeA.region.Intersection(nodeB.region);
            if (piece.IsEmpty() || !CutIslands(piece, preparedA) || !CutIslands(piece, preparedB[j]))
                continue;

            pocket_list local;
            std::vector<CPolyline> holes;
            CPolyline outline;
            bool hole = false;
            for (int k = 0; piece.GetPolyline(k, outline, hole); ++k) {
                if (hole)
                    holes.push_back(outline);
                else
                    local.push_back(std::make_shared<pocket_node>(outline));
            }
            AttachIslands(local, std::move(holes), row->GetChild(static_cast<int>(j)));
            out.insert(out.end(), local.begin(), local.end());
        }
        row->CreateChildren(0);
        row->Finish();
    }
    progress->Finish();
    return out.size();
}

}  // namespace pocket_sort
