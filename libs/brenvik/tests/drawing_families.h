#pragma once
// Drawings of the families a part must follow ring for ring: grids of holes
// touching one another and the outline, teeth and spikes leaning across the
// cuts, gears whose teeth point every way, nested rings, outlines close together, thin rings, self-crossing
// outlines, drawings far out; any of them turned by any angle.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bv/Polyline.h"
#include "../../bv/tests/layout_drawings.h"

namespace drawing_families {

inline CPolyline Outline(const std::vector<std::pair<double, double>>& points)
{
    CPolyline line;
    for (const auto& [x, y] : points)
        line.Add(x, y, 0);
    return line;
}

inline CPolyline Rectangle(double x, double y, double w, double h)
{
    return Outline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

inline CPolyline Circle(double cx, double cy, double r, int segments)
{
    CPolyline line;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments;
        line.Add(cx + r * std::cos(a), cy + r * std::sin(a), 0);
    }
    return line;
}

// A plate and square holes in the cells of a grid where `hole(i, j)` says;
// with `margin` 0 the outer holes touch the plate's side.
template <class Hole>
std::vector<CPolyline> HoleGrid(int cells, double cell, double margin, Hole hole)
{
    const double side = margin + cells * cell + margin;
    std::vector<CPolyline> outlines{Outline({{0, 0}, {side, 0}, {side, side}, {0, side}})};
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            if (hole(i, j))
                // Corners computed once for the cells either side, so that
                // neighbours share them exactly.
                outlines.push_back(Outline({{margin + i * cell, margin + j * cell},
                                            {margin + (i + 1) * cell, margin + j * cell},
                                            {margin + (i + 1) * cell, margin + (j + 1) * cell},
                                            {margin + i * cell, margin + (j + 1) * cell}}));
    return outlines;
}

// One outline: a base and `teeth` teeth of `width` at `pitch`, `height` tall,
// leaning by `lean` degrees.
inline std::vector<CPolyline> LeaningComb(int teeth, double pitch, double width, double height, double lean)
{
    const double dx = height * std::tan(lean * M_PI / 180), w = teeth * pitch;
    std::vector<std::pair<double, double>> points{{0, 0}, {w, 0}, {w, 1}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = i * pitch;
        points.insert(points.end(), {{x + width, 1}, {x + width + dx, 1 + height}, {x + dx, 1 + height}, {x, 1}});
    }
    return {Outline(points)};
}

// One outline: `spikes` spikes standing on `across` millimetres, each apex
// `lean` to the side of its base.
inline std::vector<CPolyline> LeaningSpikes(int spikes, double across, double height, double lean)
{
    const double p = across / spikes;
    std::vector<std::pair<double, double>> points{{0, -1}, {across, -1}, {across, 0}};
    for (int i = spikes - 1; i >= 0; --i)
        points.insert(points.end(), {{(i + 1) * p, 0}, {i * p + p / 2 + lean, height}});
    points.emplace_back(0, 0);
    return {Outline(points)};
}

// One outline: a gear of `teeth` pointed teeth `height` tall round a hub of
// radius `r`, each `width` of its pitch wide at the root.
inline std::vector<CPolyline> Gear(int teeth, double r, double height, double width)
{
    CPolyline gear;
    for (const auto& [x, y] : fixtures::GearPoints(teeth, r, height, width))
        gear.Add(x, y, 0);
    return {gear};
}

// One outline: `spikes` spikes standing on `across` millimetres, each apex
// `lean` to the side of its base, closed along the base line through every
// spike's foot: under the odd rule a row of triangles touching at their feet.
inline std::vector<CPolyline> SpikesTouchingAtTheirFeet(int spikes, double across, double height, double lean)
{
    const double p = across / spikes;
    std::vector<std::pair<double, double>> points{{0, 0}, {across, 0}};
    for (int i = spikes - 1; i >= 0; --i) {
        points.emplace_back(i * p + p / 2 + lean, height);
        if (i > 0)
            points.emplace_back(i * p, 0);
    }
    return {Outline(points)};
}

// One outline: `rays` pointed rays `length` long round a hub of radius `r`,
// each `base` of its pitch wide at the hub (the hub's arc between them).
inline std::vector<CPolyline> Sunburst(int rays, double r, double length, double base = 1)
{
    CPolyline sun;
    for (int i = 0; i < rays; ++i) {
        const double a = 2 * M_PI * i / rays, pitch = 2 * M_PI / rays, tip = a + base * pitch / 2;
        sun.Add(r * std::cos(a), r * std::sin(a), 0);
        sun.Add((r + length) * std::cos(tip), (r + length) * std::sin(tip), 0);
        if (base < 1)
            sun.Add(r * std::cos(a + base * pitch), r * std::sin(a + base * pitch), 0);
    }
    return {sun};
}

// `bars` bars `width` wide and `length` long turned about one middle, each
// crossing all the others there.
inline std::vector<CPolyline> Fan(int bars, double length, double width)
{
    std::vector<CPolyline> outlines;
    for (int i = 0; i < bars; ++i) {
        const double a = M_PI * i / bars + 0.01, c = std::cos(a), s = std::sin(a);
        CPolyline bar;
        for (const auto& [u, v] : {std::pair{-length / 2, -width / 2}, std::pair{length / 2, -width / 2},
                                   std::pair{length / 2, width / 2}, std::pair{-length / 2, width / 2}})
            bar.Add(c * u - s * v, s * u + c * v, 0);
        outlines.push_back(bar);
    }
    return outlines;
}

inline std::vector<CPolyline> Nested(int rings, double gap, bool round)
{
    std::vector<CPolyline> outlines;
    for (int k = 0; k < rings; ++k) {
        const double r = 1 + k * gap;
        outlines.push_back(round ? Circle(0, 0, r, 48) : Rectangle(-r, -r, 2 * r, 2 * r));
    }
    return outlines;
}

// A star of `points` points joining every `step`-th: it crosses itself.
inline std::vector<CPolyline> Star(int points, int step, double r)
{
    CPolyline star;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * ((i * step) % points) / points + 0.1;
        star.Add(r * std::cos(a), r * std::sin(a), 0);
    }
    return {star};
}

