#include "bv/platform/WorkerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/WorkerBuildPath.h"
#include "platform/WorkerEndingEvidence.h"
#include "platform/WorkerFrameIntake.h"
#include "platform/WorkerOutputShare.h"
#include "bv/platform/ExecutablePath.h"

extern char** environ;

namespace bv {

// Named: the build joins this file with others, whose own helpers share these names.
namespace worker_process {

constexpr char kProgramName[] = "brenvik-worker";
constexpr std::uint64_t kHeaderBytes = 1 + sizeof(std::uint64_t);
constexpr char kParentOption[] = "--parent=";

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
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program's file name and the folder it was looked for in.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Folder(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

std::string NotStartedMessage(const std::string& program, const std::string& why)
{
    const std::string name = program.empty() ? std::string(kProgramName) : FileName(program);
    const std::string folder = program.empty() ? GetExecutableDir() : Folder(program);
    if (why.empty())
        return "The worker program " + name + " was not found in " + folder + "; the installation is incomplete";
    return "The worker program " + name + " in " + folder + " could not be started: " + why;
}

// Why the program cannot be run, or empty when it can be tried.
std::string StartProblem(const std::string& program)
{
    struct stat status {};
    if (program.empty() || ::stat(program.c_str(), &status) != 0)
        return NotStartedMessage(program, {});
    if (S_ISDIR(status.st_mode))
        return NotStartedMessage(program, "it is a folder; the installation is incomplete");
    if (!S_ISREG(status.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return NotStartedMessage(program, "it is not an executable program; the installation is incomplete");
    return {};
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

// The started worker, leader of a process group of its own: ended with
// whatever it started, and reaped, however the caller leaves.
class Started {
public:
    ~Started() { End(); }
    pid_t pid = 0;
    void End()
    {
        if (pid <= 0)
            return;
        EndGroup();
        Reap();
    }
    // Whether it has ended (or can no longer be waited for), without reaping
    // it: until it is reaped its group's number is not given to another.
    bool HasEnded() const
    {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
            return errno != EINTR;
        return info.si_pid == pid;
    }
    // What it started and left behind (holding its pipe, say) ends with it.
    void EndGroup() const
    {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    // False, with errno, when the system could not say how it ended.
    bool Reap(int& status)
    {
        pid_t got = -1;
        while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        pid = 0;
        return got > 0;
    }
    void Reap()
    {
        int status = 0;
        if (pid > 0)
            Reap(status);
    }
};

// A descriptor readable once the worker has ended, or -1 where the system
// has none: the wait for its end then looks at every poll.
class EndNotice {
public:
    explicit EndNotice(pid_t pid) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~EndNotice()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    EndNotice(const EndNotice&) = delete;
    EndNotice& operator=(const EndNotice&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The pid, or -1 with the error in `error`.
pid_t Spawn(const WorkerRun& run, int output, int standardOutput, int& error)
{
    std::vector<std::string> words;
    words.push_back(run.program);
    words.push_back(kParentOption + std::to_string(::getpid()));
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if ((error = ::posix_spawnattr_init(&attributes)) != 0)
        return -1;
    // A group of its own, so that whatever it starts is ended with it.
    error = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    if (error == 0)
        error = ::posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    if (error != 0 || (error = ::posix_spawn_file_actions_init(&actions)) != 0) {
        ::posix_spawnattr_destroy(&attributes);
        return -1;
    }
    // The pipe's write end becomes descriptor 3, open across the exec; the
    // worker reads nothing, and its standard output and error are the other
    // pipe's write end, not this program's. Every other descriptor is closed:
    // whatever this program opened without close-on-exec (a log file, a
    // library's) is none of the worker's.
    error = ::posix_spawn_file_actions_adddup2(&actions, output, kWorkerOutputFd);
    if (error == 0)
        error = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (error == 0)
        error = ::posix_spawn_file_actions_adddup2(&actions, standardOutput, 1);
    if (error == 0)
        error = ::posix_spawn_file_actions_adddup2(&actions, standardOutput, 2);
    if (error == 0)
        error = ::posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerOutputFd + 1);
    pid_t pid = -1;
    if (error == 0)
        error = ::posix_spawn(&pid, run.program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

[[noreturn]] void Lie(const char* what) { throw WorkerSentNonsense(what); }

// The most read from a pipe between two looks at the Cancel and the memory,
// and the longest such a round may take: a large mesh's frames pass in a few
// rounds, and a worker that sends without end, or a frame's reader that
// takes its time over what it checks, still leaves room for the looks.
constexpr std::size_t kReadPerRound = std::size_t(16) << 20;
constexpr auto kLongestRound = std::chrono::milliseconds(100);

// What is left in the pipe of an ended worker: what it wrote before it
// ended, which the pipe holds whole. Whatever it started may write on; that
// is not waited for.
std::size_t PipeHolds(int fd)
{
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    return size > 0 ? static_cast<std::size_t>(size) : std::size_t(1) << 20;
}

} // namespace worker_process

const char* WorkerEndingName(WorkerEnding ending)
{
    switch (ending) {
    case WorkerEnding::Finished: return "finished";
    case WorkerEnding::Refused: return "refused";
    case WorkerEnding::OutOfMemory: return "out of memory";
    case WorkerEnding::Crashed: return "crashed";
    case WorkerEnding::Cancelled: return "cancelled";
    case WorkerEnding::EndedFromOutside: return "ended from outside";
    case WorkerEnding::NotStarted: return "not started";
    case WorkerEnding::Lost: return "lost";
    }
    return "";
}

std::string WorkerFaultMessage(const WorkerResult& result, const std::string& failed)
{
    switch (result.ending) {
    case WorkerEnding::EndedFromOutside: return failed + ": its worker program was ended from outside.";
    case WorkerEnding::NotStarted: return result.problem + ".";
    case WorkerEnding::Lost: return failed + ": " + result.problem + ".";
    default: return {};
    }
}

const char* WorkerMisbehaviourWords(const WorkerSentNonsense& thrown)
{
    return dynamic_cast<const WorkerGaveNoAnswer*>(&thrown) ? kWorkerGaveNoAnswer : kWorkerSentNonsense;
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
    return dir.empty() ? std::string() : beside;
}

WorkerResult RunWorker(const WorkerRun& run)
{
    using namespace worker_process;
    WorkerResult result;
    result.ending = WorkerEnding::NotStarted;
    result.problem = StartProblem(run.program);
    if (!result.problem.empty())
        return result;
    PipeEnds pipe, standardOutput;
    if (pipe.read < 0 || standardOutput.read < 0 || standardOutput.write <= kWorkerOutputFd) {
        // The output's pipe at a standard descriptor's number, or at 3, would
        // be overwritten by another as the worker's descriptors are set.
        result.problem = NotStartedMessage(run.program, pipe.read < 0 || standardOutput.read < 0
                                                            ? std::strerror(errno)
                                                            : "this program's standard descriptors are closed");
        return result;
    }
    Started worker;
    int error = 0;
    worker.pid = Spawn(run, pipe.write, standardOutput.write, error);
    if (worker.pid <= 0) {
        result.problem = NotStartedMessage(run.program, std::strerror(error));
        return result;
    }
    // Only the worker holds the write ends now: its end is the pipes' end.
    pipe.CloseWrite();
    standardOutput.CloseWrite();
    for (const int fd : {pipe.read, standardOutput.read})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    const EndNotice ended(worker.pid);
    WorkerFrameIntake frames(run);
    WorkerOutputShare written;
    // What it wrote, said once however the run ends, and told with its end.
    struct OutputEnd {
        WorkerOutputShare& written;
        ~OutputEnd() { written.Finish(); }
    } outputEnd{written};
    const auto ending = [&](WorkerEnding how) {
        written.Finish();
        result.ending = how;
        result.outputBytes = written.Bytes();
        result.outputLogged = written.Logged();
        return result;
    };
    // What the worker and the frames held for it took at the last look.
    std::uint64_t lastHeld = 0;
    bool open = true, writing = true;
    for (;;) {
        pollfd ready[3] = {{open ? pipe.read : -1, POLLIN, 0},
                           {writing ? standardOutput.read : -1, POLLIN, 0},
                           {ended.fd(), POLLIN, 0}};
        ::poll(ready, 3, run.pollMs);
        const bool hasEnded = worker.HasEnded();
        // An ended worker's pipes hold what it wrote before it ended, read
        // whole; whatever it started may write on, which is not waited for.
        const auto until = hasEnded ? WorkerFrameIntake::Clock::time_point::max()
                                    : WorkerFrameIntake::Clock::now() + kLongestRound;
        try {
            if (open)
                open = frames.Read(pipe.read, hasEnded ? PipeHolds(pipe.read) : kReadPerRound, until);
            if (writing)
                writing = written.Read(standardOutput.read,
                                       hasEnded ? PipeHolds(standardOutput.read) : kReadPerRound, until);
        } catch (const std::bad_alloc&) {
            // A frame within its kind's bounds that this program has no room
            // for: the answer needs more memory than there is.
            worker.End();
            return ending(WorkerEnding::OutOfMemory);
        }
        if (hasEnded)
            break;
        lastHeld = OwnResidentBytes(worker.pid) + frames.Bytes() + (run.callerHeld ? run.callerHeld() : 0);
        result.heldBytes = std::max(result.heldBytes, lastHeld);
        if (run.memoryLimit && lastHeld > run.memoryLimit) {
            worker.End();
            return ending(WorkerEnding::OutOfMemory);
        }
        if (run.poll && !run.poll(frames.Coming())) {
            worker.End();
            return ending(WorkerEnding::Cancelled);
        }
    }
    // Whatever it started and left behind ends now, while its group is still
    // its own.
    worker.EndGroup();
    int status = 0;
    if (!worker.Reap(status)) {
        result.problem = std::string("how its worker program ended could not be learned (") + std::strerror(errno) + ")";
        return ending(WorkerEnding::Lost);
    }
    const WorkerEnding how = EndingOfWaitStatus(status, WorkerNearItsLimit(lastHeld, run.memoryLimit), result);
    if (frames.CutShort() && (how == WorkerEnding::Finished || how == WorkerEnding::Refused))
        Lie("a frame cut short at the pipe's end");
    return ending(how);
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

void WriteWorkerText(std::string_view text)
{
    const std::uint64_t length = text.size();
    WriteWorkerBytes(&length, sizeof length);
    WriteWorkerBytes(text.data(), text.size());
}

std::vector<std::string> BeginWorker(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::string_view parentOption = worker_process::kParentOption;
    long parent = 0;
    if (!arguments.empty() && arguments.front().rfind(parentOption, 0) == 0) {
        parent = std::strtol(arguments.front().c_str() + parentOption.size(), nullptr, 10);
        arguments.erase(arguments.begin());
    }
    // A worker whose parent has died has no one to answer.
    if (parent > 0 && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent))
        std::_Exit(kWorkerBadStart);
    return arguments;
}

} // namespace bv
