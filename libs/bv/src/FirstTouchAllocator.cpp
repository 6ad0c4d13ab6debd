#include "bv/FirstTouchAllocator.h"

#include <algorithm>
#include <cstring>

#include "ParallelPieces.h"
#include "bv/ThreadPool.h"

namespace bv {

namespace {

// Below this a block is touched by its filling thread as it goes. Where the
// system runs virtualised a fault may cost tens of microseconds: a 2 MB block
// then pays some ten milliseconds on one thread, where a pool starts in well
// under one.
constexpr std::size_t kTouchedBlock = std::size_t(2) << 20;
constexpr std::size_t kTouchPiece = std::size_t(1) << 20;

} // namespace

void TouchPages(void* block, std::size_t bytes)
{
    if (bytes < kTouchedBlock)
        return;
    auto* start = static_cast<unsigned char*>(block);
    // A worker's block is one of many being filled at once: the other workers
    // are busy with their own, so it writes its pages itself.
    if (ThreadPool::OnWorker()) {
        std::memset(start, 0, bytes);
        return;
    }
    const int pieces = detail::PieceCount(bytes, kTouchPiece);
    const auto touch = [start, bytes](int piece) {
        const std::size_t from = static_cast<std::size_t>(piece) * kTouchPiece;
        std::memset(start + from, 0, std::min(kTouchPiece, bytes - from));
    };
    if (ThreadPool* shared = ThreadPool::SharedOnThisThread()) {
        shared->ParallelFor(
            pieces,
            [&touch](int begin, int end) {
                for (int piece = begin; piece < end; ++piece)
                    touch(piece);
            },
            1);
        return;
    }
    detail::RunPieces(pieces, touch);
}

} // namespace bv
