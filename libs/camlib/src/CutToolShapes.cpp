/*
 * Lowers the height of a single cell to what a milling tool leaves, standing at a point or swept
 * along a straight move. The functions for standing shapes serve the segment classes too, which
 * apply them at the ends of the move and then work out the surface swept between. CutSegment
 * prepares the move with its lower end as A, so the slope is not negative, and the formulas and
 * early exits rely on that order.
 */
#include "camlib/CutToolShapes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 3.141592653589793 / 180.0;
constexpr int kMaxTorusPasses = 25;
// Relative: the solver stops when the torus slope is within 0.5 % of the move's.
constexpr double kTorusTolerance = 0.005;
// Keeps the flank's projection finite for moves of next to no length in XY.
constexpr double kMinLengthSquared = 1e-5;

// Rejections compare squares, so that cells out of reach cost no square root.
double DistanceXYSquared(const Point& a, const Point& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

void BoxAround(const Point& a, const Point& b, double reach, double& xmin, double& ymin, double& xmax,
               double& ymax)
{
    xmin = std::min(a.x, b.x) - reach;
    ymin = std::min(a.y, b.y) - reach;
    xmax = std::max(a.x, b.x) + reach;
    ymax = std::max(a.y, b.y) + reach;
}

} // namespace

CutToolProfile CutToolProfile::Bull(double radius, double cornerRadius, double fluteLength)
{
    CutToolProfile p;
    p.kind = kBull;
    p.radius = radius;
    p.cornerRadius = cornerRadius;
    p.fluteLength = fluteLength;
    return p;
}

CutToolProfile CutToolProfile::Ball(double radius, double fluteLength)
{
    CutToolProfile p = Bull(radius, radius, fluteLength);
    p.kind = kBall;
    return p;
}

CutToolProfile CutToolProfile::Flat(double radius, double fluteLength)
{
    CutToolProfile p = Bull(radius, 0.0, fluteLength);
    p.kind = kFlat;
    return p;
}

// Needs radius and cornerRadius set beforehand, since the flank starts where it is tangent to the
// corner rounding. The angle is measured from the axis. Radius 5, corner 1 and 30 degrees start
// the flank 0.5 above the tip at radius 4.866; a shank of 8 then makes the cone 3.134 / tan 30 =
// 5.43 high. The limit of 89 keeps the tangent finite.
void CutToolProfile::SetTaper(double angleDegrees, double shank)
{
    const double angle = std::clamp(angleDegrees, 0.0, 89.0);
    const double a = angle * kDegToRad;
    if (cornerRadius == 0.0) {
        taperStartRadius = radius;
        taperStartHeight = 0.0;
    } else {
        taperStartHeight = cornerRadius * (1.0 - std::sin(a));
        taperStartRadius = radius - cornerRadius + cornerRadius * std::cos(a);
    }
    shankRadius = shank;
    taperAngle = angle;
    // An angle of 0 has no cone and so no finite height.
    taperHeight = angle > 0.0 ? (shankRadius - taperStartRadius) / std::tan(a) : 0.0;
}

bool CutFlatDisc(const Point& tip, double radius, Point& cell)
{
    if (tip.z > cell.z || DistanceXYSquared(tip, cell) > radius * radius)
        return false;
    cell.z = tip.z;
    return true;
}

bool CutBall(const Point& tip, double radius, Point& cell)
{
    if (tip.z > cell.z)
        return false;
    const double d2 = DistanceXYSquared(tip, cell);
    if (d2 > radius * radius)
        return false;
    // With radius 5 and a cell 3 off the axis, the ball's surface is 5 - 4 = 1 above the tip.
    const double z = tip.z + radius - std::sqrt(radius * radius - d2);
    if (z > cell.z)
        return false;
    cell.z = z;
    return true;
}

bool CutBullNose(const Point& tip, double radius, double cornerRadius, Point& cell)
{
    if (tip.z >= cell.z)
        return false;
    const double d2 = DistanceXYSquared(tip, cell);
    if (d2 > radius * radius)
        return false;
    const double ring = radius - cornerRadius;
    // The flat middle ends where the rounding begins. Radius 5 and corner 2 leave a flat of radius
    // 3; a cell 4 out is 1 into the rounding, where the surface is 2 - sqrt(3) = 0.27 above the
    // tip.
    if (d2 <= ring * ring) {
        cell.z = tip.z;
        return true;
    }
    const double k = std::sqrt(d2) - ring;
    const double z = tip.z + cornerRadius - std::sqrt(cornerRadius * cornerRadius - k * k);
    if (z >= cell.z)
        return false;
    cell.z = z;
    return true;
}

