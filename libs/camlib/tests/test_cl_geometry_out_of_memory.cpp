#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "bv/BoundingBox.h"
#include "camlib/cl_geometry.h"

// This test program's own allocation functions: a thread can ask that one of
// its next allocations fail, as when memory runs out, and count them. Off
// unless a test arms it, and then only on that test's thread.
namespace {
thread_local long allocationsBeforeFailure = -1;
thread_local long allocationsCounted = 0;
} // namespace

// For tests in other files of this program: the calling thread's allocation
// after the next n fails (a negative n disarms).
void FailAllocationAfter(long n)
{
    allocationsBeforeFailure = n;
}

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
    if (void* p = std::malloc(n ? n : 1))
        return p;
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
void operator delete(void* p) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

using bv::cl_geometry;

TEST(ClGeometry, RunningOutOfMemoryWhileAddingReachesTheCaller)
{
    struct Case {
        const char* name;
        std::function<void(cl_geometry&, int)> add;
    } cases[] = {
        {"triangle", [](cl_geometry& g, int k) { g.AddTriangle({1.0 * k, 0, 0}, {k + 1.0, 0, 0}, {1.0 * k, 1, 1}, 0); }},
        {"facet", [](cl_geometry& g, int k) { g.AddFacet({1.0 * k, 0, 0}, {k + 1.0, 0, 0}, {1.0 * k, 1, 1}, 0); }},
        {"point", [](cl_geometry& g, int k) { g.AddPoint({1.0 * k, 2, 0}, {0, 0, 1}, 0, false); }},
        {"segment", [](cl_geometry& g, int k) { g.AddLine({1.0 * k, 0, 0}, {k + 0.5, 3, 1}, {0, 0, 1}, 0, false); }},
    };
    const BoundingBox box({0, 0, 0}, {40, 4, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto counting = cl_geometry::Create(box, 200, 1e-6, 0, false);
        allocationsCounted = 0;
        for (int k = 0; k < 30; ++k)
            c.add(*counting, k);
        const long allocations = allocationsCounted;
        ASSERT_GT(allocations, 0);
        // Whichever allocation fails, the failure reaches the caller.
        for (long fail = 0; fail < allocations; ++fail) {
            auto g = cl_geometry::Create(box, 200, 1e-6, 0, false);
            bool reported = false;
            allocationsBeforeFailure = fail;
            try {
                for (int k = 0; k < 30; ++k)
                    c.add(*g, k);
            } catch (const std::bad_alloc&) {
                reported = true;
            }
            allocationsBeforeFailure = -1;
            ASSERT_TRUE(reported) << "allocation " << fail << " of " << allocations;
        }
    }
}
