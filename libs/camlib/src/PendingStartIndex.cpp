/*
 * Builds a tree of bounding boxes over a fixed array of points and answers nearest-point queries
 * while points are struck off one by one. The constructor permutes order_ so that each node owns
 * one contiguous range of it, and notes each point's leaf in leafOf_. Nearest walks down from the
 * root and prunes by box distance and live counts; Remove lowers those counts from the leaf
 * upwards. Boxes are not shrunk after a removal, so they still bound what is left but may be
 * loose. The points are held by reference and must outlive the index unchanged.
 */
#include "PendingStartIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr std::uint32_t kStartsPerLeaf = 32;

double Axis(const Point& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

}  // namespace

// Each node's starts are split at the median of its box's widest side, the
// work kept on a list rather than in nested calls.
PendingStartIndex::PendingStartIndex(const std::vector<Point>& starts)
    : starts_(starts), order_(starts.size()), leafOf_(starts.size(), -1), alive_(starts.size(), 1),
      remaining_(static_cast<int>(starts.size()))
{
    std::iota(order_.begin(), order_.end(), 0);
    if (starts.empty())
        return;
    nodes_.reserve(2 * (starts.size() / kStartsPerLeaf + 1));
    nodes_.push_back({});
    nodes_[0].begin = 0;
    nodes_[0].end = static_cast<std::uint32_t>(starts.size());
    std::vector<std::int32_t> todo{0};
    while (!todo.empty()) {
        const std::int32_t at = todo.back();
        todo.pop_back();
        // Worked on as a copy and written back at the end of the pass, because the push_back calls
        // below may reallocate nodes_ and would leave a reference dangling.
        Node node = nodes_[static_cast<std::size_t>(at)];
        for (int a = 0; a < 3; ++a) {
            node.lo[a] = HUGE_VAL;
            node.hi[a] = -HUGE_VAL;
        }
        for (std::uint32_t k = node.begin; k < node.end; ++k)
            for (int a = 0; a < 3; ++a) {
                const double v = Axis(starts_[static_cast<std::size_t>(order_[k])], a);
                node.lo[a] = std::min(node.lo[a], v);
                node.hi[a] = std::max(node.hi[a], v);
            }
        node.alive = node.end - node.begin;
        if (node.end - node.begin > kStartsPerLeaf) {
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (node.hi[a] - node.lo[a] > node.hi[axis] - node.lo[axis])
                    axis = a;
            // Splitting by count leaves neither half empty even when all starts coincide, so the
            // loop ends: 33 starts give halves of 16 and 17, both leaves.
            const std::uint32_t middle = node.begin + (node.end - node.begin) / 2;
            std::nth_element(order_.begin() + node.begin, order_.begin() + middle, order_.begin() + node.end,
                             [&](int a, int b) {
                                 return Axis(starts_[static_cast<std::size_t>(a)], axis) <
                                        Axis(starts_[static_cast<std::size_t>(b)], axis);
                             });
            node.left = static_cast<std::int32_t>(nodes_.size());
            node.right = node.left + 1;
            Node left, right;
            left.begin = node.begin;
            left.end = middle;
            right.begin = middle;
            right.end = node.end;
            left.parent = right.parent = at;
            nodes_.push_back(left);
            nodes_.push_back(right);
            todo.push_back(node.left);
            todo.push_back(node.right);
        } else {
            for (std::uint32_t k = node.begin; k < node.end; ++k)
                leafOf_[static_cast<std::size_t>(order_[k])] = at;
        }
        nodes_[static_cast<std::size_t>(at)] = node;
    }
}

// The square of the distance from p to the node's box: no start in it is nearer.
double PendingStartIndex::BoxDistance(const Node& node, const Point& p) const
{
    double d = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double v = Axis(p, a);
        // Zero while the coordinate lies within the side: for a side from 2 to 5, 7 gives a gap of
        // 2 and 3 gives 0.
        const double gap = std::max({node.lo[a] - v, 0.0, v - node.hi[a]});
        d += gap * gap;
    }
    return d;
}

// Nearer children first; a node is passed over when its paths are all placed
// or its box lies farther than the best so far (at an equal distance a start
// with a lower index may still lie in it).
int PendingStartIndex::Nearest(const Point& p, double& distance) const
{
    int best = -1;
    double bestDistance = 0.0;
    // Also covers an index built from no starts, where nodes_ has no root to open. The caller's
    // distance is left untouched.
    if (remaining_ == 0)
        return -1;
    std::vector<std::pair<double, std::int32_t>>& todo = todo_;
    todo.assign(1, {BoxDistance(nodes_[0], p), 0});
    while (!todo.empty()) {
        const auto [reach, at] = todo.back();
        todo.pop_back();
        const Node& node = nodes_[static_cast<std::size_t>(at)];
        // The reach was measured when the node was pushed; the best may have improved since, so it
        // is tested here rather than at the push.
        if (node.alive == 0 || (best >= 0 && reach > bestDistance))
            continue;
        if (node.left < 0) {
            for (std::uint32_t k = node.begin; k < node.end; ++k) {
                const int i = order_[k];
                if (!alive_[static_cast<std::size_t>(i)])
                    continue;
                ++measured_;
                const double d = p.DistanceSquared(starts_[static_cast<std::size_t>(i)]);
                // The splits shuffle order_, so a tie is settled by comparing indices, not by
                // which start is met first.
                if (best < 0 || d < bestDistance || (d == bestDistance && i < best)) {
                    best = i;
                    bestDistance = d;
                }
            }
            continue;
        }
        const double left = BoxDistance(nodes_[static_cast<std::size_t>(node.left)], p);
        const double right = BoxDistance(nodes_[static_cast<std::size_t>(node.right)], p);
        // The nearer child goes on top.
        if (left <= right) {
            todo.emplace_back(right, node.right);
            todo.emplace_back(left, node.left);
        } else {
            todo.emplace_back(left, node.left);
            todo.emplace_back(right, node.right);
        }
    }
    distance = bestDistance;
    return best;
}

void PendingStartIndex::Remove(int i)
{
    // A second removal of the same start must change nothing, or the unsigned live counts above it
    // would drop twice and could wrap below zero.
    if (!alive_[static_cast<std::size_t>(i)])
        return;
    alive_[static_cast<std::size_t>(i)] = 0;
    --remaining_;
    // Climbs to the root, whose parent is -1. A node whose count reaches 0 is skipped by Nearest
    // together with its whole subtree.
    for (std::int32_t at = leafOf_[static_cast<std::size_t>(i)]; at >= 0; at = nodes_[static_cast<std::size_t>(at)].parent)
        --nodes_[static_cast<std::size_t>(at)].alive;
}
