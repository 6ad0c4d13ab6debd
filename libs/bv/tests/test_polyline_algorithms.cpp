#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "bv/OutlineCorners.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/progress.h"
#include "cancel_once_started.h"
#include "polyline_builders.h"
#include "small_stack.h"
#include "../src/PolylineShared.h"
#include "../src/NearCornerRanks.h"

namespace {

CPolyline Square(double x0, double y0)
{
    return Make({{x0, y0, 0}, {x0 + 1, y0, 0}, {x0 + 1, y0 + 1, 0}, {x0, y0 + 1, 0}, {x0, y0, 0}});
}

std::vector<double> Xs(const CPolyline& p)
{
    std::vector<double> xs;
    for (const Point& q : p)
        xs.push_back(q.x);
    return xs;
}

// Plain recursive Ramer-Douglas-Peucker with the same rules (strict comparison with
// the tolerance, first of equally far points wins, coinciding ends measure from the
// start): the oracle for the iterative versions.
void ReferenceSplit(const std::vector<Point>& pts, std::size_t first, std::size_t last, double tol, std::vector<char>& keep)
{
    if (last - first <= 1)
        return;
    const bool ring = pts[first] == pts[last];
    std::size_t split = 0;
    double farthest = 0;
    for (std::size_t k = first + 1; k < last; ++k) {
        double t = 0;
        const double d = ring ? pts[first].Distance(pts[k]) : pts[first].ProjectOntoSegment(pts[last], pts[k], nullptr, t, true);
        if (d > tol && d > farthest) {
            farthest = d;
            split = k;
        }
    }
    if (split == 0)
        return;
    keep[split] = 1;
    ReferenceSplit(pts, first, split, tol, keep);
    ReferenceSplit(pts, split, last, tol, keep);
}

std::vector<Point> ReferenceSimplify(const std::vector<Point>& pts, double tol)
{
    std::vector<char> keep(pts.size(), 0);
    keep.front() = keep.back() = 1;
    ReferenceSplit(pts, 0, pts.size() - 1, tol, keep);
    std::vector<Point> out;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (keep[i])
            out.push_back(pts[i]);
    return out;
}

CPolyline RandomWalk(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-0.05, 0.05);
    CPolyline p;
    Point at;
    for (int i = 0; i < n; ++i) {
        at += Point(0.01 + step(rng) * 0.2, step(rng), 0);
        p.Add(at);
    }
    return p;
}

}  // namespace

