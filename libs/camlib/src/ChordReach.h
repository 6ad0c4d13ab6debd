#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "camlib/cl_cutter.h"

struct Point;
class NearDrops;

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
//
// The cutter moved in by s all round lies inside the cutter lifted by s, so
// where the whole cutter, dropped over a point of the move, rests at most s
// above it, the reach there is at most s: the drops the caller made on the
// move vouch for it as looks do, and answer the looks near them without a
// drop of their own.
class ChordReach {
public:
    // z0 is the lowest tip height the target's drops start from.
    ChordReach(const cam::DropCutterTarget& target, const bv::cl_cutter& cutter, double tolerance, double z0);

    // A point of the move where the reach is known: at the part t of the way
    // from a to b, the cutter reaches in no further than reach.
    struct Known {
        double t;
        double reach;
    };

    // The reach at a point of the move at height moveZ over which the whole
    // cutter, dropped in full or from no lower than the move, came to rest
    // at restZ: no more than how far it rests above the move.
    static double ReachAbove(double restZ, double moveZ);

    // Where the move from a to b must be split, as the part of the way from a
    // to b: at the first point looked at where the cutter reaches into the
    // target by more than half the tolerance, but no nearer an end than a
    // quarter of the way, so that each split shortens both parts. Negative
    // when the cutter keeps within the tolerance all along. `known` holds
    // points whose reach the caller has found, in order along the move; the
    // move is looked at only where they leave it unvouched for.
    // `drops`, when given, drops onto the target along this move.
    double WhereToSplit(const Point& a, const Point& b, std::span<const Known> known = {},
                        const NearDrops* drops = nullptr) const;

    // Whether WhereToSplit drops the cutter anywhere along the move from a
    // to b: the ends of a move no longer than twice the tolerance vouch for
    // all of it.
    bool LooksAlong(const Point& a, const Point& b) const;

private:
    // Whether the move, its reach known to be at most `reached` at the
    // distance `at` along it, goes on beyond what that point vouches for.
    bool StepsOn(double at, double reached, double length) const
    {
        return at + (tolerance_ - reached) + tolerance_ < length;
    }

    // Whether the cutter given, its tip at tip, stays clear of the target.
    bool Clear(const Point& tip, const bv::cl_cutter& cutter, const NearDrops* drops) const;

    // The reaches asked about, from none to half the tolerance, and the
    // cutter shrunk by each: clear, it reaches in no further than that.
    static constexpr std::size_t kLevels = 3;
    std::array<double, kLevels> levels_{};
    std::array<bv::cl_cutter, kLevels> shrunk_;

    const cam::DropCutterTarget& target_;
    double tolerance_;
    double z0_;
};
