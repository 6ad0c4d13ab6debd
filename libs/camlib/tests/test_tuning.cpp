/*
 * Checks the tuning values and RunParallelFor, which cuts the indices from 0 up to a count into
 * pieces and hands each to a body as a begin and an end. The values are reached through free
 * functions and outlast a test, so a test that changes one puts the default back. For the parallel
 * runs, Pieces supplies a body that notes each range and its thread, and the tests then check
 * coverage, piece size, threads and exceptions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "bv/Exception.h"
#include "bv/ThreadPool.h"
#include "camlib/Tuning.h"

// Holds only while earlier tests in the same process have restored what they set.
TEST(Tuning, ValuesStartAtTheirBuiltInDefaults)
{
    EXPECT_EQ(GetMinGridCells(), 30);
    EXPECT_EQ(GetMaxGridCells(), 500);
    EXPECT_EQ(GetArcFitWindow(), 12);
    EXPECT_EQ(GetReliefPointsMinCells(), 300);
    EXPECT_TRUE(GetSmallTrianglesAsPoints());
    EXPECT_TRUE(GetReliefCellsAsPoints());

    const std::pair<double, double> doubles[] = {
        {GetMinPathLengthFactor(), 1.0},   {GetNetBendAngleDegrees(), 15.0},  {GetSimplifyToleranceFactor(), 0.2},
        {GetFlatAngleDegrees(), 2.0},      {GetSampleDivisor(), 5.0},         {GetRefineMaxSlope(), 11.0},
        {GetDepthEpsilon(), 1e-6},         {GetArcFitMinLengthFactor(), 1.0}, {GetArcFitMinSweepDegrees(), 15.0},
        {GetArcFitMinRadiusFactor(), 0.5}, {GetArcFitMaxRadiusFactor(), 100.0}, {GetArcFitToleranceFactor(), 2.0},
        {GetRoughMaxDipFactor(), 250.0},   {GetRoughSpacingFactor(), 2.0},
    };
    // Compared exactly, without a tolerance, since the defaults are stored and not computed.
    for (const auto& [value, expected] : doubles)
        EXPECT_EQ(value, expected);

    // Unit 0 is inches and unit 1 millimetres: 0.1 in is 2.54 mm.
    const Dimension clearance = GetLinkClearance();
    EXPECT_EQ(clearance.GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(clearance.GetMM(), 2.54);
}

TEST(Tuning, ThreeSettersClampAndEverySetterReturnsWhatItStored)
{
    // Function pointers let one loop serve all the int settings. The rows try values below, at and
    // above the floors of 3, 4 and 10; the relief minimum takes 1 as given.
    struct Case {
        int (*set)(int);
        int (*get)();
        int given;
        int stored;
    } cases[] = {
        {SetMinGridCells, GetMinGridCells, 1, 3},     {SetMinGridCells, GetMinGridCells, 3, 3},
        {SetMinGridCells, GetMinGridCells, 40, 40},   {SetMaxGridCells, GetMaxGridCells, 2, 4},
        {SetMaxGridCells, GetMaxGridCells, 4, 4},     {SetMaxGridCells, GetMaxGridCells, 900, 900},
        {SetArcFitWindow, GetArcFitWindow, 5, 10},    {SetArcFitWindow, GetArcFitWindow, 10, 10},
        {SetArcFitWindow, GetArcFitWindow, 11, 11},   {SetReliefPointsMinCells, GetReliefPointsMinCells, 1, 1},
    };
    for (const Case& c : cases) {
        const int before = c.get();
        EXPECT_EQ(c.set(c.given), c.stored) << c.given;
        EXPECT_EQ(c.get(), c.stored) << c.given;
        // Restores the default for the next row and for later tests.
        c.set(before);
    }

    // This setter has no floor, so even a negative slope is kept.
    EXPECT_EQ(SetRefineMaxSlope(-3.5), -3.5);
    EXPECT_EQ(GetRefineMaxSlope(), -3.5);
    SetRefineMaxSlope(11.0);
    EXPECT_FALSE(SetSmallTrianglesAsPoints(false));
    EXPECT_FALSE(GetSmallTrianglesAsPoints());
    SetSmallTrianglesAsPoints(true);

    SetLinkClearance(Dimension(1, 5.0));
    EXPECT_EQ(GetLinkClearance().GetMM(), 5.0);
    SetLinkClearance(Dimension(0, 0.1));
}

namespace {

// The pieces one run handed to the body, with the threads that ran them.
struct Pieces {
    // Guards both vectors, because pieces may finish on several threads at once.
    std::mutex lock;
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::thread::id> threads;

    // The returned body holds a pointer to this object, which must therefore outlive the run.
    // Entries land in the order the pieces get the lock, not in index order.
    std::function<void(int, int)> Recorder()
    {
        return [this](int begin, int end) {
            std::lock_guard<std::mutex> guard(lock);
            ranges.emplace_back(begin, end);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

} // namespace

TEST(RunParallelFor, SmallCountsAndAGivenChunk)
{
    Pieces none;
    RunParallelFor(0, none.Recorder(), -1);
    EXPECT_TRUE(none.ranges.empty());

    Pieces one;
    RunParallelFor(1, one.Recorder(), -1);
    ASSERT_EQ(one.ranges.size(), 1u);
    EXPECT_EQ(one.ranges[0], std::make_pair(0, 1));
    // A single index runs on the calling thread.
    EXPECT_EQ(one.threads[0], std::this_thread::get_id());

    Pieces whole;
    RunParallelFor(1000, whole.Recorder(), 1000);
    ASSERT_EQ(whole.ranges.size(), 1u);
    EXPECT_EQ(whole.ranges[0], std::make_pair(0, 1000));
}

TEST(RunParallelFor, AutomaticPiecesFollowTheThreadCount)
{
    // 10,000 indices on 8 threads: ceil(10000 / 160) = 63 per piece.
    EXPECT_EQ(bv::ThreadPool::ChunkSize(10000, 8, -1), 63);

    Pieces pieces;
    RunParallelFor(10000, pieces.Recorder(), -1, 8);
    // Needed for the walk below, which expects each piece to begin where the one before ended,
    // with no gap or overlap.
    std::sort(pieces.ranges.begin(), pieces.ranges.end());
    ASSERT_EQ(pieces.ranges.size(), 159u); // 158 full pieces and a shorter last one
    int next = 0;
    for (const auto& [begin, end] : pieces.ranges) {
        EXPECT_EQ(begin, next);
        // The 158 full pieces cover 158 * 63 = 9954 indices, which leaves 46 for the last.
        EXPECT_EQ(end - begin, begin == 158 * 63 ? 10000 - 158 * 63 : 63);
        next = end;
    }
    EXPECT_EQ(next, 10000);

    // Fewer indices than threads: one index per piece.
    Pieces few;
    RunParallelFor(5, few.Recorder(), 0, 8);
    EXPECT_EQ(few.ranges.size(), 5u);
}

TEST(RunParallelFor, AWorkersExceptionReachesTheCaller)
{
    std::atomic<int> done{0};
    const auto body = [&done](int begin, int end) {
        // The end is exclusive, so exactly one piece, 500 to 510, throws.
        if (begin <= 500 && 500 < end)
            throw std::runtime_error("piece failed");
        done += end - begin;
    };
    try {
        RunParallelFor(1000, body, 10);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "piece failed");
    }
    // The failing piece never adds its 10 indices, so at most 990 can be counted, however many
    // other pieces ran.
    EXPECT_LT(done.load(), 1000);

    // The library's own exception type passes as well.
    EXPECT_THROW(RunParallelFor(4, [](int, int) { throw bv::Exception("grid"); }, 1), bv::Exception);
}

TEST(RunParallelFor, ASharedPoolServesEveryCallOfItsThread)
{
    Pieces pieces;
    int workers = 0;
    {
        // Serves this thread's calls until the block ends.
        SharedParallelPool shared;
        for (int k = 0; k < 20; ++k)
            RunParallelFor(100, pieces.Recorder(), 1);
        // Another thread still makes its own pool.
        std::thread other([&] { RunParallelFor(100, pieces.Recorder(), 1); });
        // Must come before the block ends, since the lambda refers to locals of this test.
        other.join();
        workers = bv::ThreadPool().GetThreadCount();
    }
    // std::unique drops only neighbouring duplicates, so the ids are sorted first.
    std::sort(pieces.threads.begin(), pieces.threads.end());
    const auto distinct = std::unique(pieces.threads.begin(), pieces.threads.end()) - pieces.threads.begin();
    // The shared workers, the caller (ParallelFor may run a piece itself) and
    // the other thread's pool: far fewer than twenty pools' worth.
    EXPECT_LE(distinct, 3 * workers + 1);
    // Twenty runs here and one on the other thread, each of 100 single-index pieces.
    EXPECT_EQ(pieces.ranges.size(), 21u * 100u);
    // The shared pool is gone by now; a call must still work and pass the exception on.
    EXPECT_THROW(RunParallelFor(4, [](int, int) { throw bv::Exception("grid"); }, 1), bv::Exception);
}
