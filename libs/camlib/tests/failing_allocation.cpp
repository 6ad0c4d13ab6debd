#include "failing_allocation.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// This test program's own allocation functions: a thread can ask that one of
// its next allocations fail, as when memory runs out, and count them. Off
// unless a test arms it, and then only on that test's thread.
namespace {
thread_local long allocationsBeforeFailure = -1;
thread_local long allocationsCounted = 0;
// Counted per thread, like the rest, so that the tests' many threads do not
// contend for it.
thread_local long long liveBytes = 0;
// All threads together, only while a CountingAllBytes lives.
std::atomic<bool> countingAll{false};
std::atomic<long long> allBytes{0};
std::atomic<long long> allPeak{0};

void CountAll(long long bytes)
{
    if (!countingAll.load(std::memory_order_relaxed))
        return;
    const long long now = allBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = allPeak.load(std::memory_order_relaxed);
    while (now > peak && !allPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
} // namespace

CountingAllBytes::CountingAllBytes()
{
    allBytes = 0;
    allPeak = 0;
    countingAll = true;
}

CountingAllBytes::~CountingAllBytes() { countingAll = false; }

long long CountingAllBytes::PeakBytes() const { return allPeak.load(); }

void FailAllocationAfter(long allocations) { allocationsBeforeFailure = allocations; }
void ResetAllocationCount() { allocationsCounted = 0; }
long AllocationCount() { return allocationsCounted; }
long long LiveBytes() { return liveBytes; }

// Every unaligned form is replaced, so that each block goes back the way it
// came (the aligned forms keep their own pair).
void* operator new(std::size_t n)
{
    if (allocationsBeforeFailure == 0) {
        allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    ++allocationsCounted;
    if (void* p = std::malloc(n ? n : 1)) {
        liveBytes += static_cast<long long>(malloc_usable_size(p));
        CountAll(static_cast<long long>(malloc_usable_size(p)));
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t n) { return ::operator new(n); }

void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }

// The memory came from malloc above, whatever the compiler infers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept
{
    if (p) {
        liveBytes -= static_cast<long long>(malloc_usable_size(p));
        CountAll(-static_cast<long long>(malloc_usable_size(p)));
    }
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

