#pragma once
// Tidies a loose list of closed outlines before a boundary or a pocket is built
// from them: outlines without area and duplicates are dropped, outlines that
// partly overlap are united into one, and nested outlines stay apart. From such a
// list BuildPocketRegions makes the regions a clearing works on, deciding what is
// an island by nesting alone.

#include <memory>
#include <utility>
#include <vector>

#include "bv/Polyline2d.h"

class CPolyline;
namespace bv {
class progress;
}

namespace cam {

// One area to clear: a closed outer boundary (counter-clockwise) with the closed
// boundaries of the holes directly inside it (clockwise).
struct pocket_region {
    CPolyline2d outer;
    std::vector<CPolyline2d> islands;
};

}  // namespace cam

// Rewrites the list in place: every outline left is closed, runs counter-clockwise
// and has its coordinates truncated to multiples of 0.001. Returns the number of
// outlines removed as duplicates plus the number absorbed into a union. The
// progress gets six children, one per phase; when it reports a cancel the call
// returns 0 and the list may be incomplete, so callers test the progress after it.
int MergePocketContours(std::vector<CPolyline>& contours, std::shared_ptr<bv::progress> progress);

// The name the machining-region code uses for the same routine.
inline int MergeContours(std::vector<CPolyline>& contours, std::shared_ptr<bv::progress> progress)
{
    return MergePocketContours(contours, std::move(progress));
}

// Simplifies every outline with the tolerance, replaces a self-crossing outline by
// the union of its pieces (pieces under tolerance squared in area are lost), merges
// the pieces as MergePocketContours does unless keepSeparate is not 0, and nests
// them by the even-odd rule: an outline inside another is its island, an outline
// inside that island a region of its own. Regions come depth first, each before the
// regions inside its islands. The progress gets five children; a cancel gives an
// empty list.
std::vector<cam::pocket_region> BuildPocketRegions(const std::vector<CPolyline>& contours, int keepSeparate,
                                                   double tolerance, std::shared_ptr<bv::progress> progress);
std::vector<cam::pocket_region> BuildPocketRegions(const std::vector<CPolyline2d>& contours, int keepSeparate,
                                                   double tolerance, std::shared_ptr<bv::progress> progress);
