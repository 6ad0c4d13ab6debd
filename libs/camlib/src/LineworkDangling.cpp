// What ends free: lines that lead into no region, left out and told as the
// lines they were drawn as.

#include <unordered_map>

#include "LineworkGraph.h"

namespace linework {

// Free ends and what leads only to them are left out, until every node left
// joins two edges or more.
void PruneDangles(LineworkGraph& g)
{
    const auto& edges = g.edges;
    g.degree.assign(g.nodes.pos.size(), 0);
    g.adjacency.assign(g.nodes.pos.size(), {});
    for (std::uint32_t i = 0; i < edges.size(); ++i)
        if (g.alive[i]) {
            ++g.degree[edges[i].a];
            ++g.degree[edges[i].b];
            g.adjacency[edges[i].a].push_back(i);
            if (edges[i].b != edges[i].a)
                g.adjacency[edges[i].b].push_back(i);
        }
    std::vector<std::uint32_t> stack;
    for (std::uint32_t n = 0; n < g.degree.size(); ++n)
        if (g.degree[n] == 1)
            stack.push_back(n);
    std::size_t polled = 0;
    while (!stack.empty()) {
        g.Poll(++polled);
        const std::uint32_t n = stack.back();
        stack.pop_back();
        if (g.degree[n] != 1)
            continue;
        for (std::uint32_t i : g.adjacency[n]) {
            if (!g.alive[i])
                continue;
            g.alive[i] = false;
            g.MarkDangling(edges[i]);
            const std::uint32_t other = edges[i].a == n ? edges[i].b : edges[i].a;
            --g.degree[n];
            if (--g.degree[other] == 1)
                stack.push_back(other);
            break;
        }
    }
}

// What dangles, joined back into the lines it was drawn as where two
// dangling parts meet and nothing else does: a construction line told once.
void ChainDangling(LineworkGraph& g)
{
    const auto& dangling = g.danglingEdges;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> at;
    for (std::uint32_t i = 0; i < dangling.size(); ++i) {
        at[dangling[i].a].push_back(i);
        if (dangling[i].b != dangling[i].a)
            at[dangling[i].b].push_back(i);
    }
    std::vector<bool> used(dangling.size(), false);
    auto chain = [&](std::uint32_t node, std::uint32_t first) {
        CPolyline line;
        std::uint32_t i = first;
        while (true) {
            used[i] = true;
            const LineworkEdge& e = dangling[i];
            const bool backwards = e.a != node;
            AppendEdge(line, e.line, backwards);
            node = backwards ? e.a : e.b;
            const auto& there = at[node];
            if (there.size() != 2)
                break;
            i = there[0] == i ? there[1] : there[0];
            if (used[i])
                break;
        }
        if (line.Size() == 1)
            line.Add(line.First());
        g.result.dangling.push_back(std::move(line));
    };
    for (std::uint32_t i = 0; i < dangling.size(); ++i) {
        g.Poll(i);
        for (std::uint32_t node : {dangling[i].a, dangling[i].b})
            if (!used[i] && at[node].size() != 2)
                chain(node, i);
    }
    for (std::uint32_t i = 0; i < dangling.size(); ++i)
        if (!used[i])
            chain(dangling[i].a, i);
}

}  // namespace linework
