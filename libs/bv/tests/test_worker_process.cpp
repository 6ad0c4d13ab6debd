// The worker layer with a worker program made for its tests (testworker/):
// how a worker ended is told from evidence (its exit status, its signal and
// what was seen of its size), what it sends is read whole, what
// this process holds of its frames counts with its memory, it holds none of
// this program's descriptors, and no worker outlives its run or its parent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/WorkerEndingEvidence.h"
#include "temp_dir.h"
#include "unreaped_children.h"

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

// The tests' frames: none longer than the largest they send.
std::uint64_t TestFrameBytes(char) { return 256 * kMiB; }

struct Ran {
    bv::WorkerResult result;
    std::vector<std::string> frames;
};

Ran RunTestWorker(std::vector<std::string> arguments, std::uint64_t limit = 0, bool cancelOnFirstFrame = false)
{
    Ran ran;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.mostFrameBytes = TestFrameBytes;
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
    run.mostFrameBytes = TestFrameBytes;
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
        // Anyone may send SIGKILL: a small worker killed is no memory failure.
        {"killed from outside", {"killed"}, 0, false, bv::WorkerEnding::EndedFromOutside, {}},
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
        if (c.ending != bv::WorkerEnding::OutOfMemory || c.limit == 0) {
            EXPECT_EQ(ran.frames, c.frames);
        }
        EXPECT_EQ(UnreapedChildren(), "") << "the worker was left unreaped";
    }
}

