#pragma once

#include <cmath>
#include <iosfwd>

// Points double as vectors: there is no separate vector type. Two points are
// equal when they lie within POINT_TOLERANCE of each other (a Euclidean
// distance, so equality is not transitive).

inline constexpr double POINT_TOLERANCE = 1e-5;

struct Point;
struct Pointf;
struct Point2d;

struct Pointf {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Pointf() = default;
    Pointf(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit Pointf(const float v[3]) : x(v[0]), y(v[1]), z(v[2]) {}
    // Narrowing to single precision is never silent.
    explicit Pointf(const Point& p);
    explicit Pointf(const Point2d& p);

    Pointf& operator*=(double s) { const float f = static_cast<float>(s); x *= f; y *= f; z *= f; return *this; }
    Pointf& operator/=(double s) { const float f = static_cast<float>(s); x /= f; y /= f; z /= f; return *this; }
    Pointf& operator+=(const Pointf& p) { x += p.x; y += p.y; z += p.z; return *this; }
    Pointf& operator-=(const Pointf& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    Pointf operator*(double s) const { Pointf r(*this); return r *= s; }
    Pointf operator/(double s) const { Pointf r(*this); return r /= s; }
    Pointf operator+(const Pointf& p) const { return Pointf(x + p.x, y + p.y, z + p.z); }
    Pointf operator-(const Pointf& p) const { return Pointf(x - p.x, y - p.y, z - p.z); }

    bool operator==(const Pointf& p) const { return Distance(p) <= POINT_TOLERANCE; }
    bool operator!=(const Pointf& p) const { return Distance(p) > POINT_TOLERANCE; }
    bool IsIdentical(const Pointf& p) const { return x == p.x && y == p.y && z == p.z; }

    double DistanceSquared(const Pointf& p) const;
    double Distance(const Pointf& p) const { return std::sqrt(DistanceSquared(p)); }
    double DistanceXYSquared(const Pointf& p) const;
    double DistanceXY(const Pointf& p) const { return std::sqrt(DistanceXYSquared(p)); }
    float Dot(const Pointf& p) const { return x * p.x + y * p.y + z * p.z; }
    Pointf Cross(const Pointf& p) const { return Pointf(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x); }
    float CrossZ(const Pointf& p) const { return x * p.y - y * p.x; }
    double LengthSquared() const { return static_cast<double>(x * x + y * y + z * z); }
    double Length() const { return std::sqrt(LengthSquared()); }

    // Throws the text "ERROR: Pointf::MakeUnit(), Point=<0,0,0>" (a C string)
    // on a zero vector; Normalize reports it by returning false instead.
    bool MakeUnit();
    bool Normalize();

    Pointf& Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; return *this; }

    Pointf& RotateX(double angle);
    Pointf& RotateY(double angle);
    Pointf& RotateZ(double angle);
    Pointf& RotateXDegrees(double degrees);
    Pointf& RotateYDegrees(double degrees);
    Pointf& RotateZDegrees(double degrees);

    // Nearest point of the line a-b (this is a) to the Z axis in XY; see Point.
    bool ClosestPointToZAxis(const Pointf& b, Point& X, double& t) const;
};

struct Point2d {
    double x = 0.0;
    double y = 0.0;

    Point2d() = default;
    Point2d(double x_, double y_) : x(x_), y(y_) {}
    explicit Point2d(const double v[2]) : x(v[0]), y(v[1]) {}
    explicit Point2d(const Point& p);

    Point2d& operator*=(double s) { x *= s; y *= s; return *this; }
    Point2d& operator/=(double s) { x /= s; y /= s; return *this; }
    Point2d& operator+=(const Point2d& p) { x += p.x; y += p.y; return *this; }
    Point2d& operator-=(const Point2d& p) { x -= p.x; y -= p.y; return *this; }
    Point2d operator*(double s) const { return Point2d(x * s, y * s); }
    Point2d operator/(double s) const { return Point2d(x / s, y / s); }
    Point2d operator+(const Point2d& p) const { return Point2d(x + p.x, y + p.y); }
    Point2d operator-(const Point2d& p) const { return Point2d(x - p.x, y - p.y); }

