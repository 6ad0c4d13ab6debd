// Removal of near-duplicate polylines from a list (imported drawing paths, model outlines).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "bv/PollEvery.h"
#include "bv/Polyline.h"
#include "NearCornerRanks.h"
#include "PolylineDuplicatesPolled.h"

namespace {

// Points (or polylines, each counting as this many) between two polls.
constexpr std::size_t kPointsPerPoll = std::size_t(1) << 16;
constexpr std::size_t kPolylineWork = 16;

// One rule for every form: sort by the boxes' minimum x, reject pairs by their box
// corners, and only then measure the one-sided distance (cut short at 1.5 * tol). Each
// polyline removes at most one later duplicate of itself, the first in that order.
template <class Poly, class CornerDistance, class PolyDistance>
void RemoveDuplicates(std::vector<Poly>& list, double tol, CornerDistance cornerDistance, PolyDistance polyDistance,
                      const std::function<void()>& poll = {})
{
    bv::detail::PollEvery every(poll, kPointsPerPoll);
    const std::size_t n = list.size();
    std::vector<BoundingBox> boxes(n);
    for (std::size_t i = 0; i < n; ++i) {
        every.Done(list[i].points.size() + kPolylineWork);
        boxes[i] = list[i].GetBoundingBox();
    }

    // Sorting an index keeps each box computed once; the order is that of CompareBoxMinX.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Boxes whose minimum x is no number go last, in their own order: no
    // order holds among them otherwise.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return boxes[a].min.x < boxes[b].min.x || (!std::isnan(boxes[a].min.x) && std::isnan(boxes[b].min.x));
    });
    std::vector<Poly> sorted;
    std::vector<BoundingBox> sortedBoxes;
    sorted.reserve(n);
    sortedBoxes.reserve(n);
    for (std::size_t k : order) {
        sorted.push_back(std::move(list[k]));
        sortedBoxes.push_back(boxes[k]);
    }

    // The boxes within the tolerance of i's corners are found through their
    // corners' cells, in the sorted order the strip scan took them.
    bv::detail::NearCornerRanks near(tol);
    for (std::size_t i = 0; i < n; ++i) {
        every.Done(kPolylineWork);
        near.Add(sortedBoxes[i].min, sortedBoxes[i].max, static_cast<uint32_t>(i));
    }
    int removed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        every.Done(sorted[i].points.size() + kPolylineWork);
        if (sorted[i].points.empty())
            continue;
        const BoundingBox& bi = sortedBoxes[i];
        const auto gone = [&](uint32_t j) { return j <= i || sorted[j].points.empty(); };
        near.Offer(bi.min, bi.max, gone, [&](uint32_t j) {
            const BoundingBox& bj = sortedBoxes[j];
            if (std::fabs(bj.min.x - bi.min.x) > 2.0 * tol)
                return false;
            if (!(cornerDistance(bi.min, bj.min) <= tol) || !(cornerDistance(bi.max, bj.max) <= tol))
                return false;
            if (polyDistance(sorted[j], sorted[i], 1.5 * tol) < tol) {
                sorted[j].points.clear();
                ++removed;
                return true;
            }
            return false;
        });
    }
    if (removed > 0)
        sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [](const Poly& p) { return p.points.empty(); }),
                     sorted.end());
    list.swap(sorted);
}

double CornerDistanceXY(const Point& a, const Point& b) { return a.DistanceXY(b); }
double CornerDistance3d(const Point& a, const Point& b) { return a.Distance(b); }

}  // namespace

bool CompareBoxMinX(const CPolyline& a, const CPolyline& b)
{
    return a.GetBoundingBox().min.x < b.GetBoundingBox().min.x;
}

void RemoveDuplicatePolylines(std::vector<CPolyline>& list, double tolerance)
{
    RemoveDuplicates(list, tolerance, CornerDistanceXY,
                     [](const CPolyline& a, const CPolyline& b, double limit) { return a.MaxDistanceXY(b, limit); });
}

void RemoveDuplicatePolylines(std::vector<CPolylinef>& list, double tolerance)
{
    RemoveDuplicates(list, tolerance, CornerDistanceXY,
                     [](const CPolylinef& a, const CPolylinef& b, double limit) { return a.MaxDistanceXY(b, limit); });
}

void RemoveDuplicatePolylines3d(std::vector<CPolylinef>& list, double tolerance)
{
    bv::detail::RemoveDuplicatePolylines3dPolled(list, tolerance, {});
}

void bv::detail::RemoveDuplicatePolylines3dPolled(std::vector<CPolylinef>& list, double tolerance,
                                                  const std::function<void()>& poll)
{
    RemoveDuplicates(
        list, tolerance, CornerDistance3d,
        [](const CPolylinef& a, const CPolylinef& b, double limit) { return a.MaxDistance(b, limit); }, poll);
}
