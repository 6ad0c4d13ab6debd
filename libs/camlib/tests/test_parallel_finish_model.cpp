#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "bv/MemoryNeed.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/Tuning.h"
#include "failing_allocation.h"
#include "parallel_finish_fixture.h"
#include "recording_output.h"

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
        {"more than this computer holds",
         [](FinishFixture& f, bvOpParallelFinish& op) {
             bv::ScopedComputerMemory computer(1024);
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


namespace {

// Everything the toolpath writes, in order.
std::vector<std::string> Written(const bvOpParallelFinish& op)
{
    RecordingOutput out;
    for (const auto& m : op.GetMoves())
        m->Output(out);
    return out.calls;
}

} // namespace

// Taken a few samples at a time, a run makes exactly the toolpath it makes in
// one band: along X, along Y and both, with the top and steep surfaces left
// out, round, flat and bull-nosed, over a region with an island (chains that
// begin and end inside a band, and one band that holds several).
TEST(ParallelFinishModel, BandsMakeTheToolpathOfOneBand)
{
    std::vector<cltest::Tri> tris = cltest::MakeClosedHemisphere(3.0, 10, 20);
    for (const cltest::Tri& t : cltest::MakeBoxOnFloor(4, -2, 6, 2, 0, 2.0))
        tris.push_back(t);
    const CPolylinef outer(Pointf(-5, -5, 0), Pointf(8, -5, 0), Pointf(8, 5, 0), Pointf(-5, 5, 0));
    const CPolylinef island(Pointf(-4, 3, 0), Pointf(-4, 4.2f, 0), Pointf(-2.5f, 4.2f, 0), Pointf(-2.5f, 3, 0));
    const MachineRegion::Polylines region({outer}, {island});
    const struct {
        const char* what;
        std::shared_ptr<CTool> tool;
        int direction;
        bool top;
        double angle;
    } cases[] = {
        {"ball along X", cltest::MakeBallTool(1.0), bvOpParallelFinish::kAlongX, false, -1},
        {"ball along Y, top and steep left out", cltest::MakeBallTool(1.0), bvOpParallelFinish::kAlongY, true, 40},
        {"flat both ways", MakeTestTool(3, 1.2), bvOpParallelFinish::kBoth, false, 60},
        {"bull both ways, top left out", [] {
             auto t = MakeTestTool(3, 1.6);
             t->SetCornerRadius(0.3);
             return t;
         }(),
         bvOpParallelFinish::kBoth, true, -1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> reference;
        for (const long long band : {1LL << 40, 1LL, 7LL, 150LL, 500LL}) {
            FinishFixture f(tris, region, BoundingBox(Point(-8, -8, -2), Point(11, 8, 2.5)));
            auto op = MakeFinish(1.0, 0.35, 0.01, c.direction);
            op->SetTool(c.tool);
            op->SetDontMachineTop(c.top);
            op->SetLimitSurfaceAngle(c.angle >= 0);
            op->SetMaxAngle(c.angle);
            op->SetBandSamples(band);
            ASSERT_TRUE(f.Generate(*op)) << c.what;
            const std::vector<std::string> written = Written(*op);
            if (reference.empty()) {
                reference = written;
                EXPECT_GT(op->GetLastRunFigures().paths, 1) << c.what;
                continue;
            }
            EXPECT_GT(op->GetLastRunFigures().bands, 1) << c.what << ", band " << band;
            ASSERT_EQ(written.size(), reference.size()) << c.what << ", band " << band;
            for (std::size_t k = 0; k < written.size(); ++k)
                ASSERT_EQ(written[k], reference[k]) << c.what << ", band " << band << ", call " << k;
        }
    }
}

namespace {

// A sign maker's relief of 0.5 mm cells, as the program machines it (a point
// a cell): hills, fine ripples and a stroke with steep sides.
std::shared_ptr<bv::cl_geometry> ReliefModel(int columns, int rows)
{
    heightmap_geometry relief(columns, rows, 0.5, 0.5, Point(0, 0, 0));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double x = i * 0.5, y = j * 0.5;
            double h = 3.0 + 1.5 * std::sin(x / 9.0) * std::cos(y / 7.0) + 0.25 * std::sin(x / 1.9) * std::cos(y / 2.3);
            if (x > 8 && x < 11 && y > 4 && y < 16)
                h += 2.0;
            relief.SetHeight(i, j, h);
        }
    const int previous = GetReliefPointsMinCells();
    SetReliefPointsMinCells(std::min(columns, rows));
    std::shared_ptr<bv::cl_geometry> model = relief.MakeCLGeometry(2.0, 0.0, 0.01, bv::progress::Create());
    SetReliefPointsMinCells(previous);
    return model;
}

// Ridges across X whose sides rise at the given slope, 8 mm apart: a flat
// bottom steps over them on faces steeper than refinement trusts, and every
// such step is halved down to the refinement length.
std::shared_ptr<bv::cl_geometry> RidgeModel(int columns, int rows, double slope)
{
    heightmap_geometry relief(columns, rows, 0.5, 0.5, Point(0, 0, 0));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double u = std::fmod(i * 0.5, 8.0);
            relief.SetHeight(i, j, slope * std::min(u, 8.0 - u));
        }
    return relief.MakeCLGeometry(3.0, 0.0, 0.001, bv::progress::Create());
}

} // namespace

// The memory a run holds at its peak, counted over every thread, against what
// its check estimated before it: never more, and not many times more (asked
// of the check through the size of the computer it plays). The relief is
// finished as refinement works hardest where it follows bends (a 1/16" ball at
// a tolerance of 0.01 rides from cell to cell); the ridges as it works hardest
// of all, a flat bottom at the finest tolerance over steep faces, at two
// lengths of pass. The runs go in many bands, as a large job does.
TEST(ParallelFinishModel, TheEstimateBoundsWhatARunHolds)
{
    struct Case {
        const char* what;
        std::shared_ptr<bv::cl_geometry> model;
        MachineRegion::Polylines region;
        std::shared_ptr<CTool> tool;
        double stepover, tolerance;
        long long band;
        double mostOverHeld;
    };
    const Case cases[] = {
        {"relief, 1/16\" ball", ReliefModel(50, 40), cltest::SquareRegion(0, 0, 25, 20), cltest::MakeBallTool(1.5875),
         0.15, 0.01, 500, 2.0},
        {"ridges, 3 mm end mill", RidgeModel(64, 8, 12.0), cltest::SquareRegion(0, 1, 32, 3), MakeTestTool(3, 3.0), 1.0,
         0.001, 256, 3.0},
        {"ridges twice as long", RidgeModel(128, 8, 12.0), cltest::SquareRegion(0, 1, 64, 3), MakeTestTool(3, 3.0),
         1.0, 0.001, 256, 3.0},
    };
    for (const Case& c : cases) {
        auto op = MakeFinish(1.0, c.stepover, c.tolerance);
        op->SetTool(c.tool);
        op->SetBandSamples(c.band);
        long long held = 0;
        {
            CountingAllBytes counting;
            ASSERT_TRUE(op->Generate(c.model, nullptr, BoundingBox(Point(-1, -1, 0), Point(70, 21, 60)), c.region,
                                     Point(0, 0, 0), bv::progress::Create()))
                << c.what;
            held = counting.PeakBytes();
        }
        EXPECT_GT(op->GetMoves().size(), 0u) << c.what;
        EXPECT_GT(op->GetLastRunFigures().bands, 10) << c.what;
        {
            bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(held) - 1);
            EXPECT_THROW(op->CheckWork(c.region, Point(0, 0, 0)), bv::Exception) << c.what << ", held " << held;
        }
        bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(c.mostOverHeld * static_cast<double>(held)));
        EXPECT_NO_THROW(op->CheckWork(c.region, Point(0, 0, 0))) << c.what << ", held " << held;
    }
}

// The raster's zig-zag joins its passes into one path, which is simplified
// stretch by stretch as its points arrive: what waits to be simplified does
// not grow with the raster.
TEST(ParallelFinishModel, TheJoinedRasterIsNotHeldWhole)
{
    double held[2] = {0, 0};
    const int rows[2] = {40, 120};
    for (int s = 0; s < 2; ++s) {
        const std::shared_ptr<bv::cl_geometry> model = ReliefModel(50, rows[s]);
        const double height = rows[s] * 0.5;
        auto op = MakeFinish(1.5875, 0.15, 0.01);
        op->SetBandSamples(4000);
        ASSERT_TRUE(op->Generate(model, nullptr, BoundingBox(Point(-1, -1, 0), Point(26, height + 1, 8)),
                                 cltest::SquareRegion(0, 0, 25, height), Point(0, 0, 0), bv::progress::Create()));
        EXPECT_LE(op->GetLastRunFigures().paths, 3) << rows[s];
        EXPECT_GT(op->GetLastRunFigures().points, 200000) << rows[s];
        held[s] = op->GetLastRunFigures().openPathBytes;
    }
    EXPECT_LT(held[1], 1.5 * held[0]) << held[0] << " then " << held[1];
}
