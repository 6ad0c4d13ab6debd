#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "bv/Exception.h"
#include "bv/areamodel.h"
#include "bv/MemoryNeed.h"
#include "bv/ThreadPool.h"
#include "bv/progress.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "NetFibres.h"
#include "cancel_once_started.h"
#include "failing_allocation.h"
#include "mesh_test_support.h"

using bv::cl_cutter;
using bv::cl_net;

namespace {

const cl_cutter kFlat(0.5, 0.5, 0, 4, 0.5, 0);
const cl_cutter kNetBall(1.5, 1.5, 1.5, 6, 1.5, 0);

std::vector<cltest::Tri> Plate(double z)
{
    return cltest::MakeHeightField(-5, -5, 5, 6, [z](double, double) { return z; });
}

bool BuildQuietly(cl_net& net, std::shared_ptr<bv::cl_geometry> g, const BoundingBox& box, double spacing,
                  double refine, const cl_cutter& cutter, double startZ, double flatDeviation)
{
    // A refusal must not leave the test's own output captured.
    struct Capture {
        Capture() { testing::internal::CaptureStdout(); }
        ~Capture() { testing::internal::GetCapturedStdout(); }
    } capture;
    return net.Build(g, box, spacing, refine, &cutter, startZ, flatDeviation, bv::progress::Create());
}

} // namespace

