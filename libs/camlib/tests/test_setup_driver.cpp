#include <gtest/gtest.h>

#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/HeightmapGeometry.h"
#include "camlib/Stock.h"
#include "fake_target.h"
#include "test_ops.h"

namespace {

// A progress bar that answers "cancel" from a chosen update on.
class FakeBar : public bvProgressBar {
public:
    explicit FakeBar(int cancelAtUpdate = -1) : cancelAt(cancelAtUpdate) {}
    int cancelAt;
    std::atomic<int> updates{0};
    std::vector<unsigned> positions;
    std::vector<std::wstring> messages;
    std::wstring rangeMessage;
    int rangeMax = 0;
    bool shown = false;

    // When set, the display answers Cancel once this holds, and not before:
    // a test that must press Cancel at one point of the work does not count on
    // how many times a slower build polls before it.
    std::function<bool()> cancelWhen;

    bool Update(unsigned position) override
    {
        positions.push_back(position);
        const int n = updates++;
        if (cancelWhen)
            return !cancelWhen();
        return cancelAt < 0 || n < cancelAt;
    }
    void Done() override {}
    void Show() override { shown = true; }
    void Hide() override {}
    void SetMessage(std::wstring message) override { messages.push_back(message); }
    bool IsShown() override { return shown; }
    void SetRange(int, int maximum, std::wstring message) override
    {
        rangeMax = maximum;
        rangeMessage = message;
    }
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }
};

struct DriverFixture {
    std::shared_ptr<C3AxisSetup> setup = MakeC3AxisSetup(L"Top Setup");
    std::shared_ptr<FakeTarget> target = std::make_shared<FakeTarget>();
    std::wstring error = L"unchanged";

    DriverFixture() { setup->SetMaxDepth(10.0); }
    std::shared_ptr<TestOp3D> Add()
    {
        auto op = std::make_shared<TestOp3D>();
        setup->AddOp(op);
        return op;
    }
    bool Run(const std::shared_ptr<FakeBar>& bar) { return setup->CalculateSetup(target, bar, error); }
};

// Works until its progress is cancelled, then reports failure as a generator must.
bool WaitForCancel(TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&, bv::progress& p)
{
    while (!p.IsCancelled())
        std::this_thread::yield();
    return false;
}

}  // namespace

TEST(SetupDriver, CalculatesAndShowsProgress)
{
    DriverFixture f;
    auto op = f.Add();
    auto bar = std::make_shared<FakeBar>();
    EXPECT_TRUE(f.Run(bar));
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_EQ(f.error, L"unchanged");
    EXPECT_TRUE(bar->shown);
    EXPECT_EQ(bar->rangeMax, 1000);
    EXPECT_EQ(bar->rangeMessage, L"Calculate Setup");
    // The bar ends one step short of full: a full bar hides its window, and
    // the window must stay, Cancel live, until the caller has taken the result.
    ASSERT_FALSE(bar->positions.empty());
    EXPECT_EQ(bar->positions.back(), 999u);

    // Nothing left to calculate: the operation is not made again, and the bar
    // still ends one step short of full. How many polls that takes depends on
    // how busy the machine is, so it is not counted.
    const int made = op->generateCount;
    auto again = std::make_shared<FakeBar>();
    EXPECT_TRUE(f.Run(again));
    EXPECT_EQ(op->generateCount, made);
    ASSERT_FALSE(again->positions.empty());
    EXPECT_EQ(again->positions.back(), 999u);
}

TEST(SetupDriver, NoOperationsAndOutOfMemoryGiveTheirTexts)
{
    DriverFixture f;
    EXPECT_FALSE(f.Run(std::make_shared<FakeBar>()));
    EXPECT_EQ(f.error, L"No machine operations enabled");

    // Memory running out while the shared geometry is built, or anywhere
    // else on the worker, ends the run with the one text and never reaches
    // the caller as an exception.
    for (const bool tracing : {false, true}) {
        DriverFixture g;
        auto op = g.Add();
        g.setup->SetMachineEntireStock(false);
        (tracing ? g.target->throwBadAllocTracing : g.target->throwBadAlloc) = true;
        EXPECT_FALSE(g.Run(std::make_shared<FakeBar>()));
        EXPECT_EQ(g.error, L"There was not enough memory available to generate\n"
                           L"a toolpath at the specified tolerance.  Try reducing\n"
                           L"the tolerance or using a smaller geometry.\n");
        EXPECT_TRUE(op->NeedsCalculation());
    }
}

