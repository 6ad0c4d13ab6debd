#pragma once
// Cancels a computation mid-way from its own working thread: the progress
// tree's hook cancels at the exact point of the work the test names, so the
// outcome is the same on an idle machine and on a loaded one, and a test
// never passes because the work ended before a cancel came.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "bv/progress.h"

// Sets a hook on `root` that cancels the tree, in the thread that stepped or
// polled, the first time `due` (asked with what the hook is told) says so,
// and then calls `then` there (to note how far the work had come); the
// destructor takes the hook off again. `due` may be asked from several
// threads at once.
class CancelWhen {
public:
    using Due = std::function<bool(bv::progress_event, bv::progress*)>;

    CancelWhen(std::shared_ptr<bv::progress> root, Due due, std::function<void()> then = {})
        : root_(std::move(root)), due_(std::move(due)), then_(std::move(then))
    {
        root_->SetHook([this](bv::progress_event event, bv::progress* source) {
            if (fired_.load() || !due_(event, source) || fired_.exchange(true))
                return;
            firedAt_ = root_->GetFraction();
            root_->Cancel();
            if (then_)
                then_();
        });
    }
    CancelWhen(const CancelWhen&) = delete;
    CancelWhen& operator=(const CancelWhen&) = delete;
    ~CancelWhen() { root_->SetHook(nullptr); }

    // Whether the cancel was made, and the overall fraction it was made at.
    bool Fired() const { return fired_.load(); }
    double FiredAt() const { return firedAt_.load(); }

private:
    std::shared_ptr<bv::progress> root_;
    Due due_;
    std::function<void()> then_;
    std::atomic<bool> fired_{false};
    std::atomic<double> firedAt_{-1.0};
};

// Cancels at the first step that takes the overall fraction of `root` past
// `past`, or with `onPoll` at the first step or poll of any kind.
class CancelAtFraction : public CancelWhen {
public:
    CancelAtFraction(const std::shared_ptr<bv::progress>& root, double past, bool onPoll = false)
        : CancelWhen(root, [root = root.get(), past, onPoll](bv::progress_event event, bv::progress*) {
              return onPoll || (event == bv::progress_event::step && root->GetFraction() > past);
          })
    {
    }
};

// Runs `compute`, cancelled once its progress has passed `past`; fails the
// test when the work never got that far, so that a cancel that came too
// late cannot pass for one that was honoured.
template <class Compute>
auto RunCancelledOnceStarted(const std::shared_ptr<bv::progress>& progress, Compute compute, double past = 0.0)
{
    CancelAtFraction cancel(progress, past);
    struct Expect {
        CancelAtFraction& cancel;
        double past;
        ~Expect() { EXPECT_TRUE(cancel.Fired()) << "the work ended before its progress passed " << past; }
    } expect{cancel, past};
    return compute();
}

// The same for a computation that only polls the progress's cancel: the
// cancel comes at its first step or poll.
template <class Compute>
auto RunCancelledOncePolled(const std::shared_ptr<bv::progress>& progress, Compute compute)
{
    CancelAtFraction cancel(progress, 0.0, true);
    struct Expect {
        CancelAtFraction& cancel;
        ~Expect() { EXPECT_TRUE(cancel.Fired()) << "the work never stepped or polled its progress"; }
    } expect{cancel};
    return compute();
}
