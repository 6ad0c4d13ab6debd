#pragma once
// Scenes of prisms whose feature edges are known by construction, for the
// edge finder's property tests: each prism's rims and (below 18 sides) its
// side edges, by their float corners. A scene is drawn in a local frame and
// placed once, in double precision, by a turn, a scale and an offset, so that
// corners given twice (a corner two prisms share) are one float corner.
//
// Besides plain prisms a scene may hold what real meshes hold and a
// tessellator leaves: caps fanned from a point close to a rim, whose
// triangles are thin but real (a sliver only where its height is down to the
// rounding of its corners); seams whose sides meet at different vertices, on
// a rim (a feature edge) and across a side (no edge); and prisms standing
// corner to corner, whose rims touch at one point and stay outlines of their
// own.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bv/Primitives.h"

namespace edge_scenes {

using Corner = std::array<float, 3>;
using Segment = std::pair<Corner, Corner>;

inline Segment SegmentOf(const Corner& a, const Corner& b) { return a < b ? Segment{a, b} : Segment{b, a}; }

// The one placement of every local point: turned by a rotation matrix,
// scaled, then moved; rounded to float once.
struct Placement {
    std::array<double, 9> turn{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double scale = 1.0;
    std::array<double, 3> offset{0, 0, 0};

    Corner operator()(const std::array<double, 3>& p) const
    {
        Corner out;
        for (int r = 0; r < 3; ++r) {
            const double turned = turn[3 * r] * p[0] + turn[3 * r + 1] * p[1] + turn[3 * r + 2] * p[2];
            out[r] = float(turned * scale + offset[r]);
        }
        return out;
    }
};

// A rotation about the unit axis (x, y, z) by `angle`.
inline std::array<double, 9> RotationAbout(double x, double y, double z, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
            t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
}

struct Scene {
    std::vector<CFace2> faces;
    // Every feature edge, one entry per stretch between corners; the rim it
    // belongs to (or -1 for a side edge) and its side of that rim.
    std::vector<Segment> edges;
    std::vector<int> rimOf;
    std::vector<int> sideOf;
    // The flat outline each stretch bounds, where the scene stands upright
    // (-1: none, or a flat prism's rim, whose walls are flat chains too). An
    // outline is the border of one open region of its plane, the regions
    // parted where prisms touch at a corner: no edge polyline runs along
    // two of them, nor along a side edge too.
    std::vector<int> regionOf;
    // Whether every outline is one polyline of its own: so where no open
    // region's border passes one point twice (split there into loops).
    bool wholeRegions = true;
    int rims = 0;
    // Every prism's wall corners, bottom to top, side edges or not.
    std::vector<Segment> verticals;
};

inline CFace2 Facet(const Corner& a, const Corner& b, const Corner& c)
{
    CFace2 f;
    f.v[0] = Pointf(a[0], a[1], a[2]);
    f.v[1] = Pointf(b[0], b[1], b[2]);
    f.v[2] = Pointf(c[0], c[1], c[2]);
    f.ComputeNormal();
    return f;
}

struct Prism {
    int sides = 4;
    double radius = 1;
    double height = 1;
    std::array<double, 2> centre{0, 0};
    // The angle of the first corner about the centre.
    double turn = 0;
    // The first corner, in place of the one the angle gives: the corner a
    // prism shares with the one before it.
    bool pinned = false;
    std::array<double, 2> pin{0, 0};
    // The caps' fan point, as a share of the radius from the middle of the
    // rim's first side towards the centre; 1 is the centre itself.
    double apex = 1;
    // Where along a rim side (0 for none) the cap's triangle is cut, its
    // other side the prism's wall, which is not: a seam on a feature edge.
    double rimSeam = 0;
    // Where along a wall's diagonal (0 for none) one of its two triangles
    // is cut: a seam across a flat face, no edge.
    double wallSeam = 0;
    // The rim's corners counter-clockwise, in place of those the centre,
    // radius, angle and pin give.
    std::vector<std::array<double, 2>> corners;
};

// The prism's corners in the local frame, bottom then top.
inline std::vector<std::array<double, 3>> PrismCorners(const Prism& p, double z)
{
    std::vector<std::array<double, 3>> out;
    for (const std::array<double, 2>& c : p.corners)
        out.push_back({c[0], c[1], z});
    for (int k = 0; k < p.sides && p.corners.empty(); ++k) {
        const double a = p.turn + 2 * M_PI * k / p.sides;
        std::array<double, 3> c{p.centre[0] + p.radius * std::cos(a), p.centre[1] + p.radius * std::sin(a), z};
        if (k == 0 && p.pinned)
            c = {p.pin[0], p.pin[1], z};
        out.push_back(c);
    }
    return out;
}

// The prism's facets and feature edges into the scene. Returns the local
// corners of its bottom rim.
inline std::vector<std::array<double, 3>> AddPrism(Scene& scene, const Prism& p, const Placement& place)
{
    const int n = p.sides;
    const std::vector<std::array<double, 3>> low = PrismCorners(p, 0), high = PrismCorners(p, p.height);
    std::vector<Corner> bottom, top;
    for (int k = 0; k < n; ++k) {
        bottom.push_back(place(low[k]));
        top.push_back(place(high[k]));
    }
    const auto fanPoint = [&](double z) {
        const std::array<double, 3> mid{(low[0][0] + low[1][0]) / 2, (low[0][1] + low[1][1]) / 2, z};
        return place({mid[0] + p.apex * (p.centre[0] - mid[0]), mid[1] + p.apex * (p.centre[1] - mid[1]), z});
    };
    const Corner lowApex = fanPoint(0), highApex = fanPoint(p.height);
    const auto along = [&](const std::vector<std::array<double, 3>>& c, int from, int to, double t) {
        return place({c[from][0] + t * (c[to][0] - c[from][0]), c[from][1] + t * (c[to][1] - c[from][1]),
                      c[from][2] + t * (c[to][2] - c[from][2])});
    };
    const int bottomRim = scene.rims++, topRim = scene.rims++;
    int side = 0;
    const auto edge = [&](const Corner& a, const Corner& b, int rim) {
        scene.edges.push_back(SegmentOf(a, b));
        scene.rimOf.push_back(rim);
        scene.sideOf.push_back(side);
        scene.regionOf.push_back(rim);
    };
    // The seam on the bottom rim's side from corner 1 to corner 2, so that
    // a thin fan's thin triangle (on side 0) is left whole.
    const int seamSide = 1 % n;
    for (int k = 0; k < n; ++k) {
        const int m = (k + 1) % n;
        side = k;
        if (p.rimSeam > 0 && k == seamSide) {
            const Corner cut = along(low, k, m, p.rimSeam);
            scene.faces.push_back(Facet(lowApex, cut, bottom[k]));
            scene.faces.push_back(Facet(lowApex, bottom[m], cut));
            edge(bottom[k], cut, bottomRim);
            edge(cut, bottom[m], bottomRim);
        } else {
            scene.faces.push_back(Facet(lowApex, bottom[m], bottom[k]));
            edge(bottom[k], bottom[m], bottomRim);
        }
        scene.faces.push_back(Facet(highApex, top[k], top[m]));
        edge(top[k], top[m], topRim);
        if (p.wallSeam > 0 && k == 0) {
            const std::array<double, 3> from = low[k], to = high[m];
            const Corner cut = place({from[0] + p.wallSeam * (to[0] - from[0]),
                                      from[1] + p.wallSeam * (to[1] - from[1]),
                                      from[2] + p.wallSeam * (to[2] - from[2])});
            scene.faces.push_back(Facet(bottom[k], bottom[m], cut));
            scene.faces.push_back(Facet(cut, bottom[m], top[m]));
        } else {
            scene.faces.push_back(Facet(bottom[k], bottom[m], top[m]));
        }
        scene.faces.push_back(Facet(bottom[k], top[m], top[k]));
        scene.verticals.push_back(SegmentOf(bottom[k], top[k]));
        if (n < 18)
            edge(bottom[k], top[k], -1);
    }
    return low;
}

// The wall corner two prisms of one height standing corner to corner share
// is one edge of four triangles, which is no edge whatever its walls' turn.
inline void DropSharedSides(Scene& scene)
{
    std::map<Segment, int> count;
    for (const Segment& vertical : scene.verticals)
        ++count[vertical];
    std::size_t kept = 0;
    for (std::size_t e = 0; e < scene.edges.size(); ++e) {
        if (scene.rimOf[e] == -1 && count[scene.edges[e]] > 1)
            continue;
        scene.edges[kept] = scene.edges[e];
        scene.rimOf[kept] = scene.rimOf[e];
        scene.sideOf[kept] = scene.sideOf[e];
        scene.regionOf[kept] = scene.regionOf[e];
        ++kept;
    }
    for (auto* list : {&scene.rimOf, &scene.sideOf, &scene.regionOf})
        list->resize(kept);
    scene.edges.resize(kept);
}

// Some of the seams and thin fans the scenes hold.
inline void AddFlaws(std::mt19937& rng, Prism& p)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // A thin fan's first triangle is between a thousandth and a ten
    // thousandth of the radius high.
    if (unit(rng) < 0.4)
        p.apex = std::pow(10.0, -3 - unit(rng));
    if (unit(rng) < 0.4)
        p.rimSeam = 0.2 + 0.6 * unit(rng);
    if (unit(rng) < 0.4)
        p.wallSeam = 0.2 + 0.6 * unit(rng);
}

// The corner of a prism farthest along x, and the angle it lies at from the
// prism's centre.
inline std::pair<std::array<double, 3>, double> RightmostCorner(const Prism& p,
                                                                const std::vector<std::array<double, 3>>& low)
{
    int best = 0;
    for (int k = 1; k < p.sides; ++k)
        if (low[k][0] > low[best][0])
            best = k;
    return {low[best], std::atan2(low[best][1] - p.centre[1], low[best][0] - p.centre[0])};
}

// Prisms of 3 to 12 sides and fine ones of 36 (whose rims are loops of their
// own), side by side along x with gaps from a thousandth of their size up, or
// standing corner to corner on the one before; some flat (a hundredth as high
// as wide), some with thin fans and seams. All placed by `place`.
inline Scene MakePrismScene(std::mt19937& rng, const Placement& place)
{
    std::uniform_int_distribution<int> sides(3, 13), count(2, 5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Scene scene;
    double x = 0;
    bool havePrevious = false;
    Prism previous;
    std::vector<std::array<double, 3>> previousLow;
    for (int i = count(rng); i > 0; --i) {
        Prism p;
        p.sides = sides(rng);
        p.sides = p.sides == 13 ? 36 : p.sides;
        p.radius = 0.5 + unit(rng);
        const bool flat = unit(rng) < 0.3;
        p.height = flat ? 0.01 * p.radius : 0.2 + 2 * unit(rng);
        p.turn = unit(rng);
        AddFlaws(rng, p);
        const bool touches = havePrevious && !flat && previous.height >= 0.2 && unit(rng) < 0.5;
        if (touches) {
            // Its first corner on the previous prism's rightmost one, the
            // two on either side of the line across that corner.
            const auto [corner, angle] = RightmostCorner(previous, previousLow);
            p.height = previous.height;
            p.centre = {corner[0] + p.radius * std::cos(angle), corner[1] + p.radius * std::sin(angle)};
            p.turn = angle + M_PI;
            p.pinned = true;
            p.pin = {corner[0], corner[1]};
            x = p.centre[0] + p.radius;
        } else {
            x += p.radius;
            p.centre = {x, 0};
            x += p.radius * (1 + std::pow(10.0, -3 * unit(rng)));
        }
        const std::size_t first = scene.edges.size();
        previousLow = AddPrism(scene, p, place);
        if (flat)
            std::fill(scene.regionOf.begin() + static_cast<std::ptrdiff_t>(first), scene.regionOf.end(), -1);
        previous = p;
        havePrevious = true;
    }
    DropSharedSides(scene);
    return scene;
}

// The open regions of a board whose cells `dark` marks, a margin of light
// cells round it: light cells joined side to side, never at a corner alone.
// Each cell's region, the margin's (the outside) included, by column then row
// of the board widened by one each way.
inline std::vector<int> OpenRegions(const std::vector<std::vector<bool>>& dark, int columns, int rows)
{
    const int wide = columns + 2, high = rows + 2;
    std::vector<int> region(std::size_t(wide * high), -1);
    const auto light = [&](int i, int j) {
        return i < 1 || j < 1 || i > columns || j > rows || !dark[std::size_t(i - 1)][std::size_t(j - 1)];
    };
    int count = 0;
    for (int start = 0; start < wide * high; ++start) {
        if (region[std::size_t(start)] >= 0 || !light(start / high, start % high))
            continue;
        std::vector<int> stack{start};
        region[std::size_t(start)] = count;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int i = at / high, j = at % high;
            const int next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
            for (const auto& q : next) {
                if (q[0] < 0 || q[1] < 0 || q[0] >= wide || q[1] >= high || !light(q[0], q[1]))
                    continue;
                int& r = region[std::size_t(q[0] * high + q[1])];
                if (r < 0) {
                    r = count;
                    stack.push_back(q[0] * high + q[1]);
                }
            }
        }
        ++count;
    }
    return region;
}

// Square prisms of one height on the dark squares of a board of 2 to 5 by 2
// to 5, some left out: each touches its diagonal neighbours at a corner, and
// four round a light square border a hole of the region they make (as a
// plate cut in a chequer pattern has them), an outline no rim follows alone.
inline Scene MakeChequerScene(std::mt19937& rng, const Placement& place)
{
    std::uniform_int_distribution<int> cells(2, 5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Scene scene;
    scene.wholeRegions = false;
    const int columns = cells(rng), rows = cells(rng);
    const double height = 0.2 + 2 * unit(rng);
    std::vector<std::vector<bool>> dark(std::size_t(columns), std::vector<bool>(std::size_t(rows), false));
    std::vector<std::array<int, 2>> cellOfRim;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            if ((i + j) % 2 != 0 || unit(rng) < 0.15)
                continue;
            dark[std::size_t(i)][std::size_t(j)] = true;
            cellOfRim.push_back({i, j});
            cellOfRim.push_back({i, j});
            Prism p;
            p.sides = 4;
            p.height = height;
            p.radius = std::sqrt(0.5);
            p.centre = {i + 0.5, j + 0.5};
            p.corners = {{double(i), double(j)}, {i + 1.0, double(j)}, {i + 1.0, j + 1.0}, {double(i), j + 1.0}};
            AddFlaws(rng, p);
            AddPrism(scene, p, place);
        }
    // A rim's side bounds the region of the cell across it, on its own
    // plane: below, right, above, left.
    const std::vector<int> region = OpenRegions(dark, columns, rows);
    const int across[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (std::size_t e = 0; e < scene.edges.size(); ++e) {
        const int rim = scene.rimOf[e];
        if (rim < 0)
            continue;
        const std::array<int, 2>& cell = cellOfRim[std::size_t(rim)];
        const int i = cell[0] + 1 + across[scene.sideOf[e]][0], j = cell[1] + 1 + across[scene.sideOf[e]][1];
        scene.regionOf[e] = 2 * region[std::size_t(i * (rows + 2) + j)] + rim % 2;
    }
    DropSharedSides(scene);
    return scene;
}

}  // namespace edge_scenes
