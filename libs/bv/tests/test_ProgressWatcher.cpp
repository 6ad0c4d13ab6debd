#include "bv/ProgressWatcher.h"
#include "bv/progress.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Waits (bounded) until the log holds `needle`.
bool WaitForLog(LogCapture& log, const std::string& needle)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (log.Text().find(needle) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(ProgressWatcher, LogsStallAndEndsWhenDone)
{
    LogCapture log;
    auto p = bv::progress::Create();
    p->SetSteps(10, L"Roughing \u00e9");
    std::thread watcher(bv::ProgressWatcher, std::weak_ptr<bv::progress>(p), 20);
    EXPECT_TRUE(WaitForLog(log, "Progress watcher for Roughing \xc3\xa9 stalled"));
    p->Finish();
    watcher.join();
}

TEST(ProgressWatcher, EndsWhenObjectIsGoneOrCancelled)
{
    std::weak_ptr<bv::progress> gone;
    {
        auto p = bv::progress::Create();
        gone = p;
    }
    bv::ProgressWatcher(gone, 5); // returns at once

    auto p = bv::progress::Create();
    std::thread watcher(bv::ProgressWatcher, std::weak_ptr<bv::progress>(p), 5);
    p->Cancel();
    watcher.join();
}

} // namespace
