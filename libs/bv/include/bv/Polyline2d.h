#pragma once
// The planar polyline: an open path, or a closed outline when its last point repeats
// its first. The point-list type of the planar polygon algorithms.

#include <vector>

#include "bv/Polyline.h"

class CPolyline2d {
public:
    std::vector<Point2d> points;

    CPolyline2d() = default;
    CPolyline2d(const CPolyline& other);  // x and y of every point

    // Building
    void Clear() { points.clear(); }
    void Reserve(int n);
    void Add(const Point2d& p) { points.push_back(p); }
    void push_back(const Point2d& p) { points.push_back(p); }
    void Add(double x, double y) { points.emplace_back(x, y); }
    void Add(const Point& p) { points.emplace_back(p.x, p.y); }
    CPolyline2d& AddPoint(double x, double y)
    {
        points.emplace_back(x, y);
        return *this;
    }
    CPolyline2d& operator<<(const Point2d& p)
    {
        points.push_back(p);
        return *this;
    }
    CPolyline2d& operator+=(const Point2d& p)
    {
        points.push_back(p);
        return *this;
    }
    CPolyline2d& AddZeros(int n);
    void Append(const CPolyline2d& other);
    void RemoveLast();  // nothing when empty
    std::vector<Point2d> GetPoints() const { return points; }
    std::vector<Point2d>& Points() { return points; }
    const std::vector<Point2d>& Points() const { return points; }

    // Access; indices are not checked
    int Size() const { return static_cast<int>(points.size()); }
    bool Empty() const { return points.empty(); }
    Point2d First() const { return points.front(); }
    Point2d Last() const { return points.back(); }
    Point2d& At(int i) { return points[static_cast<std::size_t>(i)]; }
    const Point2d& At(int i) const { return points[static_cast<std::size_t>(i)]; }
    Point2d GetPoint(int i) const { return points[static_cast<std::size_t>(i)]; }
    auto begin() { return points.begin(); }
    auto end() { return points.end(); }
    auto begin() const { return points.begin(); }
    auto end() const { return points.end(); }

    // Measures; the outline operations close the list implicitly
    double Length() const;
    double LengthXY() const { return Length(); }
    double Area() const;      // never negative
    int Orientation() const;  // 1 counter-clockwise, -1 clockwise, 0 zero area or fewer than 3 points
    bool MakeCCW();
    bool MakeCW();
    int WindingNumber(const Point2d& p) const;
    int LowestPointIndex() const;  // smallest y, ties to the larger x; not for an empty polyline
    BoundingBox GetBoundingBox() const;
    BoundingBox2d GetBox2d() const;

    // Nearest-point searches
    Point2d ClosestPoint(const Point2d& p) const;  // (0, 0) for fewer than 2 points
    int ClosestPointIndex(const Point2d& p) const;
    int ClosestPointIndex(const Point& p) const;
    int ClosestSegmentIndex(const Point2d& p, bool closed) const;
    bool IsNear(const Point2d& p, double d) const;
    double Distance(const Point2d& p) const;           // -1 for fewer than 2 points
    double MaxDistance(const CPolyline2d& other) const;  // -1 when either is empty
    // Position of the nearest point as a fraction of the length; -1 when empty (outputs untouched).
    double ClosestPointParam(const Point2d& p, Point2d& closest, double& distance) const;
    Point2d PointAtFraction(double f) const;
    // The vertex at a fraction of the length, inserted unless an existing vertex lies
    // within `snap` of it; -1 on failure.
    int InsertPointAtFraction(double f, double snap);

    // Editing
    void Reverse();
    void Translate(const Point2d& d);
    void Translate(double dx, double dy);
    void RotateAbout(double degrees, double cx, double cy);
    void Trim(int i);       // drops points i..end; throws bv::Exception when i >= Size()
    void SetStart(int i);   // rotates so that point i comes first
    void Close();           // appends the first point unless the last is identical to it
    int Simplify(double tolerance);  // returns the number of points removed
    bool Subdivide(double step, bool closed);  // refuses a step <= 0 or too many points
    bool Smooth(double moveLimit, double restoreLimit, double factor, int passes);
};

// The signed-area orientation of an implicitly closed outline: 1, -1 or 0.
int PolylineOrientation2d(const CPolyline2d& polyline);

// True when p lies within d of segment a-b, measured to a foot that falls on the
// segment; a segment whose ends are equal within the point tolerance is never near.
bool IsNearSegment(const Point2d& a, const Point2d& b, const Point2d& p, double d);
