#pragma once

// Adjustable constants of the machining library, in one place. They keep
// their built-in values for a whole run; a setter must not run while a
// calculation reads them from worker threads.

#include <functional>
#include <memory>

#include "bv/dimension.h"

int GetMinGridCells();
int SetMinGridCells(int n); // at least 3
int GetMaxGridCells();
int SetMaxGridCells(int n); // at least 4

double GetMinPathLengthFactor();
double SetMinPathLengthFactor(double v);
double GetNetBendAngleDegrees();
double SetNetBendAngleDegrees(double v);
double GetSimplifyToleranceFactor();
double SetSimplifyToleranceFactor(double v);
double GetFlatAngleDegrees();
double SetFlatAngleDegrees(double v);
double GetSampleDivisor();
double SetSampleDivisor(double v);
double GetRefineMaxSlope();
double SetRefineMaxSlope(double v);
double GetDepthEpsilon();
double SetDepthEpsilon(double v);

int GetArcFitWindow();
int SetArcFitWindow(int n); // below 10 becomes 10
double GetArcFitMinLengthFactor();
double SetArcFitMinLengthFactor(double v);
double GetArcFitMinSweepDegrees();
double SetArcFitMinSweepDegrees(double v);
double GetArcFitMinRadiusFactor();
double SetArcFitMinRadiusFactor(double v);
double GetArcFitMaxRadiusFactor();
double SetArcFitMaxRadiusFactor(double v);
double GetArcFitToleranceFactor();
double SetArcFitToleranceFactor(double v);

bool GetSmallTrianglesAsPoints();
bool SetSmallTrianglesAsPoints(bool on);
bool GetReliefCellsAsPoints();
bool SetReliefCellsAsPoints(bool on);
int GetReliefPointsMinCells();
int SetReliefPointsMinCells(int n);

double GetRoughMaxDipFactor();
double SetRoughMaxDipFactor(double v);
double GetRoughSpacingFactor();
double SetRoughSpacingFactor(double v);

Dimension GetLinkClearance();
void SetLinkClearance(Dimension clearance);

// Runs body(begin, end) over consecutive pieces of [0, count) on a thread pool
// made for this one call, and returns when all are done. A chunk of 0 or less
// sizes the pieces automatically. An exception thrown by the body reaches the
// caller. A count of 1 runs on the calling thread, with no pool.
void RunParallelFor(int count, std::function<void(int begin, int end)> body, int chunk);
// The same, as if the machine had this many hardware threads: fixes the
// automatic piece size for tests and benchmarks.
void RunParallelFor(int count, std::function<void(int begin, int end)> body, int chunk, int hardwareThreads);

namespace bv {
class ThreadPool;
}

// While one lives, the RunParallelFor calls made on the thread that made it
// share its one pool instead of making a pool each: a run of many short
// parallel steps pays for its workers once, and they carry the priority of
// that thread. Calls from other threads are not affected. Where one is already
// in force on the thread, a new one leaves it in use (a caller may size the
// pool for everything below it).
class SharedParallelPool {
public:
    // As if the machine had this many hardware threads; 0 for the machine's own.
    explicit SharedParallelPool(int hardwareThreads = 0);
    ~SharedParallelPool();
    SharedParallelPool(const SharedParallelPool&) = delete;
    SharedParallelPool& operator=(const SharedParallelPool&) = delete;

private:
    std::unique_ptr<bv::ThreadPool> pool_;
    bv::ThreadPool* previous_;
};

// While one lives, the RunParallelFor calls made on the thread that made it
// run their pieces on that thread, one after another in order, cut as a pool
// of the machine's size would cut them: for work that is already one of many
// pieces spread over the workers, where a pool of its own would only crowd
// the processors. What the pieces compute does not change, since a piece
// never sees where the others were cut.
class InlineParallelFor {
public:
    InlineParallelFor();
    ~InlineParallelFor();
    InlineParallelFor(const InlineParallelFor&) = delete;
    InlineParallelFor& operator=(const InlineParallelFor&) = delete;

private:
    bool previous_;
};
