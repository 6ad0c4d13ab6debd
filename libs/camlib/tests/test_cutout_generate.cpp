// The cutout's generation on extruded parts: which contours are cut, in which
// order and direction, how chains open, the run frame (tool, region, cancel,
// a reused net, the net's memory guard) and the contour processing itself;
// and a plate standing on tabs, checked against the model and its tabs (the
// whole cutter swept exactly along the written moves, the material left
// across the slot where a tab crosses it, the walls at full depth).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../src/CancelPoll.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/progress.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/CutoutContours.h"
#include "camlib/Moves.h"
#include "camlib/Output.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/bvOp2D.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "cancel_once_started.h"
#include "cutout_meshes.h"
#include "linker_test_support.h"
#include "mesh_test_support.h"
#include "projection_test_support.h"
#include "test_ops.h"
#include "valley_cancel_runs.h"

namespace {

constexpr double kRadius = 1.5;

// Distance in XY from p to the outline of the rectangle, inside or out.
double ToRectangle(const Point& p, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
    const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

double SignedArea(const std::vector<Point>& points)
{
    double a = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[(i + 1) % points.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

BoundingBox Bounds(const std::vector<Point>& points)
{
    BoundingBox box;
    for (const Point& p : points)
        box.Extend(p);
    return box;
}

// Cutting passes: the feeds through more than two points.
std::vector<std::vector<Point>> Passes(const MoveList& moves)
{
    std::vector<std::vector<Point>> passes;
    for (const auto& m : moves)
        if (const auto feed = std::dynamic_pointer_cast<CMultiLinearMove>(m); feed && feed->points.size() > 2) {
            passes.emplace_back();
            for (const Pointf& p : feed->points)
                passes.back().emplace_back(p);
        }
    return passes;
}

// The moves between retracts, each group with the points it feeds through.
std::vector<std::vector<Point>> Chains(const MoveList& moves)
{
    std::vector<std::vector<Point>> chains(1);
    for (const auto& m : moves) {
        if (std::dynamic_pointer_cast<CRetractMove>(m)) {
            if (!chains.back().empty())
                chains.emplace_back();
        } else if (const auto feed = std::dynamic_pointer_cast<CMultiLinearMove>(m)) {
            for (const Pointf& p : feed->points)
                chains.back().emplace_back(p);
        }
    }
    if (chains.back().empty())
        chains.pop_back();
    return chains;
}

// The heights of the first two plunges after every rapid that opens a chain.
std::vector<std::pair<double, double>> ChainDescents(const MoveList& moves)
{
    std::vector<std::pair<double, double>> descents;
    bool opening = true;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (std::dynamic_pointer_cast<CRetractMove>(moves[i])) {
            opening = true;
            continue;
        }
        if (!opening || !std::dynamic_pointer_cast<CXYRapidMove>(moves[i]))
            continue;
        opening = false;
        std::vector<double> z;
        for (std::size_t j = i + 1; j < moves.size() && z.size() < 2; ++j) {
            if (const auto plunge = std::dynamic_pointer_cast<CPlungeMove>(moves[j]))
                z.push_back(plunge->z);
            else if (std::dynamic_pointer_cast<CRetractMove>(moves[j]))
                break;
        }
        descents.emplace_back(z.size() > 0 ? z[0] : NAN, z.size() > 1 ? z[1] : NAN);
    }
    return descents;
}

struct CutoutRun {
    cltest::KitFixture fixture;
    std::shared_ptr<bv::cl_geometry> model;
    MachineRegion::Polylines region;
    std::shared_ptr<bv::cl_net> net;
    bvOp2D op;

    explicit CutoutRun(cltest::KitFixture f, std::shared_ptr<CTool> tool = MakeTestTool(1, 2 * kRadius))
        : fixture(std::move(f)),
          model(cltest::MakeGrid(fixture.triangles, 8.0)),
          region(cltest::SquareRegion(fixture.stock.min.x, fixture.stock.min.y, fixture.stock.max.x,
                                      fixture.stock.max.y)),
          net(std::make_shared<bv::cl_net>(0.001))
    {
        op.SetTool(tool);
        op.SetTolerance(Dimension::FromMM(0.05));
        op.SetStepdown(Dimension::FromMM(4.0));
    }

    bool Generate(std::shared_ptr<bv::progress> progress = bv::progress::Create())
    {
        testing::internal::CaptureStdout();  // the net prints its memory use
        bool result = false;
        try {
            result = op.Generate(model, net, fixture.stock, region, Point(0, 0, 0), progress);
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        testing::internal::GetCapturedStdout();
        return result;
    }
};

constexpr double kTabTolerance = 0.01;

struct Segment {
    Point a, b;
};

// The straight feeds a setup writes, each from where the cutter was.
class FeedRecorder : public COutput {
public:
    std::vector<Segment> feeds;

    void Retract() override { at.z = retract; }
    void Plunge(double z) override { FeedTo(Point(at.x, at.y, z)); }
    void Rapid(const Point& p) override { at = p; }
    void RapidXY(const Point& p) override { at = Point(p.x, p.y, at.z); }
    void RapidZ(double z) override { at.z = z; }
    void Linear(const Point& p) override { FeedTo(p); }
    void ArcXY(const Point&, const Point&, const Point& end, bool) override { FeedTo(end); }
    void RotaryMove(double) override {}
    void SetSpindleSpeed(int) override {}
    bool SupportsRotary() override { return false; }
    void SetPlungeRate(double) override {}
    void SetRapidRate(double) override {}
    void SetFeedrate(double) override {}
    void SetRetractHeight(double z) override { retract = z; }
    double GetRetractHeight() override { return retract; }
    bool WantsHeader() override { return false; }

private:
    void FeedTo(const Point& p)
    {
        feeds.push_back({at, p});
        at = p;
    }
    Point at;
    double retract = 0.0;
};

double DistanceXY(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y);
}

// Whether the cutter, on some feed whose tip is at or below z there, comes
// within its radius of q in XY: the material at q and height z is cut.
bool CutAt(const std::vector<Segment>& feeds, const Point& q, double z, double radius)
{
    for (const Segment& s : feeds) {
        Point a = s.a, b = s.b;
        if (a.z > z && b.z > z)
            continue;
        // Keep the part of the feed at or below z.
        if (a.z > z || b.z > z) {
            const double t = (z - a.z) / (b.z - a.z);
            const Point c = a + (b - a) * t;
            (a.z > z ? a : b) = c;
        }
        if (DistanceXY(q, a, b) <= radius)
            return true;
    }
    return false;
}

// The material left across the slot where the tab crosses it, measured along
// the middle of the slot at height z.
double TabWidth(const std::vector<Segment>& feeds, const cltest::PartTab& tab, double tabWidth, double z,
                double radius)
{
    Point along = tab.outer - tab.inner;
    along.z = 0;
    along.Normalize();
    const Point across(-along.y, along.x, 0);
    // The part's wall lies half a tab width out from the bar's inner end.
    const Point middle = tab.inner + along * (tabWidth / 2 + radius);
    std::vector<Segment> near;
    for (const Segment& s : feeds)
        if (DistanceXY(middle, s.a, s.b) < tabWidth + 3 * radius)
            near.push_back(s);
    constexpr double kStep = 0.002;
    double width = 0;
    for (double sign : {-1.0, 1.0}) {
        double t = 0;
        while (t < tabWidth + radius && !CutAt(near, middle + across * (sign * t), z, radius))
            t += kStep;
        width += t;
    }
    return width;
}

// The most any wall of the part, away from the tabs, stands proud of the
// feeds at full depth, where the cutter can reach it: a point of a wall
// counts when the cutter touching it there square on stays clear of the
// part, so that the inner corners it cannot reach into are left out.
double WallLeft(const std::vector<Segment>& feeds, const cltest::TabbedPart& part, double bottom, double radius,
                Point& where)
{
    std::vector<Segment> deepest;
    for (const Segment& s : feeds)
        if (s.a.z <= bottom + 1e-6 && s.b.z <= bottom + 1e-6)
            deepest.push_back(s);
    const auto nearTab = [&](const Point& p) {
        for (const cltest::PartTab& tab : part.tabs)
            if (DistanceXY(p, tab.inner, tab.outer) < part.tabWidth + 2 * radius)
                return true;
        return false;
    };
    const auto reachable = [&](const Point& centre) {
        for (const CPolyline& outline : part.outlines)
            for (int k = 0; k + 1 < outline.Size(); ++k)
                if (DistanceXY(centre, outline.points[k], outline.points[k + 1]) < radius - 1e-6)
                    return false;
        return true;
    };
    double worst = -std::numeric_limits<double>::infinity();
    for (const CPolyline& outline : part.outlines)
        for (int k = 0; k + 1 < outline.Size(); ++k) {
            const Point a = outline.points[k], b = outline.points[k + 1];
            // The part lies to the left of every outline, holes included.
            Point out(b.y - a.y, a.x - b.x, 0);
            out.Normalize();
            const int n = std::max(1, static_cast<int>(std::ceil(a.Distance(b) / 0.05)));
            for (int i = 0; i < n; ++i) {
                const Point p = a + (b - a) * (static_cast<double>(i) / n);
                if (nearTab(p) || !reachable(p + out * radius))
                    continue;
                double least = std::numeric_limits<double>::infinity();
                for (const Segment& s : deepest)
                    least = std::min(least, DistanceXY(p, s.a, s.b));
                if (least - radius > worst) {
                    worst = least - radius;
                    where = p;
                }
            }
        }
    return worst;
}

ProjectedPointChain ChainOf(const std::vector<Point>& points)
{
    ProjectedPointChain chain;
    for (const Point& p : points)
        chain.emplace_back(p);
    return chain;
}

}  // namespace

TEST(CutoutGenerate, OutlineIsCutTopDownInStepDowns)
{
    for (bool climb : {true, false}) {
        SCOPED_TRACE(climb ? "climb" : "conventional");
        CutoutRun run(cltest::CutoutBlock());
        run.op.SetClimb(climb);
        ASSERT_TRUE(run.Generate());
        EXPECT_FALSE(run.op.NeedsCalculation());
        EXPECT_DOUBLE_EQ(run.op.GetArcFitTolerance().GetMM(), 0.1);

        const auto passes = Passes(run.op.GetMoves());
        ASSERT_EQ(passes.size(), 3u);
        const double levels[] = {10.0 - 10.0 / 3, 10.0 - 20.0 / 3, 0.0};
        for (std::size_t i = 0; i < passes.size(); ++i) {
            for (const Point& p : passes[i]) {
                EXPECT_NEAR(p.z, levels[i], 1e-5);
                EXPECT_NEAR(ToRectangle(p, 0, 0, 40, 30), kRadius, 0.1) << p.x << " " << p.y;
            }
            // Not only the points: the cutter stays clear of the corners
            // between them too.
            for (std::size_t k = 0; k + 1 < passes[i].size(); ++k)
                for (double t = 0.1; t < 1.0; t += 0.1) {
                    const Point q = passes[i][k] + (passes[i][k + 1] - passes[i][k]) * t;
                    EXPECT_GT(ToRectangle(q, 0, 0, 40, 30), kRadius - 0.005) << q.x << " " << q.y;
                }
            // Climb milling keeps the part on the right: clockwise round it.
            EXPECT_EQ(SignedArea(passes[i]) < 0, climb);
        }
        // The chain opens at the top and steps down from there.
        const auto descents = ChainDescents(run.op.GetMoves());
        ASSERT_EQ(descents.size(), 1u);
        EXPECT_DOUBLE_EQ(descents[0].first, 10.0);
        EXPECT_NEAR(descents[0].second, levels[0], 1e-9);
    }
}

TEST(CutoutGenerate, ThroughHoleIsCutBeforeTheOutline)
{
    for (bool ramp : {false, true}) {
        SCOPED_TRACE(ramp ? "ramped" : "straight");
        CutoutRun run(cltest::CutoutThroughHole());
        run.op.SetRampEntry(ramp);
        ASSERT_TRUE(run.Generate());
        const auto chains = Chains(run.op.GetMoves());
        ASSERT_EQ(chains.size(), 2u);
        const BoundingBox hole = Bounds(chains[0]);
        EXPECT_NEAR(hole.min.x, 16.5, 0.1);
        EXPECT_NEAR(hole.max.y, 18.5, 0.1);
        for (const Point& p : chains[0])
            EXPECT_NEAR(ToRectangle(p, 15, 10, 25, 20), kRadius, 0.1);
        for (const Point& p : chains[1])
            EXPECT_NEAR(ToRectangle(p, 0, 0, 40, 30), kRadius, 0.1);
        // Every chain begins its descent at the top.
        for (const auto& [first, second] : ChainDescents(run.op.GetMoves())) {
            EXPECT_DOUBLE_EQ(first, 10.0);
            if (!ramp) {
                EXPECT_NEAR(second, 10.0 - 10.0 / 3, 1e-9);
            }
        }
        if (!ramp) {
            // Climb: the part to the right, so round the hole counter-clockwise.
            const auto passes = Passes(run.op.GetMoves());
            ASSERT_EQ(passes.size(), 6u);
            EXPECT_GT(SignedArea(passes[0]), 0);
            EXPECT_LT(SignedArea(passes[5]), 0);
        }
    }
}

TEST(CutoutGenerate, ContoursWithTheModelOnBothSidesAreNotCut)
{
    CutoutRun run(cltest::CutoutBlindPocket());
    ASSERT_TRUE(run.Generate());
    const auto passes = Passes(run.op.GetMoves());
    ASSERT_EQ(passes.size(), 3u);
    for (const auto& pass : passes)
        for (const Point& p : pass)
            EXPECT_NEAR(ToRectangle(p, 0, 0, 40, 30), kRadius, 0.1);
}

TEST(CutoutGenerate, RegionsDecideWhereBendsCount)
{
    {
        CutoutRun run(cltest::CutoutBlock());
        run.region = MachineRegion::Polylines();
        EXPECT_TRUE(run.Generate());
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_FALSE(run.op.NeedsCalculation());
    }
    {
        // The operation's own region, given in world coordinates, is met by
        // the points moved by the origin.
        CutoutRun run(cltest::CutoutThroughHole());
        run.op.SetRegion(cltest::SquareRegion(110, 105, 130, 125));
        ASSERT_TRUE(run.op.Generate(run.model, run.net, run.fixture.stock, run.region, Point(100, 100, 0),
                                    bv::progress::Create()));
        const auto chains = Chains(run.op.GetMoves());
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_NEAR(Bounds(chains[0]).max.x, 23.5, 0.1);
    }
}

TEST(CutoutGenerate, SeparatePartsAreJoinedOnlyByRetracts)
{
    std::vector<cltest::Tri> t;
    cltest::AddExtrusion(t, {cltest::Rectangle(0, 0, 10, 10)}, 10, 0);
    cltest::AddExtrusion(t, {cltest::Rectangle(30, 0, 40, 10)}, 10, 0);
    for (bool fullRetracts : {true, false}) {
        CutoutRun run(cltest::CutoutFixture("two blocks", t, 40, 10, 10));
        run.op.SetFullRetractsOnly(fullRetracts);
        ASSERT_TRUE(run.Generate());
        const auto chains = Chains(run.op.GetMoves());
        ASSERT_EQ(chains.size(), 2u);
        for (const auto& chain : chains) {
            const bool left = chain.front().x < 20;
            for (const Point& p : chain)
                EXPECT_EQ(p.x < 20, left);
        }
    }
}

TEST(CutoutGenerate, LShapedOutlineFollowsTheInsideCorner)
{
    CutoutRun run(cltest::CutoutLBlock());
    ASSERT_TRUE(run.Generate());
    const auto passes = Passes(run.op.GetMoves());
    ASSERT_EQ(passes.size(), 3u);
    bool nearInsideCorner = false;
    for (const Point& p : passes.back()) {
        const double d = std::min(ToRectangle(p, 0, 0, 40, 15), ToRectangle(p, 0, 0, 15, 40));
        EXPECT_NEAR(d, kRadius, 0.1);
        nearInsideCorner = nearInsideCorner || std::hypot(p.x - 16.5, p.y - 16.5) < 0.3;
    }
    EXPECT_TRUE(nearInsideCorner);
}

TEST(CutoutGenerate, ReusedNetStillFindsItsBends)
{
    CutoutRun run(cltest::CutoutThroughHole());
    ASSERT_TRUE(run.Generate());
    const auto first = cltest::MoveTexts(run.op.GetMoves());
    ASSERT_FALSE(first.empty());
    // Another bend search on the shared net, as pencil finishing makes.
    ProjectedPointChain bends;
    run.net->FindBends(bends, 15.0);
    bvOp2D second;
    second.SetTool(run.op.GetTool());
    second.SetTolerance(run.op.GetTolerance());
    second.SetStepdown(run.op.GetStepdown());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(second.Generate(run.model, run.net, run.fixture.stock, run.region, Point(0, 0, 0),
                                bv::progress::Create()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cltest::MoveTexts(second.GetMoves()), first);
}

TEST(CutoutGenerate, FailedRunsLeaveNoMovesAndNeedCalculation)
{
    {
        CutoutRun run(cltest::CutoutBlock());
        auto progress = bv::progress::Create();
        EXPECT_FALSE(RunCancelledOnceStarted(progress, [&] { return run.Generate(progress); }));
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_DOUBLE_EQ(run.op.GetArcFitTolerance().GetMM(), 0.1);
    }
    {
        // A cancel that came before the run is not forgotten by its reset.
        CutoutRun run(cltest::CutoutBlock());
        auto progress = bv::progress::Create();
        progress->Cancel();
        EXPECT_FALSE(run.Generate(progress));
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
    }
    {
        // A shared tool edited to no size after it was set: refused before
        // any cutter or net is made.
        auto tool = MakeTestTool(1, 3.0);
        CutoutRun run(cltest::CutoutBlock(), tool);
        ASSERT_TRUE(run.Generate());
        tool->SetDiameter(0.0);
        run.net = std::make_shared<bv::cl_net>(0.001);
        EXPECT_FALSE(run.Generate());
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_FALSE(run.net->IsBuilt());
    }
}

// Cancel pressed while the run follows its valleys (the second half of its
// bar): the run ends cancelled with no toolpath and still to calculate, and
// the next run on the same net gives the whole toolpath again.
TEST(CutoutGenerate, ACancelWhileFollowingTheValleysKeepsNothingAndSpoilsNoNet)
{
    cltest::ExpectCancelsWhileFollowingValleysSpoilNoNet<CutoutRun>(cltest::CutoutThroughHole());
}

TEST(CutoutGenerate, NetTooLargeForMemoryReachesTheSetupsCaller)
{
    // A computer too small for even the fibres' working room.
    const bv::ScopedComputerMemory small(16u << 20);
    const cltest::KitFixture fixture = cltest::CutoutSquare(1000.0, 10.0);
    auto ball = MakeTestTool(2, 0.2);
    ball->SetCornerRadius(0.1);
    auto op = std::make_shared<bvOp2D>();
    op->SetTool(ball);
    op->SetTolerance(Dimension::FromMM(0.001));
    CutoutRun run(fixture, ball);
    run.op.SetTolerance(Dimension::FromMM(0.001));
    EXPECT_THROW(run.Generate(), bv::Exception);
    EXPECT_TRUE(run.op.GetMoves().empty());
    EXPECT_TRUE(run.op.NeedsCalculation());

    auto setup = cltest::MakeKitSetup(fixture, {op});
    setup->SetMachineEntireStock(true);
    testing::internal::CaptureStdout();
    EXPECT_THROW(setup->Calculate(fixture.Geometry(), bv::progress::Create(), nullptr), bv::Exception);
    testing::internal::GetCapturedStdout();
}

TEST(CutoutContours, ClosingSimplifyingAndDropping)
{
    const auto model = cltest::MakeGrid(cltest::CutoutBlock().triangles, 8.0);
    const bv::cl_cutter cutter = MakeTestTool(1, 3.0)->MakeCutter(Dimension::kMM, 0.0);
    const double gap = 1.0;
    // The path of the cutter's centre round the block, counter-clockwise at
    // the floor, with its corners rounded as a flat cutter's are.
    std::vector<Point> ring;
    const Point corners[4] = {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 6; ++k) {
            const double a = (180.0 + c * 90.0 + k * 15.0) * M_PI / 180.0;
            ring.push_back(corners[c] + Point(kRadius * std::cos(a), kRadius * std::sin(a), 0));
        }
    ring.push_back(Point(-kRadius, 0.5, 0));  // half a millimetre short of the start
    struct Case {
        const char* name;
        std::vector<Point> points;
        bool kept, closed, onEdge, oriented;
    } cases[] = {
        {"ends near: closed up", ring, true, true, true, true},
        {"ends equal: not counted as closed", [&] {
             auto p = ring;
             p.push_back(p.front());
             return p;
         }(), true, false, true, true},
        {"five points with a gap stay open", {ring[0], ring[7], ring[14], ring[21], ring[28]}, true, false, true,
         false},
        // Its one segment is tested from its first point to its last.
        {"two points along the edge", {{5, -1.5, 0}, {35, -1.5, 0}}, true, false, true, false},
        {"shorter than the cutter radius", {{-1.5, 10, 0}, {-1.5, 10.5, 0}, {-1.5, 11, 0}}, false, false, false,
         false},
        {"inside the part", {{10, 10, 10}, {30, 10, 10}, {30, 20, 10}, {10, 20, 10}}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = cutout::ProcessContour(ChainOf(c.points), cutter, *model, 0.0, 0.05, kRadius, gap);
        ASSERT_EQ(result != nullptr, c.kept);
        if (!result)
            continue;
        EXPECT_EQ(result->closed, c.closed);
        EXPECT_EQ(result->onEdge, c.onEdge);
        if (c.oriented) {  // turned so that the part lies to the right
            EXPECT_LT(SignedArea(result->points.points), 0);
        }
    }
}

// Keeping the cutter clear probes the model again and again where it cannot
// clear it (minutes for a contour through the model): a cancel ends it at
// once and the contour never counts as done.
TEST(CutoutContours, KeepingTheCutterClearEndsOnACancel)
{
    const auto model = cltest::MakeGrid(cltest::CutoutBlock().triangles, 8.0);
    const bv::cl_cutter cutter = MakeTestTool(1, 3.0)->MakeCutter(Dimension::kMM, 0.0);
    struct Case {
        const char* name;
        std::vector<Point> points;
        bool cancelled;
    } cases[] = {
        {"along the edge, running", {{5, -1.5, 0}, {35, -1.5, 0}}, false},
        {"along the edge, cancelled", {{5, -1.5, 0}, {35, -1.5, 0}}, true},
        {"through the block, cancelled", {{-5, 15, 0}, {20, 15, 0}, {45, 15, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyline contour;
        for (const Point& p : c.points)
            contour.Add(p);
        const auto progress = bv::progress::Create();
        if (c.cancelled)
            progress->Cancel();
        EXPECT_EQ(KeepCutterClear(contour, cutter, *model, 0.0, 0.05, 0.5, *progress), !c.cancelled);
    }
}

// A long chain's side probes alone take seconds on a fine model, and they
// reach the model only through a target that looks at the cancel every few
// hundred drops: a cancel at any point of them ends the chain within that
// many drops, with no contour.
TEST(CutoutContours, ACancelEndsAChainsProbesWithinAFewHundredDrops)
{
    constexpr unsigned kEvery = 256;
    // Zig-zag points that simplifying keeps, two probes each.
    std::vector<Point> points;
    for (int i = 0; i <= 20000; ++i)
        points.emplace_back(0.1 * i, i % 2 == 0 ? 0.0 : 0.5, 0.0);
    const ProjectedPointChain chain = ChainOf(points);
    const bv::cl_cutter cutter = MakeTestTool(1, 3.0)->MakeCutter(Dimension::kMM, 0.0);
    const cltest::HeightTarget whole([](double, double y) { return y; });
    ASSERT_TRUE(cutout::ProcessContour(chain, cutter, whole, -1.0, 0.05, 1.5, 0.3));
    const int drops = whole.drops.load();
    ASSERT_GT(drops, 100 * static_cast<int>(kEvery));
    for (const double fraction : {0.0, 0.3, 0.9}) {
        SCOPED_TRACE(fraction);
        const std::shared_ptr<bv::progress> progress = bv::progress::Create();
        const int cancelAt = 1 + static_cast<int>(fraction * drops);
        std::atomic<int> calls{0};
        const cltest::HeightTarget counting([&](double, double y) {
            if (++calls == cancelAt)
                progress->Cancel();
            return y;
        });
        const cam::CancellingTarget polled(counting, *progress, kEvery);
        std::shared_ptr<cutout::processed_points> result;
        EXPECT_THROW(result = cutout::ProcessContour(chain, cutter, polled, -1.0, 0.05, 1.5, 0.3), bv::progress_exception);
        EXPECT_FALSE(result);
        EXPECT_LE(calls.load() - cancelAt, static_cast<int>(kEvery));
    }
}

// Where the model lies across a segment, no point within reach keeps the
// cutter clear; splitting such a segment again and again once ran to millions
// of points and minutes of probing. A corner the cutter can go round is still
// followed closely.
TEST(CutoutContours, KeepingTheCutterClearStopsWhereTheModelBlocksIt)
{
    const auto model = cltest::MakeGrid(cltest::CutoutBlock().triangles, 8.0);
    const bv::cl_cutter cutter = MakeTestTool(1, 3.0)->MakeCutter(Dimension::kMM, 0.0);
    const double tolerance = 0.05;
    struct Case {
        const char* name;
        std::vector<Point> points;
        bool blocked;  // the model lies across a segment
    } cases[] = {
        {"round a corner", {{0, -kRadius - 0.01, 0}, {-kRadius - 0.01, 0, 0}}, false},
        {"across a corner", {{10, -3, 0}, {-3, 10, 0}}, true},
        {"through the block", {{-5, 15, 0}, {20, 15, 0}, {45, 15, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyline contour;
        for (const Point& p : c.points)
            contour.Add(p);
        ASSERT_TRUE(KeepCutterClear(contour, cutter, *model, 0.0, tolerance, 0.5, *bv::progress::Create()));
        const std::vector<Point>& out = contour.points;
        // Each added point halves a segment at least a tolerance long: a few
        // dozen at most here.
        EXPECT_LE(out.size(), c.points.size() + 64);
        if (c.blocked)
            continue;
        EXPECT_GT(out.size(), c.points.size());
        for (std::size_t k = 0; k + 1 < out.size(); ++k)
            for (double t = 0.0; t <= 1.0; t += 0.1) {
                const Point q = out[k] + (out[k + 1] - out[k]) * t;
                EXPECT_GT(ToRectangle(q, 0, 0, 40, 30), kRadius - tolerance) << q.x << " " << q.y;
            }
    }
}

TEST(CutoutSafety, CalculatedAndWrittenSetupsLeaveThePartWhole)
{
    using Make = cltest::KitFixture (*)();
    const Make fixtures[] = {cltest::CutoutBlock, cltest::CutoutThroughHole, cltest::CutoutBlindPocket,
                             cltest::CutoutLBlock};
    struct Mode {
        bool ramp;
        bool climb;
    } modes[] = {{false, true}, {true, false}, {false, false}, {true, true}};
    for (const Make make : fixtures) {
        const cltest::KitFixture fixture = make();
        for (bool ball : {false, true}) {
            for (const Mode& mode : modes) {
                SCOPED_TRACE(fixture.name + (ball ? " ball" : " flat") + (mode.ramp ? " ramped" : " straight") +
                             (mode.climb ? " climb" : " conventional"));
                auto tool = MakeTestTool(1, 3.0);
                if (ball)
                    tool->SetCornerRadius(1.5);
                auto op = std::make_shared<bvOp2D>();
                op->SetTool(tool);
                op->SetTolerance(Dimension::FromMM(0.05));
                op->SetStepdown(Dimension::FromMM(4.0));
                op->SetRampEntry(mode.ramp);
                op->SetClimb(mode.climb);
                auto setup = cltest::MakeKitSetup(fixture, {op});
                setup->SetMachineEntireStock(true);
                testing::internal::CaptureStdout();
                const cltest::SafetyRun run = cltest::CheckSetup(fixture, setup);
                testing::internal::GetCapturedStdout();
                EXPECT_TRUE(cltest::IsSafe(run));
                EXPECT_FALSE(op->GetMoves().empty());
            }
        }
    }
}

// Tabs whose bars cross the slot square on are measured along the slot's
// middle, at its bottom and at the bars' widest.
TEST(CutoutTabs, CutterKeepsToThePartAndItsTabsWhichComeOutAsWideAsAsked)
{
    const struct {
        cltest::TabbedPart part;
        bool squareTabs;
    } parts[] = {{cltest::PlateOnTabs(), true}, {cltest::StarOnTabs(), false}};
    const struct {
        double diameter;
        bool ramp;
    } cutters[] = {{6.0, false}, {3.0, false}, {6.0, true}, {3.0, true}};
    for (const auto& [part, squareTabs] : parts)
        for (const auto& [diameter, ramp] : cutters) {
            SCOPED_TRACE(testing::Message() << part.fixture.name << ", " << diameter << " mm cutter"
                                            << (ramp ? ", ramped" : ""));
            const double radius = diameter / 2;
            auto op = std::make_shared<bvOp2D>();
            op->SetTool(MakeTestTool(1, diameter));
            op->SetTolerance(Dimension::FromMM(kTabTolerance));
            op->SetStepdown(Dimension::FromMM(4.0));
            op->SetRampEntry(ramp);
            auto setup = cltest::MakeKitSetup(part.fixture, {op});
            setup->SetMachineEntireStock(true);
            testing::internal::CaptureStdout();
            const cltest::SafetyRun run = cltest::CheckSetup(part.fixture, setup);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(run.calculated);
            EXPECT_TRUE(cltest::IsSafe(run));

            // The moves are in program-zero coordinates, the fixture in the model's.
            const CoordFrame frame = setup->GetProgramZero().GetFrame();
            ASSERT_LT(frame.InverseTransform(Point(0, 0, 0)).Distance(Point(0, 0, 0)), 1e-9);
            FeedRecorder feeds;
            cltest::WriteKitToolpaths(setup, &feeds);
            const double bottom = part.fixture.stock.min.z;
            for (const cltest::PartTab& tab : squareTabs ? part.tabs : std::vector<cltest::PartTab>{})
                for (double z : {bottom + 0.01, 0.0}) {
                    SCOPED_TRACE(testing::Message() << "tab at " << tab.inner.x << ", " << tab.inner.y << ", height "
                                                    << z);
                    EXPECT_NEAR(TabWidth(feeds.feeds, tab, part.tabWidth, z, radius), part.tabWidth, 0.05);
                }
            Point where;
            EXPECT_LE(WallLeft(feeds.feeds, part, bottom, radius, where), kTabTolerance + 0.002)
                << "at " << where.x << ", " << where.y;
        }
}
