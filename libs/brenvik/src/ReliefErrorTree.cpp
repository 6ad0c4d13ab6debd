#include "ReliefErrorTree.h"

#include <algorithm>

ReliefErrorTree::ReliefErrorTree(std::int64_t cells) { Build(cells, {}); }

bool ReliefErrorTree::Build(std::int64_t cells, const std::function<bool()>& stop)
{
    leaves = 1;
    while (leaves < cells)
        leaves *= 2;
    // The lists of the largest relief are hundreds of megabytes, seconds to
    // touch for the first time: they are filled a block at a time, `stop`
    // asked between blocks.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    const auto fill = [&](auto& list, std::size_t size, auto value) {
        list.clear();
        list.reserve(size);
        while (list.size() < size) {
            if (list.size() > 0 && stop && stop())
                return false;
            list.insert(list.end(), std::min(kBlock, size - list.size()), value);
        }
        return true;
    };
    if (!fill(errors, static_cast<std::size_t>(cells), -1.0) ||
        !fill(nodes, static_cast<std::size_t>(2 * leaves), kNone))
        return false;
    // Every error is equal at first, so each node holds the first cell below
    // it: its leftmost leaf's, when that is a cell. Set down the levels
    // directly rather than compared up them.
    for (std::int64_t first = 1, span = leaves; first < 2 * leaves; first *= 2, span /= 2)
        for (std::int64_t n = first, cell = 0; n < 2 * first && cell < cells; ++n, cell += span)
            nodes[static_cast<std::size_t>(n)] = cell;
    return true;
}

std::int64_t ReliefErrorTree::Better(std::int64_t a, std::int64_t b) const
{
    if (a == kNone)
        return b;
    if (b == kNone)
        return a;
    const double ea = Error(a), eb = Error(b);
    if (ea != eb)
        return ea > eb ? a : b;
    return a < b ? a : b;
}

void ReliefErrorTree::Set(std::int64_t cell, double error)
{
    errors[static_cast<std::size_t>(cell)] = error;
    for (std::int64_t n = (leaves + cell) / 2; n >= 1; n /= 2)
        nodes[n] = Better(nodes[2 * n], nodes[2 * n + 1]);
}

std::int64_t ReliefErrorTree::BestBefore(std::int64_t end) const
{
    std::int64_t best = kNone;
    for (std::int64_t lo = leaves, hi = leaves + end; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1)
            best = Better(best, nodes[lo++]);
        if (hi & 1)
            best = Better(best, nodes[--hi]);
    }
    return Positive(best);
}
