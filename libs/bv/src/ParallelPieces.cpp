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
    const auto run = [&body](int begin, int end) {
        for (int piece = begin; piece < end; ++piece)
            body(piece);
    };
    // The workers this thread shares, when it shares some, spare starting and
    // joining a pool for every call.
    if (ThreadPool* shared = ThreadPool::SharedOnThisThread()) {
        shared->ParallelFor(pieces, run, 1);
        return;
    }
    ThreadPool pool;
    pool.ParallelFor(pieces, run, 1);
}

} // namespace bv::detail
