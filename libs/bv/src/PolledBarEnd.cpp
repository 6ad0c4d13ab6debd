#include "bv/PolledBarEnd.h"

namespace bv {

// Weak: a test program links a definition of its own, with a hook before
// the answer (bv/testing/PolledBarEndHook.h), which the linker takes in its
// place; the program's answer is read with nothing in between.
__attribute__((weak)) bool AnswerAtTheEnd(bvProgressBar& bar, double fraction, unsigned range)
{
    return ReadTheLastAnswer(bar, fraction, range);
}

} // namespace bv
