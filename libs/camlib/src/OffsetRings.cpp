#include "camlib/OffsetRings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "ParallelPocketCore.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "bv/clipper_poly2.h"
#include "PolyNodeWalk.h"
#include "camlib/OutlineOffsetter.h"

namespace {

constexpr double kCleanDistance = 1.415;  // integer units
constexpr double kRingSimplify = 0.001;
constexpr double kInsertSnap = 0.001;
constexpr double kLinkFactor = 1.5;  // link distance in step-overs

// One ring level of one piece of the polygon.
struct node {
    ClipperLib::Paths paths;         // cleaned outlines of the level, offset to make the next one
    std::vector<CPolyline2d> outer;  // the outer ring; after linking, a chain ending with it
    std::vector<RingChain> holes;    // one chain per hole ring, ending with that ring
    int level = -1;
    std::vector<std::shared_ptr<node>> children;  // pieces of the next level inside this one

    void AddPath(const ClipperLib::Path& path);
    void RemoveEmptyHoleChains();
    void Link(std::vector<std::shared_ptr<node>>& separate, double linkDistance);
};

using NodeList = std::vector<std::shared_ptr<node>>;

CPolyline2d ToPolyline2d(const ClipperLib::Path& path) { return clipper_poly2::PathToPolyline2d(path, true); }

void node::AddPath(const ClipperLib::Path& path)
{
    ClipperLib::Path cleaned;
    ClipperLib::CleanPolygon(path, cleaned, kCleanDistance);
    if (cleaned.size() < 3)
        return;
    paths.push_back(cleaned);
    CPolyline2d ring = ToPolyline2d(cleaned);
    ring.Simplify(kRingSimplify);
    ring.Close();
    if (ClipperLib::Orientation(path)) {
        ring.MakeCW();
        outer.push_back(std::move(ring));
    } else {
        ring.MakeCCW();
        holes.push_back(RingChain{std::move(ring)});
    }
}

void node::RemoveEmptyHoleChains()
{
    holes.erase(std::remove_if(holes.begin(), holes.end(), [](const RingChain& c) { return c.empty(); }), holes.end());
}

// Outlines keep positive orientation and holes negative, alternating with depth.
void CollectPolygonPaths(const ClipperLib::PolyNode& polygon, bool hole, ClipperLib::Paths& out)
{
    ForEachPolyNodeDepthFirst(polygon, [&](const ClipperLib::PolyNode& node, int depth) {
        const bool isHole = hole != (depth % 2 == 1);
        ClipperLib::Path path = node.Contour;
        if (ClipperLib::Orientation(path) == isHole)
            ClipperLib::ReversePath(path);
        out.push_back(std::move(path));
    });
}

// Every outer polygon of an offset result, at any depth, becomes one node with
// its direct holes.
void BuildNodes(const ClipperLib::PolyNode& polygon, bool hole, NodeList& out)
{
    ForEachPolyNodeDepthFirst(polygon, [&](const ClipperLib::PolyNode& outer, int depth) {
        if (hole != (depth % 2 == 1))
            return;
        auto n = std::make_shared<node>();
        n->AddPath(outer.Contour);
        for (const ClipperLib::PolyNode* child : outer.Childs)
            n->AddPath(child->Contour);
        out.push_back(std::move(n));
    });
}

// delta in integer units; positive moves outlines inward and holes outward.
void OffsetInward(const ClipperLib::Paths& paths, double delta, double tolerance, ClipperLib::PolyTree& out)
{
    ClipperLib::ClipperOffset offsetter(2.0, 0.25);
    offsetter.ArcTolerance = OutlineOffsetter::ArcToleranceUnits(tolerance);
    offsetter.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offsetter.Execute(out, -delta);
}

// Restarts a closed ring at point i. The old closing point goes first, so that the
// ring holds no doubled point where it used to start.
void StartRingAt(CPolyline2d& ring, int i)
{
    if (ring.Size() >= 2 && ring.First().IsIdentical(ring.Last())) {
        ring.RemoveLast();
        i %= ring.Size();
    }
    ring.SetStart(i);
    ring.Close();
}

// Puts chain p in front of g's single ring when p ends within reach of it; g's ring
// is restarted at the point nearest to that end. g then holds several polylines and
// accepts no further chain. p's rings move, not copy: a chain grows by one ring a
// level, and copying it at every level would cost the square of the levels. The
// caller empties p.
bool TryPrependChain(RingChain& g, RingChain& p, double linkDistance)
{
    if (g.size() != 1 || p.empty() || p.back().Empty())
        return false;
    CPolyline2d& ring = g.front();
    Point2d closest;
    double distance = 0.0;
    const double fraction = ring.ClosestPointParam(p.back().Last(), closest, distance);
    if (fraction < 0.0 || !(linkDistance > distance))
        return false;
    const int inserted = ring.InsertPointAtFraction(fraction, kInsertSnap);
    if (inserted < 0)
        return false;
    StartRingAt(ring, inserted);
    CPolyline2d last = std::move(ring);
    g = std::move(p);
    g.push_back(std::move(last));
    return true;
}

// Links this node's rings once its children are linked; unlinked children go to
// the list of separate nodes.
void node::Link(NodeList& separate, double linkDistance)
{
    if (children.empty()) {
        for (CPolyline2d& ring : outer)
            ChooseRingStart(ring);
        for (RingChain& chain : holes)
            for (CPolyline2d& ring : chain)
                ChooseRingStart(ring);
        for (RingChain& chain : holes) {
            if (TryPrependChain(outer, chain, linkDistance)) {
                chain.clear();
                RemoveEmptyHoleChains();
                break;
            }
        }
        return;
    }
    for (const std::shared_ptr<node>& child : children) {
        if (TryPrependChain(outer, child->outer, linkDistance)) {
            child->outer.clear();
            break;
        }
    }
    for (RingChain& hole : holes) {
        bool linked = false;
        for (const std::shared_ptr<node>& child : children) {
            for (RingChain& chain : child->holes) {
                if (TryPrependChain(hole, chain, linkDistance)) {
                    chain.clear();
                    linked = true;
                    break;
                }
            }
            if (linked)
                break;
        }
    }
    for (const std::shared_ptr<node>& child : children) {
        child->RemoveEmptyHoleChains();
        if (!child->outer.empty() || !child->holes.empty())
            separate.push_back(child);
    }
    children.clear();
}

// Links a subtree children first, in the order a recursive walk would, without
// recursing: a narrow step-over gives trees thousands of levels deep.
void LinkTree(node& top, NodeList& separate, double linkDistance)
{
    struct Frame {
        node* n;
        std::size_t next;
    };
    std::vector<Frame> stack{{&top, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.n->children.size()) {
            node* child = frame.n->children[frame.next++].get();
            stack.push_back({child, 0});
            continue;
        }
        node* n = frame.n;
        stack.pop_back();
        n->Link(separate, linkDistance);
    }
}

CPolyline2d JoinChain(const RingChain& chain)
{
    CPolyline2d joined;
    for (const CPolyline2d& ring : chain)
        joined.Append(ring);
    return joined;
}

void CollectChains(const NodeList& list, std::vector<RingChain>& out)
{
    for (const std::shared_ptr<node>& n : list) {
        if (!n->outer.empty())
            out.push_back(RingChain{JoinChain(n->outer)});
        for (const RingChain& hole : n->holes)
            if (!hole.empty())
                out.push_back(RingChain{JoinChain(hole)});
    }
}

// An upper bound on the levels of a region: every level moves the boundary inward
// by at least the smallest offset used, and nothing is left once it has moved by
// half the region's smaller extent. Refuses regions whose rings this computer
// cannot hold: each level's rings hold about as many points as the boundary.
std::int64_t LevelLimit(const ClipperLib::Paths& paths, double firstOffset, double stepover, bool retryWithFirst)
{
    ClipperLib::cInt left = std::numeric_limits<ClipperLib::cInt>::max(), bottom = left;
    ClipperLib::cInt right = std::numeric_limits<ClipperLib::cInt>::min(), top = right;
    double points = 0.0;
    for (const ClipperLib::Path& path : paths) {
        points += static_cast<double>(path.size());
        for (const ClipperLib::IntPoint& p : path) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            bottom = std::min(bottom, p.Y);
            top = std::max(top, p.Y);
        }
    }
    const double halfExtent = 0.5 * static_cast<double>(std::min(right - left, top - bottom)) / clipper_poly2::Scale;
    const double smallestStep = retryWithFirst ? firstOffset : stepover;
    const double levels = std::ceil(halfExtent / smallestStep) + 2.0;
    bv::RequireMemory(levels * (points * kRingBytesPerPoint + kRingLevelBytes), "Clearing with offset rings",
                      fmt::format("for {:.0f} rings a step-over of {} apart across {}", levels, smallestStep,
                                  2.0 * halfExtent));
    return static_cast<std::int64_t>(levels);
}

}  // namespace

