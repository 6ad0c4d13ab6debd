#include "bv/platform/private_heap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

namespace bv {

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// Every thread takes a stretch of a block under the lock and hands out its
// records from it alone: with one lock per record, the workers of a
// calculation spent more time waiting on each other than computing.
constexpr std::size_t kStretchBytes = 64u << 10;

std::atomic<std::uint64_t> nextHeapId{1};

struct Stretch {
    std::uint64_t heap = 0;
    unsigned char* next = nullptr;
    unsigned char* end = nullptr;
};

// A thread may fill a few heaps in turn (one per operation being calculated).
struct ThreadStretches {
    std::array<Stretch, 4> stretches;
    std::size_t replace = 0;

    Stretch& For(std::uint64_t heap)
    {
        for (Stretch& s : stretches)
            if (s.heap == heap)
                return s;
        Stretch& s = stretches[replace];
        replace = (replace + 1) % stretches.size();
        s = Stretch{heap, nullptr, nullptr};
        return s;
    }
};

thread_local ThreadStretches threadStretches;
} // namespace

PrivateHeap::PrivateHeap(std::size_t blockBytes)
    : id_(nextHeapId.fetch_add(1, std::memory_order_relaxed)),
      blockBytes_(RoundUp(blockBytes > 0 ? blockBytes : 1)),
      stretchBytes_(std::min(RoundUp(kStretchBytes), blockBytes_)),
      used_(0)
{
    used_ = blockBytes_; // the first allocation takes a block
}

PrivateHeap::~PrivateHeap()
{
    for (unsigned char* b : blocks_)
        ::operator delete(b);
}

unsigned char* PrivateHeap::Carve(std::size_t least, std::size_t& n)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The end of a block serves a stretch shorter than asked rather than being left unused.
    if (used_ + least <= blockBytes_) {
        n = std::min(n, blockBytes_ - used_);
    } else {
        // Through the program's allocation functions, as every other
        // allocation goes, so that what counts them sees these too.
        auto* block = static_cast<unsigned char*>(::operator new(blockBytes_, std::nothrow));
        if (!block)
            return nullptr;
        try {
            blocks_.push_back(block);
        } catch (const std::bad_alloc&) {
            ::operator delete(block);
            return nullptr;
        }
        used_ = 0;
    }
    unsigned char* p = blocks_.back() + used_;
    used_ += n;
    return p;
}

void* PrivateHeap::Alloc(std::size_t bytes)
{
    const std::size_t n = RoundUp(bytes > 0 ? bytes : 1);
    if (n > blockBytes_)
        return nullptr;
    if (n > stretchBytes_ / 4) {
        std::size_t exactly = n;
        return Carve(n, exactly);
    }
    Stretch& s = threadStretches.For(id_);
    if (static_cast<std::size_t>(s.end - s.next) < n) {
        std::size_t got = stretchBytes_;
        unsigned char* stretch = Carve(n, got);
        if (!stretch)
            return nullptr;
        s.next = stretch;
        s.end = stretch + got;
    }
    void* p = s.next;
    s.next += n;
    return p;
}

std::size_t PrivateHeap::GetReservedBytes() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return blocks_.size() * blockBytes_;
}

} // namespace bv
