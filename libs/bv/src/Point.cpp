#include "bv/Point.h"

#include <algorithm>
#include <ios>
#include <ostream>

namespace {

constexpr double kPi = 3.141592653589793;

double ToRadians(double degrees) { return degrees * kPi / 180.0; }

// Writes "<" coordinates ">" in fixed notation with three decimals, leaving the
// stream's own format as it was so that later numbers keep their digits.
template <typename... Coords>
std::ostream& WriteCoords(std::ostream& os, Coords... coords)
{
    const std::ios_base::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    os.setf(std::ios_base::fixed, std::ios_base::floatfield);
    os.precision(3);
    os << '<';
    const char* sep = "";
    ((os << sep << coords, sep = ","), ...);
    os << '>';
    os.flags(flags);
    os.precision(precision);
    return os;
}

} // namespace

// ---- Pointf ----

double Pointf::DistanceSquared(const Pointf& p) const
{
    const float dx = p.x - x, dy = p.y - y, dz = p.z - z;
    return static_cast<double>(dx * dx) + static_cast<double>(dy * dy) + static_cast<double>(dz * dz);
}

double Pointf::DistanceXYSquared(const Pointf& p) const
{
    const float dx = p.x - x, dy = p.y - y;
    return static_cast<double>(dx * dx) + static_cast<double>(dy * dy);
}

bool Pointf::MakeUnit()
{
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0f)
        throw "ERROR: Pointf::MakeUnit(), Point=<0,0,0>";
    x /= len;
    y /= len;
    z /= len;
    return true;
}

bool Pointf::Normalize()
{
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0f)
        return false;
    x /= len;
    y /= len;
    z /= len;
    return true;
}

Pointf& Pointf::RotateX(double angle)
{
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const float ny = y * c - z * s, nz = y * s + z * c;
    y = ny;
    z = nz;
    return *this;
}

Pointf& Pointf::RotateY(double angle)
{
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const float nx = x * c + z * s, nz = -x * s + z * c;
    x = nx;
    z = nz;
    return *this;
}

Pointf& Pointf::RotateZ(double angle)
{
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const float nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
    return *this;
}

Pointf& Pointf::RotateXDegrees(double degrees) { return RotateX(ToRadians(degrees)); }
Pointf& Pointf::RotateYDegrees(double degrees) { return RotateY(ToRadians(degrees)); }
Pointf& Pointf::RotateZDegrees(double degrees) { return RotateZ(ToRadians(degrees)); }

// ---- Point2d ----

bool Point2d::MakeUnit()
{
    const double len = Length();
    if (len == 0.0)
        throw "ERROR: Point2d::MakeUnit(), Point=<0,0>";
    x /= len;
    y /= len;
    return true;
}

bool Point2d::Normalize()
{
    const double len = Length();
    if (len == 0.0)
        return false;
    x /= len;
    y /= len;
    return true;
}

Point2d& Point2d::Rotate(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
    return *this;
}

Point2d& Point2d::RotateDegrees(double degrees) { return Rotate(ToRadians(degrees)); }

double Point2d::ProjectOntoSegment(const Point2d& b, const Point2d& p, Point2d* foot, double& t, bool clamp) const
{
    const Point2d d = b - *this;
    const double len2 = d.x * d.x + d.y * d.y;
    if (len2 == 0.0) {
        t = 0.0;
        if (foot)
            *foot = *this;
        return p.Distance(*this);
    }
    t = (p - *this).Dot(d) / len2;
    if (clamp) {
        if (t < 0.0)
            t = 0.0;
        else if (t > 1.0)
            t = 1.0;
    }
    const Point2d f = *this + d * t;
    if (foot)
        *foot = f;
    return p.Distance(f);
}

void Point2d::ProjectOntoLine(const Point2d& b, const Point2d& p, double& distance, Point2d* foot, double* t) const
{
    const Point2d d = b - *this;
    const double len = d.Length();
    const double tt = (p - *this).Dot(d) / (len * len);
    const Point2d f = *this + d * tt;
    distance = p.Distance(f);
    if (foot)
        *foot = f;
    if (t)
        *t = tt;
}

double Point2d::ClosestPointOnSegment(const Point2d& b, const Point2d& p, Point2d* foot, double* t) const
{
    double distance = 0.0, tt = 0.0;
    Point2d f;
    ProjectOntoLine(b, p, distance, &f, &tt);
    if (tt < 0.0) {
        f = *this;
        distance = p.Distance(*this);
        tt = 0.0;
    } else if (tt > 1.0) {
        f = b;
        distance = p.Distance(b);
        tt = 1.0;
    }
    if (foot)
        *foot = f;
    if (t)
        *t = tt;
    return distance;
}

// ---- Point ----

bool Point::MakeUnit()
{
    const double len = Length();
    if (len == 0.0)
        throw "ERROR: Point::MakeUnit(), Point=<0,0,0>";
    x /= len;
    y /= len;
    z /= len;
    return true;
}

bool Point::Normalize()
{
    const double len = Length();
    if (len == 0.0)
        return false;
    x /= len;
    y /= len;
    z /= len;
    return true;
}

