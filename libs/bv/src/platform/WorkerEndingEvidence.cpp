#include "platform/WorkerEndingEvidence.h"

#include <signal.h>
#include <sys/wait.h>


namespace bv {

namespace {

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

bool WorkerNearItsLimit(std::uint64_t held, std::uint64_t limit)
{
    // The limit is what the computer had left when the worker started; others
    // take some of it meanwhile, and the last look came before the kill.
    return limit > 0 && held >= limit / 4 * 3;
}

WorkerEnding EndingOfWaitStatus(int status, bool nearItsLimit, WorkerResult& result)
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
        if (result.signal == SIGKILL && nearItsLimit)
            return WorkerEnding::OutOfMemory;
        return FaultSignal(result.signal) ? WorkerEnding::Crashed : WorkerEnding::EndedFromOutside;
    }
    return WorkerEnding::Crashed;
}

} // namespace bv
