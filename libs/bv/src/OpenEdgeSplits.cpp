#include "OpenEdgeSplits.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <utility>

#include "bv/progress.h"

namespace bv::detail {

namespace {

// The least distance that counts as off a line, for points near the origin:
// the rounding of corners a tessellator or a file's six decimals put in line,
// which follows the mesh's largest coordinate, and no more than it was for
// any mesh. Fixed at its most for every mesh, it was the height of many a
// real thin triangle of a part drawn in metres and read as millimetres:
// those were taken for slivers and their neighbours' sides for edges, chords
// across the faces.
constexpr double kLeastOffLine = 1e-5;
constexpr double kLeastOffLineShare = 1e-6;
// Four half-steps of a float, relative to the size of the number.
constexpr double kFloatHalfSteps = 4.0 * 5.9604644775390625e-08;
// Nor more than this share of the line's length: far from the origin a float's
// steps grow to a good part of a millimetre, and a thin triangle that is
// really there must not be taken for one of no area.
constexpr double kMostOffLineShare = 1e-3;
// A vertex with more one-sided edges than this compares each only with its
// neighbours in the order of their directions.
constexpr std::size_t kAllPairsUpTo = 16;
// A run in line is split only while its pieces stay within this many per edge.
constexpr std::size_t kMostPiecesPerEdge = 16;
constexpr std::size_t kSplitPollEvery = 4096;

// Looks at the cancel once every so many edges, however they fall into groups.
void PollSplitWork(bv::progress* progress, std::size_t& since, std::size_t done)
{
    since += done;
    if (since >= kSplitPollEvery) {
        since = 0;
        if (progress)
            progress->CheckCancel();
    }
}

double LargestCoordinate(const Point& p)
{
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// Distance of p from the line through a and b.
double DistanceOffLine(const Point& a, const Point& b, const Point& p)
{
    const Point d = b - a;
    const double length = d.Length();
    return length > 0 ? (p - a).Cross(d).Length() / length : (p - a).Length();
}

// x and y seen from v lie on one line through v: the nearer of the two lies
// on the line from v through the farther.
bool RunsInLine(const Point& v, const Point& x, const Point& y, double magnitude)
{
    const bool xFarther = (x - v).Length() >= (y - v).Length();
    const Point& far = xFarther ? x : y;
    const Point& near = xFarther ? y : x;
    return DistanceOffLine(v, far, near) <=
           OnLineTolerance(std::max({LargestCoordinate(v), LargestCoordinate(x), LargestCoordinate(y)}),
                           (far - v).Length(), magnitude);
}

// EdgeRuns by union and find, with paths halved as they are walked.
class EdgeRuns {
public:
    explicit EdgeRuns(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), uint32_t(0)); }

    uint32_t Root(uint32_t i)
    {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }

