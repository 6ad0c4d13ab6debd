/*
 * Holds the tuning values shared by the whole process and runs loops in parallel. RunParallelFor
 * chooses between the calling thread, a pool shared on this thread and a pool made for the one
 * call. SharedParallelPool and InlineParallelFor are scope objects that change this choice for
 * their own thread and put the earlier state back when destroyed. The tuning values are plain
 * variables without a lock, so they must not be set while workers may be reading them.
 */
#include "camlib/Tuning.h"

#include <algorithm>
#include <thread>

#include "bv/ThreadPool.h"

namespace {

int minGridCells = 30;
int maxGridCells = 500;
double minPathLengthFactor = 1.0;
double netBendAngleDegrees = 15.0;
double simplifyToleranceFactor = 0.2;
double flatAngleDegrees = 2.0;
double sampleDivisor = 5.0;
double refineMaxSlope = 11.0;
double depthEpsilon = 1e-6;
int arcFitWindow = 12;
double arcFitMinLengthFactor = 1.0;
double arcFitMinSweepDegrees = 15.0;
double arcFitMinRadiusFactor = 0.5;
double arcFitMaxRadiusFactor = 100.0;
double arcFitToleranceFactor = 2.0;
bool smallTrianglesAsPoints = true;
bool reliefCellsAsPoints = true;
int reliefPointsMinCells = 300;
double roughMaxDipFactor = 250.0;
double roughSpacingFactor = 2.0;

// Made on first use, so that no other static initialiser can read it before
// it exists.
Dimension& LinkClearance()
{
    static Dimension clearance(0, 0.1);
    return clearance;
}

// Returns what was stored, so a setter that clamps tells its caller the value in force:
// SetMinGridCells(1) stores and returns 3.
template <class T>
T Store(T& variable, T value)
{
    variable = value;
    return value;
}

} // namespace

int GetMinGridCells() { return minGridCells; }
int SetMinGridCells(int n) { return Store(minGridCells, std::max(3, n)); }
int GetMaxGridCells() { return maxGridCells; }
// Each grid limit is clamped on its own, not against the other, so a caller that changes them has
// to keep them in order.
int SetMaxGridCells(int n) { return Store(maxGridCells, std::max(4, n)); }

double GetMinPathLengthFactor() { return minPathLengthFactor; }
double SetMinPathLengthFactor(double v) { return Store(minPathLengthFactor, v); }
double GetNetBendAngleDegrees() { return netBendAngleDegrees; }
double SetNetBendAngleDegrees(double v) { return Store(netBendAngleDegrees, v); }
double GetSimplifyToleranceFactor() { return simplifyToleranceFactor; }
double SetSimplifyToleranceFactor(double v) { return Store(simplifyToleranceFactor, v); }
double GetFlatAngleDegrees() { return flatAngleDegrees; }
double SetFlatAngleDegrees(double v) { return Store(flatAngleDegrees, v); }
double GetSampleDivisor() { return sampleDivisor; }
double SetSampleDivisor(double v) { return Store(sampleDivisor, v); }
double GetRefineMaxSlope() { return refineMaxSlope; }
double SetRefineMaxSlope(double v) { return Store(refineMaxSlope, v); }
double GetDepthEpsilon() { return depthEpsilon; }
double SetDepthEpsilon(double v) { return Store(depthEpsilon, v); }

int GetArcFitWindow() { return arcFitWindow; }
// A window below 10 is raised to 10, so 5 is stored and returned as 10.
int SetArcFitWindow(int n) { return Store(arcFitWindow, n < 10 ? 10 : n); }
double GetArcFitMinLengthFactor() { return arcFitMinLengthFactor; }
double SetArcFitMinLengthFactor(double v) { return Store(arcFitMinLengthFactor, v); }
double GetArcFitMinSweepDegrees() { return arcFitMinSweepDegrees; }
double SetArcFitMinSweepDegrees(double v) { return Store(arcFitMinSweepDegrees, v); }
double GetArcFitMinRadiusFactor() { return arcFitMinRadiusFactor; }
double SetArcFitMinRadiusFactor(double v) { return Store(arcFitMinRadiusFactor, v); }
double GetArcFitMaxRadiusFactor() { return arcFitMaxRadiusFactor; }
double SetArcFitMaxRadiusFactor(double v) { return Store(arcFitMaxRadiusFactor, v); }
double GetArcFitToleranceFactor() { return arcFitToleranceFactor; }
double SetArcFitToleranceFactor(double v) { return Store(arcFitToleranceFactor, v); }

