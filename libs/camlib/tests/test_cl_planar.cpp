/*
 * Checks the planar predicates and the contact helpers behind the cutter calculations. The
 * triangle and box test may report an overlap that is not there but must not miss one, so it is
 * run against an exact reference over many random triangles, with a ceiling on the false alarms.
 * The point in triangle test is likewise compared with an independent formulation. The remaining
 * tests pin borders, touching cases and degenerate input with hand-worked numbers. The random
 * generators have fixed seeds, which keeps a failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "camlib/cl_cutter.h"
#include "camlib/cl_planar.h"

namespace {

// Exact overlap of a closed triangle and a closed box by separating axes: the
// two axes of the box and the normal of each triangle edge.
bool ExactOverlap(const Point2d& lo, const Point2d& hi, const Point2d t[3])
{
    // The comparisons are strict here and below, so shapes that only touch count as overlapping.
    if (std::max({t[0].x, t[1].x, t[2].x}) < lo.x || std::min({t[0].x, t[1].x, t[2].x}) > hi.x)
        return false;
    if (std::max({t[0].y, t[1].y, t[2].y}) < lo.y || std::min({t[0].y, t[1].y, t[2].y}) > hi.y)
        return false;
    const Point2d corners[4] = {lo, Point2d(hi.x, lo.y), hi, Point2d(lo.x, hi.y)};
    for (int i = 0; i < 3; ++i) {
        const Point2d a = t[i], b = t[(i + 1) % 3];
        // Perpendicular to the edge and left unnormalized, since only the order of the projections
        // along it matters.
        const Point2d axis(a.y - b.y, b.x - a.x);
        // Two equal vertices, which the integer grid can produce, give a zero axis that projects
        // everything to 0 and can separate nothing.
        if (axis.x == 0 && axis.y == 0)
            continue;
        double triMin = 1e300, triMax = -1e300, boxMin = 1e300, boxMax = -1e300;
        for (int k = 0; k < 3; ++k) {
            const double d = axis.Dot(t[k]);
            triMin = std::min(triMin, d);
            triMax = std::max(triMax, d);
        }
        for (const Point2d& c : corners) {
            const double d = axis.Dot(c);
            boxMin = std::min(boxMin, d);
            boxMax = std::max(boxMax, d);
        }
        if (triMax < boxMin || boxMax < triMin)
            return false;
    }
    // Both shapes are convex, so when none of these axes separates them they must share a point.
    return true;
}

} // namespace

TEST(ClPlanar, TriangleBoxOverlapNeverMissesAnOverlap)
{
    std::mt19937 rng(1602);
    // Small integers put vertices on the box's lines and corners and make
    // edges parallel to its sides; reals cover the general case.
    std::uniform_int_distribution<int> grid(-3, 6);
    std::uniform_real_distribution<double> real(-4.0, 7.0);
    const Point2d lo(0, 0), hi(3, 3);
    int overlaps = 0, extra = 0;
    for (int i = 0; i < 200000; ++i) {
        Point2d t[3];
        for (Point2d& p : t)
            p = (i % 2 == 0) ? Point2d(grid(rng), grid(rng)) : Point2d(real(rng), real(rng));
        const bool exact = ExactOverlap(lo, hi, t);
        const bool fast = bv::TriangleBoxOverlap2D(lo, hi, t[0], t[1], t[2]);
        // Only a missed overlap is an error here; FAIL leaves the test at the first one and prints
        // the triangle.
        if (exact && !fast)
            FAIL() << "missed overlap: (" << t[0].x << "," << t[0].y << ") (" << t[1].x << "," << t[1].y << ") ("
                   << t[2].x << "," << t[2].y << ")";
        overlaps += exact;
        extra += fast && !exact;
    }
    // Both answers occur often, and the false alarms stay a minority.
    EXPECT_GT(overlaps, 50000);
    // The loop alone would accept a function that answers true every time; this ceiling limits
    // that. With 60000 real overlaps, 15000 false alarms would already fail.
    EXPECT_LT(extra, overlaps / 4);
}

TEST(ClPlanar, TriangleBoxOverlapCases)
{
    const Point2d lo(0, 0), hi(1, 1);
    // The box inside a large triangle; a triangle beside the box.
    EXPECT_TRUE(bv::TriangleBoxOverlap2D(lo, hi, Point2d(-10, -10), Point2d(10, 0.5), Point2d(-10, 10)));
    EXPECT_FALSE(bv::TriangleBoxOverlap2D(lo, hi, Point2d(2, 0), Point2d(3, 0), Point2d(2, 1)));
    // Beside the box's lower left corner, but one edge crosses the lines of
    // the left and bottom sides outside the box: reported (conservative).
    const Point2d sliver[3] = {Point2d(-3, -0.5), Point2d(0.5, -3), Point2d(-0.5, 0.5)};
    // The edge from (0.5, -3) to (-0.5, 0.5) separates them: along its normal (-3.5, -1) the
    // triangle begins at 1.25 while the box ends at 0.
    EXPECT_FALSE(ExactOverlap(lo, hi, sliver));
    EXPECT_TRUE(bv::TriangleBoxOverlap2D(lo, hi, sliver[0], sliver[1], sliver[2]));
}

TEST(ClPlanar, BoxRegionCodes)
{
    const Point2d lo(0, 0), hi(1, 1);
    // The nine regions are numbered row by row from the lower left, one bit each: the code is 1 <<
    // (column + 3 * row). The point (2, 0) is in column 2, row 1, giving 32. Points on a side
    // belong to the middle column or row, so both (0, 0) and (1, 1) give 16.
    const struct {
        double x, y;
        int code;
    } cases[] = {{-1, -1, 1}, {0, -1, 2}, {2, -1, 4}, {-1, 0.5, 8}, {1, 1, 16},
                 {0, 0, 16},  {2, 0, 32}, {-1, 2, 64}, {0.5, 2, 128}, {1.5, 1.5, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(bv::BoxRegionCode(lo, hi, Point2d(c.x, c.y)), c.code) << c.x << "," << c.y;
}

TEST(ClPlanar, PointInTriangleAgreesWithSameSideTestsAndCountsEdges)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> real(-2.0, 2.0);
    for (int i = 0; i < 20000; ++i) {
        const Point2d a(real(rng), real(rng)), b(real(rng), real(rng)), c(real(rng), real(rng)), q(real(rng), real(rng));
        // The reference: q is inside when, for each vertex, it lies on the same side of the
        // opposite edge as that vertex.
        const bool sides = bv::SameSide2D(q, a, b, c) && bv::SameSide2D(q, b, a, c) && bv::SameSide2D(q, c, a, b);
        EXPECT_EQ(bv::PointInTriangle2D(a, b, c, q), sides);
        EXPECT_EQ(bv::PointInTriangle2D(a, c, b, q), sides); // either winding
    }
    const Point2d a(0, 0), b(2, 0), c(0, 2);
    EXPECT_TRUE(bv::PointInTriangle2D(a, b, c, Point2d(1, 0)));
    EXPECT_TRUE(bv::PointInTriangle2D(a, b, c, Point2d(1, 1)));
    for (const Point2d& corner : {a, b, c}) {
        EXPECT_TRUE(bv::PointInTriangle2D(a, b, c, corner));
        EXPECT_TRUE(bv::PointInTriangle2D(a, c, b, corner));
    }
    EXPECT_FALSE(bv::PointInTriangle2D(a, b, c, Point2d(1.01, 1)));
}

TEST(ClPlanar, SegmentsIntersect2D)
{
    EXPECT_TRUE(bv::SegmentsIntersect2D(Point2d(0, 0), Point2d(2, 2), Point2d(0, 2), Point2d(2, 0)));
    EXPECT_TRUE(bv::SegmentsIntersect2D(Point2d(0, 0), Point2d(1, 1), Point2d(1, 1), Point2d(2, 0))); // touching
    // The second segment stops at (0.9, 1.1), just short of (1, 1), where its extension would
    // touch the first.
    EXPECT_FALSE(bv::SegmentsIntersect2D(Point2d(0, 0), Point2d(1, 1), Point2d(0, 2), Point2d(0.9, 1.1)));
    // Parallel segments are reported as not intersecting even when they lie on one line and share
    // a stretch, here from x = 1 to 2.
    EXPECT_FALSE(bv::SegmentsIntersect2D(Point2d(0, 0), Point2d(2, 0), Point2d(1, 0), Point2d(3, 0))); // parallel
    EXPECT_TRUE(bv::SegmentBoxOverlap2D(Point2d(0, 0), Point2d(1, 1), Point2d(-1, 0.5), Point2d(2, 0.5)));
    EXPECT_FALSE(bv::SegmentBoxOverlap2D(Point2d(0, 0), Point2d(1, 1), Point2d(-1, 1.5), Point2d(2, 1.5)));
}

TEST(ClPlanar, ClosestApproachToAxis)
{
    bv::AxisApproach ap;
    // The XY track passes x = 0 halfway along, at distance 1 from the z axis. ASSERT stops the
    // test before the results are read if the call reports none.
    ASSERT_TRUE(bv::ClosestApproachToAxis(Point(-2, 1, 0), Point(2, 1, 4), ap));
    EXPECT_DOUBLE_EQ(ap.t, 0.5);
    EXPECT_DOUBLE_EQ(ap.a, 1.0);
    EXPECT_TRUE(ap.q.IsIdentical(Point(0, 1, 2)));
    // Not clamped to the segment.
    ASSERT_TRUE(bv::ClosestApproachToAxis(Point(1, 3, 0), Point(2, 3, 0), ap));
    // x is 1 + t along this segment, so it reaches the axis's nearest point at t = -1, before its
    // start.
    EXPECT_DOUBLE_EQ(ap.t, -1.0);
    EXPECT_DOUBLE_EQ(ap.a, 3.0);
    // No length, or no horizontal extent.
    EXPECT_FALSE(bv::ClosestApproachToAxis(Point(1, 1, 1), Point(1, 1, 1), ap));
    // The segment is 4 tall, but an XY extent of 1e-5 is too small to define a closest point.
    EXPECT_FALSE(bv::ClosestApproachToAxis(Point(1, 1, 1), Point(1, 1 + 1e-5, 5), ap));
}

TEST(ClPlanar, MergeContactNormalKeepsTheMostUpward)
{
    Pointf n(0, 0, 0);
    // The zero vector stands for no contact yet: it is replaced even though the new normal's z of
    // 0 is no higher.
    bv::MergeContactNormal(n, Pointf(1, 0, 0));
    EXPECT_TRUE(n.IsIdentical(Pointf(1, 0, 0)));
    bv::MergeContactNormal(n, Pointf(0.6f, 0, 0.8f));
    EXPECT_TRUE(n.IsIdentical(Pointf(0.6f, 0, 0.8f)));
    bv::MergeContactNormal(n, Pointf(0.8f, 0, 0.6f));
    EXPECT_TRUE(n.IsIdentical(Pointf(0.6f, 0, 0.8f)));
}
