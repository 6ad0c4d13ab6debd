// Repeats and overlaps: a stretch of line-work drawn more than once.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "LineworkCourse.h"
#include "LineworkGraph.h"

namespace linework {
namespace {

// Whether two edges between the same nodes run along the same course, each
// within the tolerance of the other, both ways round for a loop.
bool SameCourse(const LineworkEdge& e, const LineworkEdge& f, double tol)
{
    const auto& p = e.line.points;
    const auto& q = f.line.points;
    auto forwards = [&] {
        return FollowsCourse(p.begin(), p.end(), q.begin(), q.end(), tol) &&
               FollowsCourse(q.begin(), q.end(), p.begin(), p.end(), tol);
    };
    auto backwards = [&] {
        return FollowsCourse(p.begin(), p.end(), q.rbegin(), q.rend(), tol) &&
               FollowsCourse(q.rbegin(), q.rend(), p.begin(), p.end(), tol);
    };
    if (e.a == e.b)
        return forwards() || backwards();
    return e.a == f.a ? forwards() : backwards();
}

// Whether a node lies part way along a stretch two figures share: the
// stretch passes straight through it drawn as many times each side, and
// every other line there is drawn once. The line ending there (a title
// block's column on the side it shares with the frame) divides a figure:
// no figure parts from the stretch there.
bool WithinAStretch(const LineworkGraph& g, std::uint32_t n)
{
    std::uint32_t through[2], count = 0;
    for (std::uint32_t i : g.adjacency[n]) {
        if (!g.alive[i] || g.copies[i] == 1)
            continue;
        if (count == 2 || g.edges[i].a == g.edges[i].b)
            return false;
        through[count++] = i;
    }
    return count == 2 && g.copies[through[0]] == g.copies[through[1]] &&
           OffStraight(LeavingAngleAt(g.edges[through[0]], n), LeavingAngleAt(g.edges[through[1]], n)) < kStraightOn;
}

// The live edge leaving node n straight on from edge e, where e is the
// same for it; kNoNode where none.
std::uint32_t StraightOnFrom(const LineworkGraph& g, std::uint32_t n, std::uint32_t e)
{
    auto partner = [&](std::uint32_t from) {
        std::uint32_t best = kNoNode;
        double off = kStraightOn;
        const double angle = LeavingAngleAt(g.edges[from], n);
        for (std::uint32_t i : g.adjacency[n]) {
            if (i == from || !g.alive[i] || g.edges[i].a == g.edges[i].b)
                continue;
            const double o = OffStraight(angle, LeavingAngleAt(g.edges[i], n));
            if (o < off) {
                off = o;
                best = i;
            }
        }
        return best;
    };
    const std::uint32_t other = partner(e);
    return other != kNoNode && partner(other) == e ? other : kNoNode;
}

// Pairs up the odd nodes along the stretches drawn more than once, over a
// spanning forest of them, calling `toggle` on each edge of the pairing; a
// tree holding an odd number of odd nodes is left as it is. The forest takes
// first the stretches where a figure parts from another: at an odd node the
// side of one figure goes on straight from the stretch, drawn once, while
// the other figure turns off (a notch's bottom on the outline's side, a
// rectangle whose other sides are drawn again standing on another's). A
// stretch drawn again between two corners it turns at (a side drawn twice)
// has no side going on from it. Then the shortest first, so that a stretch
// runs between the nearest such nodes.
template <class Toggle>
void PairAlongRepeats(LineworkGraph& g, std::vector<std::uint8_t>& odd, Toggle toggle)
{
    const auto& edges = g.edges;
    const auto& copies = g.copies;
    auto candidate = [&](std::uint32_t i) { return g.alive[i] && copies[i] > 1 && edges[i].a != edges[i].b; };
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t i = 0; i < edges.size(); ++i)
        if (candidate(i))
            candidates.push_back(i);
    if (candidates.empty())
        return;
    // The stretches: runs of candidates through nodes where nothing else
    // meets, each with its length, its end nodes and whether a figure's side
    // goes on from it at an odd end.
    struct Stretch {
        double length = 0;
        std::uint32_t ends[2] = {kNoNode, kNoNode}, endEdges[2] = {kNoNode, kNoNode}, copies = 0;
        bool partsThere = false;
    };
    std::vector<Stretch> stretches;
    std::vector<std::uint32_t> stretchOf(edges.size(), kNoNode);
    for (std::uint32_t first : candidates) {
        if (stretchOf[first] != kNoNode)
            continue;
        g.Poll(first);
        const auto s = static_cast<std::uint32_t>(stretches.size());
        stretches.emplace_back();
        stretchOf[first] = s;
        stretches[s].length = edges[first].line.LengthXY();
        stretches[s].copies = copies[first];
        for (int way = 0; way < 2; ++way) {
            std::uint32_t e = first, n = way == 0 ? edges[first].a : edges[first].b;
            while (g.degree[n] == 2) {
                std::uint32_t next = kNoNode;
                for (std::uint32_t i : g.adjacency[n])
                    if (i != e && g.alive[i])
                        next = i;
                if (next == kNoNode || !candidate(next) || stretchOf[next] != kNoNode)
                    break;
                stretchOf[next] = s;
                stretches[s].length += edges[next].line.LengthXY();
                stretches[s].copies = std::max(stretches[s].copies, copies[next]);
                e = next;
                n = edges[e].a == n ? edges[e].b : edges[e].a;
            }
            stretches[s].ends[way] = n;
            stretches[s].endEdges[way] = e;
        }
    }
    // A figure drawn again whole over another's side: the side they share
    // is drawn more often than the figure's other sides, one of which goes
    // on straight from the other figure's side; it is the stretch they share
    // nonetheless.
    for (Stretch& st : stretches)
        for (int way = 0; way < 2; ++way) {
            const std::uint32_t n = st.ends[way];
            if (!odd[n] || g.degree[n] == 2)
                continue;
            const std::uint32_t on = StraightOnFrom(g, n, st.endEdges[way]);
            bool most = on != kNoNode && copies[on] == 1;
            for (std::uint32_t i : g.adjacency[n])
                most = most && !(candidate(i) && stretches[stretchOf[i]].copies > st.copies);
            st.partsThere = st.partsThere || most;
        }
    struct Key {
        bool goesOnLater;
        LineworkLinkPlace stretch, edge;
        bool operator<(const Key& o) const
        {
            if (goesOnLater != o.goesOnLater)
                return !goesOnLater;
            if (stretch < o.stretch || o.stretch < stretch)
                return stretch < o.stretch;
            return edge < o.edge;
        }
    };
    std::vector<std::pair<Key, std::uint32_t>> byPlace;
    byPlace.reserve(candidates.size());
    for (std::uint32_t i : candidates) {
        const Stretch& st = stretches[stretchOf[i]];
        byPlace.emplace_back(Key{!st.partsThere, LineworkLinkPlace(g, st.ends[0], st.ends[1], st.length),
                                 LineworkLinkPlace(g, edges[i].a, edges[i].b, edges[i].line.LengthXY())},
                             i);
    }
    std::sort(byPlace.begin(), byPlace.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t k = 0; k < byPlace.size(); ++k)
        candidates[k] = byPlace[k].second;
    std::vector<LineworkLink> links;
    links.reserve(candidates.size());
    for (std::uint32_t i : candidates)
        links.emplace_back(edges[i].a, edges[i].b);
    std::vector<bool> paired;
    PairOddNodes(g, g.degree.size(), links, odd, paired);
    for (std::size_t l = 0; l < links.size(); ++l)
        if (paired[l])
            toggle(candidates[l]);
}

// Whether a line at node n, from edge `first` straight on through the lines
// it crosses, ends on a line passing through or where `onStretch` says (the
// edges on the way in `run`): a title block's column or row, from the side
// the block shares with the frame.
template <class OnStretch>
bool FollowStem(const LineworkGraph& g, std::uint32_t n, std::uint32_t first, std::vector<std::uint32_t>& run,
                std::vector<std::uint32_t>& onRun, std::uint32_t& runs, OnStretch onStretch)
{
    // Two other lines there leave it in opposite ways, found among their
    // ways sorted, so that a node many lines meet at costs a sort.
    std::vector<double> ways;
    auto standsOnALine = [&](std::uint32_t at, std::uint32_t e) {
        if (onStretch(at))
            return true;
        ways.clear();
        for (std::uint32_t i : g.adjacency[at])
            if (i != e && g.alive[i] && g.edges[i].a != g.edges[i].b)
                ways.push_back(LeavingAngleAt(g.edges[i], at));
        std::sort(ways.begin(), ways.end());
        const double pi = std::acos(-1.0);
        for (std::size_t k = 0; k < ways.size(); ++k) {
            const double opposite = ways[k] > 0 ? ways[k] - pi : ways[k] + pi;
            const auto j = static_cast<std::size_t>(std::lower_bound(ways.begin(), ways.end(), opposite) - ways.begin());
            for (const std::size_t m : {j % ways.size(), (j + ways.size() - 1) % ways.size()})
                if (m != k && OffStraight(ways[k], ways[m]) < kStraightOn)
                    return true;
        }
        return false;
    };
    run.assign(1, first);
    onRun[first] = ++runs;
    std::uint32_t e = first, at = g.edges[e].a == n ? g.edges[e].b : g.edges[e].a;
    while (true) {
        const std::uint32_t next = StraightOnFrom(g, at, e);
        if (next == kNoNode || g.copies[next] != 1)
            return next == kNoNode && standsOnALine(at, e);
        if (onRun[next] == runs)
            return false;
        onRun[next] = runs;
        run.push_back(next);
        e = next;
        at = g.edges[e].a == at ? g.edges[e].b : g.edges[e].a;
    }
}

// The nodes part way along stretches drawn more than once where a line that
// divides a figure ends (see WithinAStretch and FollowStem).
std::vector<std::uint32_t> FindStems(const LineworkGraph& g)
{
    std::vector<std::uint32_t> stems, run, onRun(g.edges.size(), kNoNode);
    std::uint32_t runs = 0;
    auto onStretch = [&](std::uint32_t at) { return WithinAStretch(g, at); };
    for (std::uint32_t n = 0; n < g.degree.size(); ++n) {
        if (g.degree[n] % 2 == 0 || !WithinAStretch(g, n))
            continue;
        // A figure's corner on the stretch (a side turning onto it) leads
        // to no such line; a mark standing on it beside a figure does.
        bool any = false;
        for (std::uint32_t first : g.adjacency[n])
            if (!any && g.alive[first] && g.copies[first] == 1 && g.edges[first].a != g.edges[first].b)
                any = FollowStem(g, n, first, run, onRun, runs, onStretch);
        if (any)
            stems.push_back(n);
    }
    return stems;
}

// Margin marks that meet a figure's corner where it parts from a stretch it
// shares (a title block's corner on the frame): the mark runs on straight as
// the figure's side, but divides what lies beyond the stretch, from the line
// it crosses to another passing through, where the side turns at a corner.
// Each is left out whole, as the lines dividing a part are: the figure then
// parts from the stretch there as it would without the mark.
void DropMarksThroughCorners(LineworkGraph& g)
{
    std::vector<std::uint32_t> run, onRun(g.edges.size(), kNoNode), marks;
    std::uint32_t runs = 0;
    auto never = [](std::uint32_t) { return false; };
    auto farEnd = [&](std::uint32_t n) {
        for (std::uint32_t i : run)
            n = g.edges[i].a == n ? g.edges[i].b : g.edges[i].a;
        return n;
    };
    for (std::uint32_t n = 0; n < g.degree.size(); ++n) {
        g.Poll(n);
        // Two lines cross there: the stretch, going on drawn once, and the
        // mark going on as the side.
        if (g.degree[n] != 4)
            continue;
        std::uint32_t stretch = kNoNode, on = kNoNode;
        for (std::uint32_t i : g.adjacency[n])
            if (g.alive[i] && g.copies[i] > 1 && g.edges[i].a != g.edges[i].b) {
                const std::uint32_t next = StraightOnFrom(g, n, i);
                if (next != kNoNode && g.copies[next] == 1) {
                    stretch = i;
                    on = next;
                }
            }
        if (stretch == kNoNode)
            continue;
        for (std::uint32_t mark : g.adjacency[n]) {
            if (!g.alive[mark] || g.copies[mark] != 1 || g.edges[mark].a == g.edges[mark].b || mark == on)
                continue;
            const std::uint32_t side = StraightOnFrom(g, n, mark);
            if (side == kNoNode || side == on || side == stretch || g.copies[side] != 1 ||
                FollowStem(g, n, side, run, onRun, runs, never) || !FollowStem(g, n, mark, run, onRun, runs, never))
                continue;
            // The mark ends on a line drawn once passing through, and nothing
            // else ends there (no figure's corner, no stretch two share).
            const std::uint32_t far = farEnd(n);
            bool plain = g.degree[far] == 3;
            for (std::uint32_t i : g.adjacency[far])
                plain = plain && (!g.alive[i] || g.copies[i] == 1);
            if (plain)
                marks.insert(marks.end(), run.begin(), run.end());
        }
    }
    for (std::uint32_t i : marks)
        if (g.alive[i]) {
            g.alive[i] = false;
            g.insidePiece[g.edges[i].piece] = true;
            --g.degree[g.edges[i].a];
            --g.degree[g.edges[i].b];
        }
}

// Where a shared stretch cancels, the lines that ended part way along it
// end on nothing: each is left out straight on, through the lines it
// crosses, to where it ends on a line passing through or on another such
// stretch, as the block's lines dividing it are.
template <class LeaveOut>
void DropStemsOfCancelledStretches(LineworkGraph& g, const std::vector<std::uint32_t>& stems, LeaveOut leaveOut)
{
    std::vector<std::uint8_t> cancelled(g.degree.size(), 0);
    for (std::uint32_t n : stems) {
        bool live = false;
        for (std::uint32_t i : g.adjacency[n])
            live = live || (g.alive[i] && g.copies[i] > 1);
        cancelled[n] = !live;
    }
    auto onStretch = [&](std::uint32_t at) { return cancelled[at] != 0; };
    std::vector<std::uint32_t> run, onRun(g.edges.size(), kNoNode);
    std::uint32_t runs = 0;
    for (std::uint32_t n : stems) {
        if (!cancelled[n])
            continue;
        for (std::uint32_t first : g.adjacency[n])
            if (g.alive[first] && g.copies[first] == 1 && g.edges[first].a != g.edges[first].b &&
                FollowStem(g, n, first, run, onRun, runs, onStretch))
                for (std::uint32_t i : run)
                    leaveOut(i);
    }
}

}  // namespace

