// Ramp and helix entries: where the ramp runs, how fast it descends, and what is
// left of the path to cut after it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bv/Polyline2d.h"
#include "camlib/RampEntry.h"
#include "region_shapes.h"

namespace {

constexpr double kSlopePi = 3.14159;

double Slope(double degrees) { return std::tan(degrees * kSlopePi / 180.0); }

CPolyline Line(double x0, double x1, double z = 0.0)
{
    CPolyline p;
    p.AddPoint(x0, 0, z).AddPoint(x1, 0, z);
    return p;
}

// The closed square (0,0) (10,0) (10,10) (0,10) (0,0) at height z: perimeter 40.
CPolyline Square(double z = 0.0)
{
    CPolyline p = RectOutline(0, 0, 10, 10);
    p.SetZ(z);
    return p;
}

std::vector<double> Xs(const CPolyline& p)
{
    std::vector<double> xs;
    for (const Point& q : p.points)
        xs.push_back(std::round(q.x * 1e6) / 1e6);
    return xs;
}

// Along the ramp read forward the height falls by the slope per unit of XY travel.
void ExpectDescent(const CPolyline& ramp, double top, double target, double slope)
{
    ASSERT_GE(ramp.Size(), 2);
    EXPECT_NEAR(ramp.First().z, top, 1e-9);
    EXPECT_NEAR(ramp.Last().z, target, 1e-9);
    for (int i = 1; i < ramp.Size(); ++i) {
        const double drop = ramp.At(i - 1).z - ramp.At(i).z;
        EXPECT_NEAR(drop, slope * ramp.At(i - 1).DistanceXY(ramp.At(i)), 1e-9) << i;
    }
}

// How often the XY direction turns right back, doubled points skipped.
int Reversals(const CPolyline& p)
{
    std::vector<Point> xy;
    for (const Point& q : p.points)
        if (xy.empty() || xy.back().DistanceXY(q) > 1e-9)
            xy.push_back(q);
    int count = 0;
    for (std::size_t i = 1; i + 1 < xy.size(); ++i) {
        const Point a = xy[i] - xy[i - 1];
        const Point b = xy[i + 1] - xy[i];
        if (a.x * b.x + a.y * b.y < 0 && std::fabs(a.x * b.y - a.y * b.x) < 1e-9)
            ++count;
    }
    return count;
}

// Distance along the path's XY outline of the point nearest to p.
double AlongPath(const CPolyline& path, const Point& p)
{
    const CPolyline2d flat(path);
    Point2d closest;
    double distance = 0.0;
    const double f = flat.ClosestPointParam(Point2d(p.x, p.y), closest, distance);
    EXPECT_LT(distance, 1e-9);
    return f * flat.Length();
}

}  // namespace

TEST(RampEntry, PathsWithoutRoomForARampAreRejectedOrPlunged)
{
    CPolyline onePoint;
    onePoint.AddPoint(1, 2, 3);
    for (const CPolyline& path : {CPolyline(), onePoint}) {
        RampEntry entry(path);
        entry.ramp = Line(0, 1);
        entry.rest = Line(0, 1);
        EXPECT_FALSE(entry.Compute(0, -2));
        EXPECT_EQ(entry.ramp.Size(), 0);
        EXPECT_EQ(entry.rest.Size(), 0);
    }

    // No ramp, the rest raised to the target: the caller plunges.
    CPolyline vertical;
    vertical.AddPoint(5, 5, 0).AddPoint(5, 5, -10);
    CPolyline tiny = Line(0, 1e-7, -10);
    struct Case {
        CPolyline path;
        double angle;
        bool backAndForth;
    };
    const std::vector<Case> cases = {
        {Line(0, 100, -10), 90, false},
        {Square(-10), 120, true},
        {vertical, 3, false},                  // no XY length at all
        {Line(0, 0, -10), 3, true},            // two equal points
        {tiny, 3, false},                      // millions of copies
        {tiny, 3, true},
        {Square(-10), 3, true},                // with legs of no length ...
        {RectOutline(0, 0, 1e-5, 1e-5), 3, false},  // ... or a closed path too short
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        RampEntry entry(cases[i].path);
        entry.angle = cases[i].angle;
        entry.backAndForth = cases[i].backAndForth;
        if (i == 6)
            entry.legLength = 0;
        EXPECT_TRUE(entry.Compute(0, -2));
        EXPECT_EQ(entry.ramp.Size(), 0);
        ASSERT_EQ(entry.rest.Size(), cases[i].path.Size());
        for (int j = 0; j < entry.rest.Size(); ++j) {
            EXPECT_EQ(entry.rest.At(j).x, cases[i].path.At(j).x);
            EXPECT_EQ(entry.rest.At(j).z, std::max(-2.0, cases[i].path.At(j).z));
        }
    }
}

