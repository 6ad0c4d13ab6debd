// The path ordering tree: closed paths nested by containment, and further paths
// placed in the deepest node that encloses them.

#include "PolygonSetTests.h"
#include "camlib/PocketSort.h"

namespace pocket_sort {

namespace {

using cam::pocketing::HasArea;
using cam::pocketing::SetBox;

// A closed path on its way into the tree, with what the screens need of it.
struct Candidate {
    const CPolyline& path;
    const clipper_poly2& set;
    BoundingBox box;
    bool hasArea;

    Candidate(const CPolyline& p, const clipper_poly2& s) : path(p), set(s), box(SetBox(s)), hasArea(HasArea(s)) {}
};

// A region cannot contain a set with area whose box lies apart from its own; the box
// test spares a polygon difference for every sibling the path is not in. A set
// without area is contained everywhere, so it is always asked exactly.
bool RegionContains(const pocket_node& node, const Candidate& q)
{
    if (q.hasArea && !SetBox(node.region).IntersectsXY(q.box))
        return false;
    return node.Contains(q.set);
}

// Inserts at or below a node whose region is known to contain the path: it
// goes down through the first child whose region contains it too, and
// becomes a child of the deepest such node.
void InsertContained(pocket_node& node, const Candidate& q)
{
    std::vector<pocket_node*> chain{&node};
    for (;;) {
        pocket_node* inner = nullptr;
        for (const std::shared_ptr<pocket_node>& child : chain.back()->children)
            if (RegionContains(*child, q)) {
                inner = child.get();
                break;
            }
        if (!inner)
            break;
        chain.push_back(inner);
    }
    chain.back()->children.push_back(std::make_shared<pocket_node>(q.path, q.set));
    // Paths placed before this outline may now lie inside a new child, the
    // deepest level's first.
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        std::vector<CPolyline> placed;
        placed.swap((*level)->paths);
        for (const CPolyline& p : placed)
            (*level)->AddPath(p);
    }
}

}  // namespace

pocket_node::~pocket_node()
{
    pocket_list doomed;
    doomed.swap(children);
    while (!doomed.empty()) {
        std::shared_ptr<pocket_node> last = std::move(doomed.back());
        doomed.pop_back();
        // A node held elsewhere as well keeps its children.
        if (last.use_count() == 1)
            for (std::shared_ptr<pocket_node>& child : last->children)
                doomed.push_back(std::move(child));
    }
}

bool pocket_node::Contains(const clipper_poly2& set) const
{
    return region.Contains(set);
}

bool pocket_node::InsertOutline(const CPolyline& path, clipper_poly2 set)
{
    const Candidate q(path, set);
    if (!RegionContains(*this, q))
        return false;
    InsertContained(*this, q);
    return true;
}

bool pocket_node::AddPath(const CPolyline& path)
{
    pocket_node* deepest = this;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const std::shared_ptr<pocket_node>& child : deepest->children)
            if (child->Encloses(path)) {
                deepest = child.get();
                deeper = true;
                break;
            }
    }
    if (deepest == this && !Encloses(path))
        return false;
    deepest->paths.push_back(path);
    return true;
}

bool pocket_node::Encloses(const CPolyline& path) const
{
    for (const Point& p : path)
        if (outline.WindingNumber(p) == 0)
            return false;
    return true;
}

void BuildPathTree(pocket_list& forest, std::vector<CPolyline> paths)
{
    forest.clear();
    for (CPolyline& path : paths) {
        clipper_poly2 set(path);
        const Candidate q(path, set);
        bool placed = false;
        for (const std::shared_ptr<pocket_node>& root : forest)
            if (RegionContains(*root, q)) {
                InsertContained(*root, q);
                placed = true;
                break;
            }
        if (!placed)
            forest.push_back(std::make_shared<pocket_node>(std::move(path), std::move(set)));
    }
}

}  // namespace pocket_sort
