#pragma once
// Which facets the STL readers leave out for their corners, counted alike by
// the binary and the ASCII reader.

#include <cmath>

#include "bv/Primitives.h"
#include "bv/StlReader.h"

namespace bv::stl {

// True when the facet's corners are all finite and within kStlMaxCoordinate;
// otherwise the facet is counted as left out.
inline bool KeepCorners(const CFace2& face, StlLeftOut& leftOut)
{
    bool beyond = false;
    for (const Pointf& p : face.v)
        for (const float c : {p.x, p.y, p.z}) {
            if (!std::isfinite(c)) {
                ++leftOut.notFinite;
                return false;
            }
            beyond = beyond || std::fabs(c) > kStlMaxCoordinate;
        }
    if (beyond)
        ++leftOut.beyondReach;
    return !beyond;
}

}  // namespace bv::stl
