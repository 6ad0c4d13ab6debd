#include "camlib/C3AxisSetup.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "camlib/CAMGeometry.h"
#include "bv/MemoryWatch.h"
#include "bv/PolledBarEnd.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/MachineOp.h"
#include "camlib/Translate.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(250);
constexpr unsigned kBarRange = 1000;

// What the worker leaves for the calling thread; read only after the join,
// except `ended`, which also wakes the poll.
struct CalculationRun {
    std::mutex lock;
    std::condition_variable endedSignal;
    bool ended = false;
    bool result = false;
    int code = 0;
    std::exception_ptr exception;

    void MarkEnded()
    {
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        endedSignal.notify_all();
    }
    // Waits up to the interval; true once the worker has ended.
    bool WaitForEnd(std::chrono::milliseconds interval)
    {
        std::unique_lock<std::mutex> guard(lock);
        return endedSignal.wait_for(guard, interval, [this] { return ended; });
    }
};

// The operation at which a failed calculation stopped: the first enabled one
// that still needs calculating.
std::wstring FailedOperationName(const cam_setup& setup)
{
    for (const auto& op : setup.GetOps())
        if (op->IsEnabled() && op->NeedsCalculation())
            return op->GetDescription();
    return {};
}

}  // namespace

std::wstring OutOfMemoryText()
{
    return bv::Translate("There was not enough memory available to generate\n") +
           bv::Translate("a toolpath at the specified tolerance.  Try reducing\n") +
           bv::Translate("the tolerance or using a smaller geometry.\n");
}

std::wstring StoppingText() { return bv::Translate("Stopping\u2026"); }

std::wstring NoOperationsText() { return bv::Translate("No machine operations enabled"); }

std::shared_ptr<C3AxisSetup> MakeC3AxisSetup(const std::wstring& name) { return std::make_shared<C3AxisSetup>(name); }

bool C3AxisSetup::CalculateSetup(std::shared_ptr<CAMGeometry> target, std::shared_ptr<bvProgressBar> bar,
                                 std::wstring& error)
{
    return CalculateSetupMaking([target] { return target; }, std::move(bar), error);
}

bool C3AxisSetup::CalculateSetupMaking(std::function<std::shared_ptr<CAMGeometry>()> makeTarget,
                                       std::shared_ptr<bvProgressBar> bar, std::wstring& error)
{
    const std::shared_ptr<bv::progress> root = bv::progress::Create();
    // The operations this run calculates: a Cancel that arrives after they
    // are done leaves them holding nothing, to be calculated.
    std::vector<std::shared_ptr<CMachineOp>> outOfDate;
    for (const auto& op : GetOps())
        if (op->IsEnabled() && op->NeedsCalculation())
            outOfDate.push_back(op);
    // The window is up before the worker starts: its first step, making the
    // target, can take a second.
    bar->SetRange(0, kBarRange, bv::Translate("Calculate Setup"));
    bar->Show();
    CalculationRun run;
    bv::MemoryWatch watch(root);
    bv::progress::text_ptr shown;
    bool answer = true;
    // One poll of the display: its answer, and the work's text.
    const auto poll = [&] {
        bv::progress::text_ptr text;
        const double fraction = root->GetFraction(text);
        const bool going = bar->Update(bv::RunningBarPosition(fraction, kBarRange));
        if (answer && text && text != shown) {
            bar->SetMessage(*text);
            shown = text;
        }
        if (answer && !going) {
            answer = false;
            root->Cancel();
            // The display stays, answering and saying so, until the work has
            // stopped: the window must not freeze while the workers wind down.
            bar->SetMessage(StoppingText());
            bar->Update(bv::RunningBarPosition(fraction, kBarRange));
        }
    };
    // The first poll comes before the work starts: a Cancel pressed on the
    // window of the setup before (which this one replaced) is heard here, and
    // no work of this setup is started after it.
    poll();
    if (!answer) {
        watch.Finish();
        return false;
    }
    std::thread worker([this, &makeTarget, root, &run] {
        try {
            run.result = Calculate(makeTarget(), root, &run.code);
        } catch (const bv::progress_exception&) {
            // A computation that stops on a cancel by throwing has simply not finished.
            run.result = false;
        } catch (const std::bad_alloc&) {
            // Wherever the allocation failed, the user reads the one text.
            run.result = false;
            run.code = kOutOfMemory;
        } catch (const std::length_error&) {
            run.result = false;
            run.code = kOutOfMemory;
        } catch (...) {
            run.exception = std::current_exception();
        }
        // However the run ended, the display must see it complete.
        root->MarkDone();
        run.MarkEnded();
    });

    // Should the display throw, the worker is stopped and joined before the
    // exception leaves: a running thread must never outlive this call.
    struct StopOnExit {
        std::thread& worker;
        bv::progress& root;
        ~StopOnExit()
        {
            if (worker.joinable()) {
                root.Cancel();
                worker.join();
            }
        }
    } stopOnExit{worker, *root};

    // Once the worker has ended, one more poll shows its final state. A full
    // bar is no end: an operation may still work after its last step, and a
    // cancel must reach it.
    for (bool ended = run.WaitForEnd(kPollInterval);; ended = run.WaitForEnd(kPollInterval)) {
        poll();
        if (ended)
            break;
    }
    worker.join();
    // A Cancel that stopped the work keeps the operations finished before it;
    // one heard after the whole run was done, as the work ended or at the
    // last answer, throws the run away.
    bool throwAway = !answer && run.result && !run.exception;
    if (answer && !bv::AnswerAtTheEnd(*bar, root->GetFraction(), kBarRange)) {
        answer = false;
        throwAway = true;
    }
    if (throwAway)
        for (const auto& op : outOfDate)
            op->ClearToolpath();
    watch.Finish();

    if (watch.Stopped()) {
        error = ToWide(watch.Message("The calculation"));
        return false;
    }
    if (run.exception)
        std::rethrow_exception(run.exception);
    if (run.code == kOutOfMemory) {
        error = OutOfMemoryText();
        return false;
    }
    if (run.code == kNoOperations) {
        error = NoOperationsText();
        return false;
    }
    if (run.code == kNoUsableTool) {
        error = bv::Translate("No operation has a usable tool. Skipped: ") + OperationNames(OperationsWithoutTool(*this));
        return false;
    }
    if (answer && !run.result && !root->IsCancelled()) {
        // A failed generator must not pass for a finished calculation.
        const std::wstring name = FailedOperationName(*this);
        error = bv::Translate("Toolpath calculation failed");
        if (!name.empty())
            error += L": " + name;
        return false;
    }
    return answer && !root->IsCancelled();
}
