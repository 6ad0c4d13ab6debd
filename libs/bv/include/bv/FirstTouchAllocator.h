#pragma once
// An allocator for large lists that one thread fills in turn. The pages of a
// fresh block cost a fault each on their first write, and faults are slow on
// some systems; a large block is therefore written over on the workers as
// it is allocated, and the filling thread then finds its pages in place.
#include <cstddef>
#include <memory>

namespace bv {

// Writes zeros over a large block on the workers; a small one is left alone.
// The workers are those of the pool this thread shares, if any, else a pool
// made for the call; on a pool's worker the block is written where it is,
// since pools never start inside pools. Throws when the workers cannot start.
void TouchPages(void* block, std::size_t bytes);

template <class T>
struct FirstTouchAllocator {
    using value_type = T;

    FirstTouchAllocator() = default;
    template <class U>
    FirstTouchAllocator(const FirstTouchAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        T* block = std::allocator<T>().allocate(n);
        try {
            TouchPages(block, n * sizeof(T));
        } catch (...) {
            std::allocator<T>().deallocate(block, n);
            throw;
        }
        return block;
    }
    void deallocate(T* block, std::size_t n) noexcept { std::allocator<T>().deallocate(block, n); }

    friend bool operator==(const FirstTouchAllocator&, const FirstTouchAllocator&) { return true; }
};

} // namespace bv
