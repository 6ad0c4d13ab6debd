/*
 * Sends each drop to the grid through the entries last gathered around a chord, or straight to the
 * target when it is no grid or Narrow has not yet been called.
 */
#include "NearDrops.h"

#include "camlib/DropCutterTarget.h"
#include "camlib/ProjectedPoint.h"
#include "camlib/cl_cutter.h"
#include "DropAbove.h"

NearDrops::NearDrops(const cam::DropCutterTarget& target)
    : target_(target), grid_(dynamic_cast<const bv::cl_geometry*>(&target))
{
}

void NearDrops::Narrow(const Point& a, const Point& b, const bv::cl_cutter& widest, double narrowing,
                       double lowest)
{
    if (grid_ == nullptr)
        return;
    // Kept between chords so that its room is allocated once per thread.
    thread_local bv::cl_geometry::near_t near;
    grid_->Gather(near, a, b, widest, narrowing, lowest);
    // The copy belongs to the calling thread, so drops must follow on that thread before another
    // NearDrops narrows there and refills it.
    near_ = &near;
}

void NearDrops::Drop(ProjectedPoint& point, const bv::cl_cutter& cutter) const
{
    if (near_ != nullptr)
        grid_->DropCutter(*near_, point, cutter);
    else
        target_.DropCutter(point, cutter, 0);
}

void NearDrops::DropAbove(ProjectedPoint& point, const bv::cl_cutter& cutter, double floor) const
{
    RaiseToFloor(point, floor);
    Drop(point, cutter);
}