Point& Point::RotateX(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double ny = y * c - z * s, nz = y * s + z * c;
    y = ny;
    z = nz;
    return *this;
}

Point& Point::RotateY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double nx = x * c + z * s, nz = -x * s + z * c;
    x = nx;
    z = nz;
    return *this;
}

Point& Point::RotateZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
    return *this;
}

Point& Point::RotateXDegrees(double degrees) { return RotateX(ToRadians(degrees)); }
Point& Point::RotateYDegrees(double degrees) { return RotateY(ToRadians(degrees)); }
Point& Point::RotateZDegrees(double degrees) { return RotateZ(ToRadians(degrees)); }

double Point::ProjectOntoSegment(const Point& b, const Point& p, Point* foot, double& t, bool clamp) const
{
    const Point d = b - *this;
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (len2 == 0.0) {
        t = 0.0;
        if (foot)
            *foot = *this;
        return p.Distance(*this);
    }
    t = (p - *this).Dot(d) / len2;
    if (clamp) {
        if (t < 0.0)
            t = 0.0;
        else if (t > 1.0)
            t = 1.0;
    }
    const Point f = *this + d * t;
    if (foot)
        *foot = f;
    return p.Distance(f);
}

bool Point::ProjectOntoLine(const Point& b, const Point& p, double& distance, Point* foot, double& t, bool limit) const
{
    const Point d = b - *this;
    t = (p - *this).Dot(d) / d.LengthSquared();
    if (limit && (t < 0.0 || t > 1.0))
        return false;
    const Point f = *this + d * t;
    distance = p.Distance(f);
    if (foot)
        *foot = f;
    return true;
}

double Point::ClosestPointOnSegment(const Point& b, const Point& p, Point* foot, double* t) const
{
    double distance = 0.0, tt = 0.0;
    Point f;
    ProjectOntoLine(b, p, distance, &f, tt, false);
    if (tt < 0.0) {
        f = *this;
        distance = p.Distance(*this);
        tt = 0.0;
    } else if (tt > 1.0) {
        f = b;
        distance = p.Distance(b);
        tt = 1.0;
    }
    if (foot)
        *foot = f;
    if (t)
        *t = tt;
    return distance;
}

double Point::DistanceToSegment(const Point& b, const Point& p) const
{
    if (*this == b)
        return p.Distance(*this);
    const Point d = b - *this;
    const double t = (p - *this).Dot(d) / d.LengthSquared();
    Point foot;
    if (t >= 1.0)
        foot = b;
    else if (t <= 0.0)
        foot = *this;
    else
        foot = *this + d * t;
    return foot.Distance(p);
}

// ---- Text form ----

std::ostream& operator<<(std::ostream& os, const Point& p) { return WriteCoords(os, p.x, p.y, p.z); }
std::ostream& operator<<(std::ostream& os, const Pointf& p) { return WriteCoords(os, p.x, p.y, p.z); }
std::ostream& operator<<(std::ostream& os, const Point2d& p) { return WriteCoords(os, p.x, p.y); }

// ---- Point to segment distances ----

namespace {

constexpr double kMinSegmentLengthSquared = 1e-5;

template <typename P>
P SegmentFoot(const P& a, const P& b, const P& p)
{
    const P d = b - a;
    double t = (p - a).Dot(d) / std::max(d.Dot(d), kMinSegmentLengthSquared);
    t = std::max(0.0, t);
    t = std::min(1.0, t);
    return a + d * t;
}

} // namespace

double PointSegmentDistance(const Point& a, const Point& b, const Point& p) { return p.Distance(SegmentFoot(a, b, p)); }

double PointSegmentDistance(const Point2d& a, const Point2d& b, const Point2d& p) { return p.Distance(SegmentFoot(a, b, p)); }

double PointSegmentDistance(const Pointf& a, const Pointf& b, const Pointf& p)
{
    const Pointf d = b - a;
    const float dd = d.Dot(d);
    double t = static_cast<double>((p - a).Dot(d)) / std::max(static_cast<double>(dd), kMinSegmentLengthSquared);
    t = std::max(0.0, t);
    t = std::min(1.0, t);
    const float tf = static_cast<float>(t);
    const Pointf foot(a.x + d.x * tf, a.y + d.y * tf, a.z + d.z * tf);
    return p.Distance(foot);
}

double PointSegmentDistanceSquared(const Point& a, const Point& b, const Point& p)
{
    const double dist = PointSegmentDistance(a, b, p);
    return dist * dist;
}

double PointSegmentDistanceXY(const Point& a, const Point& b, const Point& p)
{
    return PointSegmentDistance(Point2d(a), Point2d(b), Point2d(p));
}

double PointSegmentDistanceSquared2d(const Point2d& a, const Point2d& b, const Point2d& p)
{
    return p.DistanceSquared(SegmentFoot(a, b, p));
}

double PointSegmentDistanceSquared2d(const Point2d& a, const Point2d& b, const Point2d& p, Point2d& foot)
{
    foot = SegmentFoot(a, b, p);
    return p.DistanceSquared(foot);
}
