#include "LoopMaterialSide.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "bv/BoundingBox.h"
#include "bv/Polyline.h"
#include "bv/Primitives.h"

// Named, so that no helper of another file in the same unity batch meets these.
namespace loop_material_side {

// The mesh's weld and the float the faces are kept in: a loop's point and the
// face corner it was found at lie this close.
constexpr double kSamePoint = 0.003;
constexpr double kCell = 2 * kSamePoint;
// A face whose normal is this close to the vertical lies flat.
constexpr double kFlat = 0.999;

using Cell = std::array<int64_t, 3>;

struct CellHash {
    std::size_t operator()(const Cell& c) const
    {
        return static_cast<std::size_t>(uint64_t(c[0]) * 0x9E3779B97F4A7C15ull ^ uint64_t(c[1]) * 0xC2B2AE3D27D4EB4Full ^
                                        uint64_t(c[2]));
    }
};

Cell CellOf(double x, double y, double z)
{
    return {int64_t(std::floor(x / kCell)), int64_t(std::floor(y / kCell)), int64_t(std::floor(z / kCell))};
}

bool Near(const Pointf& a, const Pointf& b)
{
    return std::fabs(double(a.x) - b.x) <= kSamePoint && std::fabs(double(a.y) - b.y) <= kSamePoint &&
           std::fabs(double(a.z) - b.z) <= kSamePoint;
}

double Side(const Pointf& a, const Pointf& b, double x, double y)
{
    return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
}

}  // namespace loop_material_side

std::vector<char> LoopsWithMaterialInside(const std::vector<const CPolylinef*>& loops,
                                          const std::vector<CFace2>& faces)
{
    using namespace loop_material_side;
    // Every segment's first point filed in each cell its reach touches, so
    // that a face's corner finds it in its own cell.
    struct Segment {
        uint32_t loop, index;
    };
    std::unordered_map<Cell, std::vector<Segment>, CellHash> filed;
    std::vector<std::array<double, 2>> centres(loops.size());
    // Which way each loop turns: its inside lies to the left of every
    // segment of a loop turning left, however its outline winds in and out
    // about its centre (the notches between a fan's bars or a gear's teeth,
    // a step the rounding left); 0 where the loop encloses nothing.
    std::vector<int> turns(loops.size(), 0);
    for (uint32_t l = 0; l < loops.size(); ++l) {
        const CPolylinef& loop = *loops[l];
        const BoundingBox box = loop.GetBoundingBox();
        centres[l] = {(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
        double area = 0;
        for (int i = 0; i + 1 < loop.Size(); ++i)
            area += (double(loop.At(i).x) - centres[l][0]) * (double(loop.At(i + 1).y) - centres[l][1]) -
                    (double(loop.At(i + 1).x) - centres[l][0]) * (double(loop.At(i).y) - centres[l][1]);
        turns[l] = area > 0 ? 1 : area < 0 ? -1 : 0;
        for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(loop.Size()); ++i) {
            const Pointf& p = loop.At(static_cast<int>(i));
            const Cell low = CellOf(p.x - kSamePoint, p.y - kSamePoint, p.z - kSamePoint);
            const Cell high = CellOf(p.x + kSamePoint, p.y + kSamePoint, p.z + kSamePoint);
            for (int64_t x = low[0]; x <= high[0]; ++x)
                for (int64_t y = low[1]; y <= high[1]; ++y)
                    for (int64_t z = low[2]; z <= high[2]; ++z)
                        filed[{x, y, z}].push_back({l, i});
        }
    }
    // Per loop: flat faces within it facing up or down, and walls rising or
    // falling from it; per segment, flat faces within it or outside it.
    enum : char { kInsideUp = 1, kInsideDown = 2, kWallUp = 4, kWallDown = 8 };
    enum : char { kWithin = 1, kBeyond = 2 };
    std::vector<char> seen(loops.size(), 0);
    std::vector<std::vector<char>> sides(loops.size());
    for (std::size_t l = 0; l < loops.size(); ++l)
        sides[l].assign(static_cast<std::size_t>(std::max(loops[l]->Size() - 1, 0)), 0);
    for (const CFace2& face : faces) {
        const Pointf* v = face.v;
        const double nz = face.CornerNormalZ();
        const bool flat = std::fabs(nz) >= kFlat;
        for (int k = 0; k < 3; ++k) {
            const Pointf& a = v[k];
            const auto found = filed.find(CellOf(a.x, a.y, a.z));
            if (found == filed.end())
                continue;
            for (const Segment& s : found->second) {
                const CPolylinef& loop = *loops[s.loop];
                const Pointf& p = loop.At(static_cast<int>(s.index));
                const Pointf& q = loop.At(static_cast<int>(s.index) + 1);
                if (!Near(a, p))
                    continue;
                // The face's side of the segment against the loop's centre.
                for (int other = 1; other < 3; ++other) {
                    if (!Near(v[(k + other) % 3], q))
                        continue;
                    const Pointf& c = v[(k + 3 - other) % 3];
                    if (!flat) {
                        const double rise = double(c.z) - p.z;
                        seen[s.loop] |= rise > kSamePoint ? kWallUp : rise < -kSamePoint ? kWallDown : 0;
                        continue;
                    }
                    const double faceSide = Side(p, q, c.x, c.y);
                    const double centre = turns[s.loop] != 0 ? double(turns[s.loop])
                                                              : Side(p, q, centres[s.loop][0], centres[s.loop][1]);
                    const double facing = face.normal.z != 0 ? double(face.normal.z) : nz;
                    if (faceSide == 0 || centre == 0)
                        continue;
                    const bool beyond = (faceSide > 0) != (centre > 0);
                    sides[s.loop][s.index] |= beyond ? kBeyond : kWithin;
                    if (!beyond)
                        seen[s.loop] |= facing > 0 ? kInsideUp : kInsideDown;
                }
            }
        }
    }
    std::vector<char> outer(loops.size(), 0);
    for (std::size_t l = 0; l < loops.size(); ++l) {
        // Where pieces of the region touch at points the weld joins them,
        // and a loop may run round an outline and along pieces beyond it (a
        // fan's crowded bar ends), or round a hole and along slivers within
        // it: the side the material lies on along most of its length holds.
        double within = 0, beyond = 0;
        for (std::size_t i = 0; i < sides[l].size(); ++i) {
            if (sides[l][i] != kWithin && sides[l][i] != kBeyond)
                continue;
            const Pointf& p = loops[l]->At(static_cast<int>(i));
            const Pointf& q = loops[l]->At(static_cast<int>(i) + 1);
            (sides[l][i] == kWithin ? within : beyond) += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        }
        const bool materialBeyond =
            beyond >= within && std::any_of(sides[l].begin(), sides[l].end(), [](char s) { return s & kBeyond; });
        // Material within the loop ends there where the flat faces within
        // face away from the walls (a plate's top and bottom, a boss's top);
        // the floor of a blind hole faces its walls.
        outer[l] = !materialBeyond && (((seen[l] & kInsideUp) && (seen[l] & kWallDown)) ||
                                       ((seen[l] & kInsideDown) && (seen[l] & kWallUp)));
    }
    return outer;
}
