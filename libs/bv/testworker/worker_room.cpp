// Loaded into a worker program by the tests alone (ScopedWorkerAddressSpace,
// through LD_PRELOAD): before the worker's own code runs, once every library
// it links is mapped, it limits the worker's address space to what is mapped
// then and the room the test asked for, so that allocations inside its work
// fail as on a computer that has no more. The worker program knows nothing
// of it.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "worker_room.h"

namespace {

std::uint64_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

__attribute__((constructor)) void LimitTheRoom()
{
    const char* room = std::getenv(kWorkerRoomVariable);
    const std::uint64_t bytes = room ? std::strtoull(room, nullptr, 10) : 0;
    if (!bytes)
        return;
    const std::uint64_t mapped = MappedBytes();
    const rlimit limit{mapped + bytes, mapped + bytes};
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace
