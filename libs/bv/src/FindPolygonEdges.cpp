/*
 * Finds the outline and crease edges of a triangle mesh and joins them into closed loops and open
 * chains. Both entry points drop degenerate triangles, let SelectEdges pick the edges that are
 * open or sharply bent, and then have GrowChain use up those edges through a shared Adjacency
 * until each is placed once. They differ in how a chain continues: the indexed version stops at
 * vertices where more than two edges meet, while the version for loose faces first welds their
 * corners and then runs through such vertices along the most level edge.
 */
#include "bv/FindPolygonEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

#include "EdgeTable.h"
#include "InternalCheck.h"
#include "OpenEdgeSplits.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/VertexLookup.h"
#include "bv/progress.h"

namespace {

using bv::detail::EdgeKey;
using bv::detail::EdgeTable;
using bv::detail::Triple;

using bv::detail::OneSidedEdge;

// Orders by a and then by b, so (2, 9) comes before (3, 1); equal keys end up side by side, which
// the grouping in SelectEdges relies on.
bool KeyLess(const EdgeKey& x, const EdgeKey& y)
{
    return x.a != y.a ? x.a < y.a : x.b < y.b;
}

bool SameKey(const EdgeKey& x, const EdgeKey& y)
{
    return x.a == y.a && x.b == y.b;
}

// Boundary edges and sharp pairs, in key order. Only the triangles whose
// normal counts are counted, so a sliver between two triangles is passed
// over, and seams whose sides meet at different vertices are cut into the
// same pieces on both sides before they are weighed.
std::vector<EdgeKey> SelectEdges(const std::vector<Triple>& triangles, const std::vector<Point>& vertices,
                                 const std::vector<Pointf>& normals, const std::vector<char>& counts, double angle,
                                 double magnitude, bv::progress* progress)
{
    // The angle comes in degrees. At 30 the limit is about 0.866, so the square edge of a box,
    // with a dot product of 0, is sharp.
    const double c = std::cos(angle * 0.017453292519943295);
    const auto sharp = [&](uint32_t t0, uint32_t t1) {
        const Pointf& n0 = normals[t0];
        const Pointf& n1 = normals[t1];
        const double dot = double(n0.x) * n1.x + double(n0.y) * n1.y + double(n0.z) * n1.z;
        // The absolute value makes the test blind to winding: normals 10 or 170 degrees apart give
        // 0.985 or -0.985 and both pass as flat. The normals must have unit length for the
        // comparison to mean an angle.
        return std::fabs(dot) < c;
    };
    std::vector<EdgeKey> selected;
    std::vector<OneSidedEdge> oneSided;
    EdgeTable table(triangles, vertices.size());
    if (progress)
        progress->CheckCancel();
    // Millions of edges take a good part of a second: a look every so many.
    std::size_t seen = 0;
    table.ForEachEdge([&](EdgeKey key, const std::vector<uint32_t>& tris) {
        if (progress && ++seen % 16384 == 0)
            progress->CheckCancel();
        // Only the first two counted triangles are kept, but count goes on rising, so an edge of
        // three or more matches neither branch below and is left out.
        uint32_t t[2] = {0, 0};
        int count = 0;
        for (uint32_t tri : tris) {
            if (!counts[tri])
                continue;
            if (count < 2)
                t[count] = tri;
            ++count;
        }
        if (count == 1)
            oneSided.push_back({key, t[0]});
        else if (count == 2 && sharp(t[0], t[1]))
            selected.push_back(key);
    });
    if (oneSided.empty())
        return selected;
    std::vector<OneSidedEdge> pieces = bv::detail::SplitOneSidedEdges(oneSided, vertices, magnitude, progress);
    oneSided = {};
    // Brings equal pieces together; the triangle number breaks ties so that the order does not
    // depend on the sort.
    std::sort(pieces.begin(), pieces.end(), [](const OneSidedEdge& x, const OneSidedEdge& y) {
        return SameKey(x.key, y.key) ? x.triangle < y.triangle : KeyLess(x.key, y.key);
    });
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t j = i;
        while (j < pieces.size() && SameKey(pieces[j].key, pieces[i].key))
            ++j;
        // Triangles of the mesh that already share the piece: one is the
        // piece's own edge, more make it an edge of three or more.
        int shared = 0;
        table.ForTrianglesOf(pieces[i].key.a, pieces[i].key.b, [&](uint32_t tri) { shared += counts[tri]; });
        // A run of one with one triangle sharing it stays at 1 and is a boundary. A run of one
        // with two sharing gives 3 and is dropped. A count of 2 can only come from a run of two,
        // so reading piece i + 1 stays inside the run.
        const std::size_t count = j - i + (shared >= 2 ? static_cast<std::size_t>(shared) : 0);
        if (count == 1 || (count == 2 && sharp(pieces[i].triangle, pieces[i + 1].triangle)))
            selected.push_back(pieces[i].key);
        i = j;
    }
    // The sharp pairs found first and the pieces added here are two separate sequences, so they
    // have to be merged into one key order.
    std::sort(selected.begin(), selected.end(), KeyLess);
    return selected;
}

