#pragma once
// What the tests load into every worker program started while one of these
// lives, through the environment the worker inherits (LD_PRELOAD): the worker
// program knows nothing of either.
#include <cstdint>
#include <string>

inline constexpr char kWorkerRoomVariable[] = "BRENVIK_TEST_WORKER_ROOM";

// A library loaded into every worker started meanwhile, before its own code.
class ScopedWorkerPreload {
public:
    explicit ScopedWorkerPreload(const std::string& library);
    ~ScopedWorkerPreload();
    ScopedWorkerPreload(const ScopedWorkerPreload&) = delete;
    ScopedWorkerPreload& operator=(const ScopedWorkerPreload&) = delete;

private:
    bool had_ = false;
    std::string before_;
};

// A small address space for every worker: that many bytes beyond what the
// worker has mapped at its start (its libraries, whatever their size on this
// computer), so that allocations inside its work fail as on a computer that
// has no more. Set by worker_room.cpp, loaded into the worker.
class ScopedWorkerAddressSpace {
public:
    explicit ScopedWorkerAddressSpace(std::uint64_t bytes);
    ~ScopedWorkerAddressSpace();
    ScopedWorkerAddressSpace(const ScopedWorkerAddressSpace&) = delete;
    ScopedWorkerAddressSpace& operator=(const ScopedWorkerAddressSpace&) = delete;

private:
    ScopedWorkerPreload preload_;
};
