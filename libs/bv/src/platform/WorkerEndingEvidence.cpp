#include "platform/WorkerEndingEvidence.h"

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <string_view>
#include <vector>

#include "bv/platform/memory_sources.h"

namespace bv {

namespace {

// /proc/vmstat holds some two hundred lines; its oom_kill is among the last.
constexpr std::size_t kVmstatBytes = 32768;

std::uint64_t OomKillField(const std::string& path, std::size_t capacity)
{
    std::vector<char> text(capacity);
    const std::size_t n = ReadSystemMemoryFile(path.c_str(), text.data(), text.size());
    return MemoryFileField(std::string_view(text.data(), n), "oom_kill");
}

// The group's own events file: version 2 keeps its count in memory.events,
// version 1 in memory.oom_control.
std::string GroupEventsFile()
{
    char text[4096];
    const std::size_t n = ReadSystemMemoryFile("/proc/self/cgroup", text, sizeof text);
    const std::vector<ControlGroupFolder> groups = ControlGroupMemoryFolders(std::string_view(text, n));
    if (groups.empty())
        return {};
    return groups.front().path + (groups.front().unified ? "/memory.events" : "/memory.oom_control");
}

// The signals no fault of the worker's own raises: they come from outside.
bool FaultSignal(int signal)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGPIPE: return true;
    default: return false;
    }
}

} // namespace

OomKillCounts ReadOomKillCounts()
{
    OomKillCounts counts;
    counts.system = OomKillField("/proc/vmstat", kVmstatBytes);
    const std::string group = GroupEventsFile();
    if (!group.empty())
        counts.group = OomKillField(group, 4096);
    return counts;
}

bool OomKillBetween(const OomKillCounts& before, const OomKillCounts& after)
{
    return after.system > before.system || after.group > before.group;
}

WorkerEnding EndingOfWaitStatus(int status, bool oomKillSeen, WorkerResult& result)
{
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
        switch (result.exitStatus) {
        case kWorkerFinished: return WorkerEnding::Finished;
        case kWorkerRefused: return WorkerEnding::Refused;
        case kWorkerOutOfMemory: return WorkerEnding::OutOfMemory;
        default: return WorkerEnding::Crashed;
        }
    }
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        if (result.signal == SIGKILL && oomKillSeen)
            return WorkerEnding::OutOfMemory;
        return FaultSignal(result.signal) ? WorkerEnding::Crashed : WorkerEnding::EndedFromOutside;
    }
    return WorkerEnding::Crashed;
}

} // namespace bv