bool CutCone(const Point& tip, double r1, double r2, double hc, Point& cell)
{
    if (tip.z > cell.z)
        return false;
    const double d2 = DistanceXYSquared(tip, cell);
    if (d2 > r2 * r2)
        return false;
    if (d2 < r1 * r1) {
        cell.z = tip.z;
        return true;
    }
    // The height grows evenly from r1 to r2: with r1 2, r2 4 and hc 3, a cell 3 off the axis is
    // 1.5 above the tip.
    const double z = tip.z + hc * (std::sqrt(d2) - r1) / (r2 - r1);
    if (cell.z > z) {
        cell.z = z;
        return true;
    }
    return false;
}

int SolveTorusContact(double a, double b, double c, double d, double e, double& w, double& h)
{
    double lo = b > d ? std::sqrt(std::max(0.0, b * b - d * d)) : 0.0;
    double hi = std::sqrt((b + c) * (b + c) - d * d);
    // A level move never meets the stopping test: every pass halves towards lo,
    // so the answer is lo itself, which spares the passes on most roughing moves.
    if (a == 0.0) {
        w = lo;
        const double k = std::sqrt(lo * lo + d * d) - b;
        h = c - std::sqrt(c * c - k * k);
        return 0;
    }
    w = (lo + hi) / 2.0;
    double rho = std::sqrt(w * w + d * d);
    int passes = 0;
    while (passes < kMaxTorusPasses) {
        ++passes;
        rho = std::sqrt(w * w + d * d);
        const double g = std::fabs(w * (b - rho) / std::sqrt(c * c * rho * rho - rho * rho * (rho - b) * (rho - b)));
        if (a * e > std::fabs(g - a))
            break;
        if (g > a)
            hi = w;
        else
            lo = w;
        w = (lo + hi) / 2.0;
    }
    h = c - std::sqrt(c * c - (rho - b) * (rho - b));
    return passes;
}

void standing_cutter::Bounds(double& xmin, double& ymin, double& xmax, double& ymax) const
{
    BoxAround(tip, tip, R, xmin, ymin, xmax, ymax);
}

// Swapping the ends leaves the swept shape unchanged. A move of no length counts as vertical, and
// the slope is not computed for vertical moves because lengthXY would be a zero divisor.
CutSegment::CutSegment(const Point& from, const Point& to)
{
    if (to.z < from.z) {
        A = to;
        B = from;
    } else {
        A = from;
        B = to;
    }
    horizontal = from.z == to.z;
    vertical = from.x == to.x && from.y == to.y;
    dir = B - A;
    lengthXYSquared = dir.x * dir.x + dir.y * dir.y;
    lengthXY = std::sqrt(lengthXYSquared);
    if (!vertical)
        slope = dir.z / lengthXY;
}

// Works with the endless line through the move, so t may fall outside 0 to 1 and callers must test
// it. From (0,0) to (10,0), a cell at (15,2) gives t 1.5 and a squared distance of 4.
void CutSegment::Project(const Point& cell, double& t, double& distanceSquared, double minLengthSquared) const
{
    const double px = cell.x - A.x, py = cell.y - A.y;
    t = (px * dir.x + py * dir.y) / std::max(lengthXYSquared, minLengthSquared);
    const double fx = px - t * dir.x, fy = py - t * dir.y;
    distanceSquared = fx * fx + fy * fy;
}

void CutSegment::Bounds(double reach, double& xmin, double& ymin, double& xmax, double& ymax) const
{
    BoxAround(A, B, reach, xmin, ymin, xmax, ymax);
}

bool endmill_segment::Cut(Point& cell) const
{
    if (s.A.z > cell.z)
        return false;
    // The low end is the lowest position of the whole move.
    if (CutFlatDisc(s.A, R, cell))
        return true;
    if (s.vertical)
        return false;
    bool result = CutFlatDisc(s.B, R, cell);
    double t, d2;
    s.Project(cell, t, d2);
    const double R2 = R * R;
    if (d2 > R2)
        return result;
    if ((t < 0.0 && DistanceXYSquared(s.A, cell) > R2) || (t > 1.0 && DistanceXYSquared(s.B, cell) > R2))
        return result;
    if (s.horizontal) {
        cell.z = s.A.z;
        return true;
    }
    // The lowest disc position that still covers the cell lies e behind its foot.
    const double e = d2 < R2 ? std::sqrt(R2 - d2) : 0.0;
    // For radius 5 and a move from (0,0,0) to (20,0,10), a cell at (10,3) has its foot at height
    // 5. The disc 4 back along the path still covers it, so the height is 5 - 4 * 0.5 = 3.
    const double z = s.A.z + t * s.dir.z - e * s.slope;
    if (cell.z <= z)
        return result;
    cell.z = z;
    return true;
}

ballmill_segment::ballmill_segment(const Point& from, const Point& to, double radius)
    : s(from, to), R(radius)
{
    const double length = std::sqrt(s.lengthXYSquared + s.dir.z * s.dir.z);
    if (length > 0.0)
        cosSlope = s.lengthXY / length;
}

