/*
 * Asks the processor about SSE2; on other architectures the answer is true.
 */
#include "bv/platform/cpu_features.h"

namespace bv {

bool CpuHasSse2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
#else
    return true;
#endif
}

}  // namespace bv
