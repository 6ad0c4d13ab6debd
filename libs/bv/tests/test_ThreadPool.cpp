#include "bv/ThreadPool.h"
#include "bv/platform/thread_name.h"
#include "bv/progress.h"

#include "cancel_once_started.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Range = std::pair<int, int>;

// Runs ParallelFor and returns the ranges the body saw, sorted.
std::vector<Range> RangesOf(bv::ThreadPool& pool, int n, int chunk)
{
    std::mutex lock;
    std::vector<Range> ranges;
    pool.ParallelFor(n, [&](int s, int e) {
        std::lock_guard<std::mutex> guard(lock);
        ranges.emplace_back(s, e);
    }, chunk);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

TEST(ThreadPool, WorkerCountIsAtLeastTwo)
{
    EXPECT_EQ(bv::ThreadPool(0).GetThreadCount(), 2);
    EXPECT_EQ(bv::ThreadPool(1).GetThreadCount(), 2);
    EXPECT_EQ(bv::ThreadPool(-3).GetThreadCount(), 2);
    EXPECT_EQ(bv::ThreadPool(5).GetThreadCount(), 5);
    const int hw = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(bv::ThreadPool().GetThreadCount(), std::max(2, hw));
}

TEST(ThreadPool, ChunkingFollowsWorkerCount)
{
    struct Case {
        int workers, n, chunk, size;
    };
    const Case cases[] = {
        {4, 3, -1, 1},      // fewer indices than workers: one job each
        {4, 100, -1, 2},    // ceil(100 / 80)
        {4, 100, 0, 2},     // 0 also selects the automatic size
        {4, 100, 30, 30},   // explicit
        {8, 10000, -1, 63}, // ceil(10000 / 160)
        {8, 5, -1, 1},
        {2, 40, -1, 1},     // exactly twenty per worker
        {2, 41, -1, 2},
        {3, 1000, 1000, 1000},
        {3, 7, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, n " << c.n << ", chunk " << c.chunk);
        EXPECT_EQ(bv::ThreadPool::ChunkSize(c.n, c.workers, c.chunk), c.size);
        bv::ThreadPool pool(c.workers);
        const auto ranges = RangesOf(pool, c.n, c.chunk);
        std::vector<Range> expected;
        for (int s = 0; s < c.n; s += c.size)
            expected.emplace_back(s, std::min(s + c.size, c.n));
        EXPECT_EQ(ranges, expected);
    }
}

TEST(ThreadPool, ChunkingExamples)
{
    bv::ThreadPool four(4);
    EXPECT_EQ(RangesOf(four, 3, -1), (std::vector<Range>{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(RangesOf(four, 100, 30), (std::vector<Range>{{0, 30}, {30, 60}, {60, 90}, {90, 100}}));
    EXPECT_EQ(RangesOf(four, 100, -1).size(), 50u);

    bv::ThreadPool eight(8);
    const auto ranges = RangesOf(eight, 10000, -1);
    ASSERT_EQ(ranges.size(), 159u);
    EXPECT_EQ(ranges.back(), Range(9954, 10000));
}

TEST(ThreadPool, TrivialCountsRunWithoutJobs)
{
    bv::ThreadPool pool(2);
    std::vector<Range> seen;
    std::thread::id where;
    pool.ParallelFor(1, [&](int s, int e) {
        seen.emplace_back(s, e);
        where = std::this_thread::get_id();
    }, -1);
    EXPECT_EQ(seen, (std::vector<Range>{{0, 1}}));
    EXPECT_EQ(where, std::this_thread::get_id());

    for (int n : {0, -5}) {
        int calls = 0;
        pool.ParallelFor(n, [&](int, int) { ++calls; }, -1);
        EXPECT_EQ(calls, 0) << n;
    }
}

TEST(ThreadPool, WorkersAreNamed)
{
    bv::ThreadPool pool(2);
    std::mutex lock;
    std::vector<std::string> names;
    pool.ParallelFor(8, [&](int, int) {
        auto name = bv::GetCurrentThreadName();
        std::lock_guard<std::mutex> guard(lock);
        names.push_back(name);
    }, 1);
    ASSERT_EQ(names.size(), 8u);
    for (const auto& name : names)
        EXPECT_EQ(name, "bv::ThreadPool");
}

TEST(ThreadPool, StoppedPoolRefusesJobs)
{
    bv::ThreadPool pool(2);
    std::atomic<int> ran{0};
    pool.AddJob([&] { ++ran; });
    pool.Stop(true);
    EXPECT_EQ(ran, 1);
    try {
        pool.AddJob([] {});
        FAIL() << "AddJob on a stopped pool did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot add job to finished queue");
    }
    EXPECT_THROW(pool.ParallelFor(10, [](int, int) {}, -1), std::runtime_error);
    pool.Stop(true); // the second time does nothing
    pool.Wait();     // and neither does waiting
}

TEST(ThreadPool, StopWithoutWaitingDropsQueuedJobs)
{
    bv::ThreadPool pool(2);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> started{0};
    std::atomic<int> queuedRan{0};
    for (int i = 0; i < 2; ++i)
        pool.AddJob([&] {
            ++started;
            open.wait();
        });
    while (started < 2)
        std::this_thread::yield();
    for (int i = 0; i < 10; ++i)
        pool.AddJob([&] { ++queuedRan; });

    EXPECT_FALSE(pool.Stopping());
    std::thread stopper([&] { pool.Stop(false); });
    // The running jobs end only once Stop has closed the queue, however
    // the threads are scheduled.
    while (!pool.Stopping())
        std::this_thread::yield();
    gate.set_value();
    stopper.join();
    EXPECT_EQ(queuedRan, 0);
}

TEST(ThreadPool, DestructionRunsEveryQueuedJob)
{
    std::atomic<int> ran{0};
    {
        bv::ThreadPool pool(3);
        for (int i = 0; i < 1000; ++i)
            pool.AddJob([&] { ++ran; });
    }
    EXPECT_EQ(ran, 1000);
}

TEST(ThreadPool, WaitCoversJobsQueuedByJobs)
{
    bv::ThreadPool pool(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i)
        pool.AddJob([&] {
            pool.AddJob([&] { ++ran; });
            ++ran;
        });
    pool.Wait();
    EXPECT_EQ(ran, 20);
}

TEST(ThreadPool, BodyExceptionReachesTheCaller)
{
    bv::ThreadPool pool(2);
    // One worker is held by a job of its own, so the loop's ranges run one
    // after another on the other, in order: the failing first range, then
    // every later one, which must be skipped. The first range queues the
    // job that lets the held worker go, behind all of them.
    std::atomic<bool> holding{false};
    std::atomic<bool> letGo{false};
    pool.AddJob([&] {
        holding = true;
        while (!letGo)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();
    std::atomic<int> ranges{0};
    try {
        pool.ParallelFor(1000, [&](int s, int) {
            ++ranges;
            if (s == 0) {
                pool.AddJob([&] { letGo = true; });
                throw std::length_error("too long");
            }
        }, 1);
        FAIL() << "ParallelFor swallowed the exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "too long");
    }
    EXPECT_EQ(ranges, 1) << "ranges not yet started when the first one failed are skipped";

    // Only the first of several exceptions is kept, and the pool stays usable.
    EXPECT_THROW(pool.ParallelFor(50, [](int, int) { throw bv::progress_exception(); }, 1),
                 bv::progress_exception);
    EXPECT_EQ(RangesOf(pool, 4, 1).size(), 4u);
}

TEST(ThreadPool, ThrowingJobIsLoggedAndCounted)
{
    LogCapture log;
    bv::ThreadPool pool(2);
    std::atomic<int> ran{0};
    pool.AddJob([] { throw std::runtime_error("lost disk"); });
    pool.AddJob([&] { ++ran; });
    pool.Wait();
    EXPECT_EQ(ran, 1);
    pool.Stop(true);
    EXPECT_NE(log.Text().find("lost disk"), std::string::npos);
}

TEST(ThreadPool, ParallelStepsOnSharedProgressAreAllCounted)
{
    auto prog = bv::progress::Create();
    const int n = 20000;
    prog->SetSteps(n);
    bv::ThreadPool pool(4);
    std::vector<int> hits(n, 0);
    pool.ParallelFor(n, [&](int s, int e) {
        for (int i = s; i < e; ++i) {
            ++hits[i];
            prog->Step();
        }
    }, -1);
    EXPECT_EQ(prog->GetDone(), n);
    EXPECT_DOUBLE_EQ(prog->GetFraction(), 1.0);
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }));
}

// The usual shape of a long loop: bodies poll the shared progress and return
// early once it is cancelled.
TEST(ThreadPool, CancelledLoopEndsEarly)
{
    auto prog = bv::progress::Create();
    const int n = 2000000;
    prog->SetSteps(n);
    bv::ThreadPool pool(4);
    {
        CancelAtFraction cancel(prog, 100.0 / n);
        pool.ParallelFor(n, [&](int s, int e) {
            for (int i = s; i < e; ++i)
                if (!prog->Step())
                    return;
        }, -1);
        ASSERT_TRUE(cancel.Fired());
    }
    EXPECT_TRUE(prog->IsCancelled());
    // Each range stops at its first step after the cancel.
    EXPECT_LT(prog->GetDone(), n / 2);
    EXPECT_LT(prog->GetFraction(), 1.0) << "a cancelled loop never counts as finished";
}

} // namespace
