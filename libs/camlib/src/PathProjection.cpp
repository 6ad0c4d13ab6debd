/*
 * Drops a cutter onto a target at given x and y positions and keeps the heights that result. The
 * samplers cut a segment into points and drop these one by one, the projectors drop existing
 * points in place, in ranges handed to RunParallelFor, and the copiers append dropped points to a
 * polyline or vector. ProjectPolyline first adds points where neighbours lie more than a step
 * apart, then passes the denser path to ProjectPolylinePoints.
 */
#include "camlib/PathProjection.h"

#include <cmath>

#include "bv/Exception.h"
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/CheckedCount.h"
#include "camlib/DropCutterTarget.h"
#include "camlib/PointHeap.h"
#include "camlib/Tuning.h"
#include "camlib/cl_cutter.h"

namespace {

constexpr int kDropsPerCancelPoll = 1024;

// Any height the point came with is overwritten by z0, rounded to a float, before the drop.
// Callers read the result from the point itself; the return value of DropCutter is not used.
void Drop(const cam::DropCutterTarget* target, ProjectedPoint& p, const bv::cl_cutter& cutter, double z0)
{
    p.p.z = static_cast<float>(z0);
    target->DropCutter(p, cutter, 0);
}

// A count derived from lengths must not overflow an int.
int SampleCount(double v)
{
    return CheckedCount(v, 1e9, "path projection: too many samples for the step");
}

} // namespace

void SampleSegment(const cam::DropCutterTarget* target, PointHeap& heap, ProjectedPointList& out, const Point& from,
                   const Point& to, double step, const bv::cl_cutter& cutter, double z0)
{
    const double d = from.DistanceXY(to);
    // A length of 10 at step 3 gives ceil(4.33) = 5 intervals of 2, hence 6 points with both ends
    // among them. A length of 0 still gives n = 1, so the division below is never by zero.
    const int n = SampleCount(std::ceil(d / step + 1.0));
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        // The list receives plain pointers to points made by the heap, and nothing here frees
        // them.
        ProjectedPoint* p = heap.MakePoint();
        p->p = Pointf(Point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, z0));
        Drop(target, *p, cutter, z0);
        out.push_back(p);
    }
}

bool ProjectPointList(const cam::DropCutterTarget* target, ProjectedPointList& list, const bv::cl_cutter& cutter,
                      double z0, std::shared_ptr<bv::progress> progress)
{
    // The ranges do not overlap and the list's own structure is left alone, so the pieces need no
    // lock. A list cannot jump to element b, so every piece walks there from the front.
    RunParallelFor(
        list.size(),
        [&, cutter](int b, int e) {
            auto it = list.begin();
            for (int k = 0; k < b; ++k)
                ++it;
            for (int k = b; k < e; ++k, ++it) {
                Drop(target, **it, cutter, z0);
                // A false answer ends this piece only. The function still returns true, so its
                // result does not tell a full list from a partly dropped one.
                if (!progress->Step())
                    return;
            }
        },
        1000);
    progress->Finish();
    return true;
}

bool ProjectPolyline(const cam::DropCutterTarget* target, CPolyline& path, const bv::cl_cutter& cutter, double z0,
                     double step, std::shared_ptr<bv::progress> progress)
{
    // A pass over a whole level at a fine step takes millions of points
    // before the first is dropped: they are counted first, so that the list
    // never moves while it grows (a move of a gigabyte answers no cancel),
    // and their making looks for a cancel too.
    int sincePoll = 0;
    const auto cancelled = [&] {
        if (++sincePoll < kDropsPerCancelPoll)
            return false;
        sincePoll = 0;
        return progress->IsCancelled();
    };
    const auto inserted = [&](int i) {
        const double d = path.At(i).DistanceXY(path.At(i + 1));
        // The number of intervals is d / step rounded to the nearest, so step is an aim and not an
        // upper limit: at step 2 a length of 7 gets 3 points and gaps of 1.75, while 6.8 gets 2
        // points and gaps of about 2.27.
        return step < d ? SampleCount(std::floor(d / step + 0.5)) - 1 : 0;
    };
    // Summed as a double so that the total cannot overflow before SampleCount has checked it.
    double total = path.Size();
    for (int i = 0; i + 1 < path.Size(); ++i) {
        total += std::max(inserted(i), 0);
        if (cancelled())
            return false;
    }
    CPolyline q;
    q.Reserve(SampleCount(total));
    for (int i = 0; i < path.Size(); ++i) {
        const Point& a = path.At(i);
        q.Add(a);
        if (cancelled())
            return false;
        if (i + 1 == path.Size())
            break;
        const Point& b = path.At(i + 1);
        // Must use the same count as the reservation above, or the list could outgrow it and move.
        const int k = inserted(i) + 1;
        if (k > 1) {
            const double d = a.DistanceXY(b);
            Point u = b - a;
            u.Normalize();
            for (int j = 1; j < k; ++j) {
                q.Add(a + u * (j * d / k));
                if (cancelled())
                    return false;
            }
        }
    }
    ProjectPolylinePoints(target, q, cutter, z0, progress);
    // The caller's path is replaced only here, so a cancel noticed while counting or adding points
    // leaves it as it came.
    std::swap(path.points, q.points);
    progress->MarkDone();
    return true;
}

