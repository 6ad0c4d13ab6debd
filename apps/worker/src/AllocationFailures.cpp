#include "AllocationFailures.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<bool> g_allocationFailed{false};
}

bool AnAllocationFailed() { return g_allocationFailed.load(std::memory_order_relaxed); }

// The sanitizers keep the allocation functions for their own runtime: beside
// them the worker records nothing. GCC says so by its macros, clang only
// through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define BRENVIK_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define BRENVIK_SANITIZER_ALLOCATOR 1
#endif

#ifndef BRENVIK_SANITIZER_ALLOCATOR

#include <dlfcn.h>
#include <unistd.h>

// Every call goes on to the allocator that would have had it without this
// file: the C library's, or one the user preloaded, found by the dynamic
// linker once. Until it is found (the linker itself may allocate while it
// looks) requests are served from a small block of this file, never freed.
namespace {

struct NextAllocator {
    void* (*malloc)(std::size_t) = nullptr;
    void* (*calloc)(std::size_t, std::size_t) = nullptr;
    void* (*realloc)(void*, std::size_t) = nullptr;
    void (*free)(void*) = nullptr;
    void* (*memalign)(std::size_t, std::size_t) = nullptr;
    int (*posix_memalign)(void**, std::size_t, std::size_t) = nullptr;
};

NextAllocator g_next;
// 0: not looked for, 1: being looked for, 2: found.
std::atomic<int> g_found{0};

constexpr std::size_t kEarlyBytes = std::size_t(1) << 16;
alignas(64) char g_early[kEarlyBytes];
std::atomic<std::size_t> g_earlyUsed{0};
constexpr std::size_t kEarlyHeader = 16;

bool Early(const void* at)
{
    return static_cast<const char*>(at) >= g_early && static_cast<const char*>(at) < g_early + kEarlyBytes;
}

// Zeroed, as the block starts and no byte of it is given twice; the request's
// size is kept before it.
void* EarlyAllocate(std::size_t size, std::size_t alignment = kEarlyHeader)
{
    if (alignment < kEarlyHeader || alignment > 4096 || (alignment & (alignment - 1)) != 0 || size > kEarlyBytes)
        return nullptr;
    std::size_t used = g_earlyUsed.load();
    for (;;) {
        const std::size_t start = (used + kEarlyHeader + alignment - 1) & ~(alignment - 1);
        if (start + size > kEarlyBytes)
            return nullptr;
        if (g_earlyUsed.compare_exchange_weak(used, start + size)) {
            std::memcpy(g_early + start - sizeof size, &size, sizeof size);
            return g_early + start;
        }
    }
}

std::size_t EarlySize(const void* at)
{
    std::size_t size = 0;
    std::memcpy(&size, static_cast<const char*>(at) - sizeof size, sizeof size);
    return size;
}

template <class F>
void Find(F& to, const char* name)
{
    to = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Found()
{
    if (g_found.load(std::memory_order_acquire) == 2)
        return true;
    int expected = 0;
    if (!g_found.compare_exchange_strong(expected, 1))
        return g_found.load(std::memory_order_acquire) == 2;
    Find(g_next.malloc, "malloc");
    Find(g_next.calloc, "calloc");
    Find(g_next.realloc, "realloc");
    Find(g_next.free, "free");
    Find(g_next.memalign, "memalign");
    Find(g_next.posix_memalign, "posix_memalign");
    if (!g_next.malloc || !g_next.calloc || !g_next.realloc || !g_next.free || !g_next.posix_memalign)
        std::abort();
    g_found.store(2, std::memory_order_release);
    return true;
}

void* Noted(void* at, std::size_t size)
{
    if (!at && size)
        g_allocationFailed.store(true, std::memory_order_relaxed);
    return at;
}

bool ValidAlignment(std::size_t alignment)
{
    return alignment != 0 && alignment % sizeof(void*) == 0 && (alignment & (alignment - 1)) == 0;
}

void* Aligned(std::size_t alignment, std::size_t size)
{
    if (!Found())
        return EarlyAllocate(size, alignment);
    if (g_next.memalign)
        return Noted(g_next.memalign(alignment, size), size);
    // posix_memalign takes only powers of two of at least a pointer's size.
    std::size_t valid = sizeof(void*);
    while (valid < alignment && valid <= SIZE_MAX / 2)
        valid *= 2;
    void* at = nullptr;
    return Noted(g_next.posix_memalign(&at, valid, size) == 0 ? at : nullptr, size);
}

std::size_t PageBytes() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

} // namespace

extern "C" {
void* malloc(std::size_t size)
{
    if (!Found())
        return EarlyAllocate(size);
    return Noted(g_next.malloc(size), size);
}

void* calloc(std::size_t count, std::size_t size)
{
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return Noted(nullptr, 1);
    }
    if (!Found())
        return EarlyAllocate(count * size);
    return Noted(g_next.calloc(count, size), count * size);
}

void* realloc(void* at, std::size_t size)
{
    if (at && Early(at)) {
        void* moved = malloc(size);
        if (moved)
            std::memcpy(moved, at, std::min(size, EarlySize(at)));
        return moved;
    }
    if (!Found())
        return at ? nullptr : EarlyAllocate(size);
    return Noted(g_next.realloc(at, size), size);
}

void* reallocarray(void* at, std::size_t count, std::size_t size)
{
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return Noted(nullptr, 1);
    }
    return realloc(at, count * size);
}

void free(void* at)
{
    if (!at || Early(at) || !Found())
        return;
    g_next.free(at);
}

void* memalign(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }
void* valloc(std::size_t size) { return Aligned(PageBytes(), size); }
void* pvalloc(std::size_t size) { return Aligned(PageBytes(), (size + PageBytes() - 1) / PageBytes() * PageBytes()); }

int posix_memalign(void** at, std::size_t alignment, std::size_t size)
{
    if (!ValidAlignment(alignment))
        return EINVAL;
    if (!Found()) {
        void* got = EarlyAllocate(size, alignment);
        if (!got)
            return ENOMEM;
        *at = got;
        return 0;
    }
    const int error = g_next.posix_memalign(at, alignment, size);
    if (error == ENOMEM && size)
        g_allocationFailed.store(true, std::memory_order_relaxed);
    return error;
}
}

#endif
