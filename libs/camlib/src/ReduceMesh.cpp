/*
 * Turns a height grid into triangles, using few where the surface is flat and more where it bends.
 * Two right triangles covering the grid become the roots of a binary tree; they are first halved
 * to a uniform depth, then leaf by leaf wherever the angle, distance or hole tests ask for it.
 * Neighbour links make a split carry over to the triangle across the hypotenuse, so both sides
 * share the new vertex. The leaves are then gathered as surface triangles and as wall edges down
 * to the bottom, and appended only once no cancel can follow.
 */
#include "camlib/ReduceMesh.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <deque>
#include <memory>
#include <utility>

#include "bv/progress.h"

namespace {

// Kept as it stands: the limit angle is converted with this value of pi.
constexpr double kPi = 3.14159;
// Refine takes one off before testing, so 15 gives 14 rounds of halving: 2^14 = 16384 leaves under
// each root.
constexpr int kUniformDepth = 15;
// Nodes or triangles handled between two looks at the cancel flag.
constexpr long kCancelPollInterval = 4096;

struct Vertex {
    int i = 0;
    int j = 0;
};

// A right triangle whose hypotenuse runs from v0 to v1, opposite the apex. The links own nothing,
// and a neighbour link is null where that edge lies on the grid's border. Split sets both children
// together, so testing one is enough to tell a leaf.
struct BinTriNode {
    BinTriNode* first = nullptr;
    BinTriNode* second = nullptr;
    BinTriNode* left = nullptr;   // across apex - base vertex 1
    BinTriNode* right = nullptr;  // across apex - base vertex 0
    BinTriNode* base = nullptr;   // across the hypotenuse
    Vertex apex, v0, v1;

    bool IsLeaf() const { return first == nullptr; }
};

// In a neighbour, the link that pointed to `from` now points to `to`; the
// links are tried in the order given.
void Relink(BinTriNode* n, BinTriNode* from, BinTriNode* to, BinTriNode* BinTriNode::* a, BinTriNode* BinTriNode::* b,
            BinTriNode* BinTriNode::* c)
{
    if (!n)
        return;
    if (n->*a == from)
        n->*a = to;
    else if (n->*b == from)
        n->*b = to;
    else if (n->*c == from)
        n->*c = to;
}

// Meant for a single Run: nodes is never cleared, so a second run would count the first one's
// nodes against the budget. The raster is held by reference and must outlive the reducer.
class MeshReducer {
public:
    MeshReducer(const CutSimGrid& raster, double xyScale, double zScale, double tolerance, double angle,
                double bottom, bv::kill_flag_t* cancel)
        : raster(raster), xyScale(xyScale), zScale(zScale), tolerance(tolerance),
          cosLimit(std::cos(angle * kPi / 180.0)), bottom(bottom), N(raster.GetWidth() - 1),
          M(raster.GetHeight() - 1), cancel(cancel)
    {
    }

    // False when cancelled, with nothing appended.
    bool Run(std::vector<tri>& out, ReduceMeshStats* stats)
    {
        // The roots share the diagonal from (N, 0) to (0, M) and name its ends in opposite order.
        // ForceSplit relies on that order when it joins the four halves, and Split hands it down.
        BinTriNode* r0 = NewNode({0, 0}, {N, 0}, {0, M});
        BinTriNode* r1 = NewNode({N, M}, {0, M}, {N, 0});
        r0->base = r1;
        r1->base = r0;
        roots = {r0, r1};
        for (BinTriNode* r : roots)
            Refine(r, kUniformDepth);
        if (Cancelled() || !Adapt())
            return false;

        std::vector<std::pair<Vertex, Vertex>> walls;
        std::vector<const BinTriNode*> surface;
        long leaves = 0;
        for (BinTriNode* r : roots)
            Walk(r, [&](const BinTriNode& t) {
                ++leaves;
                CollectWalls(t, walls);
                if (!Below(t.apex) && !Below(t.v0) && !Below(t.v1))
                    surface.push_back(&t);
            });
        // Last look at the cancel flag, since everything below writes to out or stats.
        if (Cancelled())
            return false;
        spdlog::info("ReduceMesh: First pass triangle count {}", leaves);

        out.reserve(out.size() + 2 * walls.size() + surface.size());
        for (const auto& [a, b] : walls)
            AppendWall(out, World(a), World(b), static_cast<float>(bottom));
        // Nodes run counterclockwise seen from above; reading them from v1 back to the apex gives
        // clockwise triangles.
        for (const BinTriNode* t : surface)
            out.push_back({World(t->v1), World(t->v0), World(t->apex)});
        if (stats) {
            stats->nodes = static_cast<long>(nodes.size());
            stats->firstPassTriangles = leaves;
        }
        return true;
    }

private:
    bool Cancelled() const { return cancel && cancel->IsKilled(); }

