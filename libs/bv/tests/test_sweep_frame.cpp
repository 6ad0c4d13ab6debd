// The sweep's cost is counted as the tessellator pays it, and the frame chosen
// runs the sweep line along the edges that would otherwise stack up across it.
#include "../src/SweepFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using bv::extrusion_detail::CapEdge;
using bv::extrusion_detail::SweepFrame;

// Every point against every edge: the edges the line through the point
// meets, between their ends or at one.
std::uint64_t CostOneByOne(const std::vector<CapEdge>& edges, const SweepFrame& frame)
{
    std::uint64_t cost = 0;
    for (const CapEdge& at : edges) {
        ++cost;
        const double u = frame.Across(at.ax, at.ay);
        for (const CapEdge& e : edges) {
            const double a = frame.Across(e.ax, e.ay), b = frame.Across(e.bx, e.by);
            cost += std::min(a, b) <= u && u <= std::max(a, b) ? 1 : 0;
        }
    }
    return cost;
}

// Closed rings of random points, some on a coarse grid so that points share
// a coordinate with others and edges run along the frame.
std::vector<CapEdge> RandomRings(std::mt19937& random, bool onGrid)
{
    std::uniform_real_distribution<double> place(-20, 20);
    std::uniform_int_distribution<int> grid(-5, 5), corners(3, 12);
    std::vector<CapEdge> edges;
    for (int r = 0; r < 6; ++r) {
        std::vector<std::pair<double, double>> ring;
        for (int c = corners(random); c > 0; --c)
            ring.emplace_back(onGrid ? grid(random) : place(random), onGrid ? grid(random) : place(random));
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const auto& [ax, ay] = ring[i];
            const auto& [bx, by] = ring[(i + 1) % ring.size()];
            if (ax != bx || ay != by)
                edges.push_back({ax, ay, bx, by, -1});
        }
    }
    return edges;
}

TEST(SweepFrame, CostCountsTheEdgesTheLineCrossesAtEveryPoint)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    for (int k = 0; k < 40; ++k) {
        const bool onGrid = k % 2 == 0;
        const std::vector<CapEdge> edges = RandomRings(random, onGrid);
        const double a = angle(random);
        for (const SweepFrame frame : {SweepFrame{}, SweepFrame{1, 0}, SweepFrame{std::cos(a), std::sin(a)}}) {
            SCOPED_TRACE(::testing::Message() << "rings " << k << (onGrid ? " on the grid" : "") << ", frame "
                                              << frame.dx << ", " << frame.dy);
            const std::uint64_t cost = CostOneByOne(edges, frame);
            EXPECT_EQ(bv::extrusion_detail::SweepCost(edges, frame), cost);
            const std::uint64_t atMost = bv::extrusion_detail::SweepCostAtMost(edges, frame);
            EXPECT_GE(atMost, cost);
            EXPECT_LE(atMost, edges.size() * (edges.size() + 1));
        }
    }
}

// Thin teeth leaning by any angle: the dominant direction is theirs, however
// many run across the drawing's axes, and turned there the sweep costs a few
// steps a point.
TEST(SweepFrame, TeethLeaningAnyWayAreSweptAlongTheirLength)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> angle(0, M_PI);
    for (int k = 0; k < 12; ++k) {
        const double a = angle(random), c = std::cos(a), s = std::sin(a);
        // 2,000 teeth 0.05 wide and 200 long, 0.1 apart, standing on one base.
        std::vector<CapEdge> edges;
        const auto at = [&](double u, double v) { return std::pair{u * c - v * s + 1000, u * s + v * c - 500}; };
        const auto add = [&](std::pair<double, double> p, std::pair<double, double> q) {
            edges.push_back({p.first, p.second, q.first, q.second, -1});
        };
        constexpr int kTeeth = 2000;
        add(at(0, 0), at(0, -1));
        add(at(0, -1), at(-0.1 * kTeeth, -1));
        add(at(-0.1 * kTeeth, -1), at(-0.1 * kTeeth, 0));
        for (int i = kTeeth - 1; i >= 0; --i) {
            add(at(-0.1 * (i + 1), 0), at(-0.1 * i - 0.05, 200));
            add(at(-0.1 * i - 0.05, 200), at(-0.1 * i, 0));
        }
        SCOPED_TRACE(a);
        const SweepFrame frame = bv::extrusion_detail::DominantFrame(edges);
        EXPECT_NEAR(std::fabs(frame.dx * s - frame.dy * c), 1.0, 1e-3);
        const std::uint64_t along = bv::extrusion_detail::SweepCost(edges, frame);
        EXPECT_LE(along, 4 * edges.size());
        // Where the drawing's frame costs a good share of the bound, the one
        // chosen costs little more than along the teeth.
        const std::uint64_t bound = 32 * edges.size();
        const auto chosen = bv::extrusion_detail::ChooseSweep(edges, bound);
        EXPECT_LE(chosen.cost, std::max<std::uint64_t>(bound / 4, 4 * along));
        EXPECT_LE(chosen.cost, bv::extrusion_detail::SweepCost(edges, SweepFrame{}));
    }
}

}  // namespace