// An edge that starts and ends on one node with nothing between encloses
// nothing; an edge drawn again between the same nodes along the same course
// (a side two outlines share, drawn by each) is kept once, its copies counted.
void DropRepeatedEdges(LineworkGraph& g)
{
    std::vector<LineworkEdge> kept;
    kept.reserve(g.edges.size());
    for (LineworkEdge& e : g.edges) {
        if (e.a == e.b && e.line.Size() < 3) {
            g.MarkDangling(e);
            continue;
        }
        kept.push_back(std::move(e));
    }
    g.edges = std::move(kept);
    const auto& edges = g.edges;
    std::vector<std::uint32_t> order(edges.size());
    std::iota(order.begin(), order.end(), 0u);
    auto key = [&](std::uint32_t i) {
        return std::make_pair(std::min(edges[i].a, edges[i].b), std::max(edges[i].a, edges[i].b));
    };
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return key(x) < key(y); });
    g.alive.assign(edges.size(), true);
    g.copies.assign(edges.size(), 1);
    std::size_t polled = 0;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j < order.size() && key(order[j]) == key(order[i]))
            ++j;
        for (std::size_t x = i; x < j; ++x)
            for (std::size_t y = x + 1; y < j; ++y) {
                g.Poll(++polled);
                if (g.alive[order[x]] && g.alive[order[y]] && SameCourse(edges[order[x]], edges[order[y]], g.tol)) {
                    g.alive[order[y]] = false;
                    ++g.copies[order[x]];
                    ++g.result.repeatedParts;
                }
            }
        i = j;
    }
}

