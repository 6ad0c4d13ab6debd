#pragma once
// Which facets the STL readers leave out for their corners, counted alike by
// the binary and the ASCII reader.

#include <cmath>

#include "bv/Primitives.h"
#include "bv/StlReader.h"

namespace bv::stl {

// True when the facet's corners are all finite; otherwise the facet is
// counted as left out.
inline bool KeepCorners(const CFace2& face, StlLeftOut& leftOut)
{
    for (const Pointf& p : face.v)
        for (const float c : {p.x, p.y, p.z})
            if (!std::isfinite(c)) {
                ++leftOut.notFinite;
                return false;
            }
    return true;
}

}  // namespace bv::stl
