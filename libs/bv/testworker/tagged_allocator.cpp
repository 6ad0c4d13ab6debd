// An allocator of its own, as a user may preload one into every program
// (LD_PRELOAD): each block carries a mark, and a block handed to its free
// without the mark (one another allocator made) ends the program at once, as
// a real allocator's free corrupts or aborts. A program that mixes its
// allocator with another is caught at its first free.
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cerrno>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* at);
}

namespace {

constexpr std::uint64_t kMark = 0x6b72616d2d676174ull;
constexpr std::size_t kHeader = 16;

struct Header {
    std::uint64_t mark;
    void* base;
};

void* Marked(void* base, std::size_t offset)
{
    if (!base)
        return nullptr;
    char* at = static_cast<char*>(base) + offset;
    const Header header{kMark, base};
    std::memcpy(at - kHeader, &header, sizeof header);
    return at;
}

Header Read(void* at)
{
    Header header{};
    std::memcpy(&header, static_cast<char*>(at) - kHeader, sizeof header);
    if (header.mark != kMark)
        std::abort();
    return header;
}

void* Aligned(std::size_t alignment, std::size_t size)
{
    if (alignment <= kHeader)
        return malloc(size);
    if (size > SIZE_MAX - alignment)
        return nullptr;
    return Marked(__libc_memalign(alignment, size + alignment), alignment);
}

} // namespace

extern "C" {
void* malloc(std::size_t size) { return size > SIZE_MAX - kHeader ? nullptr : Marked(__libc_malloc(size + kHeader), kHeader); }

void free(void* at)
{
    if (!at)
        return;
    Header header = Read(at);
    header.mark = 0;
    std::memcpy(static_cast<char*>(at) - kHeader, &header, sizeof header);
    __libc_free(header.base);
}

void* calloc(std::size_t count, std::size_t size)
{
    if (size && count > SIZE_MAX / size)
        return nullptr;
    void* at = malloc(count * size);
    if (at)
        std::memset(at, 0, count * size);
    return at;
}

// The old block's size is not kept: the copy takes the new size's bytes from
// a block that may be shorter, read within the C library's chunk of it.
void* realloc(void* at, std::size_t size)
{
    if (!at)
        return malloc(size);
    if (!size) {
        free(at);
        return nullptr;
    }
    const Header header = Read(at);
    void* moved = malloc(size);
    if (!moved)
        return nullptr;
    const std::size_t old = malloc_usable_size(header.base) - (static_cast<char*>(at) - static_cast<char*>(header.base));
    std::memcpy(moved, at, old < size ? old : size);
    free(at);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Aligned(alignment, size); }
void* valloc(std::size_t size) { return Aligned(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), size); }
void* pvalloc(std::size_t size)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return Aligned(page, (size + page - 1) / page * page);
}

int posix_memalign(void** at, std::size_t alignment, std::size_t size)
{
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* got = Aligned(alignment, size);
    if (!got)
        return ENOMEM;
    *at = got;
    return 0;
}
}
