#pragma once
// Looking at a cancel from work whose single steps are too small to look on
// each one, or that only ever reaches the model through drops: a contour's
// probes and lifts, a filter over every bend of a net. Both throw
// bv::progress_exception once the progress is cancelled, so the work ends
// wherever it is, with nothing handed back as done.
#include <atomic>

#include "bv/progress.h"
#include "camlib/DropCutterTarget.h"

namespace cam {

// Counts steps and looks at the cancel once every `every` of them; without a
// progress it never looks.
class CancelPoll {
public:
    CancelPoll(bv::progress* progress, unsigned every) : progress_(progress), every_(every > 0 ? every : 1) {}

    void Step()
    {
        if (progress_ == nullptr || ++count_ < every_)
            return;
        count_ = 0;
        progress_->CheckCancel();
    }

private:
    bv::progress* progress_;
    unsigned every_;
    unsigned count_ = 0;
};

// Drops onto another target and looks at the cancel once every `every` drops:
// work that reaches the model only through it hears a cancel within that many
// drops, however long its contour or its segments are. Safe from many threads
// at once, as the target it drops onto.
class CancellingTarget : public DropCutterTarget {
public:
    CancellingTarget(const DropCutterTarget& target, bv::progress& progress, unsigned every)
        : target_(target), progress_(progress), every_(every > 0 ? every : 1)
    {
        flatAngle = target.flatAngle;
        flatCosine = target.flatCosine;
    }

    bool DropCutter(ProjectedPoint& point, const bv::cl_cutter& cutter, int flag) const override
    {
        if (drops_.fetch_add(1, std::memory_order_relaxed) % every_ == every_ - 1)
            progress_.CheckCancel();
        return target_.DropCutter(point, cutter, flag);
    }

private:
    const DropCutterTarget& target_;
    bv::progress& progress_;
    unsigned every_;
    mutable std::atomic<unsigned> drops_{0};
};

} // namespace cam