TEST(ClNet, GridLayoutOverAPlate)
{
    auto g = cltest::MakeGrid(Plate(5), 1);
    cl_net net(0.001);
    const BoundingBox box({0, 0, 0}, {10, 10, 5});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net.Build(g, box, 1.0, 0.2, &kFlat, -10, 0.0001, bv::progress::Create()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("clNet memory use: "), std::string::npos) << out;
    EXPECT_NE(out.find("MB\nCLNet::Build: "), std::string::npos) << out;
    EXPECT_NE(out.find(" seconds\n"), std::string::npos) << out;
    // Both lines whole: the memory as a number, the time with four decimals.
    const std::size_t at = out.find("clNet memory use: ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t end1 = out.find('\n', at), end2 = out.find('\n', end1 + 1);
    ASSERT_NE(end2, std::string::npos) << out;
    const std::string memory = out.substr(at + 18, end1 - at - 18 - 2);
    double mib = -1;
    EXPECT_EQ(std::from_chars(memory.data(), memory.data() + memory.size(), mib).ptr, memory.data() + memory.size())
        << out;
    EXPECT_GT(mib, 0.0);
    EXPECT_EQ(out.substr(end1 - 2, 2), "MB");
    const std::string timing = out.substr(end1 + 1, end2 - end1 - 1);
    ASSERT_EQ(timing.rfind("CLNet::Build: ", 0), 0u) << out;
    ASSERT_GT(timing.size(), 14u + 8u);
    const std::string seconds = timing.substr(14, timing.size() - 14 - 8);
    EXPECT_EQ(timing.substr(timing.size() - 8), " seconds");
    ASSERT_GE(seconds.size(), 6u) << timing;
    EXPECT_EQ(seconds[seconds.size() - 5], '.') << timing;
    EXPECT_EQ(seconds.find_first_not_of("0123456789."), std::string::npos) << timing;

    // Over the plate every sample of a fibre is alike: each keeps its two
    // ends, grid samples where the grid puts them.
    ASSERT_EQ(net.xFibres.size(), 12u);
    ASSERT_EQ(net.yFibres.size(), 11u);
    EXPECT_EQ(net.netBox.max.x, 11.0);
    EXPECT_EQ(net.netBox.max.y, 12.0);
    for (std::size_t i = 0; i < net.xFibres.size(); ++i) {
        ASSERT_EQ(net.xFibres[i].size(), 2u);
        for (std::size_t end = 0; end < 2; ++end) {
            const ProjectedPoint& p = net.xFibres[i][end];
            EXPECT_EQ(p.p.z, 5.0f);
            EXPECT_TRUE(p.IsGridSample());
            EXPECT_EQ(p.p.x, end == 0 ? 0.0f : 11.0f);
            EXPECT_EQ(p.p.y, static_cast<float>(i));
        }
    }
    for (std::size_t k = 0; k < net.yFibres.size(); ++k) {
        ASSERT_EQ(net.yFibres[k].size(), 2u);
        for (std::size_t end = 0; end < 2; ++end) {
            const ProjectedPoint& p = net.yFibres[k][end];
            EXPECT_EQ(p.p.x, static_cast<float>(k));
            EXPECT_EQ(p.p.y, end == 0 ? 0.0f : 11.0f);
            EXPECT_EQ(p.p.z, 5.0f);
            EXPECT_TRUE(p.IsGridSample());
        }
    }
    EXPECT_EQ(net.GetMemoryUse(), 352u + 16u * (12 * 2 + 11 * 2));
    EXPECT_TRUE(net.IsBuilt());
}

TEST(ClNet, SecondBuildReusesOnlyWhatMatches)
{
    auto g = cltest::MakeGrid(Plate(5), 1);
    const BoundingBox box({0, 0, 0}, {10, 10, 5});
    struct Case {
        const char* name;
        double spacing, refine, startZ, flatDeviation;
        bool reused;
    } cases[] = {
        {"identical", 1.0, 0.2, -10, 0.0001, true},
        {"larger flat deviation", 1.0, 0.2, -10, 0.001, true},
        {"other refinement length", 1.0, 0.05, -10, 0.0001, true},
        {"smaller flat deviation", 1.0, 0.2, -10, 0.00001, false},
        {"other start height", 1.0, 0.2, -9, 0.0001, false},
        {"other spacing", 0.5, 0.2, -10, 0.0001, false},
    };
    for (const Case& c : cases) {
        cl_net net(0.001);
        BuildQuietly(net, g, box, 1.0, 0.2, kFlat, -10, 0.0001);
        net.xFibres[0][0].p.z = 99.0f; // a mark that only a rebuild removes
        auto prog = bv::progress::Create();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(net.Build(g, box, c.spacing, c.refine, &kFlat, c.startZ, c.flatDeviation, prog)) << c.name;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(net.xFibres[0][0].p.z == 99.0f, c.reused) << c.name;
        EXPECT_TRUE(prog->IsDone()) << c.name;
    }
    cl_net net(0.001);
    BuildQuietly(net, g, box, 1.0, 0.2, kFlat, -10, 0.0001);
    net.xFibres[0][0].p.z = 99.0f;
    BuildQuietly(net, g, box, 1.0, 0.2, kNetBall, -10, 0.0001);
    EXPECT_NE(net.xFibres[0][0].p.z, 99.0f) << "another cutter";
}

TEST(ClNet, ABuildCancelledPartWayIsNeverReused)
{
    auto g = cltest::MakeGrid(Plate(5), 1);
    const BoundingBox box({0, 0, 0}, {10, 10, 5});
    cl_net net(0.001);
    // Cancelled as soon as the first row is done, long before the last.
    auto prog = bv::progress::Create();
    bool built = true;
    {
        CancelWhen cancel(prog, [&](bv::progress_event, bv::progress*) { return prog->GetDone() > 0; });
        testing::internal::CaptureStdout();
        built = net.Build(g, box, 0.02, 0.004, &kFlat, -10, 0.0001, prog);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(cancel.Fired());
    }
    ASSERT_FALSE(built);
    ASSERT_TRUE(std::any_of(net.xFibres.begin(), net.xFibres.end(), [](const auto& row) { return row.empty(); }));

    // The same arguments again: the partial net is built anew, not reused.
    EXPECT_TRUE(BuildQuietly(net, g, box, 0.02, 0.004, kFlat, -10, 0.0001));
    for (const auto* fibres : {&net.xFibres, &net.yFibres})
        for (const auto& fibre : *fibres) {
            ASSERT_GE(fibre.size(), 2u);
            ASSERT_TRUE(fibre.front().IsGridSample() && fibre.back().IsGridSample());
        }
}

// Cancel pressed at several points of a build, in the rows and in the
// columns: the workers stop within one fibre each (no queued block starts
// its fibre), the build says it was cancelled, and its partial net is never
// taken for a built one.
TEST(ClNet, ACancelAnywhereInABuildStopsEachWorkerWithinOneFibre)
{
    auto g = cltest::MakeGrid(Plate(5), 1);
    // Long rows and few of them: hundreds of fibres are still to come when
    // the cancel is pressed in the rows.
    const BoundingBox box({0, 0, 0}, {10, 2, 5});
    const double spacing = 0.005;
    // Steps made after the cancel: each worker may end the step it is in.
    const int workers = bv::ThreadPool().GetThreadCount();
    for (const double fraction : {0.02, 0.15, 0.5, 0.9}) {
        SCOPED_TRACE(fraction);
        cl_net net(0.001);
        auto prog = bv::progress::Create();
        std::atomic<int> doneAtCancel{-1};
        bool built = true;
        {
            CancelWhen cancel(
                prog,
                [&](bv::progress_event, bv::progress*) {
                    return prog->GetSteps() > 1 && prog->GetDone() >= fraction * prog->GetSteps();
                },
                [&] { doneAtCancel = prog->GetDone(); });
            testing::internal::CaptureStdout();
            built = net.Build(g, box, spacing, 0.002, &kFlat, -10, 0.0001, prog);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(cancel.Fired());
        }
        EXPECT_FALSE(built);
        EXPECT_LE(prog->GetDone() - doneAtCancel.load(), 2 * workers)
            << "of " << prog->GetSteps() << " steps, " << doneAtCancel.load() << " done at the cancel";

        // Nothing of the cancelled build counts: the same build runs again.
        const std::uint64_t builds = net.GetBuildCount();
        EXPECT_TRUE(BuildQuietly(net, g, box, spacing, 0.002, kFlat, -10, 0.0001));
        EXPECT_EQ(net.GetBuildCount(), builds + 1);
    }
}

TEST(ClNet, CrossingUIsTheSmallestOfTheSlopeAndBothEnds)
{
    // c is the horizontal part, along the fibre, of the unit step between
    // the two points: 1 / sqrt(5) for a rise of 2 over 1.
    const double c = 1 / std::sqrt(5.0);
    struct Case {
        const char* name;
        bool xFibre;
        double uPrev, uCur;
        double expected;
        int kind;
    } cases[] = {
        {"slope smallest on an X fibre", true, 0.9, 0.95, c, 1},
        {"previous point smallest", true, 0.3, 0.95, 0.3, 1},
        {"current point smallest on a Y fibre", false, 0.9, 0.2, 0.2, 3},
        {"slope smallest on a Y fibre", false, 0.9, 0.95, c, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ProjectedPoint a(Point(0, 0, 0));
        ProjectedPoint b(k.xFibre ? Point(1, 0, 2) : Point(0, 1, 2));
        a.SetU(k.uPrev);
        b.SetU(k.uCur);
        cl_net net(0.001);
        (k.xFibre ? net.xFibres : net.yFibres) = {{a, b}};
        ProjectedPointChain out;
        ASSERT_TRUE(net.FindLevelCrossings(out, 1.0));
        ASSERT_EQ(out.size(), 1u);
        const ProjectedPoint& p = out.front();
        EXPECT_NEAR(p.GetU(), k.expected, 1e-5);
        EXPECT_EQ(p.GetKind(), k.kind);
        EXPECT_FLOAT_EQ(p.p.z, 1.0f);
        EXPECT_FLOAT_EQ(k.xFibre ? p.p.x : p.p.y, 0.5f);
        EXPECT_TRUE(p.IsMarked());
        EXPECT_EQ(p.GetContact(), 0);
        EXPECT_FALSE(p.IsGridSample());
    }
}

TEST(ClNet, CrossingsOverAHemisphereLieOnTheOffsetCircle)
{
    const double Rs = 10, r = 1.5;
    const int sectors = 64;
    auto g = cltest::MakeGrid(cltest::MakeClosedHemisphere(Rs, 32, sectors), 3);
    cl_net net(0.001);
    ASSERT_TRUE(BuildQuietly(net, g, BoundingBox({-13, -13, 0}, {13, 13, 10}), 0.5, 0.02, kNetBall, -5, 0.0001));
    // Facets lie inside the sphere by at most the sagitta of one sector.
    const double chordError = Rs * (1 - std::cos(M_PI / sectors)) * 2;
    for (double z : {2.0, 5.0, 8.0}) {
        ProjectedPointChain crossings;
        ASSERT_TRUE(net.FindLevelCrossings(crossings, z));
        ASSERT_GT(crossings.size(), 40u);
        const double expected = std::sqrt((Rs + r) * (Rs + r) - (z + r) * (z + r));
        for (const ProjectedPoint& p : crossings) {
            const double rho = std::hypot(p.p.x, p.p.y);
            EXPECT_NEAR(rho, expected, 0.02 + chordError) << "level " << z;
            EXPECT_NEAR(p.p.z, z, 1e-5);
            const int kind = p.GetKind();
            // Rising through the level in the fibre's direction means the near side.
            if (kind == 1) {
                EXPECT_LT(p.p.x, 0);
            } else if (kind == 2) {
                EXPECT_GT(p.p.x, 0);
            } else if (kind == 3) {
                EXPECT_LT(p.p.y, 0);
            } else if (kind == 4) {
                EXPECT_GT(p.p.y, 0);
            }
            EXPECT_GE(kind, 1);
            EXPECT_LE(kind, 4);
            EXPECT_FALSE(p.IsUUnset());
            EXPECT_LE(p.GetU(), 1.0);
        }
    }
}

TEST(ClNet, ALevelTouchedFromBelowGivesTwoCrossingsThere)
{
    cl_net net(0.001);
    net.xFibres = {{ProjectedPoint(Point(0, 0, 0)), ProjectedPoint(Point(1, 0, 3)), ProjectedPoint(Point(2, 0, 0))}};
    ProjectedPointChain out;
    net.FindLevelCrossings(out, 3.0);
    ASSERT_EQ(out.size(), 2u);
    for (const ProjectedPoint& p : out) {
        EXPECT_EQ(p.p.x, 1.0f);
        EXPECT_EQ(p.p.z, 3.0f);
    }
    EXPECT_EQ(out.front().GetKind(), 1);
    EXPECT_EQ(out.back().GetKind(), 2);
    net.FindLevelCrossings(out, 5.0);
    EXPECT_TRUE(out.empty());
}

TEST(ClNet, BendsAreValleysReportedOnce)
{
    // A valley along y at x = 5.3 and a ridge along x at y = 3.7.
    const auto tris = cltest::MakeHeightField(-2, -2, 0.25, 56, [](double x, double y) {
        return std::fabs(x - 5.3) - std::fabs(y - 3.7);
    });
    auto g = cltest::MakeGrid(tris, 1);
    cl_net net(0.001);
    ASSERT_TRUE(BuildQuietly(net, g, BoundingBox({0, 0, 0}, {10, 8, 5}), 0.5, 0.05, kNetBall, -20, 0.0001));
    ProjectedPointChain bends;
    ASSERT_TRUE(net.FindBends(bends, 15.0));
    ASSERT_FALSE(bends.empty());
    int alongX = 0;
    for (const ProjectedPoint& p : bends) {
        EXPECT_NEAR(p.p.x, 5.3, 0.2) << "only the valley, never the ridge";
        if (p.GetKind() <= 2)
            ++alongX;
    }
    EXPECT_GE(alongX, static_cast<int>(net.xFibres.size()) - 4);

    ProjectedPointChain again;
    net.FindBends(again, 15.0);
    EXPECT_TRUE(again.empty());
    net.ClearBends();
    net.FindBends(again, 15.0);
    EXPECT_EQ(again.size(), bends.size());
}

namespace {

// A net of many fibres, each a row of V valleys: a bend at every other point.
void FillWithValleys(cl_net& net, int fibres, int points)
{
    for (int f = 0; f < fibres; ++f) {
        std::vector<ProjectedPoint> x, y;
        for (int k = 0; k < points; ++k) {
            const double z = (k % 2) * 0.1;
            x.emplace_back(Point(k * 0.1, f * 0.1, z));
            y.emplace_back(Point(f * 0.1, k * 0.1, z));
            // Dropped points: they touched the model.
            x.back().SetMarked(false);
            y.back().SetMarked(false);
        }
        net.xFibres.push_back(std::move(x));
        net.yFibres.push_back(std::move(y));
    }
}

} // namespace

// The bend search reads every point of the net, the whole of a fine net's
// millions: Cancel pressed at a fraction of it ends the search within a
// fibre with the cancel's exception, and a later search, once the marks the
// cut-short one left are cleared, finds every bend again. A level's
// crossings, read as often as there are levels, look before each fibre too.
TEST(ClNet, ACancelEndsTheBendSearchWithinAFibre)
{
    cl_net net(0.001);
    FillWithValleys(net, 500, 600);
    ProjectedPointChain whole;
    ASSERT_TRUE(net.FindBends(whole, 15.0));
    ASSERT_EQ(whole.size(), 2u * 500u * 299u);

    for (const double fraction : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(fraction);
        net.ClearBends();
        // The run's cancel reaches the search's own progress as a child's.
        const auto run = bv::progress::Create();
        const auto search = run->AddChild();
        std::atomic<int> doneAtCancel{-1};
        ProjectedPointChain bends;
        bool threw = false;
        {
            CancelWhen cancel(
                run,
                [&](bv::progress_event, bv::progress*) {
                    return search->GetSteps() > 1 && search->GetDone() >= fraction * search->GetSteps();
                },
                [&] { doneAtCancel = search->GetDone(); });
            try {
                net.FindBends(bends, 15.0, search.get());
            } catch (const bv::progress_exception&) {
                threw = true;
            }
            ASSERT_TRUE(cancel.Fired());
        }
        EXPECT_TRUE(threw);
        EXPECT_LT(doneAtCancel.load(), search->GetSteps());
        EXPECT_LE(search->GetDone() - doneAtCancel.load(), 2) << "of " << search->GetSteps() << " fibres";
        EXPECT_LT(bends.size(), whole.size());

        net.ClearBends();
        ProjectedPointChain again;
        ASSERT_TRUE(net.FindBends(again, 15.0, bv::progress::Create().get()));
        EXPECT_EQ(again.size(), whole.size());
    }

    // Cancelled before they start: not one fibre is read.
    const auto cancelled = bv::progress::Create();
    const auto child = cancelled->AddChild();
    cancelled->Cancel();
    net.ClearBends();
    ProjectedPointChain none;
    EXPECT_THROW(net.FindBends(none, 15.0, child.get()), bv::progress_exception);
    EXPECT_TRUE(none.empty());
    ProjectedPointChain crossings;
    ASSERT_TRUE(net.FindLevelCrossings(crossings, 0.05));
    EXPECT_EQ(crossings.size(), 2u * 500u * 599u);
    EXPECT_THROW(net.FindLevelCrossings(crossings, 0.05, child.get()), bv::progress_exception);
    EXPECT_TRUE(crossings.empty());
}

TEST(ClNet, FillAreaModelTakesTheSpansAtOrAboveTheLevel)
{
    auto g = cltest::MakeGrid(cltest::MakeBoxOnFloor(3, 2, 7, 6, 0, 5), 1);
    cl_net net(0.001);
    ASSERT_TRUE(BuildQuietly(net, g, BoundingBox({0, 0, 0}, {10, 8, 5}), 0.5, 0.01, kFlat, -20, 0.0001));
    area_model area;
    ASSERT_TRUE(net.FillAreaModel(area, 2.0));
    ASSERT_EQ(area.RowCount(), static_cast<int>(net.xFibres.size()));
    ASSERT_EQ(area.ColumnCount(), static_cast<int>(net.yFibres.size()));
    for (int i = 0; i < area.RowCount(); ++i) {
        const double y = i * 0.5;
        const auto& spans = area.rows[static_cast<std::size_t>(i)];
        if (y < 1.4 || y > 6.6) {
            EXPECT_TRUE(spans.empty()) << "row at y " << y;
        } else if (y > 1.6 && y < 6.4) {
            ASSERT_EQ(spans.size(), 1u) << "row at y " << y;
            EXPECT_NEAR(spans[0].s, 2.5, 0.02);
            EXPECT_NEAR(spans[0].e, 7.5, 0.02);
        }
    }
    // Every fibre lies at or above a level below the floor: one span to the
    // net's edge, which the model clamps to its own last column.
    area_model all;
    net.FillAreaModel(all, -1.0);
    for (const auto& spans : all.rows) {
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].s, net.netBox.min.x);
        EXPECT_EQ(spans[0].e, all.xMax);
    }
}

