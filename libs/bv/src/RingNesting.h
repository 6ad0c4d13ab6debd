#pragma once
// The regions the odd rule fills between rings that neither cross nor touch:
// each ring lying inside an even number of others, with the rings directly
// inside it as its holes. No region encloses a point of another, so each can
// be tessellated as a polygon of its own; nested rings (a target of thousands
// of circles) then make thousands of small polygons, not one whose every line
// across meets all of them.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "bv/Point.h"
#include "RingEdgeTree.h"

namespace bv::extrusion_detail {

// The ring's area, positive where it turns counter-clockwise.
double SignedArea(const std::vector<Point>& ring);

// The regions as the indices of their rings, the enclosing ring first, in the
// order of their first ring, from the rings and their edges so filed. Rings
// of fewer than three points belong to none. Nothing when a ring encloses no
// area, for which the nesting has no answer. `poll` runs every so many rings.
std::optional<std::vector<std::vector<std::size_t>>> OddRuleRegions(const std::vector<std::vector<Point>>& rings,
                                                                    const FiledRings& filing,
                                                                    const std::function<void()>& poll);

}  // namespace bv::extrusion_detail
