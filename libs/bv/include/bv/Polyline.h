#pragma once
// Ordered point lists: outlines, boundaries, cutting paths and their display forms.
// CPolyline holds double-precision points for geometry and machining; CPolylinef holds
// single-precision points for large lists that are mostly drawn or stored.

#include <cstddef>
#include <memory>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/Point.h"

namespace bv {
class progress;
struct kill_flag_t;
}  // namespace bv

class CPolylinef;
class CPolyline2d;

// A polyline counts as closed when it has at least 3 points and its last point equals
// its first within the point tolerance; there is no stored flag. Ring operations
// (Orientation, WindingNumber) always include the segment from the last point back to
// the first, so they work with and without a repeated closing point.
class CPolyline {
public:
    std::vector<Point> points;

    CPolyline() = default;
    CPolyline(const CPolylinef& other);   // every point widened
    CPolyline(const CPolyline2d& other);  // every point with z = 0

    // Editing
    void Clear() { points.clear(); }
    void Reserve(int n);
    void Add(const Point& p) { points.push_back(p); }
    void push_back(const Point& p) { points.push_back(p); }
    void Add(const Point2d& p) { points.emplace_back(p.x, p.y, 0.0); }
    void Add(double x, double y, double z) { points.emplace_back(x, y, z); }
    CPolyline& AddPoint(double x, double y, double z)
    {
        points.emplace_back(x, y, z);
        return *this;
    }
    CPolyline& operator<<(const Point& p)
    {
        points.push_back(p);
        return *this;
    }
    CPolyline& operator+=(const Point& p)
    {
        points.push_back(p);
        return *this;
    }
    void Append(const CPolyline& other);
    void Insert(int i, const Point& p);  // i < 0 inserts at the front, i >= Size() appends
    void InsertAfter(int i, const Point& p) { Insert(i + 1, p); }
    bool RemoveLast();                   // false when empty
    void Reverse();
    void Trim(int i);                    // drops points i..end; throws bv::Exception when i >= Size()
    void SetStart(int i);                // rotates so that point i comes first; 0 <= i < Size()
    void Close();                        // appends the first point unless the last is identical to it

    // Access; indices are not checked
    int Size() const { return static_cast<int>(points.size()); }
    bool Empty() const { return points.empty(); }
    Point& First() { return points.front(); }
    const Point& First() const { return points.front(); }
    Point& Last() { return points.back(); }
    const Point& Last() const { return points.back(); }
    Point& At(int i) { return points[static_cast<std::size_t>(i)]; }
    const Point& At(int i) const { return points[static_cast<std::size_t>(i)]; }
    Point GetPoint(int i) const { return points[static_cast<std::size_t>(i)]; }
    auto begin() { return points.begin(); }
    auto end() { return points.end(); }
    auto begin() const { return points.begin(); }
    auto end() const { return points.end(); }

    // Measures and tests
    double Length() const;
    double LengthXY() const;
    BoundingBox GetBoundingBox() const;
    std::size_t GetMemorySize() const { return 24 + 24 * points.size(); }
    bool IsClosed() const;
    int Orientation() const;  // signed XY area: 1 counter-clockwise, -1 clockwise, 0 degenerate
    bool MakeCCW();
    bool MakeCW();
    int WindingNumber(const Point& p) const;

    // Transforms
    void Translate(const Point& d);
    void Translate(double dx, double dy);
    void Translate(double dx, double dy, double dz);
    CPolyline& Scale(double s);
    void SetZ(double z);
    void ClampMinZ(double z);
    void RotateAbout(double degrees, double cx, double cy);  // counter-clockwise for a positive angle

    // Point queries
    int ClosestPointIndex(const Point& p) const;
    int ClosestPointIndexXY(const Point& p) const;
    double Distance(const Point& p) const;    // -1 when empty
    double DistanceXY(const Point& p) const;  // -1 when empty
    // Nearest point in XY and its distance; returns its position as a fraction of
    // LengthXY, or -1 when empty (outputs untouched).
    double ClosestPointXY(const Point& p, Point& nearest, double& distance) const;
    Point PointAtFraction(double f) const;
    int InsertPointAtFraction(double f);  // index of the inserted point, -1 when none

    // Simplification (Ramer-Douglas-Peucker); each returns the number of points removed.
    // Only points strictly farther than the tolerance are kept as splits.
    int Simplify(double tolerance);
    // Runs on the caller's progress, which may cancel it; marks the progress done.
    int Simplify(double tolerance, const std::shared_ptr<bv::progress>& progress);
    int SimplifyInChunks(double tolerance, const std::shared_ptr<bv::progress>& progress, int chunkSize);
    // The shared core: returns 0 after a cancel, leaving a valid partly simplified list.
    int SimplifyCore(double tolerance, const std::shared_ptr<bv::progress>& progress);
    // Linear thinning of points that stay within the tolerance of a segment; the
    // simplification's pre-pass for very long polylines.
    int RemoveCollinearRuns(double tolerance, const std::shared_ptr<bv::kill_flag_t>& killFlag);

