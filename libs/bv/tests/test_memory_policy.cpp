// The one memory figure as the system's files give it: another program's
// holding is played by the files the watcher reads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/platform/memory_sources.h"
#include "bv/progress.h"

namespace {

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

std::size_t CopyPlayedText(const std::string& text, char* into, std::size_t capacity)
{
    const std::size_t n = std::min(text.size(), capacity);
    std::memcpy(into, text.data(), n);
    return n;
}

// A 16 GB computer on which other programs leave `available` bytes; the
// program's own resident memory is read as it is.
class PlayedMeminfo {
public:
    std::atomic<std::uint64_t> available{12 * kGiB};

    bv::MemoryFileReader Reader()
    {
        return [this](const char* path, char* into, std::size_t capacity) -> std::size_t {
            if (std::strcmp(path, "/proc/meminfo") == 0)
                return CopyPlayedText("MemTotal:       16777216 kB\nMemFree:          100000 kB\nMemAvailable:   " +
                                    std::to_string(available.load() / 1024) + " kB\n",
                                into, capacity);
            if (std::strcmp(path, "/proc/self/statm") == 0)
                return bv::ReadSystemMemoryFile(path, into, capacity);
            return 0; // no control group limit
        };
    }
};

std::string ToolpathRefusal(double bytes)
{
    try {
        bv::RequireMemory(bytes, "The toolpath");
    } catch (const bv::Exception& e) {
        return e.message;
    }
    return "";
}

} // namespace

