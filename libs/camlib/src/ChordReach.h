#pragma once

#include <array>
#include <cstddef>

#include "camlib/cl_cutter.h"

struct Point;

namespace cam {
class DropCutterTarget;
}

// How far the whole cutter reaches into a target along a straight move whose
// ends rest on it, bounded along all of the move rather than at samples.
//
// The reach changes by no more than the distance the tip moves. Each end of
// the move, resting on the target, vouches for the move within the tolerance
// of it, and a point between where the reach is at most s vouches for it
// within the tolerance less s either side. Points looked at that close
// together bound the reach along the whole move however the surface turns
// between them; each look is one drop of the cutter, or of it shrunk by up
// to half the tolerance, from the move's own height.
class ChordReach {
public:
    // z0 is the lowest tip height the target's drops start from.
    ChordReach(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, double tolerance, double z0);

    // Where the move from a to b must be split, as the part of the way from a
    // to b: at the first point looked at where the cutter reaches into the
    // target by more than half the tolerance, but no nearer an end than a
    // quarter of the way, so that each split shortens both parts. Negative
    // when the cutter keeps within the tolerance all along.
    double WhereToSplit(const Point& a, const Point& b) const;

private:
    // Whether the cutter given, its tip at tip, stays clear of the target.
    bool Clear(const Point& tip, const bv::cl_cutter& cutter) const;

    // The reaches asked about, from none to half the tolerance, and the
    // cutter shrunk by each: clear, it reaches in no further than that.
    static constexpr std::size_t kLevels = 3;
    std::array<double, kLevels> levels_{};
    std::array<bv::cl_cutter, kLevels> shrunk_;

    const cam::DropCutterTarget& target_;
    double tolerance_;
    double z0_;
};
