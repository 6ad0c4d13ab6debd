// The cutter-contact kernel. Each routine lifts the tip height to where one
// piece of the cutter profile just touches one primitive, and only ever
// raises it: the caller runs the routines over every primitive near the axis
// and the highest contact wins. A triangle answers for its interior, a
// segment for heights strictly between its ends, a point for itself; together
// the three kinds cover a mesh.

#include "camlib/cl_contact.h"

#include <algorithm>
#include <cmath>

#include "InternalCheck.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_object.h"
#include "bv/Primitives.h"
#include "camlib/cl_planar.h"

namespace bv {

namespace {

// A stored float vertex relative to the axis, formed in double: in float the
// difference alone would round away up to 1e-4 of a position far from the
// origin, which a short steep edge turns into as much height.
Point FromAxis(const Pointf& p, const Point& location)
{
    return Point(static_cast<double>(p.x) - location.x, static_cast<double>(p.y) - location.y, p.z);
}

Point2d XY(const Point& p) { return Point2d(p.x, p.y); }

struct RelativeTriangle {
    Point r[3];
    Point n;
    const Point* reference = nullptr; // first vertex not on the axis

    RelativeTriangle(const cl_triangle& tri, const Point& location)
    {
        r[0] = FromAxis(tri.GetV0(), location);
        r[1] = FromAxis(tri.GetV1(), location);
        r[2] = FromAxis(tri.GetV2(), location);
        n = Point(tri.GetNormal());
        for (const Point& v : r) {
            if (v.x != 0.0 || v.y != 0.0) {
                reference = &v;
                break;
            }
        }
    }

    bool Contains(const Point& w) const
    {
        const Point2d p = XY(w), a = XY(r[0]), b = XY(r[1]), c = XY(r[2]);
        return SameSide2D(p, a, b, c) && SameSide2D(p, b, a, c) && SameSide2D(p, c, a, b);
    }
};

// The torus of a bull-nose cutter against a sloped line: the line rises k per
// unit of m, measured along it from its nearest approach (at height z0, a2 the
// square of its distance from the axis). The tube's section along the line
// has slope Slope(m), rising with m from 0 at the flat rim; the contact sits
// where it equals k, found by halving [lo, hi].
struct TorusOnLine {
    double F, C, cornerRadiusSq, a2, z0, k, lo, hi, zLow, zHigh, offset;

    double Slope(double m) const
    {
        const double rho = std::sqrt(m * m + a2);
        return std::fabs(m * (F - rho)) /
               std::sqrt(cornerRadiusSq * rho * rho - rho * rho * (rho - F) * (rho - F));
    }

    // The tip height with the tube touching the line at m.
    double Tip(double m) const
    {
        const double rho = std::sqrt(m * m + a2);
        return z0 + k * m + offset - C + std::sqrt(std::max(0.0, cornerRadiusSq - (rho - F) * (rho - F)));
    }

