/*
 * Checks the grid of points, lines and triangles that a cutter is dropped onto, mainly by
 * answering one query in two ways and comparing the resulting floats exactly. Facets are added to
 * a geometry made for a bounding box, Build files them in buckets, and DropCutter then raises a
 * ProjectedPoint from its starting height to where the tip rests. One reference tries every
 * primitive without a grid and settles heights only; the other walks the buckets in a fixed order
 * and settles the contact facts as well. Queries normally start below the model, because a drop
 * can only raise the point. The random generators have fixed seeds, so a failing run can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "bv/progress.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_geometry.h"
#include "DropAbove.h"
#include "cl_test_support.h"
#include "exact_check.h"
#include "mesh_test_support.h"
#include "safety_kit.h"

using bv::cl_cutter;
using bv::cl_geometry;
using cltest::Tri;

namespace {

// Passed both to the grids created here and to the primitives of the brute-force scan, so that a
// difference in height points to the search and not to primitives built with another tolerance.
constexpr double kTol = 1e-6;

struct Cutter {
    const char* name;
    cl_cutter cutter;
};

std::vector<Cutter> Cutters()
{
    return {{"flat", cl_cutter(1.5, 1.5, 0, 6, 1.5, 0)},
            {"ball", cl_cutter(1.5, 1.5, 1.5, 6, 1.5, 0)},
            {"bull-nose", cl_cutter(2, 2, 0.5, 8, 2, 0)},
            {"tapered ball", bv::MakeCutterFromValues(0.5, 0.5, 6, 10, 2, 0)},
            {"V-cutter", bv::MakeCutterFromValues(0, 0, 3, 30, 1.5, 0)},
            {"flat with offset and shaft", cl_cutter(1.2, 1.2, 0.3, 4, 2.5, 0.3)},
            {"ball with offset", cl_cutter(1.7, 1.7, 1.7, 6, 1.7, 0.2)}};
}

// The highest contact over every primitive of the mesh, with no grid; like
// the query, it keeps the point in floats between contacts.
bool OracleDrop(const cltest::Primitives& prims, const cl_cutter& cutter, ProjectedPoint& p)
{
    bool raised = false;
    for (const auto& prim : prims.all) {
        Point loc(p.p);
        if (cutter.DropOnObject(loc, *prim, nullptr)) {
            p.p = Pointf(loc);
            raised = true;
        }
    }
    return raised;
}

// The query as a plain scan of the grid: the buckets within reach in row
// order, each list highest first, no primitive passed over. The contact facts
// (kind, normal, mark) depend on which primitive raised the point last, so a
// faster query must match this scan in every bit, not only in height.
template <class T>
void ScanBucketList(const std::vector<int>& ids, const cl_geometry::prim_list<T>& prims, const cl_cutter& cutter, double px,
                    double py, double r2, int flag, ProjectedPoint& point, bool& raised, bool& lastFlagged)
{
    // Filled by a contact and read only after one, so the value left from an earlier primitive
    // does no harm.
    Pointf n(0.0f, 0.0f, 0.0f);
    for (int id : ids) {
        const T& prim = prims[static_cast<std::size_t>(id)];
        if (flag != 0 && prim.IsFlagged())
            continue;
        // The list runs from the highest primitive down, so once the tip is above this one, none
        // of the rest can raise it. The offset belongs in the test because stock to leave lifts
        // the contact: with 0.5, a point at z 2 holds the tip at 2.5. At equal height the
        // primitive is still tried, as the comparison is strict.
        if (point.p.z > prim.GetMaxZ() + static_cast<float>(cutter.GetOffset()))
            break;
        // The primitive's extent seen from above; height plays no part in whether the cutter can
        // reach it sideways.
        BoundingBox2d box;
        if constexpr (std::is_same_v<T, bv::cl_obj_point>) {
            box.Extend(Point2d(prim.GetPoint().x, prim.GetPoint().y));
        } else if constexpr (std::is_same_v<T, bv::cl_line>) {
            box.Extend(Point2d(prim.GetP0().x, prim.GetP0().y));
            box.Extend(Point2d(prim.GetP1().x, prim.GetP1().y));
        } else {
            box.Extend(Point2d(prim.GetV0().x, prim.GetV0().y));
            box.Extend(Point2d(prim.GetV1().x, prim.GetV1().y));
            box.Extend(Point2d(prim.GetV2().x, prim.GetV2().y));
        }
        // Distance from the axis to the box along one direction, zero when the axis lies within
        // its span. For a span of 2 to 4, px = 1 gives 1, px = 3 gives 0 and px = 6 gives 2.
        const double dx = std::max({box.min.x - px, 0.0, px - box.max.x});
        const double dy = std::max({box.min.y - py, 0.0, py - box.max.y});
        if (dx * dx + dy * dy > r2)
            continue;
        // Starts again from the stored floats, so each primitive is tested against the rounded
        // height that the previous contact left, not against a more precise one.
        Point location(point.p);
        // A result of zero means the primitive did not raise the tip; otherwise the result is the
        // kind of contact, and n holds its normal.
        if (const int kind = cutter.DropOnObject(location, prim, &n)) {
            point.p = Pointf(location);
            point.SetContact(kind);
            point.SetUFromNormal(n);
            // Overwritten by each later contact, so in the end it tells whether the primitive that
            // fixed the final height was flagged.
            lastFlagged = prim.IsFlagged();
            raised = true;
        }
    }
}

// Runs the plain scan over the buckets near the cutter. The origin must be the centre of bucket
// (0, 0), which for these grids is the minimum corner of the box given to Create; a wrong origin
// would pass over buckets that matter. When nothing raises the point, it is left entirely as it
// was, its mark included.
bool ScanEveryBucket(const cl_geometry& g, const Point& origin, const cl_cutter& cutter, int flag,
                     ProjectedPoint& point)
{
    const double px = point.p.x, py = point.p.y, r = cutter.GetMaxRadius();
    const double e = std::max(g.GetCellX(), g.GetCellY());
    // Cells are measured by their centres. A cell's corner lies at most 0.71 e from its centre, so
    // a cell that the circle of radius r touches has its centre within r + 0.71 e, and r + e
    // leaves none out. The small addend covers rounding.
    const double limit = (r + e) * (r + e) + 1e-8;
    // Slightly more than r squared, so that a primitive exactly at the rim is not lost to
    // rounding; the cutter itself then decides whether it touches.
    const double r2 = r * r * (1.0 + 1e-9) + 1e-12;
    int i0, i1, j0, j1;
    // The square around the cutter's widest circle bounds the rows and columns. Its corners reach
    // further than the circle, and the distance test in the loop drops the cells there.
    g.CellOf(px - r, py - r, i0, j0);
    g.CellOf(px + r, py + r, i1, j1);
    bool raised = false, lastFlagged = false;
    for (int j = j0; j <= j1; ++j) {
        const double dy = origin.y + j * g.GetCellY() - py;
        for (int i = i0; i <= i1; ++i) {
            const double dx = origin.x + i * g.GetCellX() - px;
            if (dx * dx + dy * dy > limit)
                continue;
            const cl_geometry::bucket_t& b = g.GetBucket(i, j);
            // Points come first, then lines, then triangles, within one bucket before the next is
            // opened. When two primitives lead to the same height, this order decides which of
            // them leaves its kind, normal and mark, so it must stay the same as the query's.
            ScanBucketList(b.pointIds, g.GetPoints(), cutter, px, py, r2, flag, point, raised, lastFlagged);
            ScanBucketList(b.lineIds, g.GetLines(), cutter, px, py, r2, flag, point, raised, lastFlagged);
            ScanBucketList(b.triangleIds, g.GetTriangles(), cutter, px, py, r2, flag, point, raised, lastFlagged);
        }
    }
    // The mark is set once, after all the buckets, since a contact in a later bucket may replace
    // the primitive that decides it.
    if (raised)
        point.SetMarked(lastFlagged);
    return raised;
}

} // namespace

// Columns and rows count grid lines, one more than the intervals between them. A tool of 5 on a
// box of 100 by 50 gives cells of 1, hence 101 by 51, and two intervals across the thin box give 3
// rows. Boxes with no width or no extent must still get cells of positive size, as positions are
// divided into cells.
TEST(ClGeometry, CreateSizesTheGrid)
{
    struct Case {
        const char* name;
        BoundingBox box;
        int count;
        double tool;
        int columns, rows;
    } cases[] = {
        {"few primitives take the minimum", BoundingBox({0, 0, 0}, {10, 10, 1}), 100, 0, 31, 31},
        {"a million on a 2:1 box", BoundingBox({0, 0, 0}, {200, 100, 1}), 1000000, 0, 501, 251},
        {"cells no smaller than a fifth of the tool", BoundingBox({0, 0, 0}, {100, 50, 1}), 10000, 5, 101, 51},
        {"a thin box keeps two intervals", BoundingBox({0, 0, 0}, {100, 0.5, 1}), 10000, 0, 101, 3},
        {"no width", BoundingBox({3, 0, 0}, {3, 20, 1}), 400, 0, 3, 31},
        {"no extent at all", BoundingBox({3, 4, 0}, {3, 4, 1}), 400, 0, 31, 31},
    };
    for (const Case& c : cases) {
        auto g = cl_geometry::Create(c.box, c.count, kTol, c.tool, false);
        EXPECT_EQ(g->GetColumns(), c.columns) << c.name;
        EXPECT_EQ(g->GetRows(), c.rows) << c.name;
        EXPECT_GT(g->GetCellX(), 0.0) << c.name;
        EXPECT_GT(g->GetCellY(), 0.0) << c.name;
    }
}

// A stray facet far from the model makes the box hundreds of times the
// model's: the cells still follow the facets, a few facets each, and drops
// over the model and at the stray facet answer as a scan of every primitive.
TEST(ClGeometry, AStrayFacetFarAwayLeavesTheCellsSizedByTheFacets)
{
    const std::vector<Tri> terrain = cltest::MakeHeightField(
        -5, -5, 0.25, 40, [](double x, double y) { return std::sin(x) * std::cos(y / 2); });
    const cl_cutter ball(1.5, 1.5, 1.5, 6, 1.5, 0);
    // Zero is the control run without the stray facet. At 1e7 neighbouring floats are 1 apart, so
    // a facet with sides of 1 still keeps three distinct corners; much further out it would
    // collapse.
    for (const double far : {0.0, 1e3, 1e5, 1e7}) {
        SCOPED_TRACE(far);
        std::vector<Tri> tris = terrain;
        if (far > 0)
            tris.push_back({{far, far, 1}, {far + 1, far, 1}, {far, far + 1, 2}});
        auto g = cltest::MakeGrid(tris, 0.5);
        // A grid that spread its cells evenly over the enlarged box would put the whole terrain
        // into a few of them and exceed this bound, while its heights would still be right. The
        // comparison of heights alone would therefore not notice.
        EXPECT_LE(g->GetMostTrianglesInACell(), 16u);
        const cltest::Primitives prims = cltest::MakePrimitives(tris, kTol);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> over(-6, 6), near(-1, 2);
        for (int k = 0; k < 300; ++k) {
            // Every tenth query goes to the stray facet. It lands at most 1 outside the facet's
            // extent along each axis, so both the facet itself and the space around it are tried.
            const bool atStray = far > 0 && k % 10 == 0;
            const Point q = atStray ? Point(far + near(rng), far + near(rng), -20) : Point(over(rng), over(rng), -20);
            ProjectedPoint a(q), b(q);
            ASSERT_EQ(g->DropCutter(a, ball, 0), OracleDrop(prims, ball, b)) << q.x << ", " << q.y;
            ASSERT_EQ(a.p.z, b.p.z) << q.x << ", " << q.y;
        }
    }
}

// The box has zero size in y, so cell sizes and indices must not come from dividing by its depth.
// The ball of radius 1 stands 0.5 beside the wall and rests on the top edge at z 5: its centre is
// sqrt(1 - 0.25) = 0.866 above the edge, which puts the tip at 4.866.
TEST(ClGeometry, DegenerateBoxStillAnswersQueries)
{
    // A single vertical wall: the model's box has no depth.
    std::vector<Tri> wall = {{{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}, {{0, 0, 0}, {10, 0, 5}, {0, 0, 5}}};
    auto g = cltest::MakeGrid(wall, 0);
    const cl_cutter ball(1, 1, 1, 4, 1, 0);
    ProjectedPoint p(Point(5, 0.5, -10));
    EXPECT_TRUE(g->DropCutter(p, ball, 0));
    const cltest::Primitives prims = cltest::MakePrimitives(wall, kTol);
    ProjectedPoint q(Point(5, 0.5, -10));
    OracleDrop(prims, ball, q);
    EXPECT_EQ(p.p.z, q.p.z);
}

// Compares heights with no tolerance at all. Both sides run the same contact code on the same
// primitives, so a primitive that the grid fails to offer shows up even when it would change the
// height by a single float step.
TEST(ClGeometry, DropMatchesBruteForceOverEveryPrimitive)
{
    struct Mesh {
        const char* name;
        std::vector<Tri> tris;
    };
    const Mesh meshes[] = {
        {"hemisphere", cltest::MakeClosedHemisphere(10, 12, 24)},
        {"terrain", cltest::MakeHeightField(-10, -10, 0.8, 25,
                                            [](double x, double y) { return 2 * std::sin(x / 2) * std::cos(y / 3); })},
        {"box on a floor", cltest::MakeBoxOnFloor(-4, -3, 4, 3, 0, 5)},
    };
    std::mt19937 rng(1234);
    // Reaches past the meshes that span -10 to 10, so that queries at the rim and queries that hit
    // nothing occur as well.
    std::uniform_real_distribution<double> coord(-13, 13);
    for (const Mesh& m : meshes) {
        const cltest::Primitives prims = cltest::MakePrimitives(m.tris, kTol);
        for (const Cutter& c : Cutters()) {
            // Made anew for each cutter because the tool's width affects the cell size. The widest
            // radius is used, so a cutter with a wide shaft counts by its shaft.
            auto g = cltest::MakeGrid(m.tris, 2 * c.cutter.GetMaxRadius());
            int raised = 0;
            for (int k = 0; k < 400; ++k) {
                const Point q(coord(rng), coord(rng), -20.0);
                ProjectedPoint a(q), b(q);
                const bool ra = g->DropCutter(a, c.cutter, 0);
                const bool rb = OracleDrop(prims, c.cutter, b);
                ASSERT_EQ(ra, rb) << m.name << ", " << c.name << " at " << q.x << ", " << q.y;
                ASSERT_EQ(a.p.z, b.p.z) << m.name << ", " << c.name << " at " << q.x << ", " << q.y;
                EXPECT_EQ(a.p.x, b.p.x);
                EXPECT_EQ(a.p.y, b.p.y);
                // A contact kind and a normal exist only after a hit. No facet here was added with
                // a flag, so no hit may leave the point marked.
                if (ra) {
                    ++raised;
                    EXPECT_NE(a.GetContact(), 0);
                    EXPECT_FALSE(a.IsUUnset());
                    EXPECT_FALSE(a.IsMarked());
                }
            }
            // Guards against a test that passes because both sides miss nearly everywhere.
            EXPECT_GT(raised, 100) << m.name << ", " << c.name;
        }
    }
}

// A fine mesh under a wide cutter: one query meets thousands of primitives,
// each filed under several buckets, far more than a query remembers as
// already tested. Every height must still be the brute-force one.
TEST(ClGeometry, DenseMeshUnderWideCutterMatchesBruteForce)
{
    // The mesh spans -4 to 4 in steps of 0.1. The ball of radius 3 covers an area of about 28,
    // which is some 2800 mesh squares of 0.01 each.
    const std::vector<Tri> tris =
        cltest::MakeHeightField(-4, -4, 0.1, 80, [](double x, double y) { return std::sin(3 * x) * std::cos(2 * y); });
    const cltest::Primitives prims = cltest::MakePrimitives(tris, kTol);
    const cl_cutter ball(3, 3, 3, 12, 3, 0);
    auto g = cltest::MakeGrid(tris, 6);
    std::mt19937 rng(99);
    // At most 1 outside the mesh along each axis, or 1.41 from its corner, which is well within
    // the radius of 3. Each query must therefore hit, and the test can insist on it.
    std::uniform_real_distribution<double> coord(-5, 5);
    for (int k = 0; k < 30; ++k) {
        const Point q(coord(rng), coord(rng), -20.0);
        ProjectedPoint a(q), b(q);
        ASSERT_TRUE(g->DropCutter(a, ball, 0));
        ASSERT_TRUE(OracleDrop(prims, ball, b));
        ASSERT_EQ(a.p.z, b.p.z) << "at " << q.x << ", " << q.y;
    }
}

// Height alone cannot tell which of several primitives meeting at an edge or a corner was the last
// to raise the tip. This test compares the contact facts too, so a change that visits buckets or
// primitives in another order can fail here while the brute-force tests still pass.
TEST(ClGeometry, DropMatchesAPlainScanOfTheGridInEveryBit)
{
    struct Mesh {
        const char* name;
        std::vector<Tri> tris;
    };
    const Mesh meshes[] = {
        {"hemisphere", cltest::MakeClosedHemisphere(10, 12, 24)},
        {"terrain", cltest::MakeHeightField(-10, -10, 0.8, 25,
                                            [](double x, double y) { return 2 * std::sin(x / 2) * std::cos(y / 3); })},
        {"fine terrain", cltest::MakeHeightField(-4, -4, 0.1, 80,
                                                 [](double x, double y) { return std::sin(3 * x) * std::cos(2 * y); })},
    };
    std::mt19937 rng(4321);
    for (const Mesh& m : meshes) {
        // The box is built by hand because Create is called directly, which is what allows a flag
        // for each facet. Its minimum corner also serves as the origin of the reference scan.
        BoundingBox box;
        for (const Tri& t : m.tris) {
            box.Extend(t.a);
            box.Extend(t.b);
            box.Extend(t.c);
        }
        std::uniform_real_distribution<double> x(box.min.x - 2, box.max.x + 2), y(box.min.y - 2, box.max.y + 2);
        for (const Cutter& c : Cutters()) {
            // Every fifth facet flagged, so that queries skipping them differ.
            auto g = cl_geometry::Create(box, static_cast<int>(m.tris.size()), kTol, 2 * c.cutter.GetMaxRadius(),
                                         false);
            for (std::size_t k = 0; k < m.tris.size(); ++k)
                g->AddTriangle(m.tris[k].a, m.tris[k].b, m.tris[k].c, k % 5 == 0 ? 1 : 0);
            g->Build(bv::progress::Create());
            for (int k = 0; k < 300; ++k) {
                const Point q(x(rng), y(rng), box.min.z - 5);
                // The same point is dropped with all facets and then without the flagged ones,
                // each time from a fresh copy, since a drop changes the point it is given.
                for (int flag : {0, 1}) {
                    ProjectedPoint a(q), b(q);
                    const bool ra = g->DropCutter(a, c.cutter, flag);
                    const bool rb = ScanEveryBucket(*g, box.min, c.cutter, flag, b);
                    ASSERT_EQ(ra, rb) << m.name << ", " << c.name << " at " << q.x << ", " << q.y;
                    ASSERT_EQ(a.p.z, b.p.z) << m.name << ", " << c.name << " at " << q.x << ", " << q.y;
                    // The packed word carries the contact kind, the normal and the mark, so a
                    // single comparison covers them all.
                    ASSERT_EQ(a.GetPackedWord(), b.GetPackedWord())
                        << m.name << ", " << c.name << " at " << q.x << ", " << q.y;
                }
            }
        }
    }
}

// A drop that starts at a floor answers whether the tip rests above it as a
// full drop would: above the floor with the full drop's height in every bit,
// else at or below the floor. Floors are taken right at, just under and just
// over the full height, and between floats.
TEST(ClGeometry, DropFromAFloorKeepsTheFullDropsHeightAboveIt)
{
    const std::vector<Tri> tris =
        cltest::MakeHeightField(-6, -6, 0.4, 30, [](double x, double y) { return 3 * std::sin(x / 2) * std::cos(y); });
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> coord(-7, 7);
    for (const Cutter& c : Cutters()) {
        auto g = cltest::MakeGrid(tris, 2 * c.cutter.GetMaxRadius());
        int above = 0, below = 0;
        for (int k = 0; k < 200; ++k) {
            const Point q(coord(rng), coord(rng), -20.0);
            ProjectedPoint full(q);
            g->DropCutter(full, c.cutter, 0);
            const double h = full.p.z;
            // h is a float widened to double, so std::nextafter gives a floor that lies between
            // two floats, just under h. Rounding that floor to a float would give h itself, and
            // the drop would then wrongly seem to end no higher than its floor. The first three
            // floors are below h; the last three are at or above it.
            for (double floor : {h - 1.0, h - 1e-4, std::nextafter(h, -1e9), h, h + 3e-7, h + 0.05}) {
                ProjectedPoint p(q);
                DropAbove(*g, c.cutter, p, floor);
                if (h > floor) {
                    ++above;
                    ASSERT_EQ(p.p.z, full.p.z) << c.name << " at " << q.x << ", " << q.y << " from " << floor;
                } else {
                    ++below;
                    // Only a bound can be asked for here: a drop that starts at or above the
                    // resting height finds nothing to raise it and does not learn the true height.
                    ASSERT_LE(p.p.z, floor) << c.name << " at " << q.x << ", " << q.y << " from " << floor;
                }
            }
        }
        // With three floors on either side, 200 queries give 600 cases of each sort, so both
        // branches are well covered.
        EXPECT_GT(above, 200) << c.name;
        EXPECT_GT(below, 200) << c.name;
    }
}

TEST(ClGeometry, EdgesLyingOnCellBoundariesAreFound)
{
    // Mesh lines at y = 3.5 fall exactly on the edges between cells of 0.2.
    const auto tris = cltest::MakeHeightField(-2, -2, 0.25, 56, [](double x, double y) {
        return std::fabs(x - 5.3) - std::fabs(y - 3.7);
    });
    // A tool of 1 gives cells of a fifth of that, 0.2. Cells are centred on the grid lines and the
    // mesh starts at y = -2, so y = 3.5 is 5.5 / 0.2 = 27.5 cells along, exactly halfway between
    // two centres. The next assertion holds that size fixed, as the test would lose its purpose
    // with any other.
    auto g = cltest::MakeGrid(tris, 1);
    ASSERT_DOUBLE_EQ(g->GetCellY(), 0.2);
    const cltest::Primitives prims = cltest::MakePrimitives(tris, kTol);
    const cl_cutter ball(1.5, 1.5, 1.5, 6, 1.5, 0);
    for (int k = 0; k < 200; ++k) {
        // The first query, at y = 2, reaches exactly to the mesh line at 3.5 with its radius of
        // 1.5. Later ones move on in steps of 0.01, so the line is met at the rim and then ever
        // further inside.
        const Point q(0.0, 2.0 + k * 0.01, -20.0);
        ProjectedPoint a(q), b(q);
        g->DropCutter(a, ball, 0);
        OracleDrop(prims, ball, b);
        ASSERT_EQ(a.p.z, b.p.z) << "at y " << q.y;
    }
}

TEST(ClGeometry, QueryWithNothingInReachChangesNothing)
{
    auto g = cltest::MakeGrid(cltest::MakeClosedHemisphere(5, 6, 12), 3);
    const cl_cutter ball(1, 1, 1, 4, 1, 0);
    // Three ways to miss: far outside the grid; near it but 1.5 from the hemisphere of radius 5,
    // beyond the ball's radius of 1; and straight above the model but already higher than its top.
    for (Point q : {Point(30, 30, -1), Point(-6.5, 0, -1), Point(0, 0, 100)}) {
        ProjectedPoint p(q);
        // Gives the point a kind that reads as marked, so that a query clearing the mark or the
        // contact before it has found anything would be noticed.
        p.SetKind(3);
        const std::uint32_t before = p.GetPackedWord();
        EXPECT_FALSE(g->DropCutter(p, ball, 0));
        EXPECT_EQ(p.GetPackedWord(), before);
        EXPECT_EQ(p.p.z, static_cast<float>(q.z));
        EXPECT_TRUE(p.IsMarked());
        EXPECT_TRUE(p.IsUUnset());
    }
}

TEST(ClGeometry, FlaggedPrimitivesAreSkippedWithFlagOne)
{
    // A flagged plateau at z = 4 above an unflagged floor at z = 1.
    std::vector<Tri> floor = cltest::MakeHeightField(-10, -10, 2, 10, [](double, double) { return 1.0; });
    std::vector<Tri> plateau = cltest::MakeHeightField(-3, -3, 1, 6, [](double, double) { return 4.0; });
    // Given by hand and a little taller than the two surfaces, which lie at z 1 and z 4.
    BoundingBox box({-10, -10, 0}, {10, 10, 5});
    auto g = cl_geometry::Create(box, 1000, kTol, 2, false);
    for (const Tri& t : floor)
        g->AddTriangle(t.a, t.b, t.c, 0);
    for (const Tri& t : plateau)
        g->AddTriangle(t.a, t.b, t.c, 1);
    g->Build(nullptr);
    const cl_cutter flat(1, 1, 0, 4, 1, 0);

    // The plateau covers -3 to 3, so the flat end of radius 1 at the middle stands over both
    // surfaces and the higher one decides.
    ProjectedPoint all(Point(0, 0, -5));
    EXPECT_TRUE(g->DropCutter(all, flat, 0));
    EXPECT_FLOAT_EQ(all.p.z, 4.0f);
    EXPECT_TRUE(all.IsMarked()) << "the flagged plateau fixed the height";

    // The flagged plateau stands at the head of the lists here, since they run from the highest
    // down. Skipping it has to continue to the floor beneath.
    ProjectedPoint skip(Point(0, 0, -5));
    EXPECT_TRUE(g->DropCutter(skip, flat, 1));
    EXPECT_FLOAT_EQ(skip.p.z, 1.0f) << "flagged primitives neither count nor end a scan early";
    EXPECT_FALSE(skip.IsMarked());
}

TEST(ClGeometry, BuildSortsAndDeduplicatesEveryBucket)
{
    const auto tris =
        cltest::MakeHeightField(0, 0, 1, 12, [](double x, double y) { return x * 0.3 + y * y * 0.05; });
    auto g = cltest::MakeGrid(tris, 1);
    // Neighbours may have equal heights, so only a rise is an error. Repeats are sought against
    // all earlier entries, not just the neighbour, because primitives of equal height need not put
    // their copies side by side.
    auto check = [&](const std::vector<int>& ids, const auto& prims) {
        for (std::size_t k = 1; k < ids.size(); ++k) {
            const auto& a = prims[static_cast<std::size_t>(ids[k - 1])];
            const auto& b = prims[static_cast<std::size_t>(ids[k])];
            EXPECT_GE(a.GetMaxZ(), b.GetMaxZ());
            for (std::size_t m = 0; m < k; ++m)
                EXPECT_FALSE(prims[static_cast<std::size_t>(ids[m])].IsSame(b)) << "a repeat in one bucket";
        }
    };
    int shared = 0;
    for (int j = 0; j < g->GetRows(); ++j) {
        for (int i = 0; i < g->GetColumns(); ++i) {
            const auto& b = g->GetBucket(i, j);
            check(b.pointIds, g->GetPoints());
            check(b.lineIds, g->GetLines());
            check(b.triangleIds, g->GetTriangles());
            shared += static_cast<int>(b.lineIds.size());
        }
    }
    // Shows that the buckets held lines at all; with empty lists the checks above would pass
    // without testing anything. The count that follows shows that repeats are removed from the
    // buckets only, while the list of lines keeps both copies of a shared edge.
    EXPECT_GT(shared, 0);
    // Every edge inside the mesh was added twice, once per facet.
    EXPECT_EQ(g->GetLines().size(), 3u * g->GetTriangles().size());
}

TEST(ClGeometry, ACancelledBuildStaysUnbuiltAndALaterBuildFilesEverything)
{
    const auto tris = cltest::MakeHeightField(0, 0, 1, 12, [](double x, double y) { return x * 0.3 + y * 0.2; });
    // The reference, built without interruption from the same facets and tool width, so that
    // primitives get the same indices and the bucket lists can be compared number by number.
    const auto built = cltest::MakeGrid(tris, 1);
    BoundingBox box;
    for (const auto& t : tris) {
        box.Extend(t.a);
        box.Extend(t.b);
        box.Extend(t.c);
    }
    auto g = bv::cl_geometry::Create(box, static_cast<int>(tris.size()), 1e-6, 1, false);
    for (const auto& t : tris)
        g->AddTriangle(t.a, t.b, t.c, 0);

    // Cancelled before Build begins, so the build must give up by itself and report it. The facets
    // already added have to survive, because the second Build gets no new ones.
    auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    EXPECT_FALSE(g->Build(cancelled));
    EXPECT_FALSE(g->IsBuilt());

    ASSERT_TRUE(g->Build(bv::progress::Create()));
    ASSERT_TRUE(g->IsBuilt());
    for (int j = 0; j < g->GetRows(); ++j)
        for (int i = 0; i < g->GetColumns(); ++i) {
            // Equal lists show both that nothing is missing and that the cancelled attempt left no
            // entries behind to be filed twice.
            EXPECT_EQ(g->GetBucket(i, j).triangleIds, built->GetBucket(i, j).triangleIds);
            EXPECT_EQ(g->GetBucket(i, j).lineIds, built->GetBucket(i, j).lineIds);
        }
}

// Heights are recorded before the companion surfaces are added and compared exactly after they are
// removed, so any primitive left behind in a bucket within reach can show as a changed height. The
// counts of lines and points are compared as well.
TEST(ClGeometry, VerticalSurfacesComeAndGoWithoutChangingTheModel)
{
    const std::vector<Tri> tris = cltest::MakeBoxOnFloor(-4, -3, 4, 3, 0, 5);
    auto g = cltest::MakeGrid(tris, 2);
    const cl_cutter ball(1, 1, 1, 4, 1, 0);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> coord(-8, 8);
    std::vector<Point> queries;
    std::vector<float> before;
    for (int k = 0; k < 300; ++k) {
        queries.emplace_back(coord(rng), coord(rng), -1.0);
        ProjectedPoint p(queries.back());
        g->DropCutter(p, ball, 0);
        before.push_back(p.p.z);
    }
    const auto lines = g->GetLines().size();
    const auto points = g->GetPoints().size();
    const int steep = static_cast<int>(g->GetSteepTriangles().size());
    // Four walls of two facets each. The number of added points is worked out from this: 6 for
    // each steep facet, 48 in all.
    EXPECT_EQ(steep, 8);

    auto prog = bv::progress::Create();
    ASSERT_TRUE(g->AddVerticalSurfaces(0.5, prog));
    EXPECT_EQ(prog->GetChild(0)->GetText(), L"Finding Vertical Surfaces");
    EXPECT_EQ(g->GetPoints().size(), points + 6u * steep);
    // The companions of vertical edges are vertical too and reach the grid as points.
    EXPECT_GT(g->GetLines().size(), lines);
    // Just outside a wall the companion primitives now hold the cutter up.
    ProjectedPoint outside(Point(4.3, 0, -1));
    EXPECT_TRUE(g->DropCutter(outside, ball, 0));
    EXPECT_GT(outside.p.z, 4.0f);
    EXPECT_FALSE(outside.IsMarked());

    g->RemoveVerticalSurfaces();
    // Removal leaves the grid ready for queries, so the drops below run without another Build.
    EXPECT_TRUE(g->IsBuilt());
    EXPECT_EQ(g->GetLines().size(), lines);
    EXPECT_EQ(g->GetPoints().size(), points);
    for (std::size_t k = 0; k < queries.size(); ++k) {
        ProjectedPoint p(queries[k]);
        g->DropCutter(p, ball, 0);
        EXPECT_EQ(p.p.z, before[k]);
    }
}

TEST(ClGeometry, MemoryUseFollowsTheCounts)
{
    auto g = cltest::MakeGrid(cltest::MakeBoxOnFloor(-4, -3, 4, 3, 0, 5), 2);
    // The expected sum charges for cells that hold something, not for columns times rows, so a
    // large grid that is mostly empty stays cheap. A change to what the geometry counts has to be
    // made here too.
    const long long expected = 264 + 72LL * g->GetSteepTriangles().size() + 48LL * g->GetPoints().size() +
                               80LL * g->GetLines().size() + 72LL * g->GetTriangles().size() +
                               108LL * static_cast<long long>(g->GetFilledCells()) + 8;
    EXPECT_EQ(g->GetMemoryUse(), expected);
}

// Queries may share one built grid between threads as long as each has its own point. This would
// break if a query kept notes in the grid, such as which primitives it had already tried.
TEST(ClGeometry, ConcurrentQueriesAgreeWithSequentialOnes)
{
    auto g = cltest::MakeGrid(cltest::MakeClosedHemisphere(10, 10, 20), 3);
    const cl_cutter ball(1.5, 1.5, 1.5, 6, 1.5, 0);
    std::vector<ProjectedPoint> seq, par;
    for (int k = 0; k < 2000; ++k)
        seq.emplace_back(Point(-12 + 0.012 * k, 8 * std::sin(k * 0.1), -1));
    // Copied before the sequential drops, so both runs start from the same unraised points.
    par = seq;
    for (auto& p : seq)
        g->DropCutter(p, ball, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes the points t, t + 4, t + 8 and so on. No two threads touch the same
            // element, and the vector does not change size, so no lock is needed.
            for (std::size_t k = static_cast<std::size_t>(t); k < par.size(); k += 4)
                g->DropCutter(par[k], ball, 0);
        });
    for (auto& th : threads)
        th.join();
    for (std::size_t k = 0; k < seq.size(); ++k)
        ASSERT_EQ(seq[k].p.z, par[k].p.z);
}

TEST(ClGeometry, AddLineKeepsOnlySegmentsThatHaveALengthInFloats)
{
    auto g = cl_geometry::Create(BoundingBox({0, 0, 0}, {10, 10, 1}), 10, kTol, 0, false);
    EXPECT_FALSE(g->AddLine(Point(1, 1, 1), Point(1, 1, 1), Point(0, 0, 1), 0, false));
    // The length is judged after rounding to floats: near 1 they are about 1.2e-7 apart, so 1 +
    // 1e-12 becomes 1 and both ends coincide. Kept as a line, it would have no direction.
    g->AddLine(Point(1, 1, 1), Point(1, 1, 1 + 1e-12), Point(0, 0, 1), 0, false);
    EXPECT_TRUE(g->GetLines().empty());
    EXPECT_TRUE(g->AddLine(Point(1, 1, 1), Point(2, 1, 1), Point(0, 0, 1), 0, false));
    EXPECT_TRUE(g->AddLine(Point(1, 1, 1), Point(1, 1, 2), Point(1, 0, 0), 0, false)) << "vertical: kept as its ends";
    // The upright segment was accepted too, but the list of lines still holds only the level one.
    EXPECT_EQ(g->GetLines().size(), 1u);
}

// Points, lines and facets made on the workers, over more items than one
// piece holds, must fill the lists exactly as adding them one at a time does:
// the same primitives in the same order, left out where the source or the
// primitive says so. A cancelled progress stops the adding.
TEST(ClGeometry, AddingOnTheWorkersFillsTheListsAsAddingInTurn)
{
    constexpr std::size_t kItems = 40000;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(0.0, 10.0);
    std::vector<Point> corners(3 * kItems);
    for (Point& p : corners)
        p = Point(coordinate(random), coordinate(random), coordinate(random));
    for (std::size_t i = 0; i < kItems; i += 7)
        corners[3 * i + 1] = Point(corners[3 * i].x, corners[3 * i].y, corners[3 * i].z + 1); // upright
    // Runs after the loop that makes upright edges and overrides it where both apply: item 14 is a
    // multiple of 7 and also 3 + 11, so it ends up without length.
    for (std::size_t i = 3; i < kItems; i += 11)
        corners[3 * i + 1] = corners[3 * i]; // no length
    // Leaves out one item in five, 2, 7, 12 and so on, which makes gaps throughout the range.
    // Pieces joined in the wrong order, or with empty places kept, would then differ from the list
    // filled in turn.
    const auto wanted = [](std::size_t i) { return i % 5 != 2; };
    const Point up(0, 0.6, 0.8);
    const BoundingBox box(Point(0, 0, 0), Point(10, 10, 10));
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        auto inTurn = cl_geometry::Create(box, 100, kTol, 0, false);
        for (std::size_t i = 0; i < kItems; ++i) {
            const Point &a = corners[3 * i], &b = corners[3 * i + 1], &c = corners[3 * i + 2];
            inTurn->AddPoint(a, up, flag, false);
            if (wanted(i)) {
                inTurn->AddLine(a, b, up, flag, false);
                inTurn->AddFacet(a, b, c, flag);
            }
        }
        auto onWorkers = cl_geometry::Create(box, 100, kTol, 0, false);
        const auto progress = bv::progress::Create();
        progress->SetSteps(static_cast<int>(2 * kItems));
        ASSERT_TRUE(onWorkers->AddPoints(
            kItems,
            [&](std::size_t i, Point& p, Point& normal) {
                p = corners[3 * i];
                normal = up;
            },
            flag, progress));
        // The callback fills in the item and returns whether to take it. It runs on the workers,
        // so it only reads the shared corners and writes to its own arguments.
        ASSERT_TRUE(onWorkers->AddLines(
            kItems,
            [&](std::size_t i, Point& a, Point& b, Point& normal) {
                a = corners[3 * i];
                b = corners[3 * i + 1];
                normal = up;
                return wanted(i);
            },
            flag, progress));
        ASSERT_TRUE(onWorkers->AddFacets(
            kItems,
            [&](std::size_t i, Point& a, Point& b, Point& c) {
                a = corners[3 * i];
                b = corners[3 * i + 1];
                c = corners[3 * i + 2];
                return wanted(i);
            },
            flag, progress));

        const auto& points = onWorkers->GetPoints();
        ASSERT_EQ(points.size(), inTurn->GetPoints().size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            ASSERT_EQ(points[k].GetPoint(), inTurn->GetPoints()[k].GetPoint()) << k;
            ASSERT_EQ(points[k].GetNormal(), inTurn->GetPoints()[k].GetNormal()) << k;
            ASSERT_EQ(points[k].IsFlagged(), flag != 0) << k;
        }
        const auto& lines = onWorkers->GetLines();
        ASSERT_EQ(lines.size(), inTurn->GetLines().size());
        // Confirms that items really were left out; if none were, equal sizes would say nothing
        // about the gaps.
        ASSERT_LT(lines.size(), kItems);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const bv::cl_line& expected = inTurn->GetLines()[k];
            ASSERT_EQ(lines[k].GetP0(), expected.GetP0()) << k;
            ASSERT_EQ(lines[k].GetP1(), expected.GetP1()) << k;
            ASSERT_EQ(lines[k].GetNormal(), expected.GetNormal()) << k;
            ASSERT_EQ(lines[k].IsFlagged(), flag != 0) << k;
        }
        const auto& facets = onWorkers->GetTriangles();
        ASSERT_EQ(facets.size(), inTurn->GetTriangles().size());
        for (std::size_t k = 0; k < facets.size(); ++k) {
            const bv::cl_triangle& expected = inTurn->GetTriangles()[k];
            ASSERT_EQ(facets[k].GetV0(), expected.GetV0()) << k;
            ASSERT_EQ(facets[k].GetV1(), expected.GetV1()) << k;
            ASSERT_EQ(facets[k].GetV2(), expected.GetV2()) << k;
            ASSERT_EQ(facets[k].IsFlagged(), flag != 0) << k;
        }
        const auto& steep = onWorkers->GetSteepTriangles();
        ASSERT_EQ(steep.size(), inTurn->GetSteepTriangles().size());
        ASSERT_GT(steep.size(), 0u);
        for (std::size_t k = 0; k < steep.size(); ++k) {
            ASSERT_EQ(steep[k].a, inTurn->GetSteepTriangles()[k].a) << k;
            ASSERT_EQ(steep[k].c, inTurn->GetSteepTriangles()[k].c) << k;
        }
    }

    auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    // Each line offered here has a length of 1 and is accepted by its callback, so only the
    // cancellation can explain an empty list.
    auto g = cl_geometry::Create(box, 100, kTol, 0, false);
    EXPECT_FALSE(g->AddLines(
        kItems,
        [&](std::size_t i, Point& a, Point& b, Point& normal) {
            a = corners[3 * i];
            b = corners[3 * i] + Point(1, 0, 0);
            normal = up;
            return true;
        },
        0, cancelled));
    EXPECT_TRUE(g->GetLines().empty());
}

// Every drop of the geometry a setup builds leaves the cutter clear of the
// model, measured by the exact check. A drafted wall's corner edge leans by
// less than the model tolerance per unit of length, yet over its height it
// stands out by more than the tolerance: it must not be taken for upright.
TEST(ClGeometry, DropsOnASetupsGeometryLeaveTheCutterClear)
{
    const cltest::KitFixture block = cltest::DraftedBlock();
    const auto target = block.Geometry();
    const double tolerance = 0.01;
    const cl_cutter cutters[] = {bv::MakeCutterFromValues(1.5, 1.5, 30, 0, 1.5, 0), bv::MakeCutterFromValues(1.5, 0.5, 30, 0, 1.5, 0),
                                 bv::MakeCutterFromValues(1.5, 0, 30, 0, 1.5, 0)};
    for (const cl_cutter& cutter : cutters) {
        // The tool is 3 wide. RadiusAtHeight returns a full width, which for the ball at a height
        // of 0.01 is 2 sqrt(1.5² - 1.49²) = 0.346, and a third of that is 0.115. The other two
        // cutters give other values, so the geometry is made anew for each.
        const auto geometry = target->MakeCLGeometry(3.0, cutter.RadiusAtHeight(tolerance) / 3.0, tolerance,
                                                     bv::progress::Create());
        ASSERT_TRUE(geometry);
        // Round the corner at (-17.27, 5.18) and along the wall beside it.
        for (int k = 0; k < 200; ++k) {
            // The angle runs over half a turn, from 90 to 270 degrees. The distance cycles through
            // 1.54, 1.52, 1.50, 1.48 and 1.46, so the cutter of radius 1.5 passes just clear of
            // the corner, touches it or overlaps it slightly, where a small error in the edge
            // matters most.
            const double a = 3.14159265358979 * (0.5 + k / 199.0), r = cutter.GetRadius() + 0.04 - 0.08 * (k % 5) / 4.0;
            const Point at(-17.2683 + r * std::cos(a), 5.1775 + r * std::sin(a), 0.0);
            ProjectedPoint p(at);
            geometry->DropCutter(p, cutter, 0);
            // The smallest clearance over all facets counts, and a negative one means the cutter
            // cuts into the model. The limit of 1e-4 is a hundredth of the tolerance the geometry
            // was made with, so an edge misplaced by that tolerance cannot hide within it.
            double clearance = 1e9;
            for (const cltest::Tri& t : block.triangles)
                clearance = std::min(clearance, cltest::CutterClearance(cutter, t, Point(p.p)));
            ASSERT_GE(clearance, -1e-4) << "corner " << cutter.GetCornerRadius() << " at " << at.x << ", " << at.y
                                        << ", dropped to " << p.p.z;
        }
    }
}
