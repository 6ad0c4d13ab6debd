// Where the grid files its primitives: under every cell a primitive overlaps,
// and under none its box in plan keeps clear of, whatever the model's shape,
// in whichever band of rows or group of bands a cell falls, and whether its
// cell was filled by another kind of primitive first or by a later filing.
// The oracle overlaps a primitive with a cell's square in plan by its own
// clipping and separating axes, with a margin each way for the floats. (The
// grid's own test may file a large facet under a few cells of its box that
// the facet itself misses: that costs a look, never an answer.)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "bv/progress.h"
#include "camlib/cl_geometry.h"

using bv::cl_geometry;

namespace {

struct FilingSquare {
    double x0, y0, x1, y1;
};

// The square of cell (i, j), its half side scaled by `half`.
FilingSquare FilingCell(const cl_geometry& g, const Point& origin, int i, int j, double half)
{
    const double cx = origin.x + i * g.GetCellX(), cy = origin.y + j * g.GetCellY();
    return {cx - g.GetCellX() * half, cy - g.GetCellY() * half, cx + g.GetCellX() * half, cy + g.GetCellY() * half};
}

bool FilingPointIn(double x, double y, const FilingSquare& s)
{
    return x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1;
}

// Liang-Barsky: whether any of the segment lies in the square.
bool FilingSegmentMeets(double ax, double ay, double bx, double by, const FilingSquare& s)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const std::array<double, 4> p{-dx, dx, -dy, dy};
    const std::array<double, 4> q{ax - s.x0, s.x1 - ax, ay - s.y0, s.y1 - ay};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Separating axes: the square's two and the triangle's three edge normals.
bool FilingTriangleMeets(const std::array<Point2d, 3>& v, const FilingSquare& s)
{
    const std::array<Point2d, 4> box{Point2d(s.x0, s.y0), Point2d(s.x1, s.y0), Point2d(s.x1, s.y1),
                                     Point2d(s.x0, s.y1)};
    std::vector<Point2d> axes{Point2d(1, 0), Point2d(0, 1)};
    for (int k = 0; k < 3; ++k) {
        const Point2d& a = v[static_cast<std::size_t>(k)];
        const Point2d& b = v[static_cast<std::size_t>((k + 1) % 3)];
        axes.emplace_back(-(b.y - a.y), b.x - a.x);
    }
    for (const Point2d& n : axes) {
        double lo1 = INFINITY, hi1 = -INFINITY, lo2 = INFINITY, hi2 = -INFINITY;
        for (const Point2d& p : v) {
            lo1 = std::min(lo1, p.x * n.x + p.y * n.y);
            hi1 = std::max(hi1, p.x * n.x + p.y * n.y);
        }
        for (const Point2d& p : box) {
            lo2 = std::min(lo2, p.x * n.x + p.y * n.y);
            hi2 = std::max(hi2, p.x * n.x + p.y * n.y);
        }
        if (hi1 < lo2 || hi2 < lo1)
            return false;
    }
    return true;
}

bool FilingMeets(const bv::cl_obj_point& p, const FilingSquare& s)
{
    return FilingPointIn(p.GetPoint().x, p.GetPoint().y, s);
}

bool FilingMeets(const bv::cl_line& l, const FilingSquare& s)
{
    return FilingSegmentMeets(l.GetP0().x, l.GetP0().y, l.GetP1().x, l.GetP1().y, s);
}

bool FilingMeets(const bv::cl_triangle& t, const FilingSquare& s)
{
    return FilingTriangleMeets({Point2d(t.GetV0().x, t.GetV0().y), Point2d(t.GetV1().x, t.GetV1().y),
                                Point2d(t.GetV2().x, t.GetV2().y)},
                               s);
}

// The primitive's box in plan.
template <class T>
FilingSquare FilingBox(const T& prim)
{
    std::vector<Pointf> corners;
    if constexpr (std::is_same_v<T, bv::cl_obj_point>)
        corners = {prim.GetPoint()};
    else if constexpr (std::is_same_v<T, bv::cl_line>)
        corners = {prim.GetP0(), prim.GetP1()};
    else
        corners = {prim.GetV0(), prim.GetV1(), prim.GetV2()};
    FilingSquare box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Pointf& p : corners) {
        box.x0 = std::min(box.x0, static_cast<double>(p.x));
        box.y0 = std::min(box.y0, static_cast<double>(p.y));
        box.x1 = std::max(box.x1, static_cast<double>(p.x));
        box.y1 = std::max(box.y1, static_cast<double>(p.y));
    }
    return box;
}

bool FilingSquaresMeet(const FilingSquare& a, const FilingSquare& b)
{
    return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
}

