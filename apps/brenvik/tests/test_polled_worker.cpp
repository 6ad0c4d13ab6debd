// Work polled behind a progress display: a Cancel the user pressed is kept
// while the work goes on, and the display says that it is stopping and keeps
// being updated until the worker has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "commands/PolledWorker.h"

namespace {

// Answers Cancel from its first update on; counts the updates after that.
class CancelledDisplay : public bvProgressBar {
public:
    bool Update(unsigned) override
    {
        std::lock_guard<std::mutex> guard(lock);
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
};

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
    });
    EXPECT_TRUE(run.cancelled);
    EXPECT_FALSE(run.failure);
    EXPECT_TRUE(sawCancel) << "the work heard of the Cancel at once";
    EXPECT_TRUE(displayKeptGoing) << "the display was kept answering while the work ended";
    ASSERT_FALSE(display.messages.empty());
    EXPECT_EQ(display.messages.back(), StoppingText()) << "nothing the work said afterwards replaced it";
    EXPECT_EQ(StoppingText(), L"Stopping\u2026");
}

}  // namespace
