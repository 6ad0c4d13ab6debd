#pragma once
// A small pool of worker threads fed with jobs, and the parallel-for that the
// heavy numeric loops run through. There is no process-wide pool: a
// computation makes one on its stack, and its destruction joins the workers.
#include <functional>
#include <memory>

namespace bv {

class ThreadPool {
public:
    // max(2, hardware threads) workers, each named "bv::ThreadPool".
    ThreadPool();
    // As if the runtime reported this many hardware threads (still at least 2
    // workers); lets tests and benchmarks fix the chunking.
    explicit ThreadPool(int hardwareThreads);
    // Stop with waiting: every queued job runs before the workers are joined.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int GetThreadCount() const;

    // Throws std::runtime_error "Cannot add job to finished queue" once Stop
    // has completed. A job that throws is logged and counted as run; it does
    // not end the process.
    void AddJob(std::function<void()> job);

    // Returns when no job of the pool is queued or running (every job, not
    // only those of one ParallelFor); at once when the pool is finished.
    void Wait();

    // Stops and joins the workers, after waiting for the queue when asked.
    // Jobs no worker had taken are never run. The second call does nothing.
    void Stop(bool waitFirst = true);
    // True from the moment Stop no longer lets a worker take a job: what is
    // still queued then is never run, whether or not Stop has returned.
    bool Stopping() const;

    // Calls body(start, end) over consecutive half-open ranges covering
    // [0, n) on the workers and returns when all have run. n == 1 runs on the
    // calling thread. chunk <= 0 picks about twenty ranges per worker.
    // The first exception a body throws is rethrown here once every queued
    // range has finished; ranges not yet started when it was thrown are
    // skipped.
    void ParallelFor(int n, std::function<void(int, int)> body, int chunk = -1);

    // The range size ParallelFor uses for n indices on `workers` threads.
    static int ChunkSize(int n, int workers, int chunk);

    // True on a worker of any pool. Work that would spread itself over a
    // pool runs on the worker instead: a pool started there would put a
    // second machine's worth of threads beside the first.
    static bool OnWorker();
    // The pool the parallel loops started on this thread share, or null when
    // each makes its own.
    static ThreadPool* SharedOnThisThread();
    // Makes `pool` (null for none) the one this thread's loops share and
    // returns the one it replaces.
    static ThreadPool* ShareOnThisThread(ThreadPool* pool);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace bv