void CheckRingSpacing(double firstOffset, double stepover)
{
    cam::CheckStepover(stepover, "Offset clearing");
    if (!std::isfinite(firstOffset) || firstOffset < 0.0)
        throw bv::Exception(
            fmt::format("Offset clearing: the distance from the walls must be 0 or more, not {}", firstOffset));
}

std::vector<const ClipperLib::PolyNode*> TopLevelPolygons(const ClipperLib::PolyTree& tree)
{
    // The tree's direct children are exactly the nodes of its depth-first walk whose
    // parent is the tree, in the same order.
    return std::vector<const ClipperLib::PolyNode*>(tree.Childs.begin(), tree.Childs.end());
}

void ChooseRingStart(CPolyline2d& ring)
{
    const int n = ring.Size();
    if (n < 3)
        return;
    ring.RemoveLast();
    const int m = n - 1;
    int start = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < m; ++i) {
        const Point2d& corner = ring.At((i + 1) % m);
        const Point2d u = ring.At(i) - corner;
        const Point2d v = ring.At((i + 2) % m) - corner;
        const double lengths = u.Length() * v.Length();
        if (!(lengths > 0.0))
            continue;  // a doubled point has no angle
        const double value = std::fabs(u.Cross(v)) / lengths;
        if (value < best) {
            best = value;
            start = (i + 1) % m;
        }
    }
    ring.SetStart(start);
    ring.Close();
}

