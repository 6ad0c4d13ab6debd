/*
 * Builds meshes for the tests and works out by slow means where a cutter comes to rest on them.
 * One route turns triangles into facet, edge and corner primitives and drops the cutter on each in
 * turn. The other needs only the cutter's profile and offset: it samples a triangle or segment
 * densely, works out how high the tip must be at each point, and climbs from the best samples
 * towards the maximum. The arc helpers stand apart: the signed sweep from the first is the input
 * of the second.
 */
#include "cl_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace cltest {

std::vector<Tri> MakeHemisphere(double r, int rings, int sectors)
{
    // phi runs from the pole at i = 0 to the equator at i = rings, so rings must be at least 1.
    // The seam column j = sectors is computed from a full turn and matches column 0 only to
    // rounding.
    auto at = [&](int i, int j) {
        const double phi = 0.5 * std::numbers::pi * i / rings;
        const double theta = 2.0 * std::numbers::pi * j / sectors;
        return Point(r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta), r * std::cos(phi));
    };
    std::vector<Tri> tris;
    // The first ring is a fan, as quads would collapse at the pole. With 3 rings and 8 sectors the
    // mesh has 8 + 2 * 2 * 8 = 40 triangles and no base.
    for (int j = 0; j < sectors; ++j)
        tris.push_back({Point(0, 0, r), at(1, j), at(1, j + 1)});
    for (int i = 1; i < rings; ++i) {
        for (int j = 0; j < sectors; ++j) {
            tris.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            tris.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return tris;
}

Primitives MakePrimitives(const std::vector<Tri>& tris, double tolerance)
{
    Primitives prims;
    for (const Tri& t : tris) {
        auto tri = std::make_unique<bv::cl_triangle>(t.a, t.b, t.c);
        // Has to be read before the move below leaves tri null.
        const Point n(tri->GetNormal());
        prims.all.push_back(std::move(tri));
        const Point* corners[3] = {&t.a, &t.b, &t.c};
        for (int i = 0; i < 3; ++i) {
            const Point& p = *corners[i];
            const Point& q = *corners[(i + 1) % 3];
            // Coinciding corners give no edge, but each still adds its point.
            if (!p.IsIdentical(q))
                prims.all.push_back(std::make_unique<bv::cl_line>(p, q, n, tolerance));
            prims.all.push_back(std::make_unique<bv::cl_obj_point>(p, n));
        }
    }
    return prims;
}

int BruteForceDrop(const Primitives& prims, const bv::cl_cutter& cutter, Point& location, Pointf* normal)
{
    int kind = 0;
    // The location carries its height from one primitive to the next, and a later 0 does not erase
    // the last kind found.
    for (const auto& prim : prims.all)
        if (int k = cutter.DropOnObject(location, *prim, normal))
            kind = k;
    return kind;
}

bool ProfileHeight(const bv::cl_cutter& c, double rho, double& z)
{
    const double F = c.GetFlatRadius(), C = c.GetCornerRadius(), tr = c.GetTangentRadius();
    const double T = c.GetRadius(), S = c.GetShaftRadius();
    if (rho <= F)
        z = 0.0;
    else if (rho <= tr)
        z = C - std::sqrt(std::max(0.0, C * C - (rho - F) * (rho - F)));
    else if (c.IsTapered() && rho <= T)
        z = c.GetTangentHeight() + c.GetConeHeight() * (rho - tr) / (T - tr);
    else if (T < S && rho <= S)
        z = c.GetFluteLength();
    else
        return false;
    return true;
}

namespace {

// Lies below every finite height, so a point out of reach loses each comparison and acts as a wall
// to the climb.
constexpr double kNone = -std::numeric_limits<double>::infinity();

struct Sampler {
    const bv::cl_cutter& cutter;
    Point A, B, C; // as the primitives store them
    double x, y;

    // Tip height needed to clear the triangle's point at (u, v).
    double Value(double u, double v) const
    {
        if (u < 0.0 || v < 0.0 || u + v > 1.0)
            return kNone;
        const Point q = A + (B - A) * u + (C - A) * v;
        double z;
        if (!ProfileHeight(cutter, std::hypot(q.x - x, q.y - y), z))
            return kNone;
        // The profile stands z above the tip at this distance, so the tip ends up that much below
        // q: q.z = 5, offset 0 and z = 0.6 give 4.4.
        return q.z + cutter.GetOffset() - z;
    }

    // Hill-climbs from (u, v) along the given directions with halving steps.
    double Refine(double u, double v, double step, const std::vector<std::pair<double, double>>& dirs) const
    {
        double best = Value(u, v);
        while (step > 1e-12) {
            bool moved = false;
            for (const auto& [du, dv] : dirs) {
                const double val = Value(u + du * step, v + dv * step);
                if (val > best) {
                    best = val;
                    u += du * step;
                    v += dv * step;
                    moved = true;
                }
            }
            // The step halves only when no direction helps, and only a strict gain counts as a
            // move, so a level stretch cannot keep the loop going. A start at 1/150 takes 33
            // halvings.
            if (!moved)
                step *= 0.5;
        }
        return best;
    }
};

// (u, v) of the point of the triangle's plane at XY position p.
bool ToBarycentric(const Sampler& s, double px, double py, double& u, double& v)
{
    const double e1x = s.B.x - s.A.x, e1y = s.B.y - s.A.y, e2x = s.C.x - s.A.x, e2y = s.C.y - s.A.y;
    const double det = e1x * e2y - e1y * e2x;
    // An upright triangle has no area seen from above, so an XY position fixes no (u, v); such
    // triangles get their seeds from the grid and the edges alone.
    if (std::fabs(det) < 1e-14)
        return false;
    u = ((px - s.A.x) * e2y - (py - s.A.y) * e2x) / det;
    v = (e1x * (py - s.A.y) - e1y * (px - s.A.x)) / det;
    return true;
}

} // namespace

double SampledContact(const bv::cl_cutter& cutter, const Tri& tri, double x, double y)
{
    const Sampler s{cutter, Point(Pointf(tri.a)), Point(Pointf(tri.b)), Point(Pointf(tri.c)), x, y};
    struct Seed {
        double value, u, v;
        int kind; // 0 interior, 1-3 an edge
    };
    std::vector<Seed> seeds;
    auto add = [&](double u, double v, int kind) {
        const double val = s.Value(u, v);
        if (val != kNone)
            seeds.push_back({val, u, v, kind});
    };

    const int n = 150;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j)
            add(double(i) / n, double(j) / n, 0);
    const int m = 3000;
    for (int i = 0; i <= m; ++i) {
        const double t = double(i) / m;
        add(t, 0.0, 1);
        add(0.0, t, 2);
        add(1.0 - t, t, 3);
    }
    // The profile's kinks and ends lie on circles about the axis, where a
    // maximum on a curved boundary is easily missed by a grid.
    for (double radius : {cutter.GetFlatRadius(), cutter.GetTangentRadius(), cutter.GetRadius(),
                          cutter.GetShaftRadius()}) {
        // Drawn in by a hair, so that rounding does not carry the sample past the radius and into
        // the next zone or out of reach.
        const double r = radius * (1.0 - 1e-12);
        for (int i = 0; i < 7200; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 7200;
            double u, v;
            if (ToBarycentric(s, x + r * std::cos(a), y + r * std::sin(a), u, v))
                add(u, v, 0);
        }
    }
    if (seeds.empty())
        return kNone;

    std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.value > b.value; });
    std::vector<std::pair<double, double>> plane;
    for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 16;
        plane.emplace_back(std::cos(a), std::sin(a));
    }
    // Indexed by the seed's kind. Each pair of directions stays on its edge: (-1, 1) keeps u + v
    // at 1, the edge from B to C.
    const std::vector<std::pair<double, double>> edge[4] = {
        {}, {{1, 0}, {-1, 0}}, {{0, 1}, {0, -1}}, {{-1, 1}, {1, -1}}};
    // The best few seeds of the interior and of each edge: a maximum where a
    // profile circle meets an edge is found by climbing along the edge.
    double best = seeds.front().value;
    int refined[4] = {0, 0, 0, 0};
    for (const Seed& seed : seeds) {
        if (refined[seed.kind]++ >= 8)
            continue;
        // The first step is the spacing of the grid the kind was sampled on, so the climb can
        // reach the neighbouring samples.
        const double step = seed.kind == 0 ? 1.0 / n : 1.0 / m;
        best = std::max(best, s.Refine(seed.u, seed.v, step, seed.kind == 0 ? plane : edge[seed.kind]));
    }
    return best;
}

