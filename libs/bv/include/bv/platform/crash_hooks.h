#pragma once
// What happens when the program cannot go on: every fatal path ends in one
// access fault, and the fault leaves a short note in the user's folder before
// the system ends the process.

#include <string>

namespace bv {

// Writes to address zero.
[[noreturn]] void CrashNow();

// std::terminate (an uncaught exception, a pure virtual call) ends in CrashNow.
void InstallCrashHandlers();

// abort() ends in CrashNow instead of its own message.
void InstallAbortHandler();

// On SIGSEGV, SIGBUS, SIGFPE or SIGILL the handler writes `header` and a stack
// trace to the file at `path`, then lets the signal's default action end the
// process. Both texts are copied now: the handler may neither allocate nor
// format. Texts longer than the handler's buffers are cut.
void InstallCrashNote(const std::string& path, const std::string& header);

}  // namespace bv