// Where the line-work draws a stretch more than once, nodes left odd once
// every stretch is kept once are where figures part from a stretch they
// share (a notch whose bottom runs along the outline's side, a rectangle
// standing on another's side). Read as the figures drawn closed are, by the
// odd rule, such stretches cancel: of the stretches drawn more than once
// that leave every node even, first those a figure parts from (see
// PairAlongRepeats), then the shortest. A stretch drawn again in pieces (a
// curve redrawn, a side drawn twice cut elsewhere) leaves no node odd where
// it ends, since the course passes on there as one line, so the copies are
// not counted: their number tells a figure's side drawn again no better
// than a side two figures share, and a figure drawn again whole leaves no
// odd node and stands as drawn once.
void CancelSharedStretches(LineworkGraph& g)
{
    DropMarksThroughCorners(g);
    const auto& edges = g.edges;
    std::vector<std::uint8_t> odd(g.degree.size(), 0);
    for (std::uint32_t n = 0; n < g.degree.size(); ++n)
        odd[n] = g.degree[n] % 2;
    // A line ending part way along a stretch drawn more than once is odd by
    // itself, not by where a figure parts from it.
    const std::vector<std::uint32_t> stems = FindStems(g);
    for (std::uint32_t n : stems)
        odd[n] = 0;
    auto leaveOut = [&](std::uint32_t i) {
        g.alive[i] = false;
        g.insidePiece[edges[i].piece] = true;
        --g.degree[edges[i].a];
        --g.degree[edges[i].b];
    };
    PairAlongRepeats(g, odd, leaveOut);
    DropStemsOfCancelledStretches(g, stems, leaveOut);
}

}  // namespace linework