// The wait status and what was seen of the worker together: a SIGKILL is
// memory only when the worker held most of its limit at the last look;
// another program's memory kill, counted by the system, is none of its.
TEST(WorkerProcess, AKillIsMemoryOnlyWhenTheWorkerWasNearItsLimit)
{
    constexpr std::uint64_t kLimit = 19ull << 30;
    const struct {
        const char* name;
        int status;
        std::uint64_t held;
        bv::WorkerEnding ending;
    } cases[] = {
        {"SIGKILL, near its limit", SIGKILL, kLimit / 10 * 9, bv::WorkerEnding::OutOfMemory},
        {"SIGKILL, holding 4 MB", SIGKILL, 4 << 20, bv::WorkerEnding::EndedFromOutside},
        {"SIGKILL, half its limit", SIGKILL, kLimit / 2, bv::WorkerEnding::EndedFromOutside},
        {"SIGTERM, near its limit", SIGTERM, kLimit, bv::WorkerEnding::EndedFromOutside},
        {"a fault, near its limit", SIGSEGV, kLimit, bv::WorkerEnding::Crashed},
        {"an abort", SIGABRT, 0, bv::WorkerEnding::Crashed},
        {"exit: out of memory", bv::kWorkerOutOfMemory << 8, 0, bv::WorkerEnding::OutOfMemory},
        {"exit: finished, near its limit", 0, kLimit, bv::WorkerEnding::Finished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bv::WorkerResult result;
        const bool near = bv::WorkerNearItsLimit(c.held, kLimit);
        EXPECT_STREQ(bv::WorkerEndingName(bv::EndingOfWaitStatus(c.status, near, result)),
                     bv::WorkerEndingName(c.ending));
    }
    // Without a limit no size is near it.
    EXPECT_FALSE(bv::WorkerNearItsLimit(kLimit, 0));
}

// A worker program that is missing or cannot be run is named as such, with
// the folder it was looked for in: never a worker that ended, nor a file that
// could not be read.
TEST(WorkerProcess, AWorkerThatCannotStartIsNamed)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder-worker");
    const std::string text = dir.Write("text-worker", "not a program");
    const std::string scriptless = dir.Write("empty-worker", "");
    ::chmod(scriptless.c_str(), 0755);
    const struct {
        std::string program;
        std::string problem;
    } cases[] = {
        {dir / "brenvik-worker",
         "The worker program brenvik-worker was not found in " + dir.path().string() + "; the installation is incomplete"},
        {dir / "folder-worker", "The worker program folder-worker in " + dir.path().string() +
                                    " could not be started: it is a folder; the installation is incomplete"},
        {text, "The worker program text-worker in " + dir.path().string() +
                   " could not be started: it is not an executable program; the installation is incomplete"},
        {scriptless, "The worker program empty-worker in " + dir.path().string() + " could not be started: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        bv::WorkerRun run;
        run.program = c.program;
        const bv::WorkerResult result = bv::RunWorker(run);
        EXPECT_STREQ(bv::WorkerEndingName(result.ending), "not started");
        EXPECT_EQ(result.problem.substr(0, c.problem.size()), c.problem);
        EXPECT_EQ(bv::WorkerFaultMessage(result, "x.step could not be imported"), result.problem + ".");
        EXPECT_EQ(UnreapedChildren(), "");
    }
}

// A worker reaped by someone else (here the system, told to reap every
// child) has an end this process cannot learn: never "finished".
TEST(WorkerProcess, AnEndThatCannotBeLearnedIsNoFinish)
{
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
    const Ran ran = RunTestWorker({"send", "a"});
    ::sigaction(SIGCHLD, &before, nullptr);
    EXPECT_STREQ(bv::WorkerEndingName(ran.result.ending), "lost");
    EXPECT_NE(bv::WorkerFaultMessage(ran.result, "x.step could not be imported").find("could not be learned"),
              std::string::npos);
}

// The worker holds its standard input (/dev/null), output and error and its
// frame pipe, nothing else of this program's: not a descriptor opened without
// close-on-exec, at a low number or a high one. Its standard output and error
// are one pipe of this program's, not this program's own, nor its frames'.
TEST(WorkerProcess, TheWorkerHoldsNoneOfThisProgramsDescriptors)
{
    TempDir dir;
    const std::string marker = dir.Write("marker", "held by the program");
    const int low = ::open(marker.c_str(), O_RDONLY);
    ASSERT_GE(low, 0);
    const int high = ::dup2(low, 200);
    ASSERT_EQ(high, 200);
    std::vector<std::string> held, links;
    std::string standardInput;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.mostFrameBytes = TestFrameBytes;
    run.arguments = {"pid-then-wait"};
    run.pollMs = 10;
    bool seen = false;
    run.frame = [&](char, std::string_view pid) {
        seen = true;
        const std::filesystem::path fds = "/proc/" + std::string(pid) + "/fd";
        for (const auto& fd : std::filesystem::directory_iterator(fds))
            held.push_back(fd.path().filename().string());
        standardInput = std::filesystem::read_symlink(fds / "0").string();
        for (const char* fd : {"1", "2", "3"})
            links.push_back(std::filesystem::read_symlink(fds / fd).string());
    };
    run.poll = [&](const bv::WorkerFrameProgress&) { return !seen; };
    bv::RunWorker(run);
    ::close(low);
    ::close(high);
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(standardInput, "/dev/null");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], links[1]) << "its standard output and error are not one pipe";
    EXPECT_EQ(links[0].rfind("pipe:", 0), 0u) << links[0];
    EXPECT_NE(links[0], links[2]) << "its standard output is its frames' pipe";
    for (const char* own : {"/proc/self/fd/1", "/proc/self/fd/2"}) {
        std::error_code none;
        EXPECT_NE(links[0], std::filesystem::read_symlink(own, none).string()) << "its output is this program's";
    }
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
        run.mostFrameBytes = TestFrameBytes;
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
        run.mostFrameBytes = TestFrameBytes;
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
    run.mostFrameBytes = TestFrameBytes;
    run.arguments = {"start-worker-then-die", TEST_WORKER_PROGRAM};
    run.frame = [&](char, std::string_view got) { pid = got; };
    EXPECT_STREQ(bv::WorkerEndingName(bv::RunWorker(run).ending), "finished");
    ASSERT_FALSE(pid.empty());
    // Ended by the system, then reaped by whichever process adopted it.
    for (int round = 0; round < 200 && ProcessRunning(std::stol(pid)); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool ran = ProcessRunning(std::stol(pid));
    if (ran)
        ::kill(std::stoi(pid), SIGKILL);
    EXPECT_FALSE(ran) << "the worker outlived its parent";
}

} // namespace
