#pragma once

#include <glm/fwd.hpp>

#include "bv/Point.h"

struct BoundingBox;

// 3x3 doubles, row by row; element (i, j) is row i. Default: the identity.
struct Matrix3x3 {
    double m[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};

    Matrix3x3() = default;
    Matrix3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21, double m22);

    void SetScaledIdentity(double s);
    double* operator[](int i) { return m[i]; }
    const double* operator[](int i) const { return m[i]; }
    // Exact, element by element.
    bool operator==(const Matrix3x3& o) const;
    bool operator!=(const Matrix3x3& o) const { return !(*this == o); }
    Matrix3x3& operator/=(double s);

    double Determinant() const;
    static double Epsilon() { return 2.220446049250313e-16; }
    // A det of 0 asks for the determinant to be computed here. A singular
    // matrix gives the identity, without report.
    Matrix3x3 Inverse(double det) const;
};

// The row vector p times M.
Point MultiplyRowVector(const Point& p, const Matrix3x3& M);
bool NearlyEqual(double a, double b, double tolerance);

// 4x4 doubles, row by row, used with column vectors (translation in the
// fourth column). Default: the identity.
struct Matrix4x4 {
    double m[4][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}};

    Matrix4x4() = default;
    explicit Matrix4x4(const Matrix3x3& A);

    void SetScaledIdentity(double s);
    static Matrix4x4 Translation(double x, double y, double z);
    Matrix4x4 operator*(const Matrix4x4& B) const;
    double* operator[](int i) { return m[i]; }
    const double* operator[](int i) const { return m[i]; }
    // The same map as a single-precision glm matrix (stored by columns).
    glm::mat4 ToGlm() const;
};

// Rows of axes are the frame's X, Y and Z axes in world coordinates.
// Transform multiplies a row vector by the axes, so a frame made by
// SetRotation turns points through the negative of its angle; every user of
// rotation frames relies on that direction.
struct CoordFrame {
    Point origin;
    Matrix3x3 axes;

    CoordFrame() = default;

    void Reset() { *this = CoordFrame(); }
    // The usual column-vector rotation matrix about the axis (radians), stored
    // as the axes; the origin is kept. A zero axis fails in Point::MakeUnit.
    void SetRotation(Point axis, double angle);
    const Point& GetOrigin() const { return origin; }
    void SetOrigin(const Point& p) { origin = p; }
    const Matrix3x3& GetAxes() const { return axes; }
    void SetAxes(const Matrix3x3& a) { axes = a; }

    // Frame to world: origin + x*X + y*Y + z*Z.
    Point Transform(const Point& p) const;
    // World to frame.
    Point InverseTransform(const Point& w) const;
    Pointf Transform(const Pointf& p) const;
    Pointf InverseTransform(const Pointf& w) const;
    bool IsUnrotated() const { return axes == Matrix3x3(); }
    // [axes | origin; 0 0 0 1] for column vectors. Its linear part applies the
    // transpose of what Transform applies; the two agree only for symmetric axes.
    Matrix4x4 GetMatrix() const;
};

// The work coordinate system of a setup: a frame and a fourth-axis index angle.
struct ProgramZero {
    CoordFrame frame;
    double indexAngle = 0.0; // degrees

    ProgramZero() = default;

    static ProgramZero FromOrigin(const Point& origin);
    // Rotation about the world X axis through the angle (degrees).
    static ProgramZero FromIndexAngle(double degrees, const Point& origin);
    // Z = x cross y, and Y is made perpendicular as unit(Z cross X), so the
    // frame stored always matches GetYAxis. Parallel or zero axes fail in
    // Point::MakeUnit.
    static ProgramZero FromAxes(const Point& origin, Point x, Point y);

    const CoordFrame& GetFrame() const { return frame; }
    const Point& GetOrigin() const { return frame.origin; }
    void SetOrigin(const Point& p) { frame.origin = p; }
    Point GetXAxis() const { return Point(frame.axes[0]); }
    Point GetZAxis() const { return Point(frame.axes[2]); }
    // unit(Z cross X), computed rather than read from the axes.
    Point GetYAxis() const;
    bool IsRotated() const { return !frame.IsUnrotated(); }
    bool IsValid() const { return true; }
    double GetIndexAngle() const { return indexAngle; }
};

// The pending placement of one model object while the user arranges it.
struct ObjectTransform {
    double scale = 1.0;
    double centreScale = 1.0;
    double rotX = 0.0; // degrees
    double rotY = 0.0;
    double rotZ = 0.0;
    Point offset;

    ObjectTransform() = default;

    void SetScale(double s) { scale = s; }
    void SetCentreScale(double s) { centreScale = s; }
    void SetRotX(double a) { rotX = a; }
    void SetRotY(double a) { rotY = a; }
    void SetRotZ(double a) { rotZ = a; }
    void SetRotation(double x, double y, double z) { rotX = x; rotY = y; rotZ = z; }
    void AddRotation(double x, double y, double z) { rotX += x; rotY += y; rotZ += z; }
    void SetOffset(const Point& p) { offset = p; }
    void AddOffset(const Point& p) { offset += p; }
    void AddOffset(double dx, double dy, double dz) { offset += Point(dx, dy, dz); }

    // Applied to a point: scale about the origin, then scale by centreScale and
    // rotate about X, Y, Z around the centre of the box, then shift by offset.
    glm::mat4 GetMatrix(const BoundingBox& box) const;
};