// A level's spans are placed by drops on every fibre: once cancelled, no
// fibre queued for the workers adds its spans, and the filling says so.
TEST(ClNet, FillAreaModelLeavesTheFibresOutOnceCancelled)
{
    auto g = cltest::MakeGrid(cltest::MakeBoxOnFloor(3, 2, 7, 6, 0, 5), 1);
    cl_net net(0.001);
    ASSERT_TRUE(BuildQuietly(net, g, BoundingBox({0, 0, 0}, {10, 8, 5}), 0.5, 0.01, kFlat, -20, 0.0001));
    const auto spanCount = [](const area_model& area) {
        std::size_t n = 0;
        for (const auto* lines : {&area.rows, &area.columns})
            for (const auto& spans : *lines)
                n += spans.size();
        return n;
    };
    auto going = bv::progress::Create();
    area_model whole;
    ASSERT_TRUE(net.FillAreaModel(whole, 2.0, going.get()));
    EXPECT_GT(spanCount(whole), 10u);

    auto cancelled = bv::progress::Create();
    cancelled->Cancel();
    area_model area;
    EXPECT_FALSE(net.FillAreaModel(area, 2.0, cancelled.get()));
    EXPECT_EQ(spanCount(area), 0u);
}

TEST(ClNet, SpanOpenedAtAPointAboveEndsAtTheCrossing)
{
    cl_net net(0.001);
    net.netBox = BoundingBox({0, 0, 0}, {4, 1, 1});
    net.gridSpacing = 1.0;
    net.xFibres = {{ProjectedPoint(Point(0, 0, 4)), ProjectedPoint(Point(1, 0, 0)), ProjectedPoint(Point(2, 0, 0)),
                    ProjectedPoint(Point(3, 0, 4)), ProjectedPoint(Point(4, 0, 4))}};
    net.yFibres = {{}, {}, {}, {}, {}};
    area_model area;
    net.FillAreaModel(area, 2.0);
    ASSERT_EQ(area.rows[0].size(), 2u);
    EXPECT_DOUBLE_EQ(area.rows[0][0].s, 0.0);
    EXPECT_DOUBLE_EQ(area.rows[0][0].e, 0.5);
    EXPECT_DOUBLE_EQ(area.rows[0][1].s, 2.5);
    EXPECT_DOUBLE_EQ(area.rows[0][1].e, 4.0);
}

