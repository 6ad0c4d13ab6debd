#pragma once
// The boxes of a drawing's edges packed into a tree, each node the box of a
// few neighbouring ones below it. Its nodes follow the edges wherever they
// are: a stray entity far away adds a node of its own and changes nothing
// near the others, which a grid sized by the whole drawing's box cannot say.
// Edges nested far closer than they are long (concentric squares) have boxes
// that barely overlap, so each query meets a few nodes however many enclose it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace bv::extrusion_detail {

struct EdgeBox {
    double x0, y0, x1, y1;

    bool Overlaps(const EdgeBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

class EdgeBoxTree {
public:
    EdgeBoxTree() = default;
    // Packs the boxes of items 0 ... count - 1 (none of them with a
    // coordinate that is no number); `poll` runs between pieces of the
    // sorting, which takes seconds for millions of edges.
    EdgeBoxTree(std::size_t count, const std::function<EdgeBox(std::size_t)>& boxOf,
                const std::function<void()>& poll);

    std::size_t Size() const { return levels.empty() ? 0 : levels[0].size(); }
    // The items in the order the tree keeps them: neighbours in this order
    // lie near one another.
    std::uint32_t ItemAt(std::size_t place) const { return levels[0][place].id; }
    const EdgeBox& BoxAt(std::size_t place) const { return levels[0][place].box; }

    // Calls visit(place) for every item kept after `place` whose box overlaps
    // the box of the item at `place`: each overlapping pair once over all
    // places. Returns the nodes and items looked at, for the caller's pacing.
    template <class Visit>
    std::size_t OverlappingAfter(std::size_t place, Visit visit) const
    {
        const EdgeBox& query = levels[0][place].box;
        std::size_t looked = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>>& stack = scratch;
        stack.clear();
        PushOverlapping(levels.size() - 1, 0, levels.back().size(), query, place, stack, looked);
        while (!stack.empty()) {
            const auto [level, index] = stack.back();
            stack.pop_back();
            const Entry& node = levels[level][index];
            if (level == 0) {
                visit(static_cast<std::size_t>(index));
                continue;
            }
            PushOverlapping(level - 1, node.id, std::min<std::size_t>(node.id + kFanout, levels[level - 1].size()),
                            query, place, stack, looked);
        }
        return looked;
    }

    // The place of the item that `cross` takes at the largest x below `x`,
    // looked for among the boxes that reach from below `x` over the height
    // y: cross(place) gives where the item crosses that height (within its
    // box's x), or -inf where it does not count. Returns Size() when none does. Nodes are opened
    // nearest first, so a nearest found early closes off all beyond it.
    // `nearer(a, b)`, when given, tells between two items that cross at the
    // same x which is the nearer (two edges meeting at a point at that
    // height): every such item is looked at.
    std::size_t NearestLeft(double x, double y, const std::function<double(std::size_t)>& cross,
                            const std::function<bool(std::size_t, std::size_t)>& nearer = nullptr) const;

private:
    static constexpr std::size_t kFanout = 8;
    struct Entry {
        EdgeBox box;
        // An item's index, or a node's first child in the level below.
        std::uint32_t id;
        // The last item place under it, so that queries for later items
        // skip whole nodes.
        std::uint32_t last;
    };

    void PushOverlapping(std::size_t level, std::size_t from, std::size_t to, const EdgeBox& query,
                         std::size_t place, std::vector<std::pair<std::uint32_t, std::uint32_t>>& stack,
                         std::size_t& looked) const
    {
        looked += to - from;
        for (std::size_t k = from; k < to; ++k) {
            const Entry& e = levels[level][k];
            if (e.last > place && e.box.Overlaps(query))
                stack.emplace_back(static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(k));
        }
    }

    // Level 0 holds the items, each level above the nodes over the one below.
    std::vector<std::vector<Entry>> levels;
    // The nodes still to open in a query: one query at a time.
    mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> scratch;
};

}  // namespace bv::extrusion_detail
