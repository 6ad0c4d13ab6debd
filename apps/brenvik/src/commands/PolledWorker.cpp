#include "PolledWorker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include <wx/intl.h>

#include "BarShare.h"
#include "PopupProgressBar.h"
#include "bv/Exception.h"
#include "bv/MemoryWatch.h"
#include "bv/PolledBarEnd.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/Translate.h"

namespace {

constexpr unsigned kDisplayScale = 1000;

class EndSignal {
public:
    void MarkEnded()
    {
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        signal.notify_all();
    }
    // Waits up to the interval; true once the worker has ended.
    bool WaitForEnd(int intervalMs)
    {
        std::unique_lock<std::mutex> guard(lock);
        return signal.wait_for(guard, std::chrono::milliseconds(intervalMs), [this] { return ended; });
    }

private:
    std::mutex lock;
    std::condition_variable signal;
    bool ended = false;
};

}  // namespace

PolledRun RunPolled(bvProgressBar& display, const std::shared_ptr<bv::progress>& progress, int intervalMs,
                    const std::function<void()>& work, const std::string& subject,
                    const std::function<void()>& eachPoll)
{
    PolledRun run;
    bv::MemoryWatch watch(progress);
    EndSignal end;
    std::exception_ptr failure;
    std::thread worker([&work, &end, &failure, &progress] {
        try {
            work();
            // Work that returned is complete, whatever its last fraction.
            progress->MarkDone();
        } catch (...) {
            failure = std::current_exception();
        }
        end.MarkEnded();
    });
    // Should the display throw, the worker is cancelled and joined before the
    // exception leaves: no thread may outlive the objects it works on.
    struct JoinOnExit {
        std::thread& worker;
        bv::progress& progress;
        ~JoinOnExit()
        {
            if (worker.joinable()) {
                progress.Cancel();
                worker.join();
            }
        }
    } joinOnExit{worker, *progress};

    std::wstring shown;
    bool ended = false;
    // Where the bar stood when the user pressed Cancel.
    unsigned stoppedAt = 0;
    for (;;) {
        if (eachPoll)
            eachPoll();
        bv::progress::text_ptr text;
        const unsigned position = bv::RunningBarPosition(progress->GetFraction(text), kDisplayScale);
        if (run.cancelled) {
            // Updated on, so the window keeps answering while the work stops;
            // its bar stays where the press found it: work that ends as it
            // stops reports itself complete, which a full bar under
            // "Stopping…" would tell the user it was.
            display.Update(stoppedAt);
        } else {
            if (text && *text != shown) {
                shown = *text;
                display.SetMessage(shown);
            }
            if (!display.Update(position)) {
                progress->Cancel();
                run.cancelled = true;
                stoppedAt = position;
                // The window stays and says so until the work has stopped.
                display.SetMessage(StoppingText());
                display.Update(position);
            }
        }
        if (ended)
            break;
        ended = end.WaitForEnd(intervalMs);
    }
    worker.join();
    run.fraction = progress->GetFraction();
    // Clicks up to the end of the work; the window stays shown.
    if (!run.cancelled && !display.Update(bv::RunningBarPosition(run.fraction, kDisplayScale)))
        run.cancelled = true;
    watch.Finish();
    // Memory, whether watched or failing an allocation, is named as such
    // rather than as a cancel or in the library's words: work the watch
    // stopped may have returned or thrown the progress's cancel exception.
    const std::string memory =
        watch.Stopped() ? watch.Message(subject) : bv::MemoryFailureMessage(subject, failure);
    run.failure = memory.empty() ? failure : std::make_exception_ptr(bv::Exception(memory));
    return run;
}

PolledRun RunBehindPopupProgress(const std::wstring& title,
                                 const std::function<void(const std::shared_ptr<bv::progress>&)>& work,
                                 double workShare)
{
    constexpr int kPollMs = 100;
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    const auto display = std::static_pointer_cast<CPopupProgressBar>(CPopupProgressBar::Create(title));
    display->SetRange(0, kDisplayScale, title);
    display->Show();
    // "Loading File..." names the work as "Loading File" in a message.
    std::string subject = ToUtf8(title);
    while (!subject.empty() && subject.back() == '.')
        subject.pop_back();
    const unsigned workEnd = static_cast<unsigned>(std::clamp(workShare, 0.0, 1.0) * kDisplayScale);
    BarShare workBar(*display, 0, workEnd);
    PolledRun run = RunPolled(workBar, progress, kPollMs, [&] { work(progress); }, subject);
    run.workEnd = workEnd;
    if (!run.cancelled && !run.failure)
        run.display = display;
    return run;
}

bool PolledRun::Take(const std::function<void()>& install, const std::function<bool(bvProgressBar&)>& prepare)
{
    if (!cancelled && display && prepare) {
        // Short of the bar's end, where the window would take itself for done.
        BarShare rest(*display, std::min(workEnd, kDisplayScale - 1), kDisplayScale - 1);
        if (!prepare(rest))
            cancelled = true;
    }
    if (!cancelled && display)
        cancelled = !InstallAtTheLastAnswer(*display, fraction, install);
    else if (!cancelled && install)
        install();
    Close();
    return !cancelled;
}

bool InstallAtTheLastAnswer(bvProgressBar& display, double fraction, const std::function<void()>& install)
{
    if (!bv::AnswerAtTheEnd(display, fraction, kDisplayScale))
        return false;
    // The window's end is drawn with its Cancel gone before anything is put
    // in place, and a press the user made on it before that is heard. Nothing
    // that could be a press of Cancel is handled from then until the result
    // is in place.
    if (auto* window = dynamic_cast<CPopupProgressBar*>(&display); window && !window->Finishing(FinishingText()))
        return false;
    if (install)
        install();
    return true;
}

std::wstring FinishingText() { return bv::Translate("Finishing\u2026"); }

void PolledRun::Close()
{
    if (display)
        display->Done();
    display.reset();
}

std::wstring FailureText(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryText();
    } catch (const std::exception& e) {
        return ToWide(e.what());
    } catch (const bv::Exception& e) {
        // Not a std::exception, and its text is written for the user.
        return ToWide(e.GetMessage());
    } catch (...) {
        return L"Unknown error";
    }
}