double SampledSegmentContact(const bv::cl_cutter& cutter, const Point& a, const Point& b, double x, double y)
{
    const Point A(Pointf(a).x, Pointf(a).y, Pointf(a).z), B(Pointf(b).x, Pointf(b).y, Pointf(b).z);
    auto value = [&](double t) {
        if (t < 0.0 || t > 1.0)
            return kNone;
        const Point q = A + (B - A) * t;
        double z;
        if (!ProfileHeight(cutter, std::hypot(q.x - x, q.y - y), z))
            return kNone;
        return q.z + cutter.GetOffset() - z;
    };
    const int n = 20000;
    std::vector<std::pair<double, double>> seeds;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        if (const double v = value(t); v != kNone)
            seeds.emplace_back(v, t);
    }
    if (seeds.empty())
        return kNone;
    std::sort(seeds.begin(), seeds.end(), std::greater<>());
    double best = seeds.front().first;
    for (std::size_t i = 0; i < std::min<std::size_t>(seeds.size(), 8); ++i) {
        double t = seeds[i].second, v = seeds[i].first;
        // Near t = 1 the last halvings no longer change t at all; they add precision only for a
        // maximum close to t = 0.
        for (double step = 1.0 / n; step > 1e-18;) {
            if (const double up = value(t + step); up > v) {
                v = up;
                t += step;
            } else if (const double down = value(t - step); down > v) {
                v = down;
                t -= step;
            } else {
                step *= 0.5;
            }
        }
        best = std::max(best, v);
    }
    return best;
}