void ClearRegion(const ClipperLib::Paths& paths, double firstOffset, double stepover, double tolerance,
                 std::vector<RingChain>& chains, bv::progress* cancel)
{
    CheckRingSpacing(firstOffset, stepover);
    const bool retryWithFirst = firstOffset > 0.0 && firstOffset < stepover;
    const double firstDelta = firstOffset * clipper_poly2::Scale;
    const double stepDelta = stepover * clipper_poly2::Scale;

    // Every node is owned here as well, so that releasing a deep tree never recurses.
    NodeList all;
    auto root = std::make_shared<node>();
    all.push_back(root);
    for (const ClipperLib::Path& path : paths)
        root->AddPath(path);
    root->level = 0;
    if (root->paths.empty())
        return;
    const std::int64_t levelLimit = LevelLimit(root->paths, firstOffset, stepover, retryWithFirst);

    std::deque<node*> queue{root.get()};
    double delta = firstDelta;
    while (!queue.empty()) {
        if (cancel && cancel->IsCancelled())
            return;
        node* n = queue.front();
        queue.pop_front();
        ClipperLib::PolyTree result;
        OffsetInward(n->paths, delta, tolerance, result);
        delta = stepDelta;
        // A step-over that leaves nothing may still leave room for a ring at the
        // first offset.
        if (result.ChildCount() == 0 && retryWithFirst)
            OffsetInward(n->paths, firstDelta, tolerance, result);
        ClipperLib::Paths().swap(n->paths);  // no longer needed; deep trees hold many levels
        if (result.ChildCount() == 0)
            continue;
        // The limit holds with room to spare; passing it means the rings stopped shrinking.
        if (n->level + 1 > 2 * levelLimit)
            throw bv::Exception("Offset clearing: the rings do not shrink toward an end");
        for (const ClipperLib::PolyNode* polygon : TopLevelPolygons(result)) {
            NodeList made;
            BuildNodes(*polygon, false, made);
            for (std::shared_ptr<node>& child : made) {
                child->level = n->level + 1;
                n->children.push_back(child);
                queue.push_back(child.get());
                all.push_back(std::move(child));
            }
        }
    }

    const double linkDistance = kLinkFactor * stepover;
    NodeList separate;
    for (const std::shared_ptr<node>& top : root->children) {
        if (top->outer.empty() || top->outer.front().Empty())
            continue;
        separate.push_back(top);
        LinkTree(*top, separate, linkDistance);
    }
    CollectChains(separate, chains);
}

void ClearPolygon(const ClipperLib::PolyNode& polygon, double firstOffset, double stepover, double tolerance,
                  std::vector<RingChain>& chains, bv::progress* cancel)
{
    if (polygon.Contour.empty())
        return;
    ClipperLib::Paths paths;
    CollectPolygonPaths(polygon, false, paths);
    ClearRegion(paths, firstOffset, stepover, tolerance, chains, cancel);
}
