// Work run behind a progress display: a Cancel the user pressed is kept while
// the work goes on, the display says that it is stopping until the worker has
// ended, and memory running short ends the work with a message naming memory,
// never with an abort and never as a quiet cancel.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../../libs/bv/tests/quiet_progress_bar.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "commands/PolledWorker.h"

namespace {

const std::wstring kStopped = L" stopped: the program was about to run out of memory (it held ";

std::wstring Failure(const std::function<void(bv::progress&)>& work)
{
    QuietProgressBar display;
    const auto progress = bv::progress::Create();
    const PolledRun run = RunPolled(display, progress, 10, [&] { work(*progress); }, "Opening the drawing");
    EXPECT_FALSE(run.cancelled);
    return FailureText(run.failure);
}

// Answers Cancel from its first update on; counts the updates after that.
class CancelledDisplay : public bvProgressBar {
public:
    bool Update(unsigned position) override
    {
        std::lock_guard<std::mutex> guard(lock);
        positions.push_back(position);
        if (cancelled)
            ++updatesAfterCancel;
        cancelled = true;
        changed.notify_all();
        return false;
    }
    void Done() override {}
    void Show() override {}
    void Hide() override {}
    void SetMessage(std::wstring message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(std::move(message));
    }
    bool IsShown() override { return true; }
    void SetRange(int, int, std::wstring) override {}
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

    // Waits (at most a generous while, so that a fault fails rather than
    // hangs) until the display was updated `count` times after the Cancel.
    bool WaitForUpdatesAfterCancel(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return updatesAfterCancel >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    bool cancelled = false;
    int updatesAfterCancel = 0;
    std::vector<std::wstring> messages;
    std::vector<unsigned> positions;
};

} // namespace


TEST(PolledWorker, AFailedAllocationOnTheWorkerEndsTheWorkNamingMemory)
{
    const struct {
        const char* name;
        std::function<void(bv::progress&)> work;
        std::wstring text;
    } cases[] = {
        {"bad_alloc", [](bv::progress&) { throw std::bad_alloc(); }, L"Opening the drawing" + kStopped},
        {"length_error", [](bv::progress&) { std::vector<double>().reserve(std::size_t(-1)); },
         L"Opening the drawing" + kStopped},
        // Other failures keep their own words.
        {"runtime_error", [](bv::progress&) { throw std::runtime_error("disk gone"); }, L"disk gone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(c.work).rfind(c.text, 0), 0u) << c.name << ": " << ToUtf8(Failure(c.work));
}

TEST(PolledWorker, WorkNearingWhatTheComputerHoldsIsStoppedNamingMemory)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    std::uint64_t computer = 100 * kMiB;
    while (bv::MemoryWatchLimit(computer) < 100 * kMiB)
        computer += kMiB;
    const bv::ScopedComputerMemory small(computer);
    // Work that polls returns once stopped; work that checks throws the
    // progress's cancel exception, which must not pass for its failure.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "returns");
        std::size_t taken = 0;
        const std::wstring text = Failure([&](bv::progress& p) {
            std::vector<std::vector<char>> kept;
            while (taken < 600 * kMiB) {
                if (throws)
                    p.CheckCancel();
                else if (p.IsCancelled())
                    break;
                kept.emplace_back(kMiB, char(1));
                taken += kMiB;
                // Sampled at once, as the watcher's thread would a while
                // after: the watch stops the work at the same point at any
                // load.
                bv::SampleMemoryNow();
            }
        });
        EXPECT_EQ(text.rfind(L"Opening the drawing" + kStopped, 0), 0u) << ToUtf8(text);
        EXPECT_LT(taken, 600 * kMiB);
    }
}

TEST(PolledWorker, TheDisplaySaysStoppingUntilTheWorkerEnds)
{
    CancelledDisplay display;
    const auto progress = bv::progress::Create();
    bool sawCancel = false;
    bool displayKeptGoing = false;
    // Work that notices the Cancel late: it ends only once the display has
    // been kept going a while after the Cancel.
    const PolledRun run = RunPolled(display, progress, 10, [&] {
        displayKeptGoing = display.WaitForUpdatesAfterCancel(3);
        sawCancel = progress->IsCancelled();
        progress->SetText(L"Still reading");
        // Work that goes on a little, then returns: it counts as complete.
        progress->SetFraction(0.9);
        display.WaitForUpdatesAfterCancel(5);
    });
    EXPECT_TRUE(run.cancelled);
    EXPECT_FALSE(run.failure);
    EXPECT_TRUE(sawCancel) << "the work heard of the Cancel at once";
    EXPECT_TRUE(displayKeptGoing) << "the display was kept answering while the work ended";
    ASSERT_FALSE(display.messages.empty());
    EXPECT_EQ(display.messages.back(), StoppingText()) << "nothing the work said afterwards replaced it";
    EXPECT_EQ(StoppingText(), L"Stopping\u2026");
    // The bar stays where the press found it: neither the work's progress
    // after the Cancel nor its end moves it on.
    ASSERT_FALSE(display.positions.empty());
    for (const unsigned position : display.positions)
        EXPECT_EQ(position, display.positions.front());
}
