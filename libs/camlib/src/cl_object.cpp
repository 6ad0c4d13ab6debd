/*
 * Builds the point, segment and triangle objects and answers plan-view questions about them. The
 * segment and triangle constructors put their vertices in order of rising z, then derive
 * direction, slope or normal and the horizontal and vertical flags from that order. The
 * comparisons rely on the same order, while the nearness and box tests drop z and work on x and y
 * alone.
 */
#include "camlib/cl_object.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bv/Primitives.h"
#include "camlib/cl_planar.h"

namespace bv {

namespace {

Point2d PlanXY(const Pointf& p) { return Point2d(p.x, p.y); }

} // namespace

// Point ---------------------------------------------------------------------

cl_obj_point::cl_obj_point(const Point& p, const Point& normal) : cl_object(Pointf(normal)), p_(p) {}

bool cl_obj_point::IsSame(const cl_object& other) const
{
    const cl_obj_point* o = other.AsPoint();
    return o != nullptr && o->p_ == p_;
}

bool cl_obj_point::IsNear(const Point2d& q, double r) const
{
    // Squared distances are compared, so the floor of 1e-8 is a reach of 1e-4 even when r is zero.
    const double dx = q.x - p_.x;
    const double dy = q.y - p_.y;
    return dx * dx + dy * dy <= std::max(r * r, 1e-8);
}

bool cl_obj_point::IsInBox2D(const Point2d& min, const Point2d& max) const { return PointInBox2D(min, max, PlanXY(p_)); }

// Segment -------------------------------------------------------------------

cl_line::cl_line(const Point& a, const Point& b, const Point& normal, double tolerance)
    : cl_object(Pointf(normal)), p0_(a), p1_(b), length_(static_cast<float>(a.Distance(b))), slope_(100000.0f)
{
    // With the lower end first, dir_.z is never negative, and neither is the slope.
    if (p0_.z > p1_.z)
        std::swap(p0_, p1_);
    dir_ = p1_ - p0_;
    if (length_ == 0.0f)
        throw "bv::cl_line::cl_line() length is zero";
    dir_ = dir_ / length_;
    if (tolerance >= std::fabs(dir_.z))
        flags_ |= kHorizontal;
    // A vertical segment keeps the initial slope of 100000, as its plan run may be zero and cannot
    // be divided by. Otherwise slope is rise over run: (0,0,0) to (3,0,4) has direction (0.6, 0,
    // 0.8) and slope 1.33.
    if (tolerance >= std::fabs(dir_.x) && tolerance >= std::fabs(dir_.y)) {
        flags_ |= kVertical;
    } else {
        const double run = std::sqrt(static_cast<double>(dir_.x) * dir_.x + static_cast<double>(dir_.y) * dir_.y);
        slope_ = static_cast<float>(dir_.z / run);
    }
}

bool cl_line::IsSame(const cl_object& other) const
{
    const cl_line* o = other.AsLine();
    // Ends at equal z keep the order they were given in, so level segments match only when that
    // order agrees too.
    return o != nullptr && o->p0_ == p0_ && o->p1_ == p1_;
}

bool cl_line::IsNear(const Point2d& q, double r) const
{
    return PointSegmentDistance2d(PlanXY(p0_), PlanXY(p1_), q) <= std::max(r, 1e-8);
}

bool cl_line::IsInBox2D(const Point2d& min, const Point2d& max) const
{
    return SegmentBoxOverlap2D(min, max, PlanXY(p0_), PlanXY(p1_));
}

// Triangle ------------------------------------------------------------------

cl_triangle::cl_triangle(const Point& a, const Point& b, const Point& c) : v0_(a), v1_(b), v2_(c)
{
    // Three swaps sort by z: heights 3, 1, 2 become 1, 3, 2 and then 1, 2, 3.
    if (v0_.z > v1_.z)
        std::swap(v0_, v1_);
    if (v0_.z > v2_.z)
        std::swap(v0_, v2_);
    if (v1_.z > v2_.z)
        std::swap(v1_, v2_);

    Pointf n = (v0_ - v1_).Cross(v2_ - v1_);
    if (!n.Normalize())
        n = Pointf(0.0f, 0.0f, 0.0f);
    // Sorting may have reversed the winding, so the normal's sign carries no meaning until it is
    // turned upwards here.
    if (n.z < 0.0f)
        n = n * -1.0;
    normal_ = n;

    if (DOUBLE_EQ(normal_.z, 1.0)) {
        flags_ |= kHorizontal;
    } else if (DOUBLE_EQ(normal_.z, 0.0)) {
        // Every degenerate triangle lands here: its normal is zero.
        flags_ |= kVertical;
    } else if (std::fabs(static_cast<double>(v0_.z) - v2_.z) < 1e-8) {
        // Level within rounding although the float normal leans a little.
        flags_ |= kHorizontal;
        normal_ = Pointf(0.0f, 0.0f, 1.0f);
    }
}

bool cl_triangle::IsSame(const cl_object& other) const
{
    const cl_triangle* o = other.AsTriangle();
    return o != nullptr && o->v0_ == v0_ && o->v1_ == v1_ && o->v2_ == v2_;
}

bool cl_triangle::IsNear(const Point2d& q, double r) const
{
    // A squared limit, to suit the squared edge distances below.
    const double limit = std::max(1e-8, r * r);
    const Point2d a = PlanXY(v0_), b = PlanXY(v1_), c = PlanXY(v2_);
    if (PointSegmentDistanceSquared2d(a, b, q) <= limit || PointSegmentDistanceSquared2d(b, c, q) <= limit ||
        PointSegmentDistanceSquared2d(c, a, q) <= limit)
        return true;
    // Catches a q well inside the triangle, farther than r from all three edges.
    return PointInTriangle2D(a, b, c, q);
}

bool cl_triangle::IsInBox2D(const Point2d& min, const Point2d& max) const
{
    return TriangleBoxOverlap2D(min, max, PlanXY(v0_), PlanXY(v1_), PlanXY(v2_));
}

} // namespace bv
