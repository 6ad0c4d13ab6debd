// The drilling order. A few thousand holes are ordered by scanning the
// remaining holes for every slot, exchanging each nearer one into it, which
// decides between equally near holes by where the exchanges left them. More
// holes than that are ordered through a tree of their positions, in n log n,
// equally near holes in the order of the list as given.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <vector>

#include "camlib/bvOpDrilling.h"

namespace {

constexpr std::size_t kNoPlace = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kHolesPerLeaf = 8;
// Up to this many holes the scan costs less than building the tree.
constexpr std::size_t kScannedHoles = 4096;
// Slots ordered between two calls of the caller's step.
constexpr std::size_t kSlotsPerStep = 1024;

double HoleDistanceXY(const DrillLocation& a, const DrillLocation& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The holes in a balanced tree over XY. Each node knows the smallest list place
// of the holes below it that are still to be drilled, so a query can look only
// among the places before a bound, and a hole already drilled (place kNoPlace)
// is never found.
class HoleTree {
public:
    HoleTree(const std::vector<DrillLocation>& holes, std::vector<std::size_t>& place) : holes_(holes), place_(place)
    {
        items_.resize(holes.size());
        std::iota(items_.begin(), items_.end(), std::size_t{0});
        leafOf_.resize(holes.size());
        nodes_.reserve(2 * holes.size() / kHolesPerLeaf + 2);
        Build(0, items_.size(), kNoPlace);
    }

    // Call after the hole's place changed.
    void Moved(std::size_t hole)
    {
        std::size_t node = leafOf_[hole];
        Node& leaf = nodes_[node];
        leaf.firstPlace = kNoPlace;
        for (std::size_t i = leaf.begin; i < leaf.end; ++i)
            leaf.firstPlace = std::min(leaf.firstPlace, place_[items_[i]]);
        for (node = leaf.parent; node != kNoPlace; node = nodes_[node].parent)
            nodes_[node].firstPlace =
                std::min(nodes_[nodes_[node].left].firstPlace, nodes_[nodes_[node].right].firstPlace);
    }

    // The nearest hole to `from` among those placed before `bound`, the
    // earlier placed on a tie; kNoPlace when there is none.
    std::size_t Nearest(const DrillLocation& from, std::size_t bound) const
    {
        Best best;
        Search(0, from, bound, best);
        return best.hole;
    }

private:
    struct Node {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        std::size_t left = kNoPlace, right = kNoPlace, parent = kNoPlace;
        std::size_t begin = 0, end = 0;
        std::size_t firstPlace = kNoPlace;
    };
    struct Best {
        double distance = std::numeric_limits<double>::infinity();
        std::size_t place = kNoPlace;
        std::size_t hole = kNoPlace;
    };

    std::size_t Build(std::size_t begin, std::size_t end, std::size_t parent)
    {
        const std::size_t index = nodes_.size();
        nodes_.emplace_back();
        Node node;
        node.parent = parent;
        node.begin = begin;
        node.end = end;
        node.minX = node.maxX = holes_[items_[begin]].x;
        node.minY = node.maxY = holes_[items_[begin]].y;
        for (std::size_t i = begin; i < end; ++i) {
            const DrillLocation& h = holes_[items_[i]];
            node.minX = std::min(node.minX, h.x);
            node.maxX = std::max(node.maxX, h.x);
            node.minY = std::min(node.minY, h.y);
            node.maxY = std::max(node.maxY, h.y);
            node.firstPlace = std::min(node.firstPlace, place_[items_[i]]);
        }
        if (end - begin <= kHolesPerLeaf) {
            for (std::size_t i = begin; i < end; ++i)
                leafOf_[items_[i]] = index;
        } else {
            const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
            const std::size_t middle = begin + (end - begin) / 2;
            std::nth_element(items_.begin() + static_cast<std::ptrdiff_t>(begin),
                             items_.begin() + static_cast<std::ptrdiff_t>(middle),
                             items_.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](std::size_t a, std::size_t b) {
                                 return alongX ? holes_[a].x < holes_[b].x : holes_[a].y < holes_[b].y;
                             });
            node.left = Build(begin, middle, index);
            node.right = Build(middle, end, index);
        }
        nodes_[index] = node;
        return index;
    }

    // No hole in the node's box is nearer than this. Rounding is monotonic, so
    // it never exceeds the distance HoleDistanceXY gives for a hole inside.
    static double BoxDistance(const Node& node, const DrillLocation& from)
    {
        const double gx = from.x < node.minX ? node.minX - from.x : from.x > node.maxX ? from.x - node.maxX : 0.0;
        const double gy = from.y < node.minY ? node.minY - from.y : from.y > node.maxY ? from.y - node.maxY : 0.0;
        return std::sqrt(gx * gx + gy * gy);
    }

    bool CanImprove(const Node& node, double boxDistance, const Best& best) const
    {
        return boxDistance < best.distance || (boxDistance == best.distance && node.firstPlace < best.place);
    }

    void Search(std::size_t index, const DrillLocation& from, std::size_t bound, Best& best) const
    {
        const Node& node = nodes_[index];
        if (node.firstPlace >= bound || !CanImprove(node, BoxDistance(node, from), best))
            return;
        if (node.left == kNoPlace) {
            for (std::size_t i = node.begin; i < node.end; ++i) {
                const std::size_t hole = items_[i];
                const std::size_t place = place_[hole];
                if (place >= bound)
                    continue;
                const double d = HoleDistanceXY(from, holes_[hole]);
                if (d < best.distance || (d == best.distance && place < best.place))
                    best = {d, place, hole};
            }
            return;
        }
        std::size_t first = node.left, second = node.right;
        const double dl = BoxDistance(nodes_[first], from), dr = BoxDistance(nodes_[second], from);
        if (dr < dl || (dr == dl && nodes_[second].firstPlace < nodes_[first].firstPlace))
            std::swap(first, second);
        Search(first, from, bound, best);
        Search(second, from, bound, best);
    }

    const std::vector<DrillLocation>& holes_;
    const std::vector<std::size_t>& place_;
    std::vector<std::size_t> items_;
    std::vector<std::size_t> leafOf_;
    std::vector<Node> nodes_;
};

}  // namespace

