#pragma once
// A progress object split into one child per phase of a computation. Starting a
// child's steps clears that child's own cancel, so a cancel is always read from
// the parent, which keeps it.

#include <memory>

#include "bv/progress.h"

namespace cam::pocketing {

class PhaseProgress {
public:
    // A null progress is replaced by a fresh one, so callers may pass none.
    PhaseProgress(std::shared_ptr<bv::progress>& progress, int phases)
        : parent_(progress ? progress : (progress = bv::progress::Create()))
    {
        parent_->CreateChildren(phases);
    }

    // Starts phase i with a step count and makes it the current phase.
    bv::progress& Start(int i, int steps)
    {
        current_ = parent_->GetChild(i);
        current_->SetSteps(steps);
        return *current_;
    }
    std::shared_ptr<bv::progress> Child(int i) { return parent_->GetChild(i); }

    void Step() { current_->Step(); }
    // One step of the current phase; true when the computation is cancelled.
    bool StepCancelled()
    {
        Step();
        return Cancelled();
    }
    bool Cancelled() { return parent_->IsCancelled(); }
    void EndPhase() { current_->Finish(); }
    void Finish() { parent_->Finish(); }

private:
    std::shared_ptr<bv::progress> parent_;
    std::shared_ptr<bv::progress> current_;
};

}  // namespace cam::pocketing
