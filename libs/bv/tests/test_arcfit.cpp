#include "bv/arcfit.h"
#include "bv/arcselect.h"
#include "bv/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {


ArcFitParams DefaultParams()
{
    // tolerance, zTolerance, window, minRadius, maxRadius, minLength, minSweepDegrees
    return ArcFitParams(0.01, 1e-8, 12, 5.0, 1000.0, 1.0, 15.0);
}

// Points on a circle about (cx, cy) from angle a0 to a1 (degrees) every stepDeg.
CPolyline Arc(double cx, double cy, double r, double a0, double a1, double stepDeg, double z = 0.0, double dz = 0.0)
{
    CPolyline pl;
    const int n = static_cast<int>(std::lround(std::fabs(a1 - a0) / stepDeg));
    const double dir = a1 >= a0 ? 1.0 : -1.0;
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + dir * i * stepDeg) * std::numbers::pi / 180.0;
        pl.Add(Point(cx + r * std::cos(a), cy + r * std::sin(a), z + i * dz));
    }
    return pl;
}

CPolyline Reversed(CPolyline pl)
{
    std::reverse(pl.points.begin(), pl.points.end());
    return pl;
}

TEST(ArcFitParams, StoresFieldsInRecordOrder)
{
    const ArcFitParams p(0.5, 1e-3, 7, 2.0, 3.0, 4.0, 5.0);
    EXPECT_EQ(p.tolerance, 0.5);
    EXPECT_EQ(p.window, 7);
    EXPECT_EQ(p.minRadius, 2.0);
    EXPECT_EQ(p.maxRadius, 3.0);
    EXPECT_EQ(p.minLength, 4.0);
    EXPECT_EQ(p.minSweepDegrees, 5.0);
    EXPECT_EQ(p.zTolerance, 1e-3);
    // The record's layout is its field order.
    EXPECT_LT(offsetof(ArcFitParams, tolerance), offsetof(ArcFitParams, window));
    EXPECT_LT(offsetof(ArcFitParams, minSweepDegrees), offsetof(ArcFitParams, zTolerance));
}

TEST(FitArc, QuarterCircleBothDirections)
{
    const CPolyline ccw = Arc(0, 0, 10, 0, 90, 2);
    ASSERT_EQ(ccw.points.size(), 46u);
    ArcFitResult r;
    ASSERT_TRUE(FitArc(DefaultParams(), ccw, 0, r));
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.last, 45);
    EXPECT_NEAR(r.radius, 10.0, 1e-6);
    EXPECT_NEAR(r.sweep, std::numbers::pi / 2, 1e-9);
    EXPECT_TRUE(r.ccw);
    EXPECT_NEAR(r.centre.x, 0.0, 1e-6);
    EXPECT_NEAR(r.centre.y, 0.0, 1e-6);
    EXPECT_NEAR(r.start.x, 10.0, 1e-12);
    EXPECT_NEAR(r.end.y, 10.0, 1e-12);
    EXPECT_LT(r.rmsError, 1e-6);

    ArcFitResult rev;
    ASSERT_TRUE(FitArc(DefaultParams(), Reversed(ccw), 0, rev));
    EXPECT_FALSE(rev.ccw);
    EXPECT_NEAR(rev.sweep, -std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(rev.first, 0);
    EXPECT_EQ(rev.last, 45);
}

TEST(FitArc, Rejections)
{
    struct Case {
        const char* name;
        CPolyline polyline;
        ArcFitParams params;
    };
    CPolyline line;
    for (int i = 0; i < 40; ++i)
        line.Add(Point(i * 0.1, i * 0.05, 0));
    // Forward 40 degrees, then back along the same circle, too briefly for a
    // window to fit after the turn: every run turns both ways.
    CPolyline forwardBack = Arc(0, 0, 10, 0, 40, 2);
    const CPolyline back = Arc(0, 0, 10, 38, 30, 2);
    forwardBack.points.insert(forwardBack.points.end(), back.points.begin(), back.points.end());

    ArcFitParams window2 = DefaultParams();
    window2.window = 2;
    const Case cases[] = {
        {"window below 3", Arc(0, 0, 10, 0, 90, 2), window2},
        {"too few points", Arc(0, 0, 10, 0, 20, 2), DefaultParams()},
        {"chords too long at 5 degrees", Arc(0, 0, 10, 0, 90, 5), DefaultParams()},
        {"collinear", line, DefaultParams()},
        {"rising z", Arc(0, 0, 10, 0, 90, 2, 0.0, 0.001), DefaultParams()},
        {"forward then back", forwardBack, DefaultParams()},
        {"radius below minimum", Arc(0, 0, 3, 0, 180, 2), DefaultParams()},
    };
    for (const Case& c : cases) {
        ArcFitResult r;
        EXPECT_FALSE(FitArc(c.params, c.polyline, 0, r)) << c.name;
    }
}