double ControllerArcSweep(const Point& center, const Point& start, const Point& end, bool counterClockwise)
{
    const double a0 = std::atan2(start.y - center.y, start.x - center.x);
    const double a1 = std::atan2(end.y - center.y, end.x - center.x);
    const double turn = 2.0 * std::numbers::pi;
    double sweep = counterClockwise ? a1 - a0 : a0 - a1;
    // Equal directions, give or take rounding, become a full turn. From 90 to 0 degrees
    // counter-clockwise, -90 becomes 270; clockwise the difference is already 90 and is returned
    // as -90.
    while (sweep <= 1e-12)
        sweep += turn;
    while (sweep > turn + 1e-12)
        sweep -= turn;
    return counterClockwise ? sweep : -sweep;
}

Point ArcPointAt(const Point& center, const Point& start, const Point& end, double sweep, double t)
{
    // Gives the end's own x and y rather than a rounded result of cos and sin, so the next move
    // can start exactly there.
    if (t >= 1.0)
        return Point(end.x, end.y, center.z);
    const double r0 = std::hypot(start.x - center.x, start.y - center.y);
    const double r1 = std::hypot(end.x - center.x, end.y - center.y);
    const double angle = std::atan2(start.y - center.y, start.x - center.x) + sweep * t;
    // Start and end may lie at different distances from the centre: 5 and 5.2 give 5.1 halfway.
    const double radius = r0 + (r1 - r0) * t;
    return Point(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z);
}

} // namespace cltest
