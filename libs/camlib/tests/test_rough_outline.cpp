#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bv/Polyline.h"
#include "camlib/RoughOutline.h"
#include "camlib/cl_cutter.h"
#include "mesh_test_support.h"

namespace {

// The piece from a to b as clearing it alone gives it: the outline a, b, a
// is cleared there and back, and the way there ends on b.
std::vector<Point> ClearedAlone(const Point& a, const Point& b, const OutlineProbes& probes)
{
    CPolyline there;
    there.Add(a);
    there.Add(b);
    there.Add(a);
    ClearOutline(there, probes);
    std::vector<Point> piece;
    for (int i = 1; i < there.Size(); ++i) {
        piece.push_back(there.At(i));
        if (there.At(i).IsIdentical(b))
            break;
    }
    return piece;
}

// The pieces of a long outline are cleared on the workers in runs and
// joined; the outline must be the one that clearing each piece in turn
// gives. Hills stand across part of a ring only, so some pieces take many
// probes and points and most none; the ring does not repeat its first
// point, so the piece back to it is cleared too.
TEST(RoughOutline, ClearingInRunsOnTheWorkersMatchesEachPieceInTurn)
{
    const auto hills = [](double x, double y) {
        double z = 0.0;
        for (double angle : {0.3, 0.4, 2.0, 4.5}) {
            const double dx = x - 20.0 * std::cos(angle), dy = y - 20.0 * std::sin(angle);
            z += 5.0 * std::exp(-(dx * dx + dy * dy) / 4.0);
        }
        return z;
    };
    const auto model = cltest::MakeGrid(cltest::MakeHeightField(-30.0, -30.0, 0.5, 120, hills), 2.0);
    const bv::cl_cutter ball(1, 1, 1, 4, 1, 0);
    OutlineProbes probes;
    probes.target = model.get();
    probes.cutter = &ball;
    probes.startZ = -1.0;
    probes.z = 1.0;
    probes.step = 0.2;
    probes.exact = 1e-3;
    probes.reach = 4.0;

    CPolyline ring;
    constexpr int kPoints = 400;
    for (int i = 0; i < kPoints; ++i) {
        const double angle = 2.0 * M_PI * i / kPoints;
        ring.Add(Point(20.0 * std::cos(angle), 20.0 * std::sin(angle), 1.0));
    }
    std::vector<Point> expected{ring.At(0)};
    for (int i = 0; i < kPoints; ++i) {
        const std::vector<Point> piece = ClearedAlone(ring.At(i), ring.At((i + 1) % kPoints), probes);
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    expected.pop_back();

    CPolyline cleared = ring;
    const int added = ClearOutline(cleared, probes);
    ASSERT_GT(added, 10);
    EXPECT_EQ(cleared.Size(), kPoints + added);
    ASSERT_EQ(static_cast<std::size_t>(cleared.Size()), expected.size());
    for (int i = 0; i < cleared.Size(); ++i)
        ASSERT_TRUE(cleared.At(i).IsIdentical(expected[static_cast<std::size_t>(i)])) << i;
}

} // namespace
