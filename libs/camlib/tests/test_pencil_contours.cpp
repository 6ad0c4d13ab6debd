// How the pencil treats one traced valley: closing, dropping, the side
// probes, the outline verdict and the turn, and which bend points it keeps.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../src/CancelPoll.h"
#include "bv/progress.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/MachineRegion.h"
#include "camlib/PencilContours.h"
#include "camlib/cl_cutter.h"
#include "linker_test_support.h"

namespace {

// A surface given as a height over XY, absent where the function says so;
// every drop is recorded.
class SurfaceTarget : public cam::DropCutterTarget {
public:
    using Height = std::function<std::optional<double>(double x, double y)>;
    explicit SurfaceTarget(Height h) : height(std::move(h)) {}

    bool DropCutter(ProjectedPoint& p, const bv::cl_cutter&, int) const override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            drops.push_back(Point(p.p));
        }
        const std::optional<double> z = height(p.p.x, p.p.y);
        if (!z)
            return false;
        if (*z > p.p.z)
            p.p.z = static_cast<float>(*z);
        return true;
    }

    Height height;
    mutable std::mutex m;
    mutable std::vector<Point> drops;
};

std::optional<double> Flat(double, double) { return 0.0; }

ProjectedPointChain Chain(const std::vector<Point>& points)
{
    ProjectedPointChain chain;
    for (const Point& p : points)
        chain.emplace_back(p);
    return chain;
}

// Segments of length about 1.1 along +x that stay apart from one another
// after simplification: the points zig-zag.
std::vector<Point> ZigZag(int segments)
{
    std::vector<Point> points;
    for (int i = 0; i <= segments; ++i)
        points.emplace_back(i, i % 2 == 0 ? 0.0 : 0.5, 0.0);
    return points;
}

const bv::cl_cutter kPencilBall(1.0, 1.0, 1.0, 10.0, 1.0, 0.0);  // radius 1
const PencilContourLimits kLimits{-3.0, 0.01, 1.0, 0.5};

} // namespace

TEST(PencilContours, ClosingAndDropping)
{
    struct Case {
        const char* name;
        std::vector<Point> points;
        bool kept;
        bool closed;
        bool endsMeet;  // the result's last point is its first
    };
    const Case cases[] = {
        {"five points whose ends nearly meet stay open",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0.2, 0}}, true, false, false},
        {"six points whose ends nearly meet are closed",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0.3}, {0, 0.2, 0}}, true, true, true},
        {"ends already together are not closed again",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0.3}, {0, 0.000005, 0}}, true, false, false},
        {"ends further apart than the gap stay open",
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0.3}, {0, 0.6, 0}}, true, false, false},
        {"shorter than the cutter's largest radius is dropped", {{0, 0, 0}, {0.5, 0, 0}, {0.9, 0.1, 0}}, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceTarget target(Flat);
        const auto record = ProcessContour(Chain(c.points), kPencilBall, target, kLimits);
        ASSERT_EQ(record != nullptr, c.kept);
        if (!record)
            continue;
        EXPECT_EQ(record->closed, c.closed);
        EXPECT_EQ(record->points.First().IsIdentical(record->points.Last()), c.endsMeet);
    }
}