TEST(SetupDriver, NearingWhatTheComputerHoldsStopsTheRunWithAMemoryMessage)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    // A computer on which the run may take some 100 MB.
    std::uint64_t computer = 100 * kMiB;
    while (bv::MemoryWatchLimit(computer) < 100 * kMiB)
        computer += kMiB;
    const bv::ScopedComputerMemory small(computer);
    DriverFixture f;
    auto op = f.Add();
    auto later = f.Add();
    std::size_t taken = 0;
    op->generator = [&](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                        bv::progress& p) {
        // A megabyte at a time until cancelled, as a toolpath too large for
        // any estimate grows; the limit only ends a run the watch missed. The
        // watcher samples after each, as its own thread would a while after,
        // so that the watch stops the work at the same point at any load.
        std::vector<std::vector<char>> kept;
        while (!p.IsCancelled() && taken < 600 * kMiB) {
            kept.emplace_back(kMiB, char(1));
            taken += kMiB;
            bv::SampleMemoryNow();
        }
        return true;
    };
    EXPECT_FALSE(f.Run(std::make_shared<FakeBar>()));
    EXPECT_LT(taken, 600 * kMiB);
    EXPECT_EQ(f.error.rfind(L"The calculation stopped: the program was about to run out of memory (it held ", 0), 0u)
        << ToUtf8(f.error);
    // Stopped as by Cancel: nothing counts as calculated.
    EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_TRUE(later->NeedsCalculation());
    EXPECT_EQ(later->generateCount, 0);
}

TEST(SetupDriver, AFailedGeneratorIsNotReportedAsSuccess)
{
    DriverFixture f;
    auto op = f.Add();
    op->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                       bv::progress&) { return false; };
    EXPECT_FALSE(f.Run(std::make_shared<FakeBar>()));
    EXPECT_EQ(f.error, L"Toolpath calculation failed: Test 3D Operation");
}

TEST(SetupDriver, CancelInTheBarStopsAndTheNextRunRecomputes)
{
    DriverFixture f;
    auto op = f.Add();
    op->generator = WaitForCancel;
    auto later = f.Add();
    auto bar = std::make_shared<FakeBar>(1);
    EXPECT_FALSE(f.Run(bar));
    EXPECT_EQ(f.error, L"unchanged");
    EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_TRUE(later->NeedsCalculation());
    EXPECT_EQ(later->generateCount, 0);

    op->generator = nullptr;
    EXPECT_TRUE(f.Run(std::make_shared<FakeBar>()));
    EXPECT_FALSE(op->NeedsCalculation());
    EXPECT_FALSE(later->NeedsCalculation());
}

// An operation may work on after its progress shows it done (the cutout keeps
// its cutter clear after its net is built): a cancel pressed then still reaches it.
TEST(SetupDriver, ACancelReachesWorkAfterTheBarIsFull)
{
    DriverFixture f;
    auto op = f.Add();
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> pastFull{false};
    op->generator = [&](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                        bv::progress& p) {
        p.MarkDone();
        pastFull = true;
        // The limit only ends a run that would otherwise never see the cancel.
        const auto start = std::chrono::steady_clock::now();
        while (!p.IsCancelled() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = p.IsCancelled();
        return !sawCancel;
    };
    auto bar = std::make_shared<FakeBar>();
    bar->cancelWhen = [&] { return pastFull.load(); };
    EXPECT_FALSE(f.Run(bar));
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(op->NeedsCalculation());
}

// Cancel pressed once an operation's work is done, wherever the calculation
// then is (still looking, ended, or at its last answer): the operation holds
// nothing, rather than its whole toolpath marked out of date.
TEST(SetupDriver, ACancelAfterTheWorkIsDoneLeavesNoToolpath)
{
    DriverFixture f;
    auto op = f.Add();
    std::atomic<bool> worked{false};
    op->generator = [&](TestOp3D& self, const BoundingBox& box, const MachineRegion::Polylines&, const Point&,
                        bv::progress&) {
        for (int k = 0; k < 100; ++k)
            self.moves.push_back(std::make_shared<CPlungeMove>(box.min.z + k * 1e-3));
        worked = true;
        return true;
    };
    auto bar = std::make_shared<FakeBar>();
    bar->cancelWhen = [&] { return worked.load(); };
    EXPECT_FALSE(f.Run(bar));
    EXPECT_TRUE(op->NeedsCalculation());
    EXPECT_TRUE(op->moves.empty());
}

TEST(SetupDriver, ExceptionsOnTheWorkerReachTheCaller)
{
    DriverFixture f;
    auto op = f.Add();
    op->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                       bv::progress&) -> bool { throw bv::Exception("refused frame"); };
    try {
        f.Run(std::make_shared<FakeBar>());
        FAIL() << "no exception";
    } catch (const bv::Exception& e) {
        EXPECT_EQ(e.GetMessage(), "refused frame");
    }
    EXPECT_TRUE(op->NeedsCalculation());

    op->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                       bv::progress&) -> bool { throw std::runtime_error("broken"); };
    EXPECT_THROW(f.Run(std::make_shared<FakeBar>()), std::runtime_error);
}

