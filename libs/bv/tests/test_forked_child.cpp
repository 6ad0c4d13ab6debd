#include <gtest/gtest.h>

#include <signal.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "bv/platform/ForkedChild.h"
#include "temp_dir.h"

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Everything the child sends, read the way the program's readers read it.
std::string ReadToEnd(bv::ForkedChild& child)
{
    std::string got;
    char block[4096];
    for (;;) {
        child.WaitForOutput(100);
        const ssize_t n = ::read(child.Output(), block, sizeof block);
        if (n > 0)
            got.append(block, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return got;
    }
}

// Waits for the one byte a child sends once it has done what it was asked.
bool AwaitWord(bv::ForkedChild& child)
{
    for (int round = 0; round < 100; ++round) {
        child.WaitForOutput(100);
        char byte = 0;
        const ssize_t n = ::read(child.Output(), &byte, 1);
        if (n == 1)
            return true;
        if (n == 0)
            return false;
    }
    return false;
}

// Memory of the size given, its pages in RAM.
struct TouchedMemory {
    explicit TouchedMemory(std::size_t bytes, int flags = MAP_PRIVATE | MAP_ANONYMOUS, int fd = -1) : size(bytes)
    {
        void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, fd, 0);
        data = at == MAP_FAILED ? nullptr : static_cast<char*>(at);
        if (data)
            std::memset(data, 1, bytes);
    }
    ~TouchedMemory()
    {
        if (data)
            ::munmap(data, size);
    }
    std::size_t size;
    char* data = nullptr;
};

[[noreturn]] void WaitToBeEnded()
{
    for (;;)
        ::pause();
}

TEST(ForkedChild, APayloadLargerThanThePipeIsReadWhole)
{
    std::string payload(3 * kMiB + 17, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i * 131 + i / 4099);
    bv::ForkedChild child;
    ASSERT_EQ(child.Start([&](int fd) { bv::WriteAllOrExit(fd, payload.data(), payload.size()); }),
              bv::ForkedChildStart::Started);
    EXPECT_TRUE(ReadToEnd(child) == payload);
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// An answer, no answer, and a failure are told apart by what came and how
// the child ended; a throw never runs on into this process's own code.
TEST(ForkedChild, HowTheChildEndedIsToldApart)
{
    const struct {
        const char* name;
        void (*work)(int fd);
        const char* sent;
        int exitStatus;
    } cases[] = {
        {"answered", [](int fd) { bv::WriteAllOrExit(fd, "done", 4); }, "done", 0},
        {"returned without a word", [](int) {}, "", 0},
        {"threw", [](int) { throw std::runtime_error("no"); }, "", 4},
        {"failed on its own", [](int) { std::_Exit(9); }, "", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bv::ForkedChild child;
        ASSERT_EQ(child.Start(c.work), bv::ForkedChildStart::Started);
        EXPECT_EQ(ReadToEnd(child), c.sent);
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    }
}

TEST(ForkedChild, AnEndedChildIsReapedHoweverTheCallerLeaves)
{
    for (const bool byEnd : {true, false}) {
        SCOPED_TRACE(byEnd ? "End" : "leaving its scope");
        int pid = 0;
        {
            bv::ForkedChild child;
            ASSERT_EQ(child.Start([](int fd) {
                bv::WriteAllOrExit(fd, "r", 1);
                WaitToBeEnded();
            }),
                      bv::ForkedChildStart::Started);
            pid = child.Pid();
            ASSERT_TRUE(AwaitWord(child));
            if (byEnd) {
                child.End();
                EXPECT_EQ(child.GrownBytes(), 0u);
            }
        }
        ASSERT_GT(pid, 0);
        errno = 0;
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "the child was left unreaped";
    }
}

// A process that dies without ending its child, as a crash would, takes the
// child with it: nothing is left running on a file no one waits for.
TEST(ForkedChild, EndsWhenItsParentDies)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        ::close(report[0]);
        auto* child = new bv::ForkedChild;
        if (child->Start([](int fd) {
                bv::WriteAllOrExit(fd, "r", 1);
                WaitToBeEnded();
            }) == bv::ForkedChildStart::Started &&
            AwaitWord(*child)) {
            const int pid = child->Pid();
            bv::WriteAllOrExit(report[1], &pid, sizeof pid);
        }
        std::_Exit(0);
    }
    ::close(report[1]);
    int pid = 0;
    const ssize_t got = ::read(report[0], &pid, sizeof pid);
    ::close(report[0]);
    ::waitpid(parent, nullptr, 0);
    ASSERT_EQ(got, ssize_t(sizeof pid));
    // Ended by the system, then reaped by whichever process adopted it.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    auto running = [&] {
        std::ifstream in(stat);
        std::string pidText, name, state;
        return in >> pidText >> name >> state && state != "Z" && state != "X";
    };
    for (int round = 0; round < 100 && running(); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool ran = running();
    if (ran)
        ::kill(pid, SIGKILL);
    EXPECT_FALSE(ran) << "the child outlived its parent";
}

