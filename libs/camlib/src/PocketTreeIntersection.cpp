// Where two pocket lists both allow clearing: every node of one intersected with
// every node of the other, minus the islands of both.

#include <cstddef>

#include "BoxIndex.h"
#include "PolygonSetTests.h"
#include "bv/progress.h"
#include "camlib/PocketSort.h"

namespace pocket_sort {

namespace {

using cam::pocketing::BoxesOf;
using cam::pocketing::BoxIndex;
using cam::pocketing::SetBox;
using cam::pocketing::SetsOf;

// A node's island sets with their boxes, made once per call.
struct PreparedIslands {
    std::vector<clipper_poly2> sets;
    std::vector<BoundingBox> boxes;

    explicit PreparedIslands(const pocket_node& node) : sets(SetsOf(node.islands)), boxes(BoxesOf(sets)) {}
};

// Cuts the islands that meet the piece out of it; false when nothing is left.
bool CutIslands(clipper_poly2& piece, const PreparedIslands& islands)
{
    for (std::size_t k = 0; k < islands.sets.size(); ++k) {
        if (!SetBox(piece).IntersectsXY(islands.boxes[k]) || !piece.Intersects(islands.sets[k]))
            continue;
        piece = piece.Difference(islands.sets[k]);
        if (piece.IsEmpty())
            return false;
    }
    return true;
}

// The pair's piece split into nodes, each with the holes its region contains.
pocket_list PieceNodes(const clipper_poly2& piece, std::shared_ptr<bv::progress> progress)
{
    pocket_list nodes;
    std::vector<CPolyline> holes;
    CPolyline outline;
    bool hole = false;
    for (int k = 0; piece.GetPolyline(k, outline, hole); ++k) {
        if (hole)
            holes.push_back(outline);
        else
            nodes.push_back(std::make_shared<pocket_node>(outline));
    }
    AttachIslands(nodes, std::move(holes), std::move(progress));
    return nodes;
}

}  // namespace

std::uint64_t IntersectPocketTrees(const pocket_list& a, const pocket_list& b, pocket_list& out,
                                   std::shared_ptr<bv::progress> progress)
{
    out.clear();
    if (!progress)
        progress = bv::progress::Create();
    // One child per node of a, split into one child per node of b that may meet it
    // only while that row is worked on: a child for every pair at once would cost
    // memory in the product of the list sizes.
    progress->CreateChildren(static_cast<int>(a.size()));
    std::vector<BoundingBox> boxesB;
    std::vector<PreparedIslands> islandsB;
    boxesB.reserve(b.size());
    islandsB.reserve(b.size());
    for (const std::shared_ptr<pocket_node>& node : b) {
        boxesB.push_back(SetBox(node->region));
        islandsB.emplace_back(*node);
    }
    const BoxIndex indexB(std::move(boxesB));

    for (std::size_t i = 0; i < a.size(); ++i) {
        if (progress->IsCancelled())
            return 0;
        const pocket_node& nodeA = *a[i];
        const PreparedIslands islandsA(nodeA);
        // Regions whose boxes are apart share nothing.
        const std::vector<std::size_t> near = indexB.Overlapping(SetBox(nodeA.region));
        const std::shared_ptr<bv::progress> row = progress->GetChild(static_cast<int>(i));
        row->CreateChildren(static_cast<int>(near.size()));
        for (std::size_t k = 0; k < near.size(); ++k) {
            const std::size_t j = near[k];
            clipper_poly2 piece = nodeA.region.Intersection(b[j]->region);
            if (piece.IsEmpty() || !CutIslands(piece, islandsA) || !CutIslands(piece, islandsB[j]))
                continue;
            const pocket_list nodes = PieceNodes(piece, row->GetChild(static_cast<int>(k)));
            out.insert(out.end(), nodes.begin(), nodes.end());
        }
        row->CreateChildren(0);
        row->Finish();
    }
    progress->Finish();
    return out.size();
}

}  // namespace pocket_sort