TEST(ClNet, ZRange)
{
    auto g = cltest::MakeGrid(cltest::MakeBoxOnFloor(3, 2, 7, 6, 0, 5), 1);
    cl_net net(0.001);
    ASSERT_TRUE(BuildQuietly(net, g, BoundingBox({0, 0, 0}, {10, 8, 5}), 0.5, 0.05, kFlat, -20, 0.0001));
    double lo = -99, hi = -99;
    EXPECT_FALSE(net.GetZRange(lo, hi, false, BoundingBox({30, 30, 0}, {40, 40, 1})));
    EXPECT_EQ(lo, -99);
    ASSERT_TRUE(net.GetZRange(lo, hi, false, BoundingBox({0, 0, 0}, {10, 8, 0})));
    EXPECT_FLOAT_EQ(lo, 0.0);
    EXPECT_FLOAT_EQ(hi, 5.0);
    // Nothing here is flagged, so every dropped point is unmarked.
    ASSERT_TRUE(net.GetZRange(lo, hi, true, BoundingBox({4, 3, 0}, {6, 5, 0})));
    EXPECT_FLOAT_EQ(lo, 5.0);
}

namespace {

// A profile with a floor, a ramp with a point the refinement put on it, a
// plateau, a valley and a second plateau, as grid samples half a unit apart
// along a fibre through the origin.
std::vector<ProjectedPoint> ProfileFibre(bool alongX)
{
    const auto height = [](double t) {
        if (t <= 4)
            return 0.0;
        if (t <= 6)
            return 1.5 * (t - 4);
        if (t <= 10)
            return 3.0;
        if (t <= 14)
            return 1.0 + std::fabs(t - 12);
        return 3.0;
    };
    std::vector<ProjectedPoint> fibre;
    for (int k = 0; k <= 40; ++k) {
        const double t = 0.5 * k;
        ProjectedPoint p(alongX ? Point(t, 0, height(t)) : Point(0, t, height(t)));
        p.SetGridSample(true);
        fibre.push_back(p);
        if (k == 10) {
            ProjectedPoint refined(alongX ? Point(5.25, 0, 1.875) : Point(0, 5.25, 1.875));
            fibre.push_back(refined);
        }
    }
    return fibre;
}

struct NetAnswers {
    std::vector<std::tuple<float, float, float, int>> crossings, bends;
    // Each row's and column's spans as (start, end).
    std::vector<std::vector<std::pair<double, double>>> rows, columns;
    bool ranged = false;
    double lo = 0, hi = 0;
};

NetAnswers Ask(cl_net& net, double z, const BoundingBox& box)
{
    NetAnswers a;
    const auto flatten = [](const ProjectedPointChain& chain) {
        std::vector<std::tuple<float, float, float, int>> v;
        for (const ProjectedPoint& p : chain)
            v.emplace_back(p.p.x, p.p.y, p.p.z, p.GetKind());
        return v;
    };
    ProjectedPointChain chain;
    net.FindLevelCrossings(chain, z);
    a.crossings = flatten(chain);
    net.ClearBends();
    net.FindBends(chain, 15.0);
    a.bends = flatten(chain);
    area_model area;
    net.FillAreaModel(area, z);
    const auto ends = [](const std::vector<std::vector<span>>& lines) {
        std::vector<std::vector<std::pair<double, double>>> v;
        for (const auto& line : lines) {
            v.emplace_back();
            for (const span& sp : line)
                v.back().emplace_back(sp.s, sp.e);
        }
        return v;
    };
    a.rows = ends(area.rows);
    a.columns = ends(area.columns);
    a.ranged = net.GetZRange(a.lo, a.hi, false, box);
    return a;
}

} // namespace

