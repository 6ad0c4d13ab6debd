#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "../src/ChainRefinement.h"
#include "bv/Exception.h"
#include "bv/progress.h"
#include "camlib/PathProjection.h"
#include "camlib/PathRefinement.h"
#include "camlib/PointHeap.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"
#include "camlib/cl_geometry.h"
#include "mesh_test_support.h"
#include "projection_test_support.h"

namespace {

const bv::cl_cutter kRefineBall(1, 1, 1, 4, 1, 0);

// Dropped points along y = 0 at the given x values.
ProjectedPointList MakeList(PointHeap& heap, const cam::DropCutterTarget& target, const std::vector<double>& xs)
{
    ProjectedPointList list;
    for (double x : xs) {
        ProjectedPoint* p = heap.MakeCopy(ProjectedPoint(Point(x, 0, -100)));
        target.DropCutter(*p, kRefineBall, 0);
        list.push_back(p);
    }
    return list;
}

std::vector<double> RefinedXs(const ProjectedPointList& list)
{
    std::vector<double> xs;
    for (ProjectedPoint* p : list)
        xs.push_back(p->p.x);
    return xs;
}

// The index of the first point along a pass on +x whose x does not grow past
// the one before it, or 0 when x grows all the way: two points in one place
// make a move of no length.
std::size_t FirstStall(const std::vector<double>& xs)
{
    for (std::size_t k = 1; k < xs.size(); ++k)
        if (!(xs[k] > xs[k - 1]))
            return k;
    return 0;
}

std::vector<double> Range(double from, double step, int n)
{
    std::vector<double> xs;
    for (int k = 0; k < n; ++k)
        xs.push_back(from + k * step);
    return xs;
}

// How deep the straight moves between the list's points pass below the face
// z = face(x): straight down, or square to each move.
double DeepestBelow(const ProjectedPointList& list, const std::function<double(double, double)>& face,
                    bool squareToMove)
{
    std::vector<Point> path;
    for (const ProjectedPoint* p : list)
        path.emplace_back(p->p);
    double deepest = 0.0;
    for (std::size_t k = 1; k < path.size(); ++k) {
        const Point move = path[k] - path[k - 1];
        const double run = std::hypot(move.x, move.y);
        const double square = squareToMove && run > 0.0 ? run / std::hypot(run, move.z) : 1.0;
        for (double t = 0.0; t <= 1.0; t += 0.001) {
            const Point q = path[k - 1] + move * t;
            deepest = std::max(deepest, (face(q.x, 0.0) - q.z) * square);
        }
    }
    return deepest;
}

} // namespace

