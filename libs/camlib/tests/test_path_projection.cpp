/*
 * Checks the steps that lay a tool path onto a surface: making points along a line, lowering them
 * and copying them between containers. The usual target is a height function with a step at x = 5,
 * so the expected height follows from x alone: 2 beyond the step, otherwise the floor of -1 passed
 * to the calls. Lists hold pointers to points made by a PointHeap, while fibres hold points by
 * value in a vector. Some tests cancel the progress before the call, to show how much work is
 * still done and what the return value then tells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/PathProjection.h"
#include "camlib/PointHeap.h"
#include "camlib/cl_cutter.h"
#include "projection_test_support.h"

namespace {

const bv::cl_cutter kBall(1, 1, 1, 4, 1, 0);

// A plateau at z = 2 for x > 5, nothing elsewhere.
cltest::HeightTarget Step() { return cltest::HeightTarget([](double x, double) { return x > 5 ? 2.0 : -1e9; }); }

} // namespace

TEST(PathProjection, SampleSegmentIncludesBothEnds)
{
    auto target = Step();
    PointHeap heap = PointHeap::Create();
    ProjectedPointList out;
    SampleSegment(&target, heap, out, Point(0, 0, 0), Point(10, 0, 0), 1.0, kBall, -1.0);
    // The segment of 10 gets 11 intervals of 10/11, just under the step of 1, and so 12 points.
    // Point 5 at x = 4.55 stays on the floor; point 6 at x = 5.45 lands on the plateau.
    ASSERT_EQ(out.size(), 12);
    double x = 0.0;
    for (ProjectedPoint* p : out) {
        EXPECT_NEAR(p->p.x, x, 1e-5);
        EXPECT_EQ(p->p.z, p->p.x > 5 ? 2.0f : -1.0f);
        x += 10.0 / 11.0;
    }
    EXPECT_EQ(out.back()->p.x, 10.0f);

    ProjectedPointList same;
    // Length is measured in the plane: the ends lie 7 apart in z, yet only the two end points are
    // made.
    SampleSegment(&target, heap, same, Point(3, 4, 0), Point(3, 4, 7), 1.0, kBall, -1.0);
    ASSERT_EQ(same.size(), 2);
    EXPECT_EQ(same.front()->p.x, 3.0f);
    EXPECT_EQ(same.back()->p.y, 4.0f);
}

TEST(PathProjection, SampleFibreStepsFromTheStart)
{
    auto target = Step();
    std::vector<ProjectedPoint> out;
    SampleFibre(&target, out, Point(0, 1, 0), Point(10, 1, 0), 3.0, kBall, -1.0);
    // Full steps of 3 give x = 0, 3, 6 and 9. Unlike with SampleSegment, the end at 10 gets no
    // point of its own.
    ASSERT_EQ(out.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[static_cast<std::size_t>(k)].p.x, 3.0f * k);
    EXPECT_EQ(out[2].p.z, 2.0f);
    EXPECT_EQ(out[1].p.z, -1.0f);
    EXPECT_TRUE(out[1].IsMarked()) << "a point the drop does not touch keeps its fields";
    EXPECT_TRUE(out[1].IsUUnset());

    std::vector<ProjectedPoint> one;
    SampleFibre(&target, one, Point(2, 2, 0), Point(2, 2, 0), 3.0, kBall, -1.0);
    EXPECT_EQ(one.size(), 1u);
}

TEST(PathProjection, ProjectPolylineCutsLongSegmentsIntoEqualParts)
{
    // The counts match length over step rounded to the nearest whole number: 2.4 gives 2 parts of
    // 1.2, and 2.6 gives 3 parts of about 0.87. A part can therefore be longer than the step of 1.
    struct Case {
        double length;
        int points;
    } cases[] = {{1.0, 2}, {2.4, 3}, {2.6, 4}};
    for (const Case& c : cases) {
        auto target = Step();
        CPolyline path;
        path.Add(Point(6, 0, 0));
        path.Add(Point(6 + c.length, 0, 0));
        ProjectPolyline(&target, path, kBall, -1.0, 1.0, bv::progress::Create());
        ASSERT_EQ(path.Size(), c.points) << c.length;
        for (int k = 0; k < path.Size(); ++k) {
            EXPECT_NEAR(path.At(k).x, 6 + c.length * k / (c.points - 1), 1e-5);
            EXPECT_EQ(path.At(k).z, 2.0);
        }
    }
}

TEST(PathProjection, ProjectPointListDropsEveryPointOnce)
{
    auto target = Step();
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list;
    for (int k = 0; k < 2500; ++k)
        list.push_back(heap.MakeCopy(ProjectedPoint(Point(k * 0.004, 0, 100))));
    auto prog = bv::progress::Create();
    prog->SetSteps(2500);
    EXPECT_TRUE(ProjectPointList(&target, list, kBall, -1.0, prog));
    // Counting the drops catches a point handled twice, which its height alone would not show.
    EXPECT_EQ(target.drops.load(), 2500);
    int k = 0;
    for (ProjectedPoint* p : list) {
        EXPECT_EQ(p->p.x, static_cast<float>(k * 0.004));
        EXPECT_EQ(p->p.z, p->p.x > 5 ? 2.0f : -1.0f);
        ++k;
    }
    EXPECT_TRUE(prog->IsDone());

    std::vector<ProjectedPoint> points(3000, ProjectedPoint(Point(7, 0, 0)));
    ProjectPointVector(&target, points, kBall, -1.0, bv::progress::Create());
    for (const ProjectedPoint& p : points)
        EXPECT_EQ(p.p.z, 2.0f);
}

TEST(PathProjection, ProjectPointListRunsJobsOfAThousandPositions)
{
    // Each job drops its first point before it learns of the cancel, so a
    // cancelled run touches exactly the first position of every job.
    cltest::HeightTarget target([](double, double) { return 2.0; });
    PointHeap heap = PointHeap::Create();
    ProjectedPointList list;
    for (int k = 0; k < 2500; ++k)
        list.push_back(heap.MakeCopy(ProjectedPoint(Point(k, 0, 100))));
    auto prog = bv::progress::Create();
    prog->Cancel();
    EXPECT_TRUE(ProjectPointList(&target, list, kBall, -1.0, prog));
    EXPECT_EQ(target.drops.load(), 3);
    std::vector<int> dropped;
    int k = 0;
    for (ProjectedPoint* p : list) {
        // Heights start at 100 and a drop lands at 2, so a changed height marks a dropped point.
        // After a cancel the list holds a mix of both.
        if (p->p.z != 100.0f)
            dropped.push_back(k);
        ++k;
    }
    EXPECT_EQ(dropped, (std::vector<int>{0, 1000, 2000}));
}

TEST(PathProjection, CancelledProjectionStillReturnsTrue)
{
    auto target = Step();
    CPolyline path;
    for (int k = 0; k < 5000; ++k)
        path.Add(Point(k * 0.01, 0, 0));
    auto prog = bv::progress::Create();
    prog->Cancel();
    // The true result does not mean that the projection was completed; a caller who needs to know
    // must ask the progress.
    EXPECT_TRUE(ProjectPolylinePoints(&target, path, kBall, -1.0, prog));
    EXPECT_EQ(path.Size(), 5000);
}

// A pass over a whole level at a fine step is millions of points before
// the first drop: a cancel stops their making, and the path stays as it was.
TEST(PathProjection, ACancelStopsTheCuttingOfLongSegments)
{
    auto target = Step();
    CPolyline path;
    path.Add(Point(0, 0, 0));
    path.Add(Point(2000, 0, 0));
    path.Add(Point(2000, 1, 0));
    auto prog = bv::progress::Create();
    prog->Cancel();
    // The first segment alone would be cut into 2000 / 0.001 = 2 million parts. Here the cancel
    // does show in the result, unlike with ProjectPolylinePoints.
    EXPECT_FALSE(ProjectPolyline(&target, path, kBall, -1.0, 1e-3, prog));
    EXPECT_EQ(path.Size(), 3);
    EXPECT_EQ(target.drops.load(), 0);
}

TEST(PathProjection, CopiesOut)
{
    PointHeap heap;
    ProjectedPointList list;
    for (int k = 0; k < 5; ++k)
        list.push_back(heap.MakeCopy(ProjectedPoint(Point(k, 1, 2))));
    CPolyline out;
    auto first = list.begin();
    ++first;
    // The range is half open: skipping the first of five points leaves four, beginning at x = 1.
    CopyPointRange(first, list.end(), out);
    ASSERT_EQ(out.Size(), 4);
    EXPECT_EQ(out.At(0).x, 1.0);
    std::vector<ProjectedPoint> v;
    CopyPointsToVector(list, v);
    EXPECT_EQ(v.size(), 5u);
    ProjectedPointChain chain(v.begin(), v.end());
    CPolyline all;
    CopyPointList(chain, all);
    EXPECT_EQ(all.Size(), 5);
    // The points go back to the heap last, because the copies above still read them through the
    // list's pointers.
    heap.FreeAll(list);
}