// For every vertex the selected edges that touch it, in list order. An edge
// leaves the lists when it is placed in a chain; visited edges are skipped
// lazily instead of erased, which keeps busy vertices cheap.
class Adjacency {
public:
    Adjacency(const std::vector<EdgeKey>& edges, std::size_t vertexCount)
        : lists(vertexCount), remaining(vertexCount, 0), visited(edges.size(), 0)
    {
        for (uint32_t e = 0; e < edges.size(); ++e) {
            lists[edges[e].a].push_back(e);
            lists[edges[e].b].push_back(e);
            ++remaining[edges[e].a];
            ++remaining[edges[e].b];
        }
    }

    // Gives the original number of edges only until Last is called for the vertex, because Last
    // shortens the list.
    std::size_t InitialSize(uint32_t v) const { return lists[v].size(); }
    std::size_t Remaining(uint32_t v) const { return remaining[v]; }
    bool Visited(uint32_t e) const { return visited[e] != 0; }

    void Place(uint32_t e, const EdgeKey& key)
    {
        // Placing an edge twice would put it in two chains and take the remaining counts, which
        // are unsigned, below zero.
        BV_VERIFY(visited[e] == 0, "e.visited == 0");
        visited[e] = 1;
        --remaining[key.a];
        --remaining[key.b];
    }

    // The last edge still in the vertex's list, or -1.
    int64_t Last(uint32_t v)
    {
        auto& list = lists[v];
        // Each entry is popped at most once, so all calls together cost no more than the lists
        // hold. With {3, 7, 9} and 9 placed, 9 goes and 7 is returned; a placed 3 stays until it
        // reaches the back.
        while (!list.empty() && visited[list.back()])
            list.pop_back();
        return list.empty() ? int64_t(-1) : int64_t(list.back());
    }

    // The edges still in the vertex's list, in order.
    template <class F>
    void ForEachLeft(uint32_t v, F f) const
    {
        for (uint32_t e : lists[v])
            if (!visited[e])
                f(e);
    }

private:
    std::vector<std::vector<uint32_t>> lists;
    std::vector<uint32_t> remaining;
    std::vector<char> visited;
};

// Triangles or edges between two looks at the cancel.
constexpr std::size_t kEdgePollEvery = 4096;

void PollEdges(bv::progress* progress, std::size_t done)
{
    // A done of 0 polls too, so passing 0 forces a look at the cancel.
    if (progress && done % kEdgePollEvery == 0)
        progress->CheckCancel();
}

// A closed chain keeps its repeated vertex: a square 0, 1, 2, 3, 0 becomes five points.
template <class P>
CPolylinef MakePolyline(const std::deque<uint32_t>& chain, const P& position)
{
    CPolylinef line;
    line.points.reserve(chain.size());
    for (uint32_t v : chain)
        line.points.push_back(position(v));
    return line;
}

