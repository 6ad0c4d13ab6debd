#include "FlatJunctionPairs.h"

#include "EdgeScale.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "bv/PollEvery.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"
#include "bv/progress.h"

namespace bv::detail {

namespace flat_junction_pairs {

// The mesh's weld and the float of its faces: a face's corner lies this close
// to the welded point the chains end at; closer where the part's floats are
// finer (EdgeScale).
constexpr double kSamePoint = 0.003;
// A face whose normal is this close to the vertical lies flat.
constexpr double kFlat = 0.999;
// Faces, or chains weighed as 64 faces (a map insertion each), between two looks at the Cancel.
constexpr std::size_t kItemsPerPoll = std::size_t(1) << 16;

struct End {
    double angle;
    Pointf next;
};

// An angle's place counter-clockwise from `from`, in [0, 2 pi).
double Past(double from, double a)
{
    const double at = std::remainder(a - from, 2 * M_PI);
    return at < 0 ? at + 2 * M_PI : at;
}

// How much of the stretch of angles `width` long counter-clockwise from
// `start` the sector from `from` counter-clockwise to `to` covers.
double Overlap(double start, double width, double from, double to)
{
    const double begin = Past(start, from), span = Past(from, to);
    const double first = std::max(0.0, std::min(width, begin + span) - begin);
    // The part of the sector past a full turn comes round to the start.
    const double wrapped = std::max(0.0, std::min(width, begin + span - 2 * M_PI));
    return first + wrapped;
}

// Unsigned, so that the mix wraps instead of overflowing where the cells are
// fine beside the part's size.
std::int64_t CellKey(double x, double y, double cell)
{
    const auto column = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(x / cell)));
    const auto row = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(y / cell)));
    return static_cast<std::int64_t>(column * 0x100000001b3ULL ^ row);
}

}  // namespace flat_junction_pairs

FlatJunctionPairs::FlatJunctionPairs(const std::vector<CPolylinef>& chains, const std::vector<CFace2>& faces,
                                     bv::progress* progress)
{
    using namespace flat_junction_pairs;
    // Millions of faces and thousands of chains take a good part of a second.
    bv::detail::PollEvery every([progress] { if (progress) progress->CheckCancel(); }, kItemsPerPoll);
    std::map<std::array<float, 3>, std::vector<End>> ends;
    for (const CPolylinef& chain : chains) {
        every.Done(64);
        const int n = chain.Size();
        if (n < 2)
            continue;
        for (const bool last : {false, true}) {
            const Pointf& p = chain.At(last ? n - 1 : 0);
            const Pointf& q = chain.At(last ? n - 2 : 1);
            ends[{p.x, p.y, p.z}].push_back({std::atan2(double(q.y) - p.y, double(q.x) - p.x), q});
        }
    }
    struct Junction {
        Pointf at;
        std::vector<End> ends;
        // The sectors the flat faces cover about it, each counter-clockwise
        // from one angle to another.
        std::vector<std::pair<double, double>> covered;
    };
    std::vector<Junction> junctions;
    for (auto& [p, list] : ends)
        if (list.size() >= 4 && list.size() % 2 == 0)
            junctions.push_back({Pointf(p[0], p[1], p[2]), std::move(list), {}});
    if (junctions.empty())
        return;
    const double samePoint = EdgeScale({&chains}).AtPrecision(kSamePoint);
    const double cell = 2 * samePoint;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> near;
    for (std::size_t j = 0; j < junctions.size(); ++j) {
        const Pointf& p = junctions[j].at;
        for (const double dx : {-samePoint, samePoint})
            for (const double dy : {-samePoint, samePoint}) {
                auto& list = near[CellKey(p.x + dx, p.y + dy, cell)];
                if (list.empty() || list.back() != j)
                    list.push_back(j);
            }
    }
    for (const CFace2& face : faces) {
        every.Done(1);
        const Pointf* v = face.v;
        const double nz = face.CornerNormalZ();
        if (std::fabs(nz) < kFlat)
            continue;
        for (int k = 0; k < 3; ++k) {
            const auto found = near.find(CellKey(v[k].x, v[k].y, cell));
            if (found == near.end())
                continue;
            for (const std::size_t j : found->second) {
                Junction& junction = junctions[j];
                const Pointf& p = junction.at;
                if (std::fabs(double(v[k].x) - p.x) > samePoint || std::fabs(double(v[k].y) - p.y) > samePoint ||
                    std::fabs(double(v[k].z) - p.z) > samePoint)
                    continue;
                const Pointf& b = v[(k + 1) % 3];
                const Pointf& c = v[(k + 2) % 3];
                double from = std::atan2(double(b.y) - p.y, double(b.x) - p.x);
                double to = std::atan2(double(c.y) - p.y, double(c.x) - p.x);
                // Counter-clockwise from one side to the other, the short way.
                if (std::remainder(to - from, 2 * M_PI) < 0)
                    std::swap(from, to);
                junction.covered.emplace_back(from, to);
            }
        }
    }
    // About each point the region and the open sectors alternate; the ends
    // either side of each open sector are paired, so that outlines (holes of
    // a grid) touching at a corner stay loops of their own, and two outlines
    // crossing there are the outline of their union and that of their
    // overlap. Where that joins two outlines into one loop through the point
    // twice (two parts of the region touching at a corner), the loop is split
    // there again (AddSimpleLoops).
    std::int64_t pair = 0;
    for (Junction& junction : junctions) {
        std::vector<End>& list = junction.ends;
        std::sort(list.begin(), list.end(), [](const End& a, const End& b) { return a.angle < b.angle; });
        const std::size_t n = list.size();
        std::vector<char> open(n, 0);
        // A gap between two ends is open unless the faces cover most of it.
        // Its middle alone is no test: the side two faces share often
        // bisects the corner (a square fanned from its centre), and then
        // the rounding of the angles put the middle in neither face.
        for (std::size_t i = 0; i < n; ++i) {
            const double a = list[i].angle, b = list[(i + 1) % n].angle;
            const double width = b > a ? b - a : b - a + 2 * M_PI;
            double covered = 0;
            for (const auto& [from, to] : junction.covered)
                covered += Overlap(a, width, from, to);
            open[i] = covered < width / 2;
        }
        bool alternates = true;
        for (std::size_t i = 0; i < n && alternates; ++i)
            alternates = open[i] != open[(i + 1) % n];
        if (!alternates)
            continue;
        const Pointf& p = junction.at;
        for (std::size_t i = 0; i < n; ++i) {
            if (!open[i])
                continue;
            ++pair;
            for (const End* e : {&list[i], &list[(i + 1) % n]})
                pairs_[{p.x, p.y, p.z, e->next.x, e->next.y, e->next.z}] = pair;
        }
    }
}

std::int64_t FlatJunctionPairs::PairOf(const Pointf& end, const Pointf& next) const
{
    const auto found = pairs_.find({end.x, end.y, end.z, next.x, next.y, next.z});
    return found == pairs_.end() ? 0 : found->second;
}

}  // namespace bv::detail