bool ProjectPolylinePoints(const cam::DropCutterTarget* target, CPolyline& path, const bv::cl_cutter& cutter,
                           double z0, std::shared_ptr<bv::progress> progress)
{
    progress->SetSteps(path.Size());
    RunParallelFor(
        path.Size(),
        [&, cutter](int b, int e) {
            // A piece run in line, beside other passes, may hold an eighth of
            // a pass of millions of points: it looks for a cancel as it goes.
            for (int k = b; k < e; ++k) {
                // The test also holds at k == b, so a piece that starts after a cancel drops
                // nothing.
                if ((k - b) % kDropsPerCancelPoll == 0 && progress->IsCancelled())
                    return;
                ProjectedPoint p(path.At(k));
                Drop(target, p, cutter, z0);
                path.At(k) = Point(p.p);
            }
            // The whole piece is counted in one step, in points to match SetSteps; a piece cut
            // short counts nothing.
            progress->Step(e - b);
        },
        1000);
    progress->Finish();
    return true;
}

bool ProjectPointVector(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& points,
                        const bv::cl_cutter& cutter, double z0, std::shared_ptr<bv::progress> progress)
{
    RunParallelFor(
        static_cast<int>(points.size()),
        [&, cutter](int b, int e) {
            for (int k = b; k < e; ++k) {
                Drop(target, points[static_cast<std::size_t>(k)], cutter, z0);
                if (!progress->Step())
                    return;
            }
        },
        -1);
    progress->Finish();
    return true;
}

// The height difference is left out, so the step lies level and has its full length in XY.
Point FibreStep(const Point& from, const Point& to, double step)
{
    Point u(to.x - from.x, to.y - from.y, 0.0);
    u.Normalize();
    u *= step;
    return u;
}

bool SampleFibre(const cam::DropCutterTarget* target, std::vector<ProjectedPoint>& out, const Point& from,
                 const Point& to, double step, const bv::cl_cutter& cutter, double z0, bv::progress* cancel)
{
    const double d = from.DistanceXY(to);
    const Point u = FibreStep(from, to, step);
    // A length of 10 at step 2.5 gives 5 points, at 0, 2.5, 5, 7.5 and 10. Unlike SampleSegment,
    // this keeps the exact step, so the end is met only when the length is a multiple of it.
    const int count = SampleCount(d / step + 1.0);
    out.reserve(out.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // On a cancel, out keeps the points appended so far, after whatever it held before the
        // call.
        if (cancel && i % kDropsPerCancelPoll == 0 && i > 0 && cancel->IsCancelled())
            return false;
        ProjectedPoint p(from + u * i);
        Drop(target, p, cutter, z0);
        out.push_back(p);
    }
    return true;
}

bool CopyPointList(const ProjectedPointChain& chain, CPolyline& out)
{
    for (const ProjectedPoint& p : chain)
        out.Add(Point(p.p));
    return true;
}

bool CopyPointRange(ProjectedPointList::iterator first, ProjectedPointList::iterator last, CPolyline& out)
{
    // The range is counted first so that the polyline can reserve room once, on top of the points
    // it already has.
    int n = 0;
    for (auto it = first; it != last; ++it)
        ++n;
    out.Reserve(out.Size() + n);
    for (auto it = first; it != last; ++it)
        out.Add(Point((*it)->p));
    return true;
}

bool CopyPointsToVector(const ProjectedPointList& list, std::vector<ProjectedPoint>& out)
{
    // The points are copied by value, so later changes to those in the list do not reach the
    // vector.
    for (ProjectedPoint* p : list)
        out.push_back(*p);
    return true;
}

bool CopyChainRange(ProjectedPointChain::const_iterator first, ProjectedPointChain::const_iterator last,
                    CPolyline& out)
{
    // The point at last is not copied, and equal iterators add nothing.
    for (auto it = first; it != last; ++it)
        out.Add(Point(it->p));
    return true;
}
