#pragma once
// How much memory the machine has, and how much a large computation may still ask for.
#include <cstdint>

namespace bv {

// Physical memory available to new allocations, in bytes; 0 when unknown.
std::uint64_t GetAvailableMemoryBytes();

// The physical memory installed, in KiB; 0 when unknown.
std::uint64_t GetInstalledMemoryKiB();

// The memory this process has in RAM now (its resident set), in bytes; 0 when
// unknown. Cheap enough to read ten times a second.
std::uint64_t GetResidentMemoryBytes();
// The same for another process of this user's; 0 when it has gone.
std::uint64_t GetResidentMemoryBytesOf(int pid);

} // namespace bv
