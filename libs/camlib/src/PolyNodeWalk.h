#pragma once
// A walk over a polygon tree from the clipping library, node before its
// children, children in their order. Outlines nest as deep as the drawing or
// the offsets make them (rings inside rings), so the walk keeps its own
// stack rather than the thread's. Internal to the library.

#include <cstddef>
#include <utility>
#include <vector>

#include <clipper.hpp>

// visit(node, depth), the root at depth 0.
template <typename Visit>
void ForEachPolyNodeDepthFirst(const ClipperLib::PolyNode& root, Visit&& visit)
{
    std::vector<std::pair<const ClipperLib::PolyNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        visit(*node, depth);
        for (std::size_t k = node->Childs.size(); k-- > 0;)
            pending.emplace_back(node->Childs[k], depth + 1);
    }
}
