// Nodes and merging: where the pieces' ends meet one another, and where they
// land on other pieces.

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "LineworkCourse.h"
#include "LineworkGraph.h"

namespace linework {
namespace {

// A node that lies on another piece cuts that piece there: a junction (a T,
// a divider's end), or the end of a side drawn in two pieces where another
// draws it whole, which is then a repeat of it. A node whose foot lies within
// the tolerance of the piece's end meets the piece there: it is that end's
// node (a bump's end a slip from a corner).
void CutAtJunctions(LineworkGraph& g, const std::vector<CPolyline>& pieces,
                    std::vector<std::vector<LineworkCut>>& cuts)
{
    const std::size_t count = g.degree.size();
    if (count == 0)
        return;
    const double tol = g.tol;
    // Each segment is looked at in about two cells per its length in cells,
    // or, when that would take more steps than there are nodes, against every
    // node: the work is that of the points.
    std::vector<double> lengths;
    for (const CPolyline& p : pieces)
        for (std::size_t s = 0; s + 1 < p.points.size(); ++s)
            lengths.push_back(std::sqrt(p.points[s].DistanceXYSquared(p.points[s + 1])));
    const double size = CellSizeOf(std::move(lengths), tol);
    LineworkCells grid(size);
    for (std::uint32_t n = 0; n < count; ++n)
        grid.Add(g.nodes.pos[n], n);
    grid.Seal();
    // Which segment last looked at a node, and which piece last was cut at
    // it: a node near several points of a segment, or on two segments of a
    // piece at the point they share, is taken once.
    std::vector<std::size_t> lookedBy(count, SIZE_MAX), cutPiece(count, SIZE_MAX);
    std::size_t polled = 0;
    std::vector<bool> leftLast;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const CPolyline& p = pieces[i];
        if (g.pieceEnds[i].first == kNoNode)
            continue;
        // Whether the piece has gone farther than the tolerance from its
        // last end, from each point on to that end.
        const std::size_t points = p.points.size();
        leftLast.assign(points, false);
        for (std::size_t k = points - 1; k-- > 0;)
            leftLast[k] = leftLast[k + 1] || p.points[k].DistanceXYSquared(p.Last()) >= tol * tol;
        bool leftFirst = false;
        for (std::size_t s = 0; s + 1 < points; ++s) {
            leftFirst = leftFirst || p.points[s].DistanceXYSquared(p.First()) >= tol * tol;
            const std::size_t segment = ++polled;
            g.Poll(segment);
            const Point& a = p.points[s];
            const Point& b = p.points[s + 1];
            const std::size_t steps = SampleSteps(std::sqrt(a.DistanceXYSquared(b)), size);
            auto look = [&](std::uint32_t n) {
                if (lookedBy[n] == segment || cutPiece[n] == i)
                    return;
                lookedBy[n] = segment;
                const Point& q = g.nodes.pos[n];
                const double t = FractionAlong(a, b, q);
                const Point near = AtFraction(a, b, t);
                if (near.DistanceXYSquared(q) >= tol * tol)
                    return;
                // A piece's own end lands on the piece only where the piece
                // comes back to it from farther than the tolerance (a loop
                // drawn in one stroke ending on itself): a small arc, all of
                // it within the tolerance of its ends though they lie farther
                // apart, neither closes on itself nor is cut.
                const std::uint32_t root = g.Root(n);
                if ((root == g.Root(g.pieceEnds[i].first) && !leftFirst)
                    || (root == g.Root(g.pieceEnds[i].second) && !leftLast[s + 1]))
                    return;
                const bool nearFirst = near.DistanceXYSquared(p.First()) < tol * tol;
                const bool nearLast = near.DistanceXYSquared(p.Last()) < tol * tol;
                if (nearFirst) {
                    g.Merge(n, g.pieceEnds[i].first);
                    return;
                }
                if (nearLast) {
                    g.Merge(n, g.pieceEnds[i].second);
                    return;
                }
                cutPiece[n] = i;
                cuts[i].push_back({s, t, n});
                g.degree[n] += 2;
            };
            if (steps > count) {
                for (std::uint32_t n = 0; n < count; ++n)
                    look(n);
                continue;
            }
            for (std::size_t k = 0; k <= steps; ++k)
                grid.Near(AtFraction(a, b, static_cast<double>(k) / static_cast<double>(steps)), 1, look);
        }
    }
}

// Ends left free, each joined to its nearest free end within the gap when
// that end's nearest is it.
void JoinFreeEnds(LineworkGraph& g)
{
    if (!(g.gapTol > g.tol))
        return;
    const std::size_t count = g.degree.size();
    std::vector<std::uint32_t> ends(count, 0);
    for (std::uint32_t n = 0; n < count; ++n)
        ends[g.Root(n)] += g.degree[n];
    std::vector<std::uint32_t> free;
    for (std::uint32_t n = 0; n < count; ++n)
        if (ends[n] == 1)
            free.push_back(n);
    if (free.size() < 2)
        return;
    LineworkCells grid(g.gapTol);
    for (std::uint32_t n : free)
        grid.Add(g.nodes.pos[n], n);
    grid.Seal();
    std::vector<std::uint32_t> nearest(count, kNoNode);
    for (std::size_t k = 0; k < free.size(); ++k) {
        g.Poll(k);
        const std::uint32_t n = free[k];
        double best = g.gapTol * g.gapTol;
        grid.Near(g.nodes.pos[n], 1, [&](std::uint32_t m) {
            const double d = g.nodes.pos[n].DistanceXYSquared(g.nodes.pos[m]);
            if (m != n && d < best) {
                best = d;
                nearest[n] = m;
            }
        });
    }
    for (std::uint32_t n : free) {
        const std::uint32_t m = nearest[n];
        if (m != kNoNode && m > n && nearest[m] == n)
            g.Merge(m, n);
    }
}

}  // namespace

