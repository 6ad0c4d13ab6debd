#pragma once
// How much memory the machine has, and how much a large computation may still ask for.
#include <cstdint>

namespace bv {

// What work starting now may take, in bytes (GetMemoryForNewWork of
// MemoryPolicy.h: the memory available to programs less admitted work's and
// the margin, as the program's one watcher sampled it); at least 1 once
// known, 0 when unknown. A load.
std::uint64_t GetAvailableMemoryBytes();

// The physical memory installed, in KiB; 0 when unknown.
std::uint64_t GetInstalledMemoryKiB();

// The memory this process has in RAM now (its resident set), in bytes; 0 when
// unknown. A system call: cheap enough to read ten times a second, not for
// each item of a file.
std::uint64_t GetResidentMemoryBytes();
// The same for another process of this user's; 0 when it has gone.
std::uint64_t GetResidentMemoryBytesOf(int pid);

} // namespace bv
