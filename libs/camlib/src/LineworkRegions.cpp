#include "camlib/LineworkRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "bv/progress.h"

#include "LineworkCourse.h"
#include "LineworkEdges.h"
#include "LineworkNodes.h"

namespace linework {
namespace {

class LineworkJoiner {
public:
    LineworkJoiner(double tolerance, double gap, const std::shared_ptr<bv::progress>& progress)
        : tol(tolerance), gapTol(std::max(gap, tolerance)), progress(progress), nodes(tolerance)
    {
    }

    LineworkRegions Run(std::vector<CPolyline>& pieces)
    {
        MakeNodes(pieces);
        Reached(0.1);
        std::vector<std::vector<LineworkCut>> cuts(pieces.size());
        CutAtJunctions(pieces, cuts);
        Reached(0.4);
        JoinFreeEnds();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            PollLinework(progress, i);
            if (pieceEnds[i].first == kNoNode)
                continue;
            CutPiece(pieces[i], static_cast<std::uint32_t>(i), Root(pieceEnds[i].first), Root(pieceEnds[i].second),
                     cuts[i], edges);
            std::vector<LineworkCut>().swap(cuts[i]);
            CPolyline().points.swap(pieces[i].points);
        }
        for (LineworkEdge& e : edges) {
            e.a = Root(e.a);
            e.b = Root(e.b);
        }
        danglingPiece.assign(pieces.size(), false);
        insidePiece.assign(pieces.size(), false);
        Reached(0.5);
        DropDegenerateAndRepeatedEdges();
        PruneDangles();
        CancelSharedStretches();
        Reached(0.6);
        SolveComponents();
        ChainDangling();
        Reached(1.0);
        for (bool d : danglingPiece)
            result.danglingPieces += d;
        for (bool d : insidePiece)
            result.insidePieces += d;
        return std::move(result);
    }

private:
    // The joining's share of the progress is its second half.
    void Reached(double fraction)
    {
        if (progress)
            progress->SetFraction(0.5 + 0.5 * fraction);
    }

    std::uint32_t Root(std::uint32_t n)
    {
        while (merged[n] != n) {
            merged[n] = merged[merged[n]];
            n = merged[n];
        }
        return n;
    }

    // A piece that closes on itself is an outline of its own; the others get
    // a node at each end.
    void MakeNodes(std::vector<CPolyline>& pieces)
    {
        pieceEnds.assign(pieces.size(), {kNoNode, kNoNode});
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            PollLinework(progress, i);
            CPolyline& p = pieces[i];
            if (p.Size() < 2)
                continue;
            if (p.First() == p.Last() ||
                (p.Size() > 2 && p.First().DistanceXYSquared(p.Last()) < tol * tol)) {
                p.Close();
                result.outlines.push_back(std::move(p));
                p.Clear();
                continue;
            }
            pieceEnds[i] = {nodes.Find(p.First()), nodes.Find(p.Last())};
        }
        degree.assign(nodes.pos.size(), 0);
        for (const auto& [a, b] : pieceEnds)
            if (a != kNoNode) {
                ++degree[a];
                ++degree[b];
            }
        merged.resize(nodes.pos.size());
        std::iota(merged.begin(), merged.end(), 0u);
    }