TEST(MemoryPolicy, ControlGroupLimitsAreReadAndMaxMeansNone)
{
    const struct {
        const char* text;
        std::uint64_t limit;
    } cases[] = {
        {"max\n", 0},
        {"4294967296\n", 4 * kGiB},
        {"  536870912 \n", 512u << 20},
        // Version 1's "no limit".
        {"9223372036854771712\n", 0},
        {"", 0},
        {"12k\n", 0},
        {"-1\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bv::ParseControlGroupLimit(c.text), c.limit) << '"' << c.text << '"';
}

TEST(MemoryPolicy, TheGroupFoldersRunFromTheProgramsUpToTheRoot)
{
    const struct {
        const char* cgroup;
        std::vector<std::string> folders;
    } cases[] = {
        {"0::/user.slice/app.scope\n",
         {"/sys/fs/cgroup/user.slice/app.scope", "/sys/fs/cgroup/user.slice", "/sys/fs/cgroup"}},
        {"0::/\n", {"/sys/fs/cgroup"}},
        {"9:pids:/a\n4:cpu,memory:/docker/b/\n",
         {"/sys/fs/cgroup/memory/docker/b", "/sys/fs/cgroup/memory/docker", "/sys/fs/cgroup/memory"}},
        // Other controllers, and paths that climb out, name no folder.
        {"3:cpuset:/x\n4:memory:/../etc\nbroken\n", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> folders;
        for (const bv::ControlGroupFolder& folder : bv::ControlGroupMemoryFolders(c.cgroup))
            folders.push_back(folder.path);
        EXPECT_EQ(folders, c.folders) << c.cgroup;
    }
}

// The memory available to programs, or a group's limit less what the group
// holds beside its cache when that is smaller, at whichever level it is set.
TEST(MemoryPolicy, AGroupLimitBoundsTheComputerAndWhatIsAvailable)
{
    const std::string meminfo = "MemTotal: 16777216 kB\nMemAvailable: 12582912 kB\n"; // 16 GB, 12 GB
    const std::vector<bv::ControlGroupFolder> unified = {bv::ControlGroupAt("/g/app", true),
                                                         bv::ControlGroupAt("/g", true)};
    const std::vector<bv::ControlGroupFolder> v1 = {bv::ControlGroupAt("/m/app", false)};
    const struct {
        const char* name;
        std::vector<bv::ControlGroupFolder> groups;
        std::vector<std::pair<std::string, std::string>> files;
        std::uint64_t total, available;
    } cases[] = {
        {"no group", {}, {}, 16 * kGiB, 12 * kGiB},
        {"no limit", unified, {{"/g/app/memory.max", "max\n"}, {"/g/memory.max", "max\n"}}, 16 * kGiB, 12 * kGiB},
        {"parent's limit",
         unified,
         {{"/g/app/memory.max", "max\n"},
          {"/g/memory.max", "4294967296\n"},
          {"/g/memory.current", "3221225472\n"},
          {"/g/memory.stat", "anon 2147483648\ninactive_file 1073741824\nactive_file 0\n"}},
         4 * kGiB,
         2 * kGiB},
        // A file read lately is active cache, given back all the same.
        {"active file cache",
         unified,
         {{"/g/app/memory.max", "4294967296\n"},
          {"/g/app/memory.current", "3221225472\n"},
          {"/g/app/memory.stat", "anon 1073741824\nfile 2147483648\nactive_file 1610612736\n"
                                 "inactive_file 536870912\nunevictable 0\n"}},
         4 * kGiB,
         3 * kGiB},
        {"a group roomier than the computer",
         unified,
         {{"/g/app/memory.max", "68719476736\n"}, {"/g/app/memory.current", "1073741824\n"}},
         16 * kGiB,
         12 * kGiB},
        {"version 1",
         v1,
         {{"/m/app/memory.limit_in_bytes", "2147483648\n"},
          {"/m/app/memory.usage_in_bytes", "1610612736\n"},
          {"/m/app/memory.stat", "cache 0\ntotal_inactive_file 536870912\n"}},
         2 * kGiB,
         1 * kGiB},
        {"version 1, active file cache",
         v1,
         {{"/m/app/memory.limit_in_bytes", "2147483648\n"},
          {"/m/app/memory.usage_in_bytes", "1610612736\n"},
          {"/m/app/memory.stat", "total_active_file 268435456\ntotal_inactive_file 268435456\n"}},
         2 * kGiB,
         1 * kGiB},
    };
    for (const auto& c : cases) {
        const bv::MemoryFileReader read = [&](const char* path, char* into, std::size_t capacity) -> std::size_t {
            if (std::strcmp(path, "/proc/meminfo") == 0)
                return CopyPlayedText(meminfo, into, capacity);
            for (const auto& [name, text] : c.files)
                if (name == path)
                    return CopyPlayedText(text, into, capacity);
            return 0;
        };
        const bv::ComputerMemory memory = bv::ReadComputerMemory(read, c.groups);
        EXPECT_EQ(memory.total, c.total) << c.name;
        EXPECT_EQ(memory.available, c.available) << c.name;
    }
}

TEST(MemoryPolicy, AnotherProgramsHoldingMakesAdmissionRefuse)
{
    PlayedMeminfo meminfo;
    const bv::ScopedMemoryFiles files(meminfo.Reader());
    EXPECT_EQ(bv::GetComputerMemoryBytes(), 16 * kGiB);
    EXPECT_EQ(ToolpathRefusal(5.0 * double(kGiB)), "");
    // Another program takes 8 GB: 4 GB are left, of which the system keeps
    // a tenth of the computer.
    meminfo.available = 4 * kGiB;
    bv::SampleMemoryNow();
    const std::string refusal = ToolpathRefusal(5.0 * double(kGiB));
    // What is available, and who holds the rest: other programs all but
    // what this one holds.
    EXPECT_EQ(refusal.rfind("The toolpath needs about 5.0 GB; this computer has 16 GB, of which 4.0 GB is available: "
                            "other programs hold 12 GB and this program ",
                            0),
              0u)
        << refusal;
    EXPECT_FALSE(bv::HoldsMemory(2.5 * double(kGiB)));
    EXPECT_TRUE(bv::HoldsMemory(2.3 * double(kGiB)));
    // Past the system's tenth, work may still take half of what is left: a
    // save is not refused only because the computer is nearly full.
    meminfo.available = 1 * kGiB;
    bv::SampleMemoryNow();
    EXPECT_TRUE(bv::HoldsMemory(0.49 * double(kGiB)));
    EXPECT_FALSE(bv::HoldsMemory(0.51 * double(kGiB)));
}

TEST(MemoryPolicy, AnotherProgramsGrowthStopsWatchedWorkAsCancelDoes)
{
    PlayedMeminfo meminfo;
    const bv::ScopedMemoryFiles files(meminfo.Reader());
    const auto progress = bv::progress::Create();
    bv::MemoryWatch watch(progress);
    bv::SampleMemoryNow();
    EXPECT_FALSE(progress->IsCancelled());
    // Another program takes all but a gigabyte, less than the system's tenth.
    meminfo.available = 1 * kGiB;
    bv::SampleMemoryNow();
    watch.Finish();
    EXPECT_TRUE(progress->IsCancelled());
    ASSERT_TRUE(watch.Stopped());
    const std::string message = watch.Message("The calculation");
    EXPECT_EQ(message.rfind("The calculation stopped: the program was about to run out of memory (it held ", 0), 0u)
        << message;
    EXPECT_NE(message.find(" of this computer's 16 GB; other programs held 15 GB)."), std::string::npos) << message;
}

// The figures of the computer: 24 GB, 8 GB of it available, the
// program holding a few megabytes: the message says where the rest went.
TEST(MemoryPolicy, RefusalsNameWhatIsAvailableAndWhoHoldsTheRest)
{
    const auto reader = [](const char* path, char* into, std::size_t capacity) -> std::size_t {
        if (std::strcmp(path, "/proc/meminfo") == 0)
            return CopyPlayedText("MemTotal: 25165824 kB\nMemAvailable: 8388608 kB\n", into, capacity);
        if (std::strcmp(path, "/proc/self/statm") == 0)
            return CopyPlayedText("1000 1792 0 0 0 0 0\n", into, capacity);  // 7 MB of 4 kB pages
        return 0;
    };
    const bv::ScopedMemoryFiles files(reader);
    EXPECT_EQ(ToolpathRefusal(8.0 * double(kGiB)),
              "The toolpath needs about 8.0 GB; this computer has 24 GB, of which 8.0 GB is available: other "
              "programs hold 16 GB and this program 7 MB.");
}

// The watcher samples while work is watched and sleeps while none is; a check
// made then still sees what the files say now.
TEST(MemoryPolicy, TheWatcherSleepsWhileNoWorkIsWatched)
{
    PlayedMeminfo meminfo;
    const bv::ScopedMemoryFiles files(meminfo.Reader());
    const std::uint64_t idle = bv::GetMemoryWatcherSamples();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(bv::GetMemoryWatcherSamples(), idle);
    {
        bv::MemoryWatch watch(bv::progress::Create());
        // Woken by the watch: it samples on its own, however slow the machine.
        for (int i = 0; i < 500 && bv::GetMemoryWatcherSamples() < idle + 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(bv::GetMemoryWatcherSamples(), idle + 2);
    }
    const std::uint64_t ended = bv::GetMemoryWatcherSamples();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_LE(bv::GetMemoryWatcherSamples(), ended + 1);
    // Asleep, yet a check sees another program take memory once its sample is stale.
    meminfo.available = 1 * kGiB;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(bv::HoldsMemory(2.0 * double(kGiB)));
}

// Work admitted while a watch is on takes its share from the figure until it
// grows into it, so that other work is not admitted on the same memory; its
// share ends with the watched work.
TEST(MemoryPolicy, AdmittedWorkCountsUntilTheWatchedWorkEnds)
{
    PlayedMeminfo meminfo;
    const bv::ScopedMemoryFiles files(meminfo.Reader());
    const double gb = double(kGiB);
    {
        const auto progress = bv::progress::Create();
        bv::MemoryWatch watch(progress);
        EXPECT_TRUE(bv::HoldsMemory(6 * gb));
        EXPECT_EQ(ToolpathRefusal(5 * gb), "");
        // 12 GB less the 5 admitted and the system's 1.6.
        EXPECT_FALSE(bv::HoldsMemory(6 * gb));
        EXPECT_TRUE(bv::HoldsMemory(5 * gb));
        // A later step of the same work replaces its admission.
        EXPECT_EQ(ToolpathRefusal(2 * gb), "");
        EXPECT_TRUE(bv::HoldsMemory(8 * gb));
        bv::SampleMemoryNow();
        EXPECT_FALSE(bv::HoldsMemory(9 * gb));
        EXPECT_FALSE(progress->IsCancelled());
    }
    EXPECT_TRUE(bv::HoldsMemory(10 * gb));
    // Without a watch nothing ends an admission: it is only a check.
    EXPECT_EQ(ToolpathRefusal(5 * gb), "");
    EXPECT_TRUE(bv::HoldsMemory(10 * gb));
}