    BinTriNode* NewNode(Vertex apex, Vertex v0, Vertex v1)
    {
        nodes.push_back(std::make_unique<BinTriNode>());
        BinTriNode* n = nodes.back().get();
        n->apex = apex;
        n->v0 = v0;
        n->v1 = v1;
        return n;
    }

    double Z(Vertex v) const { return raster.HeightAt(v.i, v.j) * zScale; }
    // A height exactly at the bottom counts as a hole; the comparison is made after zScale is
    // applied.
    bool Below(Vertex v) const { return Z(v) <= bottom; }
    Point Local(Vertex v) const { return Point(v.i * xyScale, v.j * xyScale, Z(v)); }
    Pointf World(Vertex v) const
    {
        const Point2d o = raster.GetOrigin();
        const Point p = Local(v);
        return Pointf(static_cast<float>(p.x + o.x), static_cast<float>(p.y + o.y), static_cast<float>(p.z));
    }
    bool OnBorder(Vertex v) const { return v.i <= 0 || v.i >= N || v.j <= 0 || v.j >= M; }

    // Points upwards, as the nodes run counterclockwise. A triangle without area keeps the zero
    // vector instead of dividing by zero; its dot products are 0, which fails any angle limit
    // under 90 degrees.
    Point Normal(const BinTriNode& t) const
    {
        const Point a = Local(t.apex);
        Point n = (Local(t.v0) - a).Cross(Local(t.v1) - a);
        const double length = n.Length();
        if (length > 0.0)
            n = n / length;
        return n;
    }

    // Halves round up, so ends 0 and 5 give 3. The sum does not depend on which end is v0, so the
    // triangle across the hypotenuse gets the same vertex and no crack opens.
    static Vertex Midpoint(const BinTriNode& t)
    {
        return {static_cast<int>(std::floor(0.5 + (t.v0.i + t.v1.i) / 2.0)),
                static_cast<int>(std::floor(0.5 + (t.v0.j + t.v1.j) / 2.0))};
    }

    static bool Same(Vertex a, Vertex b) { return a.i == b.i && a.j == b.j; }

    bool CanSplit(const BinTriNode& t) const
    {
        const Vertex m = Midpoint(t);
        if (Same(m, t.apex) || Same(m, t.v0) || Same(m, t.v1))
            return false;
        return std::abs(t.v1.i - t.v0.i) > 1 || std::abs(t.v1.j - t.v0.j) > 1;
    }

    // Each child's hypotenuse is one of the parent's short sides, so the neighbour there becomes
    // the child's base. The links across the two halves of the old hypotenuse stay null until
    // ForceSplit fills them.
    void Split(BinTriNode* t)
    {
        if (!t->IsLeaf())
            return;
        const Vertex m = Midpoint(*t);
        BinTriNode* f = NewNode(m, t->apex, t->v0);
        BinTriNode* s = NewNode(m, t->v1, t->apex);
        t->first = f;
        t->second = s;
        f->right = s;
        s->left = f;
        f->base = t->right;
        Relink(t->right, t, f, &BinTriNode::base, &BinTriNode::right, &BinTriNode::left);
        s->base = t->left;
        Relink(t->left, t, s, &BinTriNode::base, &BinTriNode::left, &BinTriNode::right);
    }

    void ForceSplit(BinTriNode* t)
    {
        if (!t->IsLeaf())
            return;
        if (!t->base) {
            Split(t);
            return;
        }
        // A base that does not point back is a coarser triangle. Splitting it first makes Relink
        // point t->base at the child that shares the whole hypotenuse, which is why the base is
        // read again afterwards.
        if (t->base->base != t)
            ForceSplit(t->base);
        BinTriNode* b = t->base;
        Split(t);
        Split(b);
        t->first->left = b->second;
        t->second->right = b->first;
        b->first->left = t->second;
        b->second->right = t->first;
    }

    void Refine(BinTriNode* t, int depth)
    {
        --depth;
        if (depth <= 0)
            return;
        // The node may already have been split as the partner of an earlier one.
        if (t->IsLeaf())
            ForceSplit(t);
        Refine(t->first, depth);
        Refine(t->second, depth);
    }

    int BelowCount(const BinTriNode& t) const { return Below(t.apex) + Below(t.v0) + Below(t.v1); }

