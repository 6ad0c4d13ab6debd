/*
 * Keeps axis-aligned boxes, in space and in the plane, that start empty and grow to take in
 * points, single coordinates or other boxes. Validity flags tell an empty box from one whose
 * corners mean something, so growing starts by replacing the corners and only later widens them.
 * Containment and overlap tests answer false when either box is empty, while union and
 * intersection then hand back the other operand. The range arithmetic is done one axis at a time
 * by the small helpers both classes share.
 */
#include "bv/BoundingBox.h"

#include <algorithm>
#include <cmath>

namespace {

// Strict comparisons, so a coordinate that is not a number is never taken.
void ExtendRange(double v, double& lo, double& hi)
{
    if (v > hi)
        hi = v;
    if (lo > v)
        lo = v;
}

// The first value becomes both ends of the range, whatever lo and hi held before. The flag belongs
// to one axis, so a box can be built up axis by axis.
void GrowAxis(double v, bool& valid, double& lo, double& hi)
{
    if (!valid) {
        lo = hi = v;
        valid = true;
        return;
    }
    lo = std::min(v, lo);
    hi = std::max(v, hi);
}

// Closed at both ends, so a box contains itself and the points on its border. A NaN fails both
// comparisons and is never inside.
bool Inside(double v, double lo, double hi) { return lo <= v && v <= hi; }

// Centres no further apart than the half sizes together; touching overlaps.
bool Overlaps(double lo1, double hi1, double lo2, double hi2)
{
    const double c1 = (hi1 + lo1) / 2.0, c2 = (hi2 + lo2) / 2.0;
    // Both sides are doubled to avoid halving the sizes. For 0..2 and 2..6 the sizes add up to 6
    // and the centres 1 and 4 give 2 * 3 = 6, so they touch and count; 0..2 and 3..6 give 5
    // against 7 and do not.
    return (hi1 - lo1) + (hi2 - lo2) >= 2.0 * std::fabs(c1 - c2);
}

} // namespace

// ---- BoundingBox ----

BoundingBox::BoundingBox(const Point& p1, const Point& p2)
{
    // The corners may come in any order: the first sets both ends and the second widens whichever
    // side it lies beyond.
    Extend(p1);
    Extend(p2);
}

void BoundingBox::Extend(const Point& p)
{
    if (!IsValid()) {
        min = max = p;
        xValid = yValid = zValid = true;
        return;
    }
    ExtendRange(p.x, min.x, max.x);
    ExtendRange(p.y, min.y, max.y);
    ExtendRange(p.z, min.z, max.z);
}

void BoundingBox::Extend(const BoundingBox& box)
{
    // The corners of an empty box bound nothing; without this return they would be taken in as
    // real points.
    if (!box.IsValid())
        return;
    Extend(box.min);
    Extend(box.max);
}

void BoundingBox::ExtendX(double v) { GrowAxis(v, xValid, min.x, max.x); }
void BoundingBox::ExtendY(double v) { GrowAxis(v, yValid, min.y, max.y); }
void BoundingBox::ExtendZ(double v) { GrowAxis(v, zValid, min.z, max.z); }

bool BoundingBox::Contains(const BoundingBox& box) const
{
    return IsValid() && box.IsValid() && ContainsXY(box) && Inside(box.min.z, min.z, max.z) && Inside(box.max.z, min.z, max.z);
}

bool BoundingBox::ContainsXY(const BoundingBox& box) const
{
    return IsValid() && box.IsValid() && Inside(box.min.x, min.x, max.x) && Inside(box.max.x, min.x, max.x) &&
           Inside(box.min.y, min.y, max.y) && Inside(box.max.y, min.y, max.y);
}

// ContainsXY has checked validity before z is looked at.
bool BoundingBox::Contains(const Point& p) const { return ContainsXY(p) && Inside(p.z, min.z, max.z); }

bool BoundingBox::ContainsXY(const Point& p) const
{
    return IsValid() && Inside(p.x, min.x, max.x) && Inside(p.y, min.y, max.y);
}

bool BoundingBox::IntersectsXY(const BoundingBox& box) const
{
    return IsValid() && box.IsValid() && Overlaps(min.x, max.x, box.min.x, box.max.x) &&
           Overlaps(min.y, max.y, box.min.y, box.max.y);
}

