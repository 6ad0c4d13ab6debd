#pragma once
// Shapes and checks for the offset-ring clearing tests: splitting a joined chain
// back into its rings, and distances of ring points from the region's walls.

#include <cmath>
#include <random>
#include <vector>

#include "../../bv/tests/region_oracle.h"
#include "bv/Polyline2d.h"
#include "bv/clipper_poly2.h"
#include "camlib/OffsetRings.h"

namespace ring_checks {

// A regular n-gon; counter-clockwise unless reversed.
inline CPolyline2d Circle(double cx, double cy, double r, int n = 96, bool reversed = false)
{
    CPolyline2d p;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / n;
        p.Add(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    p.Close();
    if (reversed)
        p.Reverse();
    return p;
}

inline CPolyline2d FromRing(const region_oracle::Ring& ring)
{
    CPolyline2d p;
    for (const auto& [x, y] : ring)
        p.Add(x, y);
    p.Close();
    return p;
}

inline region_oracle::Ring ToRing(const CPolyline2d& p)
{
    region_oracle::Ring ring;
    for (const Point2d& q : p)
        ring.emplace_back(q.x, q.y);
    return ring;
}

// Integer paths of outlines (positive) and holes (negative).
inline ClipperLib::Paths RegionPaths(const std::vector<CPolyline2d>& outlines, const std::vector<CPolyline2d>& holes)
{
    ClipperLib::Paths paths;
    for (const CPolyline2d& p : outlines)
        paths.push_back(clipper_poly2::PolylineToPath(p, false));
    for (const CPolyline2d& p : holes)
        paths.push_back(clipper_poly2::PolylineToPath(p, true));
    return paths;
}

// The outlines nested by the even-odd rule, every polygon cleared.
inline std::vector<RingChain> ClearNested(const std::vector<CPolyline2d>& walls, double firstOffset,
                                          double stepover, double tolerance)
{
    ClipperLib::Clipper clipper;
    for (const CPolyline2d& wall : walls)
        clipper.AddPath(clipper_poly2::PolylineToPath(wall), ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctXor, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    std::vector<RingChain> chains;
    for (const ClipperLib::PolyNode* polygon : TopLevelPolygons(tree))
        ClearPolygon(*polygon, firstOffset, stepover, tolerance, chains);
    return chains;
}

// A joined chain's rings: each is closed, so a ring ends where it returns exactly
// to its first point, and the next ring starts at the following point.
inline std::vector<CPolyline2d> SplitRings(const CPolyline2d& chain)
{
    std::vector<CPolyline2d> rings;
    int start = 0;
    while (start < chain.Size()) {
        CPolyline2d ring;
        ring.Add(chain.At(start));
        int i = start + 1;
        for (; i < chain.Size(); ++i) {
            ring.Add(chain.At(i));
            if (chain.At(i).IsIdentical(chain.At(start)))
                break;
        }
        rings.push_back(ring);
        start = i + 1;
    }
    return rings;
}

// Lengths of the steps from the end of each ring to the start of the next.
inline std::vector<double> RingSteps(const CPolyline2d& chain)
{
    const std::vector<CPolyline2d> rings = SplitRings(chain);
    std::vector<double> steps;
    for (std::size_t i = 1; i < rings.size(); ++i)
        steps.push_back(rings[i - 1].Last().Distance(rings[i].First()));
    return steps;
}

// Distance from p to the nearest wall among the closed outlines.
inline double WallDistance(const std::vector<CPolyline2d>& walls, const Point2d& p)
{
    double d = 1e300;
    for (const CPolyline2d& w : walls)
        d = std::min(d, w.Distance(p));
    return d;
}

inline bool InsideEvenOdd(const std::vector<CPolyline2d>& walls, const Point2d& p)
{
    std::vector<region_oracle::Ring> rings;
    for (const CPolyline2d& w : walls)
        rings.push_back(ToRing(w));
    return region_oracle::InsideEvenOdd(rings, p.x, p.y);
}

// A random star-shaped outline around the origin with star-shaped holes well inside it.
inline std::vector<CPolyline2d> RandomStarRegion(std::mt19937& rng, int holeCount)
{
    std::vector<CPolyline2d> walls{FromRing(region_oracle::RandomStar(rng, 24, 0, 0, 35, 50))};
    for (int i = 0; i < holeCount; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / holeCount;
        CPolyline2d hole = FromRing(region_oracle::RandomStar(rng, 9, 18 * std::cos(t), 18 * std::sin(t), 2, 5));
        hole.Reverse();
        walls.push_back(hole);
    }
    return walls;
}

}  // namespace ring_checks