TEST(PolylineSimplify, ToleranceIsStrict)
{
    struct Case {
        CPolyline input;
        double tol;
        int removed;
        int remaining;
    };
    const Case cases[] = {
        {Make({{0, 0, 0}, {1, 0, 0}}), 0.01, 0, 2},
        {Make({{0, 0, 0}, {1, 0.005, 0}, {2, 0, 0}}), 0.01, 1, 2},
        {Make({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), 1.0, 1, 2},  // exactly at the tolerance
        {Make({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), 0.99, 0, 3},
        // The exact repeat goes uncounted; the collinear point counts.
        {Make({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1e-9, 1, 2},
        // Ends that coincide measure from the start, so the corners stay.
        {Square(0, 0), 0.1, 0, 5},
    };
    for (const Case& c : cases) {
        CPolyline p = c.input;
        EXPECT_EQ(p.Simplify(c.tol), c.removed);
        EXPECT_EQ(p.Size(), c.remaining);
        CPolylinef f(c.input);
        const int expectedF = c.input.Size() == 4 ? 2 : c.removed;  // no repeat removal: both middles go
        EXPECT_EQ(f.Simplify(c.tol), expectedF);
    }
}

TEST(PolylineSimplify, MatchesTheRecursiveReferenceInAllThreeTypes)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const CPolyline input = RandomWalk(5000, seed);
        for (double tol : {1e-3, 0.02, 0.2}) {
            const std::vector<Point> expected = ReferenceSimplify(input.points, tol);

            CPolyline p = input;
            EXPECT_EQ(p.Simplify(tol), input.Size() - static_cast<int>(expected.size()));
            ASSERT_EQ(p.points.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_TRUE(p.points[i].IsIdentical(expected[i]));

            CPolyline2d p2(input);
            p2.Simplify(tol);
            ASSERT_EQ(p2.points.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_TRUE(p2.points[i].IsIdentical(Point2d(expected[i])));
        }
    }
}

// Polylines longer than one range a worker takes whole have their scans
// shared out; the points kept must still be the reference's, and of two
// equally far points in different pieces of a scan the first must win.
TEST(PolylineSimplify, LongPolylinesSplitOnTheWorkersMatchTheReference)
{
    // Every point of the plateau is equally far from the first chord.
    CPolyline plateau;
    for (int i = 0; i < 90000; ++i)
        plateau.Add(Point(i * 0.01, (i >= 10 && i <= 50000) ? 1.0 : 0.0, 0));
    const struct {
        CPolyline input;
        double tol;
    } cases[] = {{RandomWalk(90000, 4), 1e-3}, {RandomWalk(90000, 5), 0.02}, {plateau, 0.5}};
    for (const auto& c : cases) {
        const std::vector<Point> expected = ReferenceSimplify(c.input.points, c.tol);
        CPolyline p = c.input;
        EXPECT_EQ(p.Simplify(c.tol), c.input.Size() - static_cast<int>(expected.size()));
        ASSERT_EQ(p.points.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(p.points[i].IsIdentical(expected[i])) << i;
    }
}

// A spike that doubles back along itself, then a long straight tail: the linear pre-pass
// at half the tolerance removes the spike's tip, which the splitting alone keeps. That
// shows whether the pre-pass ran.
TEST(PolylineSimplify, PrePassRunsOnlyAboveOneHundredThousandPoints)
{
    auto spiky = [](int n) {
        CPolyline p = Make({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
        for (int i = 0; p.Size() < n; ++i)
            p.Add(5.0, 10.0 + i, 0.0);
        return p;
    };
    CPolyline atLimit = spiky(100000);
    EXPECT_EQ(atLimit.Simplify(1e-3), 100000 - 4);
    ASSERT_EQ(atLimit.Size(), 4);
    EXPECT_TRUE(atLimit.At(1).IsIdentical(Point(10, 0, 0)));

    CPolyline above = spiky(100001);
    EXPECT_EQ(above.Simplify(1e-3), 100001 - 3);
    ASSERT_EQ(above.Size(), 3);
    EXPECT_TRUE(above.At(1).IsIdentical(Point(5, 0, 0)));
}

TEST(PolylineSimplify, InChunksKeepsEveryChunkEnd)
{
    CPolyline line;
    for (int i = 0; i < 7; ++i)
        line.Add(i, 0, 0);
    auto progress = bv::progress::Create();
    CPolyline p = line;
    EXPECT_EQ(p.SimplifyInChunks(1e-6, progress, 3), 2);
    EXPECT_EQ(Xs(p), (std::vector<double>{0, 2, 3, 5, 6}));
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);

    p = line;
    EXPECT_EQ(p.SimplifyInChunks(1e-6, progress, 0), 5);
    EXPECT_EQ(Xs(p), (std::vector<double>{0, 6}));
}

TEST(PolylineSimplify, SimplifyWithProgressMarksItDone)
{
    auto progress = bv::progress::Create();
    CPolyline p = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(p.Simplify(1e-6, progress), 1);
    EXPECT_DOUBLE_EQ(progress->GetFraction(), 1.0);
}

// Cancelled at its first poll, a 10-million-point simplification returns 0 without
// finishing (a finished run would report millions of removed points) and leaves a valid
// polyline with its ends in place.
TEST(PolylineSimplify, CancelStopsALongSimplification)
{
    const int n = 10'000'000;
    CPolyline p;
    p.Reserve(n);
    for (int i = 0; i < n; ++i)
        p.Add(i * 1e-3, (i % 3 - 1) * 4e-3, 0.0);
    const Point first = p.First(), last = p.Last();

    auto progress = bv::progress::Create();
    const int result = RunCancelledOncePolled(progress, [&] { return p.Simplify(0.01, progress); });

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(progress->IsCancelled());
    ASSERT_GT(p.Size(), 2);
    EXPECT_TRUE(p.First().IsIdentical(first));
    EXPECT_TRUE(p.Last().IsIdentical(last));
}

// Every point is a corner of a growing zig-zag and the farthest point always lies near
// the end of its range, so a recursive split would nest once per point. Run on a thread
// with a small stack, a recursive version overflows it.
TEST(PolylineSimplify, TwoDimensionalSimplifyOfADeepZigZagNeedsNoDeepStack)
{
    CPolyline2d zig;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        zig.Add(i, (i % 2 ? 1.0 : -1.0) * (1.0 + i));
    int removed = -1;
    RunOnSmallStack([&] { removed = zig.Simplify(0.5); });
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(zig.Size(), n);
}

// A zig-zag whose swing grows towards its end puts the farthest point of
// every range next to the range's end, so following the farthest points takes
// off one point per scan: the square of the points in all. The splitting must
// stay within n log n distance measures and still keep every point within the
// tolerance of what it keeps (here every corner; the points halfway along each
// leg can go).
TEST(PolylineSimplify, GrowingZigZagsCostNLogN)
{
    const auto zigZag = [](int corners, bool halfway) {
        CPolyline p;
        for (int i = 0; i < corners; ++i) {
            const Point corner(i * 0.01, (i % 2 ? 1.0 : -1.0) * i * 0.01, 0);
            if (halfway && i > 0)
                p.Add((p.Last() + corner) * 0.5);
            p.Add(corner);
        }
        return p;
    };
    for (const CPolyline& input : {zigZag(40000, false), zigZag(20000, true)}) {
        const std::size_t n = input.points.size();
        SCOPED_TRACE(n);
        std::size_t measured = 0;
        const auto chord = bv::polyline_detail::ChordDistance(input.points);
        const auto counted = [&](std::size_t first, std::size_t last) {
            return [&measured, inner = chord(first, last)](std::size_t k) {
                ++measured;
                return inner(k);
            };
        };
        std::vector<char> removed;
        bv::polyline_detail::MarkSimplifyRemovals(n, 0.001, removed, counted, bv::polyline_detail::NeverCancelled);
        const double logN = std::log2(static_cast<double>(n));
        EXPECT_LT(static_cast<double>(measured), 4.0 * n * (logN + 10));

        // Every corner kept, and every point left out within the tolerance of
        // the chord between the kept points around it.
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < n; ++i)
            if (!removed[i])
                kept.push_back(i);
        for (std::size_t i = 0; i < n; i += (n == 40000 ? 1 : 2))
            ASSERT_FALSE(removed[i]) << i;
        for (std::size_t k = 1; k < kept.size(); ++k)
            for (std::size_t i = kept[k - 1] + 1; i < kept[k]; ++i) {
                double t = 0;
                ASSERT_LE(input.points[kept[k - 1]].ProjectOntoSegment(input.points[kept[k]], input.points[i], nullptr,
                                                                      t, true),
                          0.001)
                    << i;
            }

        CPolyline simplified = input;
        EXPECT_EQ(simplified.Simplify(0.001), static_cast<int>(n - kept.size()));
    }
}

namespace {

// A raster's zig-zag: passes of `along` points over bumpy ground, joined at
// their ends by a step across, as the raster joins every pass into one path.
std::vector<Point> ZigZag(std::size_t passes, std::size_t along)
{
    std::vector<Point> path;
    for (std::size_t j = 0; j < passes; ++j)
        for (std::size_t i = 0; i < along; ++i) {
            const double x = 0.05 * static_cast<double>(j % 2 == 0 ? i : along - 1 - i);
            const double y = 0.3 * static_cast<double>(j);
            path.emplace_back(x, y, 0.4 * std::sin(x / 3.0) * std::cos(y / 5.0) + 0.02 * std::sin(x * 7.0 + y));
        }
    return path;
}

} // namespace

// However many passes a zig-zag joins, each point is measured a bounded
// number of times: eight times the passes cost at most 8.5 times the
// measures. And every point left out stays within the tolerance of the
// segment between the kept points around it.
TEST(PolylineSimplify, AZigZagOfManyPassesCostsLinearWork)
{
    const double tol = 0.002;
    std::size_t measuredAt[2] = {0, 0};
    const std::size_t passes[2] = {60, 480};
    for (int size = 0; size < 2; ++size) {
        const std::vector<Point> path = ZigZag(passes[size], 2500);
        const std::size_t n = path.size();
        std::size_t measured = 0;
        const auto chord = bv::polyline_detail::ChordDistance(path);
        const auto counted = [&](std::size_t first, std::size_t last) {
            return [&measured, inner = chord(first, last)](std::size_t k) {
                ++measured;
                return inner(k);
            };
        };
        std::vector<char> removed;
        ASSERT_TRUE(
            bv::polyline_detail::MarkSimplifyRemovals(n, tol, removed, counted, bv::polyline_detail::NeverCancelled));
        measuredAt[size] = measured;

        std::size_t before = 0;
        for (std::size_t k = 1; k < n; ++k) {
            if (removed[k])
                continue;
            for (std::size_t i = before + 1; i < k; ++i) {
                double t = 0;
                ASSERT_LE(path[before].ProjectOntoSegment(path[k], path[i], nullptr, t, true), tol) << i;
            }
            before = k;
        }
        ASSERT_FALSE(removed[n - 1]);
    }
    EXPECT_LE(static_cast<double>(measuredAt[1]), 8.5 * static_cast<double>(measuredAt[0]))
        << measuredAt[0] << " then " << measuredAt[1];
}

TEST(PolylineDuplicates, RemovesNearDuplicatesOnce)
{
    auto shifted = [](double dx) { return Square(dx, 0); };
    std::vector<CPolyline> two{shifted(0), shifted(0.05)};
    RemoveDuplicatePolylines(two, 0.1);
    EXPECT_EQ(two.size(), 1u);

    std::vector<CPolyline> three{shifted(0), shifted(0), shifted(0)};
    RemoveDuplicatePolylines(three, 0.1);
    EXPECT_EQ(three.size(), 2u);

    std::vector<CPolyline> distinct{shifted(5), CPolyline(), shifted(0)};
    RemoveDuplicatePolylines(distinct, 0.1);
    ASSERT_EQ(distinct.size(), 3u);

    std::vector<CPolyline> withEmpty{shifted(0), CPolyline(), shifted(0)};
    RemoveDuplicatePolylines(withEmpty, 0.1);
    ASSERT_EQ(withEmpty.size(), 1u);

    // The list ends sorted by the boxes' minimum x.
    std::vector<CPolyline> order{shifted(9), shifted(3), shifted(6)};
    RemoveDuplicatePolylines(order, 0.1);
    EXPECT_EQ(order[0].First().x, 3);
    EXPECT_EQ(order[2].First().x, 9);
}

TEST(PolylineDuplicates, ThreeDimensionalFormSeesHeight)
{
    const CPolylinef low(Square(0, 0));
    CPolylinef high = low;
    high.SetZ(1);
    std::vector<CPolylinef> xy{low, high};
    RemoveDuplicatePolylines(xy, 0.1);
    EXPECT_EQ(xy.size(), 1u);
    std::vector<CPolylinef> xyz{low, high};
    RemoveDuplicatePolylines3d(xyz, 0.1);
    EXPECT_EQ(xyz.size(), 2u);
}

// The rule written plainly: sorted by the boxes' minimum x, each polyline
// removes the first later one whose box corners and points lie within the
// tolerance of its own.
std::vector<CPolylinef> PlainDuplicateRemoval(std::vector<CPolylinef> list, double tol)
{
    std::stable_sort(list.begin(), list.end(), [](const CPolylinef& a, const CPolylinef& b) {
        const double ax = a.GetBoundingBox().min.x, bx = b.GetBoundingBox().min.x;
        return ax < bx || (!std::isnan(ax) && std::isnan(bx));
    });
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].points.empty())
            continue;
        const BoundingBox bi = list[i].GetBoundingBox();
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (list[j].points.empty())
                continue;
            const BoundingBox bj = list[j].GetBoundingBox();
            if (bi.min.Distance(bj.min) <= tol && bi.max.Distance(bj.max) <= tol &&
                list[j].MaxDistance(list[i], 1.5 * tol) < tol) {
                list[j].points.clear();
                break;
            }
        }
    }
    std::erase_if(list, [](const CPolylinef& p) { return p.points.empty(); });
    return list;
}

// Boxes that start in one line (slot ends lined up), near copies a little
// off in x, y or height, and copies of copies: the same polylines are kept,
// in the same order, as by the plain rule.
TEST(PolylineDuplicates, AgreesWithThePlainRuleWhereBoxesLineUp)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 5);
    for (int round = 0; round < 40; ++round) {
        std::vector<CPolylinef> list;
        for (int i = 0; i < 60; ++i) {
            const float y = 0.004f * float(pick(random)) + (round % 2 ? 0.3f * float(i % 7) : 0.0f);
            const float x = 5.0f + 0.003f * float(pick(random) % 3);
            const float z = pick(random) == 0 ? 0.008f : 0.0f;
            const float length = pick(random) < 4 ? 100.0f : 100.004f;
            list.push_back(CPolylinef(Pointf(x, y, z), Pointf(x + length, y, z)));
        }
        const std::vector<CPolylinef> expected = PlainDuplicateRemoval(list, 0.01);
        RemoveDuplicatePolylines3d(list, 0.01);
        ASSERT_EQ(list.size(), expected.size()) << round;
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].points, expected[i].points) << round << " " << i;
    }
}

