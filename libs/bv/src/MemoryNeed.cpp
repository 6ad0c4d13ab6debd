#include "bv/MemoryNeed.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "bv/Exception.h"
#include "bv/platform/memory_info.h"

namespace bv {

namespace {

// Set by ScopedComputerMemory; 0 means the machine's own figure.
std::atomic<std::uint64_t> g_playedMemory{0};
// The resident memory when the played computer began to be played.
std::atomic<std::uint64_t> g_playStart{0};
// Set by ScopedProcessMemory.
std::atomic<bool> g_processPlayed{false};
std::atomic<std::uint64_t> g_playedProcess{0};

// A memory limit of the control group the process runs in, 0 when there is
// none: a container or a test runner may give the program much less than the
// machine has, and an allocation past it ends the process.
std::uint64_t ControlGroupLimit()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::uint64_t limit = 0;
    const auto consider = [&limit](const std::string& file) {
        std::ifstream in(file);
        std::string text;
        if (!(in >> text) || text == "max")
            return;
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Version 1 reports "no limit" as a huge page-rounded number.
        if (error == std::errc() && end == text.data() + text.size() && value > 0 && value < (std::uint64_t{1} << 60))
            limit = limit == 0 ? value : std::min(limit, value);
    };
    while (std::getline(groups, line)) {
        // hierarchy:controllers:path
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (path.find("..") != std::string::npos)
            continue;
        if (controllers.empty())
            consider("/sys/fs/cgroup" + path + "/memory.max");
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            consider("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes");
    }
    return limit;
}

std::uint64_t MachineMemory()
{
    const std::uint64_t installed = GetInstalledMemoryKiB() * 1024u;
    const std::uint64_t group = ControlGroupLimit();
    if (installed == 0)
        return group;
    return group == 0 ? installed : std::min(installed, group);
}

} // namespace

std::uint64_t GetComputerMemoryBytes()
{
    if (const std::uint64_t played = g_playedMemory.load())
        return played;
    // Read once: neither figure changes while the program runs.
    static const std::uint64_t machine = MachineMemory();
    return machine;
}

std::string FormatMemorySize(double bytes)
{
    constexpr double kMB = 1024.0 * 1024.0, kGB = 1024.0 * kMB;
    if (!(bytes < 1e30))
        return "an unbounded amount of memory";
    if (bytes < kGB)
        return fmt::format("{:.0f} MB", std::max(1.0, std::ceil(bytes / kMB)));
    if (bytes < 10 * kGB)
        return fmt::format("{:.1f} GB", std::ceil(bytes / kGB * 10.0) / 10.0);
    return fmt::format("{:.0f} GB", std::ceil(bytes / kGB));
}

std::uint64_t GetProcessMemoryBytes()
{
    if (g_processPlayed.load())
        return g_playedProcess.load();
    if (g_playedMemory.load())
        return 0;
    return GetResidentMemoryBytes();
}

std::uint64_t GetResidentMemoryOnThisComputer()
{
    const std::uint64_t resident = GetResidentMemoryBytes();
    if (!g_playedMemory.load() && !g_processPlayed.load())
        return resident;
    const std::uint64_t start = g_playStart.load();
    return GetProcessMemoryBytes() + (resident > start ? resident - start : 0);
}

bool HoldsMemory(double bytes)
{
    const double have = static_cast<double>(GetComputerMemoryBytes());
    // With the machine's memory unknown, a petabyte still marks a value no
    // computer holds.
    if (!(have > 0.0))
        return bytes <= 1e15;
    return bytes <= have - static_cast<double>(GetProcessMemoryBytes());
}

void RequireMemory(double bytes, std::string_view subject, std::string_view purpose)
{
    // Read once, so that the refusal names the figures it was decided on.
    const double have = static_cast<double>(GetComputerMemoryBytes());
    const double held = have > 0.0 ? static_cast<double>(GetProcessMemoryBytes()) : 0.0;
    if (have > 0.0 ? bytes <= have - held : bytes <= 1e15)
        return;
    const std::string need = fmt::format("{} needs about {}{}{}", subject, FormatMemorySize(bytes),
                                         purpose.empty() ? "" : " ", purpose);
    if (!(have > 0.0))
        throw Exception(need + ", more than any computer has.");
    if (held > 0.0)
        throw Exception(fmt::format("{}; this computer has {}, of which the program already holds {}.", need,
                                    FormatMemorySize(have), FormatMemorySize(held)));
    throw Exception(fmt::format("{}; this computer has {}.", need, FormatMemorySize(have)));
}

ScopedComputerMemory::ScopedComputerMemory(std::uint64_t bytes)
    : previous_(g_playedMemory.load()), previousStart_(g_playStart.exchange(GetResidentMemoryBytes()))
{
    g_playedMemory.store(bytes);
}

ScopedComputerMemory::~ScopedComputerMemory()
{
    g_playedMemory.store(previous_);
    g_playStart.store(previousStart_);
}

ScopedProcessMemory::ScopedProcessMemory(std::uint64_t bytes)
    : previous_(g_playedProcess.exchange(bytes)), wasPlayed_(g_processPlayed.exchange(true)),
      previousStart_(g_playStart.exchange(GetResidentMemoryBytes()))
{
}

ScopedProcessMemory::~ScopedProcessMemory()
{
    g_playedProcess.store(previous_);
    g_processPlayed.store(wasPlayed_);
    g_playStart.store(previousStart_);
}

} // namespace bv