TEST(FitArc, FullCircleUsesPointTwoThirdsAlong)
{
    CPolyline circle = Arc(5, -3, 10, 0, 360, 2);
    ASSERT_EQ(circle.points.size(), 181u);
    circle.points.back() = circle.points.front();  // closed exactly
    ArcFitResult r;
    ASSERT_TRUE(FitArc(DefaultParams(), circle, 0, r));
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.last, 180);
    EXPECT_NEAR(r.sweep, 2 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(r.centre.x, 5.0, 1e-6);
    EXPECT_NEAR(r.centre.y, -3.0, 1e-6);

    Point c;
    double radius = 0;
    ASSERT_TRUE(FitCircle(circle, 0.01, 1e-8, 0, 180, c, radius));
    EXPECT_NEAR(radius, 10.0, 1e-6);
}

TEST(FitArc, ShortSweepsWithoutLengthOrSweepLimits)
{
    ArcFitParams p = DefaultParams();
    p.minSweepDegrees = 0;
    p.minLength = 0;
    ArcFitResult r;
    // Bulge 10 (1 - cos 2.5 deg) ~ 0.0095 stays within the tolerance: a line.
    EXPECT_FALSE(FitArc(p, Arc(0, 0, 10, 0, 5, 0.25), 0, r));
    ASSERT_TRUE(FitArc(p, Arc(0, 0, 10, 0, 6, 0.25), 0, r));
    EXPECT_NEAR(r.sweep, 6 * std::numbers::pi / 180, 1e-6);
}

TEST(FitArc, SecondFormDerivesMaxRadius)
{
    const CPolyline quarter = Arc(0, 0, 10, 0, 90, 2);
    ArcFitResult r;
    EXPECT_TRUE(FitArc(quarter, 0, 12, 0.01, r, 5.0, 15.0, 1.0));
    // maxRadius = 1000 x minRadius = 9 < 10.
    EXPECT_FALSE(FitArc(quarter, 0, 12, 0.01, r, 0.009, 15.0, 1.0));
}

TEST(CircleFromThreePoints, SolvesAndRefusesCollinear)
{
    Point c;
    double r = 0;
    ASSERT_TRUE(CircleFromThreePoints(Point(1, 0, 2), Point(0, 1, 5), Point(-1, 0, 7), c, r));
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    // Axis-aligned chords need the reordering.
    ASSERT_TRUE(CircleFromThreePoints(Point(0, 0, 0), Point(0, 2, 0), Point(2, 2, 0), c, r));
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 1, 1e-12);
    EXPECT_FALSE(CircleFromThreePoints(Point(0, 0, 0), Point(1, 1, 0), Point(2, 2, 0), c, r));
}

TEST(ArcHelpers, SpreadStraightnessAndFlatness)
{
    const CPolyline quarter = Arc(0, 0, 10, 0, 90, 2);
    double radius = 0;
    EXPECT_NEAR(MidRangeRadius(quarter, 0, 45, Point(0, 0, 0), radius), 0.0, 1e-12);
    EXPECT_NEAR(radius, 10.0, 1e-12);
    EXPECT_NEAR(RadiusSpread(quarter, 0, 45, Point(1, 0, 0)), std::sqrt(101.0) - 9.0, 1e-9);
    EXPECT_FALSE(IsNearlyStraight(quarter, 0, 45, 0.01));
    EXPECT_TRUE(IsNearlyStraight(quarter, 0, 1, 0.01));
    EXPECT_TRUE(IsZFlat(quarter, 0, 45, 0.0));

    ArcFitResult r{};
    r.first = 0;
    r.last = 45;
    r.centre = Point2d(0, 0);
    r.radius = 9.0;
    ComputeRmsError(quarter, r);
    EXPECT_NEAR(r.rmsError, 1.0, 1e-12);
}