// Leaving out the inside of runs of like samples changes no answer the net
// gives: crossings, bends, spans and heights over any box.
TEST(ClNet, FibresKeptWithoutTheInsidesOfTheirRunsAnswerAlike)
{
    cl_net full(0.001), compact(0.001);
    for (cl_net* net : {&full, &compact}) {
        net->netBox = BoundingBox({0, 0, 0}, {20, 20, 3});
        net->gridSpacing = 0.5;
        net->origin = Point(0, 0, 0);
        net->xFibres = {ProfileFibre(true)};
        net->yFibres = {ProfileFibre(false)};
    }
    for (auto* fibres : {&compact.xFibres, &compact.yFibres}) {
        bv::CompactFibre((*fibres)[0]);
        ASSERT_LT((*fibres)[0].size(), full.xFibres[0].size() / 2);
    }
    const struct {
        const char* name;
        BoundingBox box;
    } boxes[] = {
        {"everything", BoundingBox({-1, -1, 0}, {21, 21, 0})},
        {"inside the floor", BoundingBox({1.2, -1, 0}, {2.7, 1, 0})},
        {"across the plateau's samples", BoundingBox({-1, 7.4, 0}, {1, 7.6, 0})},
        {"between two samples of the plateau", BoundingBox({7.1, -1, 0}, {7.4, 1, 0})},
        {"off the fibres", BoundingBox({5, 5, 0}, {6, 6, 0})},
        {"at the far end", BoundingBox({19.6, -1, 0}, {30, 1, 0})},
    };
    for (const double z : {-1.0, 0.0, 0.5, 2.0, 3.0, 3.5}) {
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(z));
            const NetAnswers expected = Ask(full, z, b.box), got = Ask(compact, z, b.box);
            EXPECT_EQ(got.crossings, expected.crossings);
            EXPECT_EQ(got.bends, expected.bends);
            EXPECT_EQ(got.rows, expected.rows);
            EXPECT_EQ(got.columns, expected.columns);
            EXPECT_EQ(got.ranged, expected.ranged);
            EXPECT_EQ(got.lo, expected.lo);
            EXPECT_EQ(got.hi, expected.hi);
        }
    }
}