// Polylines fanning out from one corner (the edges of a mesh meeting at one
// vertex), near copies among them, and points far out of range, tiny or no
// number: the same polylines are kept, in the same order, as by the plain rule.
TEST(PolylineDuplicates, AgreesWithThePlainRuleForFansAndOddPoints)
{
    const float odd[] = {3.4e38f, 1e-45f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    std::mt19937 random(19);
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_real_distribution<float> where(0.0f, 50.0f);
    for (const float value : odd) {
        SCOPED_TRACE(value);
        std::vector<CPolylinef> list;
        const Pointf hub(value, value, value);
        for (int i = 0; i < 300; ++i) {
            const Pointf end(where(random), where(random), 0.0f);
            CPolylinef line(hub, end);
            if (pick(random) == 0)
                line.points.insert(line.points.begin() + 1, Pointf(0.5f * end.x, 0.5f * end.y, 1.0f));
            list.push_back(line);
            if (pick(random) < 2) {
                const float off = 0.002f * float(pick(random));
                list.push_back(CPolylinef(hub, Pointf(end.x + off, end.y, 0.0f)));
            }
        }
        const std::vector<CPolylinef> expected = PlainDuplicateRemoval(list, 0.01);
        RemoveDuplicatePolylines3d(list, 0.01);
        ASSERT_EQ(list.size(), expected.size());
        // Bit for bit, points that are no number included.
        const auto same = [](const Pointf& a, const Pointf& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(std::equal(list[i].points.begin(), list[i].points.end(), expected[i].points.begin(),
                                   expected[i].points.end(), same))
                << i;
    }
}

// A vertex that is no number lies beyond any limit, so that a polyline with
// one is never taken for a near copy; one in the path measured to only drops
// its segments. Long pairs (their segments filed) and short ones alike.
TEST(PolylineDistance, APointThatIsNoNumberIsBeyondAnyLimit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const int points : {20, 400}) {
        CPolylinef path;
        for (int k = 0; k < points; ++k)
            path.points.emplace_back(0.1f * float(k), 0.05f * float(k % 3), 0.0f);
        for (const std::size_t at : {std::size_t(0), std::size_t(points / 2), std::size_t(points - 1)}) {
            SCOPED_TRACE(::testing::Message() << points << " points, no number at " << at);
            CPolylinef odd = path;
            odd.points[at] = Pointf(nan, nan, nan);
            EXPECT_EQ(odd.MaxDistance(path, 0.5), 0.5);
            EXPECT_EQ(odd.MaxDistanceXY(path, 0.5), 0.5);
            // The path's other segments still measure the copy's points.
            CPolylinef copy = path;
            copy.points.erase(copy.points.begin() + static_cast<std::ptrdiff_t>(at));
            const double unlimited = copy.MaxDistance(odd, 0.0);
            EXPECT_LT(unlimited, 0.5);
            EXPECT_EQ(copy.MaxDistance(odd, 0.5), unlimited);
        }
    }
}

// The segments filed for a reach are offered to every point within the reach
// of them, as a loop over every segment finds, on paths with a vertex far
// away, far out of range, tiny or no number; and however far the stray vertex
// lies, a point is offered a few segments, not the whole path.
TEST(SegmentCells, OfferEverySegmentWithinReachAndFewOthers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double x, y;
    } strays[] = {{"none", 0, 0}, {"1 km away", 1e6, 0}, {"at 1e12", 1e12, -1e12}, {"at 1e300", 1e300, 1e300},
                  {"tiny", 1e-310, 1e-310}, {"no number", nan, 0}};
    const double reach = 0.05;
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.what);
        std::mt19937 random(29);
        std::uniform_real_distribution<double> step(-0.1, 0.1);
        std::vector<Point> path{Point(0, 0, 0)};
        for (int i = 1; i < 3000; ++i)
            path.emplace_back(path.back().x + step(random) + 0.02, path.back().y + step(random), 0.0);
        if (stray.x != 0 || stray.y != 0 || std::isnan(stray.x))
            path[1500] = Point(stray.x, stray.y, 0);
        bv::polyline_detail::SegmentCells<Point> cells;
        ASSERT_TRUE(cells.Build(path, reach));
        std::size_t offered = 0;
        for (int q = 0; q < 500; ++q) {
            const Point& near = path[static_cast<std::size_t>(q * 6)];
            const Point p(near.x + step(random) * 0.5, near.y + step(random) * 0.5, 0);
            std::vector<std::size_t> got;
            cells.Near(p, [&](std::size_t i) { got.push_back(i); });
            offered += got.size();
            std::sort(got.begin(), got.end());
            for (std::size_t i = 1; i < path.size(); ++i)
                if (PointSegmentDistanceXY(path[i - 1], path[i], p) <= reach)
                    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), i)) << "segment " << i << " missed";
        }
        EXPECT_LT(offered, 500u * 40);
    }
}