TEST(ArcCentrePlacement, AlternativesRecoverTheCentre)
{
    const CPolyline quarter = Arc(0, 0, 10, 0, 90, 2);
    ArcFitResult r;
    ASSERT_TRUE(FitArc(DefaultParams(), quarter, 0, r));

    ArcFitResult b = r;
    b.centre = Point2d(0.3, -0.2);  // off the bisector and off the centre
    ASSERT_TRUE(RefineCentreOnBisector(0.01, quarter, b));
    EXPECT_NEAR(b.centre.x, 0.0, 0.01);
    EXPECT_NEAR(b.centre.y, 0.0, 0.01);

    ArcFitResult t = r;
    ASSERT_TRUE(CentreFromEndTangents(0.01, quarter, t, Point2d(0, 1), Point2d(-1, 0)));
    EXPECT_NEAR(t.centre.x, 0.0, 1e-9);
    EXPECT_NEAR(t.centre.y, 0.0, 1e-9);
    EXPECT_NEAR(t.radius, 10.0, 1e-9);

    ArcFitResult e = r;
    ASSERT_TRUE(RefineCentreOnEndNormal(0.01, quarter, e, Point2d(-1, 0)));
    EXPECT_NEAR(e.radius, 10.0, 0.01);

    ArcFitResult none = r;
    EXPECT_FALSE(CentreFromEndTangents(0.01, quarter, none, Point2d(0, 0), Point2d(-1, 0)));
}

TEST(SelectArcs, LineArcLine)
{
    CPolyline pl;
    for (int i = 0; i < 10; ++i)
        pl.Add(Point(-10.0 + i, -10.0, 0));             // straight in along y = -10
    const CPolyline arc = Arc(0, 0, 10, -90, 0, 2);     // quarter from (0,-10) to (10,0)
    pl.points.insert(pl.points.end(), arc.points.begin(), arc.points.end());
    for (int i = 1; i <= 10; ++i)
        pl.Add(Point(10.0, double(i), 0));              // straight out along x = 10

    const auto segments = SelectArcs(pl, DefaultParams());
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FALSE(segments[0].isArc);
    EXPECT_TRUE(segments[1].isArc);
    EXPECT_FALSE(segments[2].isArc);
    EXPECT_EQ(segments[0].first, 0);
    EXPECT_EQ(segments[0].last, segments[1].first);
    EXPECT_EQ(segments[1].last, segments[2].first);
    EXPECT_EQ(segments[2].last, int(pl.points.size()) - 1);
    EXPECT_NEAR(segments[1].arc.radius, 10.0, 1e-3);
    EXPECT_TRUE(segments[1].arc.ccw);
}

TEST(SelectArcs, PrefersTheLongerOverlappingArc)
{
    // A 12-point arc of radius 6 runs on into a long arc of radius 20 that
    // starts inside the first one's window: the later start covers more points.
    CPolyline pl = Arc(0, 0, 6, 180, 202, 2);
    const Point join = pl.points.back();
    const double a = 202 * std::numbers::pi / 180;
    const Point c2 = join - Point(std::cos(a), std::sin(a), 0) * 20.0;
    const CPolyline longArc = Arc(c2.x, c2.y, 20, 202, 290, 1);
    pl.points.insert(pl.points.end(), longArc.points.begin() + 1, longArc.points.end());

    ArcFitResult firstArc;
    ASSERT_TRUE(FitArc(DefaultParams(), pl, 0, firstArc));
    // The first fit from index 0 is the short, tight arc (refitted a little
    // into the join).
    EXPECT_EQ(firstArc.first, 0);
    EXPECT_LT(firstArc.radius, 7.0);

    const auto segments = SelectArcs(pl, DefaultParams());
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_FALSE(segments[0].isArc);
    EXPECT_EQ(segments[0].first, 0);
    ASSERT_TRUE(segments[1].isArc);
    EXPECT_EQ(segments[1].first, segments[0].last);
    EXPECT_LE(segments[1].first, firstArc.first + 12);
    EXPECT_EQ(segments[1].last, int(pl.points.size()) - 1);
    EXPECT_NEAR(segments[1].arc.radius, 20.0, 0.05);
}

TEST(SelectArcs, DegenerateInput)
{
    EXPECT_TRUE(SelectArcs(CPolyline(), DefaultParams()).empty());
    CPolyline two;
    two.Add(Point(0, 0, 0));
    two.Add(Point(1, 0, 0));
    const auto s = SelectArcs(two, DefaultParams());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FALSE(s[0].isArc);
}

}  // namespace
