// Rays about one hub, and spikes leaning far across that touch at their feet:
// made into a part's caps within the faces the drawing whole needs and the
// sweep's bound, never refused where a cut divides them; and the contacts
// of leaning edges found all the same when they are looked for along them.

#include "bv/ExtrudePolygons.h"
#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "layout_drawings.h"
#include "../src/SweepFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Named, so that these helpers meet no other file's in a unity batch.
namespace extrusion_rays_and_feet {

using Ring = std::vector<std::pair<double, double>>;

// `rays` pointed rays `length` long round a hub of radius `r`, each `base`
// of its pitch wide at the hub, turned by `turn` degrees.
Ring Sunburst(int rays, double r, double length, double base, double turn)
{
    Ring ring;
    const double pitch = 2 * M_PI / rays, t = turn * M_PI / 180;
    const auto at = [&](double radius, double a) {
        ring.emplace_back(radius * std::cos(a + t), radius * std::sin(a + t));
    };
    for (int i = 0; i < rays; ++i) {
        const double a = pitch * i;
        at(r, a);
        at(r + length, a + base * pitch / 2);
        if (base < 1)
            at(r, a + base * pitch);
    }
    return ring;
}

// `spikes` spikes `height` tall across `across`, each apex `lean` to the side
// of its foot, the closing side running through every foot: under the odd
// rule triangles touching at their corners. Turned by `turn` degrees.
Ring SpikesOnTheirFeet(int spikes, double across, double height, double lean, double turn)
{
    const double p = across / spikes, c = std::cos(turn * M_PI / 180), s = std::sin(turn * M_PI / 180);
    Ring ring;
    const auto add = [&](double x, double y) { ring.emplace_back(c * x - s * y, s * x + c * y); };
    add(0, 0);
    add(across, 0);
    for (int i = spikes - 1; i >= 0; --i) {
        add(i * p + p / 2 + lean, height);
        if (i > 0)
            add(i * p, 0);
    }
    return ring;
}

double ShoelaceArea(const Ring& ring)
{
    double twice = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [ax, ay] = ring[i];
        const auto& [bx, by] = ring[(i + 1) % ring.size()];
        twice += ax * by - bx * ay;
    }
    return std::fabs(twice) / 2;
}

double TopArea(const std::vector<CFace2>& faces)
{
    double area = 0;
    for (const CFace2& f : faces)
        if (f.normal.z > 0.5f)
            area += ((double(f.v[1].x) - f.v[0].x) * (double(f.v[2].y) - f.v[0].y) -
                     (double(f.v[1].y) - f.v[0].y) * (double(f.v[2].x) - f.v[0].x)) / 2;
    return area;
}

// The length of the sum of every face's area times its normal: nothing for a
// closed solid.
double OpenArea(const std::vector<CFace2>& faces)
{
    double sum[3] = {0, 0, 0};
    for (const CFace2& f : faces) {
        const Pointf a = f.v[1] - f.v[0], b = f.v[2] - f.v[0];
        sum[0] += (double(a.y) * b.z - double(a.z) * b.y) / 2;
        sum[1] += (double(a.z) * b.x - double(a.x) * b.z) / 2;
        sum[2] += (double(a.x) * b.y - double(a.y) * b.x) / 2;
    }
    return std::hypot(sum[0], sum[1], sum[2]);
}

struct Made {
    std::vector<CFace2> faces;
    ExtrusionLoad load;
    std::string refusal;
};

Made MakeCaps(const Ring& ring)
{
    Made made;
    try {
        made.faces = BuildExtrusionFaces({fixtures::ClosedOutline(ring)}, 1.0f, 0.0f, &made.load);
    } catch (const bv::Exception& e) {
        made.refusal = e.what();
    }
    return made;
}

// Rays about a hub of any size from 5 mm, as wide as their pitch at the hub
// or a part of it, drawn square or turned: the points crowd every gap near
// the middle, and the cuts that pass them meet the rays' tips or the notches
// between them. The caps are made, cover the ring's area, close the solid,
// and no call sweeps past its bound. They hold hardly more faces than the
// ring whole needs (two a point on the caps, two on the walls): cuts through
// the hub, along the rays, add a few points, where cuts across the rays add
// two for every ray they cross (half as many again, or twice, as the whole).
TEST(ExtrusionRaysAndFeet, SunburstsAreMadeWithinTheFacesTheyNeedWhole)
{
    const struct {
        int rays;
        double hub, length, base, turn;
    } cases[] = {
        {4000, 20, 30, 0.5, 0},      {4000, 20, 30, 0.5, 21},   {4000, 20, 30, 1, 33},
        {3000, 20, 30, 1, 0},        {3000, 20, 30, 0.5, 0},    {3000, 5, 30, 1, 40},
        {3000, 10, 30, 0.5, 0},      {4000, 11.339, 34.36, 0.641, -157.73},
        {4000, 8.195, 40.42, 0.601, -67.05}, {4000, 14.732, 27.5, 0.818, 131.03},
        {4000, 60, 20, 1, 10},       {4000, 113.611, 59.2, 0.466, 0},   {4000, 10, 30, 0.3, 0},
        {4000, 9.835, 14.04, 0.293, 14.65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rays << " rays on a hub of " << c.hub << ", " << c.base
                                          << " of the pitch wide, turned " << c.turn);
        const Ring ring = Sunburst(c.rays, c.hub, c.length, c.base, c.turn);
        const Made made = MakeCaps(ring);
        ASSERT_EQ(made.refusal, "");
        const std::size_t whole = 4 * ring.size() + 4;
        EXPECT_LE(made.faces.size(), whole + whole / 4);
        EXPECT_LE(made.load.mostSweepCost, bv::extrusion_detail::kMostSweepCost);
        const double area = ShoelaceArea(ring);
        EXPECT_NEAR(TopArea(made.faces), area, area * 1e-5);
        EXPECT_LT(OpenArea(made.faces), area * 1e-6);
    }
}

