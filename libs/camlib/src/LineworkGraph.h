#pragma once
// The plane graph line-work is read as, which every step of the reading works
// on: its nodes (ends within the tolerance are one, and nodes are merged
// where an end meets another), its edges (the pieces cut at nodes), how many
// times each edge is drawn, and what is left out of the regions.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "LineworkEdges.h"
#include "LineworkNodes.h"
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/LineworkRegions.h"

namespace linework {

struct LineworkGraph {
    LineworkGraph(double tolerance, double gap, const std::shared_ptr<bv::progress>& progress)
        : tol(tolerance), gapTol(std::max(gap, tolerance)), progress(progress), nodes(tolerance)
    {
    }

    // The node a node was merged into, at the end of the chain.
    std::uint32_t Root(std::uint32_t n)
    {
        while (merged[n] != n) {
            merged[n] = merged[merged[n]];
            n = merged[n];
        }
        return n;
    }
    void Merge(std::uint32_t n, std::uint32_t m)
    {
        n = Root(n);
        m = Root(m);
        if (n != m)
            merged[std::max(n, m)] = std::min(n, m);
    }
    // A node made after the ends were merged (a crossing).
    std::uint32_t AddNode(const Point& p)
    {
        const std::uint32_t n = nodes.Find(p);
        while (merged.size() < nodes.pos.size())
            merged.push_back(static_cast<std::uint32_t>(merged.size()));
        return Root(n);
    }
    void MarkDangling(const LineworkEdge& e)
    {
        danglingPiece[e.piece] = true;
        danglingEdges.push_back(e);
    }
    void Poll(std::size_t i) const { PollLinework(progress, i); }
    // The joining's share of the progress is its second half.
    void Reached(double fraction) const
    {
        if (progress)
            progress->SetFraction(0.5 + 0.5 * fraction);
    }

    double tol, gapTol;
    std::shared_ptr<bv::progress> progress;
    LineworkNodes nodes;
    // Each piece's end nodes (kNoNode: the piece closed on itself, or was empty).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieceEnds;
    // Edges at each node, and each node's merged node.
    std::vector<std::uint32_t> degree, merged;
    std::vector<LineworkEdge> edges, danglingEdges;
    std::vector<bool> alive, danglingPiece, insidePiece;
    // How many times each edge is drawn (its copies dropped as repeats).
    std::vector<std::uint32_t> copies;
    // Each node's live edges.
    std::vector<std::vector<std::uint32_t>> adjacency;
    // Where a node stands on the walk being cut into loops (kNoNode: not on it).
    std::vector<std::uint32_t> onPath;
    LineworkRegions result;
};

// Nodes and merging (LineworkJoinEnds.cpp): a node at each end of a piece that
// does not close on itself; a node lying on a piece cuts it there, or is
// merged with the piece's end its foot lies at; ends left free joined within
// the gap; then the pieces cut into edges between merged nodes.
void MakeNodes(LineworkGraph& g, std::vector<CPolyline>& pieces);
void CutIntoEdges(LineworkGraph& g, std::vector<CPolyline>& pieces);

// Two nodes (numbered from 0 to the count given) a link joins.
using LineworkLink = std::pair<std::uint32_t, std::uint32_t>;

// Where a link between two nodes lies, compared by its length, then by its
// ends' places: an order no order of the drawing's entities changes.
struct LineworkLinkPlace {
    double length;
    double x0, y0, x1, y1;
    LineworkLinkPlace(const LineworkGraph& g, std::uint32_t a, std::uint32_t b, double along) : length(along)
    {
        const Point &p = g.nodes.pos[a], &q = g.nodes.pos[b];
        const bool swap = std::make_pair(q.x, q.y) < std::make_pair(p.x, p.y);
        x0 = swap ? q.x : p.x;
        y0 = swap ? q.y : p.y;
        x1 = swap ? p.x : q.x;
        y1 = swap ? p.y : q.y;
    }
    bool operator<(const LineworkLinkPlace& o) const
    {
        return std::tie(length, x0, y0, x1, y1) < std::tie(o.length, o.x0, o.y0, o.x1, o.y1);
    }
};

// Odd nodes paired up along a spanning forest of the links, taken in their
// order (LineworkPairing.cpp): `paired` marks the links whose leaving out
// makes every node of a tree even. A tree that holds an odd number of odd
// nodes is left as it is, and false returned.
bool PairOddNodes(const LineworkGraph& g, std::size_t count, const std::vector<LineworkLink>& links,
                  std::vector<std::uint8_t>& odd, std::vector<bool>& paired);

// Repeats and overlaps (LineworkRepeats.cpp): an edge drawn again along the
// same course is kept once and counted; of the stretches drawn more than
// once, those that figures share where they part cancel.
void DropRepeatedEdges(LineworkGraph& g);
void CancelSharedStretches(LineworkGraph& g);

// What ends free (LineworkDangling.cpp): edges leading only to a free end are
// left out, and told as the lines they were drawn as.
void PruneDangles(LineworkGraph& g);
void ChainDangling(LineworkGraph& g);

// Faces (LineworkFaces.cpp): the edges of one connected part cut where they
// cross, and its faces traced.
void CutAtCrossings(LineworkGraph& g, std::vector<LineworkEdge>& part);

// One face of the part's plane graph per cycle of half-edges: half-edge 2e
// runs from a to b, 2e+1 back. `face` numbers each half-edge's cycle,
// `walkOrder` lists the half-edges cycle by cycle, in walking order, and
// `area` holds each cycle's twice signed area: bounded faces turn
// counter-clockwise, the outer boundary of each connected part clockwise.
struct LineworkFaces {
    std::vector<std::uint32_t> face, walkOrder;
    std::vector<double> area;
    bool Inside(std::uint32_t e) const { return area[face[2 * e]] > 0 && area[face[2 * e + 1]] > 0; }
    bool Outer(std::uint32_t e) const { return area[face[2 * e]] < 0 || area[face[2 * e + 1]] < 0; }
};
LineworkFaces TraceFaces(const LineworkGraph& g, const std::vector<LineworkEdge>& part, const std::vector<bool>& kept);

// The reading rule (LineworkRegions.cpp): lines within a part that run
// between junctions, left out so that every node is even, where such a
// choice exists (LineworkInsideLines.cpp).
bool DropInsideLines(LineworkGraph& g, const std::vector<LineworkEdge>& part, std::vector<bool>& kept,
                     const LineworkFaces& faces);

}  // namespace linework
