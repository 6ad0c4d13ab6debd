// Odd nodes paired up along a spanning forest of links: the one search both
// the stretches two figures share and the lines inside a part are chosen by.

#include <numeric>

#include "LineworkGraph.h"

namespace linework {

bool PairOddNodes(const LineworkGraph& g, std::size_t count, const std::vector<LineworkLink>& links,
                  std::vector<std::uint8_t>& odd, std::vector<bool>& paired)
{
    paired.assign(links.size(), false);
    // The forest takes the links in the order given, each that joins two
    // trees.
    std::vector<std::uint32_t> tree(count);
    std::iota(tree.begin(), tree.end(), 0u);
    auto root = [&](std::uint32_t n) {
        while (tree[n] != n)
            n = tree[n] = tree[tree[n]];
        return n;
    };
    std::vector<std::uint32_t> first(count + 1, 0);
    std::vector<bool> inForest(links.size(), false);
    for (std::uint32_t l = 0; l < links.size(); ++l) {
        g.Poll(l);
        const std::uint32_t ra = root(links[l].first), rb = root(links[l].second);
        if (ra == rb)
            continue;
        tree[ra] = rb;
        inForest[l] = true;
        ++first[links[l].first + 1];
        ++first[links[l].second + 1];
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<std::uint32_t> around(first.back()), fill(first.begin(), first.end() - 1);
    for (std::uint32_t l = 0; l < links.size(); ++l)
        if (inForest[l]) {
            around[fill[links[l].first]++] = l;
            around[fill[links[l].second]++] = l;
        }
    // Each tree from a root; the odd nodes are paired up from the leaves,
    // which no choice of root changes.
    bool all = true;
    std::vector<std::uint32_t> parent(count, kNoNode), order;
    std::vector<bool> seen(count, false);
    for (std::uint32_t start = 0; start < count; ++start) {
        if (seen[start] || first[start] == first[start + 1])
            continue;
        seen[start] = true;
        const std::size_t begin = order.size();
        order.push_back(start);
        std::size_t oddCount = 0;
        for (std::size_t k = begin; k < order.size(); ++k) {
            g.Poll(k);
            const std::uint32_t n = order[k];
            oddCount += odd[n];
            for (std::uint32_t j = first[n]; j < first[n + 1]; ++j) {
                const std::uint32_t l = around[j];
                const std::uint32_t other = links[l].first == n ? links[l].second : links[l].first;
                if (!seen[other]) {
                    seen[other] = true;
                    parent[other] = l;
                    order.push_back(other);
                }
            }
        }
        if (oddCount % 2) {
            all = false;
            continue;
        }
        for (std::size_t k = order.size(); k-- > begin;) {
            const std::uint32_t n = order[k];
            const std::uint32_t l = parent[n];
            if (!odd[n] || l == kNoNode)
                continue;
            paired[l] = true;
            odd[n] = 0;
            odd[links[l].first == n ? links[l].second : links[l].first] ^= 1;
        }
    }
    return all;
}

}  // namespace linework
