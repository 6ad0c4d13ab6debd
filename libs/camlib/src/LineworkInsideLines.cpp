// Lines inside a part: a diagonal, a divider, a shared side, a mitre between
// a frame's outer and inner corners.

#include <unordered_map>

#include "LineworkGraph.h"

namespace linework {

// Lines inside the part (a bounded face on each side) that run from one
// junction to another through plain corners only are left out so that every
// node joins an even number of lines, the choice made over a spanning forest
// of them (each line is left out when the nodes beyond it hold an odd number
// of odd nodes); the rest then reads by the odd rule (a mitred frame keeps
// its opening) and true is returned. Where no such choice exists the part
// reads as the union of its faces, which leaving out inside lines would not
// change.
bool DropInsideLines(LineworkGraph& g, const std::vector<LineworkEdge>& part, std::vector<bool>& kept,
                     const LineworkFaces& faces)
{
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> at;
    for (std::uint32_t e = 0; e < part.size(); ++e)
        if (kept[e]) {
            at[part[e].a].push_back(e);
            at[part[e].b].push_back(e);
        }
    struct Chain {
        std::uint32_t u, v;
        std::vector<std::uint32_t> edges;
    };
    std::vector<Chain> chains;
    // The junctions the inside lines join, numbered in the order met.
    std::unordered_map<std::uint32_t, std::uint32_t> junction;
    auto number = [&](std::uint32_t n) {
        return junction.try_emplace(n, static_cast<std::uint32_t>(junction.size())).first->second;
    };
    std::vector<LineworkLink> links;
    std::vector<bool> chained(part.size(), false);
    for (std::uint32_t e0 = 0; e0 < part.size(); ++e0) {
        g.Poll(e0);
        if (!kept[e0] || chained[e0] || !faces.Inside(e0))
            continue;
        Chain chain{kNoNode, kNoNode, {e0}};
        chained[e0] = true;
        // Both ways from the first edge, through nodes of two edges.
        for (int way = 0; way < 2; ++way) {
            std::uint32_t e = e0, n = way == 0 ? part[e0].b : part[e0].a;
            while (at[n].size() == 2 && part[e].a != part[e].b) {
                const std::uint32_t next = at[n][0] == e ? at[n][1] : at[n][0];
                if (chained[next])
                    break;
                chained[next] = true;
                chain.edges.push_back(next);
                e = next;
                n = part[e].a == n ? part[e].b : part[e].a;
            }
            (way == 0 ? chain.v : chain.u) = n;
        }
        if (chain.u == chain.v)
            continue;
        const std::uint32_t u = number(chain.u);
        links.emplace_back(u, number(chain.v));
        chains.push_back(std::move(chain));
    }
    // The odd nodes must all lie on inside lines.
    std::vector<std::uint8_t> odd(junction.size(), 0);
    bool anyOdd = false;
    for (const auto& [n, list] : at)
        if (list.size() % 2) {
            const auto it = junction.find(n);
            if (it == junction.end())
                return false;
            odd[it->second] = 1;
            anyOdd = true;
        }
    if (!anyOdd || chains.empty())
        return false;
    // A tree of inside lines with an odd number of odd nodes has no choice.
    std::vector<bool> dropChain;
    if (!PairOddNodes(g, junction.size(), links, odd, dropChain))
        return false;
    for (std::uint32_t c = 0; c < chains.size(); ++c)
        if (dropChain[c])
            for (std::uint32_t e : chains[c].edges) {
                kept[e] = false;
                g.insidePiece[part[e].piece] = true;
            }
    return true;
}

}  // namespace linework