TEST(RefinePointList, ShortListIsLeftAloneAndComplete)
{
    cltest::HeightTarget target([](double x, double) { return std::fabs(x - 1.3) * 3; });
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list = MakeList(heap, target, {0, 10, 20});
    auto prog = bv::progress::Create();
    EXPECT_TRUE(RefinePointList(&target, heap, list, 0.5, kRefineBall, -100, prog));
    EXPECT_EQ(RefinedXs(list), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(prog->GetFraction(), 1.0);
}

TEST(RefinePointList, LevelListGainsPointsOnlyAtItsEnds)
{
    cltest::HeightTarget target([](double, double) { return 0.0; });
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list = MakeList(heap, target, Range(0, 10, 10));
    RefinePointList(&target, heap, list, 1.0, kRefineBall, -100, bv::progress::Create());
    EXPECT_EQ(RefinedXs(list), (std::vector<double>{0, 1.25, 2.5, 5, 10, 20, 30, 40, 50, 60, 70, 80, 85, 87.5, 88.75, 90}));
}

TEST(RefinePointList, CornerOfShortSegmentsIsNeverRefined)
{
    cltest::HeightTarget target([](double x, double) { return std::fabs(x - 2.1) * 2; });
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list = MakeList(heap, target, Range(0, 0.5, 9));
    RefinePointList(&target, heap, list, 1.0, kRefineBall, -100, nullptr);
    EXPECT_EQ(list.size(), 9);
}

TEST(RefinePointList, BentCornersAreResolvedToTheLength)
{
    // A V profile whose bottom falls between samples.
    cltest::HeightTarget target([](double x, double) { return std::fabs(x - 5.3); });
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list = MakeList(heap, target, Range(0, 1, 11));
    RefinePointList(&target, heap, list, 0.05, kRefineBall, -100, bv::progress::Create());
    double nearest = 1e9;
    for (ProjectedPoint* p : list)
        nearest = std::min(nearest, std::fabs(p->p.x - 5.3));
    EXPECT_LE(nearest, 0.05);
    // The straight flanks away from the bottom gain nothing.
    for (ProjectedPoint* p : list) {
        if (p->p.x > 1.0 && p->p.x < 4.0) {
            EXPECT_EQ(p->p.x, std::round(p->p.x));
        }
    }
}

// A steep face whose chords between samples lie in line, with a shoulder
// hidden between two of them: over the face the sampling step is a long chord
// in space, and the shoulder stands well above it.
TEST(RefinePointList, ShoulderBetweenInLineSteepChordsIsResolved)
{
    const auto face = [](double x, double) {
        if (x <= 1.0)
            return 6.0 * x;
        if (x <= 1.3)
            return 6.0 + 12.0 * (x - 1.0);
        if (x <= 2.0)
            return 9.6 + (12.0 - 9.6) / 0.7 * (x - 1.3);
        return 12.0 + 6.0 * (x - 2.0);
    };
    cltest::HeightTarget target(face);
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list = MakeList(heap, target, Range(0, 1, 4));
    // The cusp width of five times the length is the sampling step of 1.
    RefinePointList(&target, heap, list, 0.025, kRefineBall, -100, nullptr);
    // The shoulder stood 1.8 above the chord.
    EXPECT_LT(DeepestBelow(list, face, false), 0.1);
}

// Samples, and the midpoints between them, all on one straight slope, with
// the surface standing well above the chord between two of them: no corner
// bends, so only a look along the chord itself finds it.
TEST(RefinePointList, SurfaceAboveAChordBetweenInLineSamplesIsResolved)
{
    const bv::cl_cutter flat(1, 1, 0, 4, 1, 0);
    struct Case {
        const char* name;
        const bv::cl_cutter& cutter;
        std::function<double(double, double)> face;
    } cases[] = {
        // Under a flat tip a ramp meets a plateau, which ends in a step back
        // onto the slope.
        {"ramp onto a plateau", flat,
         [](double x, double) {
             if (x <= 1.0 || x >= 2.0)
                 return x;
             return x <= 1.8 ? std::min(1.5, 1.0 + 3.0 * (x - 1.0)) : 1.5 + 2.5 * (x - 1.8);
         }},
        // A face that turns twice, crossing the chord at the midpoint.
        {"face turning about the midpoint", kRefineBall,
         [](double x, double) {
             constexpr double kTwoPi = 6.283185307179586;
             return x <= 1.0 || x >= 2.0 ? x : x + 0.4 * std::sin(kTwoPi * (x - 1.0));
         }},
    };
    for (const Case& c : cases) {
        cltest::HeightTarget target(c.face);
        PointHeap heap = PointHeap::Create();
        ProjectedPointList list = MakeList(heap, target, Range(0, 1, 6));
        // A refinement length of 0.025 is a tolerance of 0.125 over a step of 1.
        RefinePointList(&target, heap, list, 0.025, c.cutter, -100, bv::progress::Create());
        EXPECT_LE(DeepestBelow(list, c.face, true), 0.125) << c.name;
    }
}

// A bump on a slope, standing twice the tolerance above the chord between
// two samples in line, but clear of the chord's midpoint and quarter points
// and of the midpoints either side of its ends: every point looked at lies
// on the chord, and only a bound on what lies between them finds the bump.
// Its sides are no steeper than the slope, as a cutter's own reach never is.
TEST(RefinePointList, BumpBetweenThePointsLookedAtIsBoundedForEveryCutter)
{
    const auto face = [](double x, double) { return x + std::max(0.0, 0.1 - std::fabs(x - 1.12)); };
    const struct {
        const char* name;
        bv::cl_cutter cutter;
    } cutters[] = {{"ball", kRefineBall}, {"flat", bv::cl_cutter(1, 1, 0, 4, 1, 0)},
                   {"bull-nose", bv::cl_cutter(1, 1, 0.25, 4, 1, 0)}};
    for (const auto& c : cutters) {
        cltest::HeightTarget target(face);
        PointHeap heap = PointHeap::Create();
        ProjectedPointList list = MakeList(heap, target, Range(0, 1, 5));
        // A refinement length of 0.01 is a tolerance of 0.05.
        RefinePointList(&target, heap, list, 0.01, c.cutter, -100, bv::progress::Create());
        EXPECT_LE(DeepestBelow(list, face, false), 0.05) << c.name;
    }
}

// A flat bottom lying on a level top until its rim reaches the top's edge,
// then riding down the faceted rim of a cavity: steep at first, flatter just
// beyond and steepening again further down. The corners met while halving
// towards the top see the chords beyond them nearly in line, and the middle
// of the chord that ends past the kink lies near it: the kink, 0.023 past the
// last point on the top, stood 0.039 above a chord 0.086 long (tolerance
// 0.01). Either way along the pass.
TEST(RefinePointList, KinkWhereAFlatBottomLeavesATopIsResolved)
{
    const bv::cl_cutter flat(1.5, 1.5, 0, 6, 1.5, 0);
    static constexpr double kKink = 0.0231, kSteep = 0.025, kTolerance = 0.01;
    const auto rim = [](double u) {
        if (u <= kKink)
            return -1.0;
        const double v = u - kKink, w = std::max(0.0, v - kSteep);
        return -1.0 - 3.47 * std::min(v, kSteep) - 1.54 * w - 1.5 * w * w;
    };
    for (const bool rising : {false, true}) {
        SCOPED_TRACE(rising ? "climbing onto the top" : "leaving the top");
        const auto face = [&](double x, double) { return rim(rising ? -x : x); };
        cltest::HeightTarget target(face);
        PointHeap heap = PointHeap::Create();
        std::vector<double> xs = Range(-1.38, 0.345, 8);
        if (rising) {
            for (double& x : xs)
                x = -x;
            std::reverse(xs.begin(), xs.end());
        }
        ProjectedPointList list = MakeList(heap, target, xs);
        RefinePointList(&target, heap, list, kTolerance / 5.0, flat, -100, bv::progress::Create());
        // Straight down: on the top that is how deep the bottom reaches in.
        EXPECT_LE(DeepestBelow(list, face, false), kTolerance);
    }
}

// Far from the origin the finest tolerance's refinement length lies below
// the spacing of the floats the points are held in: the chord over a cliff
// comes down to one float step, with nothing between its ends to split it
// at. It is kept as it is, the list in order, no point made twice.
TEST(RefinePointList, CliffFarFromTheOriginEndsAtTheFloatsSpacing)
{
    struct Case {
        const char* name;
        double cliff;
        bool down;  // the top before the cliff
        bool flat;
    };
    const Case cases[] = {
        {"a sheet's end, stepping down, ball", 2441.5, true, false},
        {"a sheet's end, stepping down, flat end", 2441.5, true, true},
        // Halving the corner at this cliff lands on the point before it.
        {"just past a sheet's end, stepping down, flat end", 2441.500091, true, true},
        {"the largest stock's end, stepping up, flat end", 10001.5, false, true},
        {"the largest stock's end, stepping down, ball", 10001.5, true, false},
        {"below the origin, stepping up, ball", -9001.25, false, false},
    };
    const bv::cl_cutter flat(1.5, 1.5, 0, 6, 1.5, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cltest::HeightTarget target([&](double x, double) { return (x < c.cliff) == c.down ? 0.0 : -10.0; });
        PointHeap heap = PointHeap::Create();
        ProjectedPointList list = MakeList(heap, target, Range(c.cliff - 1.0, 0.05, 41));
        RefinePointList(&target, heap, list, 0.001 / GetSampleDivisor(), c.flat ? flat : kRefineBall, -100,
                        bv::progress::Create());
        const std::vector<double> xs = RefinedXs(list);
        EXPECT_EQ(FirstStall(xs), 0u);
        // The cliff is met within a float step or two.
        std::vector<const ProjectedPoint*> points;
        for (const ProjectedPoint* p : list)
            points.push_back(p);
        double gap = 1.0;
        for (std::size_t k = 1; k < points.size(); ++k)
            if (points[k - 1]->p.z != points[k]->p.z)
                gap = std::min(gap, static_cast<double>(points[k]->p.x) - points[k - 1]->p.x);
        EXPECT_LE(gap, 2.0 * std::nextafter(static_cast<float>(std::fabs(c.cliff)), 1e9f) -
                           2.0 * static_cast<float>(std::fabs(c.cliff)));
    }
}

TEST(RefinePointList, ParallelRefinementKeepsAnOrderedListAndIsRepeatable)
{
    cltest::HeightTarget target([](double x, double) { return std::floor(std::sin(x * 0.7) * 3) * 0.4; });
    auto run = [&] {
        PointHeap heap = PointHeap::Create();
        ProjectedPointList list = MakeList(heap, target, Range(0, 0.3, 5000));
        RefinePointList(&target, heap, list, 0.01, kRefineBall, -100, bv::progress::Create());
        std::vector<double> xs = RefinedXs(list);
        int backward = 0;
        for (auto it = list.end(); it != list.begin(); --it)
            ++backward;
        EXPECT_EQ(backward, list.size());
        EXPECT_EQ(static_cast<int>(xs.size()), list.size());
        return xs;
    };
    const std::vector<double> first = run();
    EXPECT_GT(first.size(), 5000u);
    for (std::size_t k = 1; k < first.size(); ++k)
        ASSERT_LT(first[k - 1], first[k]);
    EXPECT_EQ(run(), first);
}

TEST(RefinePointList, NonPositiveLengthIsRefused)
{
    cltest::HeightTarget target([](double, double) { return 0.0; });
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list = MakeList(heap, target, Range(0, 1, 10));
    EXPECT_THROW(RefinePointList(&target, heap, list, 0.0, kRefineBall, -100, nullptr), bv::Exception);
}

namespace {

std::vector<ProjectedPoint> Fibre(const cam::DropCutterTarget& target, int n)
{
    std::vector<ProjectedPoint> f;
    for (int k = 0; k < n; ++k) {
        ProjectedPoint p(Point(k, 0, -100));
        target.DropCutter(p, kRefineBall, 0);
        f.push_back(p);
    }
    return f;
}

} // namespace

TEST(RefineFibre, FlatFaceStaysAsSampled)
{
    cltest::HeightTarget target([](double, double) { return 5.0; });
    std::vector<ProjectedPoint> f = Fibre(target, 11);
    RefineFibre(&target, f, 0.01, kRefineBall, -100, 0.0001, 0.001, bv::progress::Create());
    EXPECT_EQ(f.size(), 11u);
}

TEST(RefineFibre, VerticalStepIsHalvedDownToTheLength)
{
    cltest::HeightTarget target([](double x, double) { return x > 5.3 ? 4.0 : 0.0; });
    struct Case {
        double tol;
        double chord;
        double longest; // at the step
    } cases[] = {{0.01, 1e-9, 0.01}, {1e-12, 1e-9, 1.0 / (1 << 14)}, {1e-12, 0.001, 1.0 / (1 << 9)}};
    for (const Case& c : cases) {
        std::vector<ProjectedPoint> f = Fibre(target, 11);
        RefineFibre(&target, f, c.tol, kRefineBall, -100, 0.0001, c.chord, bv::progress::Create());
        double stepGap = 0, shortest = 1e9;
        for (std::size_t k = 1; k < f.size(); ++k) {
            const double d = f[k].p.x - f[k - 1].p.x;
            ASSERT_GT(d, 0.0);
            shortest = std::min(shortest, d);
            if (f[k].p.z != f[k - 1].p.z)
                stepGap = d;
        }
        EXPECT_LE(stepGap, c.longest) << c.tol;
        // Never more than 14 halvings below a sample, and a last midpoint.
        EXPECT_GE(shortest, 1.0 / (1 << 15)) << c.tol;
    }
}

// A face steeper than the slope limit everywhere is halved to the end in every
// interval: the worst the net must budget for, which RefineFibreMaxPieces
// gives exactly. The grown fibre keeps no spare room.
TEST(RefineFibre, SteepFaceMakesTheMostPiecesOfEveryInterval)
{
    cltest::HeightTarget target([](double x, double) { return 20.0 * x; });
    ASSERT_GT(20.0, GetRefineMaxSlope());
    struct Case {
        double tol;
        double pieces; // of each interval, 1 long
    } cases[] = {{2.0, 1}, {1.0, 1}, {0.6, 2}, {0.5, 2}, {0.3, 4}, {0.01, 128}, {1e-12, 1 << 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(RefineFibreMaxPieces(1.0, c.tol, 0.0), c.pieces) << c.tol;
        std::vector<ProjectedPoint> f = Fibre(target, 11);
        RefineFibre(&target, f, c.tol, kRefineBall, -100, 0.0001, 1e-9, bv::progress::Create());
        EXPECT_EQ(static_cast<double>(f.size() - 1), 10 * c.pieces) << c.tol;
        EXPECT_EQ(f.capacity(), f.size()) << c.tol;
    }
    // A piece a rounding longer than the length is halved once more.
    EXPECT_EQ(RefineFibreMaxPieces(1.0, 0.5, 1e-9), 4);
}

// The same face at the net's finest figures (samples 0.0774 apart, a length of
// 0.0002) near the origin and at a sheet's and the largest stock's far end,
// where a float step of x is longer than the length and the rounding slack
// would let the halving bound run to the deepest level: the bound still holds
// every interval's pieces, and is not many times the most the face makes.
TEST(RefineFibre, SteepFaceFarFromTheOriginStaysNearItsBound)
{
    const double spacing = 0.0774, tol = 0.0002;
    for (double x0 : {0.0, 2400.0, 9960.0}) {
        cltest::HeightTarget target([x0](double x, double) { return 20.0 * (x - x0); });
        std::vector<ProjectedPoint> f;
        for (int k = 0; k < 9; ++k) {
            ProjectedPoint p(Point(x0 + k * spacing, 0, -100));
            target.DropCutter(p, kRefineBall, 0);
            f.push_back(p);
        }
        const std::vector<ProjectedPoint> samples = f;
        // The slack the net allows for the rounding of its midpoints.
        const double slack = 4.0 * std::numeric_limits<float>::epsilon() * std::max(std::fabs(x0) + 1.0, 1.0);
        ASSERT_TRUE(RefineFibre(&target, f, tol, kRefineBall, -100, 0.0001, 1e-9, bv::progress::Create()));
        std::vector<double> xs;
        for (const ProjectedPoint& p : f)
            xs.push_back(p.p.x);
        EXPECT_EQ(FirstStall(xs), 0u) << "x0 " << x0;
        double most = 0.0, bound = 0.0;
        std::size_t at = 0;
        for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
            const double run = static_cast<double>(samples[k + 1].p.x) - samples[k].p.x;
            std::size_t next = at;
            while (next < f.size() && f[next].p.x < samples[k + 1].p.x)
                ++next;
            const double pieces = static_cast<double>(next - at);
            at = next;
            const double allowed = RefineFibreMaxPieces(run, tol, slack, FibreFloatStep(samples[k], samples[k + 1]));
            EXPECT_LE(pieces, allowed) << "x0 " << x0 << " interval " << k;
            most = std::max(most, pieces);
            bound = std::max(bound, allowed);
        }
        EXPECT_LE(bound, 8.0 * most) << "x0 " << x0 << ": the most an interval made is " << most;
    }
}

// A wall whose foot and top lie either side of the chord between two samples,
// its middle on the chord: the midpoint alone cannot tell it from a plane, so
// a level crossing placed on the chord would land far out on the floor.
TEST(RefineFibre, WallWhoseMiddleLiesOnTheChordIsResolved)
{
    const auto wall = [](double x, double) {
        if (x < 0.4293)
            return 0.0;
        if (x < 0.5693)
            return (x - 0.4293) * 100.0;
        return 14.0 + (x - 0.5693) * 0.36;
    };
    cltest::HeightTarget target(wall);
    const double chord = 0.01;
    std::vector<ProjectedPoint> f = Fibre(target, 2);
    RefineFibre(&target, f, 0.002, kRefineBall, -100, 0.0001, chord, bv::progress::Create());
    for (double level : {0.5, 2.0, 7.0, 10.0, 13.9}) {
        for (std::size_t k = 1; k < f.size(); ++k) {
            const Point a(f[k - 1].p), b(f[k].p);
            if ((a.z < level) == (b.z < level))
                continue;
            const double x = a.x + (b.x - a.x) * (level - a.z) / (b.z - a.z);
            EXPECT_NEAR(x, 0.4293 + level / 100.0, chord) << "level " << level;
        }
    }
}

// Whatever the refinement drops only to look at, every point it keeps is a
// full drop at its place: height, contact and steepness alike, on a dome, a
// block's vertical walls and the floor between them.
TEST(RefineFibre, EveryKeptPointIsAFullDrop)
{
    std::vector<cltest::Tri> tris = cltest::MakeBoxOnFloor(-9, -3, -4, 3, 0, 5);
    for (const cltest::Tri& t : cltest::MakeClosedHemisphere(4, 12, 24)) {
        const Point shift(4, 0, 0);
        tris.push_back({t.a + shift, t.b + shift, t.c + shift});
    }
    const auto model = cltest::MakeGrid(tris, 2.0);
    std::size_t sampled = 0, kept = 0;
    for (double y : {-3.1, -1.37, 0.0, 2.2}) {
        std::vector<ProjectedPoint> f;
        for (int k = 0; k <= 90; ++k) {
            ProjectedPoint p(Point(-11 + 0.25 * k, y, -100));
            model->DropCutter(p, kRefineBall, 0);
            f.push_back(p);
        }
        sampled += f.size();
        RefineFibre(model.get(), f, 0.002, kRefineBall, -100, 0.002, 0.01, bv::progress::Create());
        kept += f.size();
        for (const ProjectedPoint& p : f) {
            ProjectedPoint full(Point(p.p.x, p.p.y, -100));
            model->DropCutter(full, kRefineBall, 0);
            ASSERT_EQ(p.p.z, full.p.z) << "at " << p.p.x << ", " << y;
            ASSERT_EQ(p.GetPackedWord(), full.GetPackedWord()) << "at " << p.p.x << ", " << y;
        }
    }
    EXPECT_GT(kept, sampled + 100);
}

// A fibre across a whole level is seconds of probing: a cancel made while it
// is refined ends the probing at the next sample and leaves the fibre as it
// was, not half refined.
TEST(RefineFibre, CancelEndsTheProbingAndKeepsTheFibre)
{
    const auto progress = bv::progress::Create();
    std::atomic<int> calls{0};
    cltest::HeightTarget target([&](double x, double) {
        if (++calls == 50)
            progress->Cancel();
        return std::floor(std::sin(x * 0.7) * 3) * 0.4;
    });
    std::vector<ProjectedPoint> f = Fibre(target, 2000);
    const std::vector<ProjectedPoint> before = f;
    calls = 0;
    target.drops = 0;
    EXPECT_FALSE(RefineFibre(&target, f, 0.001, kRefineBall, -100, 0.0001, 0.001, progress));
    // A sample's halving is at most 14 levels deep: well under this.
    EXPECT_LT(target.drops.load(), 50 + 200);
    ASSERT_EQ(f.size(), before.size());
    for (std::size_t k = 0; k < f.size(); ++k)
        EXPECT_EQ(f[k].p.x, before[k].p.x);
}

namespace {


using refine_detail::ChainRefinement;
using refine_detail::ListRefinement;

// A zig-zag over a hemisphere beside a box, sampled every step and dropped.
std::vector<ProjectedPoint> DroppedZigZag(const bv::cl_geometry& model, const bv::cl_cutter& cutter, double step,
                                          int rows)
{
    std::vector<ProjectedPoint> samples;
    for (int row = 0; row < rows; ++row) {
        const double y = -6.0 + row * 0.9;
        for (double t = 0.0; t <= 22.0; t += step) {
            ProjectedPoint p(Point(row % 2 == 0 ? -8.0 + t : 14.0 - t, y, -20.0));
            model.DropCutter(p, cutter, 0);
            samples.push_back(p);
        }
    }
    return samples;
}

std::shared_ptr<bv::cl_geometry> DomeAndBox()
{
    std::vector<cltest::Tri> tris = cltest::MakeClosedHemisphere(5.0, 12, 24);
    for (const cltest::Tri& t : cltest::MakeBoxOnFloor(6, -4, 9, 3, 0, 2.5))
        tris.push_back(t);
    return cltest::MakeGrid(tris, 2.0);
}

// The chain fed in bands of `band` samples, each band's steps run as a raster
// run runs them; every point handed on, in order.
std::vector<ProjectedPoint> Banded(const ListRefinement& refinement, const std::vector<ProjectedPoint>& samples,
                                   std::size_t band)
{
    PointHeap heap = PointHeap::Create();
    ChainRefinement chain(refinement, static_cast<long long>(samples.size()));
    std::vector<ProjectedPoint> out;
    for (std::size_t from = 0; from < samples.size(); from += band) {
        PointHeap next = PointHeap::Create();
        chain.MoveTo(next);
        heap = std::move(next);
        for (std::size_t k = from; k < std::min(samples.size(), from + band); ++k)
            chain.Append(heap.MakeCopy(samples[k]), heap);
        const auto progress = bv::progress::Create();
        for (int r = chain.CornerRangesReady() - 1; r >= 0; --r)  // any order: the ranges are independent
            chain.RefineCornerRange(r, heap, progress);
        chain.TakeCornerRanges();
        chain.RefineAnchorCorners(heap);
        for (int r = chain.ChordRangesReady() - 1; r >= 0; --r)
            chain.CheckChordRange(r, heap, progress);
        chain.TakeChordRanges();
        chain.TakeFinished([&out](ProjectedPoint& p) { out.push_back(p); });
    }
    EXPECT_TRUE(chain.Through());
    return out;
}

} // namespace

// Refined a band at a time, a chain gets exactly the points RefinePointList
// gives it whole, whatever the band: from one sample to the whole chain, and
// for chains too short to refine.
TEST(ChainRefinement, BandsGiveThePointsOfTheWholeList)
{
    const std::shared_ptr<bv::cl_geometry> model = DomeAndBox();
    for (const bv::cl_cutter& cutter : {bv::cl_cutter(1, 1, 1, 4, 1, 0), bv::cl_cutter(1.5, 0, 0, 4, 1.5, 0)}) {
        const double tol = 0.01 / 5.0;
        const double step = cutter.RadiusAtHeight(0.01);
        const ListRefinement refinement(model.get(), tol, cutter, -20.0);
        for (const int rows : {0, 1, 5, 14}) {
            // No rows: a chain of three samples, which is left as it is.
            std::vector<ProjectedPoint> samples = DroppedZigZag(*model, cutter, rows == 0 ? 7.0 : step, std::max(rows, 1));
            if (rows == 0)
                samples.resize(3);
            PointHeap heap = PointHeap::Create();
            ProjectedPointList whole;
            for (const ProjectedPoint& p : samples)
                whole.push_back(heap.MakeCopy(p));
            RefinePointList(model.get(), heap, whole, tol, cutter, -20.0, nullptr);
            for (const std::size_t band : {std::size_t(1), std::size_t(37), std::size_t(101), std::size_t(450),
                                           samples.size()}) {
                const std::vector<ProjectedPoint> banded = Banded(refinement, samples, band);
                ASSERT_EQ(banded.size(), static_cast<std::size_t>(whole.size())) << rows << " rows, band " << band;
                std::size_t k = 0;
                for (const ProjectedPoint* p : whole) {
                    const ProjectedPoint& q = banded[k++];
                    ASSERT_TRUE(q.p.IsIdentical(p->p) && q.GetPackedWord() == p->GetPackedWord())
                        << rows << " rows, band " << band << ", point " << k - 1;
                }
            }
        }
    }
}

// However many processors share the work, and so however it is cut into
// jobs, a long list gets the same points.
TEST(RefinePointList, PointsDoNotDependOnTheProcessors)
{
    const std::shared_ptr<bv::cl_geometry> model = DomeAndBox();
    const bv::cl_cutter cutter(1.5, 0, 0, 4, 1.5, 0);
    const std::vector<ProjectedPoint> samples = DroppedZigZag(*model, cutter, cutter.RadiusAtHeight(0.01), 14);
    const auto run = [&](int processors) {
        SharedParallelPool pool(processors);
        PointHeap heap = PointHeap::Create();
        ProjectedPointList list;
        for (const ProjectedPoint& p : samples)
            list.push_back(heap.MakeCopy(p));
        RefinePointList(model.get(), heap, list, 0.002, cutter, -20.0, nullptr);
        std::vector<Point> points;
        for (const ProjectedPoint* p : list)
            points.emplace_back(p->p);
        return points;
    };
    const std::vector<Point> two = run(2);
    for (const int processors : {3, 64}) {
        const std::vector<Point> other = run(processors);
        ASSERT_EQ(other.size(), two.size()) << processors;
        for (std::size_t k = 0; k < two.size(); ++k)
            ASSERT_TRUE(other[k].IsIdentical(two[k])) << processors << " processors, point " << k;
    }
}

namespace {

// Ground that rises and falls steeply between any two points however close:
// every piece of every interval is halved to the last level, tens of
// thousands of drops for one interval.
double JaggedHeight(double x, double y)
{
    const double s = std::sin(x * 12.9898e3 + y * 78.233e3) * 43758.5453;
    return s - std::floor(s);
}

} // namespace

// A cancel that comes in the middle of one interval's halving, or of one
// long fibre's sampling, ends the drops within a fixed number, however long
// the interval's halving or the fibre would have taken; the work says it was
// cut short, and a refined fibre is left as it was.
TEST(RefineFibre, ACancelInsideOneIntervalOrFibreEndsItsDropsSoon)
{
    // Drops made after the cancel: the sampling looks every thousand drops,
    // the halving every few dozen halvings of up to four drops each.
    constexpr int kMostAfterCancel = 1100;
    constexpr int kCancelAtDrop = 300;
    struct Case {
        const char* name;
        std::function<bool(const cam::DropCutterTarget&, std::vector<ProjectedPoint>&,
                           const std::shared_ptr<bv::progress>&)>
            work;
        bool keepsTheFibre;
    } cases[] = {
        {"refined stepping its progress",
         [](const cam::DropCutterTarget& t, std::vector<ProjectedPoint>& f, const std::shared_ptr<bv::progress>& p) {
             return RefineFibre(&t, f, 1e-9, kRefineBall, -100, 1e-9, 1e-9, p);
         },
         true},
        {"refined for work that steps its own progress",
         [](const cam::DropCutterTarget& t, std::vector<ProjectedPoint>& f, const std::shared_ptr<bv::progress>& p) {
             return RefineFibreUnlessCancelled(&t, f, 1e-9, kRefineBall, -100, 1e-9, 1e-9, *p);
         },
         true},
        {"sampled along a long fibre",
         [](const cam::DropCutterTarget& t, std::vector<ProjectedPoint>& f, const std::shared_ptr<bv::progress>& p) {
             f.clear();
             return SampleFibre(&t, f, Point(0, 0, 0), Point(100, 0, 0), 1e-3, kRefineBall, -100, p.get());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<bv::progress> progress = bv::progress::Create();
        std::atomic<bool> armed{false};
        std::atomic<int> calls{0};
        cltest::HeightTarget target([&](double x, double y) {
            if (++calls == kCancelAtDrop && armed)
                progress->Cancel();
            return JaggedHeight(x, y);
        });
        // Two samples a unit apart: one interval to halve.
        std::vector<ProjectedPoint> fibre = Fibre(target, 2);
        const std::vector<ProjectedPoint> before = fibre;

        // Uncancelled, the same work is far more than the bound.
        std::vector<ProjectedPoint> whole = fibre;
        ASSERT_TRUE(c.work(target, whole, bv::progress::Create()));
        ASSERT_GT(calls.load(), 20 * kMostAfterCancel);

        calls = 0;
        armed = true;
        EXPECT_FALSE(c.work(target, fibre, progress));
        ASSERT_TRUE(progress->IsCancelled());
        EXPECT_LE(calls.load() - kCancelAtDrop, kMostAfterCancel);
        if (c.keepsTheFibre) {
            ASSERT_EQ(fibre.size(), before.size());
            for (std::size_t k = 0; k < fibre.size(); ++k)
                EXPECT_EQ(fibre[k].p.x, before[k].p.x);
        }
    }
}