// Grows a chain from the start edge, one edge per step, front end first.
// pick(vertex) gives the edge to take at that end, or -1 to skip it.
template <class Pick, class P>
void GrowChain(uint32_t start, const std::vector<EdgeKey>& edges, Adjacency& adjacency, Pick pick,
               const P& position, std::vector<CPolylinef>& closedLoops, std::vector<CPolylinef>& openChains)
{
    // The start edge is placed before any pick, otherwise its own end could be given the same edge
    // again.
    adjacency.Place(start, edges[start]);
    std::deque<uint32_t> chain{edges[start].a, edges[start].b};
    // The two ends differ at first because triangles with repeated vertices were dropped. Only the
    // ends are compared, so a chain may pass through one vertex more than once without closing
    // there.
    while (chain.front() != chain.back()) {
        bool extended = false;
        // The back is tried only when the front has nothing to take. One edge per pass lets the
        // loop test see a closure at once: a square started at 0-1 grows to 3,0,1, then 2,3,0,1,
        // then 1,2,3,0,1 and stops.
        for (int side = 0; side < 2 && !extended; ++side) {
            const uint32_t end = side == 0 ? chain.front() : chain.back();
            const int64_t e = pick(end);
            if (e < 0)
                continue;
            const EdgeKey& key = edges[static_cast<std::size_t>(e)];
            adjacency.Place(static_cast<uint32_t>(e), key);
            const uint32_t other = key.a == end ? key.b : key.a;
            if (side == 0)
                chain.push_front(other);
            else
                chain.push_back(other);
            extended = true;
        }
        if (!extended)
            break;
    }
    if (chain.front() == chain.back())
        closedLoops.push_back(MakePolyline(chain, position));
    else
        openChains.push_back(MakePolyline(chain, position));
}

} // namespace

// Results are appended, so whatever the two output lists already hold stays in place.
void FindPolygonEdges(const std::vector<Point>& vertices, const std::vector<IndexedFace>& triangles,
                      std::vector<CPolylinef>& closedLoops, std::vector<CPolylinef>& openChains, double angle,
                      bv::progress* progress)
{
    if (triangles.empty() || vertices.empty())
        return;
    const std::size_t vertexCount = vertices.size();
    const double magnitude = bv::detail::MeshMagnitude(vertices);
    std::vector<Triple> kept;
    std::vector<Pointf> normals;
    std::vector<char> counts;
    kept.reserve(triangles.size());
    normals.reserve(triangles.size());
    counts.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        PollEdges(progress, i);
        const IndexedFace& f = triangles[i];
        if (f.i0 == f.i1 || f.i1 == f.i2 || f.i0 == f.i2)
            continue;
        // Indices outside the vertex list would read past it; such a triangle adds nothing.
        if (f.i0 < 0 || f.i1 < 0 || f.i2 < 0 || std::size_t(f.i0) >= vertexCount || std::size_t(f.i1) >= vertexCount ||
            std::size_t(f.i2) >= vertexCount)
            continue;
        // The lists kept, normals and counts share one index, so each accepted triangle must add
        // to all three. Slivers stay in the mesh with a count of 0, which keeps their edges known
        // without letting them decide an edge.
        kept.push_back({{uint32_t(f.i0), uint32_t(f.i1), uint32_t(f.i2)}});
        normals.push_back(f.GetNormal(vertices));
        counts.push_back(bv::detail::IsSliver(vertices[f.i0], vertices[f.i1], vertices[f.i2], magnitude) ? 0 : 1);
    }
    const std::vector<EdgeKey> edges = SelectEdges(kept, vertices, normals, counts, angle, magnitude, progress);
    PollEdges(progress, 0);

    Adjacency adjacency(edges, vertexCount);
    // A junction has more than two selected edges. This is read before any chain is grown, while
    // the lists are still whole.
    std::vector<char> junction(vertexCount, 0);
    for (uint32_t v = 0; v < vertexCount; ++v)
        junction[v] = adjacency.InitialSize(v) > 2;

    const auto position = [&](uint32_t v) { return Pointf(vertices[v]); };
    for (uint32_t e = 0; e < edges.size(); ++e) {
        PollEdges(progress, e);
        // An edge between two junctions could not grow at either end, so it becomes a two-point
        // chain, ahead of the grown ones.
        if (junction[edges[e].a] && junction[edges[e].b]) {
            adjacency.Place(e, edges[e]);
            openChains.emplace_back(position(edges[e].a), position(edges[e].b));
        }
    }
    // Away from junctions a vertex has at most two edges and the chain arrived by one, so Last has
    // no real choice to make. A path that leaves a junction and returns to the same one still ends
    // as a closed loop.
    const auto pick = [&](uint32_t v) -> int64_t { return junction[v] ? -1 : adjacency.Last(v); };
    for (uint32_t start = 0; start < edges.size(); ++start) {
        PollEdges(progress, start);
        if (adjacency.Visited(start))
            continue;
        GrowChain(start, edges, adjacency, pick, position, closedLoops, openChains);
    }
}

