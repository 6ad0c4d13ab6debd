#pragma once
// Tidies a loose list of closed outlines before a boundary or a pocket is built
// from them: outlines without area and duplicates are dropped, outlines that
// partly overlap are united into one, and nested outlines stay apart.

#include <memory>
#include <utility>
#include <vector>

class CPolyline;
namespace bv {
class progress;
}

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
