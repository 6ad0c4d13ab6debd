#pragma once
// What tells how a worker ended: its wait status, and the system's own count
// of the programs it ended for want of memory, read before the worker started
// and after it was reaped. A SIGKILL is memory only when that count rose:
// anyone may send one, and a kill from outside is no fault of the worker's
// input.
#include <cstdint>

#include "bv/platform/WorkerProcess.h"

namespace bv {

struct OomKillCounts {
    // /proc/vmstat's oom_kill, and the program's control group's.
    std::uint64_t system = 0;
    std::uint64_t group = 0;
};

OomKillCounts ReadOomKillCounts();

// Whether the system ended a program for memory between the two readings.
bool OomKillBetween(const OomKillCounts& before, const OomKillCounts& after);

// The ending a wait status tells, the exit status or signal written into
// `result`.
WorkerEnding EndingOfWaitStatus(int status, bool oomKillSeen, WorkerResult& result);

} // namespace bv
