#include "bv/Polyline.h"
#include "bv/Tessellator.h"
#include "polyline_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

double AreaXY(const PointTriangle& t)
{
    return std::fabs((t.vertex1.x - t.vertex0.x) * (t.vertex2.y - t.vertex0.y) -
                     (t.vertex1.y - t.vertex0.y) * (t.vertex2.x - t.vertex0.x)) / 2;
}

double TotalArea(const std::vector<PointTriangle>& tris)
{
    double a = 0;
    for (const auto& t : tris)
        a += AreaXY(t);
    return a;
}

std::vector<PointTriangle> Tessellate(const std::vector<CPolyline>& outlines, int rule = BV_TESS_WINDING_ODD)
{
    Tessellator& t = Tessellator::Get();
    t.triangles.clear();
    t.SetWindingRule(rule);
    t.BeginPolygon();
    for (const auto& o : outlines)
        t.AddContour(o);
    t.EndPolygon();
    return t.triangles;
}

TEST(Tessellator, FillsASquareWithTwoTrianglesAndCleansUp)
{
    EXPECT_EQ(BV_TESS_WINDING_ODD, 100130);
    auto tris = Tessellate({Rect(0, 0, 1, 1, 0.5)});
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_NEAR(TotalArea(tris), 1.0, 1e-12);
    EXPECT_EQ(tris[0].vertex0.z, 0.5);
    const Tessellator& t = Tessellator::Get();
    EXPECT_EQ(t.PendingVertexCount(), 0u);
    EXPECT_EQ(t.VertexBlockCount(), 0u);
    EXPECT_EQ(t.Primitive(), -1);
}

TEST(Tessellator, NestedSquaresWithTheOddRuleFillOnlyTheRing)
{
    auto tris = Tessellate({Rect(0, 0, 3, 3), Rect(1, 1, 2, 2)});
    EXPECT_NEAR(TotalArea(tris), 8.0, 1e-9);
    for (const auto& t : tris) {
        double cx = (t.vertex0.x + t.vertex1.x + t.vertex2.x) / 3;
        double cy = (t.vertex0.y + t.vertex1.y + t.vertex2.y) / 3;
        EXPECT_FALSE(cx > 1 && cx < 2 && cy > 1 && cy < 2);
    }
    // The non-zero rule fills the hole of a same-direction inner square.
    EXPECT_NEAR(TotalArea(Tessellate({Rect(0, 0, 3, 3), Rect(1, 1, 2, 2)}, BV_TESS_WINDING_NONZERO)), 9.0, 1e-9);
}

// Each triangle tells which of its edges lie on the filled region's boundary:
// a ring's boundary edges are its outlines' (split where they cross), none of
// the diagonals inside. Their total length is the outlines' length.
TEST(Tessellator, TrianglesTellWhichOfTheirEdgesBoundTheRegion)
{
    const struct {
        const char* what;
        std::vector<CPolyline> outlines;
        double boundary;
    } cases[] = {
        {"a square", {Rect(0, 0, 1, 1)}, 4.0},
        {"a ring", {Rect(0, 0, 3, 3), Rect(1, 1, 2, 2)}, 16.0},
        {"squares crossing", {Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)}, 32.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tris = Tessellate(c.outlines);
        const auto& flags = Tessellator::Get().polygonBoundary;
        ASSERT_EQ(flags.size(), tris.size());
        double length = 0;
        for (std::size_t i = 0; i < tris.size(); ++i) {
            const Point* v[3] = {&tris[i].vertex0, &tris[i].vertex1, &tris[i].vertex2};
            for (int k = 0; k < 3; ++k)
                if (flags[i] & (1u << k))
                    length += std::hypot(v[(k + 1) % 3]->x - v[k]->x, v[(k + 1) % 3]->y - v[k]->y);
        }
        EXPECT_NEAR(length, c.boundary, 1e-9);
    }
}

TEST(Tessellator, OverlappingSquaresGetCrossingVerticesWithInterpolatedHeight)
{
    auto tris = Tessellate({Rect(0, 0, 2, 2, 0.0), Rect(1, 1, 3, 3, 2.0)});
    EXPECT_NEAR(TotalArea(tris), 6.0, 1e-9);  // covered once: 4 + 4 - 2 * 1
    int crossings = 0;
    for (const auto& t : tris)
        for (const Point* p : {&t.vertex0, &t.vertex1, &t.vertex2}) {
            bool atCrossing = (std::fabs(p->x - 1) < 1e-9 && std::fabs(p->y - 2) < 1e-9) ||
                              (std::fabs(p->x - 2) < 1e-9 && std::fabs(p->y - 1) < 1e-9);
            if (atCrossing) {
                ++crossings;
                EXPECT_GT(p->z, 0.0);
                EXPECT_LT(p->z, 2.0);
            }
        }
    EXPECT_GT(crossings, 0);
    EXPECT_EQ(Tessellator::Get().VertexBlockCount(), 0u);
}

