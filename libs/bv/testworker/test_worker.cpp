// A worker program for the tests of the worker layer: each task plays one way
// a worker can end.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bv/platform/WorkerProcess.h"

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Memory of that many MiB, its pages in RAM. Faulted in by the system, not
// written here: a sanitizer would take as much again for its own record of
// the writes.
void Touch(std::size_t mib)
{
    const std::size_t bytes = mib * kMiB;
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (at == MAP_FAILED)
        std::_Exit(bv::kWorkerOutOfMemory);
}

[[noreturn]] void WaitToBeEnded()
{
    for (;;)
        ::pause();
}

// A frame of `mib` MiB sent a MiB at a time from one buffer, so that the
// worker itself holds little of it; `sent` MiB of it, then it waits.
void SendFrame(std::size_t mib, std::size_t sent)
{
    const std::vector<char> block(kMiB, 'x');
    bv::WriteWorkerFrameHeader('F', mib * kMiB);
    for (std::size_t k = 0; k < sent; ++k)
        bv::WriteWorkerBytes(block.data(), block.size());
}

std::size_t Number(const std::vector<std::string>& words, std::size_t at)
{
    return at < words.size() ? std::strtoull(words[at].c_str(), nullptr, 10) : 0;
}

// Tells the test, by a file beside the played bytes, that the worker has
// reached the state it plays: the test's Cancel waits for that, not a clock.
void Mark(const std::string& played, const char* state) { std::ofstream(played + "." + state) << ::getpid(); }

// An exit of none of the worker's statuses: its output pipe was gone.
constexpr int kTestWorkerLostOutput = 13;

// `count` zero bytes on the pipe, a MiB at a time, `ms` ms after each.
void StreamZeros(const std::string& played, std::size_t count, std::size_t ms)
{
    if (count > 0 && ms > 0)
        Mark(played, "hanging");
    const std::vector<char> zeros(kMiB, '\0');
    for (std::size_t sent = 0; sent < count;) {
        const std::size_t n = std::min(zeros.size(), count - sent);
        bv::WriteWorkerBytes(zeros.data(), n);
        sent += n;
        if (ms > 0)
            ::usleep(static_cast<useconds_t>(ms * 1000));
    }
}

