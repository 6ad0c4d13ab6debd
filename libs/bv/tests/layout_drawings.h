#pragma once
// Drawings whose layout, more than their size, makes their caps hard to
// tessellate: squares sharing one corner (their sides overlapping along both
// axes), rectangles standing on one base line, one long ring winding as a
// square spiral, tall slots side by side, and circles about one middle.
// Each with the area the odd rule fills, where it is easily known. And
// drawings whose edges cross one another many times over: string art (one
// ring whose every edge crosses nearly every other), thin bars crossing at
// one middle, and one ring of thin spikes whose every edge runs across its box.
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "bv/Polyline.h"

namespace fixtures {

struct LayoutDrawing {
    std::vector<CPolyline> outlines;
    double area = 0;
};

inline CPolyline ClosedOutline(const std::vector<std::pair<double, double>>& points)
{
    CPolyline outline;
    for (const auto& [x, y] : points)
        outline.Add(Point(x, y, 0));
    outline.Add(outline.First());
    return outline;
}

// Circles about one middle, 1 apart, each of `points` points (as a reader
// flattening curves finely makes them).
inline LayoutDrawing ConcentricCircles(int count, int points)
{
    LayoutDrawing d;
    for (int i = 1; i <= count; ++i) {
        std::vector<std::pair<double, double>> ring;
        for (int k = 0; k < points; ++k) {
            const double a = 2 * M_PI * k / points;
            ring.emplace_back(i * std::cos(a), i * std::sin(a));
        }
        d.outlines.push_back(ClosedOutline(ring));
        const double ringArea = 0.5 * points * i * i * std::sin(2 * M_PI / points);
        d.area += ((count - i) % 2 == 0 ? 1 : -1) * ringArea;
    }
    return d;
}

// Squares of sides 0.5, 1, 1.5, ... sharing their lower left corner.
inline LayoutDrawing CornerSquares(int count)
{
    LayoutDrawing d;
    for (int i = 1; i <= count; ++i) {
        const double side = 0.5 * i;
        d.outlines.push_back(ClosedOutline({{0, 0}, {side, 0}, {side, side}, {0, side}}));
        d.area += ((count - i) % 2 == 0 ? 1 : -1) * side * side;
    }
    return d;
}

// Rectangles about one middle, each wider and taller than the last, their
// bottoms on one line.
inline LayoutDrawing BaseRectangles(int count)
{
    LayoutDrawing d;
    for (int i = 1; i <= count; ++i) {
        const double w = 0.2 * i, h = 0.1 * i;
        d.outlines.push_back(ClosedOutline({{-w, 0}, {w, 0}, {w, h}, {-w, h}}));
        d.area += ((count - i) % 2 == 0 ? 1 : -1) * 2 * w * h;
    }
    return d;
}

// One ring of `points` corners: a band 0.25 wide winding as a square spiral,
// its turns 1 apart.
inline LayoutDrawing SpiralBand(int points)
{
    const int corners = points / 2;
    const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
    std::vector<std::pair<double, double>> ring;
    double x = 0, y = 0;
    for (int k = 0; k < corners; ++k) {
        ring.emplace_back(x, y);
        x += dx[k % 4] * (1.0 + k / 2);
        y += dy[k % 4] * (1.0 + k / 2);
    }
    for (int k = corners - 1; k >= 0; --k) {
        const int d = k % 4, prev = (k + 3) % 4;
        ring.emplace_back(ring[static_cast<std::size_t>(k)].first + 0.25 * (dx[d] - dx[prev]),
                          ring[static_cast<std::size_t>(k)].second + 0.25 * (dy[d] - dy[prev]));
    }
    LayoutDrawing d;
    double twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [ax, ay] = ring[i];
        const auto& [bx, by] = ring[(i + 1) % ring.size()];
        twice += ax * by - ay * bx;
    }
    d.area = std::fabs(twice) / 2;
    d.outlines.push_back(ClosedOutline(ring));
    return d;
}

// A plate with slots of 0.1 x 100 at a 0.2 pitch; with a `bulge`, a point on
// the right side of each slot at a height of its own, that far off the line
// (as a drawing of split edges gives where the simplification keeps it).
inline LayoutDrawing TallSlots(int count, double bulge = 0)
{
    LayoutDrawing d;
    const double width = count * 0.2 + 5;
    d.outlines.push_back(ClosedOutline({{0, 0}, {width, 0}, {width, 110}, {0, 110}}));
    d.area = width * 110;
    for (int i = 0; i < count; ++i) {
        const double x = 2.5 + 0.2 * i;
        if (bulge > 0) {
            const double h = 6 + (i * 7919 % 9800) / 100.0;
            d.outlines.push_back(ClosedOutline({{x, 5}, {x + 0.1, 5}, {x + 0.1 + bulge, h}, {x + 0.1, 105}, {x, 105}}));
        } else {
            d.outlines.push_back(ClosedOutline({{x, 5}, {x + 0.1, 5}, {x + 0.1, 105}, {x, 105}}));
        }
        d.area -= 10 + bulge * 100 / 2;
    }
    return d;
}

