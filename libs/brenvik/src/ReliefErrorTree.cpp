#include "ReliefErrorTree.h"

ReliefErrorTree::ReliefErrorTree(std::int64_t cells) : errors(static_cast<std::size_t>(cells), -1.0)
{
    while (leaves < cells)
        leaves *= 2;
    nodes.assign(static_cast<std::size_t>(2 * leaves), kNone);
    for (std::int64_t i = 0; i < cells; ++i)
        nodes[static_cast<std::size_t>(leaves + i)] = i;
    for (std::int64_t n = leaves - 1; n >= 1; --n)
        nodes[n] = Better(nodes[2 * n], nodes[2 * n + 1]);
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