// How the worker ends after the played bytes, with its number.
[[noreturn]] void PlayEnding(const std::string& played, const std::string& ending, std::size_t number)
{
    if (ending == "exit")
        std::_Exit(static_cast<int>(number));
    if (ending == "signal") {
        ::signal(static_cast<int>(number), SIG_DFL);
        ::raise(static_cast<int>(number));
    }
    if (ending == "live") {
        Mark(played, "hanging");
        WaitToBeEnded();
    }
    if (ending == "close-live") {
        // Its pipe closed, it lives on for `number` ms, then exits as finished.
        // It says so only once the program has had time to see the pipe's
        // end: what is played is a worker alive with its pipe long closed.
        ::close(bv::kWorkerOutputFd);
        ::usleep(200000);
        Mark(played, "hanging");
        ::usleep(static_cast<useconds_t>(number * 1000));
        std::_Exit(bv::kWorkerFinished);
    }
    if (ending == "stop") {
        Mark(played, "hanging");
        ::raise(SIGSTOP);
        std::_Exit(bv::kWorkerFinished);
    }
    if (ending == "hold-then-exit") {
        // A program of its own holds the pipe on after the worker exits.
        const pid_t held = ::fork();
        if (held == 0) {
            Mark(played, "held");
            WaitToBeEnded();
        }
        for (int round = 0; round < 1000 && !std::ifstream(played + ".held"); ++round)
            ::usleep(10000);
        std::_Exit(static_cast<int>(number));
    }
    if (ending == "repeat") {
        // The played bytes again and again, forever: at full speed, or a byte
        // every `number` ms, as a worker that trickles.
        Mark(played, "hanging");
        std::ifstream in(played, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (;;)
            for (std::size_t at = 0; at < bytes.size(); at += number ? 1 : bytes.size()) {
                bv::WriteWorkerBytes(bytes.data() + at, number ? 1 : bytes.size());
                if (number)
                    ::usleep(static_cast<useconds_t>(number * 1000));
            }
    }
    if (ending == "escape-then-exit") {
        // A program of its own leaves the worker's group and holds the pipe on
        // after the worker exits: out of reach of the group's end, and not to
        // be waited for.
        const pid_t escaped = ::fork();
        if (escaped == 0) {
            ::setsid();
            Mark(played, "escaped");
            WaitToBeEnded();
        }
        for (int round = 0; round < 1000 && !std::ifstream(played + ".escaped"); ++round)
            ::usleep(10000);
        std::_Exit(static_cast<int>(number));
    }
    if (ending == "flood-out" || ending == "flood-err") {
        // `number` MiB of lines on its standard output or error, as a library
        // writes them, then a finish; 0: without end.
        const int fd = ending == "flood-out" ? 1 : 2;
        std::string lines;
        while (lines.size() < kMiB)
            lines += "a line the library wrote about a fault of the file\n";
        lines.resize(kMiB);
        if (number == 0)
            Mark(played, "hanging");
        for (std::size_t k = 0; number == 0 || k < number; ++k)
            for (std::size_t at = 0; at < lines.size();) {
                const ssize_t n = ::write(fd, lines.data() + at, lines.size() - at);
                if (n <= 0)
                    std::_Exit(kTestWorkerLostOutput);
                at += static_cast<std::size_t>(n);
            }
        std::_Exit(bv::kWorkerFinished);
    }
    if (ending == "stream") {
        const std::vector<char> zeros(kMiB, '\0');
        for (;;)
            bv::WriteWorkerBytes(zeros.data(), zeros.size());
    }
    std::_Exit(bv::kWorkerBadStart);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words = bv::BeginWorker(argc, argv);
    const std::string task = words.empty() ? "" : words[0];
    if (task == "send") {
        // Every argument after the task is a frame of kind 'T'.
        for (std::size_t k = 1; k < words.size(); ++k)
            bv::WriteWorkerFrame('T', words[k]);
        return bv::kWorkerFinished;
    }
    if (task == "pattern") {
        // One frame larger than the pipe holds, its bytes all different.
        std::string payload(Number(words, 1), '\0');
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(i * 131 + i / 4099);
        bv::WriteWorkerFrame('P', payload);
        return bv::kWorkerFinished;
    }
    if (task == "play") {
        // play FILE ENDING NUMBER [AT ZEROS MS]: the file's bytes on the pipe
        // as they are, with ZEROS zero bytes streamed after its first AT (a
        // MiB at a time, MS ms after each; while they stream slowly the
        // worker counts as in its played state), then the ending (PlayEnding).
        std::ifstream in(words.size() > 1 ? words[1] : std::string(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = std::min(words.size() > 4 ? Number(words, 4) : bytes.size(), bytes.size());
        bv::WriteWorkerBytes(bytes.data(), at);
        StreamZeros(words[1], Number(words, 5), Number(words, 6));
        bv::WriteWorkerBytes(bytes.data() + at, bytes.size() - at);
        PlayEnding(words[1], words.size() > 2 ? words[2] : std::string(), Number(words, 3));
    }
    if (task == "refuse") {
        bv::WriteWorkerFrame('M', "not a picture");
        return bv::kWorkerRefused;
    }
    if (task == "allocation-fails") {
        try {
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
            return bv::kWorkerOutOfMemory;
        }
    }
    if (task == "exit")
        return static_cast<int>(Number(words, 1));
    if (task == "grow-then-crash") {
        Touch(Number(words, 1));
        bv::WriteWorkerFrame('T', "grown");
        // Ended by the fault as the system ends a program, without a
        // sanitizer's report, which takes memory of its own to make.
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    }
    if (task == "grow-then-wait") {
        Touch(Number(words, 1));
        bv::WriteWorkerFrame('T', "grown");
        WaitToBeEnded();
    }
    if (task == "killed")
        ::raise(SIGKILL);
    if (task == "send-then-wait") {
        bv::WriteWorkerFrame('T', "waiting");
        WaitToBeEnded();
    }
    if (task == "frames-then-wait") {
        // Many whole frames of a MiB each.
        for (std::size_t k = 0; k < Number(words, 1); ++k)
            SendFrame(1, 1);
        WaitToBeEnded();
    }
    if (task == "part-frame-then-wait") {
        SendFrame(Number(words, 1), Number(words, 2));
        WaitToBeEnded();
    }
    if (task == "pid-then-wait") {
        const std::string pid = std::to_string(::getpid());
        bv::WriteWorkerFrame('T', pid);
        WaitToBeEnded();
    }
    if (task == "start-worker-then-die") {
        // Starts this program again as a worker of its own, hands its pid on,
        // and dies at once, as a crash would, without ending it.
        bv::WorkerRun run;
        run.program = words.size() > 1 ? words[1] : std::string();
        run.arguments = {"pid-then-wait"};
        run.mostFrameBytes = [](char) { return std::uint64_t(64); };
        run.frame = [](char, std::string_view pid) {
            bv::WriteWorkerFrame('T', pid);
            std::_Exit(bv::kWorkerFinished);
        };
        bv::RunWorker(run);
        return bv::kWorkerBadStart;
    }
    return bv::kWorkerBadStart;
}
