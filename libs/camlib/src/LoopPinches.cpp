#include "LoopPinches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "bv/Polyline.h"

// Named, so that no helper of another file in the same unity batch meets these.
namespace loop_pinches {

// More points than this in one cell of the pinch's size: the loop is drawn
// finer than the weld, and its points tell no pinch from a bend.
constexpr std::size_t kMostInACell = 48;

struct CellKey {
    int64_t x, y;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y; }
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& c) const
    {
        return static_cast<std::size_t>(uint64_t(c.x) * 0x9E3779B97F4A7C15ull ^ uint64_t(c.y));
    }
};

}  // namespace loop_pinches

std::vector<CPolylinef> LoopsCutAtPinches(const CPolylinef& loop, double pinch)
{
    using namespace loop_pinches;
    const std::vector<Pointf>& points = loop.points;
    if (points.size() < 4 || !(points.front() == points.back()) || !(pinch > 0))
        return {};
    const std::size_t n = points.size() - 1;
    // Length along the loop up to each point.
    std::vector<double> along(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        along[i + 1] = along[i] + std::hypot(double(points[i + 1].x) - points[i].x, double(points[i + 1].y) - points[i].y);
    const double total = along[n];
    const double apart = 4 * pinch;
    if (!(total > 2 * apart) || !std::isfinite(total))
        return {};
    const auto cellOf = [pinch](const Pointf& p) {
        return CellKey{int64_t(std::floor(double(p.x) / pinch)), int64_t(std::floor(double(p.y) / pinch))};
    };
    // The walk so far (indices into the points) and where each of its
    // points is filed: a point that comes back within the pinch of one on
    // the walk, far enough along both ways, closes the stretch since then as
    // a loop of its own, and the walk goes on from that point across the
    // pinch.
    std::vector<std::size_t> walk;
    std::unordered_map<CellKey, std::vector<std::size_t>, CellKeyHash> filed;  // positions on the walk
    std::vector<CPolylinef> loops;
    const auto closed = [&points](const std::vector<std::size_t>& indices, std::size_t from) {
        CPolylinef part;
        part.points.reserve(indices.size() - from + 1);
        for (std::size_t k = from; k < indices.size(); ++k)
            part.points.push_back(points[indices[k]]);
        part.points.push_back(points[indices[from]]);
        return part;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Pointf& p = points[i];
        const CellKey at = cellOf(p);
        std::size_t cut = walk.size();
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = filed.find({at.x + dx, at.y + dy});
                if (found == filed.end())
                    continue;
                for (const std::size_t w : found->second) {
                    const Pointf& q = points[walk[w]];
                    const double between = along[i] - along[walk[w]];
                    if (std::hypot(double(p.x) - q.x, double(p.y) - q.y) <= pinch && between > apart &&
                        total - between > apart && (cut == walk.size() || w > cut))
                        cut = w;
                }
            }
        if (cut < walk.size()) {
            if (walk.size() - cut >= 3)
                loops.push_back(closed(walk, cut));
            for (std::size_t k = cut + 1; k < walk.size(); ++k) {
                std::vector<std::size_t>& cell = filed[cellOf(points[walk[k]])];
                cell.erase(std::find(cell.begin(), cell.end(), k));
            }
            walk.resize(cut + 1);
        }
        std::vector<std::size_t>& cell = filed[at];
        if (cell.size() >= kMostInACell)
            return {};
        cell.push_back(walk.size());
        walk.push_back(i);
    }
    if (loops.empty())
        return {};
    if (walk.size() >= 3)
        loops.push_back(closed(walk, 0));
    return loops;
}
