#include "bv/Point.h"

#include <algorithm>
#include <ios>
#include <numbers>
#include <ostream>

namespace {

double ToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Turns the pair (u, v) by the angle whose cosine and sine are c and s; every axis
// rotation of every point type is this on two of its coordinates.
template <typename T>
void RotatePair(T& u, T& v, T c, T s)
{
    const T nu = u * c - v * s, nv = u * s + v * c;
    u = nu;
    v = nv;
}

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

// Foot of p on the segment a-b (on its line when clamp is false), the parameter t of
// that foot and its distance; a segment of no length answers with a.
template <typename P>
double ProjectOntoSegmentOf(const P& a, const P& b, const P& p, P* foot, double& t, bool clamp)
{
    const P d = b - a;
    const double len2 = d.LengthSquared();
    if (len2 == 0.0) {
        t = 0.0;
        if (foot)
            *foot = a;
        return p.Distance(a);
    }
    t = (p - a).Dot(d) / len2;
    if (clamp) {
        if (t < 0.0)
            t = 0.0;
        else if (t > 1.0)
            t = 1.0;
    }
    const P f = a + d * t;
    if (foot)
        *foot = f;
    return p.Distance(f);
}

// Moves a foot found on the line a-b (parameter tt, distance from p) to the nearer
// end when it lies beyond one, and hands out what the caller asked for.
template <typename P>
double ClampFootToSegment(const P& a, const P& b, const P& p, double distance, P f, double tt, P* foot, double* t)
{
    if (tt < 0.0) {
        f = a;
        distance = p.Distance(a);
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
    if (!Normalize())
        throw "ERROR: Pointf::MakeUnit(), Point=<0,0,0>";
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
    RotatePair(y, z, static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    return *this;
}

Pointf& Pointf::RotateY(double angle)
{
    RotatePair(z, x, static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    return *this;
}

Pointf& Pointf::RotateZ(double angle)
{
    RotatePair(x, y, static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    return *this;
}

Pointf& Pointf::RotateXDegrees(double degrees) { return RotateX(ToRadians(degrees)); }
Pointf& Pointf::RotateYDegrees(double degrees) { return RotateY(ToRadians(degrees)); }
Pointf& Pointf::RotateZDegrees(double degrees) { return RotateZ(ToRadians(degrees)); }

// ---- Point2d ----

bool Point2d::MakeUnit()
{
    if (!Normalize())
        throw "ERROR: Point2d::MakeUnit(), Point=<0,0>";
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
    RotatePair(x, y, std::cos(angle), std::sin(angle));
    return *this;
}

Point2d& Point2d::RotateDegrees(double degrees) { return Rotate(ToRadians(degrees)); }

double Point2d::ProjectOntoSegment(const Point2d& b, const Point2d& p, Point2d* foot, double& t, bool clamp) const
{
    return ProjectOntoSegmentOf(*this, b, p, foot, t, clamp);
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
    return ClampFootToSegment(*this, b, p, distance, f, tt, foot, t);
}

// ---- Point ----

bool Point::MakeUnit()
{
    if (!Normalize())
        throw "ERROR: Point::MakeUnit(), Point=<0,0,0>";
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
    RotatePair(y, z, std::cos(angle), std::sin(angle));
    return *this;
}

Point& Point::RotateY(double angle)
{
    RotatePair(z, x, std::cos(angle), std::sin(angle));
    return *this;
}

Point& Point::RotateZ(double angle)
{
    RotatePair(x, y, std::cos(angle), std::sin(angle));
    return *this;
}

Point& Point::RotateXDegrees(double degrees) { return RotateX(ToRadians(degrees)); }
Point& Point::RotateYDegrees(double degrees) { return RotateY(ToRadians(degrees)); }
Point& Point::RotateZDegrees(double degrees) { return RotateZ(ToRadians(degrees)); }

double Point::ProjectOntoSegment(const Point& b, const Point& p, Point* foot, double& t, bool clamp) const
{
    return ProjectOntoSegmentOf(*this, b, p, foot, t, clamp);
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
    return ClampFootToSegment(*this, b, p, distance, f, tt, foot, t);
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

// The foot is found on a segment however short: a floor under the squared
// length drew it towards the segment's start on one shorter than the floor's
// root, in whatever unit the points are (a curve's chords in inches, a tiny
// drawing). A segment whose squared length is no positive number (none, or
// one that underflows) is its start.
template <typename P>
P SegmentFoot(const P& a, const P& b, const P& p)
{
    const P d = b - a;
    const double dd = d.Dot(d);
    if (!(dd > 0.0))
        return a;
    double t = (p - a).Dot(d) / dd;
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
    if (!(dd > 0.0f))
        return p.Distance(a);
    double t = static_cast<double>((p - a).Dot(d)) / static_cast<double>(dd);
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