    void Unite(uint32_t a, uint32_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<uint32_t> parent;
};

uint32_t FarEndOf(const EdgeKey& key, uint32_t v)
{
    return key.a == v ? key.b : key.a;
}

// Joins the edges at each vertex that run in line with one another.
void JoinEdgesInLine(const std::vector<OneSidedEdge>& edges, const std::vector<Point>& vertices, double magnitude,
                     EdgeRuns& runs, bv::progress* progress)
{
    std::vector<std::pair<uint32_t, uint32_t>> ends;
    ends.reserve(2 * edges.size());
    for (uint32_t e = 0; e < edges.size(); ++e) {
        ends.emplace_back(edges[e].key.a, e);
        ends.emplace_back(edges[e].key.b, e);
    }
    std::sort(ends.begin(), ends.end());
    std::vector<uint32_t> here;
    std::size_t since = 0;
    for (std::size_t i = 0; i < ends.size();) {
        const uint32_t v = ends[i].first;
        here.clear();
        for (; i < ends.size() && ends[i].first == v; ++i)
            here.push_back(ends[i].second);
        PollSplitWork(progress, since, here.size() * std::min(here.size(), kAllPairsUpTo));
        const Point& at = vertices[v];
        const auto far = [&](uint32_t e) -> const Point& { return vertices[FarEndOf(edges[e].key, v)]; };
        std::size_t reach = here.size();
        if (here.size() > kAllPairsUpTo) {
            // Directions made to point one way along their line, so that
            // edges in line fall near one another in the order.
            const auto direction = [&](uint32_t e) {
                Point d = far(e) - at;
                d.Normalize();
                const bool flip = d.x < 0 || (d.x == 0 && (d.y < 0 || (d.y == 0 && d.z < 0)));
                return flip ? d * -1.0 : d;
            };
            std::sort(here.begin(), here.end(), [&](uint32_t x, uint32_t y) {
                const Point dx = direction(x), dy = direction(y);
                return std::tie(dx.x, dx.y, dx.z) < std::tie(dy.x, dy.y, dy.z);
            });
            reach = kAllPairsUpTo;
        }
        for (std::size_t p = 0; p < here.size(); ++p)
            for (std::size_t q = p + 1; q < here.size() && q <= p + reach; ++q)
                if (RunsInLine(at, far(here[p]), far(here[q]), magnitude))
                    runs.Unite(here[p], here[q]);
    }
}

// The vertices of a run in line, ordered along it; empty when they do not
// all lie on one line.
std::vector<std::pair<double, uint32_t>> VerticesAlongRun(const std::vector<uint32_t>& run,
                                                  const std::vector<OneSidedEdge>& edges,
                                                  const std::vector<Point>& vertices, double magnitude)
{
    std::vector<uint32_t> ids;
    ids.reserve(2 * run.size());
    for (uint32_t e : run) {
        ids.push_back(edges[e].key.a);
        ids.push_back(edges[e].key.b);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const Point& start = vertices[ids.front()];
    uint32_t farthest = ids.front();
    double size = 0;
    for (uint32_t v : ids) {
        size = std::max(size, LargestCoordinate(vertices[v]));
        if ((vertices[v] - start).Length() > (vertices[farthest] - start).Length())
            farthest = v;
    }
    const Point end = vertices[farthest];
    Point direction = end - start;
    if (!direction.Normalize())
        return {};
    const double tolerance = OnLineTolerance(size, (end - start).Length(), magnitude);
    std::vector<std::pair<double, uint32_t>> along;
    along.reserve(ids.size());
    for (uint32_t v : ids) {
        if (DistanceOffLine(start, end, vertices[v]) > tolerance)
            return {};
        along.emplace_back((vertices[v] - start).Dot(direction), v);
    }
    std::sort(along.begin(), along.end());
    return along;
}

EdgeKey SortedEdgeKey(uint32_t a, uint32_t b)
{
    return {std::min(a, b), std::max(a, b)};
}

// Adds the run's edges to out, each cut at the run's vertices inside it, or
// as they are when the run is not one line or its pieces would be too many.
void SplitRunAtItsVertices(const std::vector<uint32_t>& run, const std::vector<OneSidedEdge>& edges,
              const std::vector<Point>& vertices, double magnitude, std::vector<OneSidedEdge>& out)
{
    const auto along = run.size() > 1 ? VerticesAlongRun(run, edges, vertices, magnitude) : std::vector<std::pair<double, uint32_t>>{};
    // The vertices sorted by index too, to find each end's place along the run.
    std::vector<std::pair<uint32_t, std::size_t>> byId;
    byId.reserve(along.size());
    for (std::size_t k = 0; k < along.size(); ++k)
        byId.emplace_back(along[k].second, k);
    std::sort(byId.begin(), byId.end());
    const auto rank = [&](uint32_t v) {
        return std::lower_bound(byId.begin(), byId.end(), std::make_pair(v, std::size_t(0)))->second;
    };
    std::size_t pieces = 0;
    for (uint32_t e : run) {
        if (along.empty())
            break;
        const std::size_t ra = rank(edges[e].key.a), rb = rank(edges[e].key.b);
        pieces += std::max(ra, rb) - std::min(ra, rb);
    }
    if (along.empty() || pieces > kMostPiecesPerEdge * run.size()) {
        for (uint32_t e : run)
            out.push_back(edges[e]);
        return;
    }
    for (uint32_t e : run) {
        const std::size_t ra = rank(edges[e].key.a), rb = rank(edges[e].key.b);
        const std::size_t from = std::min(ra, rb), to = std::max(ra, rb);
        for (std::size_t k = from; k < to; ++k)
            out.push_back({SortedEdgeKey(along[k].second, along[k + 1].second), edges[e].triangle});
    }
}

} // namespace

double MeshMagnitude(const std::vector<Point>& vertices)
{
    double magnitude = 0;
    for (const Point& p : vertices)
        magnitude = std::max(magnitude, LargestCoordinate(p));
    return magnitude;
}

double OnLineTolerance(double size, double length, double magnitude)
{
    const double least = std::min(kLeastOffLine, kLeastOffLineShare * magnitude);
    return std::min(least + kFloatHalfSteps * size, kMostOffLineShare * length);
}

bool IsSliver(const Point& a, const Point& b, const Point& c, double magnitude)
{
    // In a plane of one coordinate (a cap of an extrusion) the normal runs
    // along that axis exactly, however thin the triangle: only one of no area
    // has none. A fan of a long side's many points to a far corner is made of
    // such triangles, and its outline is the cap's.
    for (int axis = 0; axis < 3; ++axis) {
        const auto at = [axis](const Point& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
        if (at(a) == at(b) && at(b) == at(c))
            return (b - a).Cross(c - a).Length() == 0;
    }
    const double ab = (b - a).Length(), bc = (c - b).Length(), ca = (a - c).Length();
    const double size = std::max({LargestCoordinate(a), LargestCoordinate(b), LargestCoordinate(c)});
    if (ab >= bc && ab >= ca)
        return DistanceOffLine(a, b, c) <= OnLineTolerance(size, ab, magnitude);
    if (bc >= ca)
        return DistanceOffLine(b, c, a) <= OnLineTolerance(size, bc, magnitude);
    return DistanceOffLine(c, a, b) <= OnLineTolerance(size, ca, magnitude);
}

std::vector<OneSidedEdge> SplitOneSidedEdges(const std::vector<OneSidedEdge>& edges,
                                             const std::vector<Point>& vertices, double magnitude,
                                             bv::progress* progress)
{
    EdgeRuns runs(edges.size());
    JoinEdgesInLine(edges, vertices, magnitude, runs, progress);
    // The edges of each run together, runs in the order of their first edge.
    std::vector<std::pair<uint32_t, uint32_t>> byRun(edges.size());
    for (uint32_t e = 0; e < edges.size(); ++e)
        byRun[e] = {runs.Root(e), e};
    std::sort(byRun.begin(), byRun.end());
    std::vector<OneSidedEdge> out;
    out.reserve(edges.size());
    std::vector<uint32_t> run;
    std::size_t since = 0;
    for (std::size_t i = 0; i < byRun.size();) {
        run.clear();
        const uint32_t root = byRun[i].first;
        for (; i < byRun.size() && byRun[i].first == root; ++i)
            run.push_back(byRun[i].second);
        PollSplitWork(progress, since, run.size());
        SplitRunAtItsVertices(run, edges, vertices, magnitude, out);
    }
    return out;
}

} // namespace bv::detail
