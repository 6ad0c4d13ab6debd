#pragma once
// Outlines drawn more than once. A drawing's closed outlines are filled by the
// odd rule, under which two copies of one outline cancel each other: what is
// drawn twice is kept once, whichever reader brought it.

#include <cstddef>
#include <memory>
#include <vector>

#include "bv/Polyline.h"

namespace bv {
class progress;
}

// The work of a near-copy check: the pairs of outlines it compared (those
// whose boxes lie within the tolerance of each other), and the outlines whose
// segments it filed for measuring against (outlines walked alongside each
// other need none).
struct NearCopyWork {
    std::size_t comparisons = 0;
    std::size_t reachBuilds = 0;
};

// Keeps an outline unless an earlier kept one is a near copy of it: every point
// of each lies within the tolerance of the other (in XY), and the two enclose
// about the same area and are about as long. The two sides of a thin ring lie
// within the tolerance of each other too, but their areas differ by the ring's
// width along its length, and both stay. Outlines are compared as closed
// rings, whether or not their last point repeats the first, and whichever
// way they run; the kept ones are left as they came. Returns how
// many were dropped, for the user to be told. Only outlines whose boxes lie
// within the tolerance of each other are compared, found through an index of
// what is kept. A progress, when given, is polled for its cancel
// (bv::progress_exception).
std::size_t RemoveNearDuplicatePolylines(std::vector<CPolyline>& list, double tolerance,
                                         const std::shared_ptr<bv::progress>& progress = nullptr,
                                         NearCopyWork* work = nullptr);

// The same for outlines cut from curves into chords, each of which strays
// from its curve by at most `strays[i]` for the outline list[i] (none for an
// outline of straight sides, or past the end of `strays`): two cuts of one
// shape, made at other points or the other way round, lie that far apart
// beside their curves. A point of one outline is measured against the other
// within the tolerance and the other's stray, and their areas may differ by
// both strays along their length. On return `strays` holds the stray of
// each kept outline, in the list's new order, for a later check to carry on.
std::size_t RemoveNearCopiesOfCutOutlines(std::vector<CPolyline>& list, std::vector<double>& strays,
                                          double tolerance, const std::shared_ptr<bv::progress>& progress = nullptr,
                                          NearCopyWork* work = nullptr);
