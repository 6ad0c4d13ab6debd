#include "ParallelPieces.h"

#include "bv/ThreadPool.h"

namespace bv::detail {

void RunPieces(int pieces, const std::function<void(int)>& body)
{
    if (pieces <= 0)
        return;
    if (pieces == 1) {
        body(0);
        return;
    }
    ThreadPool pool;
    pool.ParallelFor(
        pieces,
        [&](int begin, int end) {
            for (int piece = begin; piece < end; ++piece)
                body(piece);
        },
        1);
}

} // namespace bv::detail
