#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "bv/Point.h"

struct BoundingBox;
struct CoordFrame;

// True when a and b differ by less than 1e-8 (both bounds strict).
inline bool DOUBLE_EQ(double a, double b) { return b - 1e-8 < a && a < b + 1e-8; }

// A mesh triangle. The vertex order agrees with the normal when the vertices
// run counter-clockwise seen from the side the normal points to.
struct CFace2 {
    Pointf v[3];
    Pointf normal;

    CFace2() = default;
    // Every point is rounded to single precision; the normal is kept as given.
    CFace2(const Point& v0, const Point& v1, const Point& v2, const Point& n);

    // Throws the text "Illegal Index" (a C string) for an index other than 0, 1, 2.
    Pointf& GetVertex(int i);
    // Unchecked: any index other than 0 and 1 gives v[2].
    const Pointf& GetVertex(int i) const { return i == 0 ? v[0] : (i == 1 ? v[1] : v[2]); }
    void GetVertices(Pointf& a, Pointf& b, Pointf& c) const { a = v[0]; b = v[1]; c = v[2]; }

    bool CheckOrder() const;
    // Swaps v[0] and v[1] when the order disagrees with the normal. Returns
    // whether the order already held (false means it was swapped).
    bool FixOrder();
    // Follows the vertex order; a degenerate face keeps its old normal.
    void ComputeNormal();
    // The vertical share of the normal the corners give (their order's), 1
    // or -1 for a face lying flat, 0 for one standing or of no area.
    double CornerNormalZ() const;
    // False when two vertices are closer than the point tolerance or the
    // vertices are collinear.
    bool IsValid() const;
    // Maps the vertices frame to world (toWorld) or world to frame, then
    // recomputes the normal. The order must already agree with the normal.
    void Transform(const CoordFrame& frame, bool toWorld);
    void Scale(double s) { v[0] *= s; v[1] *= s; v[2] *= s; }
    void GetBoundingBox(Point& min, Point& max) const;
    // Segment a-b against the triangle, using the stored normal; see
    // IntersectSegmentTriangle for the tolerances.
    bool IntersectSegment(const Point& a, const Point& b, Point& X) const;
};

// Box of every vertex of every face; an empty list gives an empty box.
BoundingBox GetFacesBoundingBox(const std::vector<CFace2>& faces);

// A triangle by the positions of its vertices in a list of points. The
// indices are not checked against the list.
struct IndexedFace {
    std::int32_t i0 = 0;
    std::int32_t i1 = 0;
    std::int32_t i2 = 0;

    IndexedFace() = default;
    IndexedFace(int a, int b, int c) : i0(a), i1(b), i2(c) {}

    // The face with its unit normal (zero for a degenerate triangle).
    CFace2 GetFace(const std::vector<Point>& vertices) const;
    Pointf GetNormal(const std::vector<Point>& vertices) const;
};

// The points X with N.(X - P) = 0; positive N.(X - P) is above the plane.
struct Plane {
    Point N;
    Point P;

    Plane() = default;
    // The plane a*x + b*y + c*z = d with a unit normal (P lies at +d/L along N).
    Plane(double a, double b, double c, double d);
    // Through a point, with the normal as given (point first).
    Plane(const Point& point, const Point& normal) : N(normal), P(point) {}

    double D() const { return -N.Dot(P); }
    double Distance(const Point& X) const;
    // 1 above, -1 below, 0 within 1e-8 of the plane.
    int Side(const Point& X) const;
    bool IsOnOrAbove(const Point& X) const;
    bool IsOnOrBelow(const Point& X) const;
    bool IsFaceOnOrAbove(const CFace2& face) const;
    bool IsFaceOnOrBelow(const CFace2& face) const;
    // The infinite line a-b: 1 crossing (X written), 0 parallel, 2 in the plane.
    int IntersectLine(const Point& a, const Point& b, Point& X) const;
    // 0 apart, 1 touching in one vertex (X1), 2 a segment X1-X2, 3 coplanar.
    int IntersectFace(const CFace2& face, Point& X1, Point& X2) const;
};

std::ostream& operator<<(std::ostream& os, const Plane& plane);

// X with Ni.X = Di for the three planes; meant for planes made from
// coefficients, where it is the common point of a*x + b*y + c*z + d = 0.
bool IntersectPlanes(const Plane& p1, const Plane& p2, const Plane& p3, Point& X);

// True when the nearest points of lines a-b and c-d lie within both segments.
bool ClosestPointsOfSegments(const Point& a, const Point& b, const Point& c, const Point& d, double& t, double& s, Point& X);
bool LineLineDistance(const Point& a, const Point& b, const Point& c, const Point& d, double& distance);
// Crossing of the two infinite lines; t and s are not limited to [0, 1].
bool IntersectSegments2d(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d, Point2d& X,
                         double* t = nullptr, double* s = nullptr);

// Hits up to 1e-4 beyond an edge (in triangle coordinates) and beyond either
// end of the segment count. X is written as soon as the line meets the
// triangle's plane within the segment, even when the result is false.
bool IntersectSegmentTriangle(const Point& p0, const Point& p1, const Point& p2, const Point& a, const Point& b, Point& X);
bool IntersectLineTriangle(const Point& p0, const Point& p1, const Point& p2, const Point& a, const Point& b, Point& X);
