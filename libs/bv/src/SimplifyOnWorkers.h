#pragma once
// Ramer-Douglas-Peucker marking of a long polyline on the workers. Stretches,
// and the ranges a split leaves, are independent, and a scan shared out in pieces keeps the
// first of the farthest points just as one scan does, so the flags are those
// of MarkSimplifyRemovals.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#include "PolylineShared.h"
#include "bv/ThreadPool.h"

namespace bv::polyline_detail {

// Ranges of more points than this are scanned in pieces of kScanPiece on all
// the workers; shorter ones are taken whole, each by one worker.
constexpr std::size_t kSharedScanPoints = std::size_t(1) << 16;
constexpr std::size_t kScanPiece = std::size_t(1) << 14;

// MarkSimplifyRemovals for n points; cancelled() is asked on any worker.
template <class Measure, class Cancelled>
bool MarkSimplifyRemovalsOnWorkers(std::size_t n, double tolerance, std::vector<char>& removed, Measure measure,
                                   Cancelled cancelled, std::atomic<std::size_t>* settled = nullptr)
{
    removed.assign(n, 0);
    if (n < 3)
        return true;
    std::atomic<bool> stopped{false};
    ThreadPool pool;
    std::vector<SimplifyRange> stretches = SimplifyStretches(n, tolerance, measure, cancelled);
    if (stretches.empty())
        return false;
    if (stretches.size() > 1) {
        // Each stretch marks its own points only; the longest start first.
        if (settled)
            settled->fetch_add(stretches.size() - 1, std::memory_order_relaxed);
        std::stable_sort(stretches.begin(), stretches.end(), [](const SimplifyRange& a, const SimplifyRange& b) {
            return a.last - a.first > b.last - b.first;
        });
        pool.ParallelFor(
            static_cast<int>(stretches.size()),
            [&](int begin, int end) {
                for (int k = begin; k < end && !stopped; ++k) {
                    const SimplifyRange& stretch = stretches[static_cast<std::size_t>(k)];
                    if (!MarkRangeRemovals(stretch, StretchDepthLimit(stretch), tolerance, removed, measure, cancelled,
                                           settled))
                        stopped = true;
                }
            },
            1);
        return !stopped;
    }
    const std::size_t depthLimit = SimplifyDepthLimit(n);
    std::vector<SimplifyRange> large{{0, n - 1, 0}}, small;
    while (!large.empty()) {
        if (cancelled())
            return false;
        // Plain names, not a structured binding: the lambda below captures
        // them, which clang before 16 refuses for bindings.
        const SimplifyRange range = large.back();
        const std::size_t first = range.first;
        const std::size_t last = range.last;
        large.pop_back();
        const auto distance = measure(first, last);
        const int pieces = static_cast<int>((last - first - 1 + kScanPiece - 1) / kScanPiece);
        std::vector<std::pair<std::size_t, double>> found(static_cast<std::size_t>(pieces), {0, 0.0});
        pool.ParallelFor(
            pieces,
            [&](int begin, int end) {
                for (int piece = begin; piece < end; ++piece) {
                    const std::size_t from = first + static_cast<std::size_t>(piece) * kScanPiece;
                    auto& [split, farthest] = found[static_cast<std::size_t>(piece)];
                    if (!FindSimplifySplit(from, std::min(last, from + kScanPiece + 1), tolerance, distance,
                                           cancelled, split, farthest))
                        stopped = true;
                }
            },
            1);
        if (stopped)
            return false;
        std::size_t split = 0;
        double farthest = 0.0;
        for (const auto& [k, d] : found)
            if (k != 0 && d > farthest) {
                farthest = d;
                split = k;
            }
        if (settled)
            settled->fetch_add(split != 0 ? 1 : last - first - 1, std::memory_order_relaxed);
        if (split == 0) {
            std::fill(removed.begin() + static_cast<std::ptrdiff_t>(first + 1),
                      removed.begin() + static_cast<std::ptrdiff_t>(last), 1);
            continue;
        }
        split = SimplifySplitPoint(range, split, depthLimit);
        for (const SimplifyRange& part : {SimplifyRange{first, split, range.depth + 1},
                                          SimplifyRange{split, last, range.depth + 1}})
            if (part.last - part.first > 1)
                (part.last - part.first > kSharedScanPoints ? large : small).push_back(part);
    }
    // Each range marks its own points only. Taken one at a time, longest
    // first, the last ranges to start are short and the workers finish
    // together.
    std::stable_sort(small.begin(), small.end(), [](const SimplifyRange& a, const SimplifyRange& b) {
        return a.last - a.first > b.last - b.first;
    });
    pool.ParallelFor(
        static_cast<int>(small.size()),
        [&](int begin, int end) {
            for (int k = begin; k < end && !stopped; ++k) {
                if (!MarkRangeRemovals(small[static_cast<std::size_t>(k)], depthLimit, tolerance, removed, measure,
                                       cancelled, settled))
                    stopped = true;
            }
        },
        1);
    return !stopped;
}

} // namespace bv::polyline_detail
