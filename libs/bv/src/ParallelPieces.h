#pragma once
// Pieces of one large loop run on the pool this thread shares, if any (see
// ThreadPool::ShareOnThisThread), else on a pool made for the call. What a piece
// computes must not depend on which thread runs it or when, so the result is
// the same on one processor as on many.
#include <cstddef>
#include <functional>

namespace bv::detail {

// Calls body(piece) once for every piece in [0, pieces) and returns when all
// have run; a single piece runs on the calling thread, with no pool. The
// first exception a piece throws reaches the caller.
void RunPieces(int pieces, const std::function<void(int piece)>& body);

// How many pieces of at most `size` items cover `count` items.
inline int PieceCount(std::size_t count, std::size_t size)
{
    return static_cast<int>((count + size - 1) / size);
}

} // namespace bv::detail
