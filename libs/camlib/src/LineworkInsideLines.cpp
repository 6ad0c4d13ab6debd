// Lines inside a part: a diagonal, a divider, a shared side, a mitre between
// a frame's outer and inner corners.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "LineworkCourse.h"
#include "LineworkGraph.h"

namespace linework {
namespace {

// Lines that divide a part: a run of inside lines, passing straight through
// the nodes on its way or turning at plain corners, whose ends each stand on
// another line that passes straight through there (a title block's rows and
// columns, a line across a plate). Each is left out whole: its ends are the
// odd nodes it made. A mitre meets corners, not lines passing through, and
// stays; so does a run that closes on itself.
void DropDividers(LineworkGraph& g, const std::vector<LineworkEdge>& part, std::vector<bool>& kept,
                  const LineworkFaces& faces)
{
    // The ends of the kept edges at each node, with the way each leaves it:
    // end 2e is edge e's first point, 2e+1 its last.
    std::unordered_map<std::uint32_t, std::vector<std::pair<double, std::uint32_t>>> around;
    for (std::uint32_t e = 0; e < part.size(); ++e) {
        if (!kept[e] || part[e].a == part[e].b)
            continue;
        const auto& p = part[e].line.points;
        around[part[e].a].emplace_back(LeavingAngle(p.begin(), p.end()), 2 * e);
        around[part[e].b].emplace_back(LeavingAngle(p.rbegin(), p.rend()), 2 * e + 1);
    }
    // Each end's partner: the end leaving its node straight the other way,
    // looked up among the node's ends in the order of their ways, so that a
    // node many lines meet at costs no more than sorting them.
    std::vector<std::uint32_t> straightOn(2 * part.size(), kNoNode);
    const double pi = std::acos(-1.0);
    for (auto& [n, list] : around) {
        std::sort(list.begin(), list.end());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const double opposite = list[i].first > 0 ? list[i].first - pi : list[i].first + pi;
            const auto at = std::lower_bound(list.begin(), list.end(), std::make_pair(opposite, 0u));
            const std::size_t k = static_cast<std::size_t>(at - list.begin());
            double best = kStraightOn;
            // The ends nearest the opposite way, on either side of it, round the circle.
            for (const std::size_t j : {k % list.size(), (k + list.size() - 1) % list.size()}) {
                const double off = OffStraight(list[i].first, list[j].first);
                if (j != i && off < best) {
                    best = off;
                    straightOn[list[i].second] = list[j].second;
                }
            }
        }
    }
    auto mutual = [&](std::uint32_t end) {
        const std::uint32_t o = straightOn[end];
        return o != kNoNode && straightOn[o] == end ? o : kNoNode;
    };
    // Whether two ends at an end's node, other than it, pass straight on.
    auto standsOnALine = [&](std::uint32_t end) {
        const std::uint32_t n = end % 2 ? part[end / 2].b : part[end / 2].a;
        for (const auto& [angle, other] : around[n])
            if (other != end && mutual(other) != kNoNode && mutual(other) != end)
                return true;
        return false;
    };
    auto inside = [&](std::uint32_t e) { return kept[e] && part[e].a != part[e].b && faces.Inside(e); };
    std::vector<bool> seen(part.size(), false);
    std::vector<std::uint32_t> run;
    for (std::uint32_t e0 = 0; e0 < part.size(); ++e0) {
        g.Poll(e0);
        if (seen[e0] || !inside(e0))
            continue;
        run.assign(1, e0);
        seen[e0] = true;
        bool divides = true;
        // The nodes the run ends at, one each way.
        std::uint32_t stops[2] = {kNoNode, kNoNode};
        // From each end of the first edge, straight on through inside lines.
        for (std::uint32_t end : {2 * e0, 2 * e0 + 1}) {
            std::uint32_t& stop = stops[end - 2 * e0];
            while (true) {
                std::uint32_t next = mutual(end);
                const auto& here = around[end % 2 ? part[end / 2].b : part[end / 2].a];
                if (next == kNoNode && here.size() == 2)
                    next = here[0].second == end ? here[1].second : here[0].second;
                if (next == kNoNode || !inside(next / 2)) {
                    divides = divides && next == kNoNode && standsOnALine(end);
                    stop = end % 2 ? part[end / 2].b : part[end / 2].a;
                    break;
                }
                if (seen[next / 2]) {
                    divides = false;  // a straight run that closes on itself
                    break;
                }
                seen[next / 2] = true;
                run.push_back(next / 2);
                end = next ^ 1u;
            }
        }
        // A loop hanging from a line (a mark's triangle) is a figure.
        if (!divides || stops[0] == stops[1])
            continue;
        for (std::uint32_t e : run) {
            kept[e] = false;
            g.insidePiece[part[e].piece] = true;
        }
    }
}

}  // namespace

// Lines inside the part (a bounded face on each side) that divide it are
// left out; then those that run from one junction to another through plain
// corners only are left out so that every node joins an even number of
// lines, the choice made over a spanning forest of them, shortest first
// (each line is left out when the nodes beyond it hold an odd number of odd
// nodes); the rest then reads by the odd rule (a mitred frame keeps its
// opening) and true is returned. Where no such choice exists the part
// reads as the union of its faces, which leaving out inside lines would not
// change.
bool DropInsideLines(LineworkGraph& g, const std::vector<LineworkEdge>& part, std::vector<bool>& kept,
                     const LineworkFaces& faces)
{
    DropDividers(g, part, kept, faces);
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
    // The junctions the inside lines join, numbered in the forest's order.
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
        chains.push_back(std::move(chain));
    }
    // The forest takes the shortest lines first, whatever the order the
    // drawing lists them in.
    std::vector<std::pair<LineworkLinkPlace, std::uint32_t>> byPlace;
    byPlace.reserve(chains.size());
    for (std::uint32_t c = 0; c < chains.size(); ++c) {
        double length = 0;
        for (std::uint32_t e : chains[c].edges)
            length += part[e].line.LengthXY();
        byPlace.emplace_back(LineworkLinkPlace(g, chains[c].u, chains[c].v, length), c);
    }
    std::sort(byPlace.begin(), byPlace.end());
    {
        std::vector<Chain> sorted;
        sorted.reserve(chains.size());
        for (const auto& [place, c] : byPlace) {
            sorted.push_back(std::move(chains[c]));
            const std::uint32_t u = number(sorted.back().u);
            links.emplace_back(u, number(sorted.back().v));
        }
        chains = std::move(sorted);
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
    if (!anyOdd)
        return true;
    if (chains.empty())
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
