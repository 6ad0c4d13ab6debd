#pragma once
// Edges of the plane graph: pieces cut at their nodes, and closed walks of
// edges cut into outlines where they pass a node twice.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LineworkCourse.h"
#include "LineworkNodes.h"
#include "bv/Polyline.h"

namespace linework {

// Where a piece is cut: after point `segment`, at fraction t of the segment, at node `node`.
struct LineworkCut {
    std::size_t segment;
    double t;
    std::uint32_t node;
    bool operator<(const LineworkCut& o) const { return segment != o.segment ? segment < o.segment : t < o.t; }
};

struct LineworkEdge {
    std::uint32_t a, b;
    std::uint32_t piece;
    CPolyline line;
};

// The way an edge leaves one of its end nodes.
inline double LeavingAngleAt(const LineworkEdge& e, std::uint32_t node)
{
    const auto& p = e.line.points;
    return e.a == node ? LeavingAngle(p.begin(), p.end()) : LeavingAngle(p.rbegin(), p.rend());
}

// Two lines leaving a node this close to opposite ways are one line passing
// through it (radians): lines drawn straight are so to a rounding, and a
// polygon drawn for a curve turns by more at its corners.
constexpr double kStraightOn = 0.002;

// How far from opposite ways two lines leave a node.
inline double OffStraight(double angle, double other)
{
    const double pi = std::acos(-1.0);
    return pi - std::fabs(std::remainder(angle - other, 2 * pi));
}

// A piece cut at its cuts into edges; its ends are the nodes given.
inline void CutPiece(const CPolyline& piece, std::uint32_t index, std::uint32_t first, std::uint32_t last,
              std::vector<LineworkCut>& cuts, std::vector<LineworkEdge>& edges)
{
    std::sort(cuts.begin(), cuts.end());
    LineworkEdge edge{first, kNoNode, index, {}};
    edge.line.Add(piece.First());
    std::size_t c = 0;
    for (std::size_t s = 0; s + 1 < piece.points.size(); ++s) {
        const Point& p = piece.points[s];
        const Point& q = piece.points[s + 1];
        for (; c < cuts.size() && cuts[c].segment == s; ++c) {
            const LineworkCut& cut = cuts[c];
            if (cut.node == edge.a && edge.line.Size() == 1)
                continue;  // a second cut at the node the edge starts on
            const Point at = cut.t <= 0 ? p : cut.t >= 1 ? q : AtFraction(p, q, cut.t);
            edge.line.Add(at);  // a cut on the edge's first point still makes two
            if (edge.line.Size() > 2 && edge.line.At(edge.line.Size() - 2) == at)
                edge.line.RemoveLast();
            edge.b = cut.node;
            edges.push_back(std::move(edge));
            edge = LineworkEdge{cut.node, kNoNode, index, {}};
            edge.line.Add(at);
        }
        if (!(edge.line.Last() == q))
            edge.line.Add(q);
    }
    edge.b = last;
    if (edge.line.Size() == 1)
        edge.line.Add(edge.line.First());
    edges.push_back(std::move(edge));
}

// Appends an edge's points, forwards or backwards, to a ring being built.
inline void AppendEdge(CPolyline& ring, const CPolyline& line, bool backwards)
{
    const std::size_t n = line.points.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Point& p = line.points[backwards ? n - 1 - k : k];
        if (ring.Empty() || !(ring.Last() == p))
            ring.Add(p);
    }
}

// A closed walk of edges (edge id, backwards) cut into loops at each node it
// passes twice, each loop an outline: rings that touch at a node stay two.
inline void WalkToOutlines(const std::vector<std::pair<std::uint32_t, bool>>& walk,
    const std::vector<LineworkEdge>& edges, std::vector<std::uint32_t>& onPath, std::vector<CPolyline>& outlines)
{
    std::vector<std::pair<std::uint32_t, bool>> stack;
    std::vector<std::uint32_t> nodesOnStack;
    auto emit = [&](std::size_t from) {
        CPolyline ring;
        for (std::size_t k = from; k < stack.size(); ++k)
            AppendEdge(ring, edges[stack[k].first].line, stack[k].second);
        ring.Close();
        if (ring.Size() >= 4)
            outlines.push_back(std::move(ring));
    };
    for (const auto& step : walk) {
        const LineworkEdge& e = edges[step.first];
        const std::uint32_t from = step.second ? e.b : e.a, to = step.second ? e.a : e.b;
        if (stack.empty()) {
            for (std::uint32_t n : nodesOnStack)
                onPath[n] = kNoNode;
            nodesOnStack.assign(1, from);
            onPath[from] = 0;
        }
        stack.push_back(step);
        if (onPath[to] != kNoNode) {
            const std::size_t at = onPath[to];
            emit(at);
            stack.resize(at);
            while (nodesOnStack.size() > at + 1) {
                onPath[nodesOnStack.back()] = kNoNode;
                nodesOnStack.pop_back();
            }
        } else {
            onPath[to] = static_cast<std::uint32_t>(stack.size());
            nodesOnStack.push_back(to);
        }
    }
    for (std::uint32_t n : nodesOnStack)
        onPath[n] = kNoNode;
}

// The edges `which` lists, where every node joins an even number of them,
// walked from each edge's first node until each walk returns (taking the
// edges it passes out of `open`), each walk cut into outlines.
inline void WalkEvenEdges(const std::vector<LineworkEdge>& edges, std::vector<bool>& open,
                          const std::vector<std::uint32_t>& which, std::vector<std::uint32_t>& onPath,
                          std::vector<CPolyline>& outlines)
{
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> at;
    for (std::uint32_t e : which) {
        at[edges[e].a].push_back(e);
        if (edges[e].b != edges[e].a)
            at[edges[e].b].push_back(e);
    }
    for (std::uint32_t first : which) {
        std::vector<std::pair<std::uint32_t, bool>> walk;
        std::uint32_t n = edges[first].a;
        while (true) {
            std::uint32_t next = kNoNode;
            auto& list = at[n];
            while (!list.empty()) {
                const std::uint32_t i = list.back();
                list.pop_back();
                if (open[i]) {
                    next = i;
                    break;
                }
            }
            if (next == kNoNode)
                break;
            open[next] = false;
            const bool backwards = edges[next].a != n;
            walk.emplace_back(next, backwards);
            n = backwards ? edges[next].a : edges[next].b;
        }
        WalkToOutlines(walk, edges, onPath, outlines);
    }
}

}  // namespace linework
