/*
 * Runs one job at a time on a background thread, while the calling thread wakes at intervals to
 * pass the job's phase and fraction to the progress callback. A caller told to stop raises the
 * job's stop flag, cuts its log off and returns without waiting. The slot then stays busy until
 * that job ends, and the next call waits for it, still asking its own callback. The slot's mutex
 * guards the busy and done flags.
 */
#include "StepWorker.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Hands the worker's lines to the caller's logger until the caller leaves;
// after Close no line reaches it, so a logger the caller drops is never used.
class ForwardSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit ForwardSink(std::shared_ptr<spdlog::logger> target) : target_(std::move(target)) {}
    void Close()
    {
        // The base class holds this same mutex while it writes a line, so Close waits for one
        // under way.
        std::lock_guard lock(mutex_);
        target_.reset();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        if (target_)
            target_->log(msg.time, msg.source, msg.level, msg.payload);
    }
    void flush_() override
    {
        if (target_)
            target_->flush();
    }

private:
    std::shared_ptr<spdlog::logger> target_;
};

// Owned by caller and thread together, since either may be the last to use it.
struct Work {
    StepWorkState state;
    std::shared_ptr<ForwardSink> sink;
    std::shared_ptr<spdlog::logger> log;
    std::exception_ptr error;
    bool done = false;  // under the slot's lock
};

// The one worker. Made on first use, after the library's own statics, so it
// is torn down before them: a cancelled worker still running at exit is
// waited for while the library is whole.
struct Slot {
    std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    bool busy = false;
    ~Slot()
    {
        if (thread.joinable())
            thread.join();
    }
};

Slot& TheSlot()
{
    static Slot slot;
    return slot;
}

}  // namespace

bool StepImportEnding()
{
    Slot& slot = TheSlot();
    std::lock_guard lock(slot.mutex);
    return slot.busy;
}

// True only when the work ended and the last report was answered with yes; an exception from the
// work is rethrown here. The work can outlive this call, so it must not refer to the caller's
// locals.
bool RunStepWork(std::function<void(StepWorkState&, spdlog::logger&)> work,
                 const std::function<bool(StepImportPhase, double)>& progress)
{
    auto answer = [&](StepImportPhase phase, double fraction) { return !progress || progress(phase, fraction); };
    if (!answer(StepImportPhase::Reading, 0))
        return false;
    Slot& slot = TheSlot();
    std::unique_lock lock(slot.mutex);
    while (slot.busy) {
        if (slot.ended.wait_for(lock, kStepProgressInterval, [&] { return !slot.busy; }))
            break;
        // Unlocked during the callback, or the ending worker could not clear `busy`, and a
        // callback asking StepImportEnding would block on its own lock.
        lock.unlock();
        const bool going = answer(StepImportPhase::Reading, 0);
        lock.lock();
        if (!going)
            return false;
    }
    // An ended thread stays joinable, and assigning over a joinable one terminates the program.
    if (slot.thread.joinable())
        slot.thread.join();

    auto shared = std::make_shared<Work>();
    shared->sink = std::make_shared<ForwardSink>(spdlog::default_logger());
    shared->log = std::make_shared<spdlog::logger>("step", shared->sink);
    shared->log->set_level(spdlog::default_logger()->level());
    slot.busy = true;
    slot.thread = std::thread([&slot, shared, work = std::move(work)] {
        try {
            work(shared->state, *shared->log);
        } catch (...) {
            shared->error = std::current_exception();
        }
        std::lock_guard end(slot.mutex);
        shared->done = true;
        slot.busy = false;
        slot.ended.notify_all();
    });
    auto leave = [&] {
        shared->state.stop = true;
        shared->sink->Close();
    };
    while (!slot.ended.wait_for(lock, kStepProgressInterval, [&] { return shared->done; })) {
        lock.unlock();
        bool going = false;
        try {
            going = answer(static_cast<StepImportPhase>(shared->state.phase.load()), shared->state.fraction);
        } catch (...) {
            // A callback that throws leaves the worker just as a no does.
            leave();
            throw;
        }
        lock.lock();
        if (!going) {
            leave();
            return false;
        }
    }
    slot.thread.join();
    lock.unlock();
    if (shared->error)
        std::rethrow_exception(shared->error);
    return answer(static_cast<StepImportPhase>(shared->state.phase.load()), 1);
}
