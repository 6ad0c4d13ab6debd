#pragma once
// Measures and generators shared by the pocket nesting and region tests.

#include <cmath>
#include <random>
#include <vector>

#include "../../bv/tests/region_oracle.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/clipper_poly2.h"

// Shoelace area in square millimetres; the closing segment is implied.
template <class Polyline>
double SignedArea(const Polyline& p)
{
    double a = 0;
    const int n = p.Size();
    for (int i = 0; i < n; ++i) {
        const auto& u = p.At(i);
        const auto& v = p.At((i + 1) % n);
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// Even-odd area of a polygon set in square millimetres.
inline double AreaMm2(const clipper_poly2& set)
{
    clipper_poly2 simple = set;
    simple.Simplify();
    return std::fabs(simple.GetArea()) / (clipper_poly2::Scale * clipper_poly2::Scale);
}

// Sets that differ by rounding of computed crossings alone differ by slivers far
// below this (square millimetres); a missed island or region is far above it.
constexpr double kSliverArea = 0.05;

// True when the part of `inner` outside `outer` is no more than a sliver.
inline bool InsideUpToSlivers(const clipper_poly2& inner, const clipper_poly2& outer)
{
    return AreaMm2(inner.Difference(outer)) <= kSliverArea;
}

// Closed and counter-clockwise, with every coordinate a whole number of micrometres.
inline bool IsClosedCcwOnGrid(const CPolyline& p)
{
    if (p.Size() < 4 || !p.First().IsIdentical(p.Last()) || SignedArea(p) <= 0)
        return false;
    for (const Point& q : p)
        for (double v : {q.x, q.y})
            if (std::fabs(v * 1000 - std::round(v * 1000)) > 1e-6)
                return false;
    return true;
}

inline CPolyline RingOutline(const region_oracle::Ring& ring)
{
    CPolyline p;
    for (const auto& [x, y] : ring)
        p.AddPoint(x, y, 0);
    p.Add(p.First());
    return p;
}

// A bow tie whose lobes meet at (10, 6.667): 50 square units on the left, 200 on the right.
inline CPolyline FigureEight()
{
    CPolyline p;
    p.AddPoint(0, 0, 0).AddPoint(30, 20, 0).AddPoint(30, 0, 0).AddPoint(0, 10, 0).AddPoint(0, 0, 0);
    return p;
}

// Random simple outlines over a field: n stars of radius up to `size`.
inline std::vector<CPolyline> RandomStars(std::mt19937& rng, int n, double field, double size)
{
    std::uniform_real_distribution<double> at(0.0, field);
    std::vector<CPolyline> out;
    for (int i = 0; i < n; ++i)
        out.push_back(RingOutline(region_oracle::RandomStar(rng, 9, at(rng), at(rng), size / 3, size)));
    return out;
}
