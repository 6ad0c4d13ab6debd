/*
 * Changes environment variables for the lifetime of an object, so that processes started meanwhile
 * inherit them.
 */
#include <cstdlib>
#include <string>

#include "worker_room.h"

ScopedWorkerPreload::ScopedWorkerPreload(const std::string& library)
{
    const char* before = std::getenv("LD_PRELOAD");
    // A variable set to nothing differs from an unset one, so this flag decides whether the
    // destructor restores or removes it.
    had_ = before != nullptr;
    before_ = before ? before : "";
    ::setenv("LD_PRELOAD", before_.empty() ? library.c_str() : (before_ + ":" + library).c_str(), 1);
}

ScopedWorkerPreload::~ScopedWorkerPreload()
{
    if (had_)
        ::setenv("LD_PRELOAD", before_.c_str(), 1);
    else
        ::unsetenv("LD_PRELOAD");
}

ScopedWorkerAddressSpace::ScopedWorkerAddressSpace(std::uint64_t bytes) : preload_(WORKER_ROOM_LIBRARY)
{
    ::setenv(kWorkerRoomVariable, std::to_string(bytes).c_str(), 1);
}

ScopedWorkerAddressSpace::~ScopedWorkerAddressSpace() { ::unsetenv(kWorkerRoomVariable); }
