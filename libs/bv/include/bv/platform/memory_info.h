#pragma once
// How much memory a large computation may still ask for.
#include <cstdint>

namespace bv {

// Physical memory available to new allocations, in bytes; 0 when unknown.
std::uint64_t GetAvailableMemoryBytes();

} // namespace bv
