#pragma once
// Nesting of closed outlines for pocketing and path ordering.
//
// BuildPocketTree turns loose contour and island lists into clean clearing
// regions, one node per contour with the islands inside it; IntersectPocketTrees
// keeps what two such lists both allow. BuildPathTree nests closed paths by
// containment so that a cutting operation can cut what lies inside an outline
// before the outline itself; AddPath drops further paths into the deepest node
// that encloses them.
//
// Work is planar: Z values are carried along but never tested. Every containment
// and overlap test goes through the polygon sets (coordinates x 1000, truncated,
// even-odd fill). A cancel seen through the progress gives an empty result or a
// count of 0, never an exception; callers test the progress afterwards.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bv/Polyline.h"
#include "bv/clipper_poly2.h"

namespace bv {
class progress;
}

namespace pocket_sort {

struct pocket_node;
using pocket_list = std::vector<std::shared_ptr<pocket_node>>;

struct pocket_node : std::enable_shared_from_this<pocket_node> {
    CPolyline outline;                // closed boundary
    clipper_poly2 region;             // the boundary as a polygon set
    std::vector<CPolyline> islands;   // outer outlines inside the node that are left standing
    std::vector<CPolyline> paths;     // paths placed here by AddPath
    pocket_list children;             // nested nodes (path ordering only)

    pocket_node() = default;
    explicit pocket_node(const CPolyline& boundary) : outline(boundary), region(boundary) {}
    pocket_node(CPolyline boundary, clipper_poly2 set) : outline(std::move(boundary)), region(std::move(set)) {}
    pocket_node(const pocket_node&) = default;
    pocket_node(pocket_node&&) = default;
    pocket_node& operator=(const pocket_node&) = default;
    pocket_node& operator=(pocket_node&&) = default;
    // Releases the nodes below a level at a time: outlines nest as deep as a
    // drawing's rings inside rings.
    ~pocket_node();

    // True when the region contains the set (the set minus the region is empty).
    bool Contains(const clipper_poly2& set) const;
    // Inserts a closed path with its set at or below this node; false, changing
    // nothing, when the region does not contain the set.
    bool InsertOutline(const CPolyline& path, clipper_poly2 set);
    // Places a path in the deepest node that encloses it, descending through the
    // first enclosing child; false when this node does not enclose it.
    bool AddPath(const CPolyline& path);
    // True when every point of the path has a non-zero winding number about the outline.
    bool Encloses(const CPolyline& path) const;
};

// Every node of the tree below and at root, each after its children (in
// their order), as visit(node).
template <typename Visit>
void ForEachNodeChildrenFirst(const pocket_node& root, Visit&& visit)
{
    std::vector<std::pair<const pocket_node*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto& [node, next] = pending.back();
        if (next < node->children.size()) {
            const pocket_node* child = node->children[next++].get();
            pending.emplace_back(child, 0);
            continue;
        }
        const pocket_node& done = *node;
        pending.pop_back();
        visit(done);
    }
}

// One node per surviving contour, in contour order and flat (contours inside others
// stay top-level nodes), each with the islands its region contains. The progress
// gets two children: clean-up and clipping, then island attachment.
pocket_list BuildPocketTree(std::vector<CPolyline> contours, std::vector<CPolyline> islands,
                            std::shared_ptr<bv::progress> progress);

// Normalises both lists, then cuts from each contour the islands that overlap it
// partly and removes a contour equal to an island. Returns the number of contours
// removed or changed; 0 when cancelled, with the contours left unclipped.
int ClipContoursByIslands(std::vector<CPolyline>& contours, std::vector<CPolyline>& islands,
                          std::shared_ptr<bv::progress> progress);

// Drops outlines without area and duplicates, unites outlines that overlap partly
// and keeps nested ones apart. Returns the number removed or merged; 0 when cancelled.
int NormaliseOutlines(std::vector<CPolyline>& list, std::shared_ptr<bv::progress> progress);

// Gives each node, as its islands, the outer outlines of the union of the islands its
// region contains. An island inside several nodes goes to each of them. A cancel
// leaves the remaining nodes without islands.
void AttachIslands(pocket_list& nodes, std::vector<CPolyline> islands, std::shared_ptr<bv::progress> progress);

// Clears the forest and nests the closed paths in list order. A path that encloses
// earlier roots becomes a root beside them; a path equal to a node becomes its child.
void BuildPathTree(pocket_list& forest, std::vector<CPolyline> paths);

// Every node of a intersected with every node of b, minus the islands of both; each
// piece becomes a node with the holes of its pair as islands. The output (cleared
// first) is a-major. Returns its size, or 0 when cancelled.
std::uint64_t IntersectPocketTrees(const pocket_list& a, const pocket_list& b, pocket_list& out,
                                   std::shared_ptr<bv::progress> progress);

}  // namespace pocket_sort
