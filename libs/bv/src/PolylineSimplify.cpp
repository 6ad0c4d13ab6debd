// Ramer-Douglas-Peucker simplification of CPolyline. Long polylines are normal input
// (tens of millions of points), so the splitting runs over an explicit stack, removal is
// by flags and one final compaction, and cancellation is polled every thousand points.

#include <algorithm>
#include <utility>
#include <vector>

#include "CollinearRuns.h"
#include "PolylineShared.h"
#include "SimplifyOnWorkers.h"
#include "bv/Polyline.h"
#include "bv/progress.h"

using namespace bv::polyline_detail;

int CPolyline::RemoveCollinearRuns(double tolerance, const std::shared_ptr<bv::kill_flag_t>& killFlag)
{
    const std::size_t n = points.size();
    if (n <= 2)
        return 0;
    const auto position = [this](std::size_t i) -> const Point& { return points[i]; };
    CollinearRunFilter<std::size_t, decltype(position)> filter(tolerance, position);
    std::vector<char> removed(n, 1);
    const auto keep = [&removed](std::size_t i) { removed[i] = 0; };
    for (std::size_t i = 0; i < n; ++i) {
        if (killFlag && killFlag->IsKilled())
            return 0;
        filter.Add(i, keep);
    }
    filter.Finish(keep);
    return filter.Removed() > 0 ? CompactPoints(points, removed) : 0;
}

int CPolyline::SimplifyCore(double tolerance, const std::shared_ptr<bv::progress>& progress)
{
    if (points.size() < 3)
        return 0;
    if (!progress)
        return SimplifyCore(tolerance, bv::progress::Create());
    progress->SetSteps(Size());

    int base = 0;
    if (points.size() > kPrePassThreshold) {
        base = RemoveCollinearRuns(tolerance / 2.0, progress->MakeKillFlag());
        if (progress->IsCancelled())
            return base;
    }

    // Exact repeats go first and are not counted: they carry no shape.
    points.erase(std::unique(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.IsIdentical(b); }),
                 points.end());

    std::vector<char> removed;
    const auto cancelled = [&progress] { return progress->IsCancelled(); };
    const bool marked = points.size() > kSharedScanPoints
                            ? MarkSimplifyRemovalsOnWorkers(points.size(), tolerance, removed, ChordDistance(points),
                                                            cancelled)
                            : MarkSimplifyRemovals(points.size(), tolerance, removed, ChordDistance(points), cancelled);
    if (!marked)
        return 0;
    return base + CompactPoints(points, removed);
}

int CPolyline::Simplify(double tolerance)
{
    // A progress nobody else holds: this form always runs to the end.
    return SimplifyCore(tolerance, bv::progress::Create());
}

int CPolyline::Simplify(double tolerance, const std::shared_ptr<bv::progress>& progress)
{
    if (!progress)
        return Simplify(tolerance);
    const int removed = SimplifyCore(tolerance, progress);
    progress->MarkDone();
    return removed;
}

int CPolyline::SimplifyInChunks(double tolerance, const std::shared_ptr<bv::progress>& progress, int chunkSize)
{
    if (!progress)
        return SimplifyInChunks(tolerance, bv::progress::Create(), chunkSize);
    const std::size_t n = points.size();
    const std::size_t size = chunkSize > 0 ? static_cast<std::size_t>(chunkSize) : std::max<std::size_t>(n, 1);
    const std::size_t chunks = (n + size - 1) / size;
    progress->CreateChildren(static_cast<int>(chunks));

    std::vector<Point> result;
    result.reserve(n);
    for (std::size_t i = 0; i < chunks && !progress->IsCancelled(); ++i) {
        const std::size_t from = i * size;
        const std::size_t to = std::min(from + size, n);
        CPolyline chunk;
        chunk.points.assign(points.begin() + static_cast<std::ptrdiff_t>(from), points.begin() + static_cast<std::ptrdiff_t>(to));
        const auto child = progress->GetChild(static_cast<int>(i));
        chunk.SimplifyCore(tolerance, child);
        result.insert(result.end(), chunk.points.begin(), chunk.points.end());
        child->MarkDone();
    }
    const bool cancelled = progress->IsCancelled();
    if (!cancelled)
        points.swap(result);
    progress->MarkDone();
    return cancelled ? 0 : static_cast<int>(n - points.size());
}

// The same splitting without progress, pre-pass or removal of exact repeats. Distances
// are taken in double precision from the widened points, except that a range whose
// ends coincide measures from its start in single precision.
int CPolylinef::Simplify(double tolerance)
{
    if (points.size() < 3)
        return 0;
    const auto measure = [this](std::size_t first, std::size_t last) {
        const Point a(points[first]);
        const Point b(points[last]);
        const bool ring = a == b;
        return [this, a, b, first, ring](std::size_t k) {
            return ring ? points[first].Distance(points[k]) : a.ClosestPointOnSegment(b, Point(points[k]));
        };
    };
    std::vector<char> removed;
    MarkSimplifyRemovals(points.size(), tolerance, removed, measure, NeverCancelled);
    return CompactPoints(points, removed);
}
