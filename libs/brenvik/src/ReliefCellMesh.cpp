#include "ReliefCellMesh.h"

#include <algorithm>
#include <cstdint>

#include "bv/Point.h"
#include "bv/PolledSort.h"
#include "bv/triangulate.h"

namespace {

// Grid positions are full of points on one circle and points on one line, where
// the rounding of a plain floating-point Delaunay makes triangles overlap. Each
// cell is moved by a small fixed amount before triangulating; rim cells only
// along their side and corners not at all, so the outline stays the rectangle.
// The moves are far below the size of a cell, so no real triangle turns over.
constexpr double kJitter = 1e-3;

double Jitter(int i, int j, int axis)
{
    std::uint64_t z = (std::uint64_t(std::uint32_t(i)) << 32 | std::uint32_t(j)) * 2 + std::uint64_t(axis) +
                      0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (double(z >> 11) / double(1ull << 53) - 0.5) * kJitter;
}

std::int64_t TwiceArea(const CellIndex& a, const CellIndex& b, const CellIndex& c)
{
    return std::int64_t(b.i - a.i) * (c.j - a.j) - std::int64_t(b.j - a.j) * (c.i - a.i);
}

std::uint64_t EdgeKey(int a, int b) { return std::uint64_t(std::uint32_t(a)) << 32 | std::uint32_t(b); }

// On millions of cells the loops over triangles and edges, and the sort of the
// edges, take seconds: whoever waits is asked every so much work.
constexpr std::size_t kCellMeshWorkPerAsk = std::size_t(1) << 20;  // comparisons
constexpr std::size_t kCellMeshItemWork = 16;                       // a triangle read, in comparisons
constexpr std::size_t kCellMeshSearchWork = 64;                     // an edge looked up, in comparisons

// A PollEvery whose ask, once it said no, is asked no more.
struct CellMeshAsking {
    explicit CellMeshAsking(const std::function<bool()>& keepGoing)
        : every(
              [this, &keepGoing] {
                  if (keepGoing && !stopped)
                      stopped = !keepGoing();
              },
              kCellMeshWorkPerAsk)
    {
    }
    // True while going on after `work` more.
    bool Done(std::size_t work)
    {
        every.Done(work);
        return !stopped;
    }

    bool stopped = false;
    bv::detail::PollEvery every;
};

} // namespace

// Every triangle turned the same way, none turned over, the areas adding up to
// the rectangle, no edge used twice in one direction, and the edges without a
// partner exactly the rim in order.
bool IsSoundCover(const std::vector<CellIndex>& cells, std::size_t rimCount, int W, int H,
                  const std::vector<CellTriangle>& triangles, const std::function<bool()>& keepGoing)
{
    CellMeshAsking asking(keepGoing);
    std::int64_t area = 0;
    std::vector<std::uint64_t> edges;
    edges.reserve(triangles.size() * 3);
    for (const CellTriangle& t : triangles) {
        if (!asking.Done(kCellMeshItemWork))
            return false;
        const std::int64_t a = TwiceArea(cells[t[0]], cells[t[1]], cells[t[2]]);
        if (a < 0)
            return false;
        area += a;
        for (int k = 0; k < 3; ++k)
            edges.push_back(EdgeKey(t[k], t[(k + 1) % 3]));
    }
    if (area != 2 * std::int64_t(W - 1) * (H - 1))
        return false;
    if (!bv::detail::PolledSort(edges.begin(), edges.end(), std::less<>(), asking.every, asking.stopped))
        return false;
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end())
        return false;
    std::size_t outline = 0;
    for (std::uint64_t key : edges) {
        if (!asking.Done(kCellMeshSearchWork))
            return false;
        const int a = int(key >> 32), b = int(key & 0xffffffffu);
        if (std::binary_search(edges.begin(), edges.end(), EdgeKey(b, a)))
            continue;
        if (std::size_t(a) >= rimCount || std::size_t(b) != (std::size_t(a) + 1) % rimCount)
            return false;
        ++outline;
    }
    return outline == rimCount;
}

std::vector<CellIndex> RimCells(int W, int H)
{
    std::vector<CellIndex> rim;
    for (int i = 0; i < W; ++i)
        rim.push_back({i, 0});
    for (int j = 1; j < H; ++j)
        rim.push_back({W - 1, j});
    for (int i = W - 2; i >= 0 && H > 1; --i)
        rim.push_back({i, H - 1});
    for (int j = H - 2; j >= 1 && W > 1; --j)
        rim.push_back({0, j});
    return rim;
}

bool TriangulateCells(const std::vector<CellIndex>& cells, std::size_t rimCount, int W, int H,
                      std::vector<CellTriangle>& triangles, const std::function<bool(double share)>& keepGoing)
{
    triangles.clear();
    if (W < 2 || H < 2 || rimCount < 3 || rimCount > cells.size())
        return false;
    // Before the points' insertions the share stays at its start.
    const std::function<bool()> atStart = [&keepGoing] { return !keepGoing || keepGoing(0.0); };
    CellMeshAsking starting(atStart);
    std::vector<Point> points;
    points.reserve(cells.size() + 3);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!starting.Done(kCellMeshItemWork))
            return false;
        const CellIndex& c = cells[k];
        const bool rowEdge = c.j == 0 || c.j == H - 1, columnEdge = c.i == 0 || c.i == W - 1;
        double x = c.i, y = c.j;
        if (!columnEdge)
            x += Jitter(c.i, c.j, 0);
        if (!rowEdge)
            y += Jitter(c.i, c.j, 1);
        // The cell's place in the list rides along in z through the sort.
        points.emplace_back(x, y, double(k));
    }
    std::vector<DelaunayTriangle> found;
    int count = 0;
    if (Triangulate(points, found, count, nullptr, keepGoing) != 0)
        return false;
    // Past the points' insertions the share stays at its end.
    const std::function<bool()> goOn = [&keepGoing] { return !keepGoing || keepGoing(1.0); };
    CellMeshAsking asking(goOn);
    triangles.reserve(found.size());
    for (const DelaunayTriangle& t : found) {
        if (!asking.Done(kCellMeshItemWork)) {
            triangles.clear();
            return false;
        }
        const Point &a = points[t.p1], &b = points[t.p2], &c = points[t.p3];
        CellTriangle tri{int(a.z), int(b.z), int(c.z)};
        if ((b - a).CrossZ(c - a) < 0)
            std::swap(tri[1], tri[2]);
        triangles.push_back(tri);
    }
    if (IsSoundCover(cells, rimCount, W, H, triangles, goOn))
        return true;
    triangles.clear();
    return false;
}

std::size_t AllCells(int W, int H, std::vector<CellIndex>& cells, std::vector<CellTriangle>& triangles)
{
    cells = RimCells(W, H);
    const std::size_t rimCount = cells.size();
    for (int j = 1; j + 1 < H; ++j)
        for (int i = 1; i + 1 < W; ++i)
            cells.push_back({i, j});
    std::vector<int> at(std::size_t(W) * std::size_t(H), -1);
    for (std::size_t k = 0; k < cells.size(); ++k)
        at[std::size_t(cells[k].i) + std::size_t(cells[k].j) * std::size_t(W)] = int(k);
    auto id = [&](int i, int j) { return at[std::size_t(i) + std::size_t(j) * std::size_t(W)]; };
    triangles.clear();
    triangles.reserve(std::size_t(W - 1) * std::size_t(H - 1) * 2);
    for (int j = 0; j + 1 < H; ++j)
        for (int i = 0; i + 1 < W; ++i) {
            triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    return rimCount;
}