// Boxes that all start at one corner but end apart are offered only those
// ending near them: a fan of a thousand edges from one vertex offers each a
// few, not the whole fan. A box with a corner that is no number is near
// nothing; corners far out of range are near one another.
TEST(NearCornerRanks, OffersTheBoxesNearBothCornersInRankOrder)
{
    const double tol = 0.01;
    std::mt19937 random(23);
    std::uniform_real_distribution<double> where(-50.0, 50.0);
    std::vector<std::pair<Point, Point>> boxes;
    for (int i = 0; i < 1000; ++i)
        boxes.push_back({Point(0, 0, 0), Point(where(random), where(random), 0)});
    for (int i = 0; i < 1000; ++i) {
        const Point low(where(random), where(random), 0);
        boxes.push_back({low, Point(low.x + (i % 3) * 0.004, low.y + 1, 0)});
        boxes.push_back({Point(low.x + 0.005, low.y, 0), Point(low.x + 0.005, low.y + 1, 0)});
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    boxes.push_back({Point(nan, 0, 0), Point(1, 1, 0)});
    boxes.push_back({Point(nan, 0, 0), Point(1, 1, 0)});
    boxes.push_back({Point(1e300, 1e300, 0), Point(1e300, 1e300, 0)});
    boxes.push_back({Point(1.1e300, 1e300, 0), Point(1.1e300, 1e300, 0)});
    bv::detail::NearCornerRanks near(tol);
    for (std::size_t k = 0; k < boxes.size(); ++k)
        near.Add(boxes[k].first, boxes[k].second, static_cast<uint32_t>(k));
    const auto within = [tol](const Point& a, const Point& b) {
        return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
    };
    std::size_t offered = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::vector<uint32_t> got;
        near.Offer(
            boxes[i].first, boxes[i].second, [i](uint32_t j) { return j <= i; },
            [&](uint32_t j) {
                got.push_back(j);
                return false;
            });
        offered += got.size();
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()) && std::adjacent_find(got.begin(), got.end()) == got.end());
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (within(boxes[i].first, boxes[j].first) && within(boxes[i].second, boxes[j].second))
                EXPECT_TRUE(std::binary_search(got.begin(), got.end(), static_cast<uint32_t>(j))) << i << " misses " << j;
        if (std::isnan(boxes[i].first.x))
            EXPECT_TRUE(got.empty());
    }
    EXPECT_LT(offered, 10 * boxes.size());
}