void OrderDrillLocations(std::vector<DrillLocation>& holes)
{
    OrderDrillLocations(holes, [](std::size_t) { return true; });
}

bool OrderDrillLocations(std::vector<DrillLocation>& holes, const std::function<bool(std::size_t)>& step)
{
    const std::size_t n = holes.size();
    if (n < 2)
        return true;
    std::size_t first = 0;
    for (std::size_t j = 1; j < n; ++j)
        if (holes[first].x >= holes[j].x && holes[first].y > holes[j].y)
            first = j;
    std::swap(holes[0], holes[first]);

    if (n <= kScannedHoles) {
        // Exchanging a nearer hole into slot k never disturbs the slots before it,
        // and the slots already passed over are no nearer than the new neighbour, so
        // one scan per slot gives the order that restarting after every exchange would.
        for (std::size_t k = 1; k + 1 < n; ++k) {
            double nearest = HoleDistanceXY(holes[k - 1], holes[k]);
            for (std::size_t l = k + 1; l < n; ++l) {
                const double d = HoleDistanceXY(holes[k - 1], holes[l]);
                if (d < nearest) {
                    std::swap(holes[k], holes[l]);
                    nearest = d;
                }
            }
        }
        return step(n);
    }

    // place[h] is hole h's place in the list, kNoPlace once it is drilled.
    std::vector<std::size_t> order(n), place(n);
    std::iota(place.begin(), place.end(), std::size_t{0});
    HoleTree tree(holes, place);
    order[0] = 0;
    place[0] = kNoPlace;
    tree.Moved(0);
    std::size_t reported = 0;
    for (std::size_t k = 1; k < n; ++k) {
        if (k - reported == kSlotsPerStep) {
            if (!step(kSlotsPerStep))
                return false;
            reported = k;
        }
        const std::size_t hole = tree.Nearest(holes[order[k - 1]], n);
        order[k] = hole;
        place[hole] = kNoPlace;
        tree.Moved(hole);
    }
    std::vector<DrillLocation> ordered;
    ordered.reserve(n);
    for (const std::size_t hole : order)
        ordered.push_back(std::move(holes[hole]));
    holes = std::move(ordered);
    return step(n - reported);
}