    bool operator==(const Point2d& p) const { return Distance(p) <= POINT_TOLERANCE; }
    bool operator!=(const Point2d& p) const { return Distance(p) > POINT_TOLERANCE; }
    bool IsIdentical(const Point2d& p) const { return x == p.x && y == p.y; }

    double DistanceSquared(const Point2d& p) const { const double dx = p.x - x, dy = p.y - y; return dx * dx + dy * dy; }
    double Distance(const Point2d& p) const { return std::sqrt(DistanceSquared(p)); }
    // Measured against the x and y of p only.
    double Distance(const Point& p) const;
    double Dot(const Point2d& p) const { return x * p.x + y * p.y; }
    double Cross(const Point2d& p) const { return x * p.y - y * p.x; }
    double LengthSquared() const { return x * x + y * y; }
    double Length() const { return std::sqrt(LengthSquared()); }

    // Throws the text "ERROR: Point2d::MakeUnit(), Point=<0,0>" (a C string)
    // on a zero vector; Normalize reports it by returning false instead.
    bool MakeUnit();
    bool Normalize();

    Point2d& Rotate(double angle);
    Point2d& RotateDegrees(double degrees);

    // Called on a, the start of segment a-b. Writes t always and the foot when
    // wanted; with clamp the foot stays on the segment. Returns |p - foot|.
    double ProjectOntoSegment(const Point2d& b, const Point2d& p, Point2d* foot, double& t, bool clamp) const;
    // Foot on the infinite line a-b. The distance is always written.
    void ProjectOntoLine(const Point2d& b, const Point2d& p, double& distance, Point2d* foot = nullptr, double* t = nullptr) const;
    double ClosestPointOnSegment(const Point2d& b, const Point2d& p, Point2d* foot = nullptr, double* t = nullptr) const;
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Point() = default;
    Point(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit Point(const double v[3]) : x(v[0]), y(v[1]), z(v[2]) {}
    // Widening is exact, so it may happen implicitly.
    Point(const Pointf& p) : x(p.x), y(p.y), z(p.z) {}
    explicit Point(const Point2d& p) : x(p.x), y(p.y), z(0.0) {}
    Point(const Point2d& p, double z_) : x(p.x), y(p.y), z(z_) {}

    Point& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    Point& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
    Point& operator+=(const Point& p) { x += p.x; y += p.y; z += p.z; return *this; }
    Point& operator-=(const Point& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    Point operator*(double s) const { return Point(x * s, y * s, z * s); }
    Point operator/(double s) const { return Point(x / s, y / s, z / s); }
    Point operator+(const Point& p) const { return Point(x + p.x, y + p.y, z + p.z); }
    Point operator-(const Point& p) const { return Point(x - p.x, y - p.y, z - p.z); }

    bool operator==(const Point& p) const { return Distance(p) <= POINT_TOLERANCE; }
    bool operator!=(const Point& p) const { return Distance(p) > POINT_TOLERANCE; }
    bool IsIdentical(const Point& p) const { return x == p.x && y == p.y && z == p.z; }

    double DistanceSquared(const Point& p) const
    {
        const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
        return dx * dx + dy * dy + dz * dz;
    }
    double Distance(const Point& p) const { return std::sqrt(DistanceSquared(p)); }
    double DistanceXYSquared(const Point& p) const { const double dx = p.x - x, dy = p.y - y; return dx * dx + dy * dy; }
    double DistanceXY(const Point& p) const { return std::sqrt(DistanceXYSquared(p)); }
    double Dot(const Point& p) const { return x * p.x + y * p.y + z * p.z; }
    Point Cross(const Point& p) const { return Point(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x); }
    double CrossZ(const Point& p) const { return x * p.y - y * p.x; }
    double LengthSquared() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(LengthSquared()); }

    // Throws the text "ERROR: Point::MakeUnit(), Point=<0,0,0>" (a C string)
    // on a zero vector and leaves the point unchanged; Normalize reports it by
    // returning false instead.
    bool MakeUnit();
    bool Normalize();

    Point& Set(double x_, double y_, double z_) { x = x_; y = y_; z = z_; return *this; }
    // 1 gives y, 2 gives z, anything else x.
    double GetCoord(int axis) const { return axis == 1 ? y : (axis == 2 ? z : x); }

    // Counter-clockwise seen from the positive end of the axis.
    Point& RotateX(double angle);
    Point& RotateY(double angle);
    Point& RotateZ(double angle);
    Point& RotateXDegrees(double degrees);
    Point& RotateYDegrees(double degrees);
    Point& RotateZDegrees(double degrees);

    // Segment and line queries, called on a, the first point of segment a-b.
    // Writes t always and the foot when wanted; with clamp t stays in [0, 1].
    double ProjectOntoSegment(const Point& b, const Point& p, Point* foot, double& t, bool clamp) const;
    // False, with only t written, when limit is set and the foot falls off the segment.
    bool ProjectOntoLine(const Point& b, const Point& p, double& distance, Point* foot, double& t, bool limit) const;
    double ClosestPointOnSegment(const Point& b, const Point& p, Point* foot = nullptr, double* t = nullptr) const;
    double DistanceToSegment(const Point& b, const Point& p) const;

    // Line-line queries: this is a, the first line runs a-b, the second c-d.
    // X is written only on success.
    bool ClosestPointOfLines(const Point& b, const Point& c, const Point& d, Point& X) const;
    bool ClosestPointsOfLines(const Point& b, const Point& c, const Point& d, double& t, double& s, Point& X) const;
    bool ClosestPointsOfLines(const Point& b, const Point& c, const Point& d, Point& X1, Point& X2, double& t, double& s) const;
    // Crossings (0, 1 or 2) of the infinite line a-b with a circle in the XY
    // plane; z of the crossings follows the line.
    int IntersectCircleXY(const Point& b, const Point& centre, double radius, double& t1, double& t2, Point& X1, Point& X2) const;
    // The point of line a-b whose XY lies nearest the origin.
    bool ClosestPointToZAxis(const Point& b, Point& X, double& t) const;
};

inline Pointf::Pointf(const Point& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)) {}
inline Pointf::Pointf(const Point2d& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(0.0f) {}
inline Point2d::Point2d(const Point& p) : x(p.x), y(p.y) {}
inline double Point2d::Distance(const Point& p) const { const double dx = p.x - x, dy = p.y - y; return std::sqrt(dx * dx + dy * dy); }

// Text form "<x,y,z>" with three decimals. The stream's flags and precision
// are left as they were found.
std::ostream& operator<<(std::ostream& os, const Point& p);
std::ostream& operator<<(std::ostream& os, const Pointf& p);
std::ostream& operator<<(std::ostream& os, const Point2d& p);

// Distance from p to segment a-b, measured to the foot of p on it however
// short it is; a segment of no length is its start.
double PointSegmentDistance(const Point& a, const Point& b, const Point& p);
double PointSegmentDistance(const Pointf& a, const Pointf& b, const Pointf& p);
double PointSegmentDistance(const Point2d& a, const Point2d& b, const Point2d& p);
double PointSegmentDistanceSquared(const Point& a, const Point& b, const Point& p);
// In the XY plane; z of all three is ignored.
double PointSegmentDistanceXY(const Point& a, const Point& b, const Point& p);
double PointSegmentDistanceSquared2d(const Point2d& a, const Point2d& b, const Point2d& p);
double PointSegmentDistanceSquared2d(const Point2d& a, const Point2d& b, const Point2d& p, Point2d& foot);
inline double PointSegmentDistance2d(const Point2d& a, const Point2d& b, const Point2d& p) { return PointSegmentDistance(a, b, p); }