TEST(RampEntry, SlopeUsesTheShortPiAndASmallestAngle)
{
    for (double angle : {0.1, 0.25, 3.0, 30.0}) {
        SCOPED_TRACE(angle);
        RampEntry entry(Line(0, 1000, -5));
        entry.angle = angle;
        ASSERT_TRUE(entry.Compute(0, -1));
        const double used = std::max(angle, 0.25);
        EXPECT_EQ(entry.angle, used);
        // A straight ramp: from the top at the ramp length back to the path's start.
        ASSERT_EQ(entry.ramp.Size(), 2);
        EXPECT_NEAR(entry.ramp.First().x, 1.0 / Slope(used), 1e-9);
        EXPECT_GT(std::fabs(1.0 / Slope(used) - 1.0 / std::tan(used * M_PI / 180)), 1e-7);
        ExpectDescent(entry.ramp, 0, -1, Slope(used));
        EXPECT_TRUE(entry.ramp.Last() == Point(0, 0, -1));
        // The rest is the path as given, raised to the target.
        ASSERT_EQ(entry.rest.Size(), 2);
        EXPECT_TRUE(entry.rest.First() == Point(0, 0, -1));
        EXPECT_TRUE(entry.rest.Last() == Point(1000, 0, -1));
    }
}

TEST(RampEntry, OpenPathShorterThanTheRampIsWalkedBackAndForth)
{
    const double angle = 45;
    struct Case {
        double rampLength;  // the XY length the depth needs
        bool backAndForth;
        std::vector<double> xs;  // the ramp's turning points, first to last
    };
    const std::vector<Case> cases = {
        {25, false, {5, 0, 10, 0}},      // two whole copies, the second reversed, then 5
        {15, false, {5, 10, 0}},         // one copy, then 5 of the reversed path
        {5, false, {5, 0}},              // shorter than the path
        {30, true, {0, 10, 5, 10, 0}},   // half the depth out, the other half back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rampLength);
        RampEntry entry(Line(0, 10, -100));
        entry.angle = angle;
        entry.backAndForth = c.backAndForth;
        const double target = -c.rampLength * Slope(angle);
        ASSERT_TRUE(entry.Compute(0, target));
        EXPECT_EQ(Xs(entry.ramp), c.xs);
        ExpectDescent(entry.ramp, 0, target, Slope(angle));
        EXPECT_NEAR(entry.ramp.LengthXY(), c.rampLength, 1e-9);
        EXPECT_EQ(Xs(entry.rest), (std::vector<double>{0, 10}));
        EXPECT_EQ(entry.rest.First().z, target);
    }
}

TEST(RampEntry, ClosedPathBackAndForthRunsEvenLegsEndingAtTheStart)
{
    struct Case {
        double rampLength, legLength;
        int legs;
        double leg;
    };
    const std::vector<Case> cases = {
        {60, 25, 2, 30},  // floor(2.4) = 2
        {80, 25, 4, 20},  // floor(3.2) = 3, made even
        {10, 25, 2, 5},   // at least one leg, made even
        {90, 15, 6, 15},
        {100, 50, 2, 50},  // legs longer than the path: a whole round and a part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rampLength);
        const CPolyline path = Square(-100);
        RampEntry entry(path);
        entry.backAndForth = true;
        entry.legLength = c.legLength;
        entry.angle = 10;
        const double target = -c.rampLength * Slope(10);
        ASSERT_TRUE(entry.Compute(0, target));
        ExpectDescent(entry.ramp, 0, target, Slope(10));
        EXPECT_NEAR(entry.ramp.LengthXY(), c.rampLength, 1e-9);
        EXPECT_TRUE(entry.ramp.First() == Point(0, 0, 0));
        EXPECT_TRUE(entry.ramp.Last() == Point(0, 0, target));
        // The ramp turns at the end of every leg; between turns it follows the path.
        EXPECT_EQ(Reversals(entry.ramp), c.legs - 1);
        if (c.leg < 40) {
            for (const Point& p : entry.ramp.points)
                EXPECT_LE(AlongPath(path, p), c.leg + 1e-9);
        }
        // The path keeps its start.
        EXPECT_EQ(Xs(entry.path), Xs(path));
        EXPECT_TRUE(entry.rest.First() == Point(0, 0, target));
    }
}

