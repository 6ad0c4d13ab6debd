#include "bv/platform/crash_hooks.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

namespace bv {

namespace {

// Filled before the handler is installed and only read by it.
char notePath[4096];
char noteHeader[1024];
std::size_t noteHeaderLength = 0;

void CopyCut(char* to, std::size_t capacity, const std::string& from)
{
    const std::size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe calls only: no allocation, no stdio, no logger.
extern "C" void WriteCrashNote(int signal)
{
    const int fd = ::open(notePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteAll(fd, noteHeader, noteHeaderLength);
        static const char stack[] = "Stack:\n";
        WriteAll(fd, stack, sizeof stack - 1);
        void* frames[64];
        const int depth = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, depth, fd);
        ::close(fd);
    }
    // The handler was installed to reset itself: the signal raised again here is
    // delivered with its default action as soon as the handler returns.
    ::raise(signal);
}

extern "C" void AbortToCrash(int) { CrashNow(); }

}  // namespace

void CrashNow()
{
    // Read through a volatile so the compiler cannot see the null address and
    // turn the store into a trap instruction.
    static volatile std::uintptr_t zero = 0;
    *reinterpret_cast<volatile int*>(zero) = 0;
    __builtin_trap();
}

void InstallCrashHandlers() { std::set_terminate([] { CrashNow(); }); }

void InstallAbortHandler()
{
    struct sigaction action {};
    action.sa_handler = AbortToCrash;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
}

void InstallCrashNote(const std::string& path, const std::string& header)
{
    CopyCut(notePath, sizeof notePath, path);
    CopyCut(noteHeader, sizeof noteHeader, header);
    noteHeaderLength = std::strlen(noteHeader);
    // The first backtrace loads the unwinder, which allocates; do it now, not in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    struct sigaction action {};
    action.sa_handler = WriteCrashNote;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(signal, &action, nullptr);
}

}  // namespace bv
