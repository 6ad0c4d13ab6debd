#include "bv/PolledBarEnd.h"

#include "bv/testing/PolledBarEndHook.h"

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
    return bar.Update(RunningBarPosition(fraction, range));
}

} // namespace bv
