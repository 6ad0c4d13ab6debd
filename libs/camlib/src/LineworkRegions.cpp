// The reading rule (stated where JoinLinework is declared): the steps of the
// reading in their order, and how each connected part of what is left is read.

#include "camlib/LineworkRegions.h"

#include <algorithm>
#include <cmath>

#include "LineworkGraph.h"

namespace linework {
namespace {

// The kept edges of a part where every node joins an even number of them,
// cut into closed walks read by the odd rule.
void OddRuleOutlines(LineworkGraph& g, const std::vector<LineworkEdge>& part, std::vector<bool>& kept,
                     const std::vector<std::uint32_t>& which)
{
    // Crossings may have added nodes; the marks of the others are all clear.
    g.onPath.resize(g.nodes.pos.size(), kNoNode);
    WalkEvenEdges(part, kept, which, g.onPath, g.result.outlines);
}

// A part with odd nodes, cut where it crosses, read from its faces. A line
// with one face on both sides bounds nothing: on the part's outer side (a
// line joining two squares side by side) it is told as open, within a face
// (a line from a hole to the outline) as inside, and the faces are traced
// again without it. Inside lines are then left out so that every node is
// even, and the rest read by the odd rule; where that cannot be, the outer
// boundary of each connected part is an outline and the rest lies inside.
void ReadJunctions(LineworkGraph& g, std::vector<LineworkEdge>& part)
{
    CutAtCrossings(g, part);
    std::vector<bool> kept(part.size(), true);
    for (std::uint32_t e = 0; e < part.size(); ++e)
        if (part[e].a == part[e].b && part[e].line.Size() < 3)
            kept[e] = false;
    LineworkFaces faces = TraceFaces(g, part, kept);
    bool bridges = false;
    for (std::uint32_t e = 0; e < part.size(); ++e)
        if (kept[e] && faces.face[2 * e] == faces.face[2 * e + 1]) {
            kept[e] = false;
            if (faces.area[faces.face[2 * e]] < 0)
                g.MarkDangling(part[e]);
            else
                g.insidePiece[part[e].piece] = true;
            bridges = true;
        }
    if (bridges)
        faces = TraceFaces(g, part, kept);
    if (DropInsideLines(g, part, kept, faces)) {
        std::vector<std::uint32_t> which;
        for (std::uint32_t e = 0; e < part.size(); ++e)
            if (kept[e])
                which.push_back(e);
        OddRuleOutlines(g, part, kept, which);
        return;
    }
    for (std::uint32_t e = 0; e < part.size(); ++e)
        if (kept[e] && !faces.Outer(e))
            g.insidePiece[part[e].piece] = true;
    // The outer boundaries, walked again in their own order, reversed into
    // counter-clockwise outlines.
    std::vector<std::vector<std::pair<std::uint32_t, bool>>> walks(faces.area.size());
    for (const std::uint32_t half : faces.walkOrder) {
        const std::uint32_t f = faces.face[half];
        if (faces.area[f] < 0)
            walks[f].emplace_back(half / 2, half % 2 == 0);
    }
    g.onPath.resize(g.nodes.pos.size(), kNoNode);
    for (auto& walk : walks) {
        if (walk.empty())
            continue;
        std::reverse(walk.begin(), walk.end());
        WalkToOutlines(walk, part, g.onPath, g.result.outlines);
    }
}

// Each connected part of the live edges: where every node is even, read by
// the odd rule as drawn; otherwise from its faces.
void ReadParts(LineworkGraph& g)
{
    std::vector<std::uint32_t> component(g.nodes.pos.size(), kNoNode);
    std::vector<std::uint32_t> stack, partEdges;
    g.onPath.assign(g.nodes.pos.size(), kNoNode);
    // Crossings found on the way add nodes past these.
    const auto nodeCount = static_cast<std::uint32_t>(g.nodes.pos.size());
    for (std::uint32_t start = 0; start < nodeCount; ++start) {
        g.Poll(start);
        if (component[start] != kNoNode || g.degree[start] == 0)
            continue;
        partEdges.clear();
        bool odd = false;
        component[start] = start;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::uint32_t n = stack.back();
            stack.pop_back();
            odd = odd || g.degree[n] % 2;
            for (std::uint32_t i : g.adjacency[n]) {
                if (!g.alive[i])
                    continue;
                const LineworkEdge& e = g.edges[i];
                const std::uint32_t other = e.a == n ? e.b : e.a;
                if (n == std::min(e.a, e.b))
                    partEdges.push_back(i);
                if (component[other] == kNoNode) {
                    component[other] = start;
                    stack.push_back(other);
                }
            }
        }
        if (!odd) {
            OddRuleOutlines(g, g.edges, g.alive, partEdges);
            continue;
        }
        std::vector<LineworkEdge> part;
        part.reserve(partEdges.size());
        for (std::uint32_t i : partEdges) {
            g.alive[i] = false;
            part.push_back(std::move(g.edges[i]));
        }
        ReadJunctions(g, part);
    }
}

}  // namespace
}  // namespace linework

LineworkRegions JoinLinework(std::vector<CPolyline> pieces, double tolerance, double gap,
                             const std::shared_ptr<bv::progress>& progress)
{
    if (!(tolerance > 0) || !std::isfinite(tolerance)) {
        // Without a tolerance no two ends meet: only pieces drawn closed close.
        LineworkRegions result;
        for (CPolyline& piece : pieces) {
            if (piece.Size() < 2)
                continue;
            if (piece.Size() > 2 && piece.First() == piece.Last())
                result.outlines.push_back(std::move(piece));
            else
                result.dangling.push_back(std::move(piece));
        }
        result.danglingPieces = result.dangling.size();
        return result;
    }
    using namespace linework;
    LineworkGraph g(tolerance, std::isfinite(gap) ? gap : tolerance, progress);
    MakeNodes(g, pieces);
    g.Reached(0.1);
    CutIntoEdges(g, pieces);
    g.Reached(0.5);
    DropRepeatedEdges(g);
    PruneDangles(g);
    CancelSharedStretches(g);
    g.Reached(0.6);
    ReadParts(g);
    ChainDangling(g);
    g.Reached(1.0);
    for (bool d : g.danglingPiece)
        g.result.danglingPieces += d;
    for (bool d : g.insidePiece)
        g.result.insidePieces += d;
    return std::move(g.result);
}