CPolyline CornerRing(std::initializer_list<std::pair<double, double>> points)
{
    CPolyline ring;
    for (const auto& [x, y] : points)
        ring.Add(Point(x, y, 0));
    return ring;
}

CPolyline CornerCircle(int points)
{
    CPolyline circle;
    for (int k = 0; k < points; ++k)
        circle.Add(Point(std::cos(2 * M_PI * k / points), std::sin(2 * M_PI * k / points), 0));
    return circle;
}

TEST(OutlineCorners, CountsTurnsPastTheAngleOnly)
{
    const struct {
        const char* what;
        std::vector<CPolyline> outlines;
        std::size_t corners;
    } cases[] = {
        {"square", {CornerRing({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}, 4},
        {"closed, repeated points", {CornerRing({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})}, 4},
        {"a smooth circle", {CornerCircle(64)}, 0},
        {"a coarse circle", {CornerCircle(12)}, 12},
        {"a point on a side", {CornerRing({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}})}, 4},
        {"too few points", {CornerRing({{0, 0}, {1, 0}}), CornerRing({{0, 0}, {0, 0}, {0, 0}})}, 0},
        {"two outlines", {CornerRing({{0, 0}, {1, 0}, {0, 1}}), CornerRing({{5, 5}, {6, 5}, {6, 6}, {5, 6}})}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountOutlineCorners(c.outlines, 20.0), c.corners) << c.what;
}

TEST(PolylineSmooth, StraightLineDoesNotMoveAndEndsNeverMove)
{
    CPolyline line = Make({{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}});
    const CPolyline before = line;
    EXPECT_TRUE(line.Smooth(0.01, 1.0, 0.0, 5));
    for (int i = 0; i < line.Size(); ++i)
        EXPECT_TRUE(line.At(i).IsIdentical(before.At(i)));

    CPolyline bump = Make({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_TRUE(bump.Smooth(1e-6, 10.0, 0.0, 1));
    EXPECT_TRUE(bump.First().IsIdentical(Point(0, 0, 0)));
    EXPECT_TRUE(bump.Last().IsIdentical(Point(4, 0, 0)));
    EXPECT_LT(bump.At(2).y, 1.0);  // the local maximum moves toward its chord

    CPolyline2d bump2(Make({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}));
    EXPECT_TRUE(bump2.Smooth(1e-6, 10.0, 0.0, 1));
    EXPECT_DOUBLE_EQ(bump2.At(2).y, bump.At(2).y);
}

TEST(PolylineSubdivide, ClosedAndOpenForms)
{
    CPolyline p = Make({{0, 0, 0}, {2.5, 0, 0}, {2.5, 2.5, 0}});
    ASSERT_TRUE(p.Subdivide(1, true));
    ASSERT_EQ(p.Size(), 10);
    const Point expected[] = {{0, 0, 0},       {2.5 / 3, 0, 0},   {5.0 / 3, 0, 0},   {2.5, 0, 0},
                              {2.5, 2.5 / 3, 0}, {2.5, 5.0 / 3, 0}, {2.5, 2.5, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(p.At(i).x, expected[i].x, 1e-12);
        EXPECT_NEAR(p.At(i).y, expected[i].y, 1e-12);
    }
    EXPECT_FALSE(p.Last() == p.First());  // the start is not repeated

    // The open form keeps its end point.
    CPolylinef open(Pointf(0, 0, 0), Pointf(2, 0, 0));
    ASSERT_TRUE(open.Subdivide(1, false));
    ASSERT_EQ(open.Size(), 3);
    EXPECT_FLOAT_EQ(open.Last().x, 2);

    CPolyline2d flat;
    flat.AddPoint(0, 0).AddPoint(3, 0).AddPoint(6, 0);
    ASSERT_TRUE(flat.Subdivide(1.5, true));
    const double xs[] = {0, 1.5, 3, 4.5, 6, 4.5, 3, 1.5};
    ASSERT_EQ(flat.Size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(flat.At(i).x, xs[i]);
}

TEST(PolylineSubdivide, RefusesBadStepsAndRunawayCounts)
{
    const CPolyline line = Make({{0, 0, 0}, {1, 0, 0}});
    for (double step : {0.0, -1.0, std::nan(""), 1e-12}) {
        CPolyline p = line;
        EXPECT_FALSE(p.Subdivide(step, false)) << step;
        EXPECT_EQ(p.Size(), 2);
    }
    CPolyline2d p2(line);
    EXPECT_FALSE(p2.Subdivide(0, true));
    EXPECT_EQ(p2.Size(), 2);
}

TEST(PolylineCut, CutAtLength)
{
    const CPolyline p = Make({{0, 0, 0}, {2, 0, 4}});
    CPolyline cut = p;
    cut.CutAtLength(1);
    ASSERT_EQ(cut.Size(), 2);
    EXPECT_TRUE(cut.Last().IsIdentical(Point(1, 0, 2)));
    cut = p;
    cut.CutAtLength(5);
    EXPECT_EQ(cut.Size(), 2);
    EXPECT_TRUE(cut.Last().IsIdentical(Point(2, 0, 4)));
}

TEST(PolylineDistance, MaxDistanceWithAndWithoutLimit)
{
    const CPolyline a = Make({{0, 0, 0}, {10, 0, 0}});
    const CPolyline b = Make({{0, 2, 0}, {10, 2, 0}});
    EXPECT_DOUBLE_EQ(a.MaxDistanceXY(a), 0);
    EXPECT_DOUBLE_EQ(a.MaxDistanceXY(b), 2);
    EXPECT_DOUBLE_EQ(a.MaxDistanceXY(b, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(a.MaxDistance(b, 0), 2);
    EXPECT_EQ(a.MaxDistanceXY(CPolyline()), -1);
    EXPECT_DOUBLE_EQ(CPolylinef(a).MaxDistanceXY(CPolylinef(b), 0.5), 0.5);
    EXPECT_DOUBLE_EQ(CPolylinef(a).MaxDistance(CPolylinef(b), 3), 2);
}

// Long polylines are compared through cells of their segments; every form and
// limit must give what measuring each vertex against every segment gives.
TEST(PolylineDistance, LongPolylinesGiveTheDistanceOfEverySegment)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    const auto wavy = [&](int n, double radius, double wobble) {
        CPolyline p;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283 * i / n;
            const double r = radius + wobble * std::sin(37 * a) + jitter(rng);
            p.Add(r * std::cos(a), r * std::sin(a), jitter(rng));
        }
        return p;
    };
    const auto everySegment = [](const CPolyline& from, const CPolyline& to, bool flat) {
        double worst = 0;
        for (const Point& p : from) {
            double best = flat ? p.DistanceXY(to.First()) : p.Distance(to.First());
            for (int i = 1; i < to.Size(); ++i)
                best = std::min(best, flat ? PointSegmentDistanceXY(to.At(i - 1), to.At(i), p)
                                           : PointSegmentDistance(to.At(i - 1), to.At(i), p));
            worst = std::max(worst, best);
        }
        return worst;
    };
    const struct {
        const char* what;
        CPolyline a, b;
    } cases[] = {
        {"two near copies", wavy(2000, 50, 0.02), wavy(2500, 50, 0.02)},
        {"a wobbling copy", wavy(3000, 50, 0.5), wavy(400, 50, 0)},
        {"long segments against short ones", wavy(40, 500, 3), wavy(5000, 500, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (double limit : {0.01, 0.1, 1.0, 100.0}) {
            const double flat = everySegment(c.a, c.b, true), solid = everySegment(c.a, c.b, false);
            EXPECT_EQ(c.a.MaxDistanceXY(c.b, limit), flat > limit ? limit : flat) << limit;
            EXPECT_EQ(c.a.MaxDistance(c.b, limit), solid > limit ? limit : solid) << limit;
            const CPolylinef af(c.a), bf(c.b);
            const double single = CPolylinef(af).MaxDistanceXY(bf, 0.0);
            EXPECT_EQ(af.MaxDistanceXY(bf, limit), single > limit ? limit : single) << limit;
        }
    }
}
