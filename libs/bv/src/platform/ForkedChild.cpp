#include "bv/platform/ForkedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "bv/platform/memory_info.h"

namespace bv {

// Named: the build joins this file with others, whose own helpers share these names.
namespace forked_child {

// Both ends closed on every way out, and neither handed to a program run later.
class Pipe {
public:
    Pipe()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe()
    {
        Close(0);
        Close(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Open() const { return fds_[0] >= 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void Close(int end)
    {
        if (fds_[end] >= 0)
            ::close(fds_[end]);
        fds_[end] = -1;
    }
    int Release(int end)
    {
        const int fd = fds_[end];
        fds_[end] = -1;
        return fd;
    }

private:
    int fds_[2] = {-1, -1};
};

void FlushStdio()
{
    std::cout.flush();
    std::fflush(nullptr);
}

// What the system shows of a process: its threads, the processor time it has
// spent, and whether it sleeps waiting on a lock.
struct ProcessState {
    bool read = false;
    long threads = 0;
    unsigned long long ticks = 0;
    bool onLock = false;
};

ProcessState ReadProcessState(int pid)
{
    ProcessState state;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return state;
    // The name, in parentheses, may hold spaces: the fields follow its last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return state;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // From the state (field 3) on: utime and stime are fields 14 and 15, the
    // threads field 20.
    for (int k = 3; k <= 20 && fields >> field; ++k) {
        if (k == 3 && field != "S")
            return state;
        if (k == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        else if (k == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
        else if (k == 20)
            state.threads = std::strtol(field.c_str(), nullptr, 10);
    }
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(wchan, where);
    state.onLock = where.find("futex") != std::string::npos;
    state.ticks = utime + stime;
    state.read = state.threads > 0;
    return state;
}

constexpr auto kDeadlockedAfter = std::chrono::seconds(1);

} // namespace forked_child

ForkedChild::~ForkedChild()
{
    End();
    CloseOutput();
}

void ForkedChild::CloseOutput()
{
    if (output_ >= 0)
        ::close(output_);
    output_ = -1;
}

bool ForkedChild::Deadlocked()
{
    if (pid_ <= 0)
        return false;
    const forked_child::ProcessState state = forked_child::ReadProcessState(pid_);
    const auto now = std::chrono::steady_clock::now();
    if (!state.read || state.threads != 1 || !state.onLock || (waiting_ && state.ticks != waitingTicks_)) {
        waiting_ = false;
        return false;
    }
    if (!waiting_) {
        waiting_ = true;
        waitingTicks_ = state.ticks;
        waitingSince_ = now;
    }
    return now - waitingSince_ >= forked_child::kDeadlockedAfter;
}

bool ForkedChild::Restart()
{
    End();
    CloseOutput();
    waiting_ = false;
    if (starts_ >= kMostStarts)
        return false;
    return Start(std::move(work_)) == ForkedChildStart::Started;
}

ForkedChildStart ForkedChild::Start(std::function<void(int fd)> work)
{
    work_ = std::move(work);
    ++starts_;
    const std::function<void(int fd)>& run = work_;
    // A child forked by another thread meanwhile would hold copies of these
    // pipes' write ends: this one's reader would not see its pipe end until
    // that child ended, and two children could each wait for the other to
    // close. Once this returns this process holds no write end to copy.
    static std::mutex forking;
    const std::lock_guard<std::mutex> lock(forking);
    forked_child::Pipe out;
    // Holds the child back until its start has been read: it waits for the
    // write end to close (a byte written to a child that has already died
    // would end this process with SIGPIPE).
    forked_child::Pipe go;
    if (!out.Open() || !go.Open())
        return ForkedChildStart::NoPipe;
    forked_child::FlushStdio();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return ForkedChildStart::NoProcess;
    if (pid == 0) {
        // A child whose parent has died has no one to answer: a crash of
        // this process ends its work too, rather than leaving it to run on.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            std::_Exit(3);
        out.Close(0);
        go.Close(1);
        char byte = 0;
        while (::read(go.Read(), &byte, 1) < 0 && errno == EINTR) {
        }
        go.Close(0);
        try {
            run(out.Write());
        } catch (...) {
            std::_Exit(4);
        }
        forked_child::FlushStdio();
        std::_Exit(0);
    }
    pid_ = pid;
    out.Close(1);
    go.Close(0);
    startBytes_ = GetResidentMemoryBytesOf(pid);
    go.Close(1);
    output_ = out.Release(0);
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    return ForkedChildStart::Started;
}

void ForkedChild::WaitForOutput(int timeoutMs) const
{
    pollfd poll{output_, POLLIN, 0};
    ::poll(&poll, 1, timeoutMs);
}

std::uint64_t ForkedChild::GrownBytes() const
{
    if (pid_ <= 0)
        return 0;
    const std::uint64_t now = GetResidentMemoryBytesOf(pid_);
    return now > startBytes_ ? now - startBytes_ : 0;
}

void ForkedChild::End()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    Wait();
}

int ForkedChild::Wait()
{
    int status = 0;
    while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
}

void WriteAllOrExit(int fd, const void* data, std::size_t n)
{
    const char* at = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = ::write(fd, at, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::_Exit(3);
        at += written;
        n -= static_cast<std::size_t>(written);
    }
}

} // namespace bv