TEST(SetupDriver, ATargetRefusingTheFrameReachesTheCallerAsItsException)
{
    DriverFixture f;
    f.Add();
    f.setup->SetProgramZero(ProgramZero::FromIndexAngle(90.0, Point(0, 0, 0)));
    auto relief = std::make_shared<heightmap_geometry>(4, 4, 1.0, 1.0, Point(0, 0, 0));
    EXPECT_THROW(f.setup->CalculateSetup(relief, std::make_shared<FakeBar>(), f.error), bv::Exception);
}

TEST(SetupDriver, OnlyTheCalculationThreadRunsAtTheLowerPriority)
{
    const auto threadNice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); };
    const int callerBefore = threadNice();
    DriverFixture f;
    auto op = f.Add();
    int during = callerBefore;
    op->generator = [&](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                        bv::progress&) {
        during = threadNice();
        return true;
    };
    EXPECT_TRUE(f.Run(std::make_shared<FakeBar>()));
    EXPECT_EQ(threadNice(), callerBefore);
    if (callerBefore < 19) {
        EXPECT_GT(during, callerBefore);
    }
}

TEST(SetupDriver, ADisplayThatThrowsStopsAndJoinsTheWorker)
{
    struct ThrowingBar : FakeBar {
        bool Update(unsigned) override { throw std::runtime_error("display gone"); }
    };
    DriverFixture f;
    auto op = f.Add();
    op->generator = WaitForCancel;
    EXPECT_THROW(f.Run(std::make_shared<ThrowingBar>()), std::runtime_error);
    EXPECT_TRUE(op->NeedsCalculation());
}

TEST(SetupDriver, AGeneratorStoppingOnACancelByThrowingIsACancel)
{
    DriverFixture f;
    auto op = f.Add();
    op->generator = [](TestOp3D&, const BoundingBox&, const MachineRegion::Polylines&, const Point&,
                       bv::progress& p) -> bool {
        while (!p.IsCancelled())
            std::this_thread::yield();
        p.CheckCancel();
        return true;
    };
    EXPECT_FALSE(f.Run(std::make_shared<FakeBar>(1)));
    EXPECT_EQ(f.error, L"unchanged");
    EXPECT_TRUE(op->NeedsCalculation());
}

namespace {

// A document's model that makes its machining target as a large mesh does,
// noting where and when, or failing as one can.
struct TargetMakingModel {
    enum class Making { Made, OutOfMemory, Broken };
    Making making = Making::Made;
    std::shared_ptr<CAMGeometry> target;
    const FakeBar* bar = nullptr;
    std::thread::id madeOn;
    bool windowUpWhenMade = false;
    int made = 0;

    std::shared_ptr<CAMGeometry> MakeCAMGeometry()
    {
        ++made;
        madeOn = std::this_thread::get_id();
        windowUpWhenMade = bar && bar->shown;
        if (making == Making::OutOfMemory)
            throw std::bad_alloc();
        if (making == Making::Broken)
            throw std::runtime_error("broken model");
        return target;
    }
};

}  // namespace

// The target is made on the worker once the window is up, and whatever its
// making throws ends the run as the calculation's own failures do.
TEST(SetupDriver, TheTargetIsMadeOnTheWorkerBehindTheShownWindow)
{
    using Making = TargetMakingModel::Making;
    struct Case {
        Making making;
        bool succeeds;
        bool throwsToCaller;
        bool memoryText;
    };
    for (const Case c : {Case{Making::Made, true, false, false}, Case{Making::OutOfMemory, false, false, true},
                         Case{Making::Broken, false, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.making));
        DriverFixture f;
        auto op = f.Add();
        auto bar = std::make_shared<FakeBar>();
        auto model = std::make_shared<TargetMakingModel>();
        model->making = c.making;
        model->target = f.target;
        model->bar = bar.get();
        bool succeeded = false, thrown = false;
        try {
            succeeded = f.setup->CalculateSetup(model, bar, f.error);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(model->made, 1);
        EXPECT_NE(model->madeOn, std::this_thread::get_id()) << "the target was made on the GUI thread";
        EXPECT_TRUE(model->windowUpWhenMade) << "the target was made before the window was shown";
        EXPECT_EQ(succeeded, c.succeeds);
        EXPECT_EQ(thrown, c.throwsToCaller);
        EXPECT_EQ(op->NeedsCalculation(), !c.succeeds);
        if (c.memoryText)
            EXPECT_NE(f.error.find(L"not enough memory"), std::wstring::npos) << ToUtf8(f.error);
        // The bar still ends one step short of full after a made target.
        if (c.succeeds) {
            ASSERT_FALSE(bar->positions.empty());
            EXPECT_EQ(bar->positions.back(), 999u);
        }
    }
}