    // A node that lies on another piece cuts that piece there: a junction
    // (a T, a divider's end), or the end of a side drawn in two pieces where
    // another draws it whole, which is then a repeat of it.
    void CutAtJunctions(const std::vector<CPolyline>& pieces, std::vector<std::vector<LineworkCut>>& cuts)
    {
        if (degree.empty())
            return;
        // Each segment is looked at in about two cells per its length in
        // cells, or, when that would take more steps than there are nodes,
        // against every node: the work is that of the points.
        std::vector<double> lengths;
        for (const CPolyline& p : pieces)
            for (std::size_t s = 0; s + 1 < p.points.size(); ++s)
                lengths.push_back(std::sqrt(p.points[s].DistanceXYSquared(p.points[s + 1])));
        const double size = CellSizeOf(std::move(lengths), tol);
        LineworkCells grid(size);
        for (std::uint32_t n = 0; n < degree.size(); ++n)
            grid.Add(nodes.pos[n], n);
        grid.Seal();
        // Which segment last looked at a node, and which piece last was cut
        // at it: a node near several points of a segment, or on two segments
        // of a piece at the point they share, is taken once.
        std::vector<std::size_t> lookedBy(degree.size(), SIZE_MAX), cutPiece(degree.size(), SIZE_MAX);
        std::size_t polled = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const CPolyline& p = pieces[i];
            if (pieceEnds[i].first == kNoNode)
                continue;
            for (std::size_t s = 0; s + 1 < p.points.size(); ++s) {
                const std::size_t segment = ++polled;
                PollLinework(progress, segment);
                const Point& a = p.points[s];
                const Point& b = p.points[s + 1];
                const double len = std::sqrt(a.DistanceXYSquared(b));
                const std::size_t steps = SampleSteps(len, size);
                auto look = [&](std::uint32_t n) {
                    if (lookedBy[n] == segment || cutPiece[n] == i)
                        return;
                    lookedBy[n] = segment;
                    const Point& q = nodes.pos[n];
                    const double t = FractionAlong(a, b, q);
                    const Point near = AtFraction(a, b, t);
                    if (near.DistanceXYSquared(q) >= tol * tol)
                        return;
                    // A node whose foot lies within the tolerance of
                    // the piece's end meets the piece there: it is that
                    // end's node (a bump's end a slip from a corner).
                    if (near.DistanceXYSquared(p.First()) < tol * tol) {
                        Merge(n, pieceEnds[i].first);
                        return;
                    }
                    if (near.DistanceXYSquared(p.Last()) < tol * tol) {
                        Merge(n, pieceEnds[i].second);
                        return;
                    }
                    cutPiece[n] = i;
                    cuts[i].push_back({s, t, n});
                    degree[n] += 2;
                };
                if (steps > degree.size()) {
                    for (std::uint32_t n = 0; n < degree.size(); ++n)
                        look(n);
                    continue;
                }
                for (std::size_t k = 0; k <= steps; ++k)
                    grid.Near(AtFraction(a, b, static_cast<double>(k) / static_cast<double>(steps)), 1, look);
            }
        }
    }

    void Merge(std::uint32_t n, std::uint32_t m)
    {
        n = Root(n);
        m = Root(m);
        if (n != m)
            merged[std::max(n, m)] = std::min(n, m);
    }

    // Ends left free, each joined to its nearest free end within the gap
    // when that end's nearest is it.
    void JoinFreeEnds()
    {
        if (!(gapTol > tol))
            return;
        std::vector<std::uint32_t> ends(degree.size(), 0);
        for (std::uint32_t n = 0; n < degree.size(); ++n)
            ends[Root(n)] += degree[n];
        std::vector<std::uint32_t> free;
        for (std::uint32_t n = 0; n < degree.size(); ++n)
            if (ends[n] == 1)
                free.push_back(n);
        if (free.size() < 2)
            return;
        LineworkCells grid(gapTol);
        for (std::uint32_t n : free)
            grid.Add(nodes.pos[n], n);
        grid.Seal();
        std::vector<std::uint32_t> nearest(nodes.pos.size(), kNoNode);
        for (std::size_t k = 0; k < free.size(); ++k) {
            PollLinework(progress, k);
            const std::uint32_t n = free[k];
            double best = gapTol * gapTol;
            grid.Near(nodes.pos[n], 1, [&](std::uint32_t m) {
                const double d = nodes.pos[n].DistanceXYSquared(nodes.pos[m]);
                if (m != n && d < best) {
                    best = d;
                    nearest[n] = m;
                }
            });
        }
        for (std::uint32_t n : free) {
            const std::uint32_t m = nearest[n];
            if (m != kNoNode && m > n && nearest[m] == n)
                Merge(m, n);
        }
    }

    void MarkDangling(const LineworkEdge& e)
    {
        danglingPiece[e.piece] = true;
        danglingEdges.push_back(e);
    }

    // What dangles, joined back into the lines it was drawn as where two
    // dangling parts meet and nothing else does: a construction line told once.
    void ChainDangling()
    {
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> at;
        for (std::uint32_t i = 0; i < danglingEdges.size(); ++i) {
            at[danglingEdges[i].a].push_back(i);
            if (danglingEdges[i].b != danglingEdges[i].a)
                at[danglingEdges[i].b].push_back(i);
        }
        std::vector<bool> used(danglingEdges.size(), false);
        auto chain = [&](std::uint32_t node, std::uint32_t first) {
            CPolyline line;
            std::uint32_t i = first;
            while (true) {
                used[i] = true;
                const LineworkEdge& e = danglingEdges[i];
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
            result.dangling.push_back(std::move(line));
        };
        for (std::uint32_t i = 0; i < danglingEdges.size(); ++i) {
            PollLinework(progress, i);
            for (std::uint32_t node : {danglingEdges[i].a, danglingEdges[i].b})
                if (!used[i] && at[node].size() != 2)
                    chain(node, i);
        }
        for (std::uint32_t i = 0; i < danglingEdges.size(); ++i)
            if (!used[i])
                chain(danglingEdges[i].a, i);
    }

    // An edge that starts and ends on one node with nothing between encloses
    // nothing; an edge drawn again between the same nodes (a side two
    // outlines share, drawn by each) is kept once.
    void DropDegenerateAndRepeatedEdges()
    {
        std::vector<std::uint32_t> order;
        std::vector<LineworkEdge> kept;
        kept.reserve(edges.size());
        for (LineworkEdge& e : edges) {
            if (e.a == e.b && e.line.Size() < 3) {
                MarkDangling(e);
                continue;
            }
            kept.push_back(std::move(e));
        }
        edges = std::move(kept);
        order.resize(edges.size());
        std::iota(order.begin(), order.end(), 0u);
        auto key = [&](std::uint32_t i) {
            return std::make_pair(std::min(edges[i].a, edges[i].b), std::max(edges[i].a, edges[i].b));
        };
        std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return key(x) < key(y); });
        alive.assign(edges.size(), true);
        copies.assign(edges.size(), 1);
        repeatOf.assign(edges.size(), kNoNode);
        std::size_t polled = 0;
        for (std::size_t i = 0; i < order.size();) {
            std::size_t j = i;
            while (j < order.size() && key(order[j]) == key(order[i]))
                ++j;
            for (std::size_t x = i; x < j; ++x)
                for (std::size_t y = x + 1; y < j; ++y) {
                    PollLinework(progress, ++polled);
                    if (alive[order[x]] && alive[order[y]] && SameCourse(edges[order[x]], edges[order[y]])) {
                        alive[order[y]] = false;
                        ++copies[order[x]];
                        repeatOf[order[y]] = order[x];
                        ++result.repeatedParts;
                    }
                }
            i = j;
        }
    }

    bool SameCourse(const LineworkEdge& e, const LineworkEdge& f) const
    {
        const auto& p = e.line.points;
        const auto& q = f.line.points;
        if (e.a == e.b)
            return (FollowsCourse(p.begin(), p.end(), q.begin(), q.end(), tol) &&
                    FollowsCourse(q.begin(), q.end(), p.begin(), p.end(), tol)) ||
                   (FollowsCourse(p.begin(), p.end(), q.rbegin(), q.rend(), tol) &&
                    FollowsCourse(q.rbegin(), q.rend(), p.begin(), p.end(), tol));
        if (e.a == f.a)
            return FollowsCourse(p.begin(), p.end(), q.begin(), q.end(), tol) &&
                   FollowsCourse(q.begin(), q.end(), p.begin(), p.end(), tol);
        return FollowsCourse(p.begin(), p.end(), q.rbegin(), q.rend(), tol) &&
               FollowsCourse(q.rbegin(), q.rend(), p.begin(), p.end(), tol);
    }

    // Free ends and what leads only to them are left out, until every node
    // left joins two edges or more.
    void PruneDangles()
    {
        degree.assign(nodes.pos.size(), 0);
        adjacency.assign(nodes.pos.size(), {});
        for (std::uint32_t i = 0; i < edges.size(); ++i)
            if (alive[i]) {
                ++degree[edges[i].a];
                ++degree[edges[i].b];
                adjacency[edges[i].a].push_back(i);
                if (edges[i].b != edges[i].a)
                    adjacency[edges[i].b].push_back(i);
            }
        std::vector<std::uint32_t> stack;
        for (std::uint32_t n = 0; n < degree.size(); ++n)
            if (degree[n] == 1)
                stack.push_back(n);
        std::size_t polled = 0;
        while (!stack.empty()) {
            PollLinework(progress, ++polled);
            const std::uint32_t n = stack.back();
            stack.pop_back();
            if (degree[n] != 1)
                continue;
            for (std::uint32_t i : adjacency[n]) {
                if (!alive[i])
                    continue;
                alive[i] = false;
                MarkDangling(edges[i]);
                const std::uint32_t other = edges[i].a == n ? edges[i].b : edges[i].a;
                --degree[n];
                if (--degree[other] == 1)
                    stack.push_back(other);
                break;
            }
        }
    }

    // Where the line-work draws a stretch more than once, the copies say
    // what was meant, in two steps, each pairing up nodes left odd along the
    // stretches drawn more than once (over a spanning forest of them,
    // shortest first, so that a stretch runs between the nearest such nodes;
    // a tree holding an odd number of odd nodes is left as it is):
    // - Counting every copy, closed figures leave every node even; a node is
    //   odd where a stretch drawn again (a curve redrawn in pieces) ends.
    //   Each such stretch loses the copy it added.
    // - Kept once, a stretch two figures share (a notch whose bottom runs
    //   along the outline's side, a rectangle standing on another's side)
    //   leaves odd nodes where the figures part. Read as the figures drawn
    //   closed are, by the odd rule, such a stretch cancels; those drawn an
    //   even number of times are taken first, as the figures that share
    //   them cancel there.
    void CancelSharedStretches()
    {
        std::vector<std::uint8_t> odd(degree.size(), 0);
        for (std::uint32_t i = 0; i < edges.size(); ++i)
            if (alive[i] && copies[i] % 2) {
                odd[edges[i].a] ^= 1;
                odd[edges[i].b] ^= 1;
            }
        // A piece drawn wholly over others whose ends are odd is such a
        // stretch: it loses its copies. The rest are paired up.
        std::vector<std::uint32_t> whole(pieceEnds.size(), 0), over(pieceEnds.size(), 0);
        for (std::uint32_t i = 0; i < edges.size(); ++i) {
            ++whole[edges[i].piece];
            over[edges[i].piece] += repeatOf[i] != kNoNode;
        }
        std::vector<std::uint8_t> drawnOver(pieceEnds.size(), 0);
        for (std::uint32_t p = 0; p < pieceEnds.size(); ++p) {
            if (pieceEnds[p].first == kNoNode || over[p] == 0 || over[p] != whole[p])
                continue;
            const std::uint32_t u = Root(pieceEnds[p].first), v = Root(pieceEnds[p].second);
            if (u != v && odd[u] && odd[v]) {
                drawnOver[p] = 1;
                odd[u] = odd[v] = 0;
            }
        }
        for (std::uint32_t i = 0; i < edges.size(); ++i)
            if (repeatOf[i] != kNoNode && drawnOver[edges[i].piece])
                --copies[repeatOf[i]];
        PairOddNodes(odd, false, [&](std::uint32_t i) { --copies[i]; });
        for (std::uint32_t n = 0; n < degree.size(); ++n)
            odd[n] = degree[n] % 2;
        PairOddNodes(odd, true, [&](std::uint32_t i) {
            alive[i] = false;
            insidePiece[edges[i].piece] = true;
            --degree[edges[i].a];
            --degree[edges[i].b];
        });
    }

    template <class Toggle>
    void PairOddNodes(std::vector<std::uint8_t>& odd, bool evenFirst, Toggle toggle)
    {
        std::vector<std::uint32_t> candidates;
        for (std::uint32_t i = 0; i < edges.size(); ++i)
            if (alive[i] && copies[i] > 1 && edges[i].a != edges[i].b)
                candidates.push_back(i);
        if (candidates.empty())
            return;
        std::vector<double> length(edges.size(), 0);
        for (std::uint32_t i : candidates) {
            const auto& p = edges[i].line.points;
            for (std::size_t s = 0; s + 1 < p.size(); ++s)
                length[i] += std::sqrt(p[s].DistanceXYSquared(p[s + 1]));
        }
        // A stretch drawn an even number of times first: counting copies,
        // the figures that share it cancel there.
        std::sort(candidates.begin(), candidates.end(), [&](std::uint32_t x, std::uint32_t y) {
            if (evenFirst && copies[x] % 2 != copies[y] % 2)
                return copies[x] % 2 < copies[y] % 2;
            return length[x] != length[y] ? length[x] < length[y] : x < y;
        });
        std::vector<std::uint32_t> tree(degree.size());
        std::iota(tree.begin(), tree.end(), 0u);
        auto root = [&](std::uint32_t n) {
            while (tree[n] != n)
                n = tree[n] = tree[tree[n]];
            return n;
        };
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> forest;
        for (std::uint32_t i : candidates) {
            const std::uint32_t ra = root(edges[i].a), rb = root(edges[i].b);
            if (ra == rb)
                continue;
            tree[ra] = rb;
            forest[edges[i].a].push_back(i);
            forest[edges[i].b].push_back(i);
        }
        // Each tree from a root, by a search of our own; the odd nodes are
        // paired up from the leaves.
        std::unordered_map<std::uint32_t, std::uint32_t> parentEdge;
        std::vector<std::uint32_t> order;
        for (const auto& [start, list] : forest) {
            if (parentEdge.count(start))
                continue;
            parentEdge[start] = kNoNode;
            const std::size_t begin = order.size();
            order.push_back(start);
            std::size_t oddCount = 0;
            for (std::size_t k = begin; k < order.size(); ++k) {
                PollLinework(progress, k);
                const std::uint32_t n = order[k];
                oddCount += odd[n];
                for (std::uint32_t i : forest[n]) {
                    const std::uint32_t other = edges[i].a == n ? edges[i].b : edges[i].a;
                    if (parentEdge.emplace(other, i).second)
                        order.push_back(other);
                }
            }
            if (oddCount % 2)
                continue;
            for (std::size_t k = order.size(); k-- > begin;) {
                const std::uint32_t n = order[k];
                const std::uint32_t i = parentEdge[n];
                if (!odd[n] || i == kNoNode)
                    continue;
                toggle(i);
                odd[n] = 0;
                odd[edges[i].a == n ? edges[i].b : edges[i].a] ^= 1;
            }
        }
    }

    void SolveComponents()
    {
        // Components by a search of our own (no recursion).
        std::vector<std::uint32_t> component(nodes.pos.size(), kNoNode);
        std::vector<std::uint32_t> stack, members, componentEdges;
        onPath.assign(nodes.pos.size(), kNoNode);
        std::uint32_t count = 0;
        // Crossings found on the way add nodes past these.
        const auto nodeCount = static_cast<std::uint32_t>(nodes.pos.size());
        for (std::uint32_t start = 0; start < nodeCount; ++start) {
            PollLinework(progress, start);
            if (component[start] != kNoNode || degree[start] == 0)
                continue;
            members.clear();
            componentEdges.clear();
            bool odd = false;
            component[start] = count;
            stack.push_back(start);
            while (!stack.empty()) {
                const std::uint32_t n = stack.back();
                stack.pop_back();
                members.push_back(n);
                odd = odd || degree[n] % 2;
                for (std::uint32_t i : adjacency[n]) {
                    if (!alive[i])
                        continue;
                    const std::uint32_t other = edges[i].a == n ? edges[i].b : edges[i].a;
                    if (n == std::min(edges[i].a, edges[i].b))
                        componentEdges.push_back(i);
                    if (component[other] == kNoNode) {
                        component[other] = count;
                        stack.push_back(other);
                    }
                }
            }
            ++count;
            if (odd)
                SolveJunctions(componentEdges);
            else
                SolveRings(members);
        }
    }

    // Every node even: the edges are cut into closed walks, read by the odd rule.
    void SolveRings(const std::vector<std::uint32_t>& members)
    {
        WalkEvenEdges(edges, alive, adjacency, members, onPath, result.outlines);
    }

    // A node joins an odd number of edges: the edges are cut where they cross,
    // and the outer boundary of each connected part is an outline; the rest
    // lies inside.
    void SolveJunctions(const std::vector<std::uint32_t>& componentEdges)
    {
        std::vector<LineworkEdge> part;
        part.reserve(componentEdges.size());
        for (std::uint32_t i : componentEdges) {
            alive[i] = false;
            part.push_back(std::move(edges[i]));
        }
        CutAtCrossings(part);
        PlaneBoundaries(part);
    }

    void CutAtCrossings(std::vector<LineworkEdge>& part)
    {
        struct Segment {
            std::uint32_t edge;
            std::uint32_t index;
        };
        std::vector<Segment> segments;
        std::vector<double> lengths;
        for (std::uint32_t e = 0; e < part.size(); ++e)
            for (std::uint32_t s = 0; s + 1 < part[e].line.points.size(); ++s) {
                segments.push_back({e, s});
                lengths.push_back(std::sqrt(part[e].line.points[s].DistanceXYSquared(part[e].line.points[s + 1])));
            }
        if (segments.size() < 2)
            return;
        // Each segment filed in the cells of points along it no farther apart
        // than half a cell: two segments that cross have such points within
        // a cell of each other. A segment that would take more steps than
        // there are segments is filed nowhere and met with every other.
        const double size = CellSizeOf(lengths, tol);
        std::vector<bool> wide(segments.size());
        for (std::uint32_t k = 0; k < segments.size(); ++k)
            wide[k] = SampleSteps(lengths[k], size) > segments.size();
        auto along = [&](std::uint32_t k, auto visit) {
            const Point& a = part[segments[k].edge].line.points[segments[k].index];
            const Point& b = part[segments[k].edge].line.points[segments[k].index + 1];
            const std::size_t steps = SampleSteps(lengths[k], size);
            for (std::size_t j = 0; j <= steps; ++j)
                visit(AtFraction(a, b, static_cast<double>(j) / static_cast<double>(steps)));
        };
        LineworkCells grid(size);
        for (std::uint32_t k = 0; k < segments.size(); ++k) {
            PollLinework(progress, k);
            if (!wide[k])
                along(k, [&](const Point& at) { grid.Add(at, k); });
        }
        grid.Seal();
        std::vector<std::vector<LineworkCut>> cuts(part.size());
        std::vector<std::uint32_t> stamp(segments.size(), kNoNode);
        std::size_t polled = 0;
        for (std::uint32_t x = 0; x < segments.size(); ++x) {
            auto meet = [&](std::uint32_t y) {
                PollLinework(progress, ++polled);
                // A wide segment meets every other; two wide ones once.
                if (y == x || stamp[y] == x || (!wide[x] && y < x) || (wide[x] && wide[y] && y < x))
                    return;
                stamp[y] = x;
                const Segment& s = segments[x];
                const Segment& t = segments[y];
                const auto& ps = part[s.edge].line.points;
                const auto& pt = part[t.edge].line.points;
                const Point &a = ps[s.index], &b = ps[s.index + 1], &c = pt[t.index], &d = pt[t.index + 1];
                const double rx = b.x - a.x, ry = b.y - a.y, qx = d.x - c.x, qy = d.y - c.y;
                // Segments that run (nearly) alongside each other cross
                // nowhere a rounding could place with any confidence.
                const double den = rx * qy - ry * qx;
                if (!(std::fabs(den) > 1e-9 * std::hypot(rx, ry) * std::hypot(qx, qy)))
                    return;
                const double u = ((c.x - a.x) * qy - (c.y - a.y) * qx) / den;
                const double v = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
                if (!(u > 0 && u < 1 && v > 0 && v < 1))
                    return;
                const Point at = AtFraction(a, b, u);
                if (at.DistanceXYSquared(AtFraction(c, d, v)) >= tol * tol)
                    return;
                // Crossings at the ends of segments are where they meet.
                if (at.DistanceXYSquared(a) < tol * tol || at.DistanceXYSquared(b) < tol * tol ||
                    at.DistanceXYSquared(c) < tol * tol || at.DistanceXYSquared(d) < tol * tol)
                    return;
                const std::uint32_t node = AddNode(at);
                cuts[s.edge].push_back({s.index, u, node});
                cuts[t.edge].push_back({t.index, v, node});
            };
            if (wide[x]) {
                for (std::uint32_t y = 0; y < segments.size(); ++y)
                    meet(y);
                continue;
            }
            along(x, [&](const Point& sample) { grid.Near(sample, 1, meet); });
        }
        std::vector<LineworkEdge> split;
        for (std::uint32_t e = 0; e < part.size(); ++e) {
            if (cuts[e].empty()) {
                split.push_back(std::move(part[e]));
                continue;
            }
            CutPiece(part[e].line, part[e].piece, part[e].a, part[e].b, cuts[e], split);
        }
        part = std::move(split);
    }

    std::uint32_t AddNode(const Point& p)
    {
        const std::uint32_t n = nodes.Find(p);
        while (merged.size() < nodes.pos.size())
            merged.push_back(static_cast<std::uint32_t>(merged.size()));
        return Root(n);
    }

    // The faces of the part's plane graph, traced with each face on the left:
    // bounded faces turn counter-clockwise, the outer boundary of each
    // connected part clockwise. An edge with one face on both sides bounds
    // nothing and is left out, and the faces traced again.
    void PlaneBoundaries(std::vector<LineworkEdge>& part)
    {
        std::vector<bool> kept(part.size(), true);
        for (std::uint32_t e = 0; e < part.size(); ++e)
            if (part[e].a == part[e].b && part[e].line.Size() < 3)
                kept[e] = false;
        std::vector<std::uint32_t> face;
        std::vector<double> area;
        TraceFaces(part, kept, face, area);
        // A bridge on the part's outer boundary (a line joining two squares
        // side by side) closes nothing and is told as open; one within a
        // face (a line from a hole to the outline) lies inside.
        bool bridges = false;
        for (std::uint32_t e = 0; e < part.size(); ++e)
            if (kept[e] && face[2 * e] == face[2 * e + 1]) {
                kept[e] = false;
                if (area[face[2 * e]] < 0)
                    MarkDangling(part[e]);
                else
                    insidePiece[part[e].piece] = true;
                bridges = true;
            }
        if (bridges)
            TraceFaces(part, kept, face, area);
        // Crossings added nodes; the marks of the others are all clear.
        onPath.resize(nodes.pos.size(), kNoNode);
        if (DropInsideChains(part, kept, face, area)) {
            EvenWalks(part, kept);
            return;
        }
        std::vector<std::vector<std::pair<std::uint32_t, bool>>> walks(area.size());
        for (std::uint32_t e = 0; e < part.size(); ++e) {
            if (!kept[e])
                continue;
            const bool outer = area[face[2 * e]] < 0 || area[face[2 * e + 1]] < 0;
            if (!outer)
                insidePiece[part[e].piece] = true;
        }
        // The outer boundaries, walked again in their own order.
        for (std::uint32_t h = 0; h < walkOrder.size(); ++h) {
            const std::uint32_t half = walkOrder[h];
            const std::uint32_t f = face[half];
            if (area[f] < 0)
                walks[f].emplace_back(half / 2, half % 2 == 0);  // reversed: counter-clockwise outline
        }
        for (auto& walk : walks) {
            if (walk.empty())
                continue;
            std::reverse(walk.begin(), walk.end());
            WalkToOutlines(walk, part, onPath, result.outlines);
        }
    }

    // Lines inside the part (a bounded face on each side) that run from one
    // junction to another through plain corners only: a diagonal, a divider,
    // a shared side, a mitre between a frame's outer and inner corners. Such
    // lines are left out so that every node joins an even number of lines,
    // the choice made over a spanning forest of them (each line is left out
    // when the nodes beyond it hold an odd number of odd nodes); the rest then
    // reads by the odd rule (a mitred frame keeps its opening) and true is
    // returned. Where no such choice exists the part reads as the union of its
    // faces, which leaving out inside lines would not change.
    bool DropInsideChains(const std::vector<LineworkEdge>& part, std::vector<bool>& kept,
                          const std::vector<std::uint32_t>& face, const std::vector<double>& area)
    {
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> at;
        for (std::uint32_t e = 0; e < part.size(); ++e)
            if (kept[e]) {
                at[part[e].a].push_back(e);
                at[part[e].b].push_back(e);
            }
        auto inside = [&](std::uint32_t e) { return area[face[2 * e]] > 0 && area[face[2 * e + 1]] > 0; };
        struct Chain {
            std::uint32_t u, v;
            std::vector<std::uint32_t> edges;
        };
        std::vector<Chain> chains;
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> chainsAt;
        std::vector<bool> chained(part.size(), false);
        for (std::uint32_t e0 = 0; e0 < part.size(); ++e0) {
            PollLinework(progress, e0);
            if (!kept[e0] || chained[e0] || !inside(e0))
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
            chainsAt[chain.u].push_back(static_cast<std::uint32_t>(chains.size()));
            chainsAt[chain.v].push_back(static_cast<std::uint32_t>(chains.size()));
            chains.push_back(std::move(chain));
        }
        // The odd nodes must all lie on inside lines.
        std::unordered_map<std::uint32_t, std::uint8_t> odd;
        for (const auto& [n, list] : at)
            if (list.size() % 2) {
                if (chainsAt.find(n) == chainsAt.end())
                    return false;
                odd[n] = 1;
            }
        if (odd.empty() || chains.empty())
            return false;
        // A spanning forest of the inside lines, by a search of our own.
        std::unordered_map<std::uint32_t, std::uint32_t> parentChain;
        std::vector<std::uint32_t> order;
        for (const auto& [root, list] : chainsAt) {
            if (parentChain.count(root))
                continue;
            parentChain[root] = kNoNode;
            const std::size_t begin = order.size();
            order.push_back(root);
            for (std::size_t k = begin; k < order.size(); ++k) {
                PollLinework(progress, k);
                const std::uint32_t n = order[k];
                for (std::uint32_t c : chainsAt[n]) {
                    const std::uint32_t other = chains[c].u == n ? chains[c].v : chains[c].u;
                    if (parentChain.emplace(other, c).second)
                        order.push_back(other);
                }
            }
        }
        std::vector<bool> dropChain(chains.size(), false);
        for (std::size_t k = order.size(); k-- > 0;) {
            const std::uint32_t n = order[k];
            const auto it = odd.find(n);
            if (it == odd.end() || !it->second)
                continue;
            const std::uint32_t c = parentChain[n];
            if (c == kNoNode)
                return false;  // a tree of inside lines with an odd number of odd nodes
            dropChain[c] = true;
            it->second = 0;
            odd[chains[c].u == n ? chains[c].v : chains[c].u] ^= 1;
        }
        for (std::uint32_t c = 0; c < chains.size(); ++c)
            if (dropChain[c])
                for (std::uint32_t e : chains[c].edges) {
                    kept[e] = false;
                    insidePiece[part[e].piece] = true;
                }
        return true;
    }

    // Every node even: the kept edges cut into closed walks, read by the odd rule.
    void EvenWalks(const std::vector<LineworkEdge>& part, std::vector<bool>& kept)
    {
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> at;
        std::vector<std::uint32_t> starts;
        for (std::uint32_t e = 0; e < part.size(); ++e)
            if (kept[e]) {
                at[part[e].a].push_back(e);
                if (part[e].b != part[e].a)
                    at[part[e].b].push_back(e);
                starts.push_back(part[e].a);
            }
        WalkEvenEdges(part, kept, at, starts, onPath, result.outlines);
    }

    // Half-edge 2e runs from a to b, 2e+1 back. `face` numbers the cycles
    // `walkOrder` lists the half-edges cycle by cycle, in walking order;
    // `area` holds each cycle's twice signed area.
    void TraceFaces(const std::vector<LineworkEdge>& part, const std::vector<bool>& kept,
                    std::vector<std::uint32_t>& face, std::vector<double>& area)
    {
        std::unordered_map<std::uint32_t, std::vector<std::pair<double, std::uint32_t>>> around;
        for (std::uint32_t e = 0; e < part.size(); ++e) {
            if (!kept[e])
                continue;
            const auto& p = part[e].line.points;
            around[part[e].a].emplace_back(LeavingAngle(p.begin(), p.end()), 2 * e);
            around[part[e].b].emplace_back(LeavingAngle(p.rbegin(), p.rend()), 2 * e + 1);
        }
        std::vector<std::uint32_t> slot(2 * part.size(), kNoNode);
        for (auto& [n, list] : around) {
            std::sort(list.begin(), list.end());
            for (std::uint32_t k = 0; k < list.size(); ++k)
                slot[list[k].second] = k;
        }
        auto target = [&](std::uint32_t h) { return h % 2 ? part[h / 2].a : part[h / 2].b; };
        face.assign(2 * part.size(), kNoNode);
        area.clear();
        walkOrder.clear();
        std::size_t polled = 0;
        for (std::uint32_t h0 = 0; h0 < 2 * part.size(); ++h0) {
            if (!kept[h0 / 2] || face[h0] != kNoNode)
                continue;
            const auto f = static_cast<std::uint32_t>(area.size());
            std::vector<Point> ring;
            for (std::uint32_t h = h0; face[h] == kNoNode;) {
                PollLinework(progress, ++polled);
                face[h] = f;
                walkOrder.push_back(h);
                const auto& pts = part[h / 2].line.points;
                if (h % 2)
                    ring.insert(ring.end(), pts.rbegin(), pts.rend());
                else
                    ring.insert(ring.end(), pts.begin(), pts.end());
                // At the far node, the next edge clockwise from the way back.
                const auto& list = around[target(h)];
                const std::uint32_t back = h ^ 1u;
                const std::uint32_t k = slot[back];
                h = list[(k + list.size() - 1) % list.size()].second;
            }
            area.push_back(TwiceSignedArea(ring));
        }
    }

    double tol, gapTol;
    std::shared_ptr<bv::progress> progress;
    LineworkNodes nodes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieceEnds;
    std::vector<std::uint32_t> degree, merged, walkOrder;
    // Where a node stands on the walk being cut into loops (kNoNode: not on it).
    std::vector<std::uint32_t> onPath;
    std::vector<LineworkEdge> edges, danglingEdges;
    std::vector<bool> alive, danglingPiece, insidePiece;
    // How many times each edge is drawn (its copies dropped as repeats).
    std::vector<std::uint32_t> copies;
    // The edge each repeat was kept as (kNoNode: none).
    std::vector<std::uint32_t> repeatOf;
    std::vector<std::vector<std::uint32_t>> adjacency;
    LineworkRegions result;
};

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
    linework::LineworkJoiner joiner(tolerance, std::isfinite(gap) ? gap : tolerance, progress);
    return joiner.Run(pieces);
}