TEST(ClNet, ValuesThatWouldExplodeTheNetAreRefusedBeforeAllocating)
{
    auto g = cltest::MakeGrid(Plate(0), 1);
    const BoundingBox small({0, 0, 0}, {10, 10, 1});
    const cl_cutter none(0, 0, 0, 0, 0, 0);
    struct Case {
        const char* name;
        BoundingBox box;
        double spacing, refine;
        const cl_cutter* cutter;
        const char* text;
    } cases[] = {
        {"cutter of zero size", small, 1.0, 0.1, &none, "cutter has no size"},
        {"zero spacing", small, 0.0, 0.1, &kFlat, "spacing"},
        {"negative spacing", small, -1.0, 0.1, &kFlat, "spacing"},
        {"not a number", small, std::nan(""), 0.1, &kFlat, "spacing"},
        {"zero refinement length", small, 1.0, 0.0, &kFlat, "refinement length"},
    };
    for (const Case& c : cases) {
        cl_net net(0.001);
        try {
            net.Build(g, c.box, c.spacing, c.refine, c.cutter, -1, 0.0001, bv::progress::Create());
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const bv::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_TRUE(net.xFibres.empty()) << c.name;
        EXPECT_FALSE(net.IsBuilt()) << c.name;
    }
}

namespace {

// A square pyramid on its base from -half to half, apex at the given height:
// its faces rise by apex / half, steeper than the refinement takes as steep
// when that is above 11.
std::vector<cltest::Tri> Pyramid(double half, double apex)
{
    const Point top(0, 0, apex), a(-half, -half, 0), b(half, -half, 0), c(half, half, 0), d(-half, half, 0);
    return {{a, b, top}, {b, c, top}, {c, d, top}, {d, a, top}, {a, c, b}, {a, d, c}};
}

// The net's memory tests: a ball at the finest tolerance over a box of 24 mm.
constexpr double kFinest = 0.001;
const cl_cutter kFinestBall(1.5875, 1.5875, 1.5875, 30, 1.5875, 0);
const BoundingBox kPartBox({-12, -12, -1}, {12, 12, 11});

double FinestSpacing() { return std::max(kFinestBall.RadiusAtHeight(kFinest) / std::sqrt(2.0), 2 * kFinest); }

std::shared_ptr<bv::cl_geometry> FinestGeometry(const std::vector<cltest::Tri>& part)
{
    return cltest::MakeGrid(part, 2 * kFinestBall.GetMaxRadius());
}

bool BuildFinest(cl_net& net, std::shared_ptr<bv::cl_geometry> g)
{
    return BuildQuietly(net, std::move(g), kPartBox, FinestSpacing(), kFinest / 4, kFinestBall, kPartBox.min.z,
                        kFinest);
}

} // namespace

// A build weighs what its fibres will hold by what those it made took: on
// parts with curved, upright and steep faces at the finest tolerance, what
// the build holds at its peak stays within its own count.
TEST(ClNet, WhatABuildHoldsStaysWithinItsOwnCount)
{
    const struct {
        const char* name;
        std::vector<cltest::Tri> triangles;
    } parts[] = {
        {"hemisphere", cltest::MakeClosedHemisphere(10, 24, 48)},
        {"block", cltest::MakeBoxOnFloor(-6, -4, 6, 4, 0, 5)},
        {"pyramid of slope 12", Pyramid(12, 144)},
        {"pyramid of slope 12 on a quarter of the ground", Pyramid(6, 72)},
    };
    for (const auto& part : parts) {
        const auto g = FinestGeometry(part.triangles);
        cl_net net(kFinest);
        long long held = 0;
        {
            CountingAllBytes counting;
            ASSERT_TRUE(BuildFinest(net, g)) << part.name;
            held = counting.PeakBytes();
        }
        EXPECT_LE(static_cast<double>(held), net.GetMemoryEstimate()) << part.name;
        EXPECT_LE(net.GetMemoryEstimate(), 4.0 * static_cast<double>(held)) << part.name;
    }
}

// A computer that cannot hold the net is told so early, with the net left
// unbuilt: by the first fibre whose steep ground may grow past what is left,
// or once the fibres made show that the rest will not fit.
TEST(ClNet, ANetTheComputerCannotHoldIsRefusedWithTheNetUnbuilt)
{
    const auto hemisphere = FinestGeometry(cltest::MakeClosedHemisphere(10, 24, 48));
    // A roof of slope 12 along x: every row is steep from the first one made.
    const auto roof = FinestGeometry(
        cltest::MakeHeightField(-13, -13, 1, 27, [](double x, double) { return 12 * std::fabs(x); }));
    double need = 0.0;
    {
        cl_net net(kFinest);
        ASSERT_TRUE(BuildFinest(net, hemisphere));
        need = net.GetMemoryEstimate();
    }
    const struct {
        const char* name;
        std::shared_ptr<bv::cl_geometry> model;
        std::uint64_t computer;
        const char* text;
    } cases[] = {
        {"steep ground on a small computer", roof, 2u << 20, "more to refine a fibre of"},
        {"a net twice the computer", hemisphere, static_cast<std::uint64_t>(need / 2), "more for "},
    };
    for (const auto& c : cases) {
        const bv::ScopedComputerMemory computer(c.computer);
        cl_net net(kFinest);
        auto prog = bv::progress::Create();
        try {
            BuildQuietly(net, c.model, kPartBox, FinestSpacing(), kFinest / 4, kFinestBall, kPartBox.min.z, kFinest);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const bv::Exception& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("The cutter-location net needs about ", 0), 0u) << c.name << ": " << what;
            EXPECT_NE(what.find(c.text), std::string::npos) << c.name << ": " << what;

        }
        EXPECT_TRUE(net.xFibres.empty()) << c.name;
        EXPECT_TRUE(net.yFibres.empty()) << c.name;
        EXPECT_FALSE(net.IsBuilt()) << c.name;
    }
}

