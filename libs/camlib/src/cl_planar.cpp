/*
 * Answers yes-or-no questions about points, segments and triangles in the plane, many of them
 * against an axis-aligned box given by its min and max corners. The segment-box test combines the
 * segment crossing test with the point-in-box test. The triangle-box test takes another route: it
 * gives each vertex a one-bit region code, settles what it can from unions of those codes, and
 * does arithmetic along the edges only for the layouts left over. The box tests need min no
 * greater than max.
 */
#include "camlib/cl_planar.h"

#include <cmath>
#include <initializer_list>

#include "camlib/cl_cutter.h"

namespace bv {

namespace {

double Cross(const Point2d& a, const Point2d& b) { return a.x * b.y - a.y * b.x; }

// Sets of region codes: a code union lies within a set when all its bits do.
constexpr int kBottomRow = 1 | 2 | 4;
constexpr int kTopRow = 64 | 128 | 256;
constexpr int kLeftColumn = 1 | 8 | 64;
constexpr int kRightColumn = 4 | 32 | 256;

// A corner region belongs to two sets: 1 | 8 = 9 lies within kLeftColumn (73) but not within
// kBottomRow (7), where bit 8 is left over.
bool Within(int codes, int set) { return (codes & ~set) == 0; }

bool OneOf(int u, std::initializer_list<int> values)
{
    for (int v : values)
        if (u == v)
            return true;
    return false;
}

enum class Answer { kNo, kYes, kUndecided };

// With vertex a in the region of code a and the other two in the union u,
// some layouts settle the question without looking at the edges.
Answer RuleForCorner(int a, int u)
{
    switch (a) {
    case 1:
        // Exact unions, not bit tests: 96 is 32 | 64, one vertex right of the box and one at its
        // upper left, so with vertex a at the lower left the triangle must cover part of the box.
        if (OneOf(u, {96, 132, 160}))
            return Answer::kYes;
        return Within(u, kLeftColumn) || Within(u, kBottomRow) ? Answer::kNo : Answer::kUndecided;
    case 2:
        if (OneOf(u, {264, 96}))
            return Answer::kYes;
        return Within(u, kBottomRow) ? Answer::kNo : Answer::kUndecided;
    case 4:
        if (OneOf(u, {129, 136, 264}))
            return Answer::kYes;
        return Within(u, kRightColumn) || Within(u, kBottomRow) ? Answer::kNo : Answer::kUndecided;
    case 8:
        if (OneOf(u, {258, 132}))
            return Answer::kYes;
        return Within(u, kLeftColumn) ? Answer::kNo : Answer::kUndecided;
    case 32:
        if (OneOf(u, {66, 129}))
            return Answer::kYes;
        return Within(u, kRightColumn) ? Answer::kNo : Answer::kUndecided;
    case 64:
        if (OneOf(u, {33, 34, 258}))
            return Answer::kYes;
        return Within(u, kLeftColumn) || Within(u, kTopRow) ? Answer::kNo : Answer::kUndecided;
    case 128:
        if (OneOf(u, {12, 33}))
            return Answer::kYes;
        return Within(u, kTopRow) ? Answer::kNo : Answer::kUndecided;
    case 256:
        if (OneOf(u, {10, 12, 66}))
            return Answer::kYes;
        return Within(u, kRightColumn) || Within(u, kTopRow) ? Answer::kNo : Answer::kUndecided;
    default:
        return Answer::kUndecided;
    }
}

// Does the edge p-q (region codes cp, cq) cross any of the four lines that
// carry the box's sides, within the edge?
bool EdgeCrossesBoxLines(const Point2d& min, const Point2d& max, const Point2d& p, const Point2d& q, int cp, int cq)
{
    const int w = cp | cq;
    if (Within(w, kBottomRow) || Within(w, kTopRow) || Within(w, kLeftColumn) || Within(w, kRightColumn))
        return false;
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    // Keeps the divisions below defined. An edge exactly parallel to an axis loses nothing: its
    // ends share a row or column, and the caller has already answered for a span such as 2 | 128.
    if (std::fabs(dx) < 1e-8 || std::fabs(dy) < 1e-8)
        return false;
    const double ts[4] = {(min.x - p.x) / dx, (max.x - p.x) / dx, (min.y - p.y) / dy, (max.y - p.y) / dy};
    for (double t : ts)
        if (t >= 0.0 && t <= 1.0)
            return true;
    return false;
}

} // namespace

bool SegmentsIntersect2D(const Point2d& A, const Point2d& B, const Point2d& C, const Point2d& D)
{
    const double den = (B.x - A.x) * (D.y - C.y) - (B.y - A.y) * (D.x - C.x);
    // Parallel and zero-length segments count as not meeting, even when they lie on one line.
    if (den == 0.0)
        return false;
    const double t = ((C.x - A.x) * (D.y - C.y) - (C.y - A.y) * (D.x - C.x)) / den;
    if (t < 0.0 || t > 1.0)
        return false;
    const double u = ((C.x - A.x) * (B.y - A.y) - (C.y - A.y) * (B.x - A.x)) / den;
    return !(u < 0.0 || u > 1.0);
}

bool PointInBox2D(const Point2d& min, const Point2d& max, const Point2d& p)
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

bool SegmentBoxOverlap2D(const Point2d& min, const Point2d& max, const Point2d& a, const Point2d& b)
{
    const Point2d minXmaxY(min.x, max.y);
    const Point2d maxXminY(max.x, min.y);
    // The end point tests catch a segment wholly inside. One that runs along a side and past its
    // corners is parallel to that side but still meets the two sides next to it.
    return SegmentsIntersect2D(a, b, min, minXmaxY) || SegmentsIntersect2D(a, b, min, maxXminY) ||
           SegmentsIntersect2D(a, b, max, minXmaxY) || SegmentsIntersect2D(a, b, max, maxXminY) ||
           PointInBox2D(min, max, a) || PointInBox2D(min, max, b);
}

bool PointInTriangle2D(const Point2d& t0, const Point2d& t1, const Point2d& t2, const Point2d& q)
{
    const double h = Cross(t0 - t2, q - t2);
    const double l = Cross(t1 - t0, q - t0);
    if (h != 0.0 && l != 0.0 && ((h < 0.0) != (l < 0.0)))
        return false;
    // On t0 itself both h and l vanish and say nothing about the winding.
    if (h == 0.0 && l == 0.0)
        return true;
    const double c = Cross(t2 - t1, q - t1);
    // h and l do not disagree here, so their sum has the sign of whichever is not zero, and c must
    // match it, for either winding. With (0,0), (4,0), (0,4), the point (1,1) gives 4, 4, 8 and is
    // in; (3,3) gives 12, 12, -8 and is out.
    return c == 0.0 || (c < 0.0) == (h + l <= 0.0);
}

int BoxRegionCode(const Point2d& min, const Point2d& max, const Point2d& p)
{
    // A point on a side falls in the middle column or row. For the box (0,0)-(10,10), (12,5) has
    // column 2 and row 1, so its code is 1 << 5 = 32.
    const int column = p.x < min.x ? 0 : (p.x <= max.x ? 1 : 2);
    const int row = p.y < min.y ? 0 : (p.y <= max.y ? 1 : 2);
    return 1 << (row * 3 + column);
}

bool TriangleBoxOverlap2D(const Point2d& min, const Point2d& max, const Point2d& t0, const Point2d& t1,
                          const Point2d& t2)
{
    const int a = BoxRegionCode(min, max, t0);
    const int b = BoxRegionCode(min, max, t1);
    const int c = BoxRegionCode(min, max, t2);
    // A vertex inside, or an edge straight across the box's middle row or column.
    for (int u : {a | b, a | c, b | c})
        if ((u & 16) != 0 || u == 40 || u == 130)
            return true;
    switch (RuleForCorner(a, b | c)) {
    case Answer::kYes:
        return true;
    case Answer::kNo:
        return false;
    case Answer::kUndecided:
        break;
    }
    return EdgeCrossesBoxLines(min, max, t0, t1, a, b) || EdgeCrossesBoxLines(min, max, t0, t2, a, c) ||
           EdgeCrossesBoxLines(min, max, t1, t2, b, c);
}

} // namespace bv
