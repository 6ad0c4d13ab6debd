#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "camlib/DropCutterTarget.h"
#include "failing_allocation.h"
#include "parallel_finish_fixture.h"

using cltest::FinishFixture;
using cltest::MakeFinish;


namespace {

std::vector<Point> FeedPoints(const MoveList& moves)
{
    std::vector<Point> points;
    for (const auto& m : moves)
        if (auto l = std::dynamic_pointer_cast<CMultiLinearMove>(m))
            for (const Pointf& p : l->points)
                points.emplace_back(p);
    return points;
}

// A block 3 high over (4..6, 4..6) on a floor at 0, finished over (0..10, 0..10).
FinishFixture BlockFixture()
{
    return FinishFixture(cltest::MakeBoxOnFloor(4, 4, 6, 6, 0, 3), cltest::SquareRegion(0, 0, 10, 10),
                         BoundingBox(Point(-5, -5, -10), Point(15, 15, 10)));
}

struct ModelSize {
    std::size_t points, lines, triangles;
    bool operator==(const ModelSize&) const = default;
};

ModelSize SizeOf(const bv::cl_geometry& g)
{
    return {g.GetPoints().size(), g.GetLines().size(), g.GetTriangles().size()};
}

double DropAt(const bv::cl_geometry& g, double x, double y)
{
    ProjectedPoint p(Point(x, y, -10));
    g.DropCutter(p, bv::cl_cutter(1, 1, 1, 4, 1, 0), 0);
    return p.p.z;
}

} // namespace

TEST(ParallelFinishModel, HemisphereAgainstTheExactSurface)
{
    const double Rs = 10, r = 1, T = 0.01;
    // Facets lie inside the sphere by at most the sagitta of their extent.
    const double facet = 0.005;
    FinishFixture f(cltest::MakeHemisphere(Rs, 40, 160), cltest::SquareRegion(-5, -5, 5, 5),
                    BoundingBox(Point(-12, -12, -1), Point(12, 12, 12)));
    auto op = MakeFinish(2 * r, 0.5, T, 2);
    ASSERT_TRUE(f.Generate(*op));
    const std::vector<Point> points = FeedPoints(op->GetMoves());
    ASSERT_GT(points.size(), 100u);
    double below = 0, above = 0;
    for (const Point& p : points) {
        const double exact = std::sqrt((Rs + r) * (Rs + r) - p.x * p.x - p.y * p.y) - r;
        below = std::max(below, exact - p.z);
        above = std::max(above, p.z - exact);
    }
    EXPECT_LE(below, facet + 1e-5);
    EXPECT_LE(above, T + 1e-5);
}

TEST(ParallelFinishModel, SurfaceAngleLimit)
{
    auto run = [](bool limit, double maxAngle) {
        FinishFixture f = BlockFixture();
        auto op = MakeFinish(2.0, 1.0, 0.01);
        op->SetLimitSurfaceAngle(limit);
        op->SetMaxAngle(maxAngle);
        EXPECT_TRUE(f.Generate(*op));
        return cltest::MoveTexts(op->GetMoves());
    };
    const auto off = run(false, 30);
    const auto fresh = run(true, -1);
    // The walls' companions raise the cutter beside them, but no point is left out.
    EXPECT_NE(fresh, off);
    EXPECT_EQ(run(true, 90), fresh);
    const auto limited = run(true, 30);
    EXPECT_NE(limited, fresh);
    EXPECT_LT(limited.size(), fresh.size());
}

TEST(ParallelFinishModel, TheModelIsRestoredHoweverARunEnds)
{
    struct Case {
        const char* what;
        std::function<bool(FinishFixture&, bvOpParallelFinish&)> run;
        bool result;
    } cases[] = {
        {"finished", [](FinishFixture& f, bvOpParallelFinish& op) { return f.Generate(op); }, true},
        {"cancelled",
         [](FinishFixture& f, bvOpParallelFinish& op) {
             auto progress = bv::progress::Create();
             progress->Cancel();
             return f.Generate(op, progress);
         },
         false},
        {"too many passes",
         [](FinishFixture& f, bvOpParallelFinish& op) {
             op.SetStepover(Dimension::FromMM(0.001));
             f.region = cltest::SquareRegion(0, 0, 10, 2000);
             return f.Generate(op);
         },
         false},
        {"out of memory early",
         [](FinishFixture& f, bvOpParallelFinish& op) {
             FailAllocationAfter(50);
             return f.Generate(op);
         },
         false},
        {"out of memory late",
         [](FinishFixture& f, bvOpParallelFinish& op) {
             FailAllocationAfter(1000);
             return f.Generate(op);
         },
         false},
    };
    for (const Case& c : cases) {
        FinishFixture f = BlockFixture();
        const ModelSize before = SizeOf(*f.model);
        const double nearWall = DropAt(*f.model, 3.1, 5);
        auto op = MakeFinish(2.0, 1.0, 0.01);
        op->SetLimitSurfaceAngle(true);
        op->SetMaxAngle(45);
        bool result = false;
        try {
            result = c.run(f, *op);
        } catch (const bv::Exception&) {
            result = false;
        } catch (const std::bad_alloc&) {
            result = false;
        }
        FailAllocationAfter(-1);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(op->NeedsCalculation(), !c.result) << c.what;
        EXPECT_FALSE(op->HasPointHeap()) << c.what;
        EXPECT_TRUE(SizeOf(*f.model) == before) << c.what;
        EXPECT_TRUE(f.model->IsBuilt()) << c.what;
        EXPECT_EQ(DropAt(*f.model, 3.1, 5), nearWall) << c.what;
    }
}

