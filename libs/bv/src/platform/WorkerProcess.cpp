#include "bv/platform/WorkerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/WorkerBuildPath.h"
#include "bv/platform/ExecutablePath.h"

extern char** environ;

namespace bv {

// Named: the build joins this file with others, whose own helpers share these names.
namespace worker_process {

constexpr char kProgramName[] = "brenvik-worker";
constexpr std::uint64_t kHeaderBytes = 1 + sizeof(std::uint64_t);
constexpr std::uint64_t kMostReserved = std::uint64_t(1) << 30;
constexpr char kAddressSpaceOption[] = "--address-space=";
constexpr char kParentOption[] = "--parent=";

std::atomic<std::uint64_t> g_addressSpace{0};

// This process's address space now: the first figure of its statm, in pages.
std::uint64_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The worker's own resident memory: its resident pages less those it shares
// with files (the libraries' code and data as mapped, which the system holds
// once for every program that maps them). 0 once it has gone.
std::uint64_t OwnResidentBytes(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0, shared = 0;
    if (!(statm >> size >> resident >> shared) || shared > resident)
        return 0;
    return (resident - shared) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

bool IsProgram(const std::string& path)
{
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// The pipe's ends, closed on every way out and handed to no program started
// by another thread meanwhile.
struct PipeEnds {
    int read = -1;
    int write = -1;
    PipeEnds()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~PipeEnds()
    {
        CloseRead();
        CloseWrite();
    }
    PipeEnds(const PipeEnds&) = delete;
    PipeEnds& operator=(const PipeEnds&) = delete;
    void CloseRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void CloseWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

// The started worker: ended and reaped however the caller leaves.
class Started {
public:
    ~Started() { End(); }
    pid_t pid = 0;
    void End()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        Reap();
    }
    int Reap()
    {
        int status = 0;
        while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = 0;
        return status;
    }
};

pid_t Spawn(const WorkerRun& run, int output)
{
    std::vector<std::string> words;
    words.push_back(run.program);
    words.push_back(kParentOption + std::to_string(::getpid()));
    if (const std::uint64_t space = g_addressSpace.load())
        words.push_back(kAddressSpaceOption + std::to_string(space));
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // The pipe's write end becomes descriptor 3, open across the exec; the
    // worker reads nothing.
    int ok = ::posix_spawn_file_actions_adddup2(&actions, output, kWorkerOutputFd);
    if (ok == 0)
        ok = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (ok == 0 && ::posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

WorkerEnding EndingOf(int status, WorkerResult& result)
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
        // Nothing here sends a worker SIGKILL but the system, which ends so
        // the program that took more memory than the computer had.
        return result.signal == SIGKILL ? WorkerEnding::OutOfMemory : WorkerEnding::Crashed;
    }
    return WorkerEnding::Crashed;
}

// The bytes read and not yet handed over, as whole frames as they complete.
class FrameBuffer {
public:
    explicit FrameBuffer(std::uint64_t limit) : limit_(limit ? limit : kMostReserved) {}

    // False once the pipe has ended.
    bool Read(int fd, const WorkerRun& run)
    {
        for (;;) {
            Reserve();
            char block[1 << 16];
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n > 0) {
                pending_.append(block, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            HandOver(run);
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    WorkerFrameProgress Coming() const
    {
        if (pending_.size() < kHeaderBytes)
            return {};
        return {pending_.size() - kHeaderBytes, Length()};
    }
    std::uint64_t Bytes() const { return pending_.capacity(); }

private:
    std::uint64_t Length() const
    {
        std::uint64_t length = 0;
        std::memcpy(&length, pending_.data() + 1, sizeof length);
        return length;
    }
    // A large frame's room is taken once its length is known, not by
    // doubling; never more than the limit, or with none, than a large mesh.
    void Reserve()
    {
        if (pending_.size() >= kHeaderBytes && pending_.capacity() < kHeaderBytes + Length())
            pending_.reserve(static_cast<std::size_t>(std::min({kHeaderBytes + Length(), limit_, kMostReserved})));
    }
    void HandOver(const WorkerRun& run)
    {
        std::size_t at = 0;
        while (pending_.size() - at >= kHeaderBytes) {
            std::uint64_t length = 0;
            std::memcpy(&length, pending_.data() + at + 1, sizeof length);
            if (length > pending_.size() - at - kHeaderBytes)
                break;
            if (run.frame)
                run.frame(pending_[at], std::string_view(pending_.data() + at + kHeaderBytes, length));
            at += kHeaderBytes + static_cast<std::size_t>(length);
        }
        pending_.erase(0, at);
        if (pending_.empty())
            std::string().swap(pending_);
    }

    std::uint64_t limit_;
    std::string pending_;
};

} // namespace worker_process

const char* WorkerEndingName(WorkerEnding ending)
{
    switch (ending) {
    case WorkerEnding::Finished: return "finished";
    case WorkerEnding::Refused: return "refused";
    case WorkerEnding::OutOfMemory: return "out of memory";
    case WorkerEnding::Crashed: return "crashed";
    case WorkerEnding::Cancelled: return "cancelled";
    }
    return "";
}

std::string WorkerProgramPath()
{
    const std::string dir = GetExecutableDir();
    const std::string beside = dir + worker_process::kProgramName;
    if (worker_process::IsProgram(beside))
        return beside;
    // Only a program that runs from the folder it was built in looks there:
    // an installed one never runs what happens to sit at that path.
    const std::string built = WorkerBuildPath();
    if (!dir.empty() && dir.rfind(BuildFolder(), 0) == 0 && worker_process::IsProgram(built))
        return built;
    return {};
}

WorkerResult RunWorker(const WorkerRun& run)
{
    using namespace worker_process;
    WorkerResult result;
    if (!IsProgram(run.program))
        return result;
    PipeEnds pipe;
    if (pipe.read < 0)
        return result;
    Started worker;
    worker.pid = Spawn(run, pipe.write);
    if (worker.pid <= 0)
        return result;
    // Only the worker holds the write end now: its end is the pipe's end.
    pipe.CloseWrite();
    ::fcntl(pipe.read, F_SETFL, ::fcntl(pipe.read, F_GETFL) | O_NONBLOCK);

    FrameBuffer frames(run.memoryLimit);
    for (bool open = true; open;) {
        pollfd ready{pipe.read, POLLIN, 0};
        ::poll(&ready, 1, run.pollMs);
        open = frames.Read(pipe.read, run);
        const std::uint64_t held =
            OwnResidentBytes(worker.pid) + frames.Bytes() + (run.callerHeld ? run.callerHeld() : 0);
        result.heldBytes = std::max(result.heldBytes, held);
        if (run.memoryLimit && held > run.memoryLimit) {
            worker.End();
            result.ending = WorkerEnding::OutOfMemory;
            return result;
        }
        if (run.poll && !run.poll(frames.Coming())) {
            worker.End();
            result.ending = WorkerEnding::Cancelled;
            return result;
        }
    }
    result.ending = EndingOf(worker.Reap(), result);
    return result;
}

void WriteWorkerBytes(const void* data, std::size_t n)
{
    const char* at = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = ::write(kWorkerOutputFd, at, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::_Exit(kWorkerBadStart);
        at += written;
        n -= static_cast<std::size_t>(written);
    }
}

void WriteWorkerFrameHeader(char kind, std::uint64_t length)
{
    char header[worker_process::kHeaderBytes];
    header[0] = kind;
    std::memcpy(header + 1, &length, sizeof length);
    WriteWorkerBytes(header, sizeof header);
}

void WriteWorkerFrame(char kind, std::string_view payload)
{
    WriteWorkerFrameHeader(kind, payload.size());
    WriteWorkerBytes(payload.data(), payload.size());
}

ScopedWorkerAddressSpace::ScopedWorkerAddressSpace(std::uint64_t bytes)
    : previous_(worker_process::g_addressSpace.exchange(bytes))
{
}

ScopedWorkerAddressSpace::~ScopedWorkerAddressSpace() { worker_process::g_addressSpace.store(previous_); }

std::vector<std::string> BeginWorker(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::string_view parentOption = worker_process::kParentOption;
    const std::string_view spaceOption = worker_process::kAddressSpaceOption;
    long parent = 0;
    std::uint64_t space = 0;
    while (!arguments.empty()) {
        const std::string& word = arguments.front();
        if (word.rfind(parentOption, 0) == 0)
            parent = std::strtol(word.c_str() + parentOption.size(), nullptr, 10);
        else if (word.rfind(spaceOption, 0) == 0)
            space = std::strtoull(word.c_str() + spaceOption.size(), nullptr, 10);
        else
            break;
        arguments.erase(arguments.begin());
    }
    // A worker whose parent has died has no one to answer.
    if (parent > 0 && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent))
        std::_Exit(kWorkerBadStart);
    if (space) {
        const std::uint64_t mapped = worker_process::MappedBytes();
        const rlimit limit{mapped + space, mapped + space};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    return arguments;
}

} // namespace bv