    bool Smooth(double moveLimit, double restoreLimit, double factor, int passes);
    // Inserts evenly spaced points so that no segment is longer than the step. Refuses
    // (false, unchanged) a step that is not positive or that would need more than
    // kMaxSubdividePoints points.
    bool Subdivide(double step, bool closing);
    void CutAtLength(double length);  // keeps the polyline up to an XY length along it

    // Largest distance from a vertex of this polyline to the other polyline; -1 when
    // either is empty. With a positive limit, the limit as soon as one vertex is farther.
    double MaxDistanceXY(const CPolyline& other) const;
    double MaxDistanceXY(const CPolyline& other, double limit) const;
    double MaxDistance(const CPolyline& other, double limit) const;
};

class CPolylinef {
public:
    std::vector<Pointf> points;

    CPolylinef() = default;
    CPolylinef(const Pointf& a, const Pointf& b);
    CPolylinef(const Pointf& a, const Pointf& b, const Pointf& c);
    CPolylinef(const Pointf& a, const Pointf& b, const Pointf& c, const Pointf& d);
    CPolylinef(const Pointf& a, const Pointf& b, const Pointf& c, const Pointf& d, const Pointf& e);
    CPolylinef(const CPolyline& other);    // every point rounded to single precision
    CPolylinef(const CPolyline2d& other);  // every point with z = 0

    // Editing
    void Clear() { points.clear(); }
    void Reserve(int n);
    void Add(const Pointf& p) { points.push_back(p); }
    void Add(const Point& p) { points.emplace_back(p); }
    void Add(float x, float y, float z) { points.emplace_back(x, y, z); }
    CPolylinef& operator<<(const Pointf& p)
    {
        points.push_back(p);
        return *this;
    }
    CPolylinef& Append(const CPolylinef& other);
    void Prepend(const CPolylinef& other);  // the other's points, in order, before the first point
    void RemoveLast();                      // nothing when empty
    void RemoveFirst();                     // nothing when empty
    void Reverse();
    void Trim(int i);  // drops points i..end; throws bv::Exception when i >= Size()
    void Close();      // appends the first point unless the last is identical to it

    // Access; indices are not checked
    int Size() const { return static_cast<int>(points.size()); }
    bool Empty() const { return points.empty(); }
    Pointf& First() { return points.front(); }
    const Pointf& First() const { return points.front(); }
    Pointf& Last() { return points.back(); }
    const Pointf& Last() const { return points.back(); }
    Pointf& At(int i) { return points[static_cast<std::size_t>(i)]; }
    const Pointf& At(int i) const { return points[static_cast<std::size_t>(i)]; }
    Pointf GetPoint(int i) const { return points[static_cast<std::size_t>(i)]; }
    auto begin() { return points.begin(); }
    auto end() { return points.end(); }
    auto begin() const { return points.begin(); }
    auto end() const { return points.end(); }

    // Measures and tests
    BoundingBox GetBoundingBox() const;
    std::size_t GetMemorySize() const { return 24 + 12 * points.size(); }
    int Orientation() const;  // turn at the lowest vertex: 1 counter-clockwise, -1 clockwise, 0 degenerate
    bool MakeCCW();
    bool MakeCW();
    int WindingNumber(const Pointf& p) const;

    // Transforms
    void Translate(const Pointf& d);
    void Translate(float dx, float dy);
    void Translate(float dx, float dy, float dz);
    CPolylinef& Scale(double s);
    void Scale(double sx, double sy, double sz);
    void SetZ(float z);
    void ClampMinZ(float z);
    // Maps the points through a frame rotated about +z: clockwise seen from +z for a
    // positive angle, the opposite sense of CPolyline::RotateAbout.
    void RotateZDegrees(double degrees);

    // Point queries
    double Distance(const Pointf& p) const;    // -1 when empty
    double DistanceXY(const Pointf& p) const;  // -1 when empty

    // Algorithms
    int Simplify(double tolerance);  // returns the number of points removed
    bool Subdivide(double step, bool closing);
    double MaxDistanceXY(const CPolylinef& other) const;
    double MaxDistanceXY(const CPolylinef& other, double limit) const;
    double MaxDistance(const CPolylinef& other, double limit) const;
};

// The most points Subdivide produces; a step that would need more is refused.
constexpr std::size_t kMaxSubdividePoints = 20'000'000;

// Removes near-duplicates from a list of polylines: sorts the list by the minimum x of
// each bounding box, then empties a later polyline whose box corners and vertices all lie
// within the tolerance of an earlier one. Empty polylines are dropped from the list when
// at least one duplicate was removed. The first two compare in XY, the last in 3-D.
void RemoveDuplicatePolylines(std::vector<CPolyline>& list, double tolerance);
void RemoveDuplicatePolylines(std::vector<CPolylinef>& list, double tolerance);
void RemoveDuplicatePolylines3d(std::vector<CPolylinef>& list, double tolerance);

// The sort order of RemoveDuplicatePolylines: a before b when a's box has the smaller minimum x.
bool CompareBoxMinX(const CPolyline& a, const CPolyline& b);
