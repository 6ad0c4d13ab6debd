// A polyline filed once and measured against many, each of its segments and
// each measured point allowing its own distance: whether every point lies
// within a threshold beyond the allowances is what measuring every segment
// says, for wiggly and straight polylines, near and far out, long segments
// among short ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "bv/Polyline.h"
#include "bv/PolylineReach.h"

namespace {

CPolyline Wiggle(std::mt19937_64& random, double x0, double y0, int points, double step)
{
    std::uniform_real_distribution<double> turn(-1.2, 1.2), length(0.2, 1.0);
    CPolyline p;
    double x = x0, y = y0, heading = 0;
    for (int i = 0; i < points; ++i) {
        p.Add(x, y, 0);
        heading += turn(random);
        // Now and then a segment far longer than the rest.
        const double l = step * length(random) * (std::bernoulli_distribution(0.05)(random) ? 40 : 1);
        x += l * std::cos(heading), y += l * std::sin(heading);
    }
    return p;
}

TEST(PolylineReach, PointsWithinTheirAllowancesAreToldAsByEverySegment)
{
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 300; ++round) {
        const double far = std::bernoulli_distribution(0.3)(random) ? 1e6 : 0.0;
        const double step = std::exp(std::uniform_real_distribution<double>(std::log(1e-3), std::log(10.0))(random));
        const CPolyline to = Wiggle(random, far, -far, 2 + static_cast<int>(unit(random) * 200), step);
        std::vector<double> allowance(static_cast<std::size_t>(to.Size()));
        const double limit = step * (0.05 + unit(random));
        // Allowances and threshold within the limit, as the filing asks.
        const double threshold = limit * unit(random) / 3;
        for (double& a : allowance)
            a = std::bernoulli_distribution(0.5)(random) ? 0.0 : limit * unit(random) / 3;
        // Points along `to`, pushed off it by up to the limit.
        CPolyline from;
        std::vector<double> own;
        for (int i = 0; i < 1 + static_cast<int>(unit(random) * 50); ++i) {
            const Point& a = to.At(static_cast<int>(unit(random) * (to.Size() - 1)));
            const double angle = unit(random) * 6.283185307179586, off = limit * unit(random) * 1.2;
            from.Add(a.x + off * std::cos(angle), a.y + off * std::sin(angle), 0);
            own.push_back(std::bernoulli_distribution(0.5)(random) ? 0.0 : limit * unit(random) / 3);
        }
        double everySegment = 0;
        for (std::size_t j = 0; j < from.points.size(); ++j) {
            double least = HUGE_VAL;
            for (std::size_t i = 0; i + 1 < to.points.size(); ++i)
                least = std::min(least, PointSegmentDistanceXY(to.points[i], to.points[i + 1], from.points[j]) -
                                            allowance[i] - own[j]);
            everySegment = std::max(everySegment, least);
        }
        const CPolylineReach filed(to, limit);
        const double beyond = filed.MaxDistanceXYBeyondFrom(
            from, [&](std::size_t i) { return allowance[i]; }, [&](std::size_t j) { return own[j]; });
        SCOPED_TRACE(round);
        EXPECT_EQ(beyond < threshold, everySegment < threshold) << beyond << " " << everySegment;
        // No nearer than every segment says, or the limit where a point has nothing within it.
        EXPECT_GE(beyond, std::min(everySegment, limit) - 1e-12 * (far + step));
    }
}

}  // namespace
