#include "AllocationFailures.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {
std::atomic<bool> g_allocationFailed{false};
}

bool AnAllocationFailed() { return g_allocationFailed.load(std::memory_order_relaxed); }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// The C library's own allocator, which these calls hand every request to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* at, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {
void* Noted(void* at, std::size_t size)
{
    if (!at && size)
        g_allocationFailed.store(true, std::memory_order_relaxed);
    return at;
}
} // namespace

extern "C" {
void* malloc(std::size_t size) { return Noted(__libc_malloc(size), size); }
void* calloc(std::size_t count, std::size_t size) { return Noted(__libc_calloc(count, size), count && size ? 1 : 0); }
void* realloc(void* at, std::size_t size) { return Noted(__libc_realloc(at, size), size); }
void* memalign(std::size_t alignment, std::size_t size) { return Noted(__libc_memalign(alignment, size), size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Noted(__libc_memalign(alignment, size), size); }
void* valloc(std::size_t size) { return Noted(__libc_valloc(size), size); }
void* pvalloc(std::size_t size) { return Noted(__libc_pvalloc(size), size); }
int posix_memalign(void** at, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* got = Noted(__libc_memalign(alignment, size), size);
    if (!got && size)
        return ENOMEM;
    *at = got;
    return 0;
}
}

#endif