    // Needs a non-null base, which Adapt checks first. A triangle partly over a hole is split to
    // follow the hole's edge more closely. As n has unit length, its dot product with the step to
    // the opposite apex is that apex's distance from this triangle's plane, in scaled units.
    bool NeedsSplit(const BinTriNode& t) const
    {
        const int below = BelowCount(t);
        if (below == 1 || below == 2)
            return true;
        const Point n = Normal(t);
        if (n.Dot(Normal(*t.base)) < cosLimit)
            return true;
        if (std::fabs(n.Dot(Local(t.base->apex) - Local(t.apex))) > tolerance)
            return true;
        return t.left && n.Dot(Normal(*t.left)) < cosLimit;
    }

    // Breadth-first, so that when the budget runs out the finest nodes are the
    // ones left waiting.
    // False when cancelled.
    bool Adapt()
    {
        std::deque<BinTriNode*> queue(roots.begin(), roots.end());
        long handled = 0;
        // Inner nodes count too: the uniform pass alone has made 2 * (2^15 - 1) = 65534.
        while (!queue.empty() && static_cast<long>(nodes.size()) < kReduceMeshNodeBudget) {
            if (++handled % kCancelPollInterval == 0 && Cancelled())
                return false;
            BinTriNode* t = queue.front();
            queue.pop_front();
            if (t->IsLeaf() && BelowCount(*t) == 3)
                continue;
            if (t->IsLeaf() && t->base && CanSplit(*t) && NeedsSplit(*t))
                ForceSplit(t);
            // True both for nodes split earlier and for one split just above, so the walk goes
            // down from the roots to the new leaves.
            if (!t->IsLeaf()) {
                queue.push_back(t->second);
                queue.push_back(t->first);
            }
        }
        return true;
    }

    template <class F>
    void Walk(const BinTriNode* t, F&& visit) const
    {
        // Iterative: the tree can be far deeper than the uniform levels.
        std::vector<const BinTriNode*> stack{t};
        while (!stack.empty()) {
            const BinTriNode* n = stack.back();
            stack.pop_back();
            if (n->IsLeaf()) {
                visit(*n);
                continue;
            }
            stack.push_back(n->first);
            stack.push_back(n->second);  // the second child is visited first
        }
    }

    void CollectWalls(const BinTriNode& t, std::vector<std::pair<Vertex, Vertex>>& walls) const
    {
        // One bit per vertex: only the apex below gives 1 and the wall from v0 to v1. With two
        // below, as in 3, 5 or 6, no edge has both ends above the hole, so none is added here.
        const int below = (Below(t.apex) ? 1 : 0) | (Below(t.v0) ? 2 : 0) | (Below(t.v1) ? 4 : 0);
        // The one edge between the two vertices above a hole, in the triangle's order.
        if (below == 1)
            walls.emplace_back(t.v0, t.v1);
        else if (below == 2)
            walls.emplace_back(t.v1, t.apex);
        else if (below == 4)
            walls.emplace_back(t.apex, t.v0);
        const auto border = [&](Vertex v) { return !Below(v) && OnBorder(v); };
        const int edge = (border(t.apex) ? 1 : 0) | (border(t.v0) ? 2 : 0) | (border(t.v1) ? 4 : 0);
        if (edge == 3)
            walls.emplace_back(t.apex, t.v0);
        else if (edge == 6)
            walls.emplace_back(t.v0, t.v1);
        else if (edge == 5)
            walls.emplace_back(t.v1, t.apex);
    }

    const CutSimGrid& raster;
    double xyScale, zScale, tolerance, cosLimit, bottom;
    int N, M;
    std::vector<BinTriNode*> roots;
    // Owns every node; the raw pointers in the tree, the queue and the surface list stay valid as
    // long as the reducer lives.
    std::deque<std::unique_ptr<BinTriNode>> nodes;
    bv::kill_flag_t* cancel;
};

} // namespace

// Appends to out and keeps what it already holds. Both stats and cancel may be null; a cancelled
// run returns false and leaves stats unwritten.
bool ReduceMesh(std::vector<tri>& out, const CutSimGrid& raster, double xyScale, double zScale, double tolerance,
                double angleDegrees, double bottom, ReduceMeshStats* stats, bv::kill_flag_t* cancel)
{
    // A raster without two vertices a side has no triangle to make.
    if (raster.GetWidth() < 2 || raster.GetHeight() < 2) {
        if (stats)
            *stats = {};
        return true;
    }
    MeshReducer reducer(raster, xyScale, zScale, tolerance, angleDegrees, bottom, cancel);
    return reducer.Run(out, stats);
}
