#pragma once
// For tests and benchmarks alone: the moment a user may press Cancel at the
// end of work polled by a display (bv/PolledBarEnd.h). A program that links
// bv_polled_bar_end_hook takes its AnswerAtTheEnd, which runs the hook, in
// place of the library's; the shipped program links neither, and its last
// answer checks for no hook.
#include <functional>

namespace bv {

// Run, when set, after the work has ended and before the display's last
// answer is read: where a test presses Cancel as a user may at that moment.
std::function<void()>& BeforeTheLastAnswer();

} // namespace bv
