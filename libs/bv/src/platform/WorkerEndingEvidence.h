#pragma once
// What tells how a worker ended: its wait status, and for a kill what was seen
// of the worker itself. A SIGKILL is memory only when the worker and what was
// held for it had taken most of its limit when it was last looked at: the
// system's killer ends the program that has grown, and anyone may send a
// kill. The system's own counts of memory kills are no evidence: they count
// every program's, and the control group's every program started beside this
// one.
#include <cstdint>

#include "bv/platform/WorkerProcess.h"

namespace bv {

// Whether `held`, the worker's own memory and what was held for it when last
// looked at, is near `limit` (0: none, never near).
bool WorkerNearItsLimit(std::uint64_t held, std::uint64_t limit);

// The ending a wait status tells, the exit status or signal written into
// `result`.
WorkerEnding EndingOfWaitStatus(int status, bool nearItsLimit, WorkerResult& result);

} // namespace bv