BoundingBox BoundingBox::IntersectXY(const BoundingBox& box) const
{
    if (!IsValid())
        return box;
    if (!box.IsValid())
        return *this;
    // An equal outline returns this box with its z range intact, whereas the general case below
    // flattens z to 0.
    if (min.x == box.min.x && min.y == box.min.y && max.x == box.max.x && max.y == box.max.y)
        return *this;
    // The larger minimum and the smaller maximum bound the shared part: x ranges 0..4 and 3..6
    // give 3..4. These corners come out in order only when the boxes overlap.
    return BoundingBox(Point(std::max(min.x, box.min.x), std::max(min.y, box.min.y), 0.0),
                       Point(std::min(max.x, box.max.x), std::min(max.y, box.max.y), 0.0));
}

BoundingBox BoundingBox::Union(const BoundingBox& box) const
{
    if (!IsValid())
        return box;
    if (!box.IsValid())
        return *this;
    BoundingBox result(*this);
    result.Extend(box.min);
    result.Extend(box.max);
    return result;
}

void BoundingBox::InflateXY(double d)
{
    if (!IsValid())
        return;
    // Each side moves by d, so 0..10 with d = 1 becomes -1..11. A negative d shrinks the box, and
    // z stays as it is.
    min.x -= d;
    min.y -= d;
    max.x += d;
    max.y += d;
}

bool BoundingBox::operator==(const BoundingBox& box) const
{
    // Validity is compared too, so an empty box never equals a filled one that happens to store
    // the same corners.
    return max == box.max && min == box.min && IsValid() == box.IsValid();
}

// ---- BoundingBox2d ----

BoundingBox2d::BoundingBox2d(const Point2d& p1, const Point2d& p2)
{
    Extend(p1);
    Extend(p2);
}

void BoundingBox2d::Extend(const Point2d& p)
{
    // One flag is enough here, since both coordinates always arrive together.
    if (!valid) {
        min = max = p;
        valid = true;
        return;
    }
    ExtendRange(p.x, min.x, max.x);
    ExtendRange(p.y, min.y, max.y);
}

void BoundingBox2d::Extend(const BoundingBox2d& box)
{
    if (!box.valid)
        return;
    Extend(box.min);
    Extend(box.max);
}

bool BoundingBox2d::Contains(const BoundingBox2d& box) const
{
    return valid && box.valid && Inside(box.min.x, min.x, max.x) && Inside(box.max.x, min.x, max.x) &&
           Inside(box.min.y, min.y, max.y) && Inside(box.max.y, min.y, max.y);
}

bool BoundingBox2d::Contains(const Point2d& p) const
{
    return valid && Inside(p.x, min.x, max.x) && Inside(p.y, min.y, max.y);
}

bool BoundingBox2d::Intersects(const BoundingBox2d& box) const
{
    return valid && box.valid && Overlaps(min.x, max.x, box.min.x, box.max.x) &&
           Overlaps(min.y, max.y, box.min.y, box.max.y);
}

BoundingBox2d BoundingBox2d::Intersect(const BoundingBox2d& box) const
{
    if (!valid)
        return box;
    if (!box.valid)
        return *this;
    if (min.x == box.min.x && min.y == box.min.y && max.x == box.max.x && max.y == box.max.y)
        return *this;
    return BoundingBox2d(Point2d(std::max(min.x, box.min.x), std::max(min.y, box.min.y)),
                         Point2d(std::min(max.x, box.max.x), std::min(max.y, box.max.y)));
}

BoundingBox2d BoundingBox2d::Union(const BoundingBox2d& box) const
{
    if (!valid)
        return box;
    if (!box.valid)
        return *this;
    // Both operands are valid by now, so extending the copy by two opposite corners covers the
    // whole other box.
    BoundingBox2d result(*this);
    result.Extend(box.min);
    result.Extend(box.max);
    return result;
}

void BoundingBox2d::Inflate(double d)
{
    if (!valid)
        return;
    min.x -= d;
    min.y -= d;
    max.x += d;
    max.y += d;
}

bool BoundingBox2d::operator==(const BoundingBox2d& box) const
{
    return max == box.max && min == box.min && valid == box.valid;
}