inline void Turn(std::vector<CPolyline>& outlines, double degrees)
{
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    for (CPolyline& outline : outlines)
        for (Point& q : outline.points)
            q = Point(c * q.x - s * q.y, s * q.x + c * q.y, 0);
}

inline void Move(std::vector<CPolyline>& outlines, double dx, double dy)
{
    for (CPolyline& outline : outlines)
        outline.Translate(dx, dy);
}

struct Drawing {
    std::string name;
    std::vector<CPolyline> outlines;
};

// The families Draw draws from.
constexpr int kDrawnFamilies = 12;
// The most edges one piece of the caps is given: sizes are drawn on both sides.
constexpr int kPieceBound = 2048;

// One drawing drawn from the families by the generator; spikes leaning
// across the cuts only when asked for, stars of up to `mostStarPoints`.
// `family`, when 0 or more, is the family drawn, and `pastTheBound` draws
// only sizes whose edges or crossings pass the bound of a piece.
inline Drawing Draw(std::mt19937_64& random, bool spikes, int mostStarPoints = 25, int family = -1,
                    bool pastTheBound = false)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
    const auto whole = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Sizes from a few to past the bound of a piece (2,048 edges).
    const auto many = [&](int low, int high) {
        return static_cast<int>(std::exp(uniform(std::log(double(low)), std::log(double(high)))));
    };
    // Sizes past the bound: `edges` edges a unit of size.
    const auto sized = [&](int low, int high, int edges) {
        return pastTheBound ? many(std::max(low, kPieceBound / edges + 1), std::max(high, kPieceBound / edges + 2))
                            : many(low, high);
    };
    Drawing d;
    // The families after the ninth are drawn only when asked for, so that
    // a seed draws the drawing it always drew.
    if (family < 0)
        family = whole(0, 8);
    if (family == 2 && !spikes)
        family = 1;
    switch (family) {
    case 0: {
        const int cells = whole(2, 14), kind = whole(0, 2);
        const double cell = uniform(0.2, 5), margin = whole(0, 1) ? 0 : cell;
        d.name = fmt::format("holes touching ({} cells of {:.3f}, margin {:.3f}, kind {})", cells, cell, margin, kind);
        d.outlines = HoleGrid(cells, cell, margin, [&](int i, int j) {
            return kind == 0 ? (i + j) % 2 == 0 : kind == 1 ? (i == j || i + j == cells - 1) : unit(random) < 0.4;
        });
        break;
    }
    case 1: {
        const int teeth = sized(5, 1500, 4);
        const double pitch = uniform(0.05, 1), lean = uniform(-70, 70);
        d.name = fmt::format("comb of {} teeth at {:.3f} leaning {:.1f}", teeth, pitch, lean);
        d.outlines = LeaningComb(teeth, pitch, pitch * uniform(0.3, 0.7), uniform(2, 20), lean);
        break;
    }
    case 2: {
        const int spikes = sized(5, 3000, 2);
        // Spikes from 0.03 mm apart, as a drawing draws them.
        const double across = std::max(uniform(5, 100), 0.03 * spikes);
        d.name = fmt::format("{} spikes across {:.1f}", spikes, across);
        d.outlines = LeaningSpikes(spikes, across, uniform(5, 50), uniform(-across, across));
        break;
    }
    case 3: {
        const int rings = whole(2, 30);
        const double gap = uniform(0.05, 2);
        const bool round = whole(0, 1);
        d.name = fmt::format("{} nested {} {:.3f} apart", rings, round ? "circles" : "squares", gap);
        d.outlines = Nested(rings, gap, round);
        break;
    }
    case 4: {
        const double gap = std::exp(uniform(std::log(0.005), std::log(0.5)));
        const int kind = whole(0, 2);
        d.name = fmt::format("outlines {:.4f} apart (kind {})", gap, kind);
        if (kind == 0)
            d.outlines = {Rectangle(0, 0, 40, 40), Rectangle(10, 10, 20, gap)};
        else if (kind == 1)
            d.outlines = {Rectangle(0, 0, 40, 40), Rectangle(10, 10, 5, 5), Rectangle(15 + gap, 10, 5, 5)};
        else
            d.outlines = {Rectangle(0, 0, 20, 20), Rectangle(gap, 0.3, 20, 20)};
        break;
    }
    case 5: {
        const double stroke = uniform(0.05, 1), r = uniform(1, 10);
        const int count = whole(1, 6);
        d.name = fmt::format("{} thin rings of stroke {:.3f}", count, stroke);
        for (int k = 0; k < count; ++k) {
            d.outlines.push_back(Circle(3 * r * k, 0, r + stroke / 2, 64));
            d.outlines.push_back(Circle(3 * r * k, 0, r - stroke / 2, 64));
        }
        break;
    }
    case 6: {
        // A star of n points crosses itself about n^2 / 2 times: from 47
        // points on, its edges and crossings pass the bound of a piece and
        // the cuts cross its middle, where its holes' tips narrow to units.
        // Past the bound: a star of 64 points or more crosses itself more
        // than twice 2,048 times.
        const int points = pastTheBound        ? 2 * many(32, std::max(mostStarPoints, 301) / 2) + 1
                           : mostStarPoints <= 25 ? 2 * whole(2, 12) + 1
                                                  : 2 * (many(5, mostStarPoints + 1) / 2) + 1;
        const double r = uniform(2, 30);
        d.name = fmt::format("star of {} points of {:.5f}", points, r);
        d.outlines = Star(points, points / 2, r);
        break;
    }
    case 8: {
        // Pointed teeth every way round, from a few to past the bound of a
        // piece, their points thinner than the weld for a millimetre or more.
        const int teeth = sized(12, 1500, 4);
        const double pitch = uniform(0.06, 1), width = uniform(0.3, 0.97), height = uniform(0.5, 10);
        d.name = fmt::format("gear of {} teeth at {:.3f}, {:.2f} of the pitch, {:.2f} tall", teeth, pitch, width, height);
        d.outlines = Gear(teeth, teeth * pitch / (2 * M_PI), height, width);
        break;
    }
    case 9: {
        const int spikes = sized(5, 3000, 2);
        const double across = std::max(uniform(5, 100), 0.03 * spikes), height = uniform(2, 50);
        const double lean = uniform(-1, 1) * height;
        d.name = fmt::format("{} spikes touching at their feet across {:.1f}, {:.1f} tall leaning {:.1f}", spikes,
                             across, height, lean);
        d.outlines = SpikesTouchingAtTheirFeet(spikes, across, height, lean);
        break;
    }
    case 10: {
        const int rays = sized(5, 4000, 2);
        const double r = uniform(0.5, 40) * std::max(1.0, rays / 1000.0), length = uniform(1, 60);
        const double base = whole(0, 1) ? 1.0 : uniform(0.2, 0.9);
        d.name = fmt::format("sunburst of {} rays on a hub of {:.3f}, {:.2f} long, {:.2f} of the pitch wide", rays, r,
                             length, base);
        d.outlines = Sunburst(rays, r, length, base);
        break;
    }
    case 11: {
        // n bars cross about n^2 times: past 32 they pass the bound.
        const int bars = pastTheBound ? many(33, 120) : many(2, 120);
        const double length = uniform(5, 80), width = uniform(0.05, 3);
        d.name = fmt::format("fan of {} bars {:.1f} long, {:.3f} wide", bars, length, width);
        d.outlines = Fan(bars, length, width);
        break;
    }
    default: {
        d.name = "round plate with holes";
        d.outlines = {Circle(0, 0, 50, 128)};
        const int holes = whole(1, 12);
        for (int k = 0; k < holes; ++k)
            d.outlines.push_back(Circle(30 * std::cos(k * 2 * M_PI / holes), 30 * std::sin(k * 2 * M_PI / holes),
                                        uniform(1, 6), 48));
        break;
    }
    }
    const double turn = whole(0, 3) == 0 ? 0.0 : uniform(-180, 180);
    Turn(d.outlines, turn);
    if (whole(0, 4) == 0) {
        const double far = std::exp(uniform(std::log(1e4), std::log(1e7)));
        Move(d.outlines, far, -far / 3);
        d.name += fmt::format(", {:.0f} mm out", far);
    }
    d.name += fmt::format(", turned {:.2f}", turn);
    return d;
}

// Stars are drawn up to this many points, far past the bound of a piece.
constexpr int kMostStarPoints = 301;
// The families whose sizes reach past the bound of a piece.
constexpr int kFamiliesPastTheBound[] = {1, 2, 6, 8, 9, 10, 11};

// The drawing a seed draws of `family`, at any size or only past the bound:
// what the tests and the fuzz target name a drawing by.
inline Drawing DrawnFromSeed(unsigned long long seed, int family, bool pastTheBound)
{
    std::mt19937_64 random(seed * kDrawnFamilies + static_cast<unsigned long long>(family));
    Drawing d = Draw(random, true, kMostStarPoints, family, pastTheBound);
    d.name = fmt::format("family {} seed {}{}: {}", family, seed, pastTheBound ? " past the bound" : "", d.name);
    return d;
}

}  // namespace drawing_families
