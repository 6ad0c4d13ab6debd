#pragma once
// Runs a computation while another thread cancels its progress as soon as
// the computation has reported any progress, so the cancel lands mid-way.

#include <atomic>
#include <thread>

#include "bv/progress.h"

// With `past`, the cancel waits until the progress has passed that fraction,
// so that it lands in a later stage of the work.
template <class Compute>
auto RunCancelledOnceStarted(const std::shared_ptr<bv::progress>& progress, Compute compute, double past = 0.0)
{
    std::atomic<bool> stop{false};
    std::thread canceller([&] {
        while (!stop && progress->GetFraction() <= past)
            std::this_thread::yield();
        progress->Cancel();
    });
    auto result = compute();
    stop = true;
    canceller.join();
    return result;
}

// The same for a computation that only polls the progress's cancel: the
// cancel comes once it has polled.
template <class Compute>
auto RunCancelledOncePolled(const std::shared_ptr<bv::progress>& progress, Compute compute)
{
    progress->TakeActivity();
    std::atomic<bool> stop{false};
    std::thread canceller([&] {
        while (!stop && !progress->TakeActivity())
            std::this_thread::yield();
        progress->Cancel();
    });
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join()
        {
            stop = true;
            thread.join();
        }
    } join{stop, canceller};
    return compute();
}
