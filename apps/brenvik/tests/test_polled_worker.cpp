// Work run behind a progress display ends with a message naming memory when
// memory runs short, never with an abort and never as a quiet cancel.
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../../../libs/bv/tests/quiet_progress_bar.h"
#include "bv/MemoryNeed.h"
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
    std::size_t taken = 0;
    const std::wstring text = Failure([&](bv::progress& p) {
        std::vector<std::vector<char>> kept;
        while (!p.IsCancelled() && taken < 600 * kMiB) {
            kept.emplace_back(kMiB, char(1));
            taken += kMiB;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(text.rfind(L"Opening the drawing" + kStopped, 0), 0u) << ToUtf8(text);
    EXPECT_LT(taken, 600 * kMiB);
}