// A piece that closes on itself is an outline of its own; the others get a
// node at each end.
void MakeNodes(LineworkGraph& g, std::vector<CPolyline>& pieces)
{
    const double tol = g.tol;
    g.pieceEnds.assign(pieces.size(), {kNoNode, kNoNode});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        g.Poll(i);
        CPolyline& p = pieces[i];
        if (p.Size() < 2)
            continue;
        if (p.First() == p.Last() || (p.Size() > 2 && p.First().DistanceXYSquared(p.Last()) < tol * tol)) {
            p.Close();
            g.result.outlines.push_back(std::move(p));
            p.Clear();
            continue;
        }
        g.pieceEnds[i] = {g.nodes.Find(p.First()), g.nodes.Find(p.Last())};
    }
    g.degree.assign(g.nodes.pos.size(), 0);
    for (const auto& [a, b] : g.pieceEnds)
        if (a != kNoNode) {
            ++g.degree[a];
            ++g.degree[b];
        }
    g.merged.resize(g.nodes.pos.size());
    std::iota(g.merged.begin(), g.merged.end(), 0u);
}

void CutIntoEdges(LineworkGraph& g, std::vector<CPolyline>& pieces)
{
    std::vector<std::vector<LineworkCut>> cuts(pieces.size());
    CutAtJunctions(g, pieces, cuts);
    g.Reached(0.4);
    JoinFreeEnds(g);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        g.Poll(i);
        if (g.pieceEnds[i].first == kNoNode)
            continue;
        CutPiece(pieces[i], static_cast<std::uint32_t>(i), g.Root(g.pieceEnds[i].first),
                 g.Root(g.pieceEnds[i].second), cuts[i], g.edges);
        std::vector<LineworkCut>().swap(cuts[i]);
        CPolyline().points.swap(pieces[i].points);
    }
    for (LineworkEdge& e : g.edges) {
        e.a = g.Root(e.a);
        e.b = g.Root(e.b);
    }
    g.danglingPiece.assign(pieces.size(), false);
    g.insidePiece.assign(pieces.size(), false);
}

}  // namespace linework
