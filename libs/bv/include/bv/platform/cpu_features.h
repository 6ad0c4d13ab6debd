#pragma once
// Processor features the program's code was built to rely on.

namespace bv {

// SSE2 instructions; true on processors that are not x86.
bool CpuHasSse2();

}  // namespace bv
