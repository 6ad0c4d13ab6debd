#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/Tuning.h"
#include "camlib/WaterlineLevels.h"
#include "camlib/WaterlineStacks.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_net.h"
#include "mesh_test_support.h"

namespace {

const bv::cl_cutter kBall3(3, 3, 3, 12, 3, 0);

// A surface given by a height function; probes rise to it.
class HeightTarget : public cam::DropCutterTarget {
public:
    explicit HeightTarget(std::function<double(double, double)> h) : height(std::move(h)) {}
    bool DropCutter(ProjectedPoint& p, const bv::cl_cutter&, int) const override
    {
        const double h = height(p.p.x, p.p.y);
        if (h <= p.p.z)
            return false;
        p.p.z = static_cast<float>(h);
        return true;
    }
    std::function<double(double, double)> height;
};

// Material below y = 0: on the right of a walk along +X.
const HeightTarget kMaterialRightOfPlusX([](double, double y) { return y < 0 ? 10.0 : -100.0; });

waterline::LevelInputs Inputs(const cam::DropCutterTarget& target)
{
    waterline::LevelInputs in;
    in.minAngle = 45;
    in.cutter = &kBall3;
    in.target = &target;
    in.tolerance = 0.01;
    return in;
}

ProjectedPointChain Chain(const std::vector<Point>& pts, const std::vector<double>& u = {})
{
    ProjectedPointChain c;
    for (size_t i = 0; i < pts.size(); ++i) {
        ProjectedPoint p{pts[i]};
        p.SetU(i < u.size() ? u[i] : 0.0);
        c.push_back(p);
    }
    return c;
}

std::vector<Point> Points(const ProjectedPointChain& c)
{
    std::vector<Point> v;
    for (const ProjectedPoint& p : c)
        v.push_back(Point(p.p));
    return v;
}

} // namespace

