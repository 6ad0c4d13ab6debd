/*
 * Matrix and frame arithmetic for placing geometry, mostly in double precision. CoordFrame maps a
 * point to its origin plus the point as a row vector times axes, and undoes this with the inverse
 * of axes. ProgramZero builds such frames from an origin, an index angle or two axis directions.
 * ObjectTransform works apart from these and composes its matrix in glm around the centre of a
 * bounding box.
 */
#include "bv/Matrix.h"

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>

#include "bv/BoundingBox.h"

namespace {


} // namespace

// ---- Matrix3x3 ----

Matrix3x3::Matrix3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                     double m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

void Matrix3x3::SetScaledIdentity(double s)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? s : 0.0;
}

bool Matrix3x3::operator==(const Matrix3x3& o) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

Matrix3x3& Matrix3x3::operator/=(double s)
{
    for (auto& row : m)
        for (double& e : row)
            e /= s;
    return *this;
}

double Matrix3x3::Determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) + m[1][0] * (m[0][2] * m[2][1] - m[0][1] * m[2][2]) +
           m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
}

Matrix3x3 Matrix3x3::Inverse(double det) const
{
    // A det of 0.0 asks for the determinant to be computed here; another value is used as given,
    // so it must be this matrix's own.
    if (det == 0.0)
        det = Determinant();
    // A determinant within Epsilon() of zero gives a default matrix instead of a division that
    // would blow up, and the caller gets no other sign of it.
    if (std::fabs(det - 0.0) <= Epsilon())
        return Matrix3x3();
    // These are the cofactors already transposed, so dividing by the determinant completes the
    // inverse. For a diagonal of 2, 4, 5 the determinant is 40 and the first entry becomes 4 * 5 /
    // 40 = 0.5.
    Matrix3x3 r(m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
                m[0][1] * m[1][2] - m[0][2] * m[1][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
                m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2],
                m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
                m[0][0] * m[1][1] - m[0][1] * m[1][0]);
    r /= det;
    return r;
}

Point MultiplyRowVector(const Point& p, const Matrix3x3& M)
{
    return Point(p.x * M[0][0] + p.y * M[1][0] + p.z * M[2][0], p.x * M[0][1] + p.y * M[1][1] + p.z * M[2][1],
                 p.x * M[0][2] + p.y * M[1][2] + p.z * M[2][2]);
}

// The tolerance is absolute and inclusive; a NaN on either side gives false.
bool NearlyEqual(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// ---- Matrix4x4 ----

Matrix4x4::Matrix4x4(const Matrix3x3& A)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = A[i][j];
        m[i][3] = 0.0;
    }
    m[3][0] = m[3][1] = m[3][2] = 0.0;
    m[3][3] = 1.0;
}

void Matrix4x4::SetScaledIdentity(double s)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? s : 0.0;
}

Matrix4x4 Matrix4x4::Translation(double x, double y, double z)
{
    Matrix4x4 r;
    r.m[0][3] = x;
    r.m[1][3] = y;
    r.m[2][3] = z;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& B) const
{
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m[i][k] * B.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

glm::mat4 Matrix4x4::ToGlm() const
{
    // Our rows read as glm's columns give the transpose; transposing back makes
    // the glm matrix act on column vectors as this one does.
    const glm::dmat4 asColumns = glm::make_mat4(&m[0][0]);
    return glm::mat4(glm::transpose(asColumns));
}

// ---- CoordFrame ----

void CoordFrame::SetRotation(Point axis, double angle)
{
    // The formula below holds only for an axis of length one. A zero angle gives c = 1 and s = 0,
    // hence the identity. The axis is a copy, so the caller's point keeps its length.
    axis.MakeUnit();
    const double x = axis.x, y = axis.y, z = axis.z;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    axes = Matrix3x3(x * x + (1.0 - x * x) * c, x * y * t - z * s, x * z * t + y * s,  //
                     x * y * t + z * s, y * y + (1.0 - y * y) * c, y * z * t - x * s,  //
                     x * z * t - y * s, y * z * t + x * s, z * z + (1.0 - z * z) * c);
}

Point CoordFrame::Transform(const Point& p) const { return origin + MultiplyRowVector(p, axes); }

Point CoordFrame::InverseTransform(const Point& w) const { return MultiplyRowVector(w - origin, axes.Inverse(0.0)); }

Pointf CoordFrame::Transform(const Pointf& p) const { return Pointf(Transform(Point(p))); }

Pointf CoordFrame::InverseTransform(const Pointf& w) const
{
    // The origin is narrowed to float before the subtraction, so this overload can differ slightly
    // from the double one.
    const Pointf diff = w - Pointf(origin);
    return Pointf(MultiplyRowVector(Point(diff), axes.Inverse(0.0)));
}

Matrix4x4 CoordFrame::GetMatrix() const { return Matrix4x4::Translation(origin.x, origin.y, origin.z) * Matrix4x4(axes); }

// ---- ProgramZero ----

ProgramZero ProgramZero::FromOrigin(const Point& origin)
{
    ProgramZero pz;
    pz.frame.origin = origin;
    return pz;
}

ProgramZero ProgramZero::FromIndexAngle(double degrees, const Point& origin)
{
    ProgramZero pz;
    // SetRotation takes radians while indexAngle keeps the degrees: 90 is passed on as about
    // 1.5708.
    pz.frame.SetRotation(Point(1.0, 0.0, 0.0), degrees * std::numbers::pi / 180.0);
    pz.frame.origin = origin;
    pz.indexAngle = degrees;
    return pz;
}

ProgramZero ProgramZero::FromAxes(const Point& origin, Point x, Point y)
{
    // Z comes from x and y as given, so they must not be parallel: their cross product would be
    // zero and have no direction.
    Point z = x.Cross(y);
    z.MakeUnit();
    x.MakeUnit();
    y.MakeUnit();
    // A y not perpendicular to x would shear every toolpath moved by this
    // frame, while the view shows Z cross X as Y; store the one Y both agree on.
    y = z.Cross(x);
    y.MakeUnit();
    ProgramZero pz;
    pz.frame.origin = origin;
    pz.frame.axes = Matrix3x3(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
    return pz;
}

Point ProgramZero::GetYAxis() const
{
    Point y = GetZAxis().Cross(GetXAxis());
    y.MakeUnit();
    return y;
}

// ---- ObjectTransform ----

glm::mat4 ObjectTransform::GetMatrix(const BoundingBox& box) const
{
    const Point c = box.GetCenter();
    const glm::vec3 centre(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
    const auto radians = [](double degrees) { return static_cast<float>(degrees * std::numbers::pi / 180.0); };
    const float cs = static_cast<float>(centreScale), s = static_cast<float>(scale);

    // Each glm call multiplies on the right, so a point meets these steps from last to first:
    // scale, shift by minus centre, centreScale, rotation about X, Y and Z, shift back, offset.
    // The centre is subtracted after the first scale, so it counts in scaled coordinates. With
    // scale 1, centreScale 2, no rotation or offset and centre (10, 0, 0), the point (11, 0, 0)
    // goes to 1, then 2, then 12 along x.
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(static_cast<float>(offset.x), static_cast<float>(offset.y), static_cast<float>(offset.z)));
    m = glm::translate(m, centre);
    m = glm::rotate(m, radians(rotZ), glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::rotate(m, radians(rotY), glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, radians(rotX), glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::scale(m, glm::vec3(cs, cs, cs));
    m = glm::translate(m, -centre);
    m = glm::scale(m, glm::vec3(s, s, s));
    return m;
}