// The child, once forked, already shows the pages it shares with this process
// (a heap here), and shows none of a shared mapping this process holds: only
// what it takes after that is its own.
TEST(ForkedChild, OnlyTheChildsOwnGrowthCounts)
{
    const std::size_t limit = 32 * kMiB;
    const TouchedMemory heap(64 * kMiB);
    std::optional<TouchedMemory> mapped;
    if (const int fd = ::memfd_create("shared", MFD_CLOEXEC); fd >= 0) {
        if (::ftruncate(fd, 64 * kMiB) == 0)
            mapped.emplace(64 * kMiB, MAP_SHARED, fd);
        ::close(fd);
    }
    ASSERT_TRUE(heap.data && mapped && mapped->data);

    for (const std::size_t grows : {std::size_t(0), 48 * kMiB}) {
        SCOPED_TRACE(grows);
        bv::ForkedChild child;
        ASSERT_EQ(child.Start([grows](int fd) {
            const TouchedMemory own(grows ? grows : 1);
            bv::WriteAllOrExit(fd, own.data ? "g" : "-", 1);
            WaitToBeEnded();
        }),
                  bv::ForkedChildStart::Started);
        ASSERT_TRUE(AwaitWord(child));
        // The figures may trail the child's faults by a little.
        std::uint64_t grown = child.GrownBytes();
        for (int round = 0; grows && grown <= limit && round < 50; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            grown = child.GrownBytes();
        }
        if (grows)
            EXPECT_GT(grown, limit);
        else
            EXPECT_LT(grown, limit / 4);
    }
}

// What this process had buffered is written once, not again by the child.
TEST(ForkedChild, BufferedOutputIsWrittenOnce)
{
    TempDir dir;
    const std::string path = dir / "out.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs("once", file);
    {
        bv::ForkedChild child;
        ASSERT_EQ(child.Start([](int) {}), bv::ForkedChildStart::Started);
        child.Wait();
    }
    std::fclose(file);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "once");
}

} // namespace

// A child that stops on a lock held at the fork waits for ever: it is seen as
// deadlocked, and the work is started again in a new child, a few times at
// most. A child asleep for another reason, or busy, is left to its work.
TEST(ForkedChild, AChildStoppedOnALockForGoodIsStartedAgain)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer starts a thread of its own in every child";
#endif
    bv::ForkedChild child;
    ASSERT_EQ(child.Start([&child](int fd) {
        // The first child finds its lock taken, as one another thread held at
        // the fork: nothing wakes it.
        if (child.Starts() == 1) {
            static int word = 0;
            ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
        }
        bv::WriteAllOrExit(fd, "done", 4);
    }),
              bv::ForkedChildStart::Started);
    bool deadlocked = false;
    for (int k = 0; k < 100 && !deadlocked; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        deadlocked = child.Deadlocked();
    }
    ASSERT_TRUE(deadlocked);
    ASSERT_TRUE(child.Restart());
    EXPECT_EQ(ReadToEnd(child), "done");
    EXPECT_EQ(child.Starts(), 2);
    EXPECT_FALSE(child.Deadlocked());

    const struct {
        const char* what;
        void (*work)();
    } others[] = {
        {"asleep until ended", [] { WaitToBeEnded(); }},
        {"busy", [] {
             for (volatile unsigned long n = 0;; n = n + 1) {
             }
         }},
    };
    for (const auto& other : others) {
        bv::ForkedChild left;
        ASSERT_EQ(left.Start([&other](int) { other.work(); }), bv::ForkedChildStart::Started) << other.what;
        for (int k = 0; k < 15; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_FALSE(left.Deadlocked()) << other.what;
        }
    }

    bv::ForkedChild stuck;
    ASSERT_EQ(stuck.Start([](int) { WaitToBeEnded(); }), bv::ForkedChildStart::Started);
    for (int start = 2; start <= bv::ForkedChild::kMostStarts; ++start)
        ASSERT_TRUE(stuck.Restart()) << start;
    EXPECT_FALSE(stuck.Restart());
}