bool GetSmallTrianglesAsPoints() { return smallTrianglesAsPoints; }
bool SetSmallTrianglesAsPoints(bool on) { return Store(smallTrianglesAsPoints, on); }
bool GetReliefCellsAsPoints() { return reliefCellsAsPoints; }
bool SetReliefCellsAsPoints(bool on) { return Store(reliefCellsAsPoints, on); }
int GetReliefPointsMinCells() { return reliefPointsMinCells; }
int SetReliefPointsMinCells(int n) { return Store(reliefPointsMinCells, n); }

double GetRoughMaxDipFactor() { return roughMaxDipFactor; }
double SetRoughMaxDipFactor(double v) { return Store(roughMaxDipFactor, v); }
double GetRoughSpacingFactor() { return roughSpacingFactor; }
double SetRoughSpacingFactor(double v) { return Store(roughSpacingFactor, v); }

Dimension GetLinkClearance() { return LinkClearance(); }
void SetLinkClearance(Dimension clearance) { LinkClearance() = clearance; }

namespace {

// Kept per thread: setting it on one thread leaves loops started from other threads, pool workers
// included, as they were.
thread_local bool runInline = false;

// The pieces a pool of `workers` would run, here on the calling thread.
void RunInline(int count, const std::function<void(int, int)>& body, int chunk, int workers)
{
    // At least two workers are assumed, which also covers hardware_concurrency returning 0 when
    // the count is unknown. With a size of 4, a count of 10 runs as 0 to 4, 4 to 8 and 8 to 10, in
    // that order.
    const int size = bv::ThreadPool::ChunkSize(count, std::max(2, workers), chunk);
    for (int start = 0; start < count; start += size)
        body(start, std::min(count, start + size));
}

void RunOnPool(bv::ThreadPool& pool, int count, std::function<void(int, int)> body, int chunk)
{
    // On an exception the pool's destructor still drains and joins it.
    pool.ParallelFor(count, std::move(body), chunk);
    pool.Stop(true);
}

} // namespace

SharedParallelPool::SharedParallelPool(int hardwareThreads) : previous_(bv::ThreadPool::SharedOnThisThread())
{
    // A pool already shared on this thread is used as it is, so nested scopes work with the
    // outermost one and start no further threads.
    if (previous_)
        return;
    // Zero or a negative count leaves the number of threads to the pool's default.
    pool_ = hardwareThreads > 0 ? std::make_unique<bv::ThreadPool>(hardwareThreads)
                                : std::make_unique<bv::ThreadPool>();
    bv::ThreadPool::ShareOnThisThread(pool_.get());
}

SharedParallelPool::~SharedParallelPool()
{
    // Runs before the member pool_ is destroyed, so the thread is not left pointing at a dead
    // pool. The object must therefore end on the thread that made it, inner scopes before outer
    // ones.
    bv::ThreadPool::ShareOnThisThread(previous_);
}

void RunParallelFor(int count, std::function<void(int begin, int end)> body, int chunk)
{
    // Making and joining workers costs more than one piece of work.
    if (count <= 1) {
        // A count of zero or less calls nothing; a single item runs on the calling thread.
        if (count == 1)
            body(0, 1);
        return;
    }
    // Asked before the shared pool, so an InlineParallelFor scope wins even inside a
    // SharedParallelPool scope.
    if (runInline) {
        RunInline(count, body, chunk, static_cast<int>(std::thread::hardware_concurrency()));
        return;
    }
    // The shared pool is not stopped here, as later loops on this thread use it again.
    if (bv::ThreadPool* shared = bv::ThreadPool::SharedOnThisThread()) {
        shared->ParallelFor(count, std::move(body), chunk);
        return;
    }
    bv::ThreadPool pool;
    RunOnPool(pool, count, std::move(body), chunk);
}

void RunParallelFor(int count, std::function<void(int begin, int end)> body, int chunk, int hardwareThreads)
{
    if (runInline) {
        RunInline(count, body, chunk, hardwareThreads);
        return;
    }
    // The caller named a thread count, so the shared pool, whose size may differ, is passed over.
    bv::ThreadPool pool(hardwareThreads);
    RunOnPool(pool, count, std::move(body), chunk);
}

// The earlier state is remembered rather than assumed false, so the end of an inner scope leaves
// an outer one inline.
InlineParallelFor::InlineParallelFor() : previous_(runInline) { runInline = true; }

InlineParallelFor::~InlineParallelFor() { runInline = previous_; }
