#pragma once
// Where the flat edge chains of a mesh meet four or more at one point (outlines
// touching at a corner or crossing), which chain ends are joined together, so
// that the loops are the boundary rings of the region the chains bound, kept
// strictly simple (outlines that touch at a point stay loops of their own).
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "bv/Point.h"

class CPolylinef;
struct CFace2;
namespace bv {
class progress;
}

namespace bv::detail {

class FlatJunctionPairs {
public:
    // The chains' ends are weighed against the flat faces that have a corner
    // at them: a sector about a point that no face covers is open. A
    // progress, when given, is polled every so many chains and faces.
    FlatJunctionPairs(const std::vector<CPolylinef>& chains, const std::vector<CFace2>& faces,
                      bv::progress* progress = nullptr);

    // The pair a chain end belongs to (the end point and the chain's next
    // point from it), or 0 where the end is joined as any other.
    std::int64_t PairOf(const Pointf& end, const Pointf& next) const;
    bool Empty() const { return pairs_.empty(); }

private:
    std::map<std::array<float, 6>, std::int64_t> pairs_;
};

}  // namespace bv::detail
