#pragma once

#include "bv/Point.h"

// Axis-aligned box in three dimensions. Each axis has its own validity flag so
// that a box can be grown along one axis alone; the box counts as valid only
// once all three are set, and every test below uses that whole-box validity.
struct BoundingBox {
    Point min;
    Point max;
    bool xValid = false;
    bool yValid = false;
    bool zValid = false;

    BoundingBox() = default;
    // The box spanning the two points, whatever their order.
    BoundingBox(const Point& p1, const Point& p2);

    Point GetMin() const { return min; }
    Point GetMax() const { return max; }
    Point GetSize() const { return max - min; }
    Point GetCenter() const { return (max + min) / 2.0; }
    // Computed from the corners whatever the flags say.
    double GetVolume() const { return (max.x - min.x) * (max.y - min.y) * (max.z - min.z); }
    bool IsValid() const { return xValid && yValid && zValid; }

    // An invalid box (even one with a single axis set) becomes the point itself.
    void Extend(const Point& p);
    void Extend(double x, double y, double z) { Extend(Point(x, y, z)); }
    // Ignored when the other box is invalid.
    void Extend(const BoundingBox& box);
    void ExtendX(double v);
    void ExtendY(double v);
    void ExtendZ(double v);
    void SetMinZ(double z) { min.z = z; }
    void SetMaxZ(double z) { max.z = z; }
    void Scale(double s) { min *= s; max *= s; }
    void Reset() { *this = BoundingBox(); }

    bool Contains(const BoundingBox& box) const;
    bool ContainsXY(const BoundingBox& box) const;
    bool Contains(const Point& p) const;
    bool ContainsXY(const Point& p) const;
    // Boxes that only touch count as intersecting.
    bool IntersectsXY(const BoundingBox& box) const;
    // The overlap in x and y with z 0..0; boxes apart give the gap between them,
    // so test IntersectsXY first where an empty overlap matters.
    BoundingBox IntersectXY(const BoundingBox& box) const;
    BoundingBox Union(const BoundingBox& box) const;
    void InflateXY(double d);

    // Corners equal within the point tolerance and the same whole-box validity.
    bool operator==(const BoundingBox& box) const;
    bool operator!=(const BoundingBox& box) const { return !(*this == box); }
    BoundingBox& operator+=(const BoundingBox& box) { Extend(box); return *this; }
    BoundingBox& operator+=(const Point& p) { Extend(p); return *this; }
};

// The same in the plane, with a single validity flag.
struct BoundingBox2d {
    Point2d min;
    Point2d max;
    bool valid = false;

    BoundingBox2d() = default;
    BoundingBox2d(const Point2d& p1, const Point2d& p2);

    Point2d GetMin() const { return min; }
    Point2d GetMax() const { return max; }
    Point2d GetSize() const { return max - min; }
    Point2d GetCenter() const { return (max + min) / 2.0; }
    bool IsValid() const { return valid; }

    void Extend(const Point2d& p);
    void Extend(double x, double y) { Extend(Point2d(x, y)); }
    void Extend(const BoundingBox2d& box);
    void Scale(double s) { min *= s; max *= s; }
    void Reset() { *this = BoundingBox2d(); }

    bool Contains(const BoundingBox2d& box) const;
    bool ContainsXY(const BoundingBox2d& box) const { return Contains(box); }
    bool Contains(const Point2d& p) const;
    bool ContainsXY(const Point2d& p) const { return Contains(p); }
    bool Intersects(const BoundingBox2d& box) const;
    BoundingBox2d Intersect(const BoundingBox2d& box) const;
    BoundingBox2d Union(const BoundingBox2d& box) const;
    void Inflate(double d);

    bool operator==(const BoundingBox2d& box) const;
    bool operator!=(const BoundingBox2d& box) const { return !(*this == box); }
    BoundingBox2d& operator+=(const BoundingBox2d& box) { Extend(box); return *this; }
    BoundingBox2d& operator+=(const Point2d& p) { Extend(p); return *this; }
};