// Whatever way the sweep runs, the triangles keep the points as given, to the
// last bit, even far from the origin, and the points GLU makes where edges
// cross are where they cross in the drawing's own frame (as near as GLU's own
// weights, in single precision, put them).
TEST(Tessellator, ATurnedSweepKeepsThePointsGivenAndTurnsItsOwnBack)
{
    const double far = 123456.789;
    const std::vector<CPolyline> outlines = {Rect(far, far, far + 2.3, far + 2.1),
                                             Rect(far + 0.25, far + 0.25, far + 0.75, far + 0.5),
                                             Rect(0.1, 0.1, 2.1, 2.1), Rect(1.1, 1.4, 3.2, 3.8)};
    std::set<std::pair<double, double>> given;
    for (const CPolyline& o : outlines)
        for (const Point& p : Tessellator::PrepareContour(o))
            given.insert({p.x, p.y});
    const std::pair<double, double> crossings[] = {{1.1, 2.1}, {2.1, 1.4}};
    const double area = TotalArea(Tessellate(outlines));
    const struct {
        double dx, dy;
    } directions[] = {{0, 1}, {1, 0}, {-1, 0}, {0.6, 0.8}, {std::cos(0.3), std::sin(0.3)}, {std::cos(2.9), std::sin(2.9)}};
    for (const auto& d : directions) {
        SCOPED_TRACE(::testing::Message() << d.dx << ", " << d.dy);
        Tessellator::Get().SetSweepDirection(d.dx, d.dy);
        const auto tris = Tessellate(outlines);
        Tessellator::Get().SetSweepDirection(0, 1);
        EXPECT_NEAR(TotalArea(tris), area, 1e-6);
        std::set<std::pair<double, double>> met;
        for (const auto& t : tris)
            for (const Point* p : {&t.vertex0, &t.vertex1, &t.vertex2}) {
                if (given.count({p->x, p->y}) > 0) {
                    met.insert({p->x, p->y});
                    continue;
                }
                double nearest = HUGE_VAL;
                for (const auto& [x, y] : crossings)
                    nearest = std::min(nearest, std::hypot(p->x - x, p->y - y));
                EXPECT_LT(nearest, 1e-6) << p->x << ", " << p->y;
            }
        EXPECT_EQ(met, given);
    }
}

TEST(Tessellator, TrianglesOfSuccessivePolygonsPileUpUntilEmptied)
{
    Tessellator& t = Tessellator::Get();
    t.triangles.clear();
    for (int i = 0; i < 2; ++i) {
        t.BeginPolygon();
        t.AddContour(Rect(i, 0, i + 1, 1));
        t.EndPolygon();
    }
    EXPECT_EQ(t.triangles.size(), 4u);
    t.triangles.clear();
}

TEST(Tessellator, ContoursArePreparedBeforeTheyReachGlu)
{
    CPolyline closed = Rect(0, 0, 1, 1);
    closed.Add(Point(0, 0, 0));
    EXPECT_EQ(Tessellator::PrepareContour(closed).size(), 4u);

    CPolyline sliver;  // the middle point is within 1e-4 of the line of the others
    sliver.Add(Point(0, 0, 0));
    sliver.Add(Point(0.5, 0.00005, 0));
    sliver.Add(Point(1, 0, 0));
    EXPECT_TRUE(Tessellator::PrepareContour(sliver).empty());
    EXPECT_TRUE(Tessellate({sliver}).empty());

    CPolylinef f;
    f.Add(Pointf(0, 0, 1));
    f.Add(Pointf(1, 0, 1));
    f.Add(Pointf(0, 1, 1));
    Tessellator& t = Tessellator::Get();
    t.triangles.clear();
    t.BeginPolygon();
    t.AddContour(f);
    t.EndPolygon();
    ASSERT_EQ(t.triangles.size(), 1u);
    EXPECT_EQ(t.triangles[0].vertex0.z, 1.0);
    t.triangles.clear();
}

} // namespace