void FindPolygonEdges(const std::vector<CFace2>& triangles, std::vector<CPolylinef>& closedLoops,
                      std::vector<CPolylinef>& openChains, double angle, double tolerance)
{
    if (triangles.empty())
        return;
    VertexLookup lookup(static_cast<float>(tolerance));
    std::vector<Triple> kept;
    std::vector<Pointf> normals;
    std::vector<char> counts;
    for (const CFace2& f : triangles) {
        Triple t;
        // Corners that the lookup gives the same index become one vertex, which is what lets
        // separate faces share edges. A face that loses a corner this way is dropped below.
        for (int k = 0; k < 3; ++k)
            t.v[k] = lookup.GetIndex(f.v[k]);
        if (t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[0] == t.v[2])
            continue;
        Pointf n = f.normal;
        // A normal that cannot be normalized would give meaningless dot products, so the face is
        // kept but not counted.
        counts.push_back(n.Normalize() ? 1 : 0);
        normals.push_back(n);
        kept.push_back(t);
    }
    if (kept.empty())
        return;
    // Read after the last corner is welded, since points, the edge table and the adjacency are all
    // sized by it.
    const std::size_t vertexCount = lookup.GetVertexCount();
    const float* xyz = lookup.GetVertices();
    const auto position = [&](uint32_t v) { return Pointf(xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2]); };
    std::vector<Point> points(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        points[v] = Point(position(v));
    const double magnitude = bv::detail::MeshMagnitude(points);
    // This has to wait for the welded points. It only clears counts, so a face already ruled out
    // by its normal stays out.
    for (std::size_t t = 0; t < kept.size(); ++t)
        if (bv::detail::IsSliver(points[kept[t].v[0]], points[kept[t].v[1]], points[kept[t].v[2]], magnitude))
            counts[t] = 0;
    const std::vector<EdgeKey> edges = SelectEdges(kept, points, normals, counts, angle, magnitude, nullptr);

    std::vector<double> steepness(edges.size());
    for (std::size_t e = 0; e < edges.size(); ++e) {
        Point d = Point(position(edges[e].b)) - Point(position(edges[e].a));
        d.Normalize();
        // The height of the unit direction: 0 for a level edge, 1 for a vertical one.
        steepness[e] = std::fabs(d.z);
    }
    Adjacency adjacency(edges, vertexCount);
    // The angle is 87 degrees from the vertical, so the limit is about 0.052 and an edge counts as
    // level up to 3 degrees of slope.
    const double level = std::cos(1.5184364492350666);
    const auto pick = [&](uint32_t v) -> int64_t {
        int64_t best = -1;
        // Among edges of 0.7, 0 and 0 the second wins: the strict comparison keeps the earlier
        // edge on a tie. There is no stop at busy vertices here.
        adjacency.ForEachLeft(v, [&](uint32_t e) {
            if (best < 0 || steepness[e] < steepness[static_cast<std::size_t>(best)])
                best = e;
        });
        return best;
    };
    // Each round places at least its start edge, so the loop ends. The search begins again at edge
    // 0 because placed chains lower the remaining counts, and an edge passed over before may now
    // qualify.
    for (;;) {
        int64_t start = -1;
        // Prefers a level edge whose ends have no more than two edges left, where the way on is
        // unambiguous.
        for (uint32_t e = 0; e < edges.size() && start < 0; ++e)
            if (!adjacency.Visited(e) && adjacency.Remaining(edges[e].a) <= 2 &&
                adjacency.Remaining(edges[e].b) <= 2 && steepness[e] <= level)
                start = e;
        // Runs only when no such edge was found, and takes the first one left, whatever its slope.
        for (uint32_t e = 0; e < edges.size() && start < 0; ++e)
            if (!adjacency.Visited(e))
                start = e;
        if (start < 0)
            break;
        GrowChain(static_cast<uint32_t>(start), edges, adjacency, pick, position, closedLoops, openChains);
    }
}
