#include "bv/FirstTouchAllocator.h"

#include <algorithm>
#include <cstring>

#include "ParallelPieces.h"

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
    detail::RunPieces(detail::PieceCount(bytes, kTouchPiece), [&](int piece) {
        const std::size_t from = static_cast<std::size_t>(piece) * kTouchPiece;
        std::memset(start + from, 0, std::min(kTouchPiece, bytes - from));
    });
}

} // namespace bv
