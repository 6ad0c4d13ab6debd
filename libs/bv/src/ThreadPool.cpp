#include "bv/ThreadPool.h"

#include "bv/platform/thread_name.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bv {

namespace {
thread_local bool onWorker = false;
thread_local ThreadPool* sharedOnThread = nullptr;
} // namespace

struct ThreadPool::State {
    std::vector<std::thread> workers;
    std::list<std::function<void()>> jobs;
    // Changed under `lock`; atomic so that Wait's first test may read it
    // without the lock.
    std::atomic<int> pending{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    std::condition_variable jobReady;
    std::condition_variable allDone;
    std::mutex lock;

    void WorkerMain();
    void WorkerLoop();
};

void ThreadPool::State::WorkerMain()
{
    ScopedThreadName name("bv::ThreadPool");
    onWorker = true;
    WorkerLoop();
}

void ThreadPool::State::WorkerLoop()
{
    while (!stopping) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(lock);
            jobReady.wait(guard, [this] { return !jobs.empty() || stopping; });
            if (stopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // An escaping exception would end the process and lose the user's
        // work; the job counts as run either way so that Wait cannot hang.
        try {
            job();
        } catch (const std::exception& e) {
            spdlog::error("ThreadPool job failed: {}", e.what());
        } catch (...) {
            spdlog::error("ThreadPool job failed with an unknown exception");
        }
        job = nullptr;
        bool drained = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            drained = --pending <= 0;
        }
        // Waiters only wait for an empty pool; waking them for every job
        // would cost the owning thread a context switch per range.
        if (drained)
            allDone.notify_all();
    }
}

ThreadPool::ThreadPool()
    : ThreadPool(static_cast<int>(std::thread::hardware_concurrency()))
{
}

ThreadPool::ThreadPool(int hardwareThreads)
    : state_(std::make_unique<State>())
{
    const int count = std::max(2, hardwareThreads);
    state_->workers.reserve(count);
    try {
        for (int i = 0; i < count; ++i)
            state_->workers.emplace_back([s = state_.get()] { s->WorkerMain(); });
    } catch (...) {
        // Joinable threads must not outlive a failed construction.
        Stop(false);
        throw;
    }
}

ThreadPool::~ThreadPool()
{
    Stop(true);
}

int ThreadPool::GetThreadCount() const
{
    return static_cast<int>(state_->workers.size());
}

void ThreadPool::AddJob(std::function<void()> job)
{
    if (state_->finished)
        throw std::runtime_error("Cannot add job to finished queue");
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->jobs.push_back(std::move(job));
        ++state_->pending;
    }
    state_->jobReady.notify_one();
}

void ThreadPool::Wait()
{
    State& s = *state_;
    if (s.finished || s.pending <= 0)
        return;
    std::unique_lock<std::mutex> guard(s.lock);
    s.allDone.wait(guard, [&s] { return s.pending <= 0; });
}

void ThreadPool::Stop(bool waitFirst)
{
    State& s = *state_;
    if (s.finished)
        return;
    if (waitFirst)
        Wait();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.stopping = true;
    }
    s.jobReady.notify_all();
    for (auto& w : s.workers)
        if (w.joinable())
            w.join();
    s.finished = true;
}

bool ThreadPool::Stopping() const
{
    return state_->stopping;
}

int ThreadPool::ChunkSize(int n, int workers, int chunk)
{
    if (chunk > 0)
        return chunk;
    if (n < workers)
        return 1;
    const double c = std::ceil(double(n) / (double(workers) * 20.0));
    return std::max(1, static_cast<int>(c));
}

bool ThreadPool::OnWorker()
{
    return onWorker;
}

ThreadPool* ThreadPool::SharedOnThisThread()
{
    return sharedOnThread;
}

ThreadPool* ThreadPool::ShareOnThisThread(ThreadPool* pool)
{
    ThreadPool* previous = sharedOnThread;
    sharedOnThread = pool;
    return previous;
}

namespace {
// What the ranges of one ParallelFor share: the first exception, and a flag
// that lets later ranges skip their work once one has failed.
struct LoopFailure {
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::exception_ptr first;

    void Record(std::exception_ptr e)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!first)
            first = std::move(e);
        failed = true;
    }
};
} // namespace

void ThreadPool::ParallelFor(int n, std::function<void(int, int)> body, int chunk)
{
    if (n == 1) {
        body(0, 1);
        return;
    }
    State& s = *state_;
    if (s.finished && n > 1)
        throw std::runtime_error("Cannot add job to finished queue");
    LoopFailure failure;
    const int c = ChunkSize(n, GetThreadCount(), chunk);
    // All ranges go into the queue in one lock round trip, in increasing
    // order, as if queued one by one.
    std::list<std::function<void()>> batch;
    for (int start = 0; start < n;) {
        const int end = (n - start > c) ? start + c : n;
        batch.emplace_back([&body, &failure, start, end] {
            if (failure.failed)
                return;
            try {
                body(start, end);
            } catch (...) {
                failure.Record(std::current_exception());
            }
        });
        start = end;
    }
    if (!batch.empty()) {
        const int count = static_cast<int>(batch.size());
        {
            std::lock_guard<std::mutex> guard(s.lock);
            s.jobs.splice(s.jobs.end(), batch);
            s.pending += count;
        }
        s.jobReady.notify_all();
    }
    Wait();
    if (failure.first)
        std::rethrow_exception(failure.first);
}

} // namespace bv
