#pragma once
// The placements of a large part's objects baked into their faces on a
// worker behind a progress window: copies are baked away from the GUI
// thread, reading the objects only, and handed over once made. A Cancel
// leaves the objects as they were.

#include <functional>
#include <memory>
#include <vector>

class CPolygonModel2;
class bvPolygonObject;
namespace bv {
class progress;
}

// Parts of fewer triangles are baked in place: some 0.1 s on the GUI thread
// under a fast processor, the most it may be held.
constexpr double kBakedTrianglesInPlaceBelow = 250000.0;

bool BakeIsShort(const CPolygonModel2& model);

// Copies of the objects with their placements baked in, as ApplyPlacement
// bakes them. Any thread; the progress's cancel is heard between objects
// (bv::progress_exception).
std::vector<std::shared_ptr<bvPolygonObject>> BakedCopies(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                                                         bv::progress& progress);

// BakedCopies behind a progress window, then `install` with them, the window
// still up. False, `install` not run, after a Cancel or a failure (said in a
// message).
bool BakeBehindProgress(const std::vector<std::shared_ptr<bvPolygonObject>>& objects,
                        const std::function<void(std::vector<std::shared_ptr<bvPolygonObject>>)>& install);