// Ground that keeps every sample along one edge of the stock, flat beyond it:
// what the first fibres made hold is weighed as a part of the whole net, not
// as the whole, and a computer with room for the net admits it.
TEST(ClNet, ANetDenseAlongOneEdgeIsWeighedByTheWholePart)
{
    const auto edge = FinestGeometry(cltest::MakeHeightField(-13, -13, 0.25, 105, [](double x, double y) {
        return y < -10 ? 2 + std::sin(3 * x) * std::cos(2 * y) : 0.0;
    }));
    double need = 0.0;
    {
        cl_net net(kFinest);
        ASSERT_TRUE(BuildFinest(net, edge));
        need = net.GetMemoryEstimate();
    }
    const bv::ScopedComputerMemory computer(static_cast<std::uint64_t>(3 * need));
    cl_net net(kFinest);
    try {
        EXPECT_TRUE(BuildFinest(net, edge));
    } catch (const bv::Exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Flat boxes at the figures the waterline, pencil and composite finishes ask
// for at the finest tolerance with a 3 mm flat end mill: along the far half of
// a router sheet, and as long as the largest stock the machine settings take.
// Their walls are steep between two samples of every column, and there a
// float step of x is longer than the refinement length. A desktop admits
// them, and what the build holds is a small part of the grid, mostly the
// workers' fibres in the making: over the top and the floor only the ends of
// each run of like samples are kept.
TEST(ClNet, FlatBoxesAsLongAsASheetOrTheLargestStockAtTheFinestToleranceAreAdmitted)
{
    const cl_cutter flat3(1.5, 1.5, 0, 31, 1.5, 0);
    const double spacing = std::max(flat3.RadiusAtHeight(kFinest) / std::sqrt(2.0), 2 * kFinest);
    const struct {
        const char* name;
        double x0, x1, width;
    } boxes[] = {
        {"the far half of a sheet", 1440, 2440, 20},
        {"the largest stock", 0, 10000, 2},
    };
    const bv::ScopedComputerMemory desktop(16ull << 30);
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        auto g = cltest::MakeGrid(cltest::MakeBoxOnFloor(b.x0, 0, b.x1, b.width, 0, 10), 2 * flat3.GetMaxRadius());
        const BoundingBox box({b.x0 - 8, -8, 0}, {b.x1 + 8, b.width + 8, 10});
        cl_net net(kFinest);
        long long held = 0;
        {
            CountingAllBytes counting;
            ASSERT_TRUE(BuildQuietly(net, g, box, spacing, kFinest / 5, flat3, box.min.z, kFinest / 5));
            held = counting.PeakBytes();
        }
        EXPECT_LE(static_cast<double>(held), net.GetMemoryEstimate());
        EXPECT_LT(static_cast<double>(held), cl_net::EstimateBytes(box, spacing) / 10);
    }
}
