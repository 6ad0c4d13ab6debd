#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "camlib/cl_contact.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_object.h"
#include "camlib/cl_planar.h"
#include "cl_test_support.h"

using bv::cl_cutter;
using bv::cl_line;
using bv::cl_obj_point;
using bv::cl_triangle;

namespace {

const double kSqrt2 = std::sqrt(2.0);
constexpr double kDeg = 0.017453292519943295;

cl_cutter Flat(double R) { return cl_cutter(R, R, 0, 4 * R, R, 0); }
cl_cutter Ball(double R) { return cl_cutter(R, R, R, 4 * R, R, 0); }
cl_cutter Bull(double R, double C) { return cl_cutter(R, R, C, 4 * R, R, 0); }
cl_cutter V90() { return cl_cutter(5, 0, 0, 5, 5, 0); }

// The plane z = -x, as one triangle that holds every contact point used.
const cl_triangle& Plane45()
{
    static const cl_triangle t(Point(-20, -20, 20), Point(20, -20, -20), Point(0, 30, 0));
    return t;
}

double Drop(const cl_cutter& c, const bv::cl_object& o, double x = 0, double y = 0)
{
    Point at(x, y, -1000);
    c.DropOnObject(at, o, nullptr);
    return at.z;
}

} // namespace

TEST(ClContact, FacetContactsMatchClosedForms)
{
    const struct {
        const char* name;
        cl_cutter cutter;
        double z;
    } cases[] = {
        {"ball", Ball(3), 3 * (kSqrt2 - 1)},
        {"flat rests on its rim", Flat(3), 3.0},
        {"bull-nose", Bull(3, 1), 1 + kSqrt2},
        {"offset is added", cl_cutter(3, 3, 1, 12, 3, 0.25), 1 + kSqrt2 + 0.25},
        {"90 degree V on a 45 degree plane", V90(), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point at(0, 0, -1000);
        Pointf n;
        EXPECT_TRUE(c.cutter.DropOnTriangle(at, Plane45(), &n));
        EXPECT_NEAR(at.z, c.z, 1e-6);
        EXPECT_NEAR(n.x, 1 / kSqrt2, 1e-6);
        EXPECT_NEAR(n.z, 1 / kSqrt2, 1e-6);
        // Already higher: nothing changes.
        Point above(0, 0, c.z + 0.01);
        EXPECT_FALSE(c.cutter.DropOnTriangle(above, Plane45(), nullptr));
        EXPECT_EQ(above.z, c.z + 0.01);
    }
}

TEST(ClContact, PointContactsMatchClosedForms)
{
    const cl_cutter shafted(3, 3, 0, 10, 5, 0);
    const struct {
        const char* name;
        cl_cutter cutter;
        Point p;
        bool touches;
        double z;
    } cases[] = {
        {"ball", Ball(3), Point(1, 0, 0), true, -(3 - std::sqrt(8.0))},
        {"flat", Flat(3), Point(1, 0, 0), true, 0.0},
        {"flat at its rim", Flat(3), Point(0, 3, 2), true, 2.0},
        {"bull-nose corner", Bull(3, 1), Point(2.5, 0, 0), true, -(1 - std::sqrt(0.75))},
        {"90 degree V", V90(), Point(2, 0, 7), true, 5.0},
        {"shaft bottom", shafted, Point(0, 4, 1), true, 1 - 10.0},
        {"beyond the shaft", shafted, Point(0, 5.01, 1), false, 0},
        {"beyond a flat", Flat(3), Point(3.01, 0, 0), false, 0},
        {"V at its rim", V90(), Point(5, 0, 0), true, -5.0},
        {"beyond a V", V90(), Point(5.01, 0, 0), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point at(0, 0, -1000);
        EXPECT_EQ(c.cutter.DropOnPoint(at, c.p), c.touches);
        if (c.touches)
            EXPECT_NEAR(at.z, c.z, 1e-12);
        else
            EXPECT_EQ(at.z, -1000);
    }
}

TEST(ClContact, HorizontalSegmentTouchesThroughItsNearestPoint)
{
    const cl_cutter ball = Ball(1);
    const cl_line across(Point(-2, 0.6, 0), Point(2, 0.6, 0), Point(0, 0, 1), 1e-6);
    Point at(0, 0, -1000);
    Pointf n;
    EXPECT_TRUE(ball.DropOnSegment(at, across, &n));
    EXPECT_NEAR(at.z, -0.2, 1e-6);
    EXPECT_TRUE(n.IsIdentical(Pointf(0, 0, 1)));

    // The nearest point of the line lies beyond the segment's ends.
    const cl_line aside(Point(0.5, 0.6, 0), Point(2, 0.6, 0), Point(0, 0, 1), 1e-6);
    Point at2(0, 0, -1000);
    EXPECT_FALSE(ball.DropOnSegment(at2, aside, nullptr));
    EXPECT_EQ(at2.z, -1000);
}

TEST(ClContact, SlopedSegmentLeavesItsEndHeightsToThePoints)
{
    // On the line z = x (y = 0) a flat of radius 1 rests with its rim at
    // x = 1, a ball of radius 1 touches at x = 1/sqrt(2).
    const struct {
        const char* name;
        cl_cutter cutter;
        double contactX, z;
    } cases[] = {
        {"flat rim", Flat(1), 1.0, 1.0},
        {"ball", Ball(1), 1 / kSqrt2, kSqrt2 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cl_line through(Point(-5, 0, -5), Point(5, 0, 5), Point(0, 0, 1), 1e-6);
        EXPECT_NEAR(Drop(c.cutter, through), c.z, 1e-6);
        // Segment ending just past the contact still carries it ...
        const double x = c.contactX + 1e-4;
        const cl_line pastEnd(Point(-5, 0, -5), Point(x, 0, x), Point(0, 0, 1), 1e-6);
        EXPECT_NEAR(Drop(c.cutter, pastEnd), c.z, 1e-6);
        // ... one ending short of it does not: its end point's primitive does.
        const double y = c.contactX - 1e-4;
        const cl_line shortEnd(Point(-5, 0, -5), Point(y, 0, y), Point(0, 0, 1), 1e-6);
        EXPECT_LT(Drop(c.cutter, shortEnd), c.z - 1e-5);
    }
    // Exactly at the end height of the flat's rim contact: the segment gives
    // nothing and the end point gives the contact.
    const cl_line toRim(Point(-5, 0, -5), Point(1, 0, 1), Point(0, 0, 1), 1e-6);
    Point at(0, 0, -1000);
    EXPECT_FALSE(Flat(1).DropOnSegment(at, toRim, nullptr));
    EXPECT_EQ(Drop(Flat(1), cl_obj_point(Point(1, 0, 1), Point(0, 0, 1))), 1.0);
}

TEST(ClContact, TaperedCutterAgainstSlopedSegments)
{
    // Rising 0.5 per unit along x, 1 beside the axis: the 45 degree cone of
    // the V-cutter touches it at -a sqrt(1 - k^2) below the line's nearest point.
    const cl_line shallow(Point(-4, 1, -2), Point(4, 1, 2), Point(0, 0, 1), 1e-6);
    EXPECT_NEAR(Drop(V90(), shallow), -std::sqrt(0.75), 1e-6);

    // Steeper than the cone: the rim at the top of the flutes touches where
    // the line crosses the circle of the top radius.
    const cl_line steep(Point(-6, 1, -12), Point(6, 1, 12), Point(0, 0, 1), 1e-6);
    EXPECT_NEAR(Drop(V90(), steep), 2 * std::sqrt(24.0) - 5, 1e-5);
    // With a wider shaft it is the shaft's rim.
    const cl_cutter shafted(5, 0, 0, 5, 6, 0);
    EXPECT_NEAR(Drop(shafted, steep), 2 * std::sqrt(35.0) - 5, 1e-5);
}

TEST(ClContact, FlatOnLevelFacetAndBesideIt)
{
    const cl_triangle level(Point(0, 0, 2), Point(10, 0, 2), Point(0, 10, 2));
    for (double offset : {0.0, 0.3}) {
        const cl_cutter flat(3, 3, 0, 12, 3, offset);
        Point at(2, 2, -1000);
        EXPECT_TRUE(flat.DropOnTriangle(at, level, nullptr));
        EXPECT_DOUBLE_EQ(at.z, 2 + offset);

        // Axis just outside the facet but within the tip radius of an edge:
        // the facet gives nothing, the edge the same height.
        Point beside(2, -1, -1000);
        EXPECT_FALSE(flat.DropOnTriangle(beside, level, nullptr));
        const cl_line edge(Point(0, 0, 2), Point(10, 0, 2), Point(0, 0, 1), 1e-6);
        EXPECT_TRUE(flat.DropOnSegment(beside, edge, nullptr));
        EXPECT_DOUBLE_EQ(beside.z, 2 + offset);
    }
}

TEST(ClContact, FlatRimTouchesAnEdgeExactlyItsRadiusAway)
{
    // A pass whose axis lies exactly the radius from a level or sloped edge
    // (a raster step and a mesh grid that share a factor): the rim rests on
    // the edge; the facets beyond it meet the rim only on their boundary.
    const struct {
        const char* name;
        cl_line edge;
        double z;
    } cases[] = {
        {"level", cl_line(Point(-2, 1.5, -1), Point(2, 1.5, -1), Point(0, 0, 1), 1e-6), -1.0},
        {"sloped", cl_line(Point(-2, 1.5, -3), Point(2, 1.5, 1), Point(0, 0, 1), 1e-6), -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point at(0, 0, -1000);
        EXPECT_TRUE(Flat(1.5).DropOnSegment(at, c.edge, nullptr));
        EXPECT_NEAR(at.z, c.z, 1e-9);
    }
}

TEST(ClContact, SharpCutterRestsItsTipOnFacets)
{
    const cl_triangle level(Point(-10, -10, 2), Point(10, -10, 2), Point(0, 10, 2));
    Point at(0, 0, -1000);
    EXPECT_TRUE(V90().DropOnTriangle(at, level, nullptr));
    EXPECT_DOUBLE_EQ(at.z, 2.0);

    // A 30 degree slope is shallower than the cone: the tip touches it.
    const double t30 = std::tan(30 * kDeg);
    const cl_triangle gentle(Point(-20, -20, 20 * t30), Point(20, -20, -20 * t30), Point(0, 30, 0));
    EXPECT_NEAR(Drop(V90(), gentle), 0.0, 1e-6);
    // A 60 degree slope is steeper: the rim at the top of the flutes touches it.
    const double t60 = std::tan(60 * kDeg);
    const cl_triangle steep(Point(-20, -20, 20 * t60), Point(20, -20, -20 * t60), Point(0, 30, 0));
    EXPECT_NEAR(Drop(V90(), steep), 5 * t60 - 5, 1e-5);
}

TEST(ClContact, DropOnObjectReportsTheKindThatRaised)
{
    const cl_cutter ball = Ball(1);
    const cl_obj_point point(Point(0.5, 0, 0), Point(0.6, 0, 0.8));
    const cl_line line(Point(-2, 0.6, 0), Point(2, 0.6, 0), Point(0, 0.6, 0.8), 1e-6);
    Point at(0, 0, -1000);
    Pointf n;
    EXPECT_EQ(ball.DropOnObject(at, point, &n), 1);
    EXPECT_TRUE(n.IsIdentical(Pointf(0.6f, 0, 0.8f)));
    EXPECT_EQ(ball.DropOnObject(at, line, &n), 0); // lower than the point's contact
    at.z = -1000;
    EXPECT_EQ(ball.DropOnObject(at, line, &n), 2);
    EXPECT_TRUE(n.IsIdentical(Pointf(0.6f, 0, 0.8f))); // merged: kept the more upward one
    EXPECT_EQ(ball.DropOnObject(at, Plane45(), &n), 3);
    EXPECT_NEAR(n.x, 1 / kSqrt2, 1e-6); // a facet overwrites
    // A tie raises again for the ball on a facet, not for a flat disc.
    EXPECT_EQ(ball.DropOnObject(at, Plane45(), &n), 3);
    const cl_cutter flat = Flat(1);
    Point flatAt(0, 0, -1000);
    EXPECT_EQ(flat.DropOnObject(flatAt, Plane45(), &n), 3);
    EXPECT_EQ(flat.DropOnObject(flatAt, Plane45(), &n), 0);
}

TEST(ClContact, VerticalAndDegeneratePrimitivesNeverRaise)
{
    const cl_cutter cutters[] = {Flat(2), Ball(2), Bull(2, 0.5), V90(), bv::MakeCutterFromValues(1, 0.5, 8, 10, 4, 0.1)};
    const cl_line vertical(Point(0.5, 0, -1), Point(0.5, 0, 5), Point(1, 0, 0), 1e-6);
    const cl_line nearlyVertical(Point(0.5, 0, -1), Point(0.5, 1e-5, 5), Point(1, 0, 0), 1e-9);
    const cl_triangle wall(Point(-5, 0.5, -1), Point(5, 0.5, -1), Point(0, 0.5, 5));
    const cl_triangle collinear(Point(-5, 0, -1), Point(0, 0, 2), Point(5, 0, 5));
    for (const cl_cutter& c : cutters) {
        Point at(0, 0, -1000);
        EXPECT_FALSE(c.DropOnSegment(at, vertical, nullptr));
        EXPECT_FALSE(c.DropOnSegment(at, nearlyVertical, nullptr));
        EXPECT_FALSE(c.DropOnTriangle(at, wall, nullptr));
        EXPECT_FALSE(c.DropOnTriangle(at, collinear, nullptr));
        EXPECT_FALSE(c.DropOnSegmentPoints(at, Point(1, 1, 1), Point(1, 1, 1), 1e-6));
        EXPECT_EQ(at.z, -1000);
    }
}

TEST(ClContact, TemporaryPrimitivesGiveTheSameContacts)
{
    const cl_cutter bull = Bull(3, 1);
    Point a(0, 0, -1000), b(0, 0, -1000);
    EXPECT_TRUE(bull.DropOnTrianglePoints(a, Point(-20, -20, 20), Point(20, -20, -20), Point(0, 30, 0)));
    EXPECT_TRUE(bull.DropOnTriangle(b, Plane45(), nullptr));
    EXPECT_EQ(a.z, b.z);

    const cl_line line(Point(-4, 1, -2), Point(4, 1, 2), Point(0, 0, 1), 1e-6);
    Point c(0, 0, -1000), d(0, 0, -1000);
    EXPECT_TRUE(bull.DropOnSegmentPoints(c, Point(-4, 1, -2), Point(4, 1, 2), 1e-6));
    EXPECT_TRUE(bull.DropOnSegment(d, line, nullptr));
    EXPECT_EQ(c.z, d.z);
}

namespace {

struct NamedCutter {
    const char* name;
    cl_cutter cutter;
};

std::vector<NamedCutter> AllKinds()
{
    return {
        {"flat", Flat(1.5)},
        {"ball", Ball(1.5)},
        {"bull-nose", Bull(1.5, 0.5)},
        {"bull-nose with offset and shaft", cl_cutter(1.7, 1.7, 0.7, 6, 2.5, 0.2)},
        {"V-cutter", V90()},
        {"tapered flat", bv::MakeCutterFromValues(0.5, 0, 4, 15, 3, 0)},
        {"tapered flat cut at its shaft", bv::MakeCutterFromValues(0.5, 0, 20, 15, 2, 0)},
        {"tapered ball", bv::MakeCutterFromValues(1, 1, 4, 12, 3, 0)},
        {"tapered bull-nose", bv::MakeCutterFromValues(1.2, 0.4, 4, 20, 3, 0)},
    };
}

} // namespace

TEST(ClContact, AgreesWithASampledReferenceOnRandomFacets)
{
    // Facet, edges and corners together against the cutter's profile sampled
    // over the facet: the kernel must never leave the cutter in the material
    // (a gouge) and never hold it above the first touch.
    std::mt19937 rng(116);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    std::uniform_real_distribution<double> height(-2.0, 2.0);
    for (const NamedCutter& k : AllKinds()) {
        SCOPED_TRACE(k.name);
        int touched = 0;
        for (int i = 0; i < 90; ++i) {
            // Slopes from level to near-vertical; every third facet large
            // enough for its edges to pass under the whole cutter.
            const double steepness = (i % 4) * 1.5;
            const double size = i % 3 == 0 ? 2.5 : 1.0;
            cltest::Tri tri;
            for (Point* p : {&tri.a, &tri.b, &tri.c})
                *p = Point(size * coord(rng), size * coord(rng), 0);
            const double gx = steepness * height(rng), gy = steepness * height(rng), z0 = height(rng);
            for (Point* p : {&tri.a, &tri.b, &tri.c})
                p->z = z0 + gx * p->x + gy * p->y + 0.1 * height(rng);
            const double x = coord(rng) * 0.7, y = coord(rng) * 0.7;

            const cltest::Primitives prims = cltest::MakePrimitives({tri});
            Point at(x, y, -1e6);
            cltest::BruteForceDrop(prims, k.cutter, at);
            const double reference = cltest::SampledContact(k.cutter, tri, x, y);
            if (std::isinf(reference)) {
                EXPECT_EQ(at.z, -1e6) << "case " << i;
                continue;
            }
            ++touched;
            EXPECT_NEAR(at.z, reference, 1e-5) << "case " << i;
        }
        EXPECT_GT(touched, 45);
    }
}

TEST(ClContact, BallOnAFacetedHemisphereFollowsTheSphere)
{
    // A ball of radius r on a sphere of radius Rs rests at
    // sqrt((Rs + r)^2 - x^2 - y^2) - r; the facets lie inside the sphere by
    // at most their sagitta.
    const double Rs = 10, r = 1.5;
    const auto tris = cltest::MakeHemisphere(Rs, 24, 96);
    const cltest::Primitives prims = cltest::MakePrimitives(tris);
    const double sagitta = Rs * (1 - std::cos(std::numbers::pi / 96));
    const cl_cutter ball = Ball(r);
    for (double x = -6; x <= 6; x += 1.5) {
        for (double y = -6; y <= 6; y += 2.0) {
            Point at(x, y, -1000);
            Pointf n;
            EXPECT_EQ(cltest::BruteForceDrop(prims, ball, at, &n) != 0, true);
            const double exact = std::sqrt((Rs + r) * (Rs + r) - x * x - y * y) - r;
            EXPECT_LE(at.z, exact + 1e-5);
            EXPECT_GE(at.z, exact - 3 * sagitta);
            EXPECT_GT(n.z, 0.5f);
        }
    }
}

namespace {

// Highest contact of a segment and its two end points, as a mesh gives them.
double DropOnSegmentAndEnds(const cl_cutter& cutter, const Point& a, const Point& b, double x, double y)
{
    const cl_line line(a, b, Point(0, 0, 1), 1e-9);
    Point at(x, y, -1e6);
    cutter.DropOnObject(at, line, nullptr);
    cutter.DropOnObject(at, cl_obj_point(a, Point(0, 0, 1)), nullptr);
    cutter.DropOnObject(at, cl_obj_point(b, Point(0, 0, 1)), nullptr);
    return at.z;
}

} // namespace

TEST(ClContact, SteepSegmentsAgreeWithTheReferenceAtEveryAngle)
{
    // A steep edge away from the origin, and axes beside it from well inside
    // the reach to a hair short of it, where a near-vertical line meets the
    // cutter at its widest and the contact moves along the whole edge.
    const Point start(31.0751476, 57.932003, 0.5);
    const double heading = 152 * kDeg, length = 20;
    const double dx = std::cos(heading), dy = std::sin(heading);
    const NamedCutter cutters[] = {{"ball", Ball(1.5)}, {"bull-nose", Bull(1.5, 0.5)}, {"flat", Flat(1.5)}};
    for (const NamedCutter& k : cutters) {
        const double R = k.cutter.GetRadius();
        for (double degrees : {85.0, 89.0, 89.5, 89.9, 89.99, 90.0}) {
            const double run = length * std::cos(degrees * kDeg);
            const Point end = start + Point(dx * run, dy * run, length * std::sin(degrees * kDeg));
            for (double shortOfReach : {0.5, 0.1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) {
                const double a = R * (1 - shortOfReach);
                for (double along : {-0.3, 0.0, 0.5, 1.0, 1.3}) {
                    SCOPED_TRACE(testing::Message() << k.name << " " << degrees << " deg, " << a << " beside, "
                                                    << along << " along");
                    const double x = start.x + dx * along * run - dy * a, y = start.y + dy * along * run + dx * a;
                    const double reference = cltest::SampledSegmentContact(k.cutter, start, end, x, y);
                    const double z = DropOnSegmentAndEnds(k.cutter, start, end, x, y);
                    if (std::isinf(reference))
                        EXPECT_EQ(z, -1e6);
                    else
                        EXPECT_NEAR(z, reference, 1e-5);
                }
            }
        }
    }

    // A case found on a model (axis given in float), against the closed form
    // of a ball on a line.
    EXPECT_NEAR(DropOnSegmentAndEnds(Ball(1.5), Point(31.0751476, 57.932003, 0), Point(31.031559, 57.9551811, 20),
                                     double(32.3847046f), double(57.2307053f)),
                4.36962508, 1e-6);
}

TEST(ClContact, ConeRimRestsOnARidgeVertexAtItsReach)
{
    // Two facets meeting in a steep ridge whose top vertex lies at the top
    // radius of the cone, or just inside it: the vertex carries the cutter
    // on its rim, and the edges below it touch nothing higher.
    for (double taper : {30.0, 45.0, 60.0}) {
        const cl_cutter cone = bv::MakeCutterFromValues(0, 0, 1000, taper, 3, 0);
        for (double inside : {0.0, 1e-6, 1e-3}) {
            for (double turn : {0.0, 90.0, 37.0}) {
                SCOPED_TRACE(testing::Message() << taper << " deg cone, " << inside << " inside, turned " << turn);
                const double c = std::cos(turn * kDeg), s = std::sin(turn * kDeg);
                auto at = [&](double x, double y, double z) { return Point(c * x - s * y, s * x + c * y, z); };
                const double r = 3 - inside;
                const std::vector<cltest::Tri> ridge = {{at(0, r, 5), at(0, r - 1, 0), at(-1, r - 0.5, 0)},
                                                        {at(0, r, 5), at(1, r - 0.5, 0), at(0, r - 1, 0)}};
                const cltest::Primitives prims = cltest::MakePrimitives(ridge);
                Point tip(0, 0, -1e6);
                cltest::BruteForceDrop(prims, cone, tip);
                double reference = -1e6;
                for (const cltest::Tri& t : ridge)
                    reference = std::max(reference, cltest::SampledContact(cone, t, 0, 0));
                EXPECT_NEAR(tip.z, reference, 1e-5);
                if (inside == 0.0 && turn == 0.0)
                    EXPECT_NEAR(tip.z, 5 - cone.GetFluteLength(), 1e-12);
            }
        }
    }
}

TEST(ClContact, ManyThreadsQueryingTheSamePrimitivesAgree)
{
    const auto tris = cltest::MakeHeightField(-5, -5, 0.8, 12, [](double x, double y) {
        return std::sin(x) * std::cos(0.7 * y) + 0.1 * x;
    });
    const cltest::Primitives prims = cltest::MakePrimitives(tris);
    const std::vector<NamedCutter> kinds = AllKinds();
    std::vector<Point> queries;
    for (double x = -4; x <= 4; x += 0.61)
        for (double y = -4; y <= 4; y += 0.83)
            queries.emplace_back(x, y, -1000);

    auto run = [&](size_t first, size_t step, std::vector<double>& out) {
        for (size_t i = first; i < queries.size() * kinds.size(); i += step) {
            Point at = queries[i % queries.size()];
            Pointf n;
            cltest::BruteForceDrop(prims, kinds[i / queries.size()].cutter, at, &n);
            out[i] = at.z;
        }
    };
    std::vector<double> serial(queries.size() * kinds.size());
    run(0, 1, serial);

    std::vector<double> parallel(serial.size());
    std::vector<std::thread> threads;
    const size_t count = 8;
    for (size_t t = 0; t < count; ++t)
        threads.emplace_back(run, t, count, std::ref(parallel));
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(parallel, serial);
}

TEST(ClContact, BallSegmentRoutineReportsMisuseAndGivesNoContact)
{
    // Only balls may use it; a flat end mill fails all three of its checks.
    cltest::CheckRecorder checks;
    const cl_line line(Point(-4, 0.5, -2), Point(4, 0.5, 2), Point(0, 0, 1), 1e-6);
    bv::AxisApproach approach;
    ASSERT_TRUE(bv::ClosestApproachToAxis(Point(line.GetP0()), Point(line.GetP1()), approach));
    Point at(0, 0, -1000);
    EXPECT_FALSE(Flat(1).DropBallOnSegment(at, line, approach, nullptr));
    EXPECT_EQ(at.z, -1000);
    EXPECT_EQ(checks.Get(), (std::vector<std::string>{"DOUBLE_EQ(flatRadius_ ,0)", "cornerRadius_ > 0", "inner > 0"}));

    // A ball passes them silently.
    const cltest::CheckRecorder quiet;
    EXPECT_TRUE(Ball(1).DropBallOnSegment(at, line, approach, nullptr));
    EXPECT_TRUE(quiet.Get().empty());
}

namespace {

// A bull-nose cutter's sloped-segment contact as a plain search: every piece
// of the profile tried, the torus always searched in full. The kernel may
// leave the search out where it cannot raise the tip; its answers must stay
// the same in every bit.
bool FullSearchOnSlopedSegment(const cl_cutter& cutter, Point& location, const cl_line& s, Pointf* normal)
{
    const double O = cutter.GetOffset(), F = cutter.GetFlatRadius(), C = cutter.GetCornerRadius();
    if (location.z > static_cast<double>(s.GetP1().z) + O)
        return false;
    const auto fromAxis = [&](const Pointf& p) {
        return Point(static_cast<double>(p.x) - location.x, static_cast<double>(p.y) - location.y, p.z);
    };
    bv::AxisApproach approach;
    if (!bv::ClosestApproachToAxis(fromAxis(s.GetP0()), fromAxis(s.GetP1()), approach))
        return false;
    const double a = approach.a;
    if (a >= cutter.GetShaftRadius())
        return false;
    const double z0 = approach.q.z, k = s.GetSlope(), zLow = s.GetP0().z, zHigh = s.GetP1().z, a2 = a * a;
    bool raised = false;
    const auto raise = [&](double contact, double tip) {
        if (contact > zLow && contact < zHigh && tip > location.z) {
            location.z = tip;
            raised = true;
            bv::MergeContactNormal(*normal, s.GetNormal());
        }
    };
    if (F > 0.0 && a < F) {
        const double v = z0 + k * std::sqrt(F * F - a2);
        raise(v, v + O);
    }
    const double T = cutter.GetTangentRadius();
    if (a < T) {
        if (location.z < zHigh - cutter.GetTangentHeight() + O) {
            const double v = z0 + k * std::sqrt(T * T - a2);
            raise(v, v - cutter.GetTangentHeight() + O);
        }
        if (double hi = std::sqrt((F + C) * (F + C) - a2); location.z < std::min(z0 + k * hi, zHigh) + O) {
            double lo = a < F ? std::sqrt(F * F - a2) : 0.0;
            double m = 0.5 * (lo + hi);
            for (int step = 0; step < 32; ++step) {
                const double rho = std::sqrt(m * m + a2);
                const double g = std::fabs(m * (F - rho)) / std::sqrt(C * C * rho * rho - rho * rho * (rho - F) * (rho - F));
                if (std::fabs(g - k) < 1e-8)
                    break;
                if (g < k)
                    lo = m;
                else if (g > k)
                    hi = m;
                m = 0.5 * (lo + hi);
            }
            const double v = z0 + m * k;
            const double rho2 = m * m + a2;
            const double rho = std::sqrt(rho2);
            raise(v, v + O + std::sqrt(std::max(0.0, 2.0 * F * rho - (rho2 + F * F - C * C))) - C);
        }
    }
    return raised;
}

} // namespace

TEST(ClContact, BullNoseSegmentContactsEqualAFullSearchInEveryBit)
{
    const struct {
        const char* name;
        cl_cutter cutter;
    } cutters[] = {{"bull-nose", Bull(2, 0.5)},
                   {"flat grown by stock to leave", cl_cutter(3.475, 3.475, 0.3, 25.4, 3.475, 0.3)},
                   {"thin corner", Bull(1, 0.02)}};
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int raisedCount = 0, cases = 0;
    for (const auto& c : cutters) {
        SCOPED_TRACE(c.name);
        const double reach = c.cutter.GetTangentRadius();
        for (int n = 0; n < 20000; ++n) {
            // Short and long segments about the axis, shallow to steep.
            const double angle = 2 * std::numbers::pi * unit(rng), r = reach * 1.1 * unit(rng);
            const Point mid(r * std::cos(angle), r * std::sin(angle), 4 * unit(rng) - 2);
            const double length = n % 4 == 0 ? 3.0 * unit(rng) : 0.3 * unit(rng) + 0.01;
            const double heading = 2 * std::numbers::pi * unit(rng), lean = std::atan(4 * unit(rng) * unit(rng));
            const Point d(std::cos(heading) * std::cos(lean), std::sin(heading) * std::cos(lean), std::sin(lean));
            const cl_line segment(mid - d * (length / 2), mid + d * (length / 2), Point(0, 0, 1), 1e-6);
            if (segment.IsHorizontal() || segment.IsVertical())
                continue;
            Point reference(0.0, 0.0, -1000.0);
            Pointf referenceNormal(0, 0, 0);
            const bool referenceRaised = FullSearchOnSlopedSegment(c.cutter, reference, segment, &referenceNormal);
            raisedCount += referenceRaised;
            // From far below, and from just below, at and above the contact.
            for (const double start : {-1000.0, reference.z - 1e-3, reference.z - 2e-6, reference.z - 1e-9,
                                       reference.z, reference.z + 1e-9}) {
                Point want(0.0, 0.0, start), got(0.0, 0.0, start);
                Pointf wantNormal(0, 0, 0), gotNormal(0, 0, 0);
                const bool wantRaised = FullSearchOnSlopedSegment(c.cutter, want, segment, &wantNormal);
                const bool gotRaised = c.cutter.DropOnSegment(got, segment, &gotNormal);
                ++cases;
                ASSERT_EQ(gotRaised, wantRaised) << "segment " << n << " from " << start;
                ASSERT_EQ(got.z, want.z) << "segment " << n << " from " << start;
                ASSERT_EQ(gotNormal.z, wantNormal.z);
            }
        }
    }
    // The cases reach contacts, not only misses.
    EXPECT_GT(raisedCount, 3000);
    EXPECT_GT(cases, 300000);
}
