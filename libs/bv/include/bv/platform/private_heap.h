#pragma once
// A private heap: many threads allocate small records from it at once, and
// everything it handed out is released together when it is destroyed. There
// is no freeing of single records.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace bv {

class PrivateHeap {
public:
    // Blocks of blockBytes are taken from the system as the heap fills up.
    explicit PrivateHeap(std::size_t blockBytes = 1u << 20);
    ~PrivateHeap();
    PrivateHeap(const PrivateHeap&) = delete;
    PrivateHeap& operator=(const PrivateHeap&) = delete;

    // Memory for bytes (at most the block size), aligned for any scalar.
    // Null when the system has no more memory. Safe from any thread.
    void* Alloc(std::size_t bytes);
    // Bytes taken from the system so far.
    std::size_t GetReservedBytes() const;

private:
    // At least `least` and at most `n` bytes (n set to what was given) from
    // the current block, or n from a new one; null when the system has no
    // more memory.
    unsigned char* Carve(std::size_t least, std::size_t& n);

    // Tells this heap's stretches apart from those of every other heap a
    // thread has used, including heaps already gone: never reused.
    const std::uint64_t id_;
    std::size_t blockBytes_;
    std::size_t stretchBytes_;
    mutable std::mutex lock_;
    std::vector<unsigned char*> blocks_;
    std::size_t used_; // within the last block
};

} // namespace bv
