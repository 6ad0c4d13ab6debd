/*
 * Checks the matrix and frame types that place points, mostly by moving a few points and comparing
 * the results with values worked out by hand. The plain matrices come first, then CoordFrame,
 * ProgramZero, which holds such a frame, and ObjectTransform, which yields a glm matrix. The two
 * Apply helpers treat a matrix as acting on column vectors, which lets the project's own matrices,
 * glm's and the frames' Transform be compared on the same points.
 */
#include <cmath>
#include <cstring>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <numbers>

#include "bv/BoundingBox.h"
#include "bv/Matrix.h"
#include "point_checks.h"

namespace {


void ExpectRows(const Matrix3x3& m, const Point& r0, const Point& r1, const Point& r2, double tol = 1e-12)
{
    ExpectNear(Point(m[0]), r0, tol);
    ExpectNear(Point(m[1]), r1, tol);
    ExpectNear(Point(m[2]), r2, tol);
}

// The 4x4 matrix applied to the column vector (p, 1).
Point Apply(const Matrix4x4& m, const Point& p)
{
    // The first index is the row, so the translation is read from column 3. The bottom row is not
    // used and nothing is divided by w, so this suits affine matrices only.
    return Point(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                 m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                 m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

// Uses glm's own product, so a transposed conversion would show up as a wrong point. The input is
// narrowed to float, which is why callers allow 1e-6 or more.
Point Apply(const glm::mat4& m, const Point& p)
{
    const glm::vec4 r = m * glm::vec4(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1.0f);
    return Point(r.x, r.y, r.z);
}

} // namespace

TEST(Matrix3x3, DefaultIsIdentityAndDeterminantByCofactors)
{
    EXPECT_EQ(Matrix3x3(), Matrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    EXPECT_DOUBLE_EQ(Matrix3x3(2, 0, 0, 0, 4, 0, 0, 0, 8).Determinant(), 64.0);
    // By the first row: 1*(0-24) - 2*(0-20) + 3*(0-5) = -24 + 40 - 15 = 1.
    EXPECT_DOUBLE_EQ(Matrix3x3(1, 2, 3, 0, 1, 4, 5, 6, 0).Determinant(), 1.0);
    Matrix3x3 s;
    s.SetScaledIdentity(3.0);
    EXPECT_EQ(s, Matrix3x3(3, 0, 0, 0, 3, 0, 0, 0, 3));
}

TEST(Matrix3x3, InverseOfRegularAndSingularMatrices)
{
    EXPECT_EQ(Matrix3x3(2, 0, 0, 0, 4, 0, 0, 0, 8).Inverse(0.0), Matrix3x3(0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125));

    // With a determinant of 1 the inverse has whole entries. Its first column is (-24, 20, -5),
    // and the first row (1, 2, 3) times that gives 1.
    const Matrix3x3 general(1, 2, 3, 0, 1, 4, 5, 6, 0);
    ExpectRows(general.Inverse(0.0), Point(-24, 18, 5), Point(20, -15, -4), Point(-5, 4, 1));

    // Two equal rows: singular, answered with the identity rather than a report.
    EXPECT_EQ(Matrix3x3(1, 2, 3, 1, 2, 3, 0, 0, 1).Inverse(0.0), Matrix3x3());
}

TEST(Matrix3x3, RowVectorProduct)
{
    const Matrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    ExpectNear(MultiplyRowVector(Point(1, 0, 0), m), Point(1, 2, 3));
    // A row vector of ones adds up the columns, 1+4+7 = 12 first; a column-vector product would
    // give the row sums 6, 15, 24.
    ExpectNear(MultiplyRowVector(Point(1, 1, 1), m), Point(12, 15, 18));
    // A difference equal to the tolerance still counts as near.
    EXPECT_TRUE(NearlyEqual(1.0, 1.5, 0.5));
    EXPECT_FALSE(NearlyEqual(1.0, 1.5, 0.49));
}

TEST(Matrix4x4, ProductTranslationAndGlmAgree)
{
    // The right-hand factor acts first: (1,0,0) turns to (0,1,0), then moves to (1,3,3). The other
    // order would give (-2,2,3).
    Matrix4x4 m = Matrix4x4::Translation(1, 2, 3) * Matrix4x4(Matrix3x3(0, -1, 0, 1, 0, 0, 0, 0, 1));
    ExpectNear(Apply(m, Point(1, 0, 0)), Point(1, 3, 3));

    // The glm matrix must act on column vectors exactly as ours does.
    const glm::mat4 g = m.ToGlm();
    for (const Point& p : {Point(0, 0, 0), Point(1, 0, 0), Point(0.5, -2, 7)})
        ExpectNear(Apply(g, p), Apply(m, p), 1e-6);
    EXPECT_FLOAT_EQ(g[3][0], 1.0f); // translation sits in glm's fourth column

    Matrix4x4 s;
    s.SetScaledIdentity(2.0);
    ExpectNear(Apply(s, Point(1, 1, 1)), Point(2, 2, 2));
}

TEST(CoordFrame, RotationTurnsByTheNegativeAngleWhileGetMatrixTurnsForward)
{
    CoordFrame f;
    f.SetRotation(Point(0, 0, 1), std::numbers::pi / 2);
    // Transform and GetMatrix turn opposite ways for the same frame, so one cannot replace the
    // other unless the axes are symmetric. InverseTransform undoes Transform.
    ExpectNear(f.Transform(Point(1, 0, 0)), Point(0, -1, 0));
    ExpectNear(f.InverseTransform(Point(0, -1, 0)), Point(1, 0, 0));
    ExpectNear(Apply(f.GetMatrix(), Point(1, 0, 0)), Point(0, 1, 0));
    EXPECT_FALSE(f.IsUnrotated());

    // The axis need not be unit; a zero axis fails in MakeUnit.
    CoordFrame g;
    g.SetRotation(Point(0, 0, 5), std::numbers::pi / 2);
    ExpectNear(g.Transform(Point(1, 0, 0)), Point(0, -1, 0));
    // The exception is a plain const char*, so a handler for std::exception would not catch it.
    EXPECT_THROW(g.SetRotation(Point(0, 0, 0), 1.0), const char*);
}

TEST(CoordFrame, TranslationAndFlipAxes)
{
    CoordFrame f;
    f.SetOrigin(Point(1, 2, 3));
    ExpectNear(f.Transform(Point(1, 1, 1)), Point(2, 3, 4));
    ExpectNear(f.InverseTransform(Point(2, 3, 4)), Point(1, 1, 1));
    EXPECT_TRUE(f.IsUnrotated());

    // Symmetric axes (the flip job's half turn): both maps agree.
    f.SetAxes(Matrix3x3(1, 0, 0, 0, -1, 0, 0, 0, -1));
    for (const Point& p : {Point(1, 0, 0), Point(0.5, 2, -3)})
        ExpectNear(Apply(f.GetMatrix(), p), f.Transform(p));
    // The flip gives (1,-1,-1), and adding the origin (1,2,3) gives (2,1,2): the axes are applied
    // before the origin.
    ExpectNear(f.Transform(Point(1, 1, 1)), Point(2, 1, 2));

    // Singular axes invert to the identity: world minus origin.
    f.SetAxes(Matrix3x3(1, 0, 0, 1, 0, 0, 0, 0, 1));
    ExpectNear(f.InverseTransform(Point(5, 5, 5)), Point(4, 3, 2));

    f.Reset();
    EXPECT_TRUE(f.IsUnrotated());
    ExpectNear(f.GetOrigin(), Point());
}

TEST(CoordFrame, SinglePrecisionTransformsRoundTrip)
{
    CoordFrame f;
    f.SetRotation(Point(1, 1, 0), 0.3);
    f.SetOrigin(Point(10, -4, 2));
    const Pointf p(1.5f, -2.25f, 3.0f);
    const Pointf w = f.Transform(p);
    const Point wd = f.Transform(Point(p));
    // The float overload must match the double result rounded once to float; rounding at each step
    // could differ in the last digit. The way back starts from that rounded point, hence the
    // tolerance below.
    EXPECT_TRUE(w.IsIdentical(Pointf(wd)));
    const Pointf back = f.InverseTransform(w);
    EXPECT_NEAR(back.x, p.x, 1e-5);
    EXPECT_NEAR(back.y, p.y, 1e-5);
    EXPECT_NEAR(back.z, p.z, 1e-5);
}

TEST(ProgramZero, Builders)
{
    const ProgramZero plain = ProgramZero::FromOrigin(Point(1, 2, 3));
    EXPECT_FALSE(plain.IsRotated());
    EXPECT_TRUE(plain.IsValid());
    ExpectNear(plain.GetOrigin(), Point(1, 2, 3));
    EXPECT_EQ(plain.GetIndexAngle(), 0.0);

    const ProgramZero indexed = ProgramZero::FromIndexAngle(90, Point(4, 5, 6));
    // The angle is in degrees and the turn is about X: the first row stays, and Y goes to
    // (0,0,-1).
    ExpectRows(indexed.GetFrame().GetAxes(), Point(1, 0, 0), Point(0, 0, -1), Point(0, 1, 0));
    EXPECT_TRUE(indexed.IsRotated());
    EXPECT_EQ(indexed.GetIndexAngle(), 90.0);
    ExpectNear(indexed.GetOrigin(), Point(4, 5, 6));

    // Neither input is of unit length; both are normalised, and Z is X cross Y: (1,0,0) x (0,-1,0)
    // = (0,0,-1).
    const ProgramZero flip = ProgramZero::FromAxes(Point(), Point(2, 0, 0), Point(0, -3, 0));
    ExpectRows(flip.GetFrame().GetAxes(), Point(1, 0, 0), Point(0, -1, 0), Point(0, 0, -1));
    ExpectNear(flip.GetYAxis(), Point(0, -1, 0));
    ExpectNear(flip.GetXAxis(), Point(1, 0, 0));
    ExpectNear(flip.GetZAxis(), Point(0, 0, -1));

    // Parallel directions span no plane: their cross product is zero and gives no Z axis.
    EXPECT_THROW(ProgramZero::FromAxes(Point(), Point(1, 0, 0), Point(2, 0, 0)), const char*);
}

TEST(ProgramZero, FromAxesStoresAnOrthonormalFrame)
{
    // A y leaning towards x must not shear the frame: the Y the toolpaths are
    // moved with is the Y the view shows (Z cross X).
    const ProgramZero pz = ProgramZero::FromAxes(Point(), Point(1, 0, 0), Point(1, 1, 0));
    const Matrix3x3& a = pz.GetFrame().GetAxes();
    // X is kept and Y is rebuilt: X cross (1,1,0) points along (0,0,1), and that cross X gives
    // (0,1,0).
    ExpectRows(a, Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
    ExpectNear(Point(a[1]), pz.GetYAxis());
    ExpectNear(pz.GetFrame().Transform(Point(0, 1, 0)), Point(0, 1, 0));
}

TEST(ObjectTransform, PlacementMatrix)
{
    const BoundingBox box(Point(0, 0, 0), Point(2, 2, 2));
    ObjectTransform t;
    const glm::mat4 identity = t.GetMatrix(box);
    EXPECT_EQ(identity, glm::mat4(1.0f));

    t.SetOffset(Point(1, 2, 3));
    ExpectNear(Apply(t.GetMatrix(box), Point()), Point(1, 2, 3), 1e-6);

    ObjectTransform c;
    c.SetCentreScale(2.0);
    // The box centre (1,1,1) stays put, so the corner one unit away on each axis ends two units
    // away, at (3,3,3).
    ExpectNear(Apply(c.GetMatrix(box), Point(2, 2, 2)), Point(3, 3, 3), 1e-6);
    ExpectNear(Apply(c.GetMatrix(box), Point(1, 1, 1)), Point(1, 1, 1), 1e-6);

    // Scale about the world origin first, then turn about the box centre.
    ObjectTransform r;
    r.SetScale(2.0);
    r.SetRotZ(90.0);
    r.AddOffset(0, 0, 1);
    // Scaling gives (2,0,0). Seen from the centre (1,1,1) that is (1,-1) in x and y, which turns
    // to (1,1), so the point lands on (2,2,0); the offset then lifts it to z = 1. The centre is
    // that of the box before scaling.
    ExpectNear(Apply(r.GetMatrix(box), Point(1, 0, 0)), Point(2, 2, 1), 1e-5);
    r.AddRotation(0, 0, -90);
    EXPECT_EQ(r.rotZ, 0.0);
}
