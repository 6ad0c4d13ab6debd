/*
 * Blocks the calling thread for at least the given milliseconds.
 */
#include "bv/Sleep.h"

#include <chrono>
#include <thread>

namespace bv {

void Sleep(int milliseconds)
{
    // Zero or negative returns at once, without yielding.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace bv
