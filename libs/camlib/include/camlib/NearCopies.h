#pragma once
// Outlines drawn more than once. A drawing's closed outlines are filled by the
// odd rule, under which two copies of one outline cancel each other: what is
// drawn twice is kept once, whichever reader brought it.

#include <cmath>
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

// How far an outline's chords stray from the curves they were cut from: at
// most `most`, and where its segments stray by different amounts (straight
// sides beside arcs) each segment's own, `segments[k]` for the one from point k
// to the next, the last closing the ring. None for straight lines.
struct CutStray {
    double most = 0.0;
    // In single precision, rounded up (Up): a drawing's curves may make
    // millions of chords.
    std::vector<float> segments;

    CutStray() = default;
    explicit CutStray(double uniform) : most(uniform > 0.0 && uniform < HUGE_VAL ? uniform : 0.0) {}
    // Segment k's stray; `most` where only that is known.
    double At(std::size_t k) const { return k < segments.size() ? segments[k] : most; }
    static float Up(double stray)
    {
        const auto f = static_cast<float>(stray);
        return static_cast<double>(f) < stray ? std::nextafter(f, HUGE_VALF) : f;
    }
    // Takes `segments` as they are: what is no number or less than none is
    // none, `most` their largest, and segments all alike are kept as `most` alone.
    void Settle();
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
// from its curve as `strays[i]` says for the outline list[i] (none for an
// outline of straight sides, or past the end of `strays`): two cuts of one
// shape, made at other points or the other way round, lie that far apart
// beside their curves. A point of one outline is a copy's where it lies within
// the tolerance and the stray of the other's segment beside it: a straight
// side strays by nothing, however far the arcs of its outline do. Their
// areas may differ by both strays along their length. On return `strays`
// holds the stray of each kept outline, in the list's new order, for a later
// check to carry on. The first `toldApart` outlines are known to be no copies
// of one another (an earlier check kept them all) and are not compared again:
// all of them are kept.
std::size_t RemoveNearCopiesOfCutOutlines(std::vector<CPolyline>& list, std::vector<CutStray>& strays,
                                          double tolerance, const std::shared_ptr<bv::progress>& progress = nullptr,
                                          NearCopyWork* work = nullptr, std::size_t toldApart = 0);
