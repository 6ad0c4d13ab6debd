#pragma once
// Brute-force references for the region tests: even-odd membership of points in
// rings and random outlines from a fixed seed.

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace region_oracle {

using Ring = std::vector<std::pair<double, double>>;

// Even-odd rule by ray crossing; the ring's closing edge is implied.
inline bool InsideEvenOdd(const Ring& ring, double x, double y)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto [xi, yi] = ring[i];
        const auto [xj, yj] = ring[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

inline bool InsideEvenOdd(const std::vector<Ring>& rings, double x, double y)
{
    bool inside = false;
    for (const Ring& ring : rings)
        inside = inside != InsideEvenOdd(ring, x, y);
    return inside;
}

inline double Perimeter(const Ring& ring)
{
    double length = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        length += std::hypot(ring[i].first - ring[j].first, ring[i].second - ring[j].second);
    return length;
}

// Area of the points of a grid of cell size h over [x0, x1] x [y0, y1] for which
// inside(x, y) holds, sampled at cell centres.
template <class Inside>
double SampledArea(double x0, double y0, double x1, double y1, double h, Inside inside)
{
    long count = 0;
    for (double y = y0 + h / 2; y < y1; y += h)
        for (double x = x0 + h / 2; x < x1; x += h)
            count += inside(x, y) ? 1 : 0;
    return static_cast<double>(count) * h * h;
}

// n vertices spread at random over a box: mostly self-crossing.
inline Ring RandomRing(std::mt19937& rng, int n, double x0, double y0, double size)
{
    std::uniform_real_distribution<double> u(0.0, size);
    Ring ring;
    for (int i = 0; i < n; ++i)
        ring.emplace_back(x0 + u(rng), y0 + u(rng));
    return ring;
}

// A simple star-shaped ring of n vertices around a centre.
inline Ring RandomStar(std::mt19937& rng, int n, double cx, double cy, double rMin, double rMax)
{
    std::uniform_real_distribution<double> u(rMin, rMax);
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / n;
        const double r = u(rng);
        ring.emplace_back(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    return ring;
}

} // namespace region_oracle
