#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "camlib/cl_cutter.h"
#include "cl_test_support.h"

using bv::cl_cutter;

namespace {

constexpr double kRadPerDeg = 0.017453292519943295;

struct ShapeCase {
    const char* name;
    cl_cutter cutter;
    double flat, tangentRadius, tangentHeight, coneHeight, fluteLength, top, shaft, corner;
    bool tapered, corner_;
};

} // namespace

TEST(ClCutter, ConstructionGivesTheProfileOfEachKind)
{
    const double cos80 = std::cos(80 * kRadPerDeg), sin80 = std::sin(80 * kRadPerDeg);
    const ShapeCase cases[] = {
        {"flat", bv::MakeCutterFromValues(3, 0, 20, 0, 3, 0), 3, 3, 0, 20, 20, 3, 3, 0, false, false},
        {"ball", bv::MakeCutterFromValues(3, 3, 20, 0, 3, 0), 0, 3, 3, 17, 20, 3, 3, 3, false, true},
        {"corner above tip radius is a ball", bv::MakeCutterFromValues(3, 4, 20, 0, 3, 0), 0, 3, 3, 17, 20, 3, 3, 3,
         false, true},
        {"constructor clamps the corner too", cl_cutter(3, 3, 4, 20, 3, 0), 0, 3, 3, 17, 20, 3, 3, 3, false, true},
        {"bull-nose", cl_cutter(3, 3, 1, 20, 4, 0), 2, 3, 1, 19, 20, 3, 4, 1, false, true},
        {"90 degree V", cl_cutter(5, 0, 0, 5, 5, 0), 0, 0, 0, 5, 5, 5, 5, 0, true, false},
        // The taper would reach 1 + 20 tan 10 = 4.53 at the top of the flutes:
        // it is cut at the shaft, where the flutes end 2 / tan 10 above the tip.
        {"tapered flat limited by its shaft", bv::MakeCutterFromValues(1, 0, 20, 10, 3, 0), 1, 1, 0,
         2 / std::tan(10 * kRadPerDeg), 2 / std::tan(10 * kRadPerDeg), 3, 3, 0, true, false},
        // A tapered ball's cone leaves the ball where the ball's slope is the
        // taper's: 10 degrees off the axis, 80 degrees up from the tip.
        {"tapered ball", bv::MakeCutterFromValues(3, 3, 10, 10, 6, 0), 0, 3 * sin80, 3 * (1 - cos80),
         10 - 3 * (1 - cos80), 10, bv::TaperRadiusAtHeight(3, 3, 10, 10), 6, 3, true, true},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cl_cutter& k = c.cutter;
        EXPECT_NEAR(k.GetFlatRadius(), c.flat, 1e-12);
        EXPECT_NEAR(k.GetTangentRadius(), c.tangentRadius, 1e-12);
        EXPECT_NEAR(k.GetTangentHeight(), c.tangentHeight, 1e-12);
        EXPECT_NEAR(k.GetConeHeight(), c.coneHeight, 1e-12);
        EXPECT_NEAR(k.GetFluteLength(), c.fluteLength, 1e-12);
        EXPECT_NEAR(k.GetRadius(), c.top, 1e-12);
        EXPECT_NEAR(k.GetShaftRadius(), c.shaft, 1e-12);
        EXPECT_NEAR(k.GetCornerRadius(), c.corner, 1e-12);
        EXPECT_DOUBLE_EQ(k.GetTipRadius(), k.GetFlatRadius() + k.GetCornerRadius());
        EXPECT_EQ(k.IsTapered(), c.tapered);
        EXPECT_EQ(k.HasCorner(), c.corner_);
        EXPECT_EQ(k.GetMaxRadius(), std::max(k.GetRadius(), k.GetShaftRadius()));
    }
}

