// The last answer of a polled display with the tests' hook before it: linked
// into a program, this definition stands in for the library's (a weak one).

#include "bv/testing/PolledBarEndHook.h"

#include "bv/PolledBarEnd.h"

namespace bv {

std::function<void()>& BeforeTheLastAnswer()
{
    static std::function<void()> hook;
    return hook;
}

bool AnswerAtTheEnd(bvProgressBar& bar, double fraction, unsigned range)
{
    if (const std::function<void()>& hook = BeforeTheLastAnswer())
        hook();
    return ReadTheLastAnswer(bar, fraction, range);
}

} // namespace bv