bool ballmill_segment::Cut(Point& cell) const
{
    if (s.A.z > cell.z)
        return false;
    bool result = CutBall(s.A, R, cell);
    if (s.vertical)
        return result;
    result = CutBall(s.B, R, cell) || result;
    double t, d2;
    s.Project(cell, t, d2);
    // A level move needs its own test at the far end: there f equals e, and the height limits
    // below cannot tell one t from another.
    if (d2 > R * R || t <= 0.0 || (s.horizontal && t >= 1.0))
        return result;
    // The lowest point over the cell of the cylinder about the line of ball centres.
    const double e = std::sqrt(R * R - d2);
    const double f = e * cosSlope;
    // Vertical moves have left by now, so cosSlope is not zero. On a 45 degree climb with radius
    // 5, a cell on the path lies 7.07 below the line of centres, not 5.
    const double z = s.A.z + R + t * s.dir.z - e / cosSlope;
    // The contact must lie on the part of the cylinder between the two balls.
    if (s.A.z + R - f > z || z > s.B.z + R - f)
        return result;
    if (z >= cell.z)
        return result;
    cell.z = z;
    return true;
}

bool bullmill_segment::Cut(Point& cell) const
{
    if (s.A.z >= cell.z)
        return false;
    bool result = CutBullNose(s.A, R, cr, cell);
    if (s.vertical)
        return result;
    result = CutBullNose(s.B, R, cr, cell) || result;
    double t, d2;
    s.Project(cell, t, d2);
    if (d2 >= R * R || t <= 0.0)
        return result;
    double w, h;
    SolveTorusContact(s.slope, R - cr, cr, std::sqrt(d2), kTorusTolerance, w, h);
    const double z0 = s.A.z + h;
    if (t > 1.0 && (t - 1.0) * s.lengthXY > w)
        return result;
    const double z = z0 + t * s.dir.z - w * s.slope;
    // The tool touches the cell when its axis is w short of the cell's foot. Taking h from both
    // limits leaves the tip's height, which must lie between A and B; otherwise the contact falls
    // outside the move and the end shapes decide.
    if (z0 <= z && z <= s.B.z + h && z < cell.z) {
        cell.z = z;
        return true;
    }
    return result;
}

namespace {

Point Raised(const Point& p, double dz) { return Point(p.x, p.y, p.z + dz); }

} // namespace

// Both ends are raised to where the flank begins, so Cut can treat the cone's lower face as the
// tip.
taper_segment::taper_segment(const Point& from, const Point& to, double startRadius, double shankRadius,
                             double startHeight, double coneHeight)
    : s(Raised(from, startHeight), Raised(to, startHeight)), r1(startRadius), r2(shankRadius), hc(coneHeight)
{
}

bool taper_segment::Cut(Point& cell) const
{
    if (s.A.z >= cell.z)
        return false;
    bool result = CutCone(s.A, r1, r2, hc, cell);
    if (s.vertical)
        return result;
    result = CutCone(s.B, r1, r2, hc, cell) || result;
    double t, f2;
    s.Project(cell, t, f2, kMinLengthSquared);
    const double tc = std::clamp(t, 0.0, 1.0);
    const double bx = cell.x - (s.A.x + tc * s.dir.x), by = cell.y - (s.A.y + tc * s.dir.y);
    const double b2 = bx * bx + by * by;
    if (b2 > r2 * r2)
        return result;
    const double b = std::sqrt(b2);
    if (s.horizontal) {
        if (b < r1) {
            cell.z = s.A.z;
            return true;
        }
        const double z = s.A.z + hc * (b - r1) / (r2 - r1);
        if (cell.z > z) {
            cell.z = z;
            return true;
        }
        return result;
    }
    // The cutting end covers what lies within the start radius of the move.
    if (b < r1)
        return result;
    const double H = r2 * hc / (r2 - r1);  // from the cone's apex to the shank
    // At least as steep as the flank: the cones at the two ends are all.
    if (s.slope >= H / r2)
        return result;
    const double f = std::sqrt(f2);
    if (f < r1 || f >= r2)
        return result;
    const double g = s.slope * r2 / H;
    // A moving cone touches the cell at radius rho, a distance l ahead of its axis. With r1 2, r2
    // 4, hc 3 and slope 0.9, H is 6 and g 0.6; a cell 2.4 beside the path gives rho 3, l 1.8 and m
    // 1.5.
    const double rho = f / std::sqrt(1.0 - g * g);
    const double l = std::sqrt(rho * rho - f * f);
    const double m = hc * (rho - r1) / (r2 - r1);
    const double v = t * s.lengthXY;
    // The cone's axis must stand on the move.
    if (!(l < v && v <= l + s.lengthXY))
        return result;
    // The share of the move done when the axis is l short of the cell's foot, which sets how far
    // the cone has climbed.
    const double u = (v - l) / s.lengthXY;
    const double z = s.A.z + m + u * s.dir.z;
    if (cell.z > z) {
        cell.z = z;
        return true;
    }
    return result;
}
