#pragma once
// The drops made along one chord of a path: the chord check drops the cutter
// half a dozen times within a few tenths of a millimetre, and over a grid
// each drop would read every entry of the cells around it, most of them out
// of the cutter's reach. The entries near the chord are copied once and each
// drop reads the copy, with the same answer. Internal to the library.

#include "camlib/cl_geometry.h"

class ProjectedPoint;
struct Point;

namespace cam {
class DropCutterTarget;
}

class NearDrops {
public:
    // Drops onto target, through a copy of what lies near a chord once
    // Narrow is given one and the target is a grid.
    explicit NearDrops(const cam::DropCutterTarget& target);

    // The chord from a to b in plan, for drops of widest or of it narrowed
    // by up to `narrowing` all round, starting no lower than lowest. The
    // copy is the thread's own, made again for each chord.
    void Narrow(const Point& a, const Point& b, const bv::cl_cutter& widest, double narrowing, double lowest);

    // DropCutter with flag 0.
    void Drop(ProjectedPoint& point, const bv::cl_cutter& cutter) const;

    // DropAbove (DropAbove.h).
    void DropAbove(ProjectedPoint& point, const bv::cl_cutter& cutter, double floor) const;

    const cam::DropCutterTarget& Target() const { return target_; }

private:
    const cam::DropCutterTarget& target_;
    const bv::cl_geometry* grid_;
    const bv::cl_geometry::near_t* near_ = nullptr;
};