// Every primitive of a kind lies in the bucket of every cell whose square,
// a little shrunk, it meets (or one the same as it does: repeats are kept
// once), and the box of every one a bucket holds meets its cell's square a
// little grown.
template <class T>
void ExpectFiledWhereItLies(const cl_geometry& g, const Point& origin, const cl_geometry::prim_list<T>& prims,
                            std::vector<int> cl_geometry::bucket_t::*ids, const char* kind, int seed)
{
    constexpr double kShrunk = 0.5 - 1e-4, kGrown = 0.5 + 1e-3;
    int missing = 0, stray = 0;
    for (std::size_t k = 0; k < prims.size() && missing + stray < 5; ++k) {
        const T& prim = prims[k];
        // The cells around the primitive's own box in plan, and a ring more.
        const FilingSquare box = FilingBox(prim);
        int i0, j0, i1, j1;
        g.CellOf(box.x0, box.y0, i0, j0);
        g.CellOf(box.x1, box.y1, i1, j1);
        for (int j = std::max(0, j0 - 1); j <= std::min(g.GetRows() - 1, j1 + 1); ++j)
            for (int i = std::max(0, i0 - 1); i <= std::min(g.GetColumns() - 1, i1 + 1); ++i) {
                if (!FilingMeets(prim, FilingCell(g, origin, i, j, kShrunk)))
                    continue;
                const std::vector<int>& list = g.GetBucket(i, j).*ids;
                const bool there = std::any_of(list.begin(), list.end(), [&](int id) {
                    return static_cast<std::size_t>(id) == k || prims[static_cast<std::size_t>(id)].IsSame(prim);
                });
                if (!there)
                    ADD_FAILURE() << "seed " << seed << ": " << kind << " " << k << " missing from cell " << i
                                  << "," << j << (++missing, "");
            }
    }
    for (int j = 0; j < g.GetRows() && stray < 5; ++j)
        for (int i = 0; i < g.GetColumns(); ++i)
            for (int id : g.GetBucket(i, j).*ids)
                if (!FilingSquaresMeet(FilingBox(prims[static_cast<std::size_t>(id)]),
                                       FilingCell(g, origin, i, j, kGrown)))
                    ADD_FAILURE() << "seed " << seed << ": " << kind << " " << id << " filed in cell " << i << ","
                                  << j << " beyond its box" << (++stray, "");
}

void ExpectEveryKindFiled(const cl_geometry& g, const Point& origin, int seed)
{
    ExpectFiledWhereItLies(g, origin, g.GetPoints(), &cl_geometry::bucket_t::pointIds, "point", seed);
    ExpectFiledWhereItLies(g, origin, g.GetLines(), &cl_geometry::bucket_t::lineIds, "line", seed);
    ExpectFiledWhereItLies(g, origin, g.GetTriangles(), &cl_geometry::bucket_t::triangleIds, "triangle", seed);
    std::size_t filled = 0;
    for (int j = 0; j < g.GetRows(); ++j)
        for (int i = 0; i < g.GetColumns(); ++i) {
            const auto& b = g.GetBucket(i, j);
            filled += b.pointIds.empty() && b.lineIds.empty() && b.triangleIds.empty() ? 0 : 1;
        }
    EXPECT_EQ(filled, g.GetFilledCells()) << "seed " << seed << ": a bucket made for no entry, or one lost";
}

// Clusters of facets, near or far apart: small ones, slivers, ones whose
// corners sit on the cells' edges, steep and upright ones, and a few large
// ones that alone fill cells no edge or corner reaches.
struct FilingFacet {
    Point a, b, c;
};

std::vector<FilingFacet> FilingModel(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<FilingFacet> facets;
    const int clusters = 1 + static_cast<int>(unit(rng) * 4);
    const double spread = unit(rng) < 0.5 ? 40.0 : 400.0;
    for (int c = 0; c < clusters; ++c) {
        const double cx = unit(rng) * spread, cy = unit(rng) * spread, side = 20.0 + unit(rng) * 60.0;
        const int count = 800 + static_cast<int>(unit(rng) * 2000);
        for (int k = 0; k < count; ++k) {
            const double x = cx + unit(rng) * side, y = cy + unit(rng) * side, z = unit(rng) * 10.0;
            const double r = unit(rng) < 0.02 ? side * (0.2 + unit(rng) * 0.5) : 0.05 + unit(rng) * 1.5;
            const double turn = unit(rng) * 6.283185307179586;
            Point a(x, y, z), b(x + r * std::cos(turn), y + r * std::sin(turn), z + unit(rng) * 2.0),
                c(x + r * std::cos(turn + 1.9), y + r * std::sin(turn + 1.9), z);
            const double pick = unit(rng);
            if (pick < 0.1) {
                // A sliver.
                c = Point((a.x + b.x) / 2.0 + 1e-3 * r, (a.y + b.y) / 2.0, z + 0.5);
            } else if (pick < 0.2) {
                // Upright: its corners over one line in plan.
                c = Point(b.x, b.y, b.z + 3.0);
            } else if (pick < 0.3) {
                // Corners on round numbers, where the cells' edges may lie.
                a = Point(std::round(a.x), std::round(a.y), a.z);
                b = Point(std::round(a.x) + 1.0, std::round(a.y), b.z);
                c = Point(std::round(a.x), std::round(a.y) + 1.0, c.z);
            }
            facets.push_back({a, b, c});
        }
    }
    return facets;
}

} // namespace

TEST(ClGeometryFiling, EveryPrimitiveIsFiledUnderTheCellsItMeetsAndNoOther)
{
    for (int seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed) * 7919u);
        const std::vector<FilingFacet> facets = FilingModel(rng);
        BoundingBox box;
        for (const FilingFacet& f : facets) {
            box.Extend(f.a);
            box.Extend(f.b);
            box.Extend(f.c);
        }
        auto g = cl_geometry::Create(box, static_cast<int>(facets.size()), 1e-6, 0.5, false);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (const FilingFacet& f : facets) {
            // Some as points, as the smallest facets of a model enter.
            if (unit(rng) < 0.05) {
                g->AddPoint(f.a, Point(0, 0, 1), 0, false);
                continue;
            }
            g->AddTriangle(f.a, f.b, f.c, 0);
        }
        ASSERT_TRUE(g->Build(bv::progress::Create()));
        // Rows enough for many bands of rows, filed a group at a time.
        EXPECT_GT(g->GetRows(), 16) << "seed " << seed;
        ExpectEveryKindFiled(*g, box.GetMin(), seed);
        // Filed later, on top of what is there: some cells already filled,
        // some not.
        ASSERT_TRUE(g->AddVerticalSurfaces(0.3, bv::progress::Create()));
        ExpectEveryKindFiled(*g, box.GetMin(), seed);
    }
}