// Spikes leaning 45 degrees and less, touching at their feet on the side
// that closes them, turned any way: made whole, their area kept, the solid
// closed, the faces no more than the ring whole needs twice over.
TEST(ExtrusionRaysAndFeet, SpikesTouchingAtTheirFeetAreMade)
{
    const struct {
        int spikes;
        double across, height, lean, turn;
    } cases[] = {
        {12000, 100, 20, 20, 0}, {6000, 100, 20, 20, 117.3}, {3000, 100, 20, 20, -38.4}, {2000, 60, 30, 8, 71.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.spikes << " spikes leaning " << c.lean << " turned " << c.turn);
        const Ring ring = SpikesOnTheirFeet(c.spikes, c.across, c.height, c.lean, c.turn);
        const Made made = MakeCaps(ring);
        ASSERT_EQ(made.refusal, "");
        EXPECT_GT(made.load.contacts, 0u);
        EXPECT_LE(made.faces.size(), 2 * (4 * ring.size() + 4));
        const double area = ShoelaceArea(ring);
        EXPECT_NEAR(TopArea(made.faces), area, area * 1e-4);
        EXPECT_LT(OpenArea(made.faces), area * 1e-5);
    }
}

// Every pair of edges, one by one: those that cross away from their ends,
// and those of which one ends on the other (within a hair), neighbours in
// the ring left out.
std::pair<std::size_t, std::size_t> CrossingsAndContactsOfAllPairs(const std::vector<Ring>& rings)
{
    struct Edge {
        double ax, ay, bx, by;
        std::size_t ring, index, size;
    };
    std::vector<Edge> edges;
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < rings[r].size(); ++i) {
            const auto& [ax, ay] = rings[r][i];
            const auto& [bx, by] = rings[r][(i + 1) % rings[r].size()];
            edges.push_back({ax, ay, bx, by, r, i, rings[r].size()});
        }
    const auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const auto onEdge = [](const Edge& e, double px, double py) {
        const double dx = e.bx - e.ax, dy = e.by - e.ay, len2 = dx * dx + dy * dy;
        const double t = ((px - e.ax) * dx + (py - e.ay) * dy) / len2;
        if (t < -1e-12 || t > 1 + 1e-12)
            return false;
        return std::hypot(e.ax + t * dx - px, e.ay + t * dy - py) < 1e-7;
    };
    std::size_t crossings = 0, contacts = 0;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            if (e.ring == f.ring && ((e.index + 1) % e.size == f.index || (f.index + 1) % f.size == e.index))
                continue;
            if (onEdge(e, f.ax, f.ay) || onEdge(e, f.bx, f.by) || onEdge(f, e.ax, e.ay) || onEdge(f, e.bx, e.by)) {
                ++contacts;
                continue;
            }
            const double d1 = side(e.ax, e.ay, e.bx, e.by, f.ax, f.ay), d2 = side(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
            const double d3 = side(f.ax, f.ay, f.bx, f.by, e.ax, e.ay), d4 = side(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
                ++crossings;
        }
    return {crossings, contacts};
}

// The contacts and crossings of spikes leaning far across, every one of
// them, are counted as every pair looked at one by one counts them, whichever
// way the drawing is turned: a bar across the spikes crosses some of them,
// and their feet touch the side that closes them.
TEST(ExtrusionRaysAndFeet, LeaningEdgesMeetAsEveryPairSays)
{
    for (const double turn : {0.0, 45.0, 90.0, 163.7, -71.2}) {
        SCOPED_TRACE(turn);
        std::vector<Ring> rings{SpikesOnTheirFeet(700, 35, 20, 20, turn)};
        const double c = std::cos(turn * M_PI / 180), s = std::sin(turn * M_PI / 180);
        Ring bar;
        for (const auto& [x, y] : {std::pair{10.013, 7.0}, std::pair{13.017, 7.0}, std::pair{13.017, 7.5},
                                   std::pair{10.013, 7.5}})
            bar.emplace_back(c * x - s * y, s * x + c * y);
        rings.push_back(bar);
        std::vector<std::vector<Point>> points;
        for (const Ring& ring : rings) {
            std::vector<Point>& p = points.emplace_back();
            for (const auto& [x, y] : ring)
                p.emplace_back(x, y, 0);
        }
        const ExtrusionLoad load = MeasureExtrusion(points);
        const auto [crossings, contacts] = CrossingsAndContactsOfAllPairs(rings);
        EXPECT_GT(crossings, 100u);
        EXPECT_GT(contacts, 1000u);
        EXPECT_EQ(load.crossings, crossings);
        EXPECT_EQ(load.contacts, contacts);
    }
}

}  // namespace extrusion_rays_and_feet