TEST(ClCutter, StockToLeaveGrowsTheProfileAndIsAddedToContacts)
{
    // A flat end mill grown by 0.5 gains a corner of 0.5.
    const cl_cutter k = bv::MakeCutterFromValues(3, 0, 20, 0, 3, 0.5);
    EXPECT_DOUBLE_EQ(k.GetCornerRadius(), 0.5);
    EXPECT_DOUBLE_EQ(k.GetTipRadius(), 3.5);
    EXPECT_DOUBLE_EQ(k.GetOffset(), 0.5);
    EXPECT_TRUE(k.HasCorner());
    Point at(0, 0, -100);
    EXPECT_TRUE(k.DropOnPoint(at, Point(0, 0, 2)));
    EXPECT_DOUBLE_EQ(at.z, 2.5);

    // Only a positive offset is applied by the recipe; the shaft never grows.
    const cl_cutter none = bv::MakeCutterFromValues(3, 0, 20, 0, 4, -0.5);
    EXPECT_DOUBLE_EQ(none.GetTipRadius(), 3.0);
    EXPECT_DOUBLE_EQ(none.GetShaftRadius(), 4.0);
    EXPECT_DOUBLE_EQ(bv::MakeCutterFromValues(3, 0, 20, 0, 4, 0.5).GetShaftRadius(), 4.0);
}

// Shrunk by 0.1 and dropped onto a point at z 0, a cutter reports the tip at
// which the cutter it came from reaches 0.1 into the point: a ball of 1 whose
// centre lies 0.9 from it, a flat end 0.1 below it, a corner of 0.3 whose
// centre lies 0.2 from it; a flat end whose rim lies within 0.1 of the point
// never reaches in so far.
TEST(ClCutter, ShrunkCutterReportsWhereTheCutterReachesInByTheAmount)
{
    const struct {
        const char* name;
        cl_cutter cutter;
        double off; // the point's distance from the axis
        bool touches;
        double tip;
    } cases[] = {
        {"ball", cl_cutter(1, 1, 1, 4, 1, 0), 0.6, true, std::sqrt(0.45) - 1.0},
        {"flat", cl_cutter(1, 1, 0, 4, 1, 0), 0.5, true, -0.1},
        {"flat, rim near the point", cl_cutter(1, 1, 0, 4, 1, 0), 0.95, false, 0.0},
        {"bull-nose", cl_cutter(1, 1, 0.3, 4, 1, 0), 0.9, true, -0.3},
    };
    for (const auto& c : cases) {
        const cl_cutter shrunk = bv::ShrunkCutter(c.cutter, 0.1);
        Point at(0, 0, -100);
        EXPECT_EQ(shrunk.DropOnPoint(at, Point(c.off, 0, 0)), c.touches) << c.name;
        if (c.touches)
            EXPECT_NEAR(at.z, c.tip, 1e-7) << c.name;
    }
}

