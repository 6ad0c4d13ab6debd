#pragma once
// What the tests load into every worker program started while one of these
// lives, through the environment the worker inherits (LD_PRELOAD): the worker
// program knows nothing of either.
#include <cstdint>
#include <string>

inline constexpr char kWorkerRoomVariable[] = "BRENVIK_TEST_WORKER_ROOM";

// A sanitizer's runtime must come first among a program's libraries, and
// reserves far more address space than any room played here: the tests that
// load a library into a worker are left out of those builds. GCC says so by
// its macros, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRENVIK_WORKER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRENVIK_WORKER_SANITIZED 1
#endif
#endif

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