TEST(RampEntry, ClosedPathIsRestartedWhereTheRampReachesDepth)
{
    struct Case {
        double rampLength;
        Point end;  // where the ramp reaches the target
    };
    const std::vector<Case> cases = {
        {15, {10, 5, 0}},  // part of one round
        {55, {10, 5, 0}},  // one whole round, then the same part
        {30, {0, 10, 0}},  // ending on a corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rampLength);
        RampEntry entry(Square(-100));
        entry.angle = 20;
        const double target = -2 - c.rampLength * Slope(20);
        ASSERT_TRUE(entry.Compute(-2, target));
        ExpectDescent(entry.ramp, -2, target, Slope(20));
        EXPECT_NEAR(entry.ramp.LengthXY(), c.rampLength, 1e-9);
        EXPECT_NEAR(entry.ramp.Last().DistanceXY(c.end), 0, 1e-9);
        // Path and rest start where the ramp ends, and close there.
        EXPECT_NEAR(entry.path.First().DistanceXY(c.end), 0, 1e-9);
        EXPECT_TRUE(entry.path.IsClosed());
        EXPECT_NEAR(entry.path.LengthXY(), 40, 1e-9);
        EXPECT_TRUE(entry.rest.First() == Point(c.end.x, c.end.y, target));
        EXPECT_TRUE(entry.rest.Last() == entry.rest.First());
    }
}

TEST(RampEntry, RotateClosedPolylineKeepsEveryPointAndTheShape)
{
    const CPolyline square = Square();
    CPolyline rotated = RotateClosedPolyline(square, 15);
    EXPECT_EQ(Xs(rotated), (std::vector<double>{10, 10, 0, 0, 10, 10}));
    EXPECT_NEAR(rotated.At(0).y, 5, 1e-12);
    EXPECT_TRUE(rotated.Last() == rotated.First());

    // Unchanged: the distance is not below the length, or too few points.
    EXPECT_EQ(Xs(RotateClosedPolyline(square, 40)), Xs(square));
    EXPECT_EQ(Xs(RotateClosedPolyline(square, 55)), Xs(square));
    CPolyline single;
    single.AddPoint(1, 1, 1);
    EXPECT_EQ(RotateClosedPolyline(single, 1).Size(), 1);
}

TEST(MakeHelix, DescendsAroundTheCentreAndEndsAtIt)
{
    const Point centre(3, -2, -5);
    const double rise = Slope(3);
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw);
        CPolyline helix;
        MakeHelix(helix, centre, 1, 10, 3, ccw);
        ASSERT_GT(helix.Size(), 10);
        // Starts at or just above the top, ends with the straight move to the centre.
        EXPECT_GE(helix.First().z, 1);
        EXPECT_LT(helix.First().z, 1 + rise * 2);
        EXPECT_TRUE(helix.Last().IsIdentical(centre));
        EXPECT_NEAR(helix.At(helix.Size() - 2).DistanceXY(centre), 5, 1e-9);
        EXPECT_NEAR(helix.At(helix.Size() - 2).z, centre.z + rise * 5, 1e-9);
        for (int i = 0; i + 2 < helix.Size(); ++i) {
            const Point& a = helix.At(i);
            const Point& b = helix.At(i + 1);
            EXPECT_NEAR(a.DistanceXY(centre), 5, 1e-9);
            EXPECT_NEAR(a.z - b.z, rise * a.DistanceXY(b), 1e-9);
            const double turn = (a.x - centre.x) * (b.y - centre.y) - (a.y - centre.y) * (b.x - centre.x);
            EXPECT_EQ(turn > 0, ccw) << i;
        }
    }
}

TEST(MakeHelix, GivesNothingWhereItCannotDescend)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double top, diameter, angle;
    };
    const Case cases[] = {
        {-5, 10, 3},   // top at the centre
        {-6, 10, 3},   // below it
        {0, 0.075, 3}, // no defined turn step
        {0, 0.05, 3}, {0, 0, 3}, {0, -4, 3},
        {nan, 10, 3}, {0, nan, 3},
        {0, 10, 120},   // would never climb back
        {1e9, 0.08, 3}, // far too many points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << c.diameter << " " << c.angle);
        CPolyline helix;
        helix.AddPoint(1, 1, 1);
        MakeHelix(helix, Point(0, 0, -5), c.top, c.diameter, c.angle, true);
        EXPECT_EQ(helix.Size(), 0);
    }
    // Just above the smallest diameter every point is a number.
    CPolyline helix;
    MakeHelix(helix, Point(0, 0, -5), 0, 0.0751, 0.1, false);
    ASSERT_GT(helix.Size(), 2);
    for (const Point& p : helix.points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}