TEST(ClCutter, OffsetCutterRadiiByKind)
{
    struct Case {
        const char* name;
        double T, R, C, x, T2, R2, C2;
    } cases[] = {
        {"flat gains a corner", 3, 3, 0, 0.5, 3.5, 3.5, 0.5},
        {"ball stays a ball", 3, 3, 3, 0.5, 3.5, 3.5, 3.5},
        {"bull-nose", 3, 3, 1, 0.5, 3.5, 3.5, 1.5},
        {"tapered flat", 5, 1, 0, 0.5, 5.5, 1.5, 0.5},
        {"tapered ball", 5, 1, 1, 0.5, 5.5, 1.5, 1.5},
        {"tapered bull-nose", 5, 2, 1, 0.5, 5.5, 2.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double T = c.T, R = c.R, C = c.C;
        EXPECT_TRUE(bv::OffsetCutterRadii(T, R, C, c.x));
        EXPECT_DOUBLE_EQ(T, c.T2);
        EXPECT_DOUBLE_EQ(R, c.R2);
        EXPECT_DOUBLE_EQ(C, c.C2);
    }
}

TEST(ClCutter, TaperedCutterWithoutFluteLengthIsReportedAndGetsOne)
{
    cltest::CheckRecorder checks;
    const cl_cutter k(4, 3, 0, 0, 4, 0);
    ASSERT_EQ(checks.Get().size(), 1u);
    EXPECT_EQ(checks.Get()[0], "ERROR in drop_cutter() Flute Length <= 0");
    EXPECT_DOUBLE_EQ(k.GetFluteLength(), 1.0);
    EXPECT_TRUE(k.IsTapered());
}

TEST(ClCutter, UntaperedCutterWithoutFluteLengthKeepsItsShape)
{
    // Taken literally, the taper angle of a flute length <= 0 would make
    // these "tapered" with a cone of zero height: a ball would then rest on
    // a point like a flat end mill.
    cltest::CheckRecorder checks;
    for (double H : {0.0, -1.0}) {
        SCOPED_TRACE(H);
        const cl_cutter ball(3, 3, 3, H, 3, 0);
        EXPECT_FALSE(ball.IsTapered());
        EXPECT_TRUE(ball.HasCorner());
        EXPECT_DOUBLE_EQ(ball.GetTangentRadius(), 3.0);
        Point at(0, 0, -100);
        EXPECT_TRUE(ball.DropOnPoint(at, Point(1, 0, 0)));
        EXPECT_NEAR(at.z, -(3 - std::sqrt(8.0)), 1e-12);

        const cl_cutter flat(3, 3, 0, H, 3, 0);
        EXPECT_FALSE(flat.IsTapered());
        EXPECT_FALSE(flat.HasCorner());
    }
    EXPECT_TRUE(checks.Get().empty());
}

TEST(ClCutter, IsEqualIsExact)
{
    const cl_cutter a = bv::MakeCutterFromValues(3, 1, 20, 5, 4, 0.1);
    const cl_cutter b = bv::MakeCutterFromValues(3, 1, 20, 5, 4, 0.1);
    const cl_cutter copy = a;
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqual(copy));
    EXPECT_FALSE(a.IsEqual(bv::MakeCutterFromValues(std::nextafter(3.0, 4.0), 1, 20, 5, 4, 0.1)));
    EXPECT_FALSE(a.IsEqual(bv::MakeCutterFromValues(3, 1, 20, 5, 4, std::nextafter(0.1, 1.0))));
    EXPECT_FALSE(a.IsEqual(bv::MakeCutterFromValues(3, 1, 20, 5, 4, 0.0)));
}