// String art: one ring of `points` on a circle of radius 50, each joined to
// the one some two fifths of the way round, so that every edge crosses most
// others: some 0.4 points^2 crossings, spread over the ring between radii 15
// and 50.
inline LayoutDrawing StringArt(int points)
{
    long step = 2L * points / 5;
    while (std::gcd(step, static_cast<long>(points)) != 1)
        ++step;
    std::vector<std::pair<double, double>> ring;
    for (int k = 0; k < points; ++k) {
        const double a = 2 * M_PI * static_cast<double>((k * step) % points) / points;
        ring.emplace_back(50 * std::cos(a), 50 * std::sin(a));
    }
    LayoutDrawing d;
    d.outlines.push_back(ClosedOutline(ring));
    return d;
}

// `count` bars of 100 x `wide` about one middle, each turned a little further:
// every bar crosses every other near the middle, four times.
inline LayoutDrawing CrossedBars(int count, double wide = 0.5)
{
    LayoutDrawing d;
    const double half = wide / 2;
    for (int i = 0; i < count; ++i) {
        const double a = M_PI * i / count, c = std::cos(a), s = std::sin(a);
        const auto at = [&](double u, double v) { return std::pair{u * c - v * s, u * s + v * c}; };
        d.outlines.push_back(ClosedOutline({at(-50, -half), at(50, -half), at(50, half), at(-50, half)}));
    }
    return d;
}

// One ring of `count` thin spikes 50 tall at a pitch of 0.02 on a base 1
// deep: every side of a spike runs from the bottom of the spikes to the top,
// and their points lie closer together across than a cut may pass between.
inline LayoutDrawing Spikes(int count)
{
    const double pitch = 0.02, height = 50;
    std::vector<std::pair<double, double>> ring;
    for (int i = 0; i < count; ++i) {
        ring.emplace_back(i * pitch, 0);
        ring.emplace_back(i * pitch + pitch / 2, height);
    }
    ring.emplace_back(count * pitch, 0);
    ring.emplace_back(count * pitch, -1);
    ring.emplace_back(0, -1);
    LayoutDrawing d;
    d.outlines.push_back(ClosedOutline(ring));
    d.area = count * pitch * (1 + height / 2);
    return d;
}

// One ring of `count` spikes 20 tall at a pitch of 1/30 mm on a base 1 deep,
// each apex 400 mm to the side of its base: the base under them is one long
// side of many points against a far corner, and every cut across x would
// meet the spikes' sides closer than the welding keeps apart.
inline LayoutDrawing LeaningSpikes(int count)
{
    const double pitch = 1.0 / 30, height = 20, lean = 400, across = count * pitch;
    std::vector<std::pair<double, double>> ring{{0, -1}, {across, -1}, {across, 0}};
    for (int i = count - 1; i >= 0; --i) {
        ring.emplace_back((i + 1) * pitch, 0);
        ring.emplace_back(i * pitch + pitch / 2 + lean, height);
    }
    ring.emplace_back(0, 0);
    LayoutDrawing d;
    d.outlines.push_back(ClosedOutline(ring));
    d.area = across * (1 + height / 2);
    return d;
}

// The points of a gear of `teeth` pointed teeth `height` tall round a hub of
// radius `root`, each `width` of its pitch wide at the root, the first at
// `turn` radians: teeth pointing every way at once, so that no turn of the
// whole brings them along one direction.
inline std::vector<std::pair<double, double>> GearPoints(int teeth, double root, double height, double width,
                                                         double turn = 0)
{
    std::vector<std::pair<double, double>> ring;
    const auto at = [&ring](double r, double a) { ring.emplace_back(r * std::cos(a), r * std::sin(a)); };
    for (int i = 0; i < teeth; ++i) {
        const double a = turn + 2 * M_PI * i / teeth, pitch = 2 * M_PI / teeth;
        at(root, a);
        at(root + height, a + pitch * width / 2);
        at(root, a + pitch * width);
    }
    return ring;
}

// One ring: a gear of N pointed teeth 10 tall at a pitch of 1/16 round a hub,
// each a third of its pitch wide at its root: each thinner than the weld for
// its last millimetre or two.
inline LayoutDrawing FineGear(int teeth)
{
    const double pitch = 1.0 / 16;
    const auto ring = GearPoints(teeth, teeth * pitch / (2 * M_PI), 10, 1.0 / 3);
    LayoutDrawing d;
    d.outlines.push_back(ClosedOutline(ring));
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [ax, ay] = ring[i];
        const auto& [bx, by] = ring[(i + 1) % ring.size()];
        d.area += (ax * by - bx * ay) / 2;
    }
    return d;
}

}  // namespace fixtures
