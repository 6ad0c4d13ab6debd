#include "bv/platform/private_heap.h"

#include <cstdlib>
#include <new>

namespace bv {

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
} // namespace

PrivateHeap::PrivateHeap(std::size_t blockBytes) : blockBytes_(RoundUp(blockBytes > 0 ? blockBytes : 1)), used_(0)
{
    used_ = blockBytes_; // the first allocation takes a block
}

PrivateHeap::~PrivateHeap()
{
    for (unsigned char* b : blocks_)
        ::operator delete(b);
}

void* PrivateHeap::Alloc(std::size_t bytes)
{
    const std::size_t n = RoundUp(bytes > 0 ? bytes : 1);
    if (n > blockBytes_)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock_);
    if (used_ + n > blockBytes_) {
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
    void* p = blocks_.back() + used_;
    used_ += n;
    return p;
}

std::size_t PrivateHeap::GetReservedBytes() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return blocks_.size() * blockBytes_;
}

} // namespace bv
