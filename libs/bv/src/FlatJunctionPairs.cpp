#include "FlatJunctionPairs.h"

#include <algorithm>
#include <cmath>

#include "bv/Polyline.h"

namespace bv::detail {

namespace flat_junction_pairs {

struct End {
    double angle;
    Pointf next;
};

// Just before straight down, turning counter-clockwise: an edge straight
// down is taken as leaving to the right of it.
constexpr double kDown = -M_PI / 2 - 1e-9;

}  // namespace flat_junction_pairs

FlatJunctionPairs::FlatJunctionPairs(const std::vector<CPolylinef>& chains)
{
    using namespace flat_junction_pairs;
    std::map<std::array<float, 3>, std::vector<End>> ends;
    for (const CPolylinef& chain : chains) {
        const int n = chain.Size();
        if (n < 2)
            continue;
        for (const bool last : {false, true}) {
            const Pointf& p = chain.At(last ? n - 1 : 0);
            const Pointf& q = chain.At(last ? n - 2 : 1);
            ends[{p.x, p.y, p.z}].push_back({std::atan2(double(q.y) - p.y, double(q.x) - p.x), q});
        }
    }
    // The ends about each point are paired as a sweep across y pairs them:
    // the two either side of the sector that holds the downward direction
    // (the two edges that end there, coming up from below), and so on about
    // the point. Where that joins two outlines into one loop through the point
    // twice, the loop is split there again (AddSimpleLoops): outlines
    // touching at a corner stay loops of their own, and wherever the choice
    // between two simple loops is open, it is the one Clipper's strictly
    // simple union makes.
    std::int64_t pair = 0;
    for (auto& [p, list] : ends) {
        const std::size_t n = list.size();
        if (n < 4 || n % 2 != 0)
            continue;
        std::sort(list.begin(), list.end(), [](const End& a, const End& b) { return a.angle < b.angle; });
        // The first end counter-clockwise from just before straight down.
        std::size_t first = 0;
        while (first < n && list[first].angle < kDown)
            ++first;
        first %= n;
        // Ends first - 1 and first hold the downward direction between them.
        for (std::size_t k = 0; k < n; k += 2) {
            ++pair;
            for (const std::size_t i : {(first + n - 1 + k) % n, (first + k) % n})
                pairs_[{p[0], p[1], p[2], list[i].next.x, list[i].next.y, list[i].next.z}] = pair;
        }
    }
}

std::int64_t FlatJunctionPairs::PairOf(const Pointf& end, const Pointf& next) const
{
    const auto found = pairs_.find({end.x, end.y, end.z, next.x, next.y, next.z});
    return found == pairs_.end() ? 0 : found->second;
}

}  // namespace bv::detail
