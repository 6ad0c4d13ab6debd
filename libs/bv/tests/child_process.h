#pragma once
// A helper program a test starts (a server, a converter, the program under
// test), ended with the test however the test ends. The kernel kills the
// child when the thread that started it dies, so a test process stopped at a
// sanitizer's first report, by a crash or by a kill leaves no child behind
// holding CTest's output pipe; a test that ends normally ends it through the
// guard. Start it from the thread that waits for it (a test's own).

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// Where one of the child's standard streams goes: a file (made or emptied
// when written), else an open descriptor, else the test's own stream.
struct ChildStream {
    std::string path;
    int fd = -1;
};

struct ChildSetup {
    ChildStream in{"/dev/null"};
    ChildStream out;
    ChildStream err;
    // The child's whole environment as NAME=VALUE; the test's own when empty.
    std::vector<std::string> environment;
};

class ChildProcess {
public:
    // Starts `args` (args[0] is looked up in PATH unless it holds a slash).
    explicit ChildProcess(const std::vector<std::string>& args, const ChildSetup& setup = {})
    {
        if (args.empty()) {
            error = "nothing to run";
            return;
        }
        const std::string program = Find(args[0]);
        std::vector<std::string> argCopy = args, envCopy = setup.environment;
        std::vector<char*> argv, envp;
        for (std::string& a : argCopy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : envCopy)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* const* env = setup.environment.empty() ? environ : envp.data();

        // The child reports a failed start through this pipe; a successful
        // exec closes it.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return;
        }
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here to the exec.
            ::close(report[0]);
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
                Fail(report[1]);
            if (!Redirect(setup.in, STDIN_FILENO, O_RDONLY) ||
                !Redirect(setup.out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC) ||
                !Redirect(setup.err, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC))
                Fail(report[1]);
            ::execve(program.c_str(), argv.data(), env);
            Fail(report[1]);
        }
        ::close(report[1]);
        if (pid < 0) {
            error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
            ::close(report[0]);
            return;
        }
        int childErrno = 0;
        ssize_t got = 0;
        while ((got = ::read(report[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        if (got > 0) {
            Reap();
            status = -1;
            error = std::string("cannot run ") + args[0] + ": " + std::strerror(childErrno);
        }
    }
    // Ends the child if it still runs.
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return error.empty(); }
    // Why it did not start; empty when it did.
    const std::string& Error() const { return error; }

    // Waits for the child to end: its status as waitpid gives it, -1 when it
    // never started.
    int Wait()
    {
        Reap();
        return status;
    }
    // Asks the child to end (SIGTERM) and waits for it.
    void Stop()
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
        Reap();
    }

private:
    static std::string Find(const std::string& name)
    {
        if (name.find('/') != std::string::npos)
            return name;
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        for (std::size_t start = 0; start <= folders.size();) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos)
                end = folders.size();
            const std::string folder = end > start ? folders.substr(start, end - start) : ".";
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return name;
    }
    static bool Redirect(const ChildStream& stream, int target, int flags)
    {
        int fd = stream.fd;
        if (!stream.path.empty())
            fd = ::open(stream.path.c_str(), flags, 0644);
        else if (fd < 0)
            return true;
        if (fd < 0 || ::dup2(fd, target) < 0)
            return false;
        if (!stream.path.empty())
            ::close(fd);
        return true;
    }
    [[noreturn]] static void Fail(int report)
    {
        const int code = errno;
        (void)!::write(report, &code, sizeof code);
        // Not _exit: ThreadSanitizer's flushes the stdio buffers copied from
        // the test, which would print the test's pending output twice.
        ::syscall(SYS_exit_group, 127);
        __builtin_unreachable();
    }
    void Reap()
    {
        if (pid <= 0)
            return;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

    pid_t pid = -1;
    int status = -1;
    std::string error;
};
