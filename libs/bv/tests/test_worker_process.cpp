// The worker layer with a worker program made for its tests (testworker/):
// how a worker ended is told from its exit status alone, what it sends is
// read whole, what this process holds of its frames counts with its memory,
// and no worker outlives its run or its parent.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bv/platform/WorkerProcess.h"
#include "unreaped_children.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

bool Running(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/stat");
    std::string pidText, name, state;
    return in >> pidText >> name >> state && state != "Z" && state != "X";
}

struct Ran {
    bv::WorkerResult result;
    std::vector<std::string> frames;
};

Ran RunTestWorker(std::vector<std::string> arguments, std::uint64_t limit = 0, bool cancelOnFirstFrame = false)
{
    Ran ran;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.arguments = std::move(arguments);
    run.memoryLimit = limit;
    run.pollMs = 10;
    run.frame = [&](char kind, std::string_view payload) { ran.frames.push_back(kind + std::string(payload)); };
    run.poll = [&](const bv::WorkerFrameProgress&) { return !(cancelOnFirstFrame && !ran.frames.empty()); };
    ran.result = bv::RunWorker(run);
    return ran;
}

// The worker's memory at its start, measured with the same figure the layer
// uses: the limits below are set above it.
std::uint64_t IdleWorkerBytes()
{
    std::uint64_t most = 0;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.arguments = {"send-then-wait"};
    run.pollMs = 10;
    bool seen = false;
    run.frame = [&](char, std::string_view) { seen = true; };
    run.poll = [&](const bv::WorkerFrameProgress&) { return !seen; };
    most = bv::RunWorker(run).heldBytes;
    return most;
}

TEST(WorkerProcess, HowTheWorkerEndedIsToldApart)
{
    const std::uint64_t idle = IdleWorkerBytes();
    ASSERT_GT(idle, 0u);
    const std::uint64_t limit = idle + 64 * kMiB;
    // Taken on top of what the worker holds idle.
    const std::string grown = "56", past = "96";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::uint64_t limit;
        bool cancel;
        bv::WorkerEnding ending;
        std::vector<std::string> frames;
    } cases[] = {
        {"finished", {"send", "a", "bc"}, 0, false, bv::WorkerEnding::Finished, {"Ta", "Tbc"}},
        {"refused with its reason", {"refuse"}, 0, false, bv::WorkerEnding::Refused, {"Mnot a picture"}},
        {"an allocation failed", {"allocation-fails"}, 0, false, bv::WorkerEnding::OutOfMemory, {}},
        {"grew past its limit and was ended", {"grow-then-wait", past}, limit, false, bv::WorkerEnding::OutOfMemory,
         {}},
        {"ended by the system", {"killed"}, 0, false, bv::WorkerEnding::OutOfMemory, {}},
        // Most of its limit taken is no memory failure: a fault is a crash.
        {"crashed near its limit", {"grow-then-crash", grown}, limit, false, bv::WorkerEnding::Crashed, {"Tgrown"}},
        {"exited as no task does", {"exit", "7"}, 0, false, bv::WorkerEnding::Crashed, {}},
        {"no task of that name", {"no-such-task"}, 0, false, bv::WorkerEnding::Crashed, {}},
        {"cancelled", {"send-then-wait"}, 0, true, bv::WorkerEnding::Cancelled, {"Twaiting"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = RunTestWorker(c.arguments, c.limit, c.cancel);
        EXPECT_EQ(bv::WorkerEndingName(ran.result.ending), std::string(bv::WorkerEndingName(c.ending)))
            << "exit " << ran.result.exitStatus << ", signal " << ran.result.signal;
        if (c.ending != bv::WorkerEnding::OutOfMemory || c.limit == 0)
            EXPECT_EQ(ran.frames, c.frames);
        EXPECT_EQ(UnreapedChildren(), "") << "the worker was left unreaped";
    }

    bv::WorkerRun missing;
    missing.program = "/nonexistent/brenvik-worker";
    EXPECT_EQ(bv::RunWorker(missing).ending, bv::WorkerEnding::Crashed);
}

TEST(WorkerProcess, AFrameLargerThanThePipeIsReadWhole)
{
    const std::size_t size = 3 * kMiB + 17;
    const Ran ran = RunTestWorker({"pattern", std::to_string(size)});
    EXPECT_EQ(ran.result.ending, bv::WorkerEnding::Finished);
    ASSERT_EQ(ran.frames.size(), 1u);
    std::string expected(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        expected[i] = static_cast<char>(i * 131 + i / 4099);
    EXPECT_TRUE(ran.frames[0] == "P" + expected);
}

// What this process holds for the worker counts with the worker's own memory:
// the frames the caller kept, and a frame still coming in the layer's buffer.
// The worker sends from one small buffer, so its own memory stays low.
TEST(WorkerProcess, TheFramesHeldHereCountWithTheWorker)
{
    const std::uint64_t limit = IdleWorkerBytes() + 48 * kMiB;
    {
        SCOPED_TRACE("frames kept by the caller");
        std::uint64_t kept = 0;
        bv::WorkerRun run;
        run.program = TEST_WORKER_PROGRAM;
        run.arguments = {"frames-then-wait", "96"};
        run.memoryLimit = limit;
        run.pollMs = 10;
        run.frame = [&](char, std::string_view payload) { kept += payload.size(); };
        run.callerHeld = [&] { return kept; };
        // All sent and kept, and still not ended: the count missed them.
        run.poll = [&](const bv::WorkerFrameProgress&) { return kept < 96 * kMiB; };
        EXPECT_STREQ(bv::WorkerEndingName(bv::RunWorker(run).ending), "out of memory");
    }
    {
        SCOPED_TRACE("a frame still coming");
        bv::WorkerRun run;
        run.program = TEST_WORKER_PROGRAM;
        run.arguments = {"part-frame-then-wait", "128", "96"};
        run.memoryLimit = limit;
        run.pollMs = 10;
        run.poll = [&](const bv::WorkerFrameProgress& coming) { return coming.got < 96 * kMiB; };
        EXPECT_STREQ(bv::WorkerEndingName(bv::RunWorker(run).ending), "out of memory");
    }
}

// A process that dies without ending its worker, as a crash would, takes the
// worker with it: nothing is left running on a file no one waits for. The
// process that dies is a worker itself, so that nothing here runs in a copy
// of this threaded test program.
TEST(WorkerProcess, AWorkerEndsWhenItsParentDies)
{
    std::string pid;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.arguments = {"start-worker-then-die", TEST_WORKER_PROGRAM};
    run.frame = [&](char, std::string_view got) { pid = got; };
    EXPECT_STREQ(bv::WorkerEndingName(bv::RunWorker(run).ending), "finished");
    ASSERT_FALSE(pid.empty());
    // Ended by the system, then reaped by whichever process adopted it.
    for (int round = 0; round < 200 && Running(pid); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool ran = Running(pid);
    if (ran)
        ::kill(std::stoi(pid), SIGKILL);
    EXPECT_FALSE(ran) << "the worker outlived its parent";
}

} // namespace