TEST(ClCutter, ChordWidth)
{
    EXPECT_DOUBLE_EQ(bv::ChordWidth(2, 1), 2.0);
    EXPECT_DOUBLE_EQ(bv::ChordWidth(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(bv::ChordWidth(0.5, 1), std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(bv::ChordWidth(0.5, 0), 0.0);
}

TEST(ClCutter, RadiusAtHeightIsAFullWidth)
{
    const cl_cutter ball = bv::MakeCutterFromValues(1, 1, 5, 0, 1, 0);
    EXPECT_DOUBLE_EQ(ball.RadiusAtHeight(1), 2.0);
    EXPECT_NEAR(ball.RadiusAtHeight(0), 0.0894204, 1e-7);
    EXPECT_EQ(ball.RadiusAtHeight(-1), ball.RadiusAtHeight(0.001));
    EXPECT_DOUBLE_EQ(ball.RadiusAtHeight(0.5), std::sqrt(3.0));

    // A flat end mill is sampled like a circle of its own radius.
    const cl_cutter flat = bv::MakeCutterFromValues(3, 0, 20, 0, 3, 0);
    EXPECT_DOUBLE_EQ(flat.RadiusAtHeight(0.5), std::sqrt(11.0));

    // A bull-nose is bounded by the circle of its larger radius and by its
    // tip circle.
    const cl_cutter bull = bv::MakeCutterFromValues(3, 1, 20, 0, 3, 0);
    EXPECT_DOUBLE_EQ(bull.RadiusAtHeight(0.5), bv::ChordWidth(0.5, 2));

    // A sharp cone: the width across it at height h, up to its top width.
    const cl_cutter v90(5, 0, 0, 5, 5, 0);
    EXPECT_DOUBLE_EQ(v90.RadiusAtHeight(2), 4.0);
    EXPECT_DOUBLE_EQ(v90.RadiusAtHeight(6), 10.0);
    const double t30 = std::tan(30 * kRadPerDeg);
    const cl_cutter v60(5 * t30, 0, 0, 5, 5, 0);
    EXPECT_NEAR(v60.RadiusAtHeight(1), 2 * t30, 1e-12);

    // A zero-size cutter gives a usable positive width rather than 0 or NaN.
    const cl_cutter zero(0, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(zero.RadiusAtHeight(0.25), 0.25);
}

TEST(ClCutter, TaperFunctionsOfAStraightCone)
{
    EXPECT_DOUBLE_EQ(bv::TaperRadiusAtHeight(0, 1, 10, 20), 1 + 20 * std::tan(10 * kRadPerDeg));
    EXPECT_DOUBLE_EQ(bv::TaperHeightAtRadius(0, 1, 10, 3), 2 / std::tan(10 * kRadPerDeg));
    EXPECT_DOUBLE_EQ(bv::TaperRadiusAtHeight(1, 3, 0, 20), 3.0);
    for (double A : {-1.0, 90.0, 120.0}) {
        EXPECT_EQ(bv::TaperRadiusAtHeight(1, 3, A, 20), 0.0);
        EXPECT_EQ(bv::TaperHeightAtRadius(1, 3, A, 5), 0.0);
    }
    EXPECT_EQ(bv::TaperHeightAtRadius(1, 3, 0, 5), 0.0);
    // An angle out of range builds an untapered cutter.
    EXPECT_FALSE(bv::MakeCutterFromValues(3, 0, 20, 95, 5, 0).IsTapered());
}

TEST(ClCutter, TaperFunctionsFollowTheCornerGeometryAndInvertEachOther)
{
    // With a corner, the taper line is tangent to the corner arc: its distance
    // from the arc's centre (R - C, C) is C. R = 3, C = 1, 10 degrees at a
    // height of 10 gives 2 + 9 tan 10 + 1 / cos 10 = 4.602369.
    EXPECT_NEAR(bv::TaperRadiusAtHeight(1, 3, 10, 10), 4.602369, 1e-6);
    EXPECT_NEAR(bv::TaperHeightAtRadius(1, 3, 10, bv::TaperRadiusAtHeight(1, 3, 10, 10)), 10.0, 1e-12);

    std::mt19937 rng(16);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 200; ++i) {
        const double R = 0.1 + 5 * unit(rng), C = R * unit(rng), A = 0.5 + 60 * unit(rng), H = R + 30 * unit(rng);
        const double a = A * kRadPerDeg;
        const double r = bv::TaperRadiusAtHeight(C, R, A, H);
        // Distance of (r, H) from the taper line's tangent circle centre,
        // measured along the line's outward normal (cos a, -sin a).
        EXPECT_NEAR((r - (R - C)) * std::cos(a) - (H - C) * std::sin(a), C, 1e-9);
        EXPECT_NEAR(bv::TaperHeightAtRadius(C, R, A, r), H, 1e-9);
    }
}

TEST(ClCutter, TaperedCornerCuttersGetTheConeOfTheirTaperAngle)
{
    // Tapered ball and bull-nose, 10 degrees, cut neither by the shaft: the
    // cone of the built profile runs at the taper angle.
    const struct {
        double R, C;
    } cases[] = {{3, 3}, {3, 1}, {2, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.C);
        const cl_cutter k = bv::MakeCutterFromValues(c.R, c.C, 10, 10, 20, 0);
        ASSERT_TRUE(k.IsTapered());
        ASSERT_TRUE(k.HasCorner());
        const double angle = std::atan2(k.GetRadius() - k.GetTangentRadius(), k.GetConeHeight()) / kRadPerDeg;
        EXPECT_NEAR(angle, 10.0, c.C == c.R ? 1e-9 : 2e-3);
        EXPECT_NEAR(k.GetFluteLength(), 10.0, 1e-9);
    }
}