TEST(PencilContours, SideProbes)
{
    // Two segments and a vertical step between them: the step is neither
    // probed nor voted; each other segment is probed a quarter radius to each
    // side of its start, from the bottom of the box. Then the moves are
    // dropped on along their length, from the bottom or from the move's own
    // height: on the flat nothing rises above them.
    const std::vector<Point> points{{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {2, 2, 1}};
    SurfaceTarget target(Flat);
    const auto record = ProcessContour(Chain(points), kPencilBall, target, kLimits);
    ASSERT_TRUE(record);
    ASSERT_GT(target.drops.size(), 4u);
    EXPECT_EQ(record->points.Size(), 4);
    for (size_t k = 4; k < target.drops.size(); ++k) {
        const Point at(target.drops[k].x, target.drops[k].y, 0.0);
        bool onMove = false;
        double highest = kLimits.bottomZ;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            if (PointSegmentDistanceXY(points[i], points[i + 1], at) < 1e-9) {
                onMove = true;
                highest = std::max({highest, points[i].z, points[i + 1].z});
            }
        EXPECT_TRUE(onMove) << "drop " << k << " at " << at.x << ", " << at.y;
        EXPECT_GE(target.drops[k].z, kLimits.bottomZ) << k;
        EXPECT_LE(target.drops[k].z, highest) << k;
    }
    const Point expected[] = {{0, -0.25, -3}, {0, 0.25, -3}, {2.25, 0, -3}, {1.75, 0, -3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(target.drops[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(target.drops[i].y, expected[i].y, 1e-6) << i;
        EXPECT_NEAR(target.drops[i].z, expected[i].z, 1e-6) << i;
    }
    EXPECT_FALSE(record->outline);
}

TEST(PencilContours, MovesStayOnTheSurfaceWhereAValleyClimbsARim)
{
    // A valley running up over a rounded rim: its bend points lie on the
    // surface a net step apart, and the surface bulges above the chords
    // between them by more than the tolerance near the rim's foot.
    const auto rim = [](double x, double) -> std::optional<double> {
        const double d = std::min(x, 2.99);
        return std::sqrt(9.0 - d * d);
    };
    std::vector<Point> points;
    for (double x = 0.0; x < 3.0; x += 0.7)
        points.emplace_back(x, 0.0, *rim(x, 0.0));
    const SurfaceTarget target(rim);
    const auto record = ProcessContour(Chain(points), kPencilBall, target, kLimits);
    ASSERT_TRUE(record);
    const CPolyline& path = record->points;
    for (int i = 0; i + 1 < path.Size(); ++i) {
        const Point a = path.At(i), b = path.At(i + 1);
        for (int k = 0; k <= 50; ++k) {
            const Point p = a + (b - a) * (k / 50.0);
            ASSERT_GE(p.z, *rim(p.x, p.y) - kLimits.tolerance) << "move " << i << " at x " << p.x;
        }
    }
    // The lift only adds points: the bend points stay where they were.
    EXPECT_GT(path.Size(), static_cast<int>(points.size()));
    for (const Point& p : points) {
        bool kept = false;
        for (const Point& q : path.points)
            kept = kept || q.Distance(p) < 1e-6;
        EXPECT_TRUE(kept) << p.x;
    }
}

namespace {

// Whether p lies on or above a height field (a drop's single precision
// allowed for), or a point at p's height beside it lies on or over the
// surface, or beyond its edge, within `within` in XY. A move whose points all
// pass keeps within `within` of the surface, measured square to it.
bool NearOrAbove(const SurfaceTarget::Height& height, const Point& p, double within)
{
    const std::optional<double> z = height(p.x, p.y);
    if (!z || p.z >= *z - 1e-6)
        return true;
    for (int ring = 1; ring <= 8; ++ring) {
        const double r = within * ring / 8.0;
        for (int k = 0; k < 32; ++k) {
            const double t = 6.283185307179586 * k / 32.0;
            const std::optional<double> beside = height(p.x + r * std::cos(t), p.y + r * std::sin(t));
            if (!beside || *beside <= p.z)
                return true;
        }
    }
    return false;
}

// The distance from (x, y) to the polyline through the points, in XY.
double DistanceToPath(const std::vector<Point>& path, double x, double y)
{
    double best = 1e300;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        best = std::min(best, PointSegmentDistance(Point2d(path[i].x, path[i].y), Point2d(path[i + 1].x, path[i + 1].y),
                                                   Point2d(x, y)));
    return best;
}

} // namespace

TEST(PencilContours, LiftedMovesKeepOffSteepSurfaces)
{
    // Each case is one move between two traced points; the surface lies
    // above it somewhere between them.
    const double tolerance = 0.005;  // half the operation's, as the pencil passes it
    const std::vector<Point> bend{{0, 0, 0}, {0.5, 0.45, 0}, {1, 0, 0}};
    struct Case {
        const char* name;
        SurfaceTarget::Height height;
        Point a, b;
    };
    const Case cases[] = {
        // The move's middle meets the valley's wall: it moves out onto the
        // valley floor beside, and the first of the two new moves then runs
        // under the floor where it still rises: that one must climb.
        {"a valley bending away from a steep move",
         [&](double x, double y) -> std::optional<double> {
             const double floor = x < 0.25 ? -0.8 * x : x < 0.5 ? -0.2 - 5.2 * (x - 0.25) : -1.5 - (x - 0.5);
             return floor + 8.0 * DistanceToPath(bend, x, y);
         },
         {0, 0, 0},
         {1, 0, -2}},
        // A ramp that steps up onto a ledge just before the move ends: the
        // middle and the quarter points lie above the ramp.
        {"a ramp stepping onto a ledge near the end",
         [](double x, double) -> std::optional<double> {
             return x < 0.85 ? 0.5 * x : std::min(0.425 + 3.0 * (x - 0.85), 0.575);
         },
         {0, 0, 0},
         {1, 0, 0.575}},
        // From a plateau over its edge to the box's floor beyond: a move
        // shorter in XY than twice the tolerance still runs down through the
        // edge's whole height.
        {"a plateau's edge to the floor beyond",
         [](double x, double) -> std::optional<double> {
             if (x > 0.5)
                 return std::nullopt;
             return 0.0;
         },
         {0.4815, 0, 0},
         {0.5009, 0, kLimits.bottomZ}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceTarget target(c.height);
        CPolyline path;
        path.Add(c.a);
        path.Add(c.b);
        LiftOntoSurface(path, kPencilBall, target, kLimits.bottomZ, tolerance);
        ASSERT_TRUE(path.First().IsIdentical(c.a));
        ASSERT_TRUE(path.Last().IsIdentical(c.b));
        std::string inside;
        for (int i = 0; i + 1 < path.Size() && inside.empty(); ++i) {
            const Point a = path.At(i), b = path.At(i + 1);
            const int n = std::max(1, static_cast<int>(std::ceil(a.Distance(b) / 0.001)));
            for (int k = 0; k <= n && inside.empty(); ++k) {
                const Point p = a + (b - a) * (static_cast<double>(k) / n);
                if (!NearOrAbove(c.height, p, 2.0 * tolerance))
                    inside = fmt::format("move {} of {} at ({:.4f}, {:.4f}, {:.4f}), surface at {:.4f}", i,
                                         path.Size() - 1, p.x, p.y, p.z, c.height(p.x, p.y).value_or(-1e9));
            }
        }
        EXPECT_EQ(inside, "");
    }
}

TEST(PencilContours, OutlineVerdict)
{
    // Eight probed segments starting at x = 0..7; the model ends at `edge`,
    // so the segments starting beyond it fail.
    struct Case {
        double edge;
        bool outline;
    };
    const Case cases[] = {{0.5, true /* 7 of 8 fail: more than 0.75 */},
                          {1.5, false /* 6 of 8: exactly 0.75 */},
                          {100.0, false},
                          {-1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        const SurfaceTarget target([&](double x, double) -> std::optional<double> {
            if (x > c.edge)
                return std::nullopt;
            return 0.0;
        });
        const auto record = ProcessContour(Chain(ZigZag(8)), kPencilBall, target, kLimits);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->outline, c.outline);
    }
}

TEST(PencilContours, HigherSideEndsOnTheRight)
{
    struct Case {
        const char* name;
        SurfaceTarget::Height height;
        bool reversed;
    };
    const Case cases[] = {
        {"rising to the left of travel: turned", [](double, double y) -> std::optional<double> { return y; }, true},
        {"rising to the right of travel: kept", [](double, double y) -> std::optional<double> { return -y; }, false},
        {"level: kept as traced", Flat, false},
        // Half the segments see the rise on each side: equal votes.
        {"equal votes: kept as traced",
         [](double x, double y) -> std::optional<double> { return x < 3.5 ? y : -y; }, false},
        // A drop that finds nothing counts at the bottom of the box.
        {"no model on the left: kept", [](double, double y) -> std::optional<double> {
             if (y > 0.5)
                 return std::nullopt;
             return -1.0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceTarget target(c.height);
        const std::vector<Point> points = ZigZag(8);
        const auto record = ProcessContour(Chain(points), kPencilBall, target, kLimits);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->points.First().IsIdentical(c.reversed ? points.back() : points.front()));
    }
}

TEST(PencilContours, BendFilter)
{
    const MachineRegion::Polylines setup = cltest::SquareRegion(0, 0, 10, 10);
    const MachineRegion::Polylines own = cltest::SquareRegion(0, 0, 5, 10);
    const MachineRegion::Polylines none;
    struct Case {
        const char* name;
        Point p;
        const MachineRegion::Polylines* own;
        bool removed;
    };
    const Case cases[] = {
        {"inside, below the top", {2, 2, 1}, &none, false},
        {"exactly at the top stays", {2, 2, 4}, &none, false},
        {"above the top", {2, 2, 4.001}, &none, true},
        {"outside the setup's region", {12, 2, 1}, &none, true},
        // The own region is placed by the origin (1, 0, 0).
        {"inside the own region after the origin", {3.5, 2, 1}, &own, false},
        {"outside the own region after the origin", {4.5, 2, 1}, &own, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PencilBendFilter filter{&setup, c.own, Point(1, 0, 0), 4.0};
        EXPECT_EQ(filter(ProjectedPoint(c.p)), c.removed);
    }
}

// One long valley's probes and lifts may take minutes on a fine model, and the
// run reaches the model only through a target that looks at the cancel every
// few hundred drops: a cancel at any stage of the contour (its side probes,
// its lifts, its bounds) ends it within that many drops, with no record.
TEST(PencilContours, ACancelEndsAContourWithinAFewHundredDrops)
{
    constexpr unsigned kEvery = 256;
    const ProjectedPointChain chain = Chain(ZigZag(2000));
    SurfaceTarget whole(Flat);
    ASSERT_TRUE(ProcessContour(chain, kPencilBall, whole, kLimits));
    const std::size_t drops = whole.drops.size();
    ASSERT_GT(drops, 100 * kEvery);
    // The side probes are the first four thousand drops.
    for (const double fraction : {0.0, 0.01, 0.3, 0.9}) {
        SCOPED_TRACE(fraction);
        const std::shared_ptr<bv::progress> progress = bv::progress::Create();
        const std::size_t cancelAt = 1 + static_cast<std::size_t>(fraction * static_cast<double>(drops));
        std::atomic<std::size_t> calls{0};
        SurfaceTarget target([&](double, double) -> std::optional<double> {
            if (++calls == cancelAt)
                progress->Cancel();
            return 0.0;
        });
        const cam::CancellingTarget polled(target, *progress, kEvery);
        std::shared_ptr<processed_points> record;
        EXPECT_THROW(record = ProcessContour(chain, kPencilBall, polled, kLimits), bv::progress_exception);
        EXPECT_FALSE(record);
        EXPECT_LE(calls.load() - cancelAt, kEvery);
    }
}