TEST(WaterlineLevels, LevelsOneStepDownApart)
{
    struct Case {
        double height, step;
        std::vector<double> below; // each level's depth below the top
    };
    const std::vector<Case> cases = {
        {10, 3, {3, 6, 9}},
        {10, 2.5, {2.5, 5, 7.5, 10}},
        {2, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const BoundingBox box({0, 0, -4}, {5, 5, -4 + c.height});
        auto progress = bv::progress::Create();
        const std::vector<waterline::Level> levels = waterline::ComputeLevels(box, c.step, 0.1, progress);
        ASSERT_EQ(levels.size(), c.below.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_NEAR(levels[i].z, box.max.z - c.below[i], 1e-12);
            EXPECT_EQ(levels[i].angleLimit, 90.0);
            EXPECT_TRUE(levels[i].profiles.empty());
            ASSERT_NE(levels[i].progress, nullptr);
        }
        EXPECT_EQ(progress->GetChildCount(), static_cast<int>(c.below.size()));
    }
}

TEST(WaterlineLevels, BadStepDownIsRefused)
{
    const BoundingBox box({0, 0, 0}, {5, 5, 100});
    for (double step : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(waterline::ComputeLevels(box, step, 0.1, nullptr), bv::Exception) << step;
}

// The levels are bounded by what the computer holds, not by their count: the
// smallest step-down a dialog takes, down a part 100 deep, is accepted by a
// desktop's memory (the levels are made, not traced), and a step-down a file
// brings that would need more than the computer has is refused, naming the need.
TEST(WaterlineLevels, LevelsAreBoundedByMemory)
{
    const bv::ScopedComputerMemory desktop(16ull << 30);
    const BoundingBox sheet({0, 0, 0}, {1220, 2440, 100});
    EXPECT_NO_THROW(waterline::ComputeLevels(BoundingBox({0, 0, 0}, {300, 300, 100}), 0.001, 0.5, nullptr));
    try {
        waterline::ComputeLevels(sheet, 1e-5, 0.5, nullptr);
        ADD_FAILURE() << "a hundred million levels round a full sheet were accepted";
    } catch (const bv::Exception& e) {
        const std::string message = e.GetMessage();
        EXPECT_EQ(message.rfind("Waterline Finishing needs about ", 0), 0u) << message;
        EXPECT_NE(message.find(" GB for its levels; this computer has 16 GB."), std::string::npos) << message;
    }
}

TEST(WaterlineLevels, NearlyClosedContoursAreClosed)
{
    const double G = 1.0;
    struct Case {
        const char* name;
        std::vector<Point> pts;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"ends half a G apart", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0.5, 0}}, true},
        {"ends two G apart", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 2, 0}}, false},
        {"ends on each other", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0, 0}}, false},
        {"two points", {{0, 0, 0}, {0, 0.5, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectedPointChain chain = Chain(c.pts);
        waterline::CloseContour(chain, G);
        ASSERT_EQ(chain.size(), c.pts.size() + (c.closes ? 1 : 0));
        if (c.closes) {
            EXPECT_TRUE(Point(chain.back().p).IsIdentical(c.pts.front()));
        }
    }
}

TEST(WaterlineLevels, ClosedChainsStartAtTheCorner)
{
    // Closed: rotated to the point nearest the minimum corner, still closed.
    ProjectedPointChain closed = Chain({{10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
    waterline::StartChainAtCorner(closed);
    const std::vector<Point> want = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<Point> got = Points(closed);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(got[i].IsIdentical(want[i])) << i;

    // Open: never rotated.
    const std::vector<Point> open = {{10, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 4, 0}};
    ProjectedPointChain chain = Chain(open);
    waterline::StartChainAtCorner(chain);
    const std::vector<Point> kept = Points(chain);
    for (size_t i = 0; i < open.size(); ++i)
        EXPECT_TRUE(kept[i].IsIdentical(open[i])) << i;
}

TEST(WaterlineLevels, ChainsAreTurnedToHaveMaterialOnTheRight)
{
    const HeightTarget left([](double, double y) { return y > 0 ? 10.0 : -100.0; });
    const HeightTarget flat([](double, double) { return -100.0; });
    struct Case {
        const char* name;
        const cam::DropCutterTarget* target;
        bool reversed;
    };
    const std::vector<Case> cases = {
        {"material on the right", &kMaterialRightOfPlusX, false},
        {"material on the left", &left, true},
        {"ties count left", &flat, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectedPointChain chain = Chain({{0, 0, 5}, {1, 0, 5}, {2, 0, 5}, {3, 0.1, 5}, {4, 0, 5}});
        waterline::OrientChain(Inputs(*c.target), chain);
        EXPECT_EQ(chain.front().p.x, c.reversed ? 4.0f : 0.0f);
    }
}

// A walk along +X with the material on its right; points 1 apart, x = index.
// Each row gives the shallow index ranges and the pieces expected, as index
// ranges, with minAngle 45.
TEST(WaterlineLevels, SplitBySlopeKeepsTheSteepPieces)
{
    const double steepU = std::cos(60 * M_PI / 180); // a wall 60 degrees from level
    const double shallowU = std::cos(30 * M_PI / 180); // a slope 30 degrees from level
    using Ranges = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        int n;
        double maxRadius;
        Ranges shallow;
        Ranges pieces;
    };
    const std::vector<Case> cases = {
        {"steep throughout", 10, 3, {}, {{0, 9}}},
        {"shallow contour as long as 3 radii", 10, 3, {{0, 9}}, {}},
        {"shorter shallow contour is bridged whole", 4, 3, {{0, 3}}, {{0, 3}}},
        {"short shallow gap is bridged", 30, 3, {{10, 12}}, {{0, 29}}},
        {"long shallow gap splits", 30, 3, {{10, 21}}, {{0, 9}, {22, 29}}},
        {"80 % steep keeps its shallow part", 20, 0.5, {{8, 11}}, {{0, 19}}},
        {"75 % steep loses it", 20, 0.5, {{8, 12}}, {{0, 7}, {13, 19}}},
        {"two points give nothing", 2, 3, {}, {}},
        {"three points are processed", 3, 3, {}, {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> pts;
        std::vector<double> u;
        for (int i = 0; i < c.n; ++i) {
            pts.emplace_back(i, 0, 5);
            bool shallow = false;
            for (auto [a, b] : c.shallow)
                shallow = shallow || (i >= a && i <= b);
            u.push_back(shallow ? shallowU : steepU);
        }
        ProjectedPointChain chain = Chain(pts, u);
        std::vector<CPolyline> out;
        waterline::SplitBySlope(Inputs(kMaterialRightOfPlusX), chain, out, c.maxRadius, 90);
        if (c.n >= 3) {
            EXPECT_TRUE(chain.empty());
        }
        std::erase_if(out, [](const CPolyline& p) { return p.points.empty(); });
        ASSERT_EQ(out.size(), c.pieces.size());
        for (size_t k = 0; k < out.size(); ++k) {
            const auto [a, b] = c.pieces[k];
            ASSERT_EQ(out[k].Size(), b - a + 1) << k;
            for (int i = a; i <= b; ++i)
                EXPECT_EQ(out[k].points[i - a].x, i) << k;
        }
    }
}

namespace {

// A vertical cylinder of radius 10 and height 20 about the Z axis on a plate at z 0.
std::vector<cltest::Tri> CylinderOnPlate(int sectors)
{
    std::vector<cltest::Tri> t;
    t.push_back({{-25, -25, 0}, {25, -25, 0}, {25, 25, 0}});
    t.push_back({{-25, -25, 0}, {25, 25, 0}, {-25, 25, 0}});
    for (int j = 0; j < sectors; ++j) {
        const double a0 = 2 * M_PI * j / sectors, a1 = 2 * M_PI * (j + 1) / sectors;
        const Point b0(10 * std::cos(a0), 10 * std::sin(a0), 0), b1(10 * std::cos(a1), 10 * std::sin(a1), 0);
        const Point t0(b0.x, b0.y, 20), t1(b1.x, b1.y, 20);
        t.push_back({b0, b1, t1});
        t.push_back({b0, t1, t0});
        t.push_back({{0, 0, 20}, t0, t1});
    }
    return t;
}

double SignedAreaXY(const CPolyline& p)
{
    double a = 0;
    for (size_t i = 0; i + 1 < p.points.size(); ++i)
        a += p.points[i].x * p.points[i + 1].y - p.points[i + 1].x * p.points[i].y;
    return a / 2;
}

// The net spacing of a run: the cutter's radius at the tolerance height over √2.
double RunSpacing(const bv::cl_cutter& cutter, double tolerance)
{
    return std::max(cutter.RadiusAtHeight(tolerance) / std::sqrt(2.0), 2 * tolerance);
}

// The cylinder on its plate with the net of a run and a setup region around it.
struct CylinderRun {
    static constexpr int kSectors = 128;
    static constexpr double kTolerance = 0.01;
    std::shared_ptr<bv::cl_geometry> geometry = cltest::MakeGrid(CylinderOnPlate(kSectors), 6);
    BoundingBox box{{-15, -15, 0}, {15, 15, 20}};
    bv::cl_net net{kTolerance};
    MachineRegion::Polylines setupRegion;
    MachineRegion::Polylines ownRegion;
    waterline::LevelInputs in;

    CylinderRun()
    {
        testing::internal::CaptureStdout();
        const bool built = net.Build(geometry, box, RunSpacing(kBall3, kTolerance), kTolerance / GetSampleDivisor(), &kBall3, box.min.z,
                                     kTolerance, bv::progress::Create());
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(built);
        setupRegion = MachineRegion::Polylines({Rect(-30, -30, 30, 30)});
        in.minAngle = 45;
        in.bounds = box;
        in.ownRegion = &ownRegion;
        in.setupRegion = &setupRegion;
        in.net = &net;
        in.cutter = &kBall3;
        in.target = geometry.get();
        in.tolerance = kTolerance;
    }

    static CPolylinef Rect(float x0, float y0, float x1, float y1)
    {
        CPolylinef r;
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}})
            r.Add(x, y, 0.0f);
        return r;
    }
};

} // namespace

TEST(WaterlineLevels, CylinderGivesOneClockwiseProfilePerLevel)
{
    CylinderRun run;
    const double facetError = 10 * (1 - std::cos(M_PI / CylinderRun::kSectors));
    std::vector<waterline::Level> levels = waterline::ComputeLevels(run.box, 3, 0.1, bv::progress::Create());
    ASSERT_EQ(levels.size(), 6u);
    for (waterline::Level& level : levels) {
        SCOPED_TRACE(level.z);
        waterline::TraceLevel(run.in, level);
        ASSERT_EQ(level.profiles.size(), 1u);
        const CPolyline& path = level.profiles[0]->path;
        ASSERT_GT(path.Size(), 100);
        EXPECT_TRUE(path.points.front().IsIdentical(path.points.back()));
        for (const Point& p : path.points) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 13.0, CylinderRun::kTolerance + facetError + 1e-6);
            EXPECT_NEAR(p.z, level.z, 1e-5);
        }
        EXPECT_LT(SignedAreaXY(path), 0.0); // clockwise: material on the right
        BoundingBox own;
        for (const Point& p : path.points)
            own.Extend(p);
        for (const Point& p : path.points)
            EXPECT_LE(path.points.front().DistanceXYSquared(own.min), p.DistanceXYSquared(own.min));
        EXPECT_TRUE(level.progress->IsDone());
    }

    // Depth first, the wall is one chain from the top level down.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(waterline::LinkByDepth(levels, true, 3.0, CylinderRun::kTolerance, bv::progress::Create()));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(levels[0].profiles.size(), 1u);
    int chained = 0;
    double z = INFINITY;
    for (auto p = levels[0].profiles[0]; p; p = p->next, ++chained) {
        EXPECT_LT(p->path.points.front().z, z);
        z = p->path.points.front().z;
    }
    EXPECT_EQ(chained, 6);
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_TRUE(levels[i].profiles.empty());

    // Many workers, each with its own tracer, over the shared net and grid give the same profiles.
    std::vector<waterline::Level> parallel = waterline::ComputeLevels(run.box, 1, 0.1, bv::progress::Create());
    std::vector<waterline::Level> serial = waterline::ComputeLevels(run.box, 1, 0.1, bv::progress::Create());
    waterline::TraceLevels(run.in, parallel, 16);
    for (waterline::Level& level : serial)
        waterline::TraceLevel(run.in, level);
    ASSERT_EQ(parallel.size(), serial.size());
    for (size_t i = 0; i < serial.size(); ++i) {
        ASSERT_EQ(parallel[i].profiles.size(), serial[i].profiles.size()) << i;
        for (size_t k = 0; k < serial[i].profiles.size(); ++k)
            EXPECT_EQ(parallel[i].profiles[k]->path.points.size(), serial[i].profiles[k]->path.points.size());
    }

    // Once cancelled, no level queued for the workers is traced.
    auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    waterline::LevelInputs in = run.in;
    in.cancel = cancelled.get();
    std::vector<waterline::Level> untraced = waterline::ComputeLevels(run.box, 1, 0.1, bv::progress::Create());
    waterline::TraceLevels(in, untraced, 16);
    for (const waterline::Level& level : untraced)
        EXPECT_TRUE(level.profiles.empty());
}

namespace {

// Drops onto another target, counting, and cancels a progress at one drop.
class CancelAtDropTarget : public cam::DropCutterTarget {
public:
    CancelAtDropTarget(const cam::DropCutterTarget& target, int cancelAt, bv::progress& progress)
        : target_(target), cancelAt_(cancelAt), progress_(progress)
    {
    }

    bool DropCutter(ProjectedPoint& point, const bv::cl_cutter& cutter, int flag) const override
    {
        if (++drops == cancelAt_)
            progress_.Cancel();
        return target_.DropCutter(point, cutter, flag);
    }

    mutable std::atomic<int> drops{0};

private:
    const cam::DropCutterTarget& target_;
    int cancelAt_;
    bv::progress& progress_;
};

} // namespace

// A level's contours are pushed out of the model and split by slope with
// drops all along them, a long contour's for seconds: a cancel at a fraction
// of those drops ends the level within a few hundred more, not done.
TEST(WaterlineLevels, ACancelInALevelsContoursEndsItWithinAFewHundredDrops)
{
    constexpr int kMostAfterCancel = 256;
    CylinderRun run;
    const auto traceCounting = [&](int cancelAt, bv::progress& root, waterline::Level& level) {
        CancelAtDropTarget target(*run.geometry, cancelAt, root);
        waterline::LevelInputs in = run.in;
        in.target = &target;
        waterline::TraceLevel(in, level);
        return target.drops.load();
    };
    const auto whole = bv::progress::Create();
    waterline::Level traced;
    traced.z = 5.0;
    traced.progress = whole->AddChild();
    const int drops = traceCounting(-1, *whole, traced);
    ASSERT_FALSE(traced.profiles.empty());
    ASSERT_EQ(traced.progress->GetFraction(), 1.0);
    ASSERT_GT(drops, 3 * kMostAfterCancel);

    for (const double fraction : {0.0, 0.3, 0.6}) {
        SCOPED_TRACE(fraction);
        const auto root = bv::progress::Create();
        waterline::Level level;
        level.z = 5.0;
        level.progress = root->AddChild();
        const int cancelAt = 1 + static_cast<int>(fraction * drops);
        EXPECT_LE(traceCounting(cancelAt, *root, level) - cancelAt, kMostAfterCancel);
        EXPECT_LT(level.progress->GetFraction(), 1.0);
    }
}

TEST(WaterlineLevels, CrossingsOutsideTheRegionsOrAboveTheTopAreDropped)
{
    CylinderRun run;
    const auto trace = [&](double z) {
        waterline::Level level;
        level.z = z;
        waterline::TraceLevel(run.in, level);
        std::vector<Point> pts;
        for (const auto& p : level.profiles)
            pts.insert(pts.end(), p->path.points.begin(), p->path.points.end());
        return pts;
    };

    // A level exactly at the top keeps its points; above it they go.
    run.in.bounds.max.z = 10;
    EXPECT_FALSE(trace(10).empty());
    run.in.bounds.max.z = 9.999;
    EXPECT_TRUE(trace(10).empty());
    run.in.bounds = run.box;

    // The setup region keeps x < 0 only.
    run.setupRegion = MachineRegion::Polylines({CylinderRun::Rect(-30, -30, 0, 30)});
    std::vector<Point> pts = trace(10);
    ASSERT_FALSE(pts.empty());
    for (const Point& p : pts)
        EXPECT_LE(p.x, 1e-6);
    run.setupRegion = MachineRegion::Polylines({CylinderRun::Rect(-30, -30, 30, 30)});

    // The operation's own region is in coordinates moved by the origin:
    // y + 100 < 100 keeps y < 0.
    run.ownRegion = MachineRegion::Polylines({CylinderRun::Rect(-30, 70, 30, 100)});
    run.in.origin = Point(0, 100, 0);
    pts = trace(10);
    ASSERT_FALSE(pts.empty());
    for (const Point& p : pts)
        EXPECT_LE(p.y, 1e-6);
}

// A grid sample exactly at the level is the same crossing on its X and its Y
// fibre; the level through it must trace like any other.
TEST(WaterlineLevels, LevelThroughAGridSample)
{
    const bv::cl_cutter flat(0.5, 0.5, 0, 4, 0.5, 0);
    auto g = cltest::MakeGrid(cltest::MakeHeightField(-10, -10, 2, 10, [](double x, double) { return 0.8 * x; }), 1);
    const BoundingBox box({-5, -5, -8}, {5, 5, 8});
    bv::cl_net net(0.01);
    testing::internal::CaptureStdout();
    const bool built = net.Build(g, box, RunSpacing(flat, 0.01), 0.01, &flat, box.min.z, 0.01, bv::progress::Create());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(built);
    const std::vector<ProjectedPoint>& row = net.xFibres[net.xFibres.size() / 2];
    const ProjectedPoint* sample = nullptr;
    for (const ProjectedPoint& p : row)
        if (p.IsGridSample() && p.p.x > 0 && sample == nullptr)
            sample = &p;
    ASSERT_NE(sample, nullptr);

    waterline::LevelInputs in = Inputs(*g);
    in.cutter = &flat;
    in.bounds = box;
    in.net = &net;
    in.minAngle = 10; // the ramp is 39 degrees from level: steep
    waterline::Level level;
    level.z = sample->p.z;
    cltest::CheckRecorder checks;
    waterline::TraceLevel(in, level);
    ASSERT_EQ(level.profiles.size(), 1u);
    const CPolyline& path = level.profiles[0]->path;
    // One straight wall across the box at the sample's x.
    EXPECT_NEAR(std::fabs(path.points.front().y - path.points.back().y), 10.0, 0.5);
    for (const Point& p : path.points)
        EXPECT_NEAR(p.x, sample->p.x, 0.05);
    EXPECT_TRUE(checks.Get().empty());
}