    // Whether the halving is bound to end with a contact off the segment or
    // no higher than `current`, so that it can be left out without changing
    // any answer. It never leaves [lo, hi]. Where an end of the segment lies
    // within, Slope rises with m, so its sign against k just past that end
    // tells on which side the search ends: every probe on the near side
    // fails the search's own test by more than its tolerance, and the search
    // closes to within a 2^-32th of its span of the far side; delta keeps
    // well clear of those amounts and of rounding. Between the ends, Tip is
    // concave (the tube's drop is convex in its radius, the radius convex in
    // m), so the tangent at the middle bounds it from above; the margin
    // covers the square root of the tube's height near its outer edge, where
    // a rounding of its argument moves it by as much as a few 1e-7.
    bool CannotRaise(double current) const
    {
        if (!(k > 0.0))
            return false;
        const double delta = 1e-7 * (hi - lo) + 1e-11 / k;
        const double margin = 2e-8 + 1e-12 * k;
        const double top = (zHigh - z0) / k + delta;
        if (top <= lo)
            return true; // the whole segment lies below the search
        const double bottom = (zLow - z0) / k - delta;
        if (bottom >= hi)
            return true; // and here above it
        if (top < hi && Slope(top) < k - margin)
            return true; // the contact lies above the segment's top
        if (bottom > lo && Slope(bottom) > k + margin)
            return true; // below its foot
        const double a = std::max(lo, bottom), b = std::min(hi, top), middle = 0.5 * (a + b);
        const double tip = Tip(middle), rise = k - Slope(middle);
        const double highest = tip + std::max(rise * (b - middle), rise * (a - middle));
        return current > highest + 1e-6 + 1e-12 * std::fabs(tip);
    }
};

void SetNormal(Pointf* normal, const Point& n)
{
    if (normal)
        *normal = Pointf(n);
}

} // namespace

bool DropTorusOnTriangle(Point& location, const cl_triangle& tri, double D, double b, double c, Pointf* normal)
{
    if (tri.IsVertical())
        return false;
    const RelativeTriangle rel(tri, location);

    if (tri.IsHorizontal()) {
        // A level facet under the axis carries every profile piece at its own
        // height; off the facet its edges and corners take over.
        const Point from(0.0, 0.0, rel.r[0].z - 1.0);
        const Point to(0.0, 0.0, rel.r[2].z + 1.0);
        Point hit;
        if (!IntersectSegmentTriangle(rel.r[0], rel.r[1], rel.r[2], from, to, hit))
            return false;
        if (location.z > hit.z + c)
            return false;
        location.z = hit.z + c;
        SetNormal(normal, rel.n);
        return true;
    }

    const Point e = rel.n * b;
    Point h(0.0, 0.0, 0.0);
    if (D > 0.0) {
        Point horizontal(rel.n.x, rel.n.y, 0.0);
        if (!horizontal.Normalize())
            return false;
        h = horizontal * D;
    }
    if (rel.reference == nullptr)
        return false;
    // The facet's plane shifted by the contact's offset from the disc centre
    // meets the axis at the height of that centre.
    const Point shift = h + e;
    const double zc = rel.n.Dot(*rel.reference + shift) / rel.n.z;
    const Point w = Point(0.0, 0.0, zc) - shift;
    if (!rel.Contains(w))
        return false;
    const double v = zc + c - b;
    if (v > location.z && v <= static_cast<double>(tri.GetV2().z) + c + 1e-8) {
        location.z = v;
        SetNormal(normal, rel.n);
        return true;
    }
    return false;
}

bool DropBallOnTriangle(Point& location, const cl_triangle& tri, double B, double rmax, double c, Pointf* normal)
{
    if (tri.IsVertical())
        return false;
    const RelativeTriangle rel(tri, location);
    if (rel.reference == nullptr)
        return false;
    const double zc = rel.n.Dot(*rel.reference + rel.n * B) / rel.n.z;
    const double v = zc + c - B;
    if (location.z > v)
        return false;
    const Point w = Point(0.0, 0.0, zc) - rel.n * B;
    if (std::sqrt(w.x * w.x + w.y * w.y) > rmax)
        return false;
    if (!rel.Contains(w))
        return false;
    if (v <= static_cast<double>(tri.GetV2().z) + c + 1e-8) {
        location.z = v;
        SetNormal(normal, rel.n);
        return true;
    }
    return false;
}

int cl_cutter::DropOnObject(Point& location, const cl_object& primitive, Pointf* normal) const
{
    if (const cl_triangle* tri = primitive.AsTriangle())
        return DropOnTriangle(location, *tri, normal) ? 3 : 0;
    if (const cl_obj_point* point = primitive.AsPoint()) {
        if (!DropOnPoint(location, Point(point->GetPoint())))
            return 0;
        if (normal)
            MergeContactNormal(*normal, point->GetNormal());
        return 1;
    }
    if (const cl_line* line = primitive.AsLine())
        return DropOnSegment(location, *line, normal) ? 2 : 0;
    return 0;
}

bool cl_cutter::DropOnPoint(Point& location, const Point& p) const
{
    const double d = location.DistanceXY(p);
    double v;
    if (d <= flatRadius_) {
        v = p.z + offset_;
    } else if (d <= tangentRadius_) {
        const double dr = d - flatRadius_;
        v = p.z + offset_ - (cornerRadius_ - std::sqrt(std::max(0.0, cornerRadiusSq_ - dr * dr)));
    } else if (tapered_ && d <= topRadius_) {
        v = p.z + offset_ -
            (tangentHeight_ + coneHeight_ * (d - tangentRadius_) / (topRadius_ - tangentRadius_));
    } else if (topRadius_ < shaftRadius_ && d <= shaftRadius_) {
        v = p.z + offset_ - fluteLength_;
    } else {
        return false;
    }
    if (v > location.z) {
        location.z = v;
        return true;
    }
    return false;
}

bool cl_cutter::DropOnSegment(Point& location, const cl_line& s, Pointf* normal) const
{
    if (location.z > static_cast<double>(s.GetP1().z) + offset_)
        return false;
    if (s.IsVertical())
        return false;
    const Point a0 = FromAxis(s.GetP0(), location);
    const Point a1 = FromAxis(s.GetP1(), location);
    AxisApproach approach;
    if (!ClosestApproachToAxis(a0, a1, approach))
        return false;
    const double a = approach.a;
    if (a > shaftRadius_)
        return false;

    if (s.IsHorizontal()) {
        if (approach.t < 0.0 || approach.t > 1.0)
            return false;
        const Point nearest = approach.q + Point(location.x, location.y, 0.0);
        if (!DropOnPoint(location, nearest))
            return false;
        if (normal)
            MergeContactNormal(*normal, s.GetNormal());
        return true;
    }

    // Sloped segment. Each piece of the profile touches the line at the
    // horizontal offset m (uphill from the nearest approach) where it rests;
    // the contact counts only strictly between the end heights, which belong
    // to the end points' own primitives.
    const double z0 = approach.q.z;
    const double k = s.GetSlope();
    const double zLow = s.GetP0().z;
    const double zHigh = s.GetP1().z;
    const double a2 = a * a;
    bool raised = false;
    // Called for every primitive tested: inlined whatever else the build
    // compiles together with this file.
    auto raise = [&](double contact, double tip) __attribute__((always_inline)) {
        if (contact > zLow && contact < zHigh && tip > location.z) {
            location.z = tip;
            raised = true;
            if (normal)
                MergeContactNormal(*normal, s.GetNormal());
        }
    };

    const double F = flatRadius_;
    const double C = cornerRadius_;
    if (F > 0.0 && a <= F) {
        const double v = z0 + k * std::sqrt(F * F - a2);
        raise(v, v + offset_);
    }
    if (hasCorner_ && a < tangentRadius_) {
        // The rim's contact lies below zHigh, so its tip, worked out with the
        // same roundings, cannot pass zHigh - tangentHeight + offset: from
        // there up the square root would be taken for nothing.
        if (C > 0.0 && location.z < zHigh - tangentHeight_ + offset_) {
            const double v = z0 + k * std::sqrt(tangentRadius_ * tangentRadius_ - a2);
            raise(v, v - tangentHeight_ + offset_);
        }
        if (F == 0.0) {
            raised |= DropBallOnSegment(location, s, approach, normal);
        } else if (double hi = std::sqrt((F + C) * (F + C) - a2);
                   location.z < std::min(z0 + k * hi, zHigh) + offset_) {
            // The torus: find where its section along the line has the line's
            // slope; the slope grows from 0 at the flat rim to vertical at
            // the outside of the tube. (Skipped when even the highest point
            // of the line under the tube could not raise the cutter.)
            double lo = a < F ? std::sqrt(F * F - a2) : 0.0;
            const TorusOnLine torus{F, C, cornerRadiusSq_, a2, z0, k, lo, hi, zLow, zHigh, offset_};
            if (!torus.CannotRaise(location.z)) {
                double m = 0.5 * (lo + hi);
                for (int step = 0; step < 32; ++step) {
                    const double g = torus.Slope(m);
                    if (std::fabs(g - k) < 1e-8)
                        break;
                    if (g < k)
                        lo = m;
                    else if (g > k)
                        hi = m;
                    m = 0.5 * (lo + hi);
                }
                const double v = z0 + m * k;
                const double rho2 = m * m + a2;
                const double rho = std::sqrt(rho2);
                raise(v, v + offset_ + std::sqrt(std::max(0.0, 2.0 * F * rho - (rho2 + F * F - cornerRadiusSq_))) - C);
            }
        }
    }
    if (tapered_ && a < topRadius_ && a != 0.0) {
        // The cone rises n per unit of radius; along the line the tip height
        // is highest where the line's slope and the cone's balance.
        const double n = coneHeight_ / (topRadius_ - tangentRadius_);
        if (n > k) {
            const double m2 = a2 * k * k / (n * n - k * k);
            const double inner = a < tangentRadius_ ? tangentRadius_ * tangentRadius_ - a2 : 0.0;
            if (m2 > inner && m2 < topRadius_ * topRadius_ - a2) {
                const double rho = std::sqrt(m2 + a2);
                const double v = z0 + k * std::sqrt(m2);
                raise(v, v - n * rho + n * topRadius_ - fluteLength_ + offset_);
            }
        }
    }
    if (topRadius_ < shaftRadius_ && a <= shaftRadius_) {
        const double v = z0 + k * std::sqrt(shaftRadius_ * shaftRadius_ - a2);
        raise(v, v - fluteLength_ + offset_);
    } else if (tapered_ && a < topRadius_) {
        // Without a wider shaft the rim at the top of the taper is the
        // outermost edge of the body: a segment steeper than the cone rests on
        // it, and no other piece of the profile would hold the cutter up.
        const double v = z0 + k * std::sqrt(topRadius_ * topRadius_ - a2);
        raise(v, v - fluteLength_ + offset_);
    }
    return raised;
}

bool cl_cutter::DropBallOnSegment(Point& location, const cl_line& s, const AxisApproach& approach,
                                  Pointf* normal) const
{
    CAM_CHECK(DOUBLE_EQ(flatRadius_, 0.0), "DOUBLE_EQ(flatRadius_ ,0)");
    CAM_CHECK(cornerRadius_ > 0.0, "cornerRadius_ > 0");
    if (s.IsVertical() || approach.a >= tangentRadius_)
        return false;
    // The line's horizontal share, squared, from the end points: formed as
    // 1 - dz^2 from the unit direction it would lose every digit on a steep
    // edge.
    const Point p0(s.GetP0());
    const Point d = Point(s.GetP1()) - p0;
    const double run2 = d.x * d.x + d.y * d.y;
    const double length2 = run2 + d.z * d.z;
    const double inner = (cornerRadiusSq_ - approach.a * approach.a) * length2 / run2;
    if (!CAM_CHECK(inner > 0.0, "inner > 0"))
        return false;
    // The ball's centre on the axis at distance C from the line.
    const double zc = approach.q.z + std::sqrt(inner);
    const double v = zc - cornerRadius_ + offset_;
    if (v < location.z)
        return false;
    // Where the centre projects onto the segment: the sums of
    // Point::ProjectOntoSegment, without the distance it would also take a
    // square root for.
    const double t = (Point(location.x, location.y, zc) - p0).Dot(d) / length2;
    if (t < 0.0 || t > 1.0)
        return false;
    location.z = v;
    if (normal)
        MergeContactNormal(*normal, s.GetNormal());
    return true;
}

bool cl_cutter::DropOnTriangle(Point& location, const cl_triangle& tri, Pointf* normal) const
{
    bool raised = false;
    if (flatRadius_ > 0.0)
        raised |= DropTorusOnTriangle(location, tri, flatRadius_, cornerRadius_, offset_, normal);
    else if (hasCorner_)
        raised |= DropBallOnTriangle(location, tri, cornerRadius_, tangentRadius_, offset_, normal);
    else
        // A sharp tip (a V-cutter): its point rests on the facet.
        raised |= DropTorusOnTriangle(location, tri, 0.0, 0.0, offset_, normal);
    if (tapered_)
        raised |= DropTorusOnTriangle(location, tri, topRadius_, 0.0, offset_ - fluteLength_, normal);
    if (topRadius_ < shaftRadius_)
        raised |= DropTorusOnTriangle(location, tri, shaftRadius_, 0.0, offset_ - fluteLength_, normal);
    return raised;
}

bool cl_cutter::DropOnSegmentPoints(Point& location, const Point& a, const Point& b, double tolerance) const
{
    try {
        const cl_line segment(a, b, Point(0.0, 0.0, 1.0), tolerance);
        return DropOnSegment(location, segment, nullptr);
    } catch (const char*) {
        return false;
    }
}

bool cl_cutter::DropOnTrianglePoints(Point& location, const Point& a, const Point& b, const Point& c) const
{
    const cl_triangle triangle(a, b, c);
    return DropOnTriangle(location, triangle, nullptr);
}

} // namespace bv
