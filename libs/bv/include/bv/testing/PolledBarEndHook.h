#pragma once
// For tests and benchmarks alone: the moment a user may press Cancel at the
// end of work polled by a display (bv/PolledBarEnd.h). The program sets none.
#include <functional>

namespace bv {

// Run, when set, after the work has ended and before the display's last
// answer is read: where a test presses Cancel as a user may at that moment.
std::function<void()>& BeforeTheLastAnswer();

} // namespace bv
